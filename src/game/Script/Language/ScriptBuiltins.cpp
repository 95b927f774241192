// The language's own types, conversions, variables and commands.
#include <cstring>

#include "game/Script/Language/ScriptManager.h"
#include "game/Messages/GameMessages.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/scene/QVSceneManager.h"

// ---------------------------------------------------------------------------
// Conversions

int ScriptParamTypeResolver_string2float(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    // The number is read as an optional sign, digits, an optional fraction and an optional m or M
    // that multiplies by 100. "-1.5m" gives whole 1, numerator 5 and power 10, so the result is
    // -(1 + 5/10) * 100 = -150.
    const char* text = in->pString ? in->pString : "";
    const char* s = text;
    float sign = 1.0f;
    if (*s == '+') {
        s++;
    } else if (*s == '-') {
        sign = -1.0f;
        s++;
    }
    // A digit must come right after the sign, so ".5" takes this branch as well. The two special
    // names are compared with the whole text, sign included, and count as 0.
    if (!(*s >= '0' && *s <= '9')) {
        if (QVString_CaseCompare(text, "this") == 0 || QVString_CaseCompare(text, "ActivePlayer") == 0) {
            out->SetFloat(0.0f);
            return 1;
        }
        // The result is written even on failure. Convert in ScriptInstance.cpp ignores the return
        // value, so a word converted while a script runs reads as -1, which a condition takes as
        // true.
        out->SetFloat(-1.0f);
        return 0;
    }
    // 32-bit arithmetic that wraps rather than overflows; a fraction keeps nine digits.
    u32 whole = 0, numerator = 0, power = 1;
    // Other characters are skipped and do not end the number, so "1,200" reads as 1200.
    while (*s && *s != '.' && *s != 'm' && *s != 'M') {
        if (*s >= '0' && *s <= '9') whole = whole * 10u + (u32)(*s - '0');
        s++;
    }
    if (*s == '.') {
        s++;
        // Nine digits keep power at 1,000,000,000 or less, which still fits the signed int it is
        // cast to below. Later digits are passed over so that a closing m is still found.
        int digits = 0;
        while (*s && *s != 'm' && *s != 'M') {
            if (*s >= '0' && *s <= '9' && digits < 9) {
                numerator = numerator * 10u + (u32)(*s - '0');
                power *= 10u;
                digits++;
            }
            s++;
        }
    }
    float value = sign * ((float)(int)whole + (float)(int)numerator / (float)(int)power);
    if (*s == 'm' || *s == 'M') value *= 100.0f;
    out->SetFloat(value);
    return 1;
}

int ScriptParamTypeResolver_float2string(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    // "%f" always writes six decimals, so 1.5 becomes "1.500000".
    out->SetString(Str_Printf("%f", in->fValue));
    return 1;
}

// An unknown name still gives out the variable type, with a null pointer, so whoever uses the
// result has to test the pointer as well as the type. Without an instance, or with one that has no
// manager, the global manager does the lookup.
int ScriptParamTypeResolver_string2variable(ScriptInstance* inst, const ScriptParam* in, ScriptParam* out) {
    ScriptManager* m = inst && inst->pScriptManager ? inst->pScriptManager : ScriptManager::pInstance;
    ScriptVariable* v = m ? m->FindVariable(in->pString) : nullptr;
    out->SetPtr(SPT_Variable, v);
    return v != nullptr;
}

int ScriptParamTypeResolver_string2message(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    GameMessageStringLookup* row = in->pString ? GameMessages_FindMessage(in->pString) : nullptr;
    out->SetPtr(SPT_Message, row);
    return row != nullptr;
}

// The label may not be defined yet. CreateLabel then makes one without a command, and a later call
// for the same name that brings a command fills it in, which is how a goto can name a label
// further down. It needs the script being compiled, so it is registered as a static conversion
// only.
int ScriptParamTypeResolver_string2label(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    ScriptManager* m = ScriptManager::pInstance;
    ScriptLabel* label = nullptr;
    if (m && m->pCurrentScript) label = m->pCurrentScript->CreateLabel(in->pString, nullptr);
    out->SetPtr(SPT_Label, label);
    return 1;
}

int ScriptParamTypeResolver_entity2float(ScriptInstance*, const ScriptParam* in, ScriptParam* out) {
    // Only the presence of the pointer counts, so an entity can stand as a condition.
    out->SetFloat(in->pPtr ? 1.0f : 0.0f);
    return 1;
}

// ---------------------------------------------------------------------------
// Commands

