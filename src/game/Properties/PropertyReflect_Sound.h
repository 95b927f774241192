#pragma once
// The records of the audio components: a sound kept playing at the entity
// while it is on, and a chatter phrase spoken on a named event.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_SOUND_FIELDS(X) \
    X(STR, pSound, _, _, _)             \
    X(INT, bActive, 0, _, _)
class PropertyReflect_Sound : public PropertyReflect {
public:
    PROPERTYREFLECT_SOUND_FIELDS(REFLECT_FIELD)
    PropertyReflect_Sound() { type = PRT_PropertyReflect_Sound; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_CHATTEREVENT_FIELDS(X) \
    X(STR, pEvent, _, _, _)                    \
    X(STR, pSound, _, _, _)
class PropertyReflect_ChatterEvent : public PropertyReflect {
public:
    PROPERTYREFLECT_CHATTEREVENT_FIELDS(REFLECT_FIELD)
    PropertyReflect_ChatterEvent() { type = PRT_PropertyReflect_ChatterEvent; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
