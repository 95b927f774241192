#pragma once
// The records of the components that tie an entity to other things: a prop
// created with it and glued to it, and an extra collision body from its own
// mesh file.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_ATTACHPROP_FIELDS(X)  \
    X(STR, pPropName, _, _, _)                \
    X(STR, pAttachRefPointName, _, _, _)      \
    X(STR, pOwnerRefPointName, _, _, _)
class PropertyReflect_AttachProp : public PropertyReflect {
public:
    PROPERTYREFLECT_ATTACHPROP_FIELDS(REFLECT_FIELD)
    PropertyReflect_AttachProp() { type = PRT_PropertyReflect_AttachProp; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The last four keys are kept with the record; the component does not use them.
#define PROPERTYREFLECT_PHYSICSACTOR_FIELDS(X)   \
    X(STR, pMeshFile, _, _, _)                   \
    X(STR, pRefPointAttachName, _, _, _)         \
    X(INT, entityFlags, 4, _, _)                 \
    X(INT, collisionGroup, 2, _, _)              \
    X(INT, creationFlags, 0, _, _)               \
    X(BYTE, bDisablePushOut, 0, _, _)
class PropertyReflect_PhysicsActor : public PropertyReflect {
public:
    PROPERTYREFLECT_PHYSICSACTOR_FIELDS(REFLECT_FIELD)
    PropertyReflect_PhysicsActor() { type = PRT_PropertyReflect_PhysicsActor; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
