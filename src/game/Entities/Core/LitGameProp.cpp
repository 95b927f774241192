/*
 * Adds the light hint's steps to the base entity's: Init sets it up, LoadDone takes specular from
 * pModel, and Draw requests resampling before the base draws.
 */
#include "game/Entities/Core/LitGameProp.h"

void LitGameProp::Init() {
    GameEntity::Init();
    lightHint.Init();
    gamePropFlags |= GPF_Lit;
}

void LitGameProp::LoadDone() {
    GameEntity::LoadDone();
    lightHint.SetSpecular(pModel);
    lightHint.bGenerateDiffuseMap = false;
}

void LitGameProp::Update() { GameEntity::Update(); }

void LitGameProp::Draw() {
    if (flags & (QVPF_CellDirty | QVPF_CellDirty2)) lightHint.bResample = true;
    GameEntity::Draw();
}

void LitGameProp::Message(QVMessage* msg) { GameEntity::Message(msg); }
