#pragma once
// The records of the script event components: a script run on a named event,
// on a message, on damage of one type, after a timer, on animation events, and
// the scripts of a named number that scripts read and write. Only the text of
// each script is kept here; the compiled script belongs to the component, so
// that entities sharing a type's record never free each other's scripts.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_EVENT_FIELDS(X) \
    X(STR, pEventName, _, _, _)         \
    X(STR, pScript, _, _, _)
class PropertyReflect_Event : public PropertyReflect {
public:
    PROPERTYREFLECT_EVENT_FIELDS(REFLECT_FIELD)
    PropertyReflect_Event() { type = PRT_PropertyReflect_Event; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_MESSAGEEVENT_FIELDS(X) \
    X(STR, pMessageName, _, _, _)              \
    X(STR, pScript, _, _, _)
class PropertyReflect_MessageEvent : public PropertyReflect {
public:
    PROPERTYREFLECT_MESSAGEEVENT_FIELDS(REFLECT_FIELD)
    int messageID = -1;  // resolved by the component's Init

    PropertyReflect_MessageEvent() { type = PRT_PropertyReflect_MessageEvent; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_DAMAGEEVENT_FIELDS(X) X(INT, damageType, 10, _, _, 10)
class PropertyReflect_DamageEvent : public PropertyReflect_MessageEvent {
public:
    PROPERTYREFLECT_DAMAGEEVENT_FIELDS(REFLECT_FIELD)
    PropertyReflect_DamageEvent() { type = PRT_PropertyReflect_DamageEvent; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_TIMER_FIELDS(X)            \
    X(FLOAT, minInterval, 1.0f, _, _, 1.0f)        \
    X(FLOAT, maxInterval, 1.0f, _, _, 1.0f)        \
    X(BYTE, bActive, 0, _, _)                      \
    X(STR, pScript, _, _, _)
class PropertyReflect_Timer : public PropertyReflect {
public:
    PROPERTYREFLECT_TIMER_FIELDS(REFLECT_FIELD)
    PropertyReflect_Timer() { type = PRT_PropertyReflect_Timer; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_ANIMEVENT_FIELDS(X)             \
    X(STRLIST, pEventName, _, _, iEventNameCount)       \
    X(STR, pScript, _, _, _)                            \
    X(STR, pOnEndScript, _, _, _)
class PropertyReflect_AnimEvent : public PropertyReflect {
public:
    PROPERTYREFLECT_ANIMEVENT_FIELDS(REFLECT_FIELD)
    PropertyReflect_AnimEvent() { type = PRT_PropertyReflect_AnimEvent; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    void Reset() override {
        PropertyReflect::Reset();
        pEventName = nullptr;
        iEventNameCount = 0;
    }
};

#define PROPERTYREFLECT_SCRIPTVARIABLE_FIELDS(X) \
    X(FLOAT, fInitialValue, 0.0f, _, _)          \
    X(STR, pOnZero, _, _, _)                     \
    X(STR, pOnChange, _, _, _)
class PropertyReflect_ScriptVariable : public PropertyReflect {
public:
    PROPERTYREFLECT_SCRIPTVARIABLE_FIELDS(REFLECT_FIELD)
    PropertyReflect_ScriptVariable() { type = PRT_PropertyReflect_ScriptVariable; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
