#include "game/Properties/Properties.h"

void Properties::LoadDone() { PLACEHOLDER(); }
void Properties::Resolve() { PLACEHOLDER(); }
void Properties::Enable() { PLACEHOLDER(); }
void Properties::Disable() { PLACEHOLDER(); }
void Properties::Update() { PLACEHOLDER(); }
void Properties::Draw() { PLACEHOLDER(); }
void Properties::Message(QVMessage*) { PLACEHOLDER(); }
Property* Properties::Find(const char*) {
    PLACEHOLDER();
    return nullptr;
}

Properties* PropertySystem::Create(GameEntity*) {
    PLACEHOLDER();
    return nullptr;
}
void PropertySystem::Destroy(GameEntity*) { PLACEHOLDER(); }
