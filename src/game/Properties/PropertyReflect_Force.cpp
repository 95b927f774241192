/*
 * Implements the force prop record's ReflectAll by hand and the function that creates such a
 * record.
 */
#include "game/Properties/PropertyReflect_Force.h"

int PropertyReflect_Force::ReflectAll(QVIniLine* line, ReflectMethod m) {
    // Only listed fields are visited, so pLiftAnim and iRefNodeIndex, declared outside the list,
    // are not touched here.
    PROPERTYREFLECT_FORCE_FIELDS(REFLECT_CALL)
    return PropertyReflect::ReflectAll(line, m);
}

EntityReflect* PropertyReflect_Force_Create() { return PropertyReflect_Create<PropertyReflect_Force>(); }
