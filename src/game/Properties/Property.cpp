#include "game/Properties/Property.h"

#include "qv/core/Debug.h"

void Property::Message(QVMessage*) { PLACEHOLDER(); }
void Property::Enable() { PLACEHOLDER(); }
void Property::Disable() { PLACEHOLDER(); }
QVPhysicsActor* Property::GetPhysicsActor() {
    PLACEHOLDER();
    return nullptr;
}
