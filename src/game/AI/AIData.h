/*
 * Describes each record as a list of X rows, which is expanded once to declare the members and
 * again to build ReflectAll. A row gives the field's kind, its member, its default, the enum or
 * record type it uses and the member that counts an array, with _ where a column does not apply.
 * The records nest: SpawnData holds one AIBrainData, which holds an array of AIGoalData. Flags
 * fields name one of the enums below, whose text names are kept in matching tables.
 */
#pragma once
// The ini records of an actor's AI: its brain and goals, its spawning from a
// spawner, the random movement of guarding AI, and the cloak and flee
// abilities.
#include "game/Reflection/ReflectRecord.h"

struct Script;

// The bits of a brain's flags field. A new bit needs an unused power of two and also a row in
// AIBrainFlagsTable, or it has no text name.
enum AIBrainFlags : unsigned int {
    AIBF_Active = 0x1,
    AIBF_Spawned = 0x2,
    AIBF_FaceMoveDirection = 0x4,
    AIBF_Walk = 0x8,
    AIBF_IgnoreObstacles = 0x10,
    AIBF_Alert = 0x20,
};
// The value 0x2 is not assigned: the bits go from 0x1 straight to 0x4.
enum AIGoalFlags : unsigned int {
    AIGOAL_IsInterrupt = 0x1,
    AIGOAL_Interruptable = 0x4,
    AIGOAL_Enabled = 0x8,
    AIGOAL_SingleShot = 0x10,
    AIGOAL_Used = 0x20,
};
enum AIGuardFlags : unsigned int {
    AIG_FightsInOpen = 0x1,
};
// A SpawnData starts with SPF_Active | SPF_Enabled, which is 0x1 | 0x2 = 0x3. The values fill the
// low sixteen bits, so a further flag would be 0x10000 and no longer fit a 16-bit field.
enum SpawnPointFlags : unsigned int {
    SPF_Active = 0x1,
    SPF_Enabled = 0x2,
    SPF_Paused = 0x4,
    SPF_SpawnOnScreen = 0x8,
    SPF_SpawnSequentially = 0x10,
    SPF_SnapToGround = 0x20,
    SPF_AllDeadSent = 0x40,
    SPF_DisableCollisionTest = 0x80,
    SPF_DisableSpawnOnResolve = 0x100,
    SPF_RegisterPlayers = 0x200,
    SPF_SpawnInvincible = 0x400,
    SPF_Commander = 0x800,
    SPF_Walk = 0x1000,
    SPF_StartAlert = 0x2000,
    SPF_EnableFiring = 0x4000,
    SPF_DoNotSpawnOnStart = 0x8000,
};
// The names follow a pattern to keep for a new enum: the enum's name with Table added for the
// names, and with Flags added for the options.
extern const EnumReflect AIBrainFlagsTable[];
extern const int AIBrainFlagsFlags;
extern const EnumReflect AIGoalFlagsTable[];
extern const int AIGoalFlagsFlags;
extern const EnumReflect AIGuardFlagsTable[];
extern const int AIGuardFlagsFlags;
extern const EnumReflect SpawnPointFlagsTable[];
extern const int SpawnPointFlagsFlags;

// One goal of a brain: its texts and, between InitData and DeinitData, their
// compiled scripts.
#define AIGOALDATA_FIELDS(X)                       \
    X(NAME, pName, _, _, _)                        \
    X(STR, pConditionScript, _, _, _)              \
    X(STR, pGoalScript, _, _, _)                   \
    X(FLAGS, flags, 0, AIGoalFlags, _)             \
    X(FLOAT, fWeight, 0.0f, _, _)
// Spelled out by hand, unlike the other records, because it carries compiled scripts and methods
// beside its listed fields.
class AIGoalData : public EntityReflect {
public:
    // pName (of the base): the goal's name.
    AIGOALDATA_FIELDS(REFLECT_FIELD)
    Script* pCompiledConditionScript = nullptr;
    // Null until InitData fills it. InitData takes a pointer that is not null as already compiled,
    // so a changed text has no effect until the old script is destroyed and the pointer is null
    // again.
    Script* pCompiledGoalScript = nullptr;

