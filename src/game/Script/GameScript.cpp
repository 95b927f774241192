/*
 * Plugs the game into the script language: it gives the ScriptManager the game's types, commands,
 * resolvers, instance pool and one variable, then forwards compile, run and destroy calls to it.
 * Init needs a live ScriptManager and hands it objects held in sGame, which Deinit withdraws
 * before freeing them. A text goes through Create to become a Script, Execute runs it for an
 * entity, and Update moves waiting scripts on by the frame's time. Where a script names a priority
 * or an effect, the two resolvers here turn the text into a pointer.
 */
#include "game/Script/GameScript.h"

#include "game/Entities/Brains/AIScriptCommands.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Effects/VISFXManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"

namespace {

// The resolver below picks entries by position and hands out their addresses, so the order must
// match its indices and the table must outlive the scripts.
const unsigned int kTargetedPriorities[7] = {TPT_Often,   TPT_AboveAverage, TPT_Normal, TPT_BelowAverage,
                                             TPT_Rarely,  TPT_Always,       TPT_Never};

ScriptParamType_Init scriptParamTypes[] = {
    {"targetedpriority", "Only for setting AI targeting priorities", SPT_TargetedPriority},
    {"EffectType", "Effect type", SPT_EffectType},
    {nullptr, nullptr, 0},
};

ScriptParamTypeResolver sGameResolvers[] = {
    {ScriptParamTypeResolver_string2targetedpriority, SPT_String, SPT_TargetedPriority, SPTR_STATIC},
    {ScriptParamTypeResolver_String2EffectType, SPT_String, SPT_EffectType, SPTR_STATIC | SPTR_DYNAMIC},
    {nullptr, 0, 0, 0},
};

void GameScriptVariableCallback_UserBool_get(ScriptInstance*, ScriptVariable* v, ScriptParam* out) {
    out->SetFloat(*(bool*)v->pUserData ? 1.0f : 0.0f);
}
void GameScriptVariableCallback_UserBool_set(ScriptInstance* inst, ScriptVariable* v, const ScriptParam* in) {
    *(bool*)v->pUserData = in->EvaluateFloat(inst) != 0.0f;
}

struct GameScriptState {
    ScriptInstance* pScriptInstances[GAMESCRIPT_POOL_SIZE] = {};
    ScriptVariable* pLowGravity = nullptr;
};
GameScriptState sGame;

}  // namespace

int ScriptParamTypeResolver_string2targetedpriority(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    const char* text = in->pString ? in->pString : "";
    int index;
    // The cases are the difference between the first letters that differ from "Normal", ignoring
    // case: "Often" gives o - n = 1, "Rarely" r - n = 4, and "Never" e - o = -10 at its second
    // letter. "AboveAverage" and "Always" both give -13, hence the second comparison.
    switch (QVString_CaseCompare(text, "Normal")) {
        case 0: index = 2; break;
        case 1: index = 0; break;
        case -13: index = QVString_CaseCompare(text, "Always") == 0 ? 5 : 1; break;
        case -12: index = 3; break;
        case 4: index = 4; break;
        case -10: index = 6; break;
        default:
            // An unmatched text still yields a usable pointer, to Normal, while the 0 returned
            // reports that the conversion failed.
            out->SetPtr(SPT_TargetedPriority, (void*)&kTargetedPriorities[2]);
            return 0;
    }
    out->SetPtr(SPT_TargetedPriority, (void*)&kTargetedPriorities[index]);
    return 1;
}

int ScriptParamTypeResolver_String2EffectType(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    VISFXManager* fx = VISFXManager::Get();
    EffectType* t = nullptr;
    // Names can be resolved once the effect manager has its type table; before that, or for an
    // unknown name (-1), the result is a null pointer and 0.
    if (in->pString && fx && fx->ppEffectTypes) {
        const int i = fx->ResolveEffectID(in->pString);
        if (i != -1) t = fx->ppEffectTypes[i];
    }
    out->SetPtr(SPT_EffectType, t);
    return t != nullptr;
}

GameScript::GameScript() {
    Singleton<GameScript>::pInstance = this;
}

void GameScript::Init() {
    ScriptManager* m = ScriptManager::pInstance;
    m_pThisEntity = nullptr;
    GameScript_RegisterEntityBuiltins(m);
    m->RegisterParamTypes(scriptParamTypes);
    m->RegisterCommands(scriptCommands);
    m->RegisterParamTypeResolvers(sGameResolvers);
    for (ScriptInstance*& inst : sGame.pScriptInstances) inst = new ScriptInstance;
    m->RegisterInstances(sGame.pScriptInstances, GAMESCRIPT_POOL_SIZE, (int)sizeof(ScriptInstance));
    // The variable starts from the current flag and carries its address as user data, so a
    // script's write lands directly in gb through the set callback.
    sGame.pLowGravity = new ScriptVariable("LowGravity", "If set to 1 then low gravity is enabled",
                                           GameScriptVariableCallback_UserBool_get,
                                           GameScriptVariableCallback_UserBool_set, SPT_Float,
                                           gb.bIsLowGravityEnabled ? 1.0f : 0.0f, &gb.bIsLowGravityEnabled);
    m->RegisterVariable(sGame.pLowGravity);
    RegisterGameCommands();
}

void GameScript::Deinit() {
    ScriptManager* m = ScriptManager::pInstance;
    if (sGame.pLowGravity) {
        // Deregistering comes before the delete so that the manager is not left holding a freed
        // variable.
        if (m) m->DeregisterVariable(sGame.pLowGravity);
        delete sGame.pLowGravity;
        sGame.pLowGravity = nullptr;
    }
    // The pool is withdrawn just when the manager still uses this one; a pool registered by
    // someone else stays in place.
    if (m && m->ppInstances == sGame.pScriptInstances) m->RegisterInstances(nullptr, 0, 0);
    for (ScriptInstance*& inst : sGame.pScriptInstances) {
        delete inst;
        inst = nullptr;
    }
}

void GameScript::Update() {
    if (ScriptManager::pInstance) ScriptManager::pInstance->Update(gUpdateTimeDelta);
}

Script* GameScript::Create(const char* text) { return ScriptManager::Compile(text); }

void GameScript::Destroy(Script** pp) { ScriptManager::Destroy(pp); }

void GameScript::DestroyDeferred(Script** pp) { ScriptManager::DestroyDeferred(pp); }

void GameScript::Execute(Script* script, int filter, ScriptParam* result, GameEntity* entity, Property* property,
                         GameInput* input, QVInputDevices device) {
    // A call without an entity runs for m_pThisEntity, which may itself be null.
    ScriptManager::Run(script, entity ? entity : m_pThisEntity, property, input, device, result, filter);
}

ScriptInstance* GameScript::CreateInstance(Script* script, GameEntity* entity, Property* property) {
    return ScriptManager::NewInstance(script, entity, property);
}

void GameScript::DestroyInstance(ScriptInstance** pp) {
    delete *pp;
    *pp = nullptr;
}

void GameScript_ConsoleCallback(const char* text) {
    GameScript* gs = GameScript::pInstance;
    Script* script = GameScript::Create(text);
    if (!script) return;
    if (gs) gs->Execute(script, 0, nullptr, nullptr, nullptr, nullptr, (QVInputDevices)0);
    GameScript::DestroyDeferred(&script);
}
