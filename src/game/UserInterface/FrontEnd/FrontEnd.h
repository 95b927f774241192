#pragma once
// The front end's game state (menus of the user interface), and the front end and the credits as the rest of the
// game reaches them.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

void FrontEnd_Init();
void FrontEnd_Update();
void FrontEnd_Draw();
void FrontEnd_Deinit();

// The front end asked for a new game (rather than a load or a continue).
extern bool bStartNewGame;

enum FrontEndStates { FES_ExitGame = 4 };
void FrontEnd_Goto(FrontEndStates state);

class CreditsLayer : public Singleton<CreditsLayer> {
    public:
    CreditsLayer() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    bool m_bActive = false;
    void Activate(bool on);
};
