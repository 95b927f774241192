#include "game/Properties/PropertyReflect_ParticleSystem.h"

// The base keys come after the component's own.
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_ParticleSystem, PROPERTYREFLECT_PARTICLESYSTEM_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_ParticleSystemRef, PROPERTYREFLECT_PARTICLESYSTEMREF_FIELDS,
                               PropertyReflect_ParticleSystem)
