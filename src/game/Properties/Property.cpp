#include "game/Properties/Property.h"

#include "qv/core/Debug.h"

bool Property::CreateReflect() {
    PLACEHOLDER();
    return false;
}
void Property::Init() { PLACEHOLDER(); }
void Property::Deinit() { PLACEHOLDER(); }
void Property::Update() { PLACEHOLDER(); }
void Property::Draw() { PLACEHOLDER(); }
void Property::Message(QVMessage*) { PLACEHOLDER(); }
void Property::OnStartContact(const QVCollisionResult&) { PLACEHOLDER(); }
void Property::Enable() { PLACEHOLDER(); }
void Property::Disable() { PLACEHOLDER(); }
QVPhysicsActor* Property::GetPhysicsActor() {
    PLACEHOLDER();
    return nullptr;
}
