/*
 * Supplies the trail's draw type names and generates ReflectAll for the jet flame and trail
 * records.
 */
#include "game/Properties/PropertyReflect_JetFlame.h"

// A null name ends the table. A trail's drawType defaults to 0, which is TDT_Flat here.
const EnumReflect TrailDrawTypeTable[] = {
    {"TDT_Flat", 0},
    {"TDT_Blade", 1},
    {nullptr, 0},
};
const int TrailDrawTypeFlags = 0;

REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_JetFlame, PROPERTYREFLECT_JETFLAME_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Trail, PROPERTYREFLECT_TRAIL_FIELDS, PropertyReflect)
