/*
 * Serves every player record from single static objects, so state set through one player shows for
 * all and lasts between tests. Only double damage can be active, and collected unlockables are
 * appended to TestProgress.
 */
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

void PlayerCollectiveData::CollectUnlockable(UnlockableID id) { TestProgress().unlockables.push_back(id); }

PlayerCollectiveData* PlayerInfo::GetPlayerCollectiveData() {
    static PlayerCollectiveData collective;
    return &collective;
}

PlayerSettings* PlayerInfo::GetPlayerSettings() {
    static PlayerSettings settings;
    return &settings;
}
