#pragma once
// The script language: commands declared by definition strings, typed
// parameters with static (compile-time) and dynamic (run-time) conversions,
// text compiled once into command lists, and pooled or private instances that
// run them with waits, jumps, subroutines and loops.
#include "game/Tools/GameModule.h"
#include "qv/core/QVHeap.h"
#include "game/Tools/HashTable.h"
#include "qv/input/QVInput.h"

class GameEntity;
class GameInput;
class Property;
class ScriptInstance;
class ScriptManager;
class ScriptVariable;
struct Script;
struct ScriptCommand;

// Built-in parameter types; 8 to 15 are the game's.
enum ScriptParamTypeIndex {
    SPT_Void = 0,
    SPT_Command = 1,
    SPT_Float = 2,
    SPT_String = 3,
    SPT_Label = 4,
    SPT_Variable = 5,
    SPT_Entity = 6,
    SPT_Message = 7,
};
#define SCRIPT_MAX_TYPES 16
#define SCRIPT_MAX_PARAMS 16
#define SCRIPT_MAX_RESOLVERS 64
#define SCRIPT_STRING_POOL_SIZE 51200
#define SCRIPT_TOKEN_SIZE 512
#define SCRIPT_LABEL_NAME_SIZE 64
#define SCRIPT_GOSUB_DEPTH 4
#define SCRIPT_MAX_JUMPS 20
// Parentheses nest at most this deep (compiling and running recurse over them).
#define SCRIPT_MAX_NESTING 64

// One typed value, copied by value. A default parameter is float 0.0.
struct ScriptParam {
    int type = SPT_Float;
    union {
        const char* pString;
        float fValue;
        void* pPtr;
        ScriptCommand* pCommand;
    };
    ScriptParam() : pPtr(nullptr) {}

    void SetFloat(float v) {
        type = SPT_Float;
        pPtr = nullptr;
        fValue = v;
    }
    void SetString(const char* s) {
        type = SPT_String;
        pString = s;
    }
    void SetPtr(int t, void* p) {
        type = t;
        pPtr = p;
    }

    // Runs a command parameter, reads a variable, and converts the result to
    // `outputType` dynamically; `pParam` is left alone when no conversion exists.
    // A value already of the wanted type, a variable holding a plain value and
    // a built-in expression (ScriptCommandKind) take fast paths (below) with the
    // same order of evaluation and results; the rest goes the general path.
    inline void EvaluateParam(ScriptInstance* pInstance, ScriptParam* pParam, int outputType) const;
    inline float EvaluateFloat(ScriptInstance* pInstance) const;
    const char* EvaluateString(ScriptInstance* pInstance) const;  // null without a conversion
    inline int EvaluateInt(ScriptInstance* pInstance) const;       // truncated toward zero
    static inline int FloatToInt(float f);                          // the same for a float
    bool EvaluateBool(ScriptInstance* pInstance) const { return EvaluateFloat(pInstance) != 0.0f; }
    inline void* EvaluateCustomType(ScriptInstance* pInstance, int type) const;
    // This value (a command's result) through the dynamic conversion to float; 0.0 without one.
    float ConvertedFloat(ScriptInstance* pInstance) const {
        return type == SPT_Float ? fValue : ConvertedFloatGeneral(pInstance);
    }
    // Parameter `i` (0 or 1) of a compiled command as a float, read the way
    // its operand form says (`pInstance` not null): EvaluateFloat's result.
    static inline float FloatOperand(ScriptInstance* pInstance, const ScriptCommand* pCommand, int i);

private:
    void EvaluateParamGeneral(ScriptInstance* pInstance, ScriptParam* pParam, int outputType) const;
    // Any parameter but a float constant as a float: a plain variable, an
    // expression in parentheses (one command), or the general path.
    float EvaluateFloatGeneral(ScriptInstance* pInstance) const;
    __attribute__((noinline)) float EvaluateFloatSlow(ScriptInstance* pInstance) const;
    float ConvertedFloatGeneral(ScriptInstance* pInstance) const;
    // The result of a one-command list as a float (`pExecuteCmd` already set):
    // the command's float evaluator (built-in expressions computed in place,
    // other commands called).
    static inline float EvaluateBuiltin(ScriptInstance* pInstance, const ScriptCommand* pCommand);
};

