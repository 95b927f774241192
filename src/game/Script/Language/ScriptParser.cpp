// Compiling script text: the tokeniser and the parser of command lists.
#include <cstring>
#include <new>

#include "game/Script/Language/ScriptManager.h"
#include "qv/core/QVString.h"

// ---------------------------------------------------------------------------
// The tokeniser

namespace {
const char kDoubleQuoteWord[] = "QV_DOUBLE_QUOTE";
const int kDoubleQuoteLen = 15;

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsQuoteAt(const char* p) {
    return *p == '"' || (*p == 'Q' && strncmp(p, kDoubleQuoteWord, kDoubleQuoteLen) == 0);
}
}  // namespace

SEStringTokeniser::SEStringTokeniser(const char* text)
    : pString(text), pNextChar(text), bFinished(false), bQuoted(false), bAllowNegative(false), tokenLength(0) {
    token[0] = 0;
}

bool SEStringTokeniser::NextToken() {
    bQuoted = false;
    tokenLength = 0;
    const char* p = pNextChar;
    // Characters past the buffer are read but not kept.
    auto put = [&](char c) {
        if (tokenLength < SCRIPT_TOKEN_SIZE - 1) token[tokenLength++] = c;
    };
    while (*p == ' ' || *p == '\t') {
        // A sign joins a number only where it cannot be an operator: after a blank, an opening
        // bracket, a closing bracket or a statement end (the last three are set at the bottom).
        // Later in a script, b -1 gives b and -1, while b-1 gives b, - and 1.
        bAllowNegative = true;
        p++;
    }
    if (*p == 0) {
        token[0] = 0;
        bFinished = true;
        pNextChar = p;
        return false;
    }
    if (IsQuoteAt(p)) {
        p += (*p == '"') ? 1 : kDoubleQuoteLen;
        while (*p && !IsQuoteAt(p)) put(*p++);
        if (*p) p += (*p == '"') ? 1 : kDoubleQuoteLen;
        bQuoted = true;
    } else if (*p == '\r' || *p == '\n') {
        put(';');
        p++;
    } else if (p[0] == '\\' && (p[1] == 'n' || p[1] == 'r')) {
        token[0] = ';';
        token[1] = 0;
        p += 2;
        pNextChar = p;
        bAllowNegative = true;
        return true;
    } else if (p[0] == '/' && p[1] == '/') {
        put(';');
        while (*p && *p != '\r' && *p != '\n') p++;
        while (*p == '\r' || *p == '\n') p++;
    } else if (IsWordChar(*p) || *p == ':') {
        while (*p) {
            if (*p == ':') {
                // The colon stays on the word and ends it, which is how ParseList knows a label:
                // loop:Foo gives loop: and then Foo.
                put(*p++);
                break;
            }
            if (!IsWordChar(*p)) break;
            put(*p++);
        }
    } else if ((*p == '+' || *p == '-') && IsDigit(p[1])) {
        put(*p++);
        if (bAllowNegative) {
            bAllowNegative = false;
            while (IsDigit(*p) || *p == '.') put(*p++);
        }
    } else {
        put(*p++);
    }
    token[tokenLength] = 0;
    pNextChar = p;
    bAllowNegative = strcmp(token, "(") == 0 || token[0] == ')' || token[0] == ';';
    return true;
}

// ---------------------------------------------------------------------------
// The parser

namespace {

// Recursive descent with one token of look-ahead: each parsing method starts at tok->token as the
// first unused token and leaves the first one it did not use. ParseList calls ParseCommand for
// each statement, and ReadParam goes back to ParseList for brackets. A returned command belongs to
// the caller.
struct Parser {
    ScriptManager* m;
    SEStringTokeniser* tok;
    const char* text;

    bool Is(const char* s) const { return strcmp(tok->token, s) == 0; }
    bool AtStatementEnd() const { return tok->bFinished || Is(")") || Is(";"); }
    void Next() {
        if (!tok->NextToken()) tok->bFinished = true;
    }
    ScriptCommandDescriptor* CommandAt() const { return tok->bQuoted ? nullptr : m->FindCommand(tok->token); }

    // Only command parameters are destroyed: strings come from the manager's GetString and
    // variables from FindVariable, and the parser owns neither.
    void FreeParams(ScriptParam* params, int n) {
        for (int i = 0; i < n; i++)
            if (params[i].type == SPT_Command) m->DestroyCommand(params[i].pCommand);
    }