namespace {

// Parameters arrive unevaluated. Each command decides which of them to evaluate, in what order and
// how often; that is what lets repeat run its second parameter many times. A command that writes
// nothing to r leaves it as the caller passed it.
#define SCRIPT_CMD(name) void name(ScriptInstance* inst, const ScriptParam* p, int n, ScriptParam* r)

// Gives null when the parameter names no variable; callers must test for it.
ScriptVariable* VariableOf(ScriptInstance* inst, const ScriptParam& p) {
    return (ScriptVariable*)p.EvaluateCustomType(inst, SPT_Variable);
}

SCRIPT_CMD(Cmd_If) { ScriptBuiltin_If(inst, p, n); }
// The first operand goes into a local because C++ leaves the order of the two sides of a
// comparison open, and operands can be commands with effects of their own.
SCRIPT_CMD(Cmd_Greater) {
    const float a = p[0].EvaluateFloat(inst);
    r->SetFloat(a > p[1].EvaluateFloat(inst) ? 1.0f : 0.0f);
}
SCRIPT_CMD(Cmd_Less) {
    const float a = p[0].EvaluateFloat(inst);
    r->SetFloat(a < p[1].EvaluateFloat(inst) ? 1.0f : 0.0f);
}
SCRIPT_CMD(Cmd_Equal) {
    const float a = p[0].EvaluateFloat(inst);
    r->SetFloat(a == p[1].EvaluateFloat(inst) ? 1.0f : 0.0f);
}
// The second operand is not run when the first is false; for "or" it is not run when the first is
// true.
SCRIPT_CMD(Cmd_And) { r->SetFloat(p[0].EvaluateBool(inst) && p[1].EvaluateBool(inst) ? 1.0f : 0.0f); }
SCRIPT_CMD(Cmd_Or) { r->SetFloat(p[0].EvaluateBool(inst) || p[1].EvaluateBool(inst) ? 1.0f : 0.0f); }
SCRIPT_CMD(Cmd_Not) { r->SetFloat(p[0].EvaluateBool(inst) ? 0.0f : 1.0f); }
// The local makes the second operand run before the first, here and in the three commands below.
// EvalAdd and its neighbours in ScriptInstance.cpp keep the same order, so a result does not
// depend on which path evaluates the expression; change both or neither.
SCRIPT_CMD(Cmd_Add) {
    const float b = p[1].EvaluateFloat(inst);
    r->SetFloat(p[0].EvaluateFloat(inst) + b);
}
SCRIPT_CMD(Cmd_Sub) {
    const float b = p[1].EvaluateFloat(inst);
    r->SetFloat(p[0].EvaluateFloat(inst) - b);
}
SCRIPT_CMD(Cmd_Mul) {
    const float b = p[1].EvaluateFloat(inst);
    r->SetFloat(p[0].EvaluateFloat(inst) * b);
}
SCRIPT_CMD(Cmd_Div) {
    const float b = p[1].EvaluateFloat(inst);
    r->SetFloat(p[0].EvaluateFloat(inst) / b);
}

// Reads, changes and writes back one variable, and returns the new value: with 4 stored and a
// delta of 1, both the variable and r become 5. An unknown variable leaves r untouched.
void Step(ScriptInstance* inst, const ScriptParam& p, ScriptParam* r, float delta) {
    ScriptVariable* v = VariableOf(inst, p);
    if (!v) return;
    ScriptParam vp;
    // Wrapping the variable in a parameter makes the read go through EvaluateFloat, which honours
    // a get callback and converts values that are not floats.
    vp.SetPtr(SPT_Variable, v);
    ScriptParam f;
    f.SetFloat(vp.EvaluateFloat(inst) + delta);
    // A variable with a set callback keeps its real value elsewhere, such as in a field of the
    // instance, so storing into value directly would not reach it.
    if (v->pSetCallback) v->pSetCallback(inst, v, &f);
    else v->value = f;
    *r = f;
}
SCRIPT_CMD(Cmd_Increment) { Step(inst, p[0], r, 1.0f); }
SCRIPT_CMD(Cmd_Decrement) { Step(inst, p[0], r, -1.0f); }

// The count is read once, before the first pass; zero or less runs nothing. A nested repeat
// overwrites repeatCount, but the local i keeps the number of outer passes right.
SCRIPT_CMD(Cmd_Repeat) {
    const int count = p[0].EvaluateInt(inst);
    ScriptParam unused;
    for (int i = 1; i <= count; i++) {
        inst->repeatCount = i;
        // Asking for void still runs the command and only drops its result.
        p[1].EvaluateParam(inst, &unused, SPT_Void);
    }
}
// The end value is included: start 0, end 10 and step 5 make three passes, with repeatCount 0, 5
// and 10. The 64-bit counter lets i pass an end at the largest int without overflowing, which
// would otherwise keep the loop from ending.
SCRIPT_CMD(Cmd_Loop) {
    const long long start = p[0].EvaluateInt(inst), end = p[1].EvaluateInt(inst), step = p[2].EvaluateInt(inst);
    // A step that does not move forward would never end.
    if (step <= 0) return;
    ScriptParam unused;
    for (long long i = start; i <= end; i += step) {
        inst->repeatCount = (int)i;
        p[3].EvaluateParam(inst, &unused, SPT_Void);
    }
}
// Stands behind "help" and "clear" in the command table, so scripts that use them still compile
// and run; their parameters are not evaluated.
SCRIPT_CMD(Cmd_NoOp) {}
SCRIPT_CMD(Cmd_Set) { ScriptBuiltin_Set(inst, p); }
SCRIPT_CMD(Cmd_Get) {
    ScriptVariable* v = VariableOf(inst, p[0]);
    if (v) v->Read(inst, r);
}
SCRIPT_CMD(Cmd_Print) {
    // The joined line goes to the debug output only (the player never sees
    // it); the parameters run either way.
    char line[256];
    // The index stays at 255 or below, leaving a byte for the closing zero, so a longer line is
    // cut. A parameter without a string adds only its separating space.
    int at = 0;
    line[0] = 0;
    for (int i = 0; i < n; i++) {
        const char* s = p[i].EvaluateString(inst);
        if (i && at < (int)sizeof(line) - 1) line[at++] = ' ';
        for (; s && *s && at < (int)sizeof(line) - 1; s++) line[at++] = *s;
        line[at] = 0;
    }
    // The text goes in as an argument and not as the format, so percent signs in it print as they
    // are.
    OSReport("%s\n", line);
}
// Update takes its next command from pExecuteCmd when the jump flag is set, instead of following
// pNext. A label without a command therefore ends the script, while a parameter that gives no
// label lets it go on with the next command.
SCRIPT_CMD(Cmd_Goto) {
    ScriptLabel* l = (ScriptLabel*)p[0].EvaluateCustomType(inst, SPT_Label);
    if (!l) return;
    inst->pExecuteCmd = l->pCommand;
    inst->bJumpToExecuteCmd = true;
}
// Retrying makes Update stop here, add the frame time to fTime and run this command again next
// time. With a wait of 0.5 and frames of 0.2, the test fails at 0, 0.2 and 0.4 and passes at 0.6.
// A wait of zero or less passes at once.
SCRIPT_CMD(Cmd_Delay) {
    const float t = inst->fTime;
    ScriptCommand* cmd = inst->pExecuteCmd;
    const float wait = p[0].EvaluateFloat(inst);
    // Evaluating the parameter can run other commands, which may move pExecuteCmd or change the
    // time, so both are put back before the test.
    inst->fTime = t;
    inst->pExecuteCmd = cmd;
    if (inst->fTime < wait) inst->bRetryCurrentCmd = true;
}
// Draws from a different seed than randomint, so using one does not shift the sequence of the
// other. The lower bound is evaluated first.
SCRIPT_CMD(Cmd_Random) {
    const float lo = p[0].EvaluateFloat(inst);
    r->SetFloat(QVRand_Float(&gViewSeed, lo, p[1].EvaluateFloat(inst)));
}
SCRIPT_CMD(Cmd_RandomInt) {
    const int lo = p[0].EvaluateInt(inst);
    r->SetFloat((float)QVUtil_RandomInt(&QVUtil_gRandomSeed, lo, p[1].EvaluateInt(inst)));
}
// The condition is evaluated afresh on every update until it is true.
SCRIPT_CMD(Cmd_WaitUntil) {
    if (!p[0].EvaluateBool(inst)) inst->bRetryCurrentCmd = true;
}
// Only raises a flag; Update looks at it once the command has returned, and then lets go of the
// script.
SCRIPT_CMD(Cmd_Abort) { inst->bAbortRequested = true; }
SCRIPT_CMD(Cmd_Gosub) {
    ScriptLabel* l = (ScriptLabel*)p[0].EvaluateCustomType(inst, SPT_Label);
    if (!l) return;
    // Four pending returns at most: a fifth gosub ends the script.
    if (inst->cmdStackLevel >= SCRIPT_GOSUB_DEPTH) {
        OSReport("Script error: gosub %s nests deeper than %d in script %s\n", l->pName, SCRIPT_GOSUB_DEPTH,
                 inst->pScript && inst->pScript->pString ? inst->pScript->pString : "");
        inst->bAbortRequested = true;
        return;
    }
    // The command in pExecuteCmd itself is pushed, not its successor; Cmd_Return steps on from it.
    // The depth test has to come first, since cmdStackLevel is the index written here.
    inst->pCmdStack[inst->cmdStackLevel++] = inst->pExecuteCmd;
    inst->pExecuteCmd = l->pCommand;
    inst->bJumpToExecuteCmd = true;
}
SCRIPT_CMD(Cmd_Return) {
    // A return with none pending ends the script.
    if (inst->cmdStackLevel <= 0) {
        inst->bAbortRequested = true;
        return;
    }
    // Undoes the push: cmdStackLevel is the number of pending returns, so the newest one lies just
    // below it. When nothing follows the gosub, the next command is null and the script ends.
    ScriptCommand* from = inst->pCmdStack[--inst->cmdStackLevel];
    inst->pExecuteCmd = from ? from->pNext : nullptr;
    inst->bJumpToExecuteCmd = true;
}
SCRIPT_CMD(Cmd_IsValidEntity) {
    r->SetFloat(QVSceneManager::PropResolver_Resolve(p[0].EvaluateInt(inst)) ? 1.0f : 0.0f);
}
// These names are the words ParseDefinition recognises as types in the command table below. A null
// name ends the rows.
ScriptParamType_Init sBuiltinTypes[] = {
    {"void", "The result from this parameter is unused", SPT_Void},
    {"command", "Parameter is a command - actual type depends on command's return type", SPT_Command},
    {"float", "Numeric type, also used for boolean & integer requirements", SPT_Float},
    {"string", "String type - often converted to other types dynamically", SPT_String},
    {"label", "Labels - used for script flow control via commands like 'goto'", SPT_Label},
    {"variable", "Registered float variables", SPT_Variable},
    {"entity", "Primary game object - managed by the scenemanager", SPT_Entity},
    {"message", "Messages that can be attached to props", SPT_Message},
    {nullptr, nullptr, 0},
};

// The manager keeps pointers to these rows instead of copying them, so the array must live as long
// as the manager uses it. A null function ends the rows.
ScriptParamTypeResolver sBuiltinResolvers[] = {
    {ScriptParamTypeResolver_string2float, SPT_String, SPT_Float, SPTR_STATIC | SPTR_DYNAMIC},
    {ScriptParamTypeResolver_float2string, SPT_Float, SPT_String, SPTR_STATIC | SPTR_DYNAMIC},
    {ScriptParamTypeResolver_string2variable, SPT_String, SPT_Variable, SPTR_STATIC | SPTR_DYNAMIC},
    {ScriptParamTypeResolver_string2message, SPT_String, SPT_Message, SPTR_STATIC | SPTR_DYNAMIC},
    {ScriptParamTypeResolver_string2label, SPT_String, SPT_Label, SPTR_STATIC},
    {ScriptParamTypeResolver_entity2float, SPT_Entity, SPT_Float, SPTR_STATIC | SPTR_DYNAMIC},
    {nullptr, 0, 0, 0},
};

// The definition strings are parsed, so their wording matters. In "float float > float" the first
// word is the return type, and the name after one parameter makes the command infix. A null
// definition ends the rows.
ScriptCommandDescriptor_Init sBuiltinCommands[] = {
    {Cmd_If, "if float:condition float:do_command [float:else_do_command]", "runs a command when a condition holds, else another", false},
    {Cmd_Greater, "float float > float", "1 when the first value is greater", false},
    {Cmd_Less, "float float < float", "1 when the first value is smaller", false},
    {Cmd_Equal, "float float = float", "1 when both values are equal", false},
    {Cmd_And, "float float and float", "1 when both values are true", false},
    {Cmd_Or, "float float or float", "1 when either value is true", false},
    {Cmd_Not, "float not float", "1 when the value is false", false},
    {Cmd_Add, "float float + float", "the sum of two values", false},
    {Cmd_Sub, "float float - float", "the difference of two values", false},
    {Cmd_Mul, "float float * float", "the product of two values", false},
    {Cmd_Div, "float float / float", "the quotient of two values", false},
    {Cmd_Increment, "float increment variable", "adds one to a variable", false},
    {Cmd_Decrement, "float decrement variable", "takes one from a variable", false},
    {Cmd_Repeat, "repeat float:count void:command", "runs a command count times", false},
    {Cmd_Loop, "loop float:start float:end float:step void:command", "runs a command from start to end by step", false},
    {Cmd_NoOp, "help [string:searchString]", "lists commands", false},
    {Cmd_Set, "set variable usePrevVarType:value", "sets a variable", false},
    {Cmd_Get, "float get variable", "the value of a variable", false},
    {Cmd_Print, "print {string}", "prints its parameters", false},
    {Cmd_Goto, "goto label", "continues at a label", false},
    {Cmd_Delay, "delay float:seconds", "waits a number of seconds", false},
    {Cmd_Random, "random float:min float:max", "a random number between min and max", false},
    {Cmd_RandomInt, "randomint float:min float:max", "a random whole number from min up to max", false},
    {Cmd_WaitUntil, "waitUntil float:condition", "waits until a condition holds", false},
    {Cmd_Abort, "abort", "ends the script", false},
    {Cmd_Gosub, "gosub label", "runs the commands at a label until return", false},
    {Cmd_Return, "return", "goes back to the command after the last gosub", false},
    {Cmd_IsValidEntity, "float isvalidentity entity", "1 when the entity exists", false},
    {Cmd_NoOp, "clear", "clears the console", false},
    {nullptr, nullptr, nullptr, false},
};

// Remembers the variables made at registration so that they can be removed and deleted later; null
// means not registered.
struct BuiltinVariables {
    ScriptVariable* pCount = nullptr;
    ScriptVariable* pTime = nullptr;
    ScriptVariable* pExecutionID = nullptr;
};
BuiltinVariables sVars;

}  // namespace