class ScriptParamType : public HashTableEntry {
public:
    const char* pDescription = nullptr;
    int paramType = 0;
};

struct ScriptParamType_Init {
    const char* pName;
    const char* pDescription;
    int paramType;
};

typedef int (*ScriptParamTypeResolverFunc)(ScriptInstance* pInstance, const ScriptParam* pIn, ScriptParam* pOut);

#define SPTR_STATIC 0x1
#define SPTR_DYNAMIC 0x2

struct ScriptParamTypeResolver {
    ScriptParamTypeResolverFunc pFunc;
    int inputParamType;
    int outputParamType;
    int flags;
};

typedef void (*ScriptCommandFunc)(ScriptInstance* pInstance, const ScriptParam* pParams, int paramCount,
                                  ScriptParam* pReturnCode);

#define SCD_INFIX 0x1

class ScriptCommandDescriptor : public HashTableEntry {
public:
    const char* pDefinitionString = nullptr;
    ScriptCommandFunc pFunc = nullptr;
    const char* pDescription = nullptr;
    int paramTypes[SCRIPT_MAX_PARAMS] = {};
    int minParamCount = 0;
    int paramCount = 0;
    int repeatTrailingParams = 0;
    int returnType = 0;
    int flags = 0;
    bool bSuspendExecution = false;

    ~ScriptCommandDescriptor() override;
    // Reads the definition string: name, result type, parameters, flags.
    void ParseDefinition(ScriptManager* manager);
};

struct ScriptCommandDescriptor_Init {
    ScriptCommandFunc pFunc;
    const char* pDefinitionString;
    const char* pDescription;
    bool bSuspendExecution;
};

// Built-in expression commands the evaluator computes in place of calling
// their functions (same order of evaluation, same result).
enum ScriptCommandKind : unsigned char {
    SCK_Call = 0,  // any other command: its function is called
    SCK_Get,
    SCK_Greater,
    SCK_Less,
    SCK_Equal,
    SCK_And,
    SCK_Or,
    SCK_Not,
    SCK_Add,
    SCK_Sub,
    SCK_Mul,
    SCK_Div,
    SCK_Set,  // statements run in place too
    SCK_If,
};

// How a parameter of a command is read as a float, found when the command is
// compiled (its parameters never change afterwards).
enum ScriptOperandForm : unsigned char {
    SOF_General = 0,  // EvaluateFloat
    SOF_Const,        // a float
    SOF_GetVar,       // a list of one get of a variable: (get x)
    SOF_Command,      // a list of one other command: (a + b)
};

typedef float (*ScriptCommandFloatFunc)(ScriptInstance* pInstance, const ScriptCommand* pCommand);

struct ScriptCommand : public QVHeapObject {
    ScriptCommandDescriptor* pCommandDesc = nullptr;
    int paramCount = 0;
    // Host additions, copied from the descriptor when compiled so that running
    // reads only the command: the built-in it is, its suspend flag, its function.
    ScriptCommandKind kind = SCK_Call;
    bool bSuspendExecution = false;
    ScriptOperandForm operandForm[2] = {};  // of the first two parameters
    ScriptParam* pParams = nullptr;  // host: in the command's own block, right behind it
    ScriptCommand* pNext = nullptr;
    ScriptCommandFunc pFunc = nullptr;
    // Host addition: its result as a float, chosen by its kind when compiled.
    ScriptCommandFloatFunc pFloatFunc = nullptr;
};

