/*
 * Keeps everything scripts are compiled and run against: tables of commands, variables and types,
 * a conversion table indexed by input and output type, a pool of strings, and an array of reusable
 * instances. Init has to build the tables before anything is registered, compiled or run. A run
 * takes a free instance from the array, starts it at the script's first command and carries on in
 * Update until it ends; an instance whose pScript is null is free. Destroying a script therefore
 * first releases the pooled instances that use it, or waits for them when the deferred form is
 * used.
 */
#include "game/Script/Language/ScriptManager.h"

#include <cstring>

#include "qv/core/Debug.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

namespace {

// Copies exactly len characters without looking for a zero, so s must have that many. The caller
// frees the copy with QVH_FREE.
char* CopyName(const char* s, int len) {
    char* copy = (char*)QV_ALLOC(len + 1);
    memcpy(copy, s, len);
    copy[len] = 0;
    return copy;
}

bool IsBracket(char c) { return c == '[' || c == ']' || c == '{' || c == '}'; }

}  // namespace

// ---------------------------------------------------------------------------
// Tables and registration

ScriptCommandDescriptor::~ScriptCommandDescriptor() {
    // A descriptor owns its name, because ParseDefinition makes a copy; the definition and
    // description are only pointed to.
    if (pName) QVH_FREE(pName, __FILE__, __LINE__);
}

// Reads the definition word by word: a word that names a type is a return value or parameter, any
// other word is the command's name. For "float float > float" the first float is the return type,
// the second becomes parameter 0, ">" is the name and the last float becomes parameter 1.
void ScriptCommandDescriptor::ParseDefinition(ScriptManager* manager) {
    if (pName) QVH_FREE(pName, __FILE__, __LINE__);
    pName = nullptr;
    minParamCount = paramCount = repeatTrailingParams = returnType = flags = 0;
    bool optional = false, repeating = false, first = true;
    const char* p = pDefinitionString;
    while (*p == ' ') p++;
    while (*p) {
        // Brackets only switch a state for the parameters inside them. Those in [ ] do not raise
        // minParamCount, and those in { } also count as repeating, so "print {string}" has one
        // parameter, required and repeating.
        if (IsBracket(*p)) {
            if (*p == '[') optional = true;
            if (*p == ']') optional = false;
            if (*p == '{') repeating = true;
            if (*p == '}') repeating = false;
            p++;
            while (*p == ' ') p++;
            continue;
        }
        const char* word = p;
        while (*p && *p != ' ' && *p != ':' && !IsBracket(*p)) p++;
        const int wordLen = (int)(p - word);
        bool labelled = false;
        // The label's text is dropped, but its presence matters: a labelled type is a parameter
        // even when it is the first word.
        if (*p == ':') {
            labelled = true;
            p++;
            while (*p && *p != ' ' && !IsBracket(*p)) p++;
        }
        while (*p == ' ') p++;
        if (wordLen == 0) {
            first = false;
            continue;
        }
        char text[SCRIPT_TOKEN_SIZE];
        const int n = wordLen < SCRIPT_TOKEN_SIZE - 1 ? wordLen : SCRIPT_TOKEN_SIZE - 1;
        memcpy(text, word, n);
        text[n] = 0;
        int type;
        ScriptParamType* t = manager ? manager->FindParamType(text) : nullptr;
        if (t) {
            type = t->paramType;
        } else if (QVString_CaseCompare(text, "usePrevVarType") == 0) {
            // -1 lies outside the valid types, so it can never be mistaken for a registered one.
            type = -1;
        } else {
            if (pName) QVH_FREE(pName, __FILE__, __LINE__);
            pName = CopyName(text, n);
            // Exactly one parameter before the name means the command is written between its
            // operands.
            if (paramCount == 1) flags |= SCD_INFIX;
            first = false;
            continue;
        }
        // Only the very first word can be the return type. Once the name has come first, as in
        // "goto label", every type after it is a parameter.
        if (first && !labelled) {
            returnType = type;
        } else if (paramCount < SCRIPT_MAX_PARAMS) {
            paramTypes[paramCount++] = type;
            if (!optional) minParamCount++;
            if (repeating) repeatTrailingParams++;
        }
        first = false;
    }
    // A definition without a name still needs one for the table.
    if (!pName) pName = CopyName("", 0);
}

ScriptManager::ScriptManager() { Singleton<ScriptManager>::pInstance = this; }

ScriptManager::~ScriptManager() {}

