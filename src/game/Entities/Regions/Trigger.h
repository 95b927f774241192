#pragma once
// Triggers: a region that watches one or two named targets, or the players,
// and runs a script when the watched targets come in and another when they
// leave. Plane triggers: an oriented box that raises "onEnter" when a player
// comes in and "onPosExit" / "onNegExit" when both players have left it
// through its front or its back face.
#include "game/Entities/Regions/RegionHelper.h"
#include "qv/math/QVPlane.h"

class Script;

// Which targets a trigger counts.
enum TriggerTargetType {
    TTT_Both = 0,
    TTT_Either = 1,
    TTT_Target1 = 2,
    TTT_Target2 = 3,
    TTT_EitherLocked = 4,
    TTT_PlayersAll = 5,
    TTT_PlayersAny = 6,
};
extern const EnumReflect TriggerTargetTypeTable[];
extern const int TriggerTargetTypeFlags;

enum TriggerFlags : unsigned int {
    TBF_Enable = 0x1,             // the trigger watches
    TBF_DisableEvents = 0x2,      // no script is run
    TBF_TriggerOnce = 0x4,        // each script runs at most once
    TBF_InZone = 0x8,             // the watched condition held at the last check
    TBF_WasInZone = 0x10,         // an entry was reported and no exit yet
    TBF_EnterTransition = 0x20,   // an entry was reported in this update
    TBF_ExitTransition = 0x40,    // an exit was reported in this update
    TBF_EnterTriggered = 0x80,    // the entry script has run (with TBF_TriggerOnce)
    TBF_ExitTriggered = 0x100,    // the exit script has run (with TBF_TriggerOnce)
    TBF_ForwardTriggered = 0x200,
    TBF_BackwardTriggered = 0x400,
    TBF_Player = 0x800,           // a target name begins with "Player"
    TBF_SpawnPoint = 0x1000,      // a target is a spawn point
};
extern const EnumReflect TriggerFlagsTable[];
extern const int TriggerFlagsFlags;

#define TRIGGERREFLECT_FIELDS(X)                                          \
    X(RECORD, region, _, RegionReflect, _)                                \
    X(STR, pTarget1Name, _, _, _)                                         \
    X(STR, pTarget2Name, _, _, _)                                         \
    X(ENUM, iType, TTT_Both, TriggerTargetType, _)                        \
    X(FLAGS, iTriggerFlags, (TBF_Enable | TBF_TriggerOnce), TriggerFlags, _) \
    X(STR, pScriptOnEnter, _, _, _)                                       \
    X(STR, pScriptOnExit, _, _, _)
class TriggerReflect : public GameEntityReflect {
public:
    TRIGGERREFLECT_FIELDS(REFLECT_FIELD)
    Script* pCompiledScriptOnEnter = nullptr;  // owned by the trigger
    Script* pCompiledScriptOnExit = nullptr;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class Trigger : public GameEntity {
public:
    GameEntityHandle hTarget1, hTarget2;
    GameEntityHandle hLockedTarget;  // the target TTT_EitherLocked holds
    GameEntityHandle hTarget;        // the target of the current entry
    unsigned int iTargetFlags = 0;
    int m_netFlags = 0;
    bool m_scriptPlaying = false;

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    // MSG_Enable switches the trigger on and goes on; MSG_Disable switches it off and stops.
    void Message(QVMessage* msg) override;

    TriggerReflect* Record() const { return static_cast<TriggerReflect*>(pReflect); }
    bool IsTargetWithin(GameEntity* entity);

private:
    bool CheckForEvent(bool inside, bool outside, GameEntity* target);
    void Enter(GameEntity* target);
    void CheckForEitherEvent(GameEntity* t1, GameEntity* t2);
    void CheckForEitherLockedEvent(GameEntity* t1, GameEntity* t2);
    void CheckForPlayerEvent(bool all);
    void RunScript(Script* script);
    // Resolves a target by name; marks the record for players and spawn points.
    void ResolveTarget(GameEntityHandle& h, const char* name, bool markPlayer);
};

#define PLANETRIGGERREFLECT_FIELDS(X) X(RECORD, boxData, _, BoxData, _)
REFLECT_RECORD_CLASS_BASE(PlaneTriggerReflect, PLANETRIGGERREFLECT_FIELDS, GameEntityReflect)

class PlaneTrigger : public GameEntity {
public:
    QVPlane m_positiveZAxis;  // the front face, normal along the box's local +z
    QVPlane m_negativeZAxis;  // the back face, normal along local -z
    // Per player slot: 0x8 has been inside, 0x2 left by the front, 0x4 left
    // by the back; bit 0x1 of the first word: some player is inside.
    unsigned int m_flags[2] = {0, 0};

    bool CreateReflect() override;
    void LoadDone() override;
    void Update() override;

    PlaneTriggerReflect* Record() const { return static_cast<PlaneTriggerReflect*>(pReflect); }
};
