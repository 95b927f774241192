#pragma once
// The game's property components: small behaviour blocks that an entity's
// type and instance records list and that run beside the entity (timers,
// script events, sounds, lights, a turn on request ...). The property system
// builds them into one block per entity; the entity drives them from its own
// load, resolve, update, draw, message, enable and disable.
#include "game/Properties/PropertyReflect.h"

struct QVMessage;
struct QVCollisionResult;
struct MsgU32;
struct QVPhysicsActor;
class GameEntity;

class Property {
public:
    int uid = 0;                       // unique over all properties, from 1 in creation order
    PropertyReflect* pReflect = nullptr;  // the record it was made from (a type's is shared)
    GameEntity* pEntity = nullptr;     // the entity the component serves
    unsigned int entityStateBit = ~0u;  // the entity's current state, as one bit

    // Makes a default record of the kind's own class into pReflect; false
    // when it could not be made.
    virtual bool CreateReflect();
    virtual int ReflectAll(QVIniLine* line, ReflectMethod method) { return 0; }
    // Member teardown only: the object lives inside its entity's block.
    virtual ~Property() {}
    // Second-stage set-up once the whole entity has loaded.
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void Resolve() {}
    virtual void Update() {}
    virtual void Draw() {}
    // Handles MSG_EntityPropertyStateChange; kinds pass what they do not
    // keep to themselves on to this.
    virtual void Message(QVMessage* msg);
    virtual void StartUpdate() {}
    virtual void StopUpdate() {}
    virtual void Enable() {}
    virtual void Disable() {}
    virtual void RegisterShadows() {}
    // The physics engine reports a first touch of the entity's body.
    virtual void OnStartContact(const QVCollisionResult& result) {}
    // First-stage set-up when the block is built.
    virtual void Init(GameEntity* entity, PropertyReflect* record);
    // The entity's state changed: one bit for states 0 to 31 (modulo 64), none above.
    virtual void MessageHandler_EntityPropertyStateChange(MsgU32* msg);
    // The physics body the component drives, or null.
    virtual QVPhysicsActor* GetPhysicsActor() { return nullptr; }

    // CreateReflect of a kind whose record class is R.
    template <class R>
    bool MakeReflect() {
        R* r = QV_NEW R;
        if (!r) return false;
        r->Reset();
        pReflect = r;
        return true;
    }

    // Whether the entity's current state is one the record enables the property in.
    bool IsEnabled() const { return pReflect && (entityStateBit & (unsigned int)pReflect->entityStateMask) != 0; }
};
