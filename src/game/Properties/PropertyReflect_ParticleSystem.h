#pragma once
// The records of the particle components: the particle entity type an entity
// carries ("<pParticleSystemName>_CQVPS"), how it starts and where its
// particles live; the reference form names the model's point it follows.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_PARTICLESYSTEM_FIELDS(X) \
    X(STR, pParticleSystemName, _, _, _)         \
    X(BYTE, bInitEnabled, 1, _, _, 1)            \
    X(BYTE, bLocalSpace, 1, _, _, 1)             \
    X(BYTE, bForceDraw, 0, _, _)                 \
    X(BYTE, bForceUpdate, 0, _, _)               \
    X(BYTE, bInstance, 0, _, _)                  \
    X(INT, iEmitterID, -1, _, _, -1)
class PropertyReflect_ParticleSystem : public PropertyReflect {
public:
    PROPERTYREFLECT_PARTICLESYSTEM_FIELDS(REFLECT_FIELD)
    PropertyReflect_ParticleSystem() { type = PRT_PropertyReflect_ParticleSystem; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_PARTICLESYSTEMREF_FIELDS(X) X(STR, pRefPointName, _, _, _)
class PropertyReflect_ParticleSystemRef : public PropertyReflect_ParticleSystem {
public:
    PROPERTYREFLECT_PARTICLESYSTEMREF_FIELDS(REFLECT_FIELD)
    PropertyReflect_ParticleSystemRef() { type = PRT_PropertyReflect_ParticleSystemRef; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
