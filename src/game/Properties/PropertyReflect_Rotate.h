#pragma once
// The record of the rotate component: the sounds of a turn's start, of the
// turning and of its end.
#include "game/Properties/PropertyReflect.h"

#define PROPERTYREFLECT_ROTATE_FIELDS(X) \
    X(STR, pStartSound, _, _, _)         \
    X(STR, pRotateSound, _, _, _)        \
    X(STR, pStopSound, _, _, _)
class PropertyReflect_Rotate : public PropertyReflect {
public:
    PROPERTYREFLECT_ROTATE_FIELDS(REFLECT_FIELD)
    PropertyReflect_Rotate() { type = PRT_PropertyReflect_Rotate; }
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
