// The script half of AIGoalData: compiling and destroying a goal's scripts
// (the AI records sit below the script language and reach it from here).
#include "game/AI/AIData.h"
#include "game/Script/GameScript.h"

void AIGoalData::InitData() {
    if (!pCompiledGoalScript) pCompiledGoalScript = GameScript::Create(pGoalScript);
    if (pConditionScript && !pCompiledConditionScript) pCompiledConditionScript = GameScript::Create(pConditionScript);
}

void AIGoalData::DeinitData() {
    if (pCompiledGoalScript) GameScript::Destroy(&pCompiledGoalScript);
    if (pCompiledConditionScript) GameScript::Destroy(&pCompiledConditionScript);
}
