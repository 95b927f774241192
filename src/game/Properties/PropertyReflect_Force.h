#pragma once
// The record of the force prop component: how far a prop thrown with the
// force flies each second, and what it does to what it strikes.
#include "game/Properties/PropertyReflect.h"
#include "game/Reflection/ReflectRecord.h"

struct QVAnim;

#define PROPERTYREFLECT_FORCE_FIELDS(X)                 \
    X(FLOAT, fRange, 0.0f, _, _)                        \
    X(FLOAT, fMinimumSpeedForWorldDamage, -1.0f, _, _)  \
    X(FLOAT, fDamageFromWorldCollision, 0.0f, _, _)     \
    X(STR, pLiftAnimName, _, _, _)                      \
    X(STR, pRefNodeName, _, _, _)                       \
    X(FLOAT, fPullSpeed, 2500.0f, _, _)                 \
    X(FLOAT, fPullDistance, 3.0f, _, _)                 \
    X(FLOAT, fThrowForce, 200.0f, _, _)                 \
    X(INT, iAngularForce, 10, _, _)                     \
    X(FLOAT, fDropDelayTime, 1.0f, _, _)                \
    X(BYTE, bUseRayTest, 0, _, _)                       \
    X(BYTE, bRotateOnRefPoint, 1, _, _)

class PropertyReflect_Force : public PropertyReflect {
public:
    PROPERTYREFLECT_FORCE_FIELDS(REFLECT_FIELD)
    QVAnim* pLiftAnim = nullptr;  // kept beside the names; nothing resolves them
    int iRefNodeIndex = -1;

    PropertyReflect_Force() { type = PRT_PropertyReflect_Force; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The creator of the record's row in the property records' table.
EntityReflect* PropertyReflect_Force_Create();
