/*
 * Describes a hover boss's tuning as field lists, each handed to a reflection macro together with
 * the name of the record type it describes. The small record types come first because the boss
 * template at the end names them as element types in its RECORDS rows. Those rows also name a
 * count field, and that count travels with the list pointer to OrvanDrask_Entry, which turns an
 * index into an entry or null. Code that uses an animation set or attack therefore goes from the
 * template to a list, then to an entry, then to its fields.
 */
#pragma once
// The hover boss's tuning: the type's template record with its lists of small
// records (animation sets, attack timings, the damage types that hurt it) and
// the placed boss's instance record. Each list is one element per line of its
// key (or of its record's class name), its keys on that line's sub-lines.
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Reflection/ReflectRecord.h"

// A field list takes a macro X and applies it to one row per field, so the same rows can be
// expanded for different purposes without being written twice. The columns are the kind, the field
// name, a value, an element type and a count field, with an underscore where a kind has nothing to
// put. For example, dist is a FLOAT with the value 0.0f, while pSummonPercent further down is a
// FLOATLIST whose length goes with summonCounter. Every row except the last needs its trailing
// backslash, or the list is cut short there.
#define HOVERANIMS_FIELDS(X) \
    X(STR, pStart, _, _, _)  \
    X(STR, pLoop, _, _, _)   \
    X(STR, pEnd, _, _, _)    \
    X(FLOAT, dist, 0.0f, _, _)
// The first argument is the type name that the boss template's RECORDS rows must use in their
// fourth column: pHoverAnims names HoverAnims there and haCount as its count. A renamed record has
// to be renamed in those rows too. Some records serve several lists, so a row added to
// VD_MOVEANIMS_FIELDS reaches pMoveAnims, pFallAnims and pChargeAnims alike.
REFLECT_RECORD_CLASS(HoverAnims, HOVERANIMS_FIELDS)

#define VD_MOVEANIMS_FIELDS(X) \
    X(STR, pStart, _, _, _)    \
    X(STR, pLoop, _, _, _)     \
    X(STR, pEnd, _, _, _)
REFLECT_RECORD_CLASS(VD_MoveAnims, VD_MOVEANIMS_FIELDS)

#define VD_SHIELDANIMS_FIELDS(X) \
    X(STR, pIdle, _, _, _)       \
    X(STR, pLight, _, _, _)      \
    X(STR, pHeavy, _, _, _)
REFLECT_RECORD_CLASS(VD_ShieldAnims, VD_SHIELDANIMS_FIELDS)

#define ARIELSTOMP_FIELDS(X)                  \
    X(FLOAT, activationPercent, 0.3f, _, _)   \
    X(FLOAT, shockWaveSize, 500.0f, _, _)     \
    X(FLOAT, shockWaveTime, 0.5f, _, _)       \
    X(FLOAT, knockBackForce, 30.0f, _, _)
REFLECT_RECORD_CLASS(ArielStomp, ARIELSTOMP_FIELDS)

#define STUNNED_FIELDS(X)                \
    X(STR, pAnimName, _, _, _)           \
    X(FLOAT, stunnedTime, 5.0f, _, _)    \
    X(FLOAT, damage, 0.0f, _, _)
REFLECT_RECORD_CLASS(Stunned, STUNNED_FIELDS)

#define SHOCK_FIELDS(X)              \
    X(STR, pAnimName, _, _, _)       \
    X(STR, pAnimLaunchName, _, _, _) \
    X(FLOAT, damage, 0.0f, _, _)     \
    X(FLOAT, radius, 0.0f, _, _)
REFLECT_RECORD_CLASS(Shock, SHOCK_FIELDS)

#define SUMMONDATA_FIELDS(X)          \
    X(STR, pAnimName, _, _, _)        \
    X(STR, pSummonEventName, _, _, _) \
    X(FLOATLIST, pSummonPercent, 0.0f, _, summonCounter)
REFLECT_RECORD_CLASS(SummonData, SUMMONDATA_FIELDS)

#define GATTLING_FIELDS(X)                  \
    X(STR, pStart, _, _, _)                 \
    X(STR, pLoop, _, _, _)                  \
    X(STR, pEnd, _, _, _)                   \
    X(FLOAT, minTime, 3.0f, _, _)           \
    X(FLOAT, maxTime, 4.0f, _, _)           \
    X(FLOAT, weaponSelection, 0.25f, _, _)
REFLECT_RECORD_CLASS(Gattling, GATTLING_FIELDS)

#define CHAMELEONATTACK_FIELDS(X)             \
    X(FLOAT, minInvisibleTime, 1.0f, _, _)    \
    X(FLOAT, maxInvisibleTime, 1.1f, _, _)    \
    X(INT, maxAttacks, 2, _, _)               \
    X(FLOAT, laserStartDist, 300.0f, _, _)    \
    X(FLOAT, laserEndDist, 4000.0f, _, _)     \
    X(STR, pAnimName_Start, _, _, _)          \
    X(STR, pAnimName_Loop, _, _, _)           \
    X(STR, pAnimName_End, _, _, _)            \
    X(FLOAT, laserStartY, -500.0f, _, _)      \
    X(FLOAT, laserEndY, -500.0f, _, _)
