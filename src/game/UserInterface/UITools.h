#pragma once
// The game's widget tools: the menus' orthographic view and the reticle
// cursor that follows each remote's pointer over the menus.
#include "ui/UIControls.h"

struct QVMaterial;

// Registers the game's widget classes with the widget framework.
void UITools_RegisterAll();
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
