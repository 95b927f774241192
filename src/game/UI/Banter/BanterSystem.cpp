#include "game/UI/Banter/BanterSystem.h"

#include "qv/core/Debug.h"

BanterSystem* BanterSystem::Get() {
    PLACEHOLDER();
    return nullptr;
}
void BanterSystem::PlayBanter(const char*) { PLACEHOLDER(); }
void BanterSystem::PlayBanterLine(const char*, BanterType, float, bool) { PLACEHOLDER(); }
bool BanterSystem::IsActive() {
    PLACEHOLDER();
    return false;
}