    ScriptCommand* ParseList();
    ScriptCommand* ParseCommand(const ScriptParam* first);
    int ReadParam(ScriptParam* out);
    bool Convert(ScriptCommandDescriptor* d, ScriptParam* params, int n);
};

// Links statements through pNext until the text ends or a closing bracket comes, which is left
// unread for ReadParam or CreateScriptFromString to check. Null can mean a failure or just an
// empty list.
ScriptCommand* Parser::ParseList() {
    ScriptCommand* head = nullptr;
    ScriptCommand* tail = nullptr;
    // The list has no back links, so the statement before the tail is remembered for unlinking the
    // tail when an infix command takes it.
    ScriptCommand* beforeTail = nullptr;
    char pending[SCRIPT_LABEL_NAME_SIZE];
    bool hasPending = false;
    for (;;) {
        while (!tok->bFinished && Is(";")) Next();
        if (tok->bFinished || Is(")")) break;
        const int len = (int)strlen(tok->token);
        if (!tok->bQuoted && len > 0 && tok->token[len - 1] == ':') {
            int n = len - 1 < SCRIPT_LABEL_NAME_SIZE - 1 ? len - 1 : SCRIPT_LABEL_NAME_SIZE - 1;
            memcpy(pending, tok->token, n);
            pending[n] = 0;
            hasPending = true;
            Next();
            continue;
        }
        // Errors are told at the line where their statement starts.
        m->statementOffset = (int)(tok->pNextChar - tok->pString) - (int)strlen(tok->token);
        ScriptCommand* cmd = ParseCommand(nullptr);
        if (cmd) {
            if (tail) tail->pNext = cmd;
            else head = cmd;
            beforeTail = tail;
            tail = cmd;
        }
        // An infix command after a statement takes that statement as its first parameter.
        while (cmd && !tok->bFinished && !Is(";") && !Is(")")) {
            // Infix commands group from the left, without precedence: when both take two
            // parameters, 1 + 2 * 3 becomes (1 + 2) * 3.
            ScriptCommandDescriptor* d = CommandAt();
            if (!d || !(d->flags & SCD_INFIX)) break;
            ScriptParam first;
            first.SetPtr(SPT_Command, tail);
            // The statement must leave the list before it is handed over. ParseCommand destroys
            // its parameters on failure, so a statement still linked here could be destroyed a
            // second time with the list.
            if (beforeTail) beforeTail->pNext = nullptr;
            else head = nullptr;
            tail = nullptr;
            ScriptCommand* infix = ParseCommand(&first);
            if (infix) {
                if (beforeTail) beforeTail->pNext = infix;
                else head = infix;
                tail = infix;
            } else {
                tail = beforeTail;
                // Null ends the loop and keeps the pending label. After a success cmd still points
                // at the wrapped statement, and tail is the one to use.
                cmd = nullptr;
            }
        }
        // The label names the finished statement (an infix step may have
        // wrapped it); a statement that failed leaves it for the next one.
        if (cmd && hasPending) {
            m->pCurrentScript->CreateLabel(pending, tail);
            hasPending = false;
        }
        if (!tok->bFinished && !Is(";") && !Is(")")) {
            m->RaiseError(Str_Printf("Unexpected Token %s in script %s", tok->token, text));
            m->DestroyCommand(head);
            return nullptr;
        }
        while (!tok->bFinished && Is(";")) Next();
        if (tok->bFinished) break;
    }
    return head;
}

// 1 success, 0 failure reported as a bad token, -1 failure already reported.
int Parser::ReadParam(ScriptParam* out) {
    if (!Is("(")) {
        const char* s = m->GetString(tok->token);
        if (!s) {
            m->RaiseError(Str_Printf("String pool full (%d bytes) in script %s", SCRIPT_STRING_POOL_SIZE, text));
            return -1;
        }
        out->SetString(s);
        Next();
        return 1;
    }
    // Bounds the recursion, so deeply bracketed text ends in an error before it uses up the stack.
    // Nested commands share this counter.
    if (m->nesting >= SCRIPT_MAX_NESTING) {
        m->RaiseError(Str_Printf("Parentheses nested deeper than %d in script %s", SCRIPT_MAX_NESTING, text));
        return -1;
    }
    m->nesting++;
    Next();
    ScriptCommand* list = ParseList();
    m->nesting--;
    if (!list) return 0;
    if (tok->bFinished || !Is(")")) {
        m->RaiseError(Str_Printf("Expected ')' when parsing command %s in script %s",
                                 list->pCommandDesc->pDefinitionString, text));
        m->DestroyCommand(list);
        return 0;
    }
    Next();
    out->SetPtr(SPT_Command, list);
    return 1;
}

// Gathers parameters in a local array until the command is full or the statement ends, then copies
// them behind a new command. `first` is an operand already parsed; this call owns it from the
// start, and `fail` destroys it with the rest.
ScriptCommand* Parser::ParseCommand(const ScriptParam* first) {
    ScriptParam params[SCRIPT_MAX_PARAMS];
    int n = 0;
    ScriptCommandDescriptor* desc = nullptr;
    if (first) params[n++] = *first;
    auto fail = [&](const char* message) -> ScriptCommand* {
        if (message) m->RaiseError(message);
        FreeParams(params, n);
        return nullptr;
    };
    while (!AtStatementEnd()) {
        ScriptCommandDescriptor* d = CommandAt();
        if (d) {
            const bool infix = (d->flags & SCD_INFIX) != 0;
            // An infix command becomes this call's own command only with exactly one operand
            // before it: in 3 + 4, the 3 is already params[0] when + is met.
            if (!desc && (!infix || n == 1)) {
                desc = d;
                Next();
            } else if (infix) {
                if (n == 0)
                    return fail(Str_Printf("No preceding params available for infix command %s in script '%s'",
                                           d->pDefinitionString, text));
                // Only the last parameter goes to the infix command: if Foo and + take two
                // parameters each, Foo 1 + 2 5 becomes Foo (1 + 2) 5. Lowering n passes on
                // ownership, so a failure in the inner call does not free the operand twice.
                ScriptParam last = params[--n];
                ScriptCommand* sub = ParseCommand(&last);
                if (!sub) return fail(nullptr);
                params[n++].SetPtr(SPT_Command, sub);
            } else {
                if (m->nesting >= SCRIPT_MAX_NESTING)
                    return fail(Str_Printf("Commands nested deeper than %d in script %s", SCRIPT_MAX_NESTING, text));
                m->nesting++;
                ScriptCommand* nested = ParseCommand(nullptr);
                m->nesting--;
                if (!nested) return fail(nullptr);
                params[n++].SetPtr(SPT_Command, nested);
            }
        } else if (ScriptVariable* v = tok->bQuoted ? nullptr : m->FindVariable(tok->token)) {
            params[n++].SetPtr(SPT_Variable, v);
            Next();
        } else {
            const int r = ReadParam(&params[n]);
            if (r <= 0) {
                if (r == 0) m->RaiseError(Str_Printf("Bad token '%s' in script %s", tok->token, text));
                return fail(nullptr);
            }
            n++;
        }
        if (desc) {
            // Tested before the check for a full command, so a command holds at most
            // SCRIPT_MAX_PARAMS - 1 parameters and params[n] stays in range on the next pass.
            if (n >= SCRIPT_MAX_PARAMS)
                return fail(Str_Printf("Maximum param count (%d) exceeded for command (%s) in script %s",
                                       SCRIPT_MAX_PARAMS, desc->pDefinitionString, text));
            // A command of fixed size stops once it is full and leaves the rest to its caller. So
            // a two-parameter Foo turns Foo 5 1 + 2 into (Foo 5 1) + 2, through the infix loop in
            // ParseList. A repeating command reads on to the end of the statement.
            if (desc->repeatTrailingParams == 0 && n == desc->paramCount) break;
        } else if (n >= 2) {
            return fail(Str_Printf("No command found in parameter list - maybe a typo?  script '%s'", text));
        }
    }
    if (!desc) return fail(Str_Printf("Command not found! in script %s", text));
    if (n < desc->minParamCount)
        return fail(Str_Printf("Not enough params for command (%s) in script %s", desc->pDefinitionString, text));
    // Reached when an operand stands before a command that takes none: in 3 Foo, n is already 1
    // and never equals 0, so the loop above did not stop.
    if (desc->repeatTrailingParams == 0 && n > desc->paramCount)
        return fail(Str_Printf("Error: script (%s) - too many params for command %s", text, desc->pDefinitionString));
    if (!Convert(desc, params, n)) return fail(nullptr);
    // The parameters live right behind the command, in the same block (the
    // evaluator reads them together).
    void* block = ScriptCommand::operator new(sizeof(ScriptCommand) + sizeof(ScriptParam) * n);
    ScriptCommand* cmd = new (block) ScriptCommand;
    cmd->pCommandDesc = desc;
    cmd->paramCount = n;
    cmd->kind = ScriptBuiltins_Kind(desc->pFunc);
    cmd->bSuspendExecution = desc->bSuspendExecution;
    cmd->pFunc = desc->pFunc;
    if (n) {
        cmd->pParams = reinterpret_cast<ScriptParam*>(cmd + 1);
        // The copies now own any nested commands, so the local array must not be freed after this.
        memcpy((void*)cmd->pParams, params, sizeof(ScriptParam) * n);
    }
    ScriptCommand_FindOperandForms(cmd);
    return cmd;
}

// Converts at compile time what it can and leaves the rest to evaluation. ParseCommand must
// already have refused surplus parameters for commands without repetition, or `rep` would be a
// zero divisor.
bool Parser::Convert(ScriptCommandDescriptor* d, ScriptParam* params, int n) {
    for (int i = 0; i < n; i++) {
        int j = i;
        if (j >= d->paramCount) {
            const int rep = d->repeatTrailingParams;
            // Surplus parameters cycle through the last `rep` types: with paramCount 3 and rep 2,
            // i = 3, 4, 5 give j = 1, 2, 1.
            j = d->paramCount - rep + (i - d->paramCount) % rep;
        }
        int want = d->paramTypes[j];
        if (want == -1) {
            want = SPT_Float;
            if (i > 0 && params[i - 1].type == SPT_Variable && params[i - 1].pPtr)
                want = ((ScriptVariable*)params[i - 1].pPtr)->value.type;
        }
        ScriptParam& p = params[i];
        if (want == SPT_Void || want == SPT_String || want == SPT_Command || p.type == SPT_Command ||
            p.type == SPT_Variable || p.type == want)
            continue;
        ScriptParamTypeResolver* st = m->pStaticResolverTable[p.type][want];
        ScriptParamTypeResolver* dy = m->pDynamicResolverTable[p.type][want];
        // The message holds the whole text: it is made only when raised.
        auto noWay = [&] {
            m->RaiseError(Str_Printf("Error: script (%s) - No static or dynamic way to convert type from %s to %s",
                                     text, m->GetTypeName(p.type), m->GetTypeName(want)));
        };
        if (st) {
            ScriptParam out;
            // There is no instance at compile time, hence the null. If this fails but a dynamic
            // conversion exists, the parameter stays unconverted for run time.
            if (st->pFunc(nullptr, &p, &out)) p = out;
            else if (!dy) noWay();
        } else if (!dy) {
            noWay();
            return false;
        }
    }
    return true;
}

}  // namespace

void ScriptManager::RaiseError(const char* message) {
    pError = message;
    if (pErrorCallback) {
        pErrorCallback(message, statementOffset < 0 ? 0 : statementOffset, pErrorUser);
    }
}

Script* ScriptManager::CreateScriptFromString(const char* pScriptString) {
    pError = nullptr;
    Script* script = new Script;
    script->pString = pScriptString;
    if (!pScriptString) return script;
    SEStringTokeniser tok(pScriptString);
    if (!tok.NextToken()) tok.bFinished = true;
    tok.bAllowNegative = true;
    pCurrentScript = script;
    pTokeniser = &tok;
    nesting = 0;
    statementOffset = 0;
    Parser parser{this, &tok, pScriptString};
    script->pCommand = parser.ParseList();
    // A stray ")" at the top level ends nothing: the rest of the text is skipped with a message.
    if (!tok.bFinished && strcmp(tok.token, ")") == 0)
        RaiseError(Str_Printf("Unexpected Token %s in script %s", tok.token, pScriptString));
    // tok lives in this stack frame, so the manager must not keep its address after the return.
    pTokeniser = nullptr;
    pCurrentScript = nullptr;
    FreeLabelIndex();
    script->bCompileError = pError != nullptr;
    return script;
}