void ScriptManager::Init() {
    pCommandHashTable = new HashTable("Script Command Definitions", 256);
    pVariableHashTable = new HashTable("Script Global Variables", 256);
    pParamTypeHashTable = new HashTable("Script Parameter Types", 16);
    ppInstances = nullptr;
    instanceCount = instanceSize = 0;
    executionID = 0;
    pCurrentScript = nullptr;
    pError = nullptr;
    // Cleared before the built-ins register below, since registration fills these arrays.
    memset(pParamTypeArray, 0, sizeof(pParamTypeArray));
    memset(pResolverList, 0, sizeof(pResolverList));
    memset(pStaticResolverTable, 0, sizeof(pStaticResolverTable));
    memset(pDynamicResolverTable, 0, sizeof(pDynamicResolverTable));
    resolverCount = 0;
    ScriptBuiltins_Register(this);
    ScriptBuiltins_RegisterVariables(this);
    pStringTable = (char*)QV_ALLOC(SCRIPT_STRING_POOL_SIZE);
    // A zero link marks the free space, so a pool of zeros is an empty pool.
    memset(pStringTable, 0, SCRIPT_STRING_POOL_SIZE);
}

namespace {
void DeleteAll(HashTable* table) {
    if (!table) return;
    for (int b = 0; b < table->buckets; b++) {
        HashTableEntry* e = table->pTable[b];
        while (e) {
            HashTableEntry* next = e->pNextInBucket;
            delete e;
            e = next;
        }
        table->pTable[b] = nullptr;
    }
    table->size = 0;
}
}  // namespace

void ScriptManager::Deinit() {
    // The built-in variables are removed and deleted by their own code first. Whatever is still in
    // the tables after that is deleted with them, so a variable owned by someone else must be
    // deregistered before this call.
    ScriptBuiltins_DeregisterVariables(this);
    if (pStringTable) QVH_FREE(pStringTable, __FILE__, __LINE__);
    pStringTable = nullptr;
    DeleteAll(pCommandHashTable);
    DeleteAll(pVariableHashTable);
    DeleteAll(pParamTypeHashTable);
    delete pCommandHashTable;
    delete pVariableHashTable;
    delete pParamTypeHashTable;
    pCommandHashTable = pVariableHashTable = pParamTypeHashTable = nullptr;
    memset(pParamTypeArray, 0, sizeof(pParamTypeArray));
    memset(pStaticResolverTable, 0, sizeof(pStaticResolverTable));
    memset(pDynamicResolverTable, 0, sizeof(pDynamicResolverTable));
    resolverCount = 0;
    // The instances are only forgotten, not freed; they belong to whoever registered them.
    ppInstances = nullptr;
    instanceCount = 0;
}

// Each row becomes a table entry of its own, but the names are not copied, so the strings must
// stay valid.
void ScriptManager::RegisterParamTypes(ScriptParamType_Init* pTypes) {
    for (; pTypes->pName; pTypes++) {
        ScriptParamType* t = new ScriptParamType;
        t->pName = pTypes->pName;
        t->pDescription = pTypes->pDescription;
        t->paramType = pTypes->paramType;
        RegisterParamType(t);
    }
}

void ScriptManager::RegisterParamType(ScriptParamType* pType) {
    // The type number is used directly as an index into pParamTypeArray and the conversion tables,
    // so it must lie in range.
    QV_ASSERT(pType->paramType >= 0 && pType->paramType < SCRIPT_MAX_TYPES, "script type %s has index %d",
              pType->pName, pType->paramType);
    pParamTypeHashTable->Insert(pType);
    pParamTypeArray[pType->paramType] = pType;
}

void ScriptManager::RegisterParamTypeResolvers(ScriptParamTypeResolver* pResolvers) {
    for (; pResolvers->pFunc; pResolvers++) RegisterParamTypeResolver(pResolvers);
}

void ScriptManager::RegisterParamTypeResolver(ScriptParamTypeResolver* r) {
    QV_ASSERT(r->inputParamType >= 0 && r->inputParamType < SCRIPT_MAX_TYPES && r->outputParamType >= 0 &&
                  r->outputParamType < SCRIPT_MAX_TYPES,
              "script conversion between types %d and %d", r->inputParamType, r->outputParamType);
    QV_ASSERT(resolverCount < SCRIPT_MAX_RESOLVERS, "more than %d script conversions", SCRIPT_MAX_RESOLVERS);
    // A later registration for the same pair of types replaces the earlier one in the table, while
    // the list keeps both. A conversion without the dynamic flag leaves its dynamic slot null, and
    // Convert then does nothing.
    if (r->flags & SPTR_STATIC) pStaticResolverTable[r->inputParamType][r->outputParamType] = r;
    if (r->flags & SPTR_DYNAMIC) pDynamicResolverTable[r->inputParamType][r->outputParamType] = r;
    pResolverList[resolverCount++] = r;
}

