#pragma once
// The front end and the credits as the rest of the game reaches them.
enum FrontEndStates { FES_ExitGame = 4 };
void FrontEnd_Goto(FrontEndStates state);

class CreditsLayer {
public:
    bool m_bActive = false;
    static CreditsLayer* Get();
    void Activate(bool on);
};