// Tags a command by its function so that FloatFuncOf can pick a direct evaluator. A command
// missing from this list, such as goto, is a plain call, so a new direct evaluator needs a row
// here too.
ScriptCommandKind ScriptBuiltins_Kind(ScriptCommandFunc f) {
    static const struct {
        ScriptCommandFunc pFunc;
        ScriptCommandKind kind;
    } kinds[] = {
        {Cmd_Get, SCK_Get},       {Cmd_Greater, SCK_Greater}, {Cmd_Less, SCK_Less}, {Cmd_Equal, SCK_Equal},
        {Cmd_And, SCK_And},       {Cmd_Or, SCK_Or},           {Cmd_Not, SCK_Not},   {Cmd_Add, SCK_Add},
        {Cmd_Sub, SCK_Sub},       {Cmd_Mul, SCK_Mul},         {Cmd_Div, SCK_Div},   {Cmd_Set, SCK_Set},
        {Cmd_If, SCK_If},
    };
    for (const auto& k : kinds)
        if (k.pFunc == f) return k.kind;
    return SCK_Call;
}

// Types go first: parsing a command definition looks up type names, and an unregistered "float"
// would be taken for the name of the command.
void ScriptBuiltins_Register(ScriptManager* m) {
    m->RegisterParamTypes(sBuiltinTypes);
    m->RegisterCommands(sBuiltinCommands);
    m->RegisterParamTypeResolvers(sBuiltinResolvers);
}

