#pragma once
// The force tuning record of an actor template ("forcePowers"): which force powers the
// actor has, its force meter, the cone of its force targeting and one array of
// tuning records per power (the first record of each is the one read).
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

struct QVAnim;

// The force powers an actor has (the record's "ability" bits).
enum ForcePowerAbility : unsigned int {
    FP_None = 0,
    FP_Force = 0x1,
    FP_ForcePush = 0x2,
    FP_MorrakLightning = 0x4,
    FP_ForceBlast = 0x8,
    FP_ForceThrow = 0x10,
    FP_LightningBall = 0x20,
};
extern const EnumReflect ForcePowerAbilityTable[];
extern const int ForcePowerAbilityFlags;

// The animation names of the generic force moves ("ForceMisc").
#define FORCEMISC_FIELDS(X)                       \
    X(STR, pAnimName_Force_Lift, _, _, _)         \
    X(STR, pAnimName_Force_LiftHold, _, _, _)     \
    X(STR, pAnimName_Force_PullStart, _, _, _)    \
    X(STR, pAnimName_Force_Pull, _, _, _)         \
    X(STR, pAnimName_Force_Aim, _, _, _)          \
    X(STR, pAnimName_Force_Drop, _, _, _)         \
    X(STR, pAnimName_Force_PushForwardHold, _, _, _) \
    X(STR, pAnimName_Force_PushForward, _, _, _)  \
    X(STR, pAnimName_Force_PushBackward, _, _, _) \
    X(STR, pAnimName_Force_PushLeft, _, _, _)     \
    X(STR, pAnimName_Force_PushRight, _, _, _)
REFLECT_RECORD_CLASS(ForceMisc, FORCEMISC_FIELDS)

// The push's tuning ("ForcePush").
#define FORCEPUSH_FIELDS(X)                                                  \
    X(FLOAT, fForceDamage, 20.0f, _, _, 20.0f)                               \
    X(FLOAT, fForceDamage_WithPowerUp, 80.0f, _, _, 80.0f)                   \
    X(FLOAT, fForceDamage_AppliedToActorsCollidingIntoWalls, 20.0f, _, _, 20.0f) \
    X(BOOLTYPE, bForceDamage_EnablePowerUp, 0, _, _)                         \
    X(FLOAT, fForceDamage_AppliedToProps, 50.0f, _, _, 50.0f)                \
    X(STR, pAnimName_ForcePush, _, _, _)
REFLECT_RECORD_CLASS(ForcePush, FORCEPUSH_FIELDS)

// The force blast's tuning ("ForceBlast"): the wave's radius and damage.
#define FORCEBLAST_FIELDS(X)               \
    X(FLOAT, radius, 500.0f, _, _, 500.0f) \
    X(FLOAT, damage, 20.0f, _, _, 20.0f)   \
    X(STR, pAnimName_ForceBlast, _, _, _)
class ForceBlast : public EntityReflect {
public:
    FORCEBLAST_FIELDS(REFLECT_FIELD)
    QVAnim* pForceBlast = nullptr;  // resolved from the name
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The lightning's tuning ("MorrakLightning"): maxTime seconds of continuous
// lightning, then rechargeTime seconds unavailable; damage is per second.
#define MORRAKLIGHTNING_FIELDS(X)                                                                    \
    X(VEC4, colour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, QVVector4(1.0f, 1.0f, 1.0f, 1.0f))               \
    X(FLOAT, maxTime, 2.0f, _, _, 2.0f)                                                              \
    X(FLOAT, rechargeTime, 15.0f, _, _, 15.0f)                                                       \
    X(FLOAT, damage, 5.0f, _, _, 5.0f)                                                               \
    X(FLOAT, maxDistance, 800.0f, _, _, 800.0f)                                                      \
    X(FLOAT, widthScale, 10.0f, _, _, 10.0f)                                                         \
    X(STR, pRefPointName, _, _, _)                                                                   \
    X(STR, pAnimName_Start, _, _, _)                                                                 \
    X(STR, pAnimName_Loop, _, _, _)                                                                  \
    X(STR, pAnimName_End, _, _, _)
REFLECT_RECORD_CLASS(MorrakLightning, MORRAKLIGHTNING_FIELDS)

// The force throw's tuning ("ForceThrow"): props thrown per throw.
#define FORCETHROW_FIELDS(X)          \
    X(INT, numItems, 2, _, _, 2)      \
    X(STR, pAnimName_ForceThrow, _, _, _)
class ForceThrow : public EntityReflect {
public:
    FORCETHROW_FIELDS(REFLECT_FIELD)
    QVAnim* pForceThrow = nullptr;  // resolved from the name
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The charged lightning ball's tuning ("LightningBall").
#define LIGHTNINGBALL_FIELDS(X)              \
    X(FLOAT, maxTime, 0.5f, _, _, 0.5f)      \
    X(FLOAT, damage, 20.0f, _, _, 20.0f)     \
    X(STR, pAnimName_Start, _, _, _)         \
    X(STR, pAnimName_Loop, _, _, _)          \
    X(STR, pAnimName_End, _, _, _)
class LightningBall : public EntityReflect {
public:
    LIGHTNINGBALL_FIELDS(REFLECT_FIELD)
    QVAnim *pStart = nullptr, *pLoop = nullptr, *pEnd = nullptr;  // resolved from the names
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The plain keys come first: a line that is none of them is offered to the
// arrays, each gathering every block of its two names from there to the end
// of the block. The force meter's settings; the target searches' half-angles
// in degrees and radii in metres.
#define FORCEPOWERSDATA_FIELDS(X)                                    \
    X(FLAGS, ability, FP_None, ForcePowerAbility, _, FP_None)        \
    X(INT, iInitialForcePower, 500, _, _, 500)                       \
    X(INT, iMaxForce, 1000, _, _, 1000)                              \
    X(FLOAT, fForceRegenerationSpeed, 1.5f, _, _, 1.5f)              \
    X(FLOAT, fForceRegenerationPause, 5.0f, _, _, 5.0f)              \
    X(FLOAT, fForceAngle, 35.0f, _, _, 35.0f)                        \
    X(FLOAT, fForceRadius, 10.0f, _, _, 10.0f)                       \
    X(FLOAT, fForceBlastAngle, 35.0f, _, _, 35.0f)                   \
    X(FLOAT, fForceBlastRadius, 10.0f, _, _, 10.0f)                  \
    X(RECORDS, pMiscForce, _, ForceMisc, iMiscForceCount)            \
    X(RECORDS, pForcePush, _, ForcePush, iForcePushCount)            \
    X(RECORDS, pForceBlast, _, ForceBlast, iForceBlastCount)         \
    X(RECORDS, pLightning, _, MorrakLightning, iLightningCount)      \
    X(RECORDS, pForceThrow, _, ForceThrow, iForceThrowCount)         \
    X(RECORDS, pLightningBall, _, LightningBall, iLightningBallCount)
REFLECT_RECORD_CLASS(ForcePowersData, FORCEPOWERSDATA_FIELDS)
