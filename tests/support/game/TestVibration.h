#pragma once
// Records the vibration requests gameplay makes while it is the registered
// vibration control (from its construction to its destruction).
#include <vector>

#include "game/GameUser/VibrationControl.h"

struct TestVibration : VibrationControl {
    struct Play {
        int player;
        VibrationEffectType type;
        float magnitude, speed;
    };
    std::vector<Play> plays;
    TestVibration() { pCurrent = this; }
    void VibrationPlay(int player, VibrationEffectType type, float magnitude, float speed) override {
        plays.push_back({player, type, magnitude, speed});
    }
};