struct ScriptLabel : public QVHeapObject {
    char* pName = nullptr;  // owned copy
    ScriptCommand* pCommand = nullptr;
    Script* pScript = nullptr;
    ScriptLabel* pNext = nullptr;
};

struct Script : public QVHeapObject {
    const char* pString = nullptr;
    ScriptCommand* pCommand = nullptr;
    ScriptLabel* pLabels = nullptr;
    // Host addition: compiling it raised an error; such a script is never run.
    bool bCompileError = false;

    // The label of that name (ignoring case), given `pCommand` when one is
    // passed; a new label at the head of the list when there is none.
    ScriptLabel* CreateLabel(const char* pLabelName, ScriptCommand* pCommand);
};

// The running instance's own fields that the built-in variables "count",
// "time" and "executionID" stand for.
enum ScriptInstanceField : unsigned char {
    SVF_None = 0,
    SVF_RepeatCount,
    SVF_Time,
    SVF_ExecutionID,
};

typedef void (*ScriptVariableGetFunc)(ScriptInstance* pInstance, ScriptVariable* pVariable, ScriptParam* pOut);
typedef void (*ScriptVariableSetFunc)(ScriptInstance* pInstance, ScriptVariable* pVariable, const ScriptParam* pIn);

// A named global value; callbacks can make one read or write elsewhere.
class ScriptVariable : public HashTableEntry {
public:
    const char* pDescription = nullptr;
    ScriptParam value;
    void* pUserData = nullptr;
    ScriptVariableGetFunc pGetCallback = nullptr;
    ScriptVariableSetFunc pSetCallback = nullptr;
    // Host addition: the instance field that the callbacks below read and
    // write, for a variable that has them (the evaluator then does it in place).
    ScriptInstanceField instanceField = SVF_None;

    ScriptVariable(const char* name, const char* description, ScriptVariableGetFunc get, ScriptVariableSetFunc set,
                   int valueType, float initialValue, void* userData);
    // The value as `type` (get callback, or the stored value).
    inline void Read(ScriptInstance* pInstance, ScriptParam* pOut);
    // Stores an unevaluated parameter (set callback, or evaluated as the value's own type).
    inline void Write(ScriptInstance* pInstance, const ScriptParam* pIn);

    // Callbacks of a variable that is a field of the running instance.
    static void GetInstanceField(ScriptInstance* pInstance, ScriptVariable* pVariable, ScriptParam* pOut);
    static void SetInstanceField(ScriptInstance* pInstance, ScriptVariable* pVariable, const ScriptParam* pIn);

private:
    // The stored value evaluated as its own type (a command or variable value).
    void ReadGeneral(ScriptInstance* pInstance, ScriptParam* pOut);
    // The parameter evaluated as the value's type when that is not float.
    void WriteGeneral(ScriptInstance* pInstance, const ScriptParam* pIn);
};

// The instance's flags as bits of its `flags` byte.
#define SIF_SUSPEND 0x08
#define SIF_JUMP_TO_EXECUTE_CMD 0x10
#define SIF_RETRY_CURRENT_CMD 0x20
#define SIF_DESTROY_DEFERRED 0x40
#define SIF_ABORT_REQUESTED 0x80

// Where a script stands when it runs, and on whose behalf.
class ScriptInstance : public QVHeapObject {
public:
    ScriptCommand* pCmdStack[SCRIPT_GOSUB_DEPTH] = {};
    int cmdStackLevel = 0;
    int executionID = -1;
    float fTime = 0.0f;
    Script* pScript = nullptr;
    int repeatCount = 0;
    int jumpCount = 0;
    ScriptCommand* pExecuteCmd = nullptr;
    // The five flags in one byte; `flags` reads them together (SIF_ masks).
    union {
        struct {
            bool bUnused : 3;
            bool bSuspend : 1;           // 0x08
            bool bJumpToExecuteCmd : 1;  // 0x10
            bool bRetryCurrentCmd : 1;   // 0x20
            bool bDestroyDeferred : 1;   // 0x40
            bool bAbortRequested : 1;    // 0x80
        };
        unsigned char flags;
    };
    ScriptManager* pScriptManager = nullptr;
    GameEntity* pEntity = nullptr;
    Property* pProperty = nullptr;
    GameInput* pInput = nullptr;
    QVInputDevices inputDevice = (QVInputDevices)0;
    // Host addition: statements (top-level commands) this instance has run,
    // a running total for benchmarks that Reset leaves alone.
    unsigned long long statementsRun = 0;

