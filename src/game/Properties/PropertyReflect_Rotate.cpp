/*
 * Generates ReflectAll for the rotate record's three sound names.
 */
#include "game/Properties/PropertyReflect_Rotate.h"

REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Rotate, PROPERTYREFLECT_ROTATE_FIELDS, PropertyReflect)
