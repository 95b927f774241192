// Running compiled scripts: instances, the stepping loop, evaluation of
// parameters and global variables.
#include "game/Script/ScriptManager.h"

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// The dynamic conversion of `tmp` to `want` into `out` (left alone without one).
void Convert(ScriptInstance* inst, const ScriptParam& tmp, ScriptParam* out, int want) {
    ScriptManager* m = inst && inst->pScriptManager ? inst->pScriptManager : ScriptManager::pInstance;
    if (!m || tmp.type < 0 || tmp.type >= SCRIPT_MAX_TYPES || want < 0 || want >= SCRIPT_MAX_TYPES) return;
    if (ScriptParamTypeResolver* r = m->pDynamicResolverTable[tmp.type][want]) r->pFunc(inst, &tmp, out);
}

}  // namespace

// Gets the raw value first, then converts it to `want`. Without a conversion `out` keeps what it
// held, so callers pass a fresh ScriptParam and test its type afterwards, as EvaluateString does.
void ScriptParam::EvaluateParamGeneral(ScriptInstance* inst, ScriptParam* out, int want) const {
    ScriptParam tmp;
    if (type == SPT_Command) {
        ScriptCommand_RunList(inst, pCommand, &tmp);
    } else if (type == SPT_Variable && (want == SPT_Float || want == SPT_String)) {
        // A variable is read only when a float or string is wanted; otherwise the reference itself
        // goes on, so a command can ask for the variable and not its value.
        if (pPtr) ((ScriptVariable*)pPtr)->Read(inst, &tmp);
    } else {
        tmp = *this;
    }
    // Tested only after the evaluation above, so a command whose result nobody wants still runs
    // for its effects.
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
    Convert(inst, tmp, out, want);
}

float ScriptParam::EvaluateFloatGeneral(ScriptInstance* inst) const {
    ScriptParam tmp;
    if (type == SPT_Command) {
        ScriptCommand_RunList(inst, pCommand, &tmp);
    } else if (type == SPT_Variable) {
        if (pPtr) ((ScriptVariable*)pPtr)->Read(inst, &tmp);
    } else {
        tmp = *this;
    }
    return tmp.ConvertedFloat(inst);
}

float ScriptParam::ConvertedFloatGeneral(ScriptInstance* inst) const {
    ScriptParam out;
    Convert(inst, *this, &out, SPT_Float);
    return out.type == SPT_Float ? out.fValue : 0.0f;
}

float ScriptParam::EvaluateBuiltin(ScriptInstance* inst, const ScriptCommand* c) {
    const ScriptParam* p = c->pParams;
    switch (c->kind) {
        case SCK_Get: {
            ScriptVariable* v = (ScriptVariable*)p[0].EvaluateCustomType(inst, SPT_Variable);
            // A variable with a get callback has to go through Read, so only plain float variables
            // take this shortcut.
            if (v && !v->pGetCallback && v->value.type == SPT_Float) return v->value.fValue;
            ScriptParam tmp;
            if (v) v->Read(inst, &tmp);
            return tmp.ConvertedFloat(inst);
        }
        case SCK_Greater: {
            const float a = p[0].EvaluateFloat(inst);
            return a > p[1].EvaluateFloat(inst) ? 1.0f : 0.0f;
        }
        case SCK_Less: {
            const float a = p[0].EvaluateFloat(inst);
            return a < p[1].EvaluateFloat(inst) ? 1.0f : 0.0f;
        }
        case SCK_Equal: {
            const float a = p[0].EvaluateFloat(inst);
            return a == p[1].EvaluateFloat(inst) ? 1.0f : 0.0f;
        }
        // The second operand is not evaluated when the first decides the result, so its effects
        // are skipped: for And when the first is false, for Or when it is true.
        case SCK_And: return p[0].EvaluateBool(inst) && p[1].EvaluateBool(inst) ? 1.0f : 0.0f;
        case SCK_Or: return p[0].EvaluateBool(inst) || p[1].EvaluateBool(inst) ? 1.0f : 0.0f;
        case SCK_Not: return p[0].EvaluateBool(inst) ? 0.0f : 1.0f;
        case SCK_Add: {
            // Arithmetic evaluates the right operand first, the comparisons above the left one.
            // Operands may be commands with effects, and C++ leaves the order within a sum open,
            // so the separate local fixes it.
            const float b = p[1].EvaluateFloat(inst);
            return p[0].EvaluateFloat(inst) + b;
        }
        case SCK_Sub: {
            const float b = p[1].EvaluateFloat(inst);
            return p[0].EvaluateFloat(inst) - b;
        }
        case SCK_Mul: {
            const float b = p[1].EvaluateFloat(inst);
            return p[0].EvaluateFloat(inst) * b;
        }
        case SCK_Div: {
            const float b = p[1].EvaluateFloat(inst);
            return p[0].EvaluateFloat(inst) / b;
        }
        default: break;
    }
    ScriptParam tmp;
    c->pFunc(inst, c->pParams, c->paramCount, &tmp);
    return tmp.ConvertedFloat(inst);
}

