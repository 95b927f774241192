#pragma once
// The AI's attack action: the way every computer-controlled fighter engages
// its target. It closes in, chooses between ranged fire and melee from its
// weapon and the distance, presses the attacks the actor states read from
// the brain, retreats to a team mate when it cannot fight on and dodges a
// boss's heavy hits. Guard, cover and robot actions drive it as a sub-action.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class AIAction_Attack : public AIAction {
public:
    // Rows of s_states.
    enum AttackState {
        STATE_MoveToTarget = 0,
        STATE_MeleeAttack = 1,
        STATE_RangedAttack = 2,
        STATE_Retreat = 3,
        STATE_Avoid = 4,
        STATE_WildFire = 5,
        STATE_Rail = 6,
        STATE_Count = 7,
    };

    // The machine lives in the action, beside its pointer: every frame of a
    // fighter asks its state.
    StateMachine<AIAction_Attack> m_sm;
    StateMachine<AIAction_Attack>* m_pSM = &m_sm;
    QVVector3 m_vTargetDir;                 // horizontal unit direction to the target
    float m_fTargetDistance = 0.0f;         // horizontal distance to the target
    float m_fTime = 0.0f;                   // time limit in seconds; 0: none
    bool m_bHoldPosition = false;           // fight from where it stands
    float m_weaponSelectionTimer = 0.0f;    // to the next ranged weapon choice
    int m_requestedState;                   // actor state asked for each frame; -1 none
    bool m_doneAttackEvent = false;         // "Attack" raised (once per instance)
    bool m_doneAlertEvent = false;          // "Alert" raised (once per instance)
    float m_fMeleePauseTime = -1.0f;        // to when melee may start; negative: none pending
    float m_fForcePushTimer = 0.0f;         // to the next force push during melee
    float m_fDamageRecieved = 0.0f;         // health (and force) lost since the last dodge
    float m_fLastHealthValue = 0.0f;        // health (and force) at the last check
    bool m_bWildFire = false;               // fire at nothing while running about
    float m_fWildFireTimer = 0.0f;          // to the next change of running direction
    AIMoveObject* m_pMove;                  // the brain's, not owned

    static const StateMachine<AIAction_Attack>::State s_states[STATE_Count];

    AIAction_Attack(AIBrain* brain, AIMoveObject* move);
    // Not copied: m_pSM points into the action itself.
    AIAction_Attack(const AIAction_Attack&) = delete;
    AIAction_Attack& operator=(const AIAction_Attack&) = delete;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override {}
    bool GetMovePos(QVVector3& out) const override;

    // The melee state's handlers: a derived fighter replaces them (the
    // state table calls them through the virtual slots).
    virtual void State_MeleeAttack_Enter() {}
    virtual void State_MeleeAttack_Exit();
    virtual void State_MeleeAttack_Update();

    // A null target keeps the brain's.
    void SetParameters(GameEntity* target, float time, bool holdPosition, bool wildFire);
    // The two reactions every fighting state tries; each says whether it changed the state.
    bool DoRetreat();
    bool DoAvoid();

    // The current row of s_states; -1 for none.
    int GetState() const { return m_pSM ? m_pSM->iState : -1; }

    void State_MoveToTarget_Enter();
    void State_MoveToTarget_Exit();
    void State_MoveToTarget_Update();
    void State_RangedAttack_Enter();
    void State_RangedAttack_Update();
    void State_Retreat_Enter();
    void State_Retreat_Update();
    void State_Avoid_Enter();
    void State_Avoid_Exit();
    void State_Avoid_Update();
    void State_WildFire_Enter();
    void State_WildFire_Update();

protected:
    // The upper bound of the melee band in world units.
    float MeleeUpperBound() const;
    // Direction and distance to the target, flat; nothing without one.
    void UpdateTargetDir();
    // Equips the brain's chosen weapon as primary or secondary and asks for its fire state.
    void EquipWeapon(int location);
    // The actor's force meter (an AI-driven hero's lives in its player record); null without one.
    class ForcePower* ForceMeter() const;
};
