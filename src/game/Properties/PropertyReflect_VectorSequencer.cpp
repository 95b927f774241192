/*
 * Names the shader constant a sequencer can drive and generates ReflectAll for its keys and the
 * record holding them.
 */
#include "game/Properties/PropertyReflect_VectorSequencer.h"

const EnumReflect QVShaderConstantVectorTable[] = {
    {"SCV_ModelColor", SCV_ModelColor},
    {nullptr, 0},
};
const int QVShaderConstantVectorFlags = 0;

REFLECT_RECORD_REFLECTALL(VectorData, VECTORDATA_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_VectorSequencer, PROPERTYREFLECT_VECTORSEQUENCER_FIELDS,
                               PropertyReflect)
