#pragma once
// The fights round cover: the cover guard (pick a point near the target, walk
// there fighting, shoot from it, move on when bored or pushed out, strafe or
// fight in the open when no cover is free, fall back in when strayed too
// far), the walk to a place that breaks off to fight enemies in range, the
// fight from a cover point under the point's weapon rules, and the hovering
// sabotage robot's routine at a point (rise, fire the beam, drop, spin). All
// four run the brain's attack action inside themselves.
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AIGuardActions.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Brains/CoverPointSelector.h"
#include "game/Entities/Placements/CoverPointManager.h"

class NNode;

// Walks to a place along the node graph; an enemy that comes within the
// engagement range is fought for up to 8 s, then no new fight for 3 s.
class AIAction_FightToLocation : public AIAction {
public:
    enum State { Move, Fight };
    static const StateMachine<AIAction_FightToLocation>::State s_states[];

    StateMachine<AIAction_FightToLocation>* m_pSM;
    AIMoveObject* m_pMove;
    AIAction_Attack* m_pAttack;
    QVVector3 m_vTargetLocation;
    float m_fArrivalRange = 50.0f;
    float m_fEnemyEngagementRange = 0.0f;  // 0 or less: never fights
    float m_fAttackCooldownTime = 0.0f;    // seconds before the next engagement
    float m_timer = 0.0f;

    AIAction_FightToLocation(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack);
    ~AIAction_FightToLocation() override;
    void SetParameters(const QVVector3& location, float engagementRange, float arrivalRange);
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;

    void State_Move_Enter();
    void State_Move_Update();
    void State_Move_Exit();
    void State_Fight_Enter();
    void State_Fight_Update();
    void State_Fight_Exit();
};

// Shoots from a cover point with the point's weapon rules (grenades only
// where the point allows them, and not again for 6 s after one).
class AIAction_FightFromCoverPoint : public AIAction {
public:
    float m_fAttackTime = 0.0f;
    AIAction_Attack* m_pAttack;
    CoverPoint* m_pCoverPoint = nullptr;
    bool m_bUsingSecondary = false;          // the actor was in its secondary fire state last frame
    float fFiredSecondaryDelayTime = 0.0f;  // seconds before secondary weapons come back

    AIAction_FightFromCoverPoint(AIBrain* brain, AIAction_Attack* attack);
    void SetParameters(CoverPoint* point, float attackTime);
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override;
};

// The cover-using guard behaviour behind the guard action.
class AIAction_CoverGuard : public AIActionGuard_Interface {
public:
    enum State { Idle, TakeCover, CoverAttack, Attack, Strafe, FallIn };
    static const StateMachine<AIAction_CoverGuard>::State s_states[];
    static constexpr float kFallInRadius = 500.0f;  // FALL_IN_RADIUS

    // The machine lives in the action, beside its pointer: every frame of a
    // guard in cover asks its state.
    StateMachine<AIAction_CoverGuard> m_sm;
    StateMachine<AIAction_CoverGuard>* m_pSM = &m_sm;
    AIAction_Attack* m_pAttack;
    AIAction_Strafe m_strafe;
    AIAction_FightToLocation m_fightToLocation;
    AIAction_FightFromCoverPoint m_fightFromCoverPoint;
    AIAction_Move m_follow;
    AIMoveObject* m_pMove;
    CoverPointSelector m_CoverPointSelector;
    CoverPointHandle m_CoverPointHandle;  // its owner is the actor
    float m_timer = 0.0f;
    float m_fCoverBoredomTimer = -1.0f;  // seconds before leaving the cover; < 0: not running
    float m_fBoredTimer = 0.0f;          // seconds without a target while idle
    NNode* m_pTargetNode = nullptr;
    float m_fMaxRoamDistance = -1.0f;         // 0 or less: no limit
    float m_fCoverDistanceTolerance = 150.0f;  // a point nearer than this is reached

    AIAction_CoverGuard(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack);
    // Not copied: m_pSM points into the action itself.
    AIAction_CoverGuard(const AIAction_CoverGuard&) = delete;
    AIAction_CoverGuard& operator=(const AIAction_CoverGuard&) = delete;
    void SetParameters(NNode* node, float maxRoamDistance) override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    bool GetMovePos(QVVector3& out) const override;
    void DebugDraw() const override;

    // Drops the held point; holds the best point for a target the brain
    // acquires, if any. Whether a point is held.
    bool FindCoverPoint();
    // After a fight: cover again, a strafe, or Idle.
    void EvaluatePostAttack();
    // Whether pos is within dist of the guard node (or the nearest player);
    // always when dist is 0 or less.
    bool IsNearRoamTarget(const QVVector3& pos, float dist) const;

    void State_Idle_Enter();
    void State_Idle_Update();
    void State_TakeCover_Enter();
    void State_TakeCover_Update();
    void State_TakeCover_Exit();
    void State_CoverAttack_Enter();
    void State_CoverAttack_Update();
    void State_CoverAttack_Exit();
    void State_Attack_Enter();
    void State_Attack_Update();
    void State_Strafe_Enter();
    void State_Strafe_Update();
    void State_FallIn_Enter();
    void State_FallIn_Update();
    void State_FallIn_Exit();

private:
    void ReleasePoint();
    bool IsReloading() const;
};

// The hovering sabotage robot at a cover point: rise and fire its beam when
// it can shoot, drop, then spin with its blades.
class AIAction_SabotageCoverPointFight : public AIAction {
public:
    enum State { RiseUp, FireBeam, DropDown, Spin };
    static const StateMachine<AIAction_SabotageCoverPointFight>::State s_states[];

    StateMachine<AIAction_SabotageCoverPointFight>* m_pSM;
    AIAction_Attack* m_pAttack;
    CoverPoint* m_pCoverPoint = nullptr;
    bool m_bFiringBeam = false;  // the beam was on last frame
    int m_iBeamsFired = 0;       // beams completed in this rise
    float m_fTimeSinceBeam = 0.0f;
    float m_fLowHeight = 0.0f;    // hover height while spinning
    float m_fHighHeight = 200.0f;  // hover height while firing

    AIAction_SabotageCoverPointFight(AIBrain* brain, AIAction_Attack* attack);
    ~AIAction_SabotageCoverPointFight() override;
    void SetParameters(CoverPoint* point);
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    // The robot has drifted more than 100 from the point, horizontally.
    bool CheckDriftedOffPoint() const;

    void State_RiseUp_Enter();
    void State_RiseUp_Update();
    void State_FireBeam_Enter();
    void State_FireBeam_Update();
    void State_FireBeam_Exit();
    void State_DropDown_Enter();
    void State_DropDown_Update();
    void State_Spin_Enter();
    void State_Spin_Update();
    void State_Spin_Exit();
};
