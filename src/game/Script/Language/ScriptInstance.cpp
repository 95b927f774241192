// Running compiled scripts: instances, the stepping loop, evaluation of
// parameters and global variables.
#include "game/Script/Language/ScriptManager.h"

// ---------------------------------------------------------------------------
// Evaluation

namespace {

// The dynamic conversion of `tmp` to `want` into `out` (left alone without one).
void Convert(ScriptInstance* inst, const ScriptParam& tmp, ScriptParam* out, int want) {
    // An instance that is null or has no manager falls back to the global one. The range test
    // matters because types index the table directly, and ParseDefinition uses -1 for
    // usePrevVarType.
    ScriptManager* m = inst && inst->pScriptManager ? inst->pScriptManager : ScriptManager::pInstance;
    if (!m || tmp.type < 0 || tmp.type >= SCRIPT_MAX_TYPES || want < 0 || want >= SCRIPT_MAX_TYPES) return;
    // The resolver's return value is not looked at, so after a failed conversion the caller gets
    // whatever the resolver wrote.
    if (ScriptParamTypeResolver* r = m->pDynamicResolverTable[tmp.type][want]) r->pFunc(inst, &tmp, out);
}

}  // namespace

// Works in two steps: first the raw value is fetched by running the command list or reading the
// variable, then it is fitted to the wanted type. A variable is read only when a float or string
// is wanted; otherwise it passes through as itself, which is how set and increment get hold of the
// variable and not its value.
void ScriptParam::EvaluateParamGeneral(ScriptInstance* inst, ScriptParam* out, int want) const {
    ScriptParam tmp;
    if (type == SPT_Command) {
        ScriptCommand_RunList(inst, pCommand, &tmp);
    } else if (type == SPT_Variable && (want == SPT_Float || want == SPT_String)) {
        if (pPtr) ((ScriptVariable*)pPtr)->Read(inst, &tmp);
    } else {
        tmp = *this;
    }
    // This test comes after the fetch on purpose, so a command wanted as void has already run.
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
    // When no conversion exists, out keeps its old contents. Callers therefore check out's type
    // afterwards, as EvaluateString and WriteGeneral do.
    Convert(inst, tmp, out, want);
}

namespace {

// The rare paths, kept out of the evaluator so that it stays small.
__attribute__((noinline)) float CallForFloat(ScriptInstance* inst, const ScriptCommand* c) {
    ScriptParam tmp;
    c->pFunc(inst, c->pParams, c->paramCount, &tmp);
    return tmp.ConvertedFloat(inst);
}

// Serves a get that cannot be read in place: a parameter still to be converted to a variable, such
// as a name, or a variable with a callback or a value that is not a float.
__attribute__((noinline)) float ReadForFloat(ScriptInstance* inst, const ScriptParam& p) {
    ScriptVariable* v = (ScriptVariable*)p.EvaluateCustomType(inst, SPT_Variable);
    ScriptParam tmp;
    if (v) v->Read(inst, &tmp);
    return tmp.ConvertedFloat(inst);
}

// A plain float variable (no callback) read in place.
inline bool PlainFloat(const ScriptVariable* v) { return v && !v->pGetCallback && v->value.type == SPT_Float; }

}  // namespace

// Tries two shortcuts, a single nested command and a plain float variable, and leaves everything
// else to EvaluateFloatSlow.
float ScriptParam::EvaluateFloatGeneral(ScriptInstance* inst) const {
    if (type == SPT_Command) {
        // A list of one command (an expression in parentheses): its result.
        const ScriptCommand* c = pCommand;
        if (c && !c->pNext && inst) {
            // Commands such as gosub and delay read pExecuteCmd as the command being run, so it
            // must be set before one runs outside the stepping loop.
            inst->pExecuteCmd = const_cast<ScriptCommand*>(c);
            return EvaluateBuiltin(inst, c);
        }
    } else if (type == SPT_Variable) {
        const ScriptVariable* v = (const ScriptVariable*)pPtr;
        if (PlainFloat(v)) return v->value.fValue;
    }
    return EvaluateFloatSlow(inst);
}

