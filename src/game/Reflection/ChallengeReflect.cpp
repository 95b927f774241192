/*
 * Binds the challenge records to their field lists and holds the words for the kind of contest.
 */
#include "game/Reflection/ChallengeReflect.h"

const EnumReflect ChallengeTypeTable[] = {
    {"CT_None", CT_None},
    {"CT_MountedDestroy", CT_MountedDestroy},
    {"CT_KillCount", CT_KillCount},
    {"CT_Race", CT_Race},
    {"CT_EnvironmentalDestroy", CT_EnvironmentalDestroy},
    {"CT_PropDestroy", CT_PropDestroy},
    {"CT_Collect", CT_Collect},
    {nullptr, 0},
};
// Without REFLECT_ACCUMULATE a repeated line starts again from 0: CT_Collect followed by CT_Race
// leaves 3, not 6 | 3 = 7.
const int ChallengeTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(Challenge, CHALLENGE_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(ChallengeCollectable, CHALLENGECOLLECTABLE_FIELDS, EntityReflect)
REFLECT_RECORD_REFLECTALL(ActivateWithGameScript, ACTIVATEWITHGAMESCRIPT_FIELDS)
REFLECT_RECORD_REFLECTALL(DeactivateWithGameScript, ACTIVATEWITHGAMESCRIPT_FIELDS)
REFLECT_RECORD_REFLECTALL(ChallengeData, CHALLENGEDATA_FIELDS)
