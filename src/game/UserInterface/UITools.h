#pragma once
// The game's widget tools: the menus' orthographic view and the reticle
// cursor that follows each remote's pointer over the menus.
#include "ui/UIControls.h"
#include "ui/UIObject.h"

struct QVMaterial;

// Registers the game's widget library with the widget framework (once; a
// second call changes nothing).
void UITools_RegisterAll();

// The library's material slots: filled by name only while empty (alpha-test
// reference 0.01), destroyed and cleared when set.
void UITools_FillMaterial(QVMaterial** slot, const char* name);
void UITools_DestroyMaterial(QVMaterial** slot);
// One vertex of an immediate-mode run: colour, texture coordinate, position (z 0).
void UITools_Vertex(const QVVector4& colour, float u, float v, float x, float y);
// One run of `n` vertices in one colour, each given as {x, y, u, v}.
void UITools_Run(const QVVector4& colour, const float (*xyuv)[4], int n);
// Where the library's buttons draw: the parent's transform with the button's
// roll as its rotation and the button's position added, moved to the box's
// centre unless the alignment is exactly centre-middle (5) or, for x only, middle (4).
Matrix UITools_ButtonPlacement(const RenderContext& parent, const Attributes& a);
// The context of an object drawn from (0, 0) to (width, height): the parent's
// with its attributes, moved along its own axes by the alignment when the
// alignment attribute is set.
RenderContext UITools_AlignedContext(const RenderContext& parent, const Attributes& a);
// Sends `on` Enable, Show and Select, then `off` Disable and Hide; null is skipped.
void UITools_ButtonEnabler(UIObject* on, UIObject* off);
// Widens the current view's ortho rectangle on a 16:9 display so that the
// 640-unit menu space stays centred (x -106.67 to 746.67).
void UITools_SetOrtho();

// The menus' pointer cursor: a reticle for each remote that points at the screen.
class ReticleCursor : public UICursor {
public:
    QVMaterial* pReticle = nullptr;
    int DPDWaitFrames = 5;
    bool enabling[4] = {};
    bool disabling[4] = {};
    bool enabled[4] = {};
    bool drawCalled[4] = {};
    float bladeOnFraction[4] = {};
    QVVector3 cursorPos[4];
    QVVector3 cursorUp[4];

    void Init() override;
    void Deinit() override;
    void Reset() override;
    void Enable(int remote) override;
    void Disable(int remote) override;
    void Update() override;
    void Draw(QVVector3 pos, int remote, QVVector3 up) override;
    virtual void Draw_Internal(QVVector3 pos, int remote, QVVector3 up);
    virtual void DrawAll();
};
// The user interface's one reticle cursor.
extern ReticleCursor gReticleCursor;
