#include "support/game/TestPlayerInfo.h"

TestPlayerProgress& TestProgress() {
    static TestPlayerProgress p;
    return p;
}

bool PlayerProgressData::IsPowerupActive(PowerUpType type) {
    return type == PUT_DoubleDamage && TestProgress().doubleDamage;
}

PlayerProgressData* PlayerInfo::GetPlayerProgressData() {
    static PlayerProgressData progress;
    return &progress;
}

PlayerSettings* PlayerInfo::GetPlayerSettings() {
    static PlayerSettings settings;
    return &settings;
}