const char* ScriptParam::EvaluateString(ScriptInstance* inst) const {
    ScriptParam out;
    EvaluateParam(inst, &out, SPT_String);
    return out.type == SPT_String ? out.pString : nullptr;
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

void ScriptVariable::ReadGeneral(ScriptInstance* inst, ScriptParam* out) { value.EvaluateParam(inst, out, value.type); }

void ScriptVariable::WriteGeneral(ScriptInstance* inst, const ScriptParam* in) {
    ScriptParam v;
    in->EvaluateParam(inst, &v, value.type);
    // The variable's type does not change here: if the conversion gives no value of that type, the
    // old value stays.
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

// Runs statements from pExecuteCmd until one suspends, retries or aborts, or the list ends.
// Returns true while a script is still attached. A suspended instance returns at once, without
// counting time, until bSuspend is cleared from outside this method.
bool ScriptInstance::Update(float dt, ScriptParam* result) {
    if (bSuspend) return true;
    jumpCount = 0;
    bRetryCurrentCmd = false;
    bJumpToExecuteCmd = false;
    bool advanceTime = true;
    ScriptCommand* cmd = pExecuteCmd;
    while (cmd) {
        pExecuteCmd = cmd;
        bSuspend = cmd->bSuspendExecution;
        ScriptCommand_Run(this, cmd, result);
        statementsRun++;
        if (bSuspend) {
            // Execution resumes behind the suspending command. If that was the last one, the next
            // Update that is not suspended finds nothing to run and ends the script.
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
            // jumpCount restarts in each Update, so the cap bounds a single call. The jump that
            // exceeds it leaves the loop and the code below detaches the script, which stops a
            // loop that never waits.
            if (++jumpCount > SCRIPT_MAX_JUMPS) break;
            bJumpToExecuteCmd = false;
            cmd = pExecuteCmd;
        } else {
            cmd = cmd->pNext;
            fTime = 0.0f;
            advanceTime = false;
        }
    }
    // A retrying script stays attached even when its destruction is deferred; that waits for an
    // Update that does not end in a retry.
    if (!bRetryCurrentCmd) {
        if (bDestroyDeferred) {
            Script* script = pScript;
            // Detached first, so this instance no longer holds the script when the manager is
            // asked whether it still runs.
            pScript = nullptr;
            ScriptManager* m = pScriptManager;
            if (script && m && !m->IsScriptRunning(script)) m->DestroyScript(script);
        } else if (!bSuspend) {
            pScript = nullptr;
        }
    }
    // fTime is the time spent waiting on the current statement. With dt 0.1, a first statement
    // that retries sees 0, 0.1, 0.2; one reached after another statement sees 0, 0, 0.1, since the
    // Update that reached it adds nothing.
    if (advanceTime) fTime += dt;
    return pScript != nullptr;
}