REFLECT_RECORD_CLASS(ChameleonAttack, CHAMELEONATTACK_FIELDS)

#define GRAPLE_FIELDS(X)            \
    X(STR, pOut, _, _, _)           \
    X(STR, pIn, _, _, _)            \
    X(STR, pThrow, _, _, _)         \
    X(FLOAT, minRange, 6.0f, _, _)  \
    X(FLOAT, maxRange, 20.0f, _, _)
REFLECT_RECORD_CLASS(Graple, GRAPLE_FIELDS)

#define MISSILE_FIELDS(X)        \
    X(STR, pAnimStart, _, _, _)  \
    X(STR, pAnimLoop, _, _, _)   \
    X(STR, pAnimStop, _, _, _)
REFLECT_RECORD_CLASS(Missile, MISSILE_FIELDS)

#define HARPOON_FIELDS(X)              \
    X(STR, pStart, _, _, _)            \
    X(STR, pLoop, _, _, _)             \
    X(STR, pEnd, _, _, _)              \
    X(FLOAT, stuckTimer, 1.0f, _, _)   \
    X(FLOAT, damage, 20.0f, _, _)
REFLECT_RECORD_CLASS(Harpoon, HARPOON_FIELDS)

#define FLINCH_FIELDS(X)    \
    X(STR, pLeft, _, _, _)  \
    X(STR, pRight, _, _, _)
REFLECT_RECORD_CLASS(Flinch, FLINCH_FIELDS)

// The boss type's own keys, read before the actor template's.
#define ORVANDRASKTEMPLATEREFLECT_FIELDS(X)                              \
    X(RECORDS, pHoverAnims, _, HoverAnims, haCount)                      \
    X(RECORDS, pMoveAnims, _, VD_MoveAnims, iMoveAnimsCount)             \
    X(RECORDS, pFallAnims, _, VD_MoveAnims, iFallAnimsCount)             \
    X(RECORDS, pChargeAnims, _, VD_MoveAnims, iChargeAnimsCount)         \
    X(RECORDS, pShieldAnims, _, VD_ShieldAnims, iShieldAnimsCount)       \
    X(STR, pAnimName_HoverUp, _, _, _)                                   \
    X(STR, pAnimName_Melee, _, _, _)                                     \
    X(STR, pAnimName_MeleeTakeoff, _, _, _)                              \
    X(STR, pMeleeSubObject, _, _, _)                                     \
    X(ENUMLIST, pDamageType, DamageType_None, DamageType, damageCount)   \
    X(BOOLTYPE, bSabotageType, 0, _, _)                                  \
    X(BOOLTYPE, bStationaryType, 0, _, _)                                \
    X(BOOLTYPE, bMissileVariant, 0, _, _)                                \
    X(BOOLTYPE, bMoveVertical, 0, _, _)                                  \
    X(BOOLTYPE, bBlockMissile, 0, _, _)                                  \
    X(BOOLTYPE, bCrashLand, 0, _, _)                                     \
    X(BOOLTYPE, bUseShieldWhenInAir, 0, _, _)                            \
    X(BOOLTYPE, bStraightFall, 0, _, _)                                  \
    X(RECORDS, pTaunt, _, Taunt, iTauntCount)                            \
    X(RECORDS, pStomp, _, ArielStomp, iStompCount)                       \
    X(RECORDS, pStunned, _, Stunned, iStunnedCount)                      \
    X(RECORDS, pGroundShockWave, _, Shock, iGroundShockWaveCount)        \
    X(RECORDS, pSummon, _, SummonData, iSummonCount)                     \
    X(RECORDS, pGattling, _, Gattling, iGattlingCount)                   \
    X(RECORDS, pChameleon, _, ChameleonAttack, iChameleonCount)          \
    X(RECORDS, pGraple, _, Graple, iGrappleCount)                        \
    X(RECORDS, pMissile, _, Missile, iMissileCount)                      \
    X(RECORDS, pHarpoon, _, Harpoon, iHarpoonCount)                      \
    X(RECORDS, pFlinch, _, Flinch, iFlinchCount)                         \
    X(FLOAT, waitTimer, 5.0f, _, _)                                      \
    X(FLOAT, maxStateHealth, 100.0f, _, _)                               \
    X(FLOAT, damageFromBlasters, 1.0f, _, _)                             \
    X(STR, pAttachRefName, _, _, _)
REFLECT_RECORD_CLASS_BASE(OrvanDraskTemplateReflect, ORVANDRASKTEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

// Entry i of a list, or null past its end: every reader of the boss's lists
// goes through it, so a short list skips the animation or attack it lacks.
template <class T>
const T* OrvanDrask_Entry(const T* list, int count, int i) {
    // The tests run from left to right and the address is formed only after all of them pass, so a
    // null list gives null whatever its count says, and a negative index is refused as well. With
    // a count of 2, indexes 0 and 1 give entries, while 2 and -1 give null. The result points into
    // the list itself and is not a copy, so it lasts only as long as the list does, and the caller
    // must test it before reading a field.
    return list && i >= 0 && i < count ? &list[i] : nullptr;
}

// A placed hover boss's record: the placed actor's, with nothing of its own.
class OrvanDraskReflect : public ActorReflect {};