    // Generated from AIGOALDATA_FIELDS, so the two compiled scripts, which are not in that list,
    // take no part in it.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    // Compiles the goal's scripts once (the condition only when it has a text).
    void InitData();
    // Destroys the compiled goal script, then the condition script.
    void DeinitData();
};

// pStartGoal points into the ini.
#define AIBRAINDATA_FIELDS(X)                                 \
    X(FLAGS, flags, AIBF_Active, AIBrainFlags, _)             \
    X(FLOAT, fTargetActorFollowDistance, 1000.0f, _, _)       \
    X(FLOAT, fTargetActorReachedDistance, 150.0f, _, _)       \
    X(FLOAT, fTargetNodeReachedDistance, 150.0f, _, _)        \
    X(RECORDS, pGoals, _, AIGoalData, iGoalCount)             \
    X(STRREF, pStartGoal, _, _, _)
// pGoals is an array whose length is kept in iGoalCount. Since pStartGoal is a reference into the
// ini and no copy, it can be used only while that ini stays loaded.
REFLECT_RECORD_CLASS(AIBrainData, AIBRAINDATA_FIELDS)

#define AIGUARDRANDOMMOVEMENTDATA_FIELDS(X)             \
    X(FLOAT, fCombatRollChance, 0.0f, _, _)             \
    X(FLOAT, fMaxReDeploymentDistance, 2000.0f, _, _)   \
    X(FLOAT, fMoveChance, 0.0f, _, _)                   \
    X(FLOAT, fMoveDistMin, 2.0f, _, _)                  \
    X(FLOAT, fMoveDistMax, 8.0f, _, _)                  \
    X(FLOAT, fCoverDistanceTolerance, 1.5f, _, _)       \
    X(FLOAT, fFightToPointEngagementRange, 4.0f, _, _)  \
    X(FLOAT, fCoverBoredomTimeoutMin, 10.0f, _, _)      \
    X(FLOAT, fCoverBoredomTimeoutMax, 10.0f, _, _)      \
    X(FLAGS, guardFlags, 0, AIGuardFlags, _)
REFLECT_RECORD_CLASS(AIGuardRandomMovementData, AIGUARDRANDOMMOVEMENTDATA_FIELDS)

#define CLOAKABILITYDATA_FIELDS(X)               \
    X(FLOAT, fCloakTime, 2.0f, _, _)             \
    X(FLOAT, fDecloakTime, 2.0f, _, _)           \
    X(FLOAT, fDisruptedReactionTime, 3.0f, _, _) \
    X(BOOLTYPE, bDamageDisruptsCloak, 1, _, _)   \
    X(BOOLTYPE, bStartCloaked, 0, _, _)
REFLECT_RECORD_CLASS(CloakAbilityData, CLOAKABILITYDATA_FIELDS)

#define FLEEABILITYDATA_FIELDS(X)             \
    X(FLOAT, fFleeChance, 1.0f, _, _)         \
    X(FLOAT, fFleeTimeMin, 3.0f, _, _)        \
    X(FLOAT, fFleeTimeMax, 7.0f, _, _)        \
    X(FLOAT, fChangeDirTimeMin, 0.25f, _, _)  \
    X(FLOAT, fChangeDirTimeMax, 1.0f, _, _)
REFLECT_RECORD_CLASS(FleeAbilityData, FLEEABILITYDATA_FIELDS)

// How a placed actor is spawned.
#define SPAWNDATA_FIELDS(X)                                   \
    X(BYTE, bUseSpawner, 0, _, _)                             \
    X(BYTE, bCreateSpawnPoint, 1, _, _)                       \
    X(STR, pSpawnerName, _, _, _)                             \
    X(FLAGS, flags, SPF_Active | SPF_Enabled, SpawnPointFlags, _) \
    X(FLOAT, spawnDelay, 0.0f, _, _)                          \
    X(INT, iCount, 0, _, _)                                   \
    X(INT, iActiveCount, 0, _, _)                             \
    X(RECORD, brainData, _, AIBrainData, _)
REFLECT_RECORD_CLASS(SpawnData, SPAWNDATA_FIELDS)
