#pragma once
// The game's property components: behaviour blocks that an entity's records
// list and that run beside the entity (rotation, timers, events, scripts).
// Only what the rest of the game reaches exists yet: the record that names a
// component, the entity it serves, its frame hooks and its message handler
// (found through GameEntity::FindProperty).
#include "game/Properties/PropertyReflect.h"

struct QVMessage;
struct QVPhysicsActor;
struct QVCollisionResult;
class GameEntity;

class Property {
public:
    int uid = 0;
    PropertyReflect* pReflect = nullptr;
    GameEntity* pEntity = nullptr;     // the entity the component serves
    unsigned int entityStateBit = 0;   // the entity's current state, as a bit of entityStateMask

    virtual ~Property() {}
    // Makes the component's record; false when it could not be made.
    virtual bool CreateReflect();
    virtual void Init();
    virtual void Deinit();
    virtual void Update();
    virtual void Draw();
    virtual void Message(QVMessage* msg);
    // The physics engine reports a first touch of the entity's body.
    virtual void OnStartContact(const QVCollisionResult& result);
    void Enable();
    void Disable();
    // The physics body the component drives, or null.
    QVPhysicsActor* GetPhysicsActor();
};