void ScriptManager::RegisterCommands(ScriptCommandDescriptor_Init* rows) {
    for (; rows->pDefinitionString; rows++) {
        ScriptCommandDescriptor* d = new ScriptCommandDescriptor;
        d->pDefinitionString = rows->pDefinitionString;
        d->pFunc = rows->pFunc;
        d->pDescription = rows->pDescription;
        d->bSuspendExecution = rows->bSuspendExecution;
        RegisterCommand(d);
    }
}

void ScriptManager::RegisterCommand(ScriptCommandDescriptor* d) {
    // Parsing has to come before the insert because it creates the name, which is the table's key.
    d->ParseDefinition(this);
    pCommandHashTable->Insert(d);
}

void ScriptManager::RegisterVariable(ScriptVariable* v) { pVariableHashTable->Insert(v); }
void ScriptManager::DeregisterVariable(ScriptVariable* v) { pVariableHashTable->Remove(v); }

ScriptCommandDescriptor* ScriptManager::FindCommand(const char* name) const {
    return (ScriptCommandDescriptor*)pCommandHashTable->Find(name);
}
ScriptVariable* ScriptManager::FindVariable(const char* name) const {
    return (ScriptVariable*)pVariableHashTable->Find(name);
}
ScriptParamType* ScriptManager::FindParamType(const char* name) const {
    return (ScriptParamType*)pParamTypeHashTable->Find(name);
}
const char* ScriptManager::GetTypeName(int type) const {
    // Covers the -1 of usePrevVarType and numbers with no registered type, so messages have
    // something to print.
    if (type < 0 || type >= SCRIPT_MAX_TYPES || !pParamTypeArray[type]) return "?";
    return pParamTypeArray[type]->pName;
}

// ---------------------------------------------------------------------------
// The string pool: entries of a 32-bit link (here the offset of the next
// entry) and the text, each on a 4-byte boundary; a zero link marks the free
// space.

namespace {
u32 ReadLink(const char* pool, int at) {
    u32 v;
    memcpy(&v, pool + at, 4);
    return v;
}
}  // namespace

// Returns one shared copy per text. The comparison ignores case, so after "Door" a request for
// "door" returns the "Door" stored first. Null input, a missing pool or a full one gives null.
const char* ScriptManager::GetString(const char* s) {
    if (!pStringTable || !s) return nullptr;
    int at = 0;
    for (;;) {
        const u32 next = ReadLink(pStringTable, at);
        if (next == 0) break;
        if (QVString_CaseCompare(pStringTable + at + 4, s) == 0) return pStringTable + at + 4;
        at = (int)next;
    }
    const int len = (int)strlen(s);
    // Room for the link, the text and its zero, rounded up to a multiple of four. "door" at offset
    // 0 needs 4 + 4 + 1 = 9 bytes, so the next entry starts at 12.
    const int next = (at + 4 + len + 1 + 3) & ~3;
    // The next entry's zero link must fit too.
    if (next + 4 > SCRIPT_STRING_POOL_SIZE) return nullptr;
    memcpy(pStringTable + at + 4, s, len + 1);
    const u32 link = (u32)next;
    // Writing the link turns the free space into an entry; the zero already lying at next becomes
    // the new end mark.
    memcpy(pStringTable + at, &link, 4);
    return pStringTable + at + 4;
}

// ---------------------------------------------------------------------------
// Labels, destruction

ScriptLabel* ScriptManager::FindIndexedLabel(const char* name, unsigned int hash) const {
    // The mask works as a remainder only because the size is a power of two. The size must not be
    // 0, which CreateLabel checks before calling.
    const unsigned int mask = (unsigned int)labelIndexSize - 1;
    // Probes from slot to slot until the label or an empty slot turns up. The index is never more
    // than half full, so an empty slot exists and the loop ends; it then returns null.
    for (unsigned int i = hash & mask;; i = (i + 1) & mask) {
        const LabelSlot& slot = pLabelIndex[i];
        if (!slot.label || (slot.hash == hash && QVString_CaseCompare(slot.label->pName, name) == 0)) return slot.label;
    }
}

