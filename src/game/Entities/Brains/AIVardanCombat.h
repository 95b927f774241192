#pragma once
// The sword fighter's combat: an attack action that keeps its base's approach,
// ranged fire and retreat and replaces the melee state with a machine of its
// own. Every frame dice, distances and the damage taken in the last seconds
// choose between attacking, blocking, taunting, jumping back, side-stepping,
// lightning, a jump dodge, a raised shield and running out of an area attack,
// tuned by the first "pVardanCombat" record of the actor's type. It also
// sprints at distant targets, plays banter lines, carries an optional shield
// prop, and picks the fight up where it left it against the same target.
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Tools/GameEntityHandle.h"

class Property;
class SVRPlayAnim;
struct AnimatorLayer;

class AIAction_VardanCombat : public AIAction_Attack {
public:
    // Rows of s_meleeStates.
    enum MeleeState {
        Sub_MeleeAttack = 0,
        Sub_Block = 1,
        Sub_Emote = 2,
        Sub_JumpBack = 3,
        Sub_Strafe = 4,
        Sub_Lightning = 5,
        Sub_JumpDodge = 6,
        Sub_Shield = 7,
        Sub_AvoidAttack = 8,
        Sub_Count = 9,
    };
    // The shield's animations, in the order they play.
    enum { SHIELD_Start = 0, SHIELD_Cycle = 1, SHIELD_End = 2, SHIELD_AnimCount = 3 };

    struct Health {
        float last = 0.0f;   // health plus force at the last frame
        float lost = 0.0f;   // damage added up since the last defensive reaction
        float timer = 0.0f;  // seconds left in the reaction window
    };
    // What the fight was at the last deactivation.
    struct LastTarget {
        GameEntityHandle handle;
        int state = 0;
        int subState = 0;
    };

    StateMachine<AIAction_VardanCombat>* m_pMeleeFSM = nullptr;  // owned
    Health m_health;
    float m_strafeTimer = 0.0f;       // length of the current side-step
    int m_strafeDirection = -1;       // side-step chosen (a SideStepAnim)
    float m_emoteTimerTarget = 0.0f;  // seconds between taunts
    float m_emoteTimer = 0.0f;        // seconds since the last taunt
    float m_coolDownTimer = 0.0f;     // to when the next sprint may start
    float m_sprintTimer = 0.0f;       // sprint left
    float m_fJumpTimer = 0.0f;        // to when another jump back or dodge may start
    SVRPlayAnim* m_anims[SHIELD_AnimCount] = {};  // owned, masked to one bone's subtree
    AnimatorLayer* m_pLayer = nullptr;            // the actor's "Shield" layer
    int iCurrentShieldAnimation = 0;              // shield phase: start, cycle, end
    float m_fShieldTime = 0.0f;                   // shield cycle left
    Property* m_pBanter = nullptr;
    float m_banterTimer = 0.0f;
    LastTarget lastTarget;
    const VardanCombatData* m_pCombatData = nullptr;  // the type's; null without a record
    GameEntity* m_pShield = nullptr;                  // the scene's

    static const StateMachine<AIAction_VardanCombat>::State s_meleeStates[Sub_Count];

    AIAction_VardanCombat(AIBrain* brain, AIMoveObject* move);
    ~AIAction_VardanCombat() override;
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;

    void State_MeleeAttack_Enter() override;
    void State_MeleeAttack_Exit() override {}
    void State_MeleeAttack_Update() override;

    // The shield's step while the fighter is a mount someone drives: the
    // shield comes down and the prop follows the actor.
    void UpdateShield();
    // Whether the target still allows any attack; true without a target.
    bool IsTargetAttackable(GameEntity* target);
    // The current row of s_meleeStates; -1 for none.
    int GetSubState() const { return m_pMeleeFSM->iState; }

    void Sub_MeleeAttack_Update();
    void Sub_Block_Update();
    void Sub_Emote_Enter();
    void Sub_Emote_Update();
    void Sub_JumpBack_Enter();
    void Sub_JumpBack_Exit();
    void Sub_JumpBack_Update();
    void Sub_Strafe_Enter();
    void Sub_Strafe_Update();
    void Sub_Lightning_Exit();
    void Sub_Lightning_Update();
    void Sub_JumpDodge_Enter();
    void Sub_JumpDodge_Exit();
    void Sub_JumpDodge_Update();
    void Sub_Shield_Enter();
    void Sub_Shield_Exit();
    void Sub_Shield_Update();
    void Sub_AvoidAttack_Enter();
    void Sub_AvoidAttack_Update();

private:
    void PrepareShield(Actor* actor);
    void UpdateHealth(Actor* actor);
    void UpdateMeleeStates(Actor* actor);
    void UpdateBlockStates(Actor* actor);
    void UpdateEmoting(Actor* actor);
    void UpdateSprinting();
    // The defensive reaction to damage that added up; none when no flag allows one.
    int ChooseReaction(Actor* actor, bool testJumpTimerAndHead) const;
    bool JumpDodgeDue(Actor* actor, bool testSlices) const;
    // Distance from the brain to its target; -1 without one.
    float DistanceToTarget() const;
    void FaceTarget(Actor* actor);
    // A new random side and length of side-step, stepped at once.
    void StartSideStep(Actor* actor);
    // The shield prop placed on the actor.
    void MoveShieldProp();
    void ShieldPropMessage(const char* anim);
    void PlayShieldAnim(int which, float blend);
    bool ShieldAnimFinished() const;
    void LeaveShield();
};
