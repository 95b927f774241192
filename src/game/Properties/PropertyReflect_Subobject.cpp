/*
 * Generates ReflectAll for the three sub-object records.
 */
#include "game/Properties/PropertyReflect_Subobject.h"

// The indices iSubobjIdx and iBoneIndex stand outside the field lists, so no key reads or writes
// them.
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_SubobjectEnable, PROPERTYREFLECT_SUBOBJECTENABLE_FIELDS,
                               PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_SubobjectVisibility, PROPERTYREFLECT_SUBOBJECTVISIBILITY_FIELDS,
                               PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_SubobjectCamFace, PROPERTYREFLECT_SUBOBJECTCAMFACE_FIELDS,
                               PropertyReflect)