void ScriptManager::IndexLabel(ScriptLabel* label, unsigned int hash) {
    // Kept at most half full.
    if ((labelIndexCount + 1) * 2 > labelIndexSize) {
        LabelSlot* old = pLabelIndex;
        const int oldSize = labelIndexSize;
        // Starts at 64 slots and doubles: 32 labels fit, and the 33rd makes (32 + 1) * 2 = 66 > 64
        // and grows it to 128.
        labelIndexSize = oldSize ? oldSize * 2 : 64;
        pLabelIndex = (LabelSlot*)QV_ALLOC(sizeof(LabelSlot) * labelIndexSize);
        memset(pLabelIndex, 0, sizeof(LabelSlot) * labelIndexSize);
        // The calls below count the labels again as they put them back. They reuse the stored
        // hashes and cannot grow the table again, since it has just doubled.
        labelIndexCount = 0;
        for (int i = 0; i < oldSize; i++)
            if (old[i].label) IndexLabel(old[i].label, old[i].hash);
        if (old) QVH_FREE(old, __FILE__, __LINE__);
    }
    const unsigned int mask = (unsigned int)labelIndexSize - 1;
    unsigned int i = hash & mask;
    while (pLabelIndex[i].label) i = (i + 1) & mask;
    // No check for duplicates is made here; CreateLabel looks the name up first.
    pLabelIndex[i] = {hash, label};
    labelIndexCount++;
}

// Only the index is freed, since the labels belong to their scripts. The zero size makes the next
// use start afresh.
void ScriptManager::FreeLabelIndex() {
    if (pLabelIndex) QVH_FREE(pLabelIndex, __FILE__, __LINE__);
    pLabelIndex = nullptr;
    labelIndexSize = labelIndexCount = 0;
}

// Finds the label or makes it, so a reference and a definition can come in either order. A
// reference passes a null command and leaves the label's command alone; a definition passes the
// command and sets it.
ScriptLabel* Script::CreateLabel(const char* name, ScriptCommand* command) {
    // While this script compiles its labels are indexed; otherwise the list is walked.
    ScriptManager* m = ScriptManager::pInstance;
    const bool indexed = m && m->pCurrentScript == this;
    ScriptLabel* found = nullptr;
    const unsigned int hash = indexed ? QVUtil_StringHash(name, 0) : 0;
    if (indexed) {
        // Before the first label is indexed there is no table to probe.
        if (m->labelIndexSize) found = m->FindIndexedLabel(name, hash);
    } else {
        for (ScriptLabel* l = pLabels; l && !found; l = l->pNext)
            if (QVString_CaseCompare(l->pName, name) == 0) found = l;
    }
    if (found) {
        if (command) found->pCommand = command;
        return found;
    }
    ScriptLabel* l = new ScriptLabel;
    int len = (int)strlen(name);
    if (len > SCRIPT_LABEL_NAME_SIZE - 1) len = SCRIPT_LABEL_NAME_SIZE - 1;
    l->pName = CopyName(name, len);
    l->pCommand = command;
    l->pScript = this;
    l->pNext = pLabels;
    pLabels = l;
    // (A name cut to the longest a label keeps is indexed as it is kept.)
    if (indexed) m->IndexLabel(l, l->pName[len] == name[len] ? hash : QVUtil_StringHash(l->pName, 0));
    return l;
}

// Walks the list in a loop and goes deeper only for commands nested in parameters, so a long
// script does not use up the stack. The next pointer is read before the command is deleted.
void ScriptManager::DestroyCommand(ScriptCommand* cmd) {
    while (cmd) {
        ScriptCommand* next = cmd->pNext;
        // A statement dropped while compiling takes its labels' command with it.
        if (pCurrentScript)
            for (ScriptLabel* l = pCurrentScript->pLabels; l; l = l->pNext)
                if (l->pCommand == cmd) l->pCommand = nullptr;
        for (int i = 0; i < cmd->paramCount; i++)
            if (cmd->pParams[i].type == SPT_Command) DestroyCommand(cmd->pParams[i].pCommand);
        delete cmd;  // its parameters share its block
        cmd = next;
    }
}

void ScriptManager::DestroyScript(Script* script) {
    if (!script) return;
    // Pooled instances running this script are freed first, so that none of them steps into
    // deleted commands. Instances made by NewInstance are not in this array.
    for (int i = 0; i < instanceCount; i++)
        if (ppInstances[i]->pScript == script) ppInstances[i]->Reset(nullptr, nullptr, nullptr, nullptr);
    ScriptLabel* l = script->pLabels;
    while (l) {
        ScriptLabel* next = l->pNext;
        QVH_FREE(l->pName, __FILE__, __LINE__);
        delete l;
        l = next;
    }
    DestroyCommand(script->pCommand);
    delete script;
}

