#pragma once
// The records of the on-screen components: a text on the HUD's prop-message
// line when a player comes near, and a spinning HUD marker over the entity.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_MESSAGE_FIELDS(X)          \
    X(FLOAT, fRange, 5.0f, _, _, 5.0f)             \
    X(STR, pMessage, _, _, _)                      \
    X(FLOAT, fTime, 5.0f, _, _, 5.0f)              \
    X(BOOLTYPE, bRepeatMessage, 0, _, _)           \
    X(INT, iTriggeredByPlayer, 1, _, _, 1)
class PropertyReflect_Message : public PropertyReflect {
public:
    PROPERTYREFLECT_MESSAGE_FIELDS(REFLECT_FIELD)
    PropertyReflect_Message() { type = PRT_PropertyReflect_Message; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define PROPERTYREFLECT_HUDTARGET_FIELDS(X)            \
    X(STR, pMaterialName, _, _, _)                     \
    X(FLOAT, fWidth, 64.0f, _, _, 64.0f)               \
    X(FLOAT, fHeight, 64.0f, _, _, 64.0f)              \
    X(BOOL, bEnabled, true, _, _, true)                \
    X(FLOAT, fRotationSpeed, 45.0f, _, _, 45.0f)       \
    X(STR, pRefPointName, _, _, _)
class PropertyReflect_HudTarget : public PropertyReflect {
public:
    PROPERTYREFLECT_HUDTARGET_FIELDS(REFLECT_FIELD)
    PropertyReflect_HudTarget() { type = PRT_PropertyReflect_HudTarget; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