    ScriptInstance();
    void Reset(Script* pScript, GameEntity* pEntity, Property* pProperty, GameInput* pInput);
    // One step; true while the script still runs.
    bool Update(float fTimeDelta, ScriptParam* pReturnCode);
    void ClearFlags();
    // Lets a script that a suspending command stopped go on; whether it was stopped.
    bool Resume() {
        const bool was = bSuspend;
        bSuspend = false;
        return was;
    }
    // A field that a built-in variable stands for, as a float (0.0 for none);
    // set from a float (integers truncated toward zero).
    float FieldValue(ScriptInstanceField field) const {
        return field == SVF_RepeatCount ? (float)repeatCount
               : field == SVF_Time      ? fTime
               : field == SVF_ExecutionID ? (float)executionID
                                        : 0.0f;
    }
    inline void SetField(ScriptInstanceField field, float value);
};

// ---------------------------------------------------------------------------
// Evaluation fast paths: no call, no conversion and no copy beyond the value.

inline void ScriptParam::EvaluateParam(ScriptInstance* pInstance, ScriptParam* pParam, int outputType) const {
    // A value of the wanted type that is neither void nor a command list is its
    // own result (a variable wanted as a variable too).
    if (type == outputType && type > SPT_Command) {
        *pParam = *this;
        return;
    }
    EvaluateParamGeneral(pInstance, pParam, outputType);
}

inline float ScriptParam::EvaluateFloat(ScriptInstance* pInstance) const {
    // Constants inline; everything else in one compact out-of-line evaluator.
    return type == SPT_Float ? fValue : EvaluateFloatGeneral(pInstance);
}

inline int ScriptParam::FloatToInt(float f) {
    // Out-of-range values stop at the ends instead of overflowing.
    if (!(f > -2147483648.0f)) return f != f ? 0 : (-2147483647 - 1);
    if (f >= 2147483648.0f) return 2147483647;
    return (int)f;
}

inline int ScriptParam::EvaluateInt(ScriptInstance* pInstance) const { return FloatToInt(EvaluateFloat(pInstance)); }

inline void ScriptInstance::SetField(ScriptInstanceField field, float value) {
    if (field == SVF_RepeatCount) repeatCount = ScriptParam::FloatToInt(value);
    else if (field == SVF_Time) fTime = value;
    else if (field == SVF_ExecutionID) executionID = ScriptParam::FloatToInt(value);
}

inline void* ScriptParam::EvaluateCustomType(ScriptInstance* pInstance, int t) const {
    if (type == t && t > SPT_Command) return pPtr;
    ScriptParam out;
    EvaluateParam(pInstance, &out, t);
    return out.type == t ? out.pPtr : nullptr;
}

inline void ScriptVariable::Read(ScriptInstance* pInstance, ScriptParam* pOut) {
    if (pGetCallback) {
        pGetCallback(pInstance, this, pOut);
    } else if (value.type > SPT_Command && value.type != SPT_Variable) {
        *pOut = value;
    } else {
        ReadGeneral(pInstance, pOut);
    }
}

inline void ScriptVariable::Write(ScriptInstance* pInstance, const ScriptParam* pIn) {
    if (pSetCallback) {
        pSetCallback(pInstance, this, pIn);
    } else if (value.type == SPT_Float) {
        // 0.0 when it has no way to become a float, as the general path gives.
        value.SetFloat(pIn->EvaluateFloat(pInstance));
    } else {
        WriteGeneral(pInstance, pIn);
    }
}

