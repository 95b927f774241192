/*
 * Binds the force tuning records to their field lists and holds the words for the powers. Each
 * word but FP_None is a single bit, so one actor can have several.
 */
#include "game/Reflection/ForcePowersData.h"

// The null row must stay last: FindEnumRow and the dump walk the table until they meet it.
const EnumReflect ForcePowerAbilityTable[] = {
    {"FP_None", FP_None},
    {"FP_Force", FP_Force},
    {"FP_ForcePush", FP_ForcePush},
    {"FP_MorrakLightning", FP_MorrakLightning},
    {"FP_ForceBlast", FP_ForceBlast},
    {"FP_ForceThrow", FP_ForceThrow},
    {"FP_LightningBall", FP_LightningBall},
    {nullptr, 0},
};
// Lines of "ability", also those of aliased templates, change the same bits.
const int ForcePowerAbilityFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL(ForceMisc, FORCEMISC_FIELDS)
REFLECT_RECORD_REFLECTALL(ForcePush, FORCEPUSH_FIELDS)
REFLECT_RECORD_REFLECTALL(ForceBlast, FORCEBLAST_FIELDS)
REFLECT_RECORD_REFLECTALL(MorrakLightning, MORRAKLIGHTNING_FIELDS)
REFLECT_RECORD_REFLECTALL(ForceThrow, FORCETHROW_FIELDS)
REFLECT_RECORD_REFLECTALL(LightningBall, LIGHTNINGBALL_FIELDS)
REFLECT_RECORD_REFLECTALL(ForcePowersData, FORCEPOWERSDATA_FIELDS)
