/*
 * Binds the two footstep records to their field lists and supplies the words in which surface ids
 * are written.
 */
#include "game/Reflection/ActorFootStepEffects.h"

const EnumReflect QV3MaterialCollisionIdsTable[] = {
    {"QVCID_None", QVCID_None},       {"QVCID_Wall", QVCID_Wall},
    {"QVCID_Water", QVCID_Water},     {"QVCID_Grass", QVCID_Grass},
    {"QVCID_Sand", QVCID_Sand},       {"QVCID_Wood", QVCID_Wood},
    {"QVCID_Rock", QVCID_Rock},       {"QVCID_Snow", QVCID_Snow},
    {"QVCID_Metal", QVCID_Metal},     {"QVCID_SlideMetal", QVCID_SlideMetal},
    {"QVCID_NoBladeSlide", QVCID_NoBladeSlide}, {"QVCID_Shimmy", QVCID_Shimmy},
    {nullptr, 0},
};
// Under this flag ReflectEnum keeps the bits of earlier lines: QVCID_Water, then QVCID_Grass on a
// second line, leaves 0xC.
const int QV3MaterialCollisionIdsFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL(ActorFootStepEffectMap, ACTORFOOTSTEPEFFECTMAP_FIELDS)
REFLECT_RECORD_REFLECTALL(ActorFootStepEffects, ACTORFOOTSTEPEFFECTS_FIELDS)