inline float ScriptParam::EvaluateBuiltin(ScriptInstance* pInstance, const ScriptCommand* c) {
    return c->pFloatFunc(pInstance, c);
}

inline float ScriptParam::FloatOperand(ScriptInstance* pInstance, const ScriptCommand* c, int i) {
    const ScriptParam& p = c->pParams[i];
    const ScriptOperandForm form = c->operandForm[i];
    if (form == SOF_Const) return p.fValue;
    if (form == SOF_GetVar) {
        ScriptCommand* get = p.pCommand;
        pInstance->pExecuteCmd = get;
        const ScriptVariable* v = (const ScriptVariable*)get->pParams[0].pPtr;
        if (!v->pGetCallback) {
            if (v->value.type == SPT_Float) return v->value.fValue;
        } else if (v->pGetCallback == ScriptVariable::GetInstanceField) {
            return pInstance->FieldValue(v->instanceField);
        }
        return EvaluateBuiltin(pInstance, get);
    }
    if (form == SOF_Command) {
        pInstance->pExecuteCmd = p.pCommand;
        return EvaluateBuiltin(pInstance, p.pCommand);
    }
    return p.EvaluateFloat(pInstance);
}

// The operand forms of a newly compiled command's first two parameters and
// its float evaluator.
void ScriptCommand_FindOperandForms(ScriptCommand* pCommand);

// The built-in statements "set" and "if", shared by their command functions
// and by the stepping loop, which runs them without a call.
inline void ScriptBuiltin_Set(ScriptInstance* pInstance, const ScriptParam* pParams) {
    ScriptVariable* v = (ScriptVariable*)pParams[0].EvaluateCustomType(pInstance, SPT_Variable);
    if (v) v->Write(pInstance, &pParams[1]);
}
inline void ScriptBuiltin_If(ScriptInstance* pInstance, const ScriptParam* pParams, int paramCount);
// The same for a compiled command, reading its operands by their forms.
inline void ScriptCommand_Set(ScriptInstance* pInstance, const ScriptCommand* c) {
    const ScriptParam* p = c->pParams;
    ScriptVariable* v = (ScriptVariable*)p[0].EvaluateCustomType(pInstance, SPT_Variable);
    if (!v) return;
    if (!v->pSetCallback && v->value.type == SPT_Float) v->value.SetFloat(ScriptParam::FloatOperand(pInstance, c, 1));
    else if (v->pSetCallback == ScriptVariable::SetInstanceField)
        pInstance->SetField(v->instanceField, ScriptParam::FloatOperand(pInstance, c, 1));
    else v->Write(pInstance, &p[1]);
}
inline void ScriptCommand_If(ScriptInstance* pInstance, const ScriptCommand* c);
// Runs one command as its function would (`pInstance` not null).
inline void ScriptCommand_Run(ScriptInstance* pInstance, const ScriptCommand* c, ScriptParam* pReturnCode) {
    if (c->kind == SCK_Set) ScriptCommand_Set(pInstance, c);
    else if (c->kind == SCK_If) ScriptCommand_If(pInstance, c);
    else c->pFunc(pInstance, c->pParams, c->paramCount, pReturnCode);
}
// Runs a command list as a command parameter runs: each command in turn with
// `pResult`, stopping after one that aborts, jumps or retries.
inline void ScriptCommand_RunList(ScriptInstance* pInstance, const ScriptCommand* c, ScriptParam* pResult) {
    if (!pInstance) return;
    for (; c; c = c->pNext) {
        pInstance->pExecuteCmd = const_cast<ScriptCommand*>(c);
        ScriptCommand_Run(pInstance, c, pResult);
        if (pInstance->flags & (SIF_ABORT_REQUESTED | SIF_JUMP_TO_EXECUTE_CMD | SIF_RETRY_CURRENT_CMD)) break;
    }
}
// A branch evaluated as void: only a command list does anything.
inline void ScriptBuiltin_RunBranch(ScriptInstance* pInstance, const ScriptParam* branch) {
    if (branch && branch->type == SPT_Command) {
        ScriptParam unused;
        ScriptCommand_RunList(pInstance, branch->pCommand, &unused);
    }
}
inline void ScriptBuiltin_If(ScriptInstance* pInstance, const ScriptParam* pParams, int paramCount) {
    ScriptBuiltin_RunBranch(pInstance, pParams[0].EvaluateBool(pInstance) ? &pParams[1]
                                       : paramCount > 2                    ? &pParams[2]
                                                                           : nullptr);
}
inline void ScriptCommand_If(ScriptInstance* pInstance, const ScriptCommand* c) {
    const ScriptParam* p = c->pParams;
    ScriptBuiltin_RunBranch(pInstance, ScriptParam::FloatOperand(pInstance, c, 0) != 0.0f ? &p[1]
                                       : c->paramCount > 2                               ? &p[2]
                                                                                          : nullptr);
}