// For a script that may be destroying itself: instances running it are only flagged, and the last
// one to finish destroys it in ScriptInstance::Update. With none running it is destroyed at once.
void ScriptManager::DestroyScriptDeferred(Script* script) {
    if (!script) return;
    bool running = false;
    for (int i = 0; i < instanceCount; i++) {
        if (ppInstances[i]->pScript == script) {
            ppInstances[i]->bDestroyDeferred = true;
            running = true;
        }
    }
    if (!running) DestroyScript(script);
}

bool ScriptManager::IsScriptRunning(Script* script) const {
    if (!script) return false;
    for (int i = 0; i < instanceCount; i++)
        if (ppInstances[i]->pScript == script) return true;
    return false;
}

// ---------------------------------------------------------------------------
// The instance pool

void ScriptManager::RegisterInstances(ScriptInstance** instances, int count, int size) {
    ppInstances = instances;
    instanceCount = count;
    instanceSize = size;
    for (int i = 0; i < count; i++) {
        instances[i]->pScript = nullptr;
        instances[i]->pScriptManager = this;
    }
}

// Takes the first free instance and returns null when all are busy or the script failed to
// compile. The caller still has to set the entity, property and input.
ScriptInstance* ScriptManager::CreateInstance(Script* script) {
    if (script && script->bCompileError) return nullptr;
    for (int i = 0; i < instanceCount; i++) {
        ScriptInstance* inst = ppInstances[i];
        if (inst->pScript) continue;
        inst->Reset(script, nullptr, nullptr, nullptr);
        // Incremented before use, so the first ID after Init is 1; -1 means none yet.
        inst->executionID = ++executionID;
        return inst;
    }
    return nullptr;
}

bool ScriptManager::Execute(ScriptInstance* inst, ScriptParam* pReturnCode, int) {
    if (inst->pScript && inst->pScript->bCompileError) {
        inst->pScript = nullptr;
        inst->pExecuteCmd = nullptr;
        return false;
    }
    ScriptParam local;
    inst->pExecuteCmd = inst->pScript ? inst->pScript->pCommand : nullptr;
    inst->executionID = ++executionID;
    // Runs at once with no time added, up to the first command that waits; Update carries on from
    // there. True means the script is still unfinished. The local takes the result when the caller
    // wants none.
    return inst->Update(0.0f, pReturnCode ? pReturnCode : &local);
}

Script* ScriptManager::Compile(const char* text) {
    if (!text || !*text || !pInstance) return nullptr;
    return pInstance->CreateScriptFromString(text);
}

void ScriptManager::Destroy(Script** pp) {
    // The caller's pointer is cleared afterwards, so calling again does nothing.
    if (*pp && pInstance) pInstance->DestroyScript(*pp);
    *pp = nullptr;
}

void ScriptManager::DestroyDeferred(Script** pp) {
    if (*pp && pInstance) pInstance->DestroyScriptDeferred(*pp);
    *pp = nullptr;
}

// The instance comes from the heap and not from the pool, so Update does not step it and the
// caller must do so and delete it.
ScriptInstance* ScriptManager::NewInstance(Script* script, GameEntity* entity, Property* property) {
    if (!script || script->bCompileError) return nullptr;
    ScriptInstance* inst = new ScriptInstance;
    inst->Reset(script, entity, property, nullptr);
    return inst;
}

void ScriptManager::Run(Script* script, GameEntity* entity, Property* property, GameInput* input,
                        QVInputDevices device, ScriptParam* pReturnCode, int filter) {
    ScriptManager* m = pInstance;
    if (!script || !m) return;
    ScriptInstance* inst = m->CreateInstance(script);
    if (!inst) return;
    // Set after CreateInstance, whose reset clears these fields, and before Execute, which runs
    // the first commands straight away. When no instance is free the script is simply not run.
    inst->pEntity = entity;
    inst->pProperty = property;
    inst->pInput = input;
    inst->inputDevice = device;
    m->Execute(inst, pReturnCode, filter);
}

// The game steps scripts through GameScript::Update with the frame time.
void ScriptManager::Update() {}

void ScriptManager::Update(float fTimeDelta) {
    if (bGamePaused) return;
    for (int i = 0; i < instanceCount; i++) {
        ScriptInstance* inst = ppInstances[i];
        // Skips free instances and those with no command left to run.
        if (!inst->pScript || !inst->pExecuteCmd) continue;
        ScriptParam scratch;
        inst->Update(fTimeDelta, &scratch);
    }
}
