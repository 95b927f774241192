#include "game/GameUser/PlayerInfo.h"

#include "qv/core/Debug.h"

bool PlayerProgressData::IsPowerupActive(PowerUpType) {
    PLACEHOLDER();
    return false;
}

PlayerProgressData* PlayerInfo::GetPlayerProgressData() {
    PLACEHOLDER();
    return nullptr;
}

void PlayerCollectiveData::CollectUnlockable(UnlockableID) { PLACEHOLDER(); }

PlayerCollectiveData* PlayerInfo::GetPlayerCollectiveData() {
    PLACEHOLDER();
    return nullptr;
}

PlayerSettings* PlayerInfo::GetPlayerSettings() {
    PLACEHOLDER();
    return nullptr;
}
