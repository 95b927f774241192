#pragma once
// The footstep-effects record of actor templates ("footStepEffects") and of
// the footstep property: the feet (skeleton node names) and, per surface
// material and animation event, the effect played under a foot.
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

// Surface material ids carried by collision hits.
enum QV3MaterialCollisionIds : unsigned int {
    QVCID_None = 0,
    QVCID_Wall = 0x1,
    QVCID_Water = 0x4,
    QVCID_Grass = 0x8,
    QVCID_Sand = 0x10,
    QVCID_Wood = 0x20,
    QVCID_Rock = 0x40,
    QVCID_Snow = 0x80,
    QVCID_Metal = 0x400,
    QVCID_SlideMetal = 0x2000,
    QVCID_NoBladeSlide = 0x40000,
    QVCID_Shimmy = 0x80000,
};
extern const EnumReflect QV3MaterialCollisionIdsTable[];
extern const int QV3MaterialCollisionIdsFlags;

#define ACTORFOOTSTEPEFFECTMAP_FIELDS(X)                    \
    X(STRLIST, ppEventNames, _, _, iEventNameCount)         \
    X(STR, pEffectName, _, _, _)                            \
    X(FLAGS, collID, 0, QV3MaterialCollisionIds, _)         \
    X(INT, actorFoot, 0, _, _)
class ActorFootStepEffectMap : public EntityReflect {
public:
    ACTORFOOTSTEPEFFECTMAP_FIELDS(REFLECT_FIELD)
    int iEffectID = -1;  // the effect manager's id, found at Resolve
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define ACTORFOOTSTEPEFFECTS_FIELDS(X)                                  \
    X(STRLIST, ppFootNodeNames, _, _, iNodeNameCount)                   \
    X(RECORDS, pEffects, _, ActorFootStepEffectMap, iEffectCount)
class ActorFootStepEffects : public EntityReflect {
public:
    ACTORFOOTSTEPEFFECTS_FIELDS(REFLECT_FIELD)
    int* pFootNodeIdx = nullptr;  // actor templates: one model node index per foot name
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};
