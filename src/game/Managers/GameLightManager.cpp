/*
 * Puts a light hint into its starting state, with no lights chosen and resampling requested.
 */
#include "game/Managers/GameLightManager.h"

#include "qv/core/Debug.h"

void GameLightHint::Init() {
    for (int& l : lights) l = -1;
    bResample = true;
    bSpecular = false;
    bGenerateDiffuseMap = true;
}

void GameLightHint::SetSpecular(QVModel* model) {
    PLACEHOLDER();
}
