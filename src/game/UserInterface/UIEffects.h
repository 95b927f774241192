#pragma once
// The menus' effects object, one in the game systems, shared by the front end
// and the pause menu: the pause menu's glow pass and the menus' per-frame and
// state hooks.
#include "game/Tools/Singleton.h"
#include "gameplay/TZSound.h"

struct QVMaterial;
// The shared white glow material, made at the game's set-up.
extern QVMaterial* gpWhiteGlowMaterial;

class UIEffects : public Singleton<UIEffects> {
public:
    UIEffects() { pInstance = this; }
    // The fader of a lightning sound; nothing starts one, closing the pause menu stops it.
    TZSoundFader lightningSoundFader;

    // Once a frame from the front end (false) and the open pause menu (true).
    void Update(bool inPauseMenu);
    // A black quad over the menu space, then the glow post-process.
    void DrawGlowPass();
    void InitPauseMenu();
    void DeinitPauseMenu();
    // The front end's logo phase (1 intro, 3 title and main menu, 0 else); kept nowhere.
    static void SetFrontEndLogoState(int state);
};