// Reads script text character by character into tokens.
class SEStringTokeniser {
public:
    char token[SCRIPT_TOKEN_SIZE];
    const char* pString;
    const char* pNextChar;
    bool bFinished;
    bool bQuoted;
    bool bAllowNegative;
    int tokenLength;

    explicit SEStringTokeniser(const char* text);
    // False at the end of the text (the token is then empty).
    bool NextToken();
};

// Told of every compile error with the byte offset in the text where its
// statement starts (the offline checker prints them with their lines).
typedef void (*ScriptErrorCallback)(const char* message, int offset, void* user);

class ScriptManager : public GameModule, public QVHeapObject, public Singleton<ScriptManager> {
public:
    ScriptInstance** ppInstances = nullptr;
    int instanceCount = 0;
    int instanceSize = 0;
    int executionID = 0;
    HashTable* pCommandHashTable = nullptr;
    HashTable* pVariableHashTable = nullptr;
    HashTable* pParamTypeHashTable = nullptr;
    ScriptParamType* pParamTypeArray[SCRIPT_MAX_TYPES] = {};
    ScriptParamTypeResolver* pResolverList[SCRIPT_MAX_RESOLVERS] = {};
    ScriptParamTypeResolver* pStaticResolverTable[SCRIPT_MAX_TYPES][SCRIPT_MAX_TYPES] = {};
    ScriptParamTypeResolver* pDynamicResolverTable[SCRIPT_MAX_TYPES][SCRIPT_MAX_TYPES] = {};
    int resolverCount = 0;
    Script* pCurrentScript = nullptr;
    const char* pError = nullptr;
    char* pStringTable = nullptr;
    // Host addition: every compile error as it is raised (null: none told).
    ScriptErrorCallback pErrorCallback = nullptr;
    void* pErrorUser = nullptr;

    ScriptManager();
    ~ScriptManager() override;

    void Init() override;
    void Deinit() override;

    void RegisterParamTypes(ScriptParamType_Init* pTypes);
    void RegisterParamType(ScriptParamType* pType);
    void RegisterParamTypeResolvers(ScriptParamTypeResolver* pResolvers);
    void RegisterParamTypeResolver(ScriptParamTypeResolver* pResolver);
    void RegisterCommands(ScriptCommandDescriptor_Init* pCommands);
    void RegisterCommand(ScriptCommandDescriptor* pCommand);
    void RegisterVariable(ScriptVariable* pVariable);
    void DeregisterVariable(ScriptVariable* pVariable);

    ScriptCommandDescriptor* FindCommand(const char* name) const;
    ScriptVariable* FindVariable(const char* name) const;
    ScriptParamType* FindParamType(const char* name) const;
    const char* GetTypeName(int type) const;

