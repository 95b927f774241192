#include "game/UI/Hud/PZHud.h"

#include "qv/core/Debug.h"

bool displayRatingsScreen = false;

InstantChallengeManager* InstantChallengeManager::Get() {
    PLACEHOLDER();
    return nullptr;
}
void InstantChallengeManager::Activate(GameEntity*) { PLACEHOLDER(); }
void InstantChallengeManager::DeActivatePrompt() { PLACEHOLDER(); }
void InstantChallengeManager::SetStateWinDelay() { PLACEHOLDER(); }
void EndLevelAndDisplayRatingsScreen() { PLACEHOLDER(); }

void SetHudStringTable() { PLACEHOLDER(); }
void DeinitHudStringTable() { PLACEHOLDER(); }
void InitInGameUIScreens() { PLACEHOLDER(); }
void UpdateInGameUIScreens(bool) { PLACEHOLDER(); }
void DrawInGameUIScreens() { PLACEHOLDER(); }
void DeinitInGameUIScreens() { PLACEHOLDER(); }
void Map::InitMapMarkerContainer() { PLACEHOLDER(); }
void Map::DeinitMapMarkerContainer() { PLACEHOLDER(); }

void PZHud::DisplayPropMessage(const char*) { PLACEHOLDER(); }

HudImage::HudImage(const char*) { PLACEHOLDER(); }
HudImage::~HudImage() {}
void HudImage::Draw(const Matrix&) { PLACEHOLDER(); }
