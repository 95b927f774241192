/*
 * Supplies the segment colour names and the reflection of the console hack record, whose rings are
 * records that hold segment records in turn.
 */
#include "game/Properties/PropertyReflect_ConsoleHack.h"

const EnumReflect SegmentColourTable[] = {
    {"SC_Black", SC_Black}, {"SC_Red", SC_Red}, {"SC_Green", SC_Green}, {"SC_Blue", SC_Blue}, {nullptr, 0},
};
const int SegmentColourFlags = 0;

REFLECT_RECORD_REFLECTALL(Segment, SEGMENT_FIELDS)
REFLECT_RECORD_REFLECTALL(Ring, RING_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_ConsoleHack, PROPERTYREFLECT_CONSOLEHACK_FIELDS, PropertyReflect)
