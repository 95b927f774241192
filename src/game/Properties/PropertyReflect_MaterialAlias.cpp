/*
 * Generates ReflectAll for the single and multiple material alias records.
 */
#include "game/Properties/PropertyReflect_MaterialAlias.h"

// MaterialAlias is an element of the multiple form's pAliases list, so it chains to no base.
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_MaterialAlias, PROPERTYREFLECT_MATERIALALIAS_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL(MaterialAlias, MATERIALALIAS_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_MultiMaterialAlias, PROPERTYREFLECT_MULTIMATERIALALIAS_FIELDS,
                               PropertyReflect)
