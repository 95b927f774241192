#pragma once
// The game's face of the script language: the game's parameter types and
// commands, the pool of 64 instances, the variable "LowGravity", and the
// calls to compile, run and destroy scripts.
#include "game/AI/TeamData.h"  // TargetedPriorityTypes
#include "game/Script/Language/ScriptManager.h"

#define GAMESCRIPT_POOL_SIZE 64

enum GameScriptParamTypeIndex {
    SPT_TargetedPriority = 8,
    SPT_EffectType = 9,
};

// The entity of a player slot (null without the player manager or a player
// there), as the script commands name players.
GameEntity* GameScript_PlayerEntity(int slot);

class GameScript : public GameModule, public QVHeapObject, public Singleton<GameScript> {
public:
    GameEntity* m_pThisEntity = nullptr;

    GameScript();
    void Init() override;
    void Deinit() override;
    void Update() override;

    // Null for a null or empty text.
    static Script* Create(const char* text);
    static void Destroy(Script** ppCompiledScript);
    static void DestroyDeferred(Script** ppCompiledScript);
    // Runs the script on a pooled instance at once; what waits goes on in
    // later frames. Nothing happens when all 64 instances are busy or the
    // script failed to compile.
    void Execute(Script* pScript, int a_consoleLogFilter, ScriptParam* a_pReturnCode, GameEntity* a_pEntity,
                 Property* a_pProperty, GameInput* a_pInput, QVInputDevices a_inputDevice);
    // A private instance its owner steps and frees; null for a script that
    // failed to compile.
    static ScriptInstance* CreateInstance(Script* pCompiledScript, GameEntity* pEntity, Property* pProperty);
    static void DestroyInstance(ScriptInstance** pInstance);
};

// Compiles a text, runs it once and destroys it when nothing runs it any more.
void GameScript_ConsoleCallback(const char* text);

// The language's conversion of a number or a name ("this", "Player1",
// "Player2", "ActivePlayer") to an entity, and its sub-object commands,
// registered by Init: they reach into the entities.
int ScriptParamTypeResolver_string2entity(ScriptInstance*, const ScriptParam*, ScriptParam*);
void GameScript_RegisterEntityBuiltins(ScriptManager* m);

int ScriptParamTypeResolver_string2targetedpriority(ScriptInstance*, const ScriptParam*, ScriptParam*);
int ScriptParamTypeResolver_String2EffectType(ScriptInstance*, const ScriptParam*, ScriptParam*);

// The game's command table (113 rows and an end row).
extern ScriptCommandDescriptor_Init scriptCommands[];
