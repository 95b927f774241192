#pragma once
// The standard menu buttons: a button framed by grippers while selected, with
// a selection progress that rises in a quarter second and colours its text;
// the small variant drawn as a gradient bar with a growing fill, and the dual
// variant whose fill follows the controlling player.
#include "ui/UIWidgets.h"

struct QVMaterial;

extern QVVector4 AVBUTTON_TEXTSELCOLOR;
extern QVVector4 AVBUTTON_TEXTDESELCOLOR;
extern QVVector4 AVBUTTON_TEXTCOLORDIFF;
extern QVVector4 AVBUTTON_BGSELCOLOR;
extern QVVector4 AVBUTTON_BGDESELCOLOR;
extern QVVector4 AVBUTTON_BGDISABLECOLOR;
extern QVVector4 AVBUTTON_BGCOLORDIFF;
extern QVVector4 AVBUTTON_FILLCOLOR_1;  // second player
extern QVVector4 AVBUTTON_FILLCOLOR_2;  // first player, and the default

class AVButton : public UIButton {
public:
    UI_DESCRIPTOR();
    QVVector4 vFillColor;
    UIText* pUIText = nullptr;
    QVMaterial* pBGMaterial = nullptr;
    QVMaterial* pGripperSideMaterial = nullptr;
    QVMaterial* pGripperCornerMaterial = nullptr;
    QVMaterial* pSelectFillMaterial = nullptr;
    float throb = 0.0f;
    float progress = 0.0f;
    QVVector3 vShakeVector;
    float fShakeTimer = 0.0f;
    QVVector4 vButtonColor;

    void Init() override;
    void Update() override;
    void Draw(const RenderContext& context) override;
    void LoadResources() override;
    void FreeResources() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    void SetHeightWidth() override;
    int GetSignificantAlignment() override;
    QVVector4 GetBasicExtent() override;

protected:
    // The box relative to the position by the alignment (own width and height).
    QVVector4 AlignedBox() const;
    void ApplyShake(RenderContext* ctx) const;
};

class AVSmallButton : public AVButton {
public:
    UI_DESCRIPTOR();
    void Draw(const RenderContext& context) override;
    void SetHeightWidth() override { UIButton::SetHeightWidth(); }
    int GetSignificantAlignment() override { return UIButton::GetSignificantAlignment(); }
    QVVector4 GetBasicExtent() override;
};

class AVDualButton : public AVButton {
public:
    UI_DESCRIPTOR();
    void Update() override;
};
