/*
 * Gives the AI records their working parts: text names for the flag bits, the ReflectAll bodies
 * and the compiling of goal scripts. The ReflectAll bodies expand from the same field lists that
 * declare the members in the header, so a field added to a list reaches both. A goal's script
 * texts must be filled in before InitData turns them into compiled scripts, which stay with the
 * goal until DeinitData destroys them.
 */
#include "game/AI/AIData.h"

#include "game/Script/Language/ScriptManager.h"

// The entry with the null name ends the table. The header declares it without a size, so that
// entry is what marks the end for a reader.
const EnumReflect AIBrainFlagsTable[] = {
    {"AIBF_Active", AIBF_Active},
    {"AIBF_Spawned", AIBF_Spawned},
    {"AIBF_FaceMoveDirection", AIBF_FaceMoveDirection},
    {"AIBF_Walk", AIBF_Walk},
    {"AIBF_IgnoreObstacles", AIBF_IgnoreObstacles},
    {"AIBF_Alert", AIBF_Alert},
    {nullptr, 0},
};
const int AIBrainFlagsFlags = REFLECT_ACCUMULATE;

const EnumReflect AIGoalFlagsTable[] = {
    {"AIGOAL_IsInterrupt", AIGOAL_IsInterrupt},
    {"AIGOAL_Interruptable", AIGOAL_Interruptable},
    {"AIGOAL_Enabled", AIGOAL_Enabled},
    {"AIGOAL_SingleShot", AIGOAL_SingleShot},
    {"AIGOAL_Used", AIGOAL_Used},
    {nullptr, 0},
};
const int AIGoalFlagsFlags = REFLECT_ACCUMULATE;

const EnumReflect AIGuardFlagsTable[] = {
    {"AIG_FightsInOpen", AIG_FightsInOpen},
    {nullptr, 0},
};
const int AIGuardFlagsFlags = REFLECT_ACCUMULATE;

const EnumReflect SpawnPointFlagsTable[] = {
    {"SPF_Active", SPF_Active},
    {"SPF_Enabled", SPF_Enabled},
    {"SPF_Paused", SPF_Paused},
    {"SPF_SpawnOnScreen", SPF_SpawnOnScreen},
    {"SPF_SpawnSequentially", SPF_SpawnSequentially},
    {"SPF_SnapToGround", SPF_SnapToGround},
    {"SPF_AllDeadSent", SPF_AllDeadSent},
    {"SPF_DisableCollisionTest", SPF_DisableCollisionTest},
    {"SPF_DisableSpawnOnResolve", SPF_DisableSpawnOnResolve},
    {"SPF_RegisterPlayers", SPF_RegisterPlayers},
    {"SPF_SpawnInvincible", SPF_SpawnInvincible},
    {"SPF_Commander", SPF_Commander},
    {"SPF_Walk", SPF_Walk},
    {"SPF_StartAlert", SPF_StartAlert},
    {"SPF_EnableFiring", SPF_EnableFiring},
    {"SPF_DoNotSpawnOnStart", SPF_DoNotSpawnOnStart},
    {nullptr, 0},
};
const int SpawnPointFlagsFlags = REFLECT_ACCUMULATE;

REFLECT_RECORD_REFLECTALL(AIGoalData, AIGOALDATA_FIELDS)

REFLECT_RECORD_REFLECTALL(AIBrainData, AIBRAINDATA_FIELDS)

REFLECT_RECORD_REFLECTALL(AIGuardRandomMovementData, AIGUARDRANDOMMOVEMENTDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(CloakAbilityData, CLOAKABILITYDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(FleeAbilityData, FLEEABILITYDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(SpawnData, SPAWNDATA_FIELDS)

void AIGoalData::InitData() {
    if (!pCompiledGoalScript) pCompiledGoalScript = ScriptManager::Compile(pGoalScript);
    // A goal without a condition text keeps a null compiled condition. The test of the compiled
    // pointer keeps a second InitData from overwriting, and so losing, a script it already holds.
    if (pConditionScript && !pCompiledConditionScript) pCompiledConditionScript = ScriptManager::Compile(pConditionScript);
}

// The tests let this run on a goal that was never initialised or has no condition.
void AIGoalData::DeinitData() {
    if (pCompiledGoalScript) ScriptManager::Destroy(&pCompiledGoalScript);
    if (pCompiledConditionScript) ScriptManager::Destroy(&pCompiledConditionScript);
}
