#pragma once
// The players' controller vibration as gameplay asks for it: the effect
// types and the request to play one on a player's remote. The vibration
// manager, which ranks above the actors and players, answers it and
// registers itself when it is built; without one nothing vibrates.

enum VibrationEffectType : int {
    GIVE_None = -1,
    GIVE_Buzz = 0,
    GIVE_Rumble = 1,
    GIVE_Strike = 2,
    GIVE_Max = 3,
};

class VibrationControl {
public:
    static VibrationControl* Current() { return pCurrent; }

    // Starts an effect on a player's slot (-1: on both players).
    virtual void VibrationPlay(int player, VibrationEffectType type, float magnitude, float speed) = 0;

protected:
    VibrationControl() = default;
    ~VibrationControl() {
        if (pCurrent == this) pCurrent = nullptr;
    }
    static inline VibrationControl* pCurrent = nullptr;
};