    Script* CreateScriptFromString(const char* pScriptString);
    void DestroyScript(Script* pScript);
    void DestroyScriptDeferred(Script* pScript);
    void DestroyCommand(ScriptCommand* pCommand);
    // The pooled copy of the text; null when the pool is full.
    const char* GetString(const char* pString);

    void RegisterInstances(ScriptInstance** ppInstances, int count, int size);
    // Null when every instance is busy or the script failed to compile.
    ScriptInstance* CreateInstance(Script* pScript);
    // Does not run a script that failed to compile (the instance is freed).
    bool Execute(ScriptInstance* pInstance, ScriptParam* pReturnCode, int consoleLogFilter);
    // Through the one manager, for the game's script module and the folders
    // below it (AI goals, death scripts, camera overrides): the script
    // compiled from a text (null for a null or empty text or without a
    // manager); destroying one (none: nothing) and clearing the pointer; and
    // running one at once on a pooled instance for an entity, what waits going
    // on in later frames (nothing for none or when every instance is busy).
    static Script* Compile(const char* text);
    static void Destroy(Script** ppScript);
    static void DestroyDeferred(Script** ppScript);
    // A private instance its owner steps and deletes, reset to the script for
    // an entity; null for no script or one that failed to compile.
    static ScriptInstance* NewInstance(Script* pScript, GameEntity* pEntity, Property* pProperty);
    static void Run(Script* pScript, GameEntity* pEntity, Property* pProperty = nullptr, GameInput* pInput = nullptr,
                    QVInputDevices inputDevice = QVIDEV_Joy0, ScriptParam* pReturnCode = nullptr,
                    int consoleLogFilter = 0);
    void Update(float fTimeDelta);
    void Update() override;
    bool IsScriptRunning(Script* pScript) const;

    // Compile state (only while CreateScriptFromString runs).
    void RaiseError(const char* message);
    // The compiling script's labels by name (a long script defines thousands),
    // an open-addressed table of `labelIndexSize` slots, a power of two. Each
    // slot keeps its name's hash: a probe past another name and a growth of
    // the table read no label (in a long script they lie all over memory).
    struct LabelSlot {
        unsigned int hash;
        ScriptLabel* label;
    };
    LabelSlot* pLabelIndex = nullptr;
    int labelIndexSize = 0;
    int labelIndexCount = 0;
    ScriptLabel* FindIndexedLabel(const char* name, unsigned int hash) const;
    void IndexLabel(ScriptLabel* label, unsigned int hash);
    void FreeLabelIndex();
    SEStringTokeniser* pTokeniser = nullptr;
    int nesting = 0;
    int statementOffset = 0;  // where the statement being compiled starts
};

// The built-in conversions.
int ScriptParamTypeResolver_string2float(ScriptInstance*, const ScriptParam*, ScriptParam*);
int ScriptParamTypeResolver_float2string(ScriptInstance*, const ScriptParam*, ScriptParam*);
int ScriptParamTypeResolver_string2variable(ScriptInstance*, const ScriptParam*, ScriptParam*);
int ScriptParamTypeResolver_string2message(ScriptInstance*, const ScriptParam*, ScriptParam*);
int ScriptParamTypeResolver_string2label(ScriptInstance*, const ScriptParam*, ScriptParam*);
int ScriptParamTypeResolver_entity2float(ScriptInstance*, const ScriptParam*, ScriptParam*);

// The kind of a command function: one of the built-in expressions, or SCK_Call.
ScriptCommandKind ScriptBuiltins_Kind(ScriptCommandFunc pFunc);

// Registration of the built-in types, conversions, commands and variables.
void ScriptBuiltins_Register(ScriptManager* manager);
void ScriptBuiltins_RegisterVariables(ScriptManager* manager);
void ScriptBuiltins_DeregisterVariables(ScriptManager* manager);
