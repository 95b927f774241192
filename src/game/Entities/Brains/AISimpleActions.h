#pragma once
// The small actions a brain starts for single jobs: waiting, an emote, an
// interaction, the alert reaction, one kind of secondary fire, and the squad
// move (the move action aimed at the actor's place in its squad).
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Tools/GameEntityHandle.h"

class AIAction_Wait : public AIAction {
public:
    float m_fWaitTime = 0.0f;  // seconds left; -1 waits forever

    AIAction_Wait(AIBrain* brain, AIMoveObject* = nullptr) : AIAction(AIACTION_Wait, brain) {}
    void SetWaitTime(float t) { m_fWaitTime = t; }
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
};

class AIAction_Emote : public AIAction {
public:
    const char* m_pEmoteAnimName = nullptr;  // not owned
    GameEntityHandle m_hTarget;
    float m_fDuration = 0.0f;

    AIAction_Emote(AIBrain* brain, AIMoveObject* = nullptr) : AIAction(AIACTION_Emote, brain) {}
    bool Reset() override;
    // Also makes the target the brain's target.
    void SetParameters(const char* anim, GameEntity* target, float duration);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
};

class AIAction_Interact : public AIAction {
public:
    GameEntity* m_pTarget = nullptr;

    AIAction_Interact(AIBrain* brain, AIMoveObject* = nullptr) : AIAction(AIACTION_Interact, brain) {}
    bool Reset() override;
    void SetTarget(GameEntity* target) { m_pTarget = target; }
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
};

class AIAction_UseWeapon : public AIAction {
public:
    ItemType m_weaponID = ItemType_None;
    GameEntity* m_pTarget = nullptr;

    AIAction_UseWeapon(AIBrain* brain, AIMoveObject* = nullptr) : AIAction(AIACTION_UseWeapon, brain) {}
    bool Reset() override;
    // "rocket", "minigun", "grenade" or "lightning" (case ignored); any other
    // name keeps the type of the previous use.
    void SetParameters(const char* weapon, GameEntity* target);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
};

// The actor's alert state; fails for an actor whose kind cannot be alerted.
class AIAction_Alert : public AIAction {
public:
    AIAction_Alert(AIBrain* brain, AIMoveObject* = nullptr) : AIAction(AIACTION_Alert, brain) {}
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    // Goal interrupts wait for the alert to end.
    bool IsInterruptable() const override { return false; }
};

class AIAction_SquadMove : public AIAction_Move {
public:
    using AIAction_Move::AIAction_Move;
    virtual void State_MoveDirectlyToTarget_Enter() {}
    virtual void State_MoveDirectlyToTarget_Exit() {}
    virtual void State_MoveDirectlyToTarget_Update() {}
    virtual void State_MoveToNodeClosestToTarget_Enter() {}
    virtual void State_MoveToNodeClosestToTarget_Update() {}
    virtual void State_MoveToNodeClosestToTarget_Exit() {}
};
