/*
 * Defines the out-of-line methods of the light hint and light manager; each body calls
 * PLACEHOLDER() and reads no argument.
 */
#include "game/Effects/GameLightManager.h"

#include "qv/core/Debug.h"

void GameLightHint::SetSpecular(QVModel*) { PLACEHOLDER(); }

void GameLightManager::InitModule() { PLACEHOLDER(); }
void GameLightManager::DeinitModule() { PLACEHOLDER(); }
void GameLightManager::LightBegin(QVProp*, const QVVector3&, Cell*, GameLightHint*, bool) { PLACEHOLDER(); }
void GameLightManager::LightEnd() { PLACEHOLDER(); }