// Takes what the shortcuts do not: lists of several commands, a missing instance, and variables
// that need a callback or a conversion. It fetches the value as EvaluateParamGeneral does.
float ScriptParam::EvaluateFloatSlow(ScriptInstance* inst) const {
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

// A string "2m" goes through the string conversion and gives 200. If out does not end up as a
// float, the result is 0.
float ScriptParam::ConvertedFloatGeneral(ScriptInstance* inst) const {
    ScriptParam out;
    Convert(inst, *this, &out, SPT_Float);
    return out.type == SPT_Float ? out.fValue : 0.0f;
}

namespace {

// The float evaluators of the built-in expressions (same order of evaluation
// and results as their command functions).
float EvalGet(ScriptInstance* inst, const ScriptCommand* c) {
    // The usual case, a variable already bound and holding a plain float, is answered without a
    // call or a temporary parameter.
    const ScriptParam& p = c->pParams[0];
    if (p.type == SPT_Variable && PlainFloat((const ScriptVariable*)p.pPtr))
        return ((const ScriptVariable*)p.pPtr)->value.fValue;
    return ReadForFloat(inst, p);
}
float EvalGreater(ScriptInstance* inst, const ScriptCommand* c) {
    // Held in a local so that the first operand runs first, as in Cmd_Greater; the next two
    // evaluators do the same.
    const float a = ScriptParam::FloatOperand(inst, c, 0);
    return a > ScriptParam::FloatOperand(inst, c, 1) ? 1.0f : 0.0f;
}
float EvalLess(ScriptInstance* inst, const ScriptCommand* c) {
    const float a = ScriptParam::FloatOperand(inst, c, 0);
    return a < ScriptParam::FloatOperand(inst, c, 1) ? 1.0f : 0.0f;
}
float EvalEqual(ScriptInstance* inst, const ScriptCommand* c) {
    const float a = ScriptParam::FloatOperand(inst, c, 0);
    return a == ScriptParam::FloatOperand(inst, c, 1) ? 1.0f : 0.0f;
}
// Anything other than 0 counts as true, negative values included. As in Cmd_And, the second
// operand does not run when the first is false.
float EvalAnd(ScriptInstance* inst, const ScriptCommand* c) {
    return ScriptParam::FloatOperand(inst, c, 0) != 0.0f && ScriptParam::FloatOperand(inst, c, 1) != 0.0f ? 1.0f
                                                                                                        : 0.0f;
}
float EvalOr(ScriptInstance* inst, const ScriptCommand* c) {
    return ScriptParam::FloatOperand(inst, c, 0) != 0.0f || ScriptParam::FloatOperand(inst, c, 1) != 0.0f ? 1.0f
                                                                                                        : 0.0f;
}
float EvalNot(ScriptInstance* inst, const ScriptCommand* c) {
    return ScriptParam::FloatOperand(inst, c, 0) != 0.0f ? 0.0f : 1.0f;
}
// The arithmetic evaluates its second operand first.
float EvalAdd(ScriptInstance* inst, const ScriptCommand* c) {
    const float b = ScriptParam::FloatOperand(inst, c, 1);
    return ScriptParam::FloatOperand(inst, c, 0) + b;
}
float EvalSub(ScriptInstance* inst, const ScriptCommand* c) {
    const float b = ScriptParam::FloatOperand(inst, c, 1);
    return ScriptParam::FloatOperand(inst, c, 0) - b;
}
float EvalMul(ScriptInstance* inst, const ScriptCommand* c) {
    const float b = ScriptParam::FloatOperand(inst, c, 1);
    return ScriptParam::FloatOperand(inst, c, 0) * b;
}
float EvalDiv(ScriptInstance* inst, const ScriptCommand* c) {
    const float b = ScriptParam::FloatOperand(inst, c, 1);
    return ScriptParam::FloatOperand(inst, c, 0) / b;
}

// The choice is stored in each command's pFloatFunc by ScriptCommand_FindOperandForms, so this
// switch need not run again at every evaluation.
ScriptCommandFloatFunc FloatFuncOf(ScriptCommandKind kind) {
    switch (kind) {
        case SCK_Get: return EvalGet;
        case SCK_Greater: return EvalGreater;
        case SCK_Less: return EvalLess;
        case SCK_Equal: return EvalEqual;
        case SCK_And: return EvalAnd;
        case SCK_Or: return EvalOr;
        case SCK_Not: return EvalNot;
        case SCK_Add: return EvalAdd;
        case SCK_Sub: return EvalSub;
        case SCK_Mul: return EvalMul;
        case SCK_Div: return EvalDiv;
        default: return CallForFloat;  // any other command, set and if among them
    }
}

}  // namespace

// Sorts the first two operands into forms once, ahead of evaluation. In "(get x) + 1" with x bound
// to a variable, the first becomes SOF_GetVar and the second SOF_Const. The kind of this command
// and of its nested commands must be set before the call.
void ScriptCommand_FindOperandForms(ScriptCommand* c) {
    c->pFloatFunc = FloatFuncOf(c->kind);
    for (int i = 0; i < 2; i++) {
        ScriptOperandForm form = SOF_General;
        // An operand the command does not have keeps the general form, so pParams is never read
        // past paramCount.
        if (i < c->paramCount) {
            const ScriptParam& p = c->pParams[i];
            const ScriptCommand* e = p.type == SPT_Command ? p.pCommand : nullptr;
            if (p.type == SPT_Float) {
                // Only a list of exactly one command gets a special form; with more, the whole
                // list has to be run.
                form = SOF_Const;
            } else if (e && !e->pNext) {
                const bool getVar = e->kind == SCK_Get && e->pParams[0].type == SPT_Variable && e->pParams[0].pPtr;
                form = getVar ? SOF_GetVar : SOF_Command;
            }
        }
        c->operandForm[i] = form;
    }
}

// Gives null when the value cannot be turned into a string, so callers must test the result as
// Cmd_Print does.
const char* ScriptParam::EvaluateString(ScriptInstance* inst) const {
    ScriptParam out;
    EvaluateParam(inst, &out, SPT_String);
    return out.type == SPT_String ? out.pString : nullptr;
}



// ---------------------------------------------------------------------------
// Variables

ScriptVariable::ScriptVariable(const char* name, const char* description, ScriptVariableGetFunc get,
                               ScriptVariableSetFunc set, int valueType, float initialValue, void* userData) {
    // The name and description are kept as pointers, not copied. They must outlive the variable,
    // and the name must not change while the variable is registered, since it is the table's key.
    pName = name;
    pDescription = description;
    pGetCallback = get;
    pSetCallback = set;
    value.type = valueType;
    value.pPtr = nullptr;
    value.fValue = initialValue;
    pUserData = userData;
}

// Without an instance there is no field to read, and the value is 0.
void ScriptVariable::GetInstanceField(ScriptInstance* inst, ScriptVariable* v, ScriptParam* out) {
    out->SetFloat(inst ? inst->FieldValue(v->instanceField) : 0.0f);
}

// The input is evaluated within the same instance before the field is set. Without an instance the
// write is dropped.
void ScriptVariable::SetInstanceField(ScriptInstance* inst, ScriptVariable* v, const ScriptParam* in) {
    if (inst) inst->SetField(v->instanceField, in->EvaluateFloat(inst));
}

void ScriptVariable::ReadGeneral(ScriptInstance* inst, ScriptParam* out) { value.EvaluateParam(inst, out, value.type); }

// The variable keeps its type: the input is converted to it, and dropped if that fails. Writing
// the string "2m" to a float variable stores 200.
void ScriptVariable::WriteGeneral(ScriptInstance* inst, const ScriptParam* in) {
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

// The single flags, such as bSuspend, are bits of this one value, which is why Update can test
// four of them with one mask.
void ScriptInstance::ClearFlags() { flags = 0; }

// Called with nulls this frees the instance, because a null pScript marks it as unused. The
// executionID stays -1 until a run gives it a number.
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

// Runs commands until one has to wait, suspends or aborts, or the list ends. Returns true while
// the instance still holds a script, so the caller knows to step it again.
bool ScriptInstance::Update(float dt, ScriptParam* result) {
    if (bSuspend) return true;
    jumpCount = 0;
    bRetryCurrentCmd = false;
    bJumpToExecuteCmd = false;
    // Time is added only when no command completed in this call. A wait reached after other
    // commands thus starts from 0 and is not charged for the frame in which it began.
    bool advanceTime = true;
    ScriptCommand* cmd = pExecuteCmd;
    unsigned long long ran = 0;
    while (cmd) {
        // Set before the run because commands read it: gosub pushes it and delay restores it.
        pExecuteCmd = cmd;
        // bSuspend is clear here: the loop stops after any command that sets it.
        if (cmd->bSuspendExecution) bSuspend = true;
        ScriptCommand_Run(this, cmd, result);
        ran++;
        // One test of the flag byte for the usual case: the command completed.
        if (!(flags & (SIF_SUSPEND | SIF_ABORT_REQUESTED | SIF_RETRY_CURRENT_CMD | SIF_JUMP_TO_EXECUTE_CMD))) {
            cmd = cmd->pNext;
            // fTime is reset after each completed command, so it measures how long the current
            // command has been waiting.
            fTime = 0.0f;
            advanceTime = false;
            continue;
        }
        if (bSuspend) {
            // Execution resumes after the suspending command, so that command does not run twice.
            pExecuteCmd = cmd->pNext;
            fTime = 0.0f;
            advanceTime = false;
            break;
        }
        if (bAbortRequested || bRetryCurrentCmd) {
            // Evaluating parameters may have moved pExecuteCmd to a nested command; a retry must
            // start again from the whole statement.
            pExecuteCmd = cmd;
            break;
        }
        // The jump count starts at 0 in each call, so a goto loop that waits somewhere can go on
        // for ever, while one that never waits is stopped here and ends the script instead of
        // hanging the game.
        if (++jumpCount > SCRIPT_MAX_JUMPS) break;
        // Left set, the flag would make the next completed command look like a jump.
        bJumpToExecuteCmd = false;
        cmd = pExecuteCmd;
    }
    statementsRun += ran;
    if (!bRetryCurrentCmd) {
        if (bDestroyDeferred) {
            Script* script = pScript;
            // Cleared before the check so that this instance no longer counts as running the
            // script; the last instance to let go is the one that destroys it.
            pScript = nullptr;
            ScriptManager* m = pScriptManager;
            if (script && m && !m->IsScriptRunning(script)) m->DestroyScript(script);
        } else if (!bSuspend) {
            // A finished script is released here, which also frees a pooled instance for
            // CreateInstance to hand out again.
            pScript = nullptr;
        }
    }
    if (advanceTime) fTime += dt;
    return pScript != nullptr;
}
