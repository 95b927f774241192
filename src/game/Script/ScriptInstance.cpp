// Running compiled scripts: instances, the stepping loop, evaluation of
// parameters and global variables.
#include "game/Script/ScriptManager.h"

// ---------------------------------------------------------------------------
// Evaluation

void ScriptParam::EvaluateParam(ScriptInstance* inst, ScriptParam* out, int want) const {
    ScriptParam tmp;
    if (type == SPT_Command) {
        if (inst) {
            for (ScriptCommand* c = pCommand; c; c = c->pNext) {
                inst->pExecuteCmd = c;
                c->pCommandDesc->pFunc(inst, c->pParams, c->paramCount, &tmp);
                if (inst->bAbortRequested || inst->bJumpToExecuteCmd || inst->bRetryCurrentCmd) break;
            }
        }
    } else if (type == SPT_Variable && (want == SPT_Float || want == SPT_String)) {
        if (pPtr) ((ScriptVariable*)pPtr)->Read(inst, &tmp);
    } else {
        tmp = *this;
    }
    if (want == SPT_Void) {
        out->type = SPT_Void;
        out->pPtr = nullptr;
        out->fValue = 0.0f;
        return;
    }
    if (tmp.type == want) {
        *out = tmp;
        return;
    }
    ScriptManager* m = inst && inst->pScriptManager ? inst->pScriptManager : ScriptManager::pInstance;
    if (!m || tmp.type < 0 || tmp.type >= SCRIPT_MAX_TYPES || want < 0 || want >= SCRIPT_MAX_TYPES) return;
    if (ScriptParamTypeResolver* r = m->pDynamicResolverTable[tmp.type][want]) r->pFunc(inst, &tmp, out);
}

float ScriptParam::EvaluateFloat(ScriptInstance* inst) const {
    ScriptParam out;
    EvaluateParam(inst, &out, SPT_Float);
    return out.type == SPT_Float ? out.fValue : 0.0f;
}

const char* ScriptParam::EvaluateString(ScriptInstance* inst) const {
    ScriptParam out;
    EvaluateParam(inst, &out, SPT_String);
    return out.type == SPT_String ? out.pString : nullptr;
}

int ScriptParam::EvaluateInt(ScriptInstance* inst) const {
    const float f = EvaluateFloat(inst);
    // Out-of-range values stop at the ends instead of overflowing.
    if (!(f > -2147483648.0f)) return f != f ? 0 : (-2147483647 - 1);
    if (f >= 2147483648.0f) return 2147483647;
    return (int)f;
}

bool ScriptParam::EvaluateBool(ScriptInstance* inst) const { return EvaluateFloat(inst) != 0.0f; }

void* ScriptParam::EvaluateCustomType(ScriptInstance* inst, int t) const {
    ScriptParam out;
    EvaluateParam(inst, &out, t);
    return out.type == t ? out.pPtr : nullptr;
}

// ---------------------------------------------------------------------------
// Variables

ScriptVariable::ScriptVariable(const char* name, const char* description, ScriptVariableGetFunc get,
                               ScriptVariableSetFunc set, int valueType, float initialValue, void* userData) {
    pName = name;
    pDescription = description;
    pGetCallback = get;
    pSetCallback = set;
    value.type = valueType;
    value.pPtr = nullptr;
    value.fValue = initialValue;
    pUserData = userData;
}

void ScriptVariable::Read(ScriptInstance* inst, ScriptParam* out) {
    if (pGetCallback) pGetCallback(inst, this, out);
    else value.EvaluateParam(inst, out, value.type);
}

void ScriptVariable::Write(ScriptInstance* inst, const ScriptParam* in) {
    if (pSetCallback) {
        pSetCallback(inst, this, in);
        return;
    }
    ScriptParam v;
    in->EvaluateParam(inst, &v, value.type);
    if (v.type == value.type) value = v;
}

// ---------------------------------------------------------------------------
// Instances

ScriptInstance::ScriptInstance() {
    ClearFlags();
    pScriptManager = ScriptManager::pInstance;
}

void ScriptInstance::ClearFlags() {
    bUnused = false;
    bSuspend = false;
    bJumpToExecuteCmd = false;
    bRetryCurrentCmd = false;
    bDestroyDeferred = false;
    bAbortRequested = false;
}

void ScriptInstance::Reset(Script* script, GameEntity* entity, Property* property, GameInput* input) {
    executionID = -1;
    fTime = 0.0f;
    repeatCount = cmdStackLevel = jumpCount = 0;
    ClearFlags();
    pEntity = entity;
    pProperty = property;
    pInput = input;
    pScript = script;
    pExecuteCmd = script ? script->pCommand : nullptr;
}

bool ScriptInstance::Update(float dt, ScriptParam* result) {
    if (bSuspend) return true;
    jumpCount = 0;
    bRetryCurrentCmd = false;
    bJumpToExecuteCmd = false;
    bool advanceTime = true;
    ScriptCommand* cmd = pExecuteCmd;
    while (cmd) {
        pExecuteCmd = cmd;
        bSuspend = cmd->pCommandDesc->bSuspendExecution;
        cmd->pCommandDesc->pFunc(this, cmd->pParams, cmd->paramCount, result);
        if (bSuspend) {
            pExecuteCmd = cmd->pNext;
            fTime = 0.0f;
            advanceTime = false;
            break;
        }
        if (bAbortRequested || bRetryCurrentCmd) {
            pExecuteCmd = cmd;
            break;
        }
        if (bJumpToExecuteCmd) {
            if (++jumpCount > SCRIPT_MAX_JUMPS) break;
            bJumpToExecuteCmd = false;
            cmd = pExecuteCmd;
        } else {
            cmd = cmd->pNext;
            fTime = 0.0f;
            advanceTime = false;
        }
    }
    if (!bRetryCurrentCmd) {
        if (bDestroyDeferred) {
            Script* script = pScript;
            pScript = nullptr;
            ScriptManager* m = pScriptManager;
            if (script && m && !m->IsScriptRunning(script)) m->DestroyScript(script);
        } else if (!bSuspend) {
            pScript = nullptr;
        }
    }
    if (advanceTime) fTime += dt;
    return pScript != nullptr;
}
