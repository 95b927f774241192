/*
 * Supplies the emission type names and the reflection of the electricity record and of the team
 * and node pair records it lists.
 */
#include "game/Properties/PropertyReflect_ElectricityFX.h"

const EnumReflect ElectricityFXEmissionTypeTable[] = {
    {"EFXET_Random", EFXET_Random},
    {"EFXET_Chained", EFXET_Chained},
    {nullptr, 0},
};
const int ElectricityFXEmissionTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(ElectrocuteTeam, ELECTROCUTETEAM_FIELDS)
REFLECT_RECORD_REFLECTALL(ElectricityNodePair, ELECTRICITYNODEPAIR_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_ElectricityFX, PROPERTYREFLECT_ELECTRICITYFX_FIELDS, PropertyReflect)
