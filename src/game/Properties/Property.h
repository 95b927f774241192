#pragma once
// The game's property components: behaviour blocks that an entity's records
// list and that run beside the entity (rotation, timers, events, scripts).
// Only what the rest of the game reaches exists yet: the record that names a
// component and its message handler (found through GameEntity::FindProperty).
#include "game/Properties/PropertyReflect.h"

struct QVMessage;
struct QVPhysicsActor;

class Property {
public:
    PropertyReflect* pReflect = nullptr;

    virtual ~Property() {}
    virtual void Message(QVMessage* msg);
    void Enable();
    void Disable();
    // The physics body the component drives, or null.
    QVPhysicsActor* GetPhysicsActor();
};
