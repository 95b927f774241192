#pragma once
// The force tuning record of an actor template ("forcePowers"): which force powers the
// actor has, its force meter and the tuning of each power. The force system
// builds its keys; until then the record takes the lines of its block and
// keeps nothing.
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

struct QVAnim;

// The force blast's tuning ("ForceBlast"; the first record is read): the wave's radius and damage.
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
// The force throw's tuning ("ForceThrow"; the first record is read): props thrown per throw.
#define FORCETHROW_FIELDS(X)          \
    X(INT, numItems, 2, _, _, 2)      \
    X(STR, pAnimName_ForceThrow, _, _, _)
class ForceThrow : public EntityReflect {
public:
    FORCETHROW_FIELDS(REFLECT_FIELD)
    QVAnim* pForceThrow = nullptr;  // resolved from the name
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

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

// The push's tuning ("ForcePush"; the first record is read).
#define FORCEPUSH_FIELDS(X)                                                  \
    X(FLOAT, fForceDamage, 20.0f, _, _, 20.0f)                               \
    X(FLOAT, fForceDamage_WithPowerUp, 80.0f, _, _, 80.0f)                   \
    X(FLOAT, fForceDamage_AppliedToActorsCollidingIntoWalls, 20.0f, _, _, 20.0f) \
    X(BOOLTYPE, bForceDamage_EnablePowerUp, 0, _, _)                         \
    X(FLOAT, fForceDamage_AppliedToProps, 50.0f, _, _, 50.0f)                \
    X(STR, pAnimName_ForcePush, _, _, _)
REFLECT_RECORD_CLASS(ForcePush, FORCEPUSH_FIELDS)
// The charged lightning ball's tuning ("LightningBall"; the first record is read).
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

class ForcePowersData : public EntityReflect {
public:
    unsigned int ability = FP_None;  // ForcePowerAbility bits
    // The force meter's settings (keys of the same names, with the force system).
    int iInitialForcePower = 500;
    int iMaxForce = 1000;
    float fForceRegenerationSpeed = 1.5f;
    float fForceRegenerationPause = 5.0f;
    // The force target searches: half-angles in degrees, radii in metres.
    float fForceAngle = 35.0f;
    float fForceRadius = 10.0f;
    float fForceBlastAngle = 35.0f;
    float fForceBlastRadius = 10.0f;
    // The blast and throw records (owned by the record; the first of each is read).
    ForceBlast* pForceBlast = nullptr;
    int iForceBlastCount = 0;
    ForceThrow* pForceThrow = nullptr;
    int iForceThrowCount = 0;
    ForcePush* pForcePush = nullptr;
    int iForcePushCount = 0;
    LightningBall* pLightningBall = nullptr;
    int iLightningBallCount = 0;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};
