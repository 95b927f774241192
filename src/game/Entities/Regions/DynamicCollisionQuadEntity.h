#pragma once
// A dynamic collision quad: an invisible vertical wall that turns with the
// player camera (DynamicCollisionQuadManager aims it every frame).
#include "game/Entities/Core/GameEntity.h"
#include "game/QVPhysics/DynamicCollisionQuadManager.h"

#define DYNAMICCOLLISIONQUADENTITYREFLECT_FIELDS(X)   \
    X(VEC3, vBottomCorner, (QVVector3::zero), _, _)   \
    X(VEC3, vTop, (QVVector3::zero), _, _)            \
    X(BOOLTYPE, bInitiallyEnabled, 1, _, _, 1)        \
    X(BOOLTYPE, bDirection, 1, _, _, 1)
class DynamicCollisionQuadEntityReflect : public GameEntityReflect {
public:
    DYNAMICCOLLISIONQUADENTITYREFLECT_FIELDS(REFLECT_FIELD)
    DynamicCollisionQuad quad = {};  // the wall as the movement code reads it
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class DynamicCollisionQuadEntity : public GameEntity {
public:
    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    // MSG_Enable and MSG_Disable switch the wall; nothing goes on.
    void Message(QVMessage* msg) override;

    DynamicCollisionQuadEntityReflect* Record() const { return static_cast<DynamicCollisionQuadEntityReflect*>(pReflect); }
};
