#pragma once
// The AI's brain of an actor: every actor has one, and it is the active
// brain until a player takes the actor over. Its decisions come with the AI;
// until then it answers as an idle brain.
#include "game/Entities/Brains/IBrain.h"
#include "qv/core/QVHeap.h"

class AIBrainData;
class NodeGraph;

class AIBrain : public IBrain, public QVHeapObject {
public:
    Actor* pActor = nullptr;
    AIBrainData* pData = nullptr;  // the brain record of the actor's instance record; not owned
    bool bEnabled = true;
    QVVector3 vJumpPos;  // where the AI wants its actor to jump; zero for none

    // Build and free the AI action table.
    static void CreateActionTable();
    static void DestroyActionTable();

    // The type id of the running AI action; -1 when none runs.
    int GetCurrentActionType();

    void SetActor(Actor* actor) override;
    void Init(Actor* actor) override;
    void Resolve() override;
    void Reset() override;
    void Update() override;
    void DebugDraw() override;
    bool PeekPressed(GameInputAction a) override;
    bool PopPressed(GameInputAction a) override;
    void ClearPressed(GameInputAction a) override;
    float GetState(GameInputAction a) override;
    float GetPrevState(GameInputAction a) override;
    bool Pressed(GameInputAction a) override;
    bool Released(GameInputAction a) override;
    bool Held(GameInputAction a) override;
    void ClearInput() override;
    QVVector3 GetMoveDirection() override;
    QVVector3 GetFaceDirection() override;
    float GetMoveMagnitude() override;
    void SetMoveDirection(const QVVector3& v) override;
    void SetFaceDirection(const QVVector3& v) override;
    void SetAbsoluteDirection(const QVVector3& v) override;
    GameEntity* GetTarget() override;
    // Sets (or, with null, clears) the entity the brain attacks.
    void SetTarget(GameEntity* target);
    bool IsPlayerBrain() override;
    bool IsNetworkBrain() override;
    bool CanTargetDestructibles() override;
    bool CanFireWhileMoving() override;
    void Disable() override;
    void Enable() override;
    bool IsEnabled() override;
    void Alert(bool on) override;
    bool IsAlert() override;
    float GetThrust() override;
    float GetDesiredThrust() override;
    void Deinit();
    // The brain's step while its actor is a mount another actor drives.
    void UpdateWhileMounted();
    // The flag word of the path link being followed; 0 without a path.
    int GetCurrentLinkFlags();
    NodeGraph* pNodeGraph = nullptr;  // the graph the brain navigates over; not owned
    void SetNodeGraph(NodeGraph* graph) { pNodeGraph = graph; }
    NodeGraph* GetNodeGraph();
    // The position of the brain's actor.
    virtual QVVector3 GetPos() const;
    // Hands a scripted custom attack to the current goal when its kind has one.
    void DoCustomAttack();
    // Remembers the attacker; with bTeam, every active team mate's AI brain does too.
    void SetCurrentAttacker(GameEntity* attacker, bool bTeam);
};
