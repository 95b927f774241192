#pragma once
// The cheat codes: ten sequences of direction controls entered on any pad,
// each unlocking a shop item and some switching a modifier or a costume.
#include "qv/core/Debug.h"

class PlayerInfo;
class QVProp;

constexpr int kCheatCount = 10;
constexpr int kCheatSequenceLength = 10;

struct Cheat {
    int index;           // controls of the sequence matched so far
    int size;            // the sequence's length
    bool* pBcheatToggle;  // a flag inverted on completion (none here)
    float cheatTimer;    // seconds left to press the next control
    int sequence[kCheatSequenceLength];  // front-end control codes, -1 after the end
    void (*pCheatCallBack)(QVProp* entity);
};

// The sequences: eight direction controls each (FC_Up 4, FC_Right 5, FC_Down 6, FC_Left 7).
extern const int cheatSequence[kCheatCount][kCheatSequenceLength];

class Cheats {
public:
    Cheat cheats[kCheatCount];

    void Init() {}
    void Deinit() {}
    void Update() {}
    void Draw() {}

    // Sets up the table once the game set-up is loaded.
    void InitCheats();
    // Once per frame: the controls entered on the pads.
    void UpdateCheats();
};

// Flips the modifier bits in gb.m_cheatMask; bits of the group 0x78 exclude one another.
void ToggleCheat(int bits, PlayerInfo* player);
// Puts the costume on the player, or takes it off when it is the one worn.
void ToggleCostume(int costume, PlayerInfo* player);
