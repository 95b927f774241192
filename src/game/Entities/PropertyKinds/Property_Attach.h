#pragma once
// Components that tie their entity to other things: a prop created with the
// entity and glued to it every frame, reference point to reference point
// (a fire order passed on to it), and an extra collision body from a mesh
// file that follows one of the entity's reference points (a platform's
// "PlatformCollision").
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_Attach.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "game/Tools/GameEntityHandle.h"

class CollisionData;
struct QVModel;

class Property_AttachProp : public Property {
public:
    GameEntityHandle m_hAttachedProp;
    int m_ownerRefPoint = -1;
    int m_attachedRefPoint = -1;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_AttachProp>(); }
    void Init() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    const PropertyReflect_AttachProp* Record() const { return static_cast<const PropertyReflect_AttachProp*>(pReflect); }
};

class Property_PhysicsActor : public Property {
public:
    QVModel* m_pPhysicsModel = nullptr;
    CollisionData* m_pPhysicsActor = nullptr;
    int m_refPointIndex = -1;
    QVPhysicsActor_Descriptor m_PhysDesc;

    bool CreateReflect() override { return MakeReflect<PropertyReflect_PhysicsActor>(); }
    void Init() override;
    void Deinit() override;
    void Update() override;
    // Not reached through the block (the kind takes no messages): callers call it.
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    const PropertyReflect_PhysicsActor* Record() const {
        return static_cast<const PropertyReflect_PhysicsActor*>(pReflect);
    }
};
