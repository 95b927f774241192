/*
 * Maps light flag names to their bits and generates ReflectAll for the light parameters, the light
 * component that embeds them and the model component.
 */
#include "game/Properties/PropertyReflect_Light.h"

const EnumReflect QVLightFlagsTable[] = {
    {"QVLF_Enabled", QVLF_Enabled},
    {"QVLF_Dynamic", QVLF_Dynamic},
    {"QVLF_Specular", QVLF_Specular},
    {"QVLF_ProjectorClampU", QVLF_ProjectorClampU},
    {"QVLF_ProjectorClampV", QVLF_ProjectorClampV},
    {"QVLF_DrawBoundingVolume", QVLF_DrawBoundingVolume},
    {nullptr, 0},
};
// Marks the names as accumulating, so several can combine in one value: QVLF_Enabled with
// QVLF_Specular gives 1 | 4 = 5.
const int QVLightFlagsFlags = REFLECT_ACCUMULATE;

// The parameters are a plain record with no base to pass the line on to, unlike the two components
// below.
REFLECT_RECORD_REFLECTALL(QVLightParameters, QVLIGHTPARAMETERS_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Light, PROPERTYREFLECT_LIGHT_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Model, PROPERTYREFLECT_MODEL_FIELDS, PropertyReflect)