void ScriptBuiltins_RegisterVariables(ScriptManager* m) {
    // Each reads and writes a field of the running instance.
    const struct {
        ScriptVariable** ppVariable;
        const char* pName;
        const char* pDescription;
        ScriptInstanceField field;
    } rows[] = {
        {&sVars.pCount, "count", "current iteration of script command - used by commands like repeat",
         SVF_RepeatCount},
        {&sVars.pTime, "time", "current seconds elapsed since start of script", SVF_Time},
        {&sVars.pExecutionID, "executionID", "unique ID for the execution of this script instance", SVF_ExecutionID},
    };
    for (const auto& row : rows) {
        ScriptVariable* v = new ScriptVariable(row.pName, row.pDescription, ScriptVariable::GetInstanceField,
                                               ScriptVariable::SetInstanceField, SPT_Float, 0.0f, nullptr);
        // One pair of callbacks serves all three variables; this tells them which field of the
        // instance to use.
        v->instanceField = row.field;
        *row.ppVariable = v;
        m->RegisterVariable(v);
    }
}

// Has to run while the variable table still exists, and before the manager deletes what the table
// holds, or these variables would be deleted twice. Cleared pointers make a second call do
// nothing.
void ScriptBuiltins_DeregisterVariables(ScriptManager* m) {
    for (ScriptVariable** v : {&sVars.pCount, &sVars.pTime, &sVars.pExecutionID}) {
        if (!*v) continue;
        // Removal comes before the delete because the bucket's chain runs through the entry.
        m->DeregisterVariable(*v);
        delete *v;
        *v = nullptr;
    }
}
