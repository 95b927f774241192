#pragma once
// What the folders below the script language ask of it: compile a text, free
// a compiled script, and run one for an entity (AI goals, actors' death
// scripts, camera overrides). The game's script module answers and registers
// itself when it is built; without it nothing compiles and nothing runs.
struct Script;
class GameEntity;

class ScriptRunner {
public:
    static ScriptRunner* Current() { return pCurrent; }

    // Null for a null or empty text.
    virtual Script* Compile(const char* text) = 0;
    // Frees the script (none: nothing) and clears the pointer.
    virtual void Free(Script** script) = 0;
    // Runs the script (none: nothing) once with `self` as its entity.
    virtual void Run(Script* script, GameEntity* self) = 0;

protected:
    ScriptRunner() = default;
    ~ScriptRunner() {
        if (pCurrent == this) pCurrent = nullptr;
    }
    static inline ScriptRunner* pCurrent = nullptr;
};

// The calls through the current runner. Without one nothing compiles (null),
// nothing runs, and a script to free is only forgotten.
inline Script* ScriptRunner_Compile(const char* text) {
    ScriptRunner* r = ScriptRunner::Current();
    return r && text ? r->Compile(text) : nullptr;
}
inline void ScriptRunner_Free(Script** script) {
    if (ScriptRunner* r = ScriptRunner::Current()) r->Free(script);
    *script = nullptr;
}
inline void ScriptRunner_Run(Script* script, GameEntity* self) {
    ScriptRunner* r = ScriptRunner::Current();
    if (r && script) r->Run(script, self);
}
