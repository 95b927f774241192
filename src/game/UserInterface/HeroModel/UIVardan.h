#pragma once
// The hero on the menus: the hero's animated model holding an energy-sword
// hilt, the blade growing and shrinking on the "BladeOn" and "BladeOff" cues
// of the model's animation, with a glow drawn along it, all under the
// widget's own perspective view. Menu layouts create it as "UIVardan".
#include "qv/math/Matrix.h"
#include "ui/UIWidgets.h"

struct QVMaterial;
struct QVModel;

class UIVardan : public UIAnimatedModel {
public:
    UI_DESCRIPTOR();
    static constexpr int kHilts = 22;
    // The hilt models; the widget shows entry 1.
    static const char* const pHiltNames[kHilts];
    // The anim's code-event names: event 0 switches the blade on, event 1 off.
    static const char* pEventNames[3];

    QVModel* pBladeHiltModel = nullptr;
    Matrix mBladeLocalMatrix;
    int iBladeBladeSubobjIdx = -1;
    int iHandNodeIndex = -1;
    int iBladeBaseRefPtIdx = -1, iBladeTipRefPtIdx = -1;
    QVMaterial* pBladeGlowMat = nullptr;
    QVVector4 vBladeGlowColor{0.35f, 1.0f, 0.45f, 1.0f};
    bool bResetCloth = true;
    bool bBladeOn = false;
    int hiltNum = 1;
    float transTime = 0.0f;
    float transCount = 0.0f;
    float myFOV = 60.0f;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;

    void SetBladeHilt(int index);
    // The blade's progress (0 retracted to 1 out) and extension (0 to 0.9).
    float BladeProgress() const;
    static float BladeExtension(float progress);
    // Seconds of the "idle" anim's code-event record (0 BladeOn, 1 BladeOff).
    float TransitionLength(int record) const;
};
