/*
 * Supplies the rotate type names, generates ReflectAll for the line group, rail and follow-path
 * records, and clears the lists that the last two hold.
 */
#include "game/Properties/PropertyReflect_Path.h"

const EnumReflect PlatformRotateTypeTable[] = {
    {"PRT_None", PRT_None}, {"PRT_MoveDir", PRT_MoveDir}, {"PRT_Max", PRT_Max}, {nullptr, 0}};
const int PlatformRotateTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(LineGroup, LINEGROUP_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Rail, PROPERTYREFLECT_RAIL_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_FollowPath, PROPERTYREFLECT_FOLLOWPATH_FIELDS, PropertyReflect)

void PropertyReflect_Rail::Reset() {
    PropertyReflect::Reset();
    // The embedded properties record has a list of its own, which is cleared here along with the
    // rail's groups.
    properties.pLinePropertyData = nullptr;
    properties.iLinePropertyDataCount = 0;
    pGroup = nullptr;
    lineGroupCounter = 0;
}

void PropertyReflect_FollowPath::Reset() {
    PropertyReflect::Reset();
    // Pointer and count are cleared together, so the count never describes a list that is gone;
    // nothing is freed by these two lines.
    pNodeEvents = nullptr;
    iNodeEventCount = 0;
}
