#include "game/Effects/Shadow.h"

#include "qv/core/Debug.h"

void Shadow::Init(QVModel* model, GameEntity* entity, float drop, bool blob) {
    PLACEHOLDER();
    pModel = model;
    pEntity = entity;
    dropDist = drop;
    bBlob = blob;
    bVisible = false;
    bInitialised = true;
}

void Shadow::Deinit() {
    PLACEHOLDER();
    bInitialised = false;
    bVisible = false;
}

void Shadow_Draw() { PLACEHOLDER(); }
