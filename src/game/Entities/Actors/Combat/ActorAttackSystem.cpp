// The attack state machine: an actor with attack data walks the attack states
// of its template. An actor state entry names the entry state; every frame the
// current state's actions run, its transitions are tried in order (the first
// whose conditions pass is latched until the animation reaches its link
// position), and when none fires and the attack has run its course the actor
// goes back to idle, walk, run, jump or fall.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/QVRand.h"
#include "gameplay/TZMath.h"

namespace {

// The force-push upgrade of the combat shop that speeds the push states up.
constexpr int kCombatUpgradeForcePush = 4;
// The AI action that attacks the three-legged robot (its type id).
constexpr int kAIActionAttackTrispindleMekkan = 33;
// The angle beyond which the stick points behind the actor (140 degrees).
constexpr float kBehindAngle = 2.4434609f;

// Yields no flags when there is no state machine or its state number lies outside the table, so
// callers can test bits without checking the index themselves.
unsigned long long StateFlags(const Actor* a) {
    return a->pSM && a->pSM->iState >= 0 && a->pSM->iState < ACTORSTATE_MaxStates
               ? Actor::actorStates[a->pSM->iState].stateData.iFlags
               : 0;
}
// -1 stands for no state machine and equals none of the states compared against here.
int CurrentState(const Actor* a) { return a->pSM ? a->pSM->iState : -1; }

// A missing animator or animation script counts as finished. Without that, an attack that plays
// nothing would wait for an end that does not come.
bool AnimFinished(const Actor* a) { return !a->pAnimator || !a->pAnimator->pAnimScr || a->pAnimator->IsFinished(); }

// The horizontal unit vector from the actor toward a point; zero when straight above or below.
QVVector3 HorizontalToward(const Actor* a, const QVVector3& p) {
    QVVector3 d = p - a->GetPosition();
    d.y = 0.0f;
    const float m = d.Magnitude();
    return m > 0.0f ? d * (1.0f / m) : QVVector3::zero;
}

// Sets the yaw to turn to and does not snap. A target straight above or below gives a zero
// direction and leaves the yaw as it was.
void TurnToward(Actor* a, GameEntity* e) {
    if (!e || !e->pLocalToWorld) return;
    const QVVector3 d = HorizontalToward(a, e->pLocalToWorld->Translation3());
    if (d.MagSquared() > 0.0f) a->SetTargetYaw(d);
}

// May return null even for a valid handle, so callers test the result and then its transform.
GameEntity* AttackTarget(Actor* a) {
    if (!a->pTargetting || !a->pTargetting->targetDataAttack.hCurrentTarget.IsValid()) return nullptr;
    return a->pTargetting->targetDataAttack.hCurrentTarget.pEntity;
}

// The cast is made only after IsActor() agrees; null and other entities both come back as null.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// The brain's target, or for a player-driven actor without one the attack target.
GameEntity* TargetOrAttackTarget(Actor* a) {
    GameEntity* t = a->pBrain ? a->pBrain->GetTarget() : nullptr;
    if (!t && a->IsPlayerBrainActive()) t = AttackTarget(a);
    return t;
}

// The ability, its object and the stored attacker handle all have to be there. EnemyAttacking uses
// this as a second sign of an attack, beside the team search.
bool ShieldAttackerLive(Actor* a) {
    return a->HasAbility2(AA2_Shield, false) && a->pShieldAbility && a->pShieldAbility->m_hAttacker.IsValid();
}

// A new attack target found from the actor's position against its facing.
bool EnemyBehind(Actor* a) {
    if (!a->pTargetting) return false;
    QVVector3 pos = a->GetPosition();
    QVVector3 back = a->GetFacing() * -1.0f;
    return a->pTargetting->targetDataAttack.FindNewTarget(pos, back, -1.0f, false);
}

// With needPosition false it asks only whether the slide target is an actor with the slide attack
// ability. With true the actor must also stand at the spot that target names.
bool ConditionSpecialSlideTarget(Actor* a, bool needPosition) {
    GameEntity* e = a->pSlideAbility && a->pSlideAbility->hSlideTarget.IsValid() ? a->pSlideAbility->hSlideTarget.pEntity
                                                                                 : nullptr;
    Actor* other = AsActor(e);
    if (!other || !other->HasAbility(AA_SlideAttack, false)) return false;
    if (!needPosition) return true;
    // The target is asked by message and its answer is read back from the same object. Height is
    // ignored and the squared distance compared, so 2500 means within 50 units.
    MsgVector m(MSG_GetSlidePos, QVVector3::zero);
    m.pSender = a;
    other->Message(&m);
    QVVector3 d = m.vValue - a->GetPosition();
    d.y = 0.0f;
    return d.MagSquared() <= 2500.0f;
}

// True when a ray straight down over the activation height hits nothing, that is, when the actor
// is high enough. An activation height of 3 probes 300 units below it.
bool ConditionHeightCheck(Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    if (!t) return false;
    const QVVector3 start = a->GetPosition();
    const QVVector3 end = start - QVVector3(0.0f, 100.0f * t->fAttackSystem_SuperJumpHeightActivation, 0.0f);
    QVCollisionResult hit;
    QVPhysicsActor* own = a->OwnPhysicsBody();
    return QVPhysics_RayCollide(start, end, &hit, own, 3, 0x4000) == 0;
}

// Having no force target at all passes. It fails for gates, for platforms, for actors whose
// template switches the push and pull system off, and for an AI actor busy with the action named
// above.
bool ConditionForceActorPropTarget(Actor* a) {
    GameEntity* f = a->pTargetting && a->pTargetting->targetDataAttack.hCurrentForceTarget.IsValid()
                        ? a->pTargetting->targetDataAttack.hCurrentForceTarget.pEntity
                        : nullptr;
    if (f && (f->IsGate() || f->IsPlatForm())) return false;
    if (Actor* fa = AsActor(f))
        if (const ActorTemplateReflect* t = fa->GetTemplateReflect(); t && t->bDisableForcePullPushSystem) return false;
    if (!a->IsPlayerBrainActive() && a->pAIBrain && a->pAIBrain->GetCurrentActionType() == kAIActionAttackTrispindleMekkan)
        return false;
    return true;
}

// Refuses in one case: an actor with the sabotage ability whose target is of type AT_Vardan and
// still has sabotage cooldown left. The attack target is preferred and the brain's target is the
// fallback.
bool ConditionSabotageTargetAttackable(Actor* a) {
    if (!a->HasAbility(AA_SabotageMekkan, true)) return true;
    GameEntity* t = AttackTarget(a);
    if (!t) t = a->pBrain ? a->pBrain->GetTarget() : nullptr;
    Actor* hero = AsActor(t);
    return !(hero && hero->eActorType == AT_Vardan && hero->GetSabotageAttackCoolDownTime() > 0.0f);
}

}  // namespace

// Puts the whole attack machine back to rest: no state, no latched transition, no travel, no hold,
// no combo. It also switches the system active. It does not pick an entry state, so
// AttackSystem_Update leaves the machine alone until one is set.
void Actor::AttackSystem_PrepareData() {
    bLockRotationMovement = false;
    pCurrentAttackState = nullptr;
    pNextActorTransition = nullptr;
    pCurrentEnvelope = nullptr;
    eLastMeleeLocationUsed = ItemLocation_None;
    m_AttackSystem_bActive = true;
    vAttackSystem_MoveDirection = QVVector3::zero;
    vAttackSystem_TravelToTargetPosition = QVVector3::zero;
    iAttackSystem_CurrentTransitionMet = -1;
    iAttackSystem_LastAttackFlagsApplied = 0;
    iAttackSystem_CurrentTransition = 0;
    bAttackSystem_ConditionsMet = bAttackSystem_HoldCurrentAttackState = false;
    bAttackSystem_HoldCurrentAttackState_NoTime = bAttackSystem_Attacking = bAttackSystem_FirstStrike = false;
    bAttackSystem_TravelToTargetObtained = bAttackSystem_DisableLinkPos = false;
    bAttackSystem_ForceTransitionChange = bAttackSystem_TravelToTarget_NoTarget = false;
    bAttackSystem_StopAttackingStatus = bAttackSystem_TravelToTarget = false;
    // Starts true, so a reaction that turns to its attacker faces it unless something changes
    // this.
    bAttackSystem_ForwardStabReaction = true;
    bAttackSystem_SingleEnemyObtained = false;
    hAttackSystem_SingleEnemyHandle = nullptr;
    bAttackSystem_ReadyToStun = false;
    m_AttackSystem_pCurrentAttackCombo = nullptr;
    m_AttackSystem_iCurrentComboAttack = -1;
    m_AttackSystem_bComboActive = false;
    m_AttackSystem_fCurrentComboTime = 0.0f;
    m_AttackSystem_fCollisionRadiusMultiplier = 0.0f;
    // -1 marks these timers as off, as it does for the delays below. Their countdowns in
    // AttackSystem_Update do not start from a negative value.
    m_AttackSystem_fHitSlowDownTime = m_AttackSystem_fLastHitSlowDownTime = -1.0f;
    m_AttackSystem_vInstantAttackSphere = QVVector4();
    m_AttackSystem_bHoldAttackState = false;
    m_AttackSystem_fHoldTime = 0.0f;
    m_AttackSystem_bAlreadyHeldAttackState = m_AttackSystem_bStartNextTransition = false;
    bAttackSystem_TravelToGround = false;
    m_AttackSystem_fTravelToGroundSpeed = 0.0f;
    m_AttackSystem_bSnap180 = m_AttackSystem_bProcessOnce = false;
    m_AttackSystem_pDelayAttackStateName = nullptr;
    m_AttackSystem_fAttackStateDelay = m_AttackSystem_fHeavyAttackDelayTime = m_AttackSystem_fCoolDownTime = -1.0f;
    m_AttackSystem_hLastTargetAttacked = nullptr;
    m_AttackSystem_bBeingAttacked = false;
    bStopMovement = false;
    if (pPlayerInfo) pPlayerInfo->m_gameData.comboPoints = 0;
}

// Enters a state without the work of a transition: no animation, actor state or target changes.
// Clearing the held mark lets a HoldTime condition of the new state draw its own hold.
void Actor::AttackSystem_SetState(AttackState* state) {
    pCurrentAttackState = state;
    m_AttackSystem_bAlreadyHeldAttackState = false;
}

void Actor::AttackSystem_SetActive(bool bActive) { m_AttackSystem_bActive = bActive; }

// One frame of the machine: read the stick, run the actions, try the transitions, then end the
// attack if nothing keeps it going. The jump check and the timers follow. It returns 1 only when a
// jump took over.
int Actor::AttackSystem_Update() {
    const float dt = gUpdateTimeDelta;
    // Comes before the early returns, so an actor paused by a hit is released even if its attack
    // state has gone meanwhile.
    if (m_AttackSystem_fHitSlowDownTime > 0.0f) {
        m_AttackSystem_fHitSlowDownTime -= dt;
        if (m_AttackSystem_fHitSlowDownTime < 0.0f) m_bPauseActor = false;
    }
    const int state = CurrentState(this);
    if (!pCurrentAttackState || !m_AttackSystem_bActive) return 0;
    if (state == ACTORSTATE_Interact || state == ACTORSTATE_FireSecondary || state == ACTORSTATE_ForceControlled ||
        state == ACTORSTATE_MountedDriverStart || (StateFlags(this) & ASF_Dead))
        return 0;

    // Taken before actions and transitions because both the stick-behind condition and the
    // steering in AttackSystem_ActivateTransition read this stored direction.
    AttackSystem_GetMovementDirection(vAttackSystem_MoveDirection, false);
    AttackSystem_ProcessActionsAndEffects();
    if (!AttackSystem_CheckStateTransitions(pCurrentAttackState)) {
        bool end = !pCurrentAttackState;
        // While the hold for damage contact is on, neither the end of the animation nor the stick
        // ends the attack.
        if (!end && !bAttackSystem_HoldCurrentAttackState_NoTime) {
            const float pos = fAnimationPosition;
            const float link = pCurrentAttackState->globalLinkPos;
            const bool attacking = CurrentState(this) == ACTORSTATE_Attack;
            const float stick = pBrain ? pBrain->GetMoveMagnitude() : 0.0f;
            const bool press = pBrain && (pBrain->Pressed(GIA_Jump) || pBrain->Pressed(GIA_Sprint));
            // A requested stop waits for the link position. Otherwise the attack ends when no
            // transition is latched, no button hold is on and the animation is over. Past the link
            // position, a moved stick or a jump or sprint press ends it sooner, so the player need
            // not sit out the recovery.
            if (bAttackSystem_StopAttackingStatus && pos >= link) end = true;
            else if (!bAttackSystem_ConditionsMet && !bAttackSystem_HoldCurrentAttackState && attacking &&
                     (AnimFinished(this) || (pos >= link && (stick > 0.0f || press))))
                end = true;
        }
        if (end) {
            // An actor that was disabled before the attack goes back to that state, and one the
            // slice system wants idle goes to sliced. These come first because the general choice
            // below covers just the ordinary states.
            if (pSM && pSM->iLastState == ACTORSTATE_Disabled) SetState(ACTORSTATE_Disabled);
            else if (SliceSystem_CheckForIdleDisable()) SetState(ACTORSTATE_Sliced);
            else SetState_IdleWalkRunJumpAttackFall();
            bLockRotationMovement = false;
            // The clean-up undoes what actions and transitions left behind. A leftover
            // bStopMovement would pin the actor in its next state, and a leftover once-only latch
            // would swallow the damage of the next attack.
            iAttackSystem_CurrentTransition = 0;
            bAttackSystem_SingleEnemyObtained = false;
            hAttackSystem_SingleEnemyHandle = nullptr;
            bAttackSystem_StopAttackingStatus = bStopMovement = bAttackSystem_DisableLinkPos = false;
            m_AttackSystem_bSnap180 = m_AttackSystem_bProcessOnce = m_AttackSystem_bStartNextTransition = false;
            if (pTargetting) pTargetting->fAttack_AdditionalRange = 0.0f;
        }
    }

    // The state is read again because the attack may have ended above. PopPressed stands last in
    // the chain, so the press is taken only when the actor is on the ground and able to jump.
    if (CurrentState(this) == ACTORSTATE_Attack && pMovementObject && !(pMovementObject->flags & MOVE_Airborne) &&
        (HasAbility(AA_Jump, false) || HasAbility(AA_BasicJump, false)) && pBrain && pBrain->PopPressed(GIA_Jump)) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        // Leaves before the combo update and the delay timers, which therefore stand still for
        // this frame.
        return 1;
    }
    AttackSystem_ComboUpdate();

    // Once the delay runs below zero the stored name is dropped, and transitions to that state are
    // accepted again.
    if (m_AttackSystem_pDelayAttackStateName) {
        m_AttackSystem_fAttackStateDelay -= dt;
        if (m_AttackSystem_fAttackStateDelay < 0.0f) {
            m_AttackSystem_pDelayAttackStateName = nullptr;
            m_AttackSystem_fAttackStateDelay = -1.0f;
        }
    }
    if (m_AttackSystem_fHeavyAttackDelayTime >= 0.0f) m_AttackSystem_fHeavyAttackDelayTime -= dt;
    if (m_AttackSystem_fCoolDownTime > 0.0f) m_AttackSystem_fCoolDownTime -= dt;
    return 0;
}

// Tries the transitions in list order and fires at most one. A transition whose conditions pass is
// latched by index, and on later frames the latch stands in for the conditions until the animation
// reaches that transition's link position. Returns 1 if one fired, else 0.
int Actor::AttackSystem_CheckStateTransitions(AttackState* state) {
    if (!state) return 0;
    bool allowed = true;
    // During a travel ordinary transitions wait for its end. Arrival is taken here, clearing both
    // flags so that it is used up once.
    if (bAttackSystem_TravelToTarget || bAttackSystem_TravelToGround) {
        if (bAttackSystem_TravelToTargetObtained) {
            bAttackSystem_TravelToTarget = false;
            bAttackSystem_TravelToTargetObtained = false;
        } else {
            allowed = false;
        }
    }
    // One number serves the whole list. Transitions with the ranges 0 to 0.3 and 0.3 to 1
    // therefore exclude each other; a fresh number for each would let both fail or both pass.
    const float rnd = QVRand_Float(&gViewSeed, 0.0f, 1.0f);
    for (int i = 0; i < state->iTransitionCount; i++) {
        ActorTransition* t = &state->pTransitions[i];
        // Once something is latched, the conditions are not run again and this is true for every
        // index. The index comparison below is what singles out the right transition.
        const bool passed = bAttackSystem_ConditionsMet || AttackSystem_CheckConditions(t, fAnimationPosition, i, rnd);
        if (!((passed && allowed) || bAttackSystem_ForceTransitionChange)) continue;
        // A forced change takes the first transition in the list, whatever its conditions, its
        // link position or the state of a travel. The flag is cleared before activation so that it
        // works once.
        const bool fire = (bAttackSystem_ConditionsMet && iAttackSystem_CurrentTransitionMet == i &&
                           fAnimationPosition >= t->linkPos) ||
                          bAttackSystem_ForceTransitionChange;
        if (!fire) continue;
        bAttackSystem_ForceTransitionChange = false;
        m_AttackSystem_bSnap180 = false;
        return AttackSystem_ActivateTransition(t);
    }
    return 0;
}

namespace {

// What one condition sees: the actor, the transition, the condition, the
// animation position against the transition's link position, the frame's
// random number, and what the pass as a whole collects.
struct ConditionPass {
    // Actor, transition, position and random number stay the same for the whole pass; c moves on
    // with each condition. The fields below it are results that one test leaves for a later one or
    // for the end of the pass.
    Actor* a;
    ActorTransition* t;
    const ActorTransitionCondition* c;
    float pos;
    float rnd;
    bool heldDone = false;     // the held test ran at or after the link position
    bool notHeldDone = false;  // the not-held test ran at or after the link position
    bool pressedHeldEarly = false;
    bool delayStarted = false;
    bool heavyDrawn = false;
    float heavyDelay = 0.0f;
    // Reaching the link position counts as being at it. The held tests give different answers
    // before and after this point.
    bool AtLink() const { return pos >= t->linkPos; }
    GameInputAction Input() const { return (GameInputAction)c->inputType; }
    IBrain* Brain() const { return a->pBrain; }
};

// Asks the brain one question about the condition's button through a member pointer. An actor
// without a brain has nothing pressed, held or released.
bool NoBrainFalse(ConditionPass& p, bool (IBrain::*f)(GameInputAction)) {
    return p.Brain() && (p.Brain()->*f)(p.Input());
}

// Tests may change the actor, for example start a hold or a delay. Conditions run in list order
// and stop at the first failure, so their order decides which of these side effects happen.
typedef bool (*ConditionTest)(ConditionPass&);

// Also stands in for condition types outside the table, so unknown data blocks a transition and
// does not open it.
bool Never(ConditionPass&) { return false; }
bool Always(ConditionPass&) { return true; }

bool ButtonPressed(ConditionPass& p) { return NoBrainFalse(p, &IBrain::Pressed); }
// The button itself is read in AttackSystem_CheckConditions, at or after the link position. Before
// that the mark is unset and the condition fails.
bool ButtonHeld(ConditionPass& p) { return p.heldDone; }
bool ButtonReleased(ConditionPass& p) {
    if (!NoBrainFalse(p, &IBrain::Released)) return false;
    p.a->bAttackSystem_HoldCurrentAttackState = false;
    return true;
}
// Before the link position a held button keeps the state alive but does not latch the transition,
// so letting go still cancels it. At the link position the hold is lifted, and a button still down
// lets the transition through.
bool ButtonPressedHeld(ConditionPass& p) {
    const bool held = NoBrainFalse(p, &IBrain::Held);
    if (!p.AtLink()) {
        p.a->bAttackSystem_HoldCurrentAttackState = held;
        p.pressedHeldEarly = true;
    } else {
        p.a->bAttackSystem_HoldCurrentAttackState = false;
    }
    return held;
}
bool ButtonNotHeld(ConditionPass& p) { return p.notHeldDone; }
bool ItemTypeInSlot(ConditionPass& p) {
    bool enabled = true;
    return p.a->WeaponInPlayerSlot((ItemLocation)p.c->itemLocation, (ItemType)p.c->itemType, enabled) && enabled;
}
bool EnemiesAllAround(ConditionPass& p) {
    return p.a->pTargetting && p.a->pTargetting->targetDataAttack.iTotalTargetsInRadius >= 3;
}
bool Reload(ConditionPass& p) { return p.a->NeedToReload((ItemLocation)p.c->itemLocation); }
bool SlideTargetAvailable(ConditionPass& p) {
    return p.a->pTargetting && p.a->pTargetting->targetDataSlideEnemy.hCurrentTarget.IsValid() &&
           p.a->pTargetting->targetDataSlideEnemy.hCurrentTarget.pEntity;
}
bool NoJoystickMovement(ConditionPass& p) { return !p.Brain() || p.Brain()->GetMoveMagnitude() <= 0.0f; }
bool EnemyAttacking(ConditionPass& p) {
    return p.a->AttackSystem_CheckForEnemyMeleeAttack() || ShieldAttackerLive(p.a);
}
bool NotEnemyAttacking(ConditionPass& p) {
    return p.a->AttackSystem_CheckForEnemyMeleeAttack() && !ShieldAttackerLive(p.a);
}
// True when the stick points more than 140 degrees away from the facing. Straight back gives
// acos(-1) = 3.14 and passes; sideways gives 1.57 and fails. An idle stick has no length and fails
// before the division.
bool MovementDirectionBehind(ConditionPass& p) {
    const QVVector3& d = p.a->vAttackSystem_MoveDirection;
    const QVVector3 f = p.a->GetFacing();
    const float m = d.Magnitude() * f.Magnitude();
    if (m <= 0.0f) return false;
    float c = d.Dot(f) / m;
    // Rounding can push the cosine slightly outside -1 to 1, where acosf gives no number.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    if (acosf(c) <= kBehindAngle) return false;
    // Keeps AttackSystem_ActivateTransition from turning the actor to the stick. If the conditions
    // as a whole fail, the lock is taken off again at the end of the pass.
    p.a->bLockRotationMovement = true;
    return true;
}
bool EnemyBehindTest(ConditionPass& p) { return EnemyBehind(p.a); }
// Tries the brain's target first, by the sign of its offset along the facing. If that one is not
// behind, a search against the facing may still find another enemy.
bool TargetBehind(ConditionPass& p) {
    GameEntity* t = p.Brain() ? p.Brain()->GetTarget() : nullptr;
    if (t && t->pLocalToWorld && (t->pLocalToWorld->Translation3() - p.a->GetPosition()).Dot(p.a->GetFacing()) < 0.0f)
        return true;
    return EnemyBehind(p.a);
}
bool InteractPropPresent(ConditionPass& p) {
    return p.a->pTargetting && p.a->pTargetting->targetDataInteract.hCurrentTarget.IsValid() &&
           p.a->pTargetting->targetDataInteract.hCurrentTarget.pEntity;
}
bool SpecialSlideTarget(ConditionPass& p) { return ConditionSpecialSlideTarget(p.a, true); }
// Not the exact opposite of the test above. With a suitable target that is not yet at its spot,
// both fail; this one passes only when there is no such target.
bool NotSpecialSlideTarget(ConditionPass& p) { return !ConditionSpecialSlideTarget(p.a, false); }
bool HeightCheck(ConditionPass& p) { return ConditionHeightCheck(p.a); }
// The lower bound counts and the upper does not, so neighbouring ranges do not overlap. A
// player-driven actor fails whatever the number.
bool Random(ConditionPass& p) {
    return p.c->fMinValue <= p.rnd && p.rnd < p.c->fMaxValue && !p.a->IsPlayerBrainActive();
}
// Compares squares to spare the root, in plain world units and not hundreds. With 200 and 500, a
// target 300 away passes as 40000 <= 90000 < 250000.
bool Distance(ConditionPass& p) {
    GameEntity* t = TargetOrAttackTarget(p.a);
    if (!t || !t->pLocalToWorld) return false;
    const float d2 = (t->pLocalToWorld->Translation3() - p.a->GetPosition()).MagSquared();
    return p.c->fMinValue * p.c->fMinValue <= d2 && d2 < p.c->fMaxValue * p.c->fMaxValue;
}
// Starts a timed hold on its first visit and fails that pass. While the hold runs it returns true,
// and AttackSystem_CheckConditions does the refusing; after the hold the held mark keeps it true,
// so one state is held once. Limits of -1 or a drawn time of zero or less mean no hold.
bool HoldTime(ConditionPass& p) {
    Actor* a = p.a;
    if (const ActorTemplateReflect* t = a->GetTemplateReflect(); t && t->bDisableAutoTurningDuringAttackHoldTime)
        a->m_iRotateTypeOverride = 0;
    if (a->m_AttackSystem_bAlreadyHeldAttackState || p.c->fMinValue == -1.0f || p.c->fMaxValue == -1.0f ||
        a->m_AttackSystem_bHoldAttackState)
        return true;
    const float d = QVRand_Float(&gViewSeed, p.c->fMinValue, p.c->fMaxValue);
    if (d <= 0.0f) return true;
    a->m_AttackSystem_bHoldAttackState = true;
    a->m_AttackSystem_fHoldTime = d;
    return false;
}
bool ForceActorPropTarget(ConditionPass& p) { return ConditionForceActorPropTarget(p.a); }
bool AutoBlocking(ConditionPass& p) {
    return p.a->HasAbility(AA_AutoBlock, false) && p.a->pAutoBlockAbility && p.a->pAutoBlockAbility->IsBlocking();
}
bool Running(ConditionPass& p) {
    return CurrentState(p.a) == ACTORSTATE_WalkRun && p.Brain() && p.Brain()->GetMoveMagnitude() >= 0.5f;
}
bool ComboLevelTwoActive(ConditionPass& p) { return p.a->m_AttackSystem_iCurrentComboAttack >= 4; }
// Starts a pause for the transition's target name, which works as a spacing between repeats. The
// pass that starts it is let through; later passes toward the same name are refused until the time
// in fMaxValue has run out.
bool AttackDelay(ConditionPass& p) {
    if (!p.a->m_AttackSystem_pDelayAttackStateName) {
        p.a->m_AttackSystem_pDelayAttackStateName = p.t->TargetName;
        p.a->m_AttackSystem_fAttackStateDelay = p.c->fMaxValue;
        p.delayStarted = true;
    }
    return true;
}
bool TargetNotBeingAttacked(ConditionPass& p) {
    Actor* t = AsActor(p.Brain() ? p.Brain()->GetTarget() : nullptr);
    return !t || !t->m_AttackSystem_bBeingAttacked;
}
// The new delay is only drawn here. It is stored at the end of the pass if the whole transition is
// accepted, so a later failing condition does not start the wait.
bool HeavyAttackDelay(ConditionPass& p) {
    if (p.a->m_AttackSystem_fHeavyAttackDelayTime > 0.0f) return false;
    p.heavyDelay = QVRand_Float(&gViewSeed, p.c->fMinValue, p.c->fMaxValue);
    p.heavyDrawn = true;
    return true;
}
bool DisabledStageOne(ConditionPass& p) {
    return CurrentState(p.a) == ACTORSTATE_Disabled && p.a->m_bDisabledState_iAnimationIndex == 0;
}
bool DisabledStageTwo(ConditionPass& p) {
    return CurrentState(p.a) == ACTORSTATE_Disabled && p.a->m_bDisabledState_iAnimationIndex == 1;
}
bool BossTarget(ConditionPass& p) {
    Actor* t = AsActor(TargetOrAttackTarget(p.a));
    return t && t->IsBoss();
}
bool OnTrispindleGun(ConditionPass& p) {
    Actor* a = p.a;
    if (!(StateFlags(a) & ASF_OnRail)) return false;
    // A robot found here also proves that pRailAbility is not null, which the line lookup below
    // relies on.
    Actor* robot = a->pRailAbility && a->pRailAbility->m_hOwner.IsValid() ? a->pRailAbility->m_hOwner.pActor : nullptr;
    const ActorTemplateReflect* t = robot ? robot->GetTemplateReflect() : nullptr;
    if (!t || t->eGameActorType != GAT_Trispindle) return false;
    const int line = a->pRailAbility->m_iLineID;
    if (line == -1) return false;
    if (line >= 4 && line <= 6) return !robot->SlicedSystem_IsPieceRemoved((line - 4) * 2);
    return true;
}
bool SabotageTargetAttackable(ConditionPass& p) { return ConditionSabotageTargetAttackable(p.a); }
bool NoAttackTarget(ConditionPass& p) { return !AttackTarget(p.a); }

// The tests by condition type, 0 to 41.
const ConditionTest kConditionTests[] = {
    Never,                   // 0 None
    ButtonPressed,           // 1
    ButtonHeld,              // 2
    ButtonReleased,          // 3
    ButtonPressedHeld,       // 4
    Never,                   // 5 ButtonStateHeld
    ButtonNotHeld,           // 6
    Always,                  // 7 TargetHasLowHealth
    Always,                  // 8 LeftFootForward
    Always,                  // 9 RightFootForward
    Always,                  // 10 TargetIsBlocking
    Always,                  // 11 TargetIsProne
    ItemTypeInSlot,          // 12
    EnemiesAllAround,        // 13
    Reload,                  // 14
    SlideTargetAvailable,    // 15
    NoJoystickMovement,      // 16
    EnemyAttacking,          // 17
    NotEnemyAttacking,       // 18
    MovementDirectionBehind, // 19
    EnemyBehindTest,         // 20
    TargetBehind,            // 21
    InteractPropPresent,     // 22
    SpecialSlideTarget,      // 23
    NotSpecialSlideTarget,   // 24
    HeightCheck,             // 25
    Random,                  // 26
    Distance,                // 27
    HoldTime,                // 28
    ForceActorPropTarget,    // 29
    AutoBlocking,            // 30
    Running,                 // 31
    ComboLevelTwoActive,     // 32
    AttackDelay,             // 33
    TargetNotBeingAttacked,  // 34
    HeavyAttackDelay,        // 35
    DisabledStageOne,        // 36
    DisabledStageTwo,        // 37
    BossTarget,              // 38
    OnTrispindleGun,         // 39
    SabotageTargetAttackable,// 40
    NoAttackTarget,          // 41 EnemyNOTInFront
};
// The position in the table is the condition type, so entries must keep their order. The assertion
// below catches a wrong count but not two entries swapped.
constexpr int kConditionTypes = (int)(sizeof kConditionTests / sizeof kConditionTests[0]);
static_assert(kConditionTypes == 42, "one test per condition type");

// Restarts the last transition's target animation (a timed hold loops it).
void RestartHeldAnim(Actor* a) {
    // The last activated transition is the one that led into the current state, so its target
    // animation, blend time and start position replay that state. Speed 0 in the data means normal
    // speed.
    ActorTransition* last = a->pNextActorTransition;
    if (!last || !last->pTargetState || !a->pAnimator) return;
    const AttackState* s = last->pTargetState;
    a->pAnimator->PlayAnim(s->pAnim, last->fTween, s->animSpeed != 0.0f ? s->animSpeed : 1.0f, 0.0f,
                           last->targetLinkPos);
}

}  // namespace

// Decides whether one transition may be taken and, if so, latches it with its index. The
// conditions must pass one after another; then the holds, the delays, the cooldown and a playing
// video may still refuse it.
bool Actor::AttackSystem_CheckConditions(ActorTransition* t, const float& animPos, int index, float rnd) {
    if (!t) return false;
    // With this actor flag set, only transitions into force attack states are considered.
    if ((iActorFlags & 0x80000) &&
        !(t->pTargetState && (t->pTargetState->flags & AttackStateFlags_ForceAttack)))
        return false;
    // A transition without conditions normally passes at its link position or at the end of the
    // animation. While the hold for damage contact blocks it, it falls through to the general
    // path, where the empty loop passes and that hold then refuses it.
    const bool noTimeBlocks = bAttackSystem_HoldCurrentAttackState_NoTime && !m_AttackSystem_bStartNextTransition;
    if (t->iTransitionConditionCount <= 0 && !noTimeBlocks) {
        if ((animPos >= t->linkPos || AnimFinished(this)) && !PauseMenu_IsFMVPlaying()) {
            bAttackSystem_ConditionsMet = true;
            iAttackSystem_CurrentTransitionMet = index;
        }
        return bAttackSystem_ConditionsMet;
    }

    ConditionPass p{this, t, nullptr, animPos, rnd};
    bool ok = true;
    for (int i = 0; i < t->iTransitionConditionCount; i++) {
        const ActorTransitionCondition& c = t->pConditions[i];
        p.c = &c;
        bool early = false;
        // The two held conditions are settled here once the link position is reached. A pass sets
        // early, which skips the window test, because the window may lie before the link position.
        if (p.AtLink() && c.type == ConditionType_ButtonHeld) {
            ok = ok && pBrain && pBrain->Held(p.Input());
            early = ok;
            p.heldDone = true;
        } else if (p.AtLink() && c.type == ConditionType_ButtonNotHeld) {
            const bool held = pBrain && pBrain->Held(p.Input());
            ok = !held;
            early = ok;
            // A button still down keeps the attack from ending, so the state waits for the release
            // instead of running out.
            bAttackSystem_HoldCurrentAttackState = held;
            p.notHeldDone = true;
        }
        if (!ok) return false;
        // Outside its window a condition fails the transition. During a timed hold the window is
        // ignored, since the replayed animation runs in and out of it.
        if (!early && !m_AttackSystem_bHoldAttackState && (animPos < c.windowBegin || animPos > c.windowEnd))
            return false;
        const ConditionTest test = c.type >= 0 && c.type < kConditionTypes ? kConditionTests[c.type] : Never;
        if (!test(p)) {
            ok = false;
            break;
        }
    }

    // Also reached in the pass in which HoldTime has just started the hold, so the countdown
    // begins at once. As long as the hold is handled here, the transition is refused.
    if (m_AttackSystem_bHoldAttackState) {
        m_AttackSystem_fHoldTime -= gUpdateTimeDelta;
        // Time is left but the animation is over, so it is played again to fill the wait.
        if (m_AttackSystem_fHoldTime > 0.0f && AnimFinished(this) && pNextActorTransition) {
            // The hold ends only when the time is up and the animation has finished, so it can
            // last up to one loop longer than drawn. The last restart gives the following passes a
            // fresh run through the windows, now with the held mark set.
            RestartHeldAnim(this);
        } else if (m_AttackSystem_fHoldTime < 0.0f && AnimFinished(this)) {
            m_AttackSystem_bHoldAttackState = false;
            m_AttackSystem_fHoldTime = -1.0f;
            m_AttackSystem_bAlreadyHeldAttackState = true;
            RestartHeldAnim(this);
        } else {
            // While the animation plays, the actor keeps turning to its target. Without an attack
            // target the head look target serves, unless the head has been sliced off.
            GameEntity* target = AttackTarget(this);
            if (!target && HasAbility2(AA2_HeadLookAt, false) && pHeadLookAtAbility && !SliceSystem_HeadRemoved())
                target = pHeadLookAtAbility->GetTarget();
            TurnToward(this, target);
        }
        ok = false;
    } else if (bAttackSystem_HoldCurrentAttackState_NoTime) {
        ok = false;
    }
    // The names are compared without regard to case. The pass that has just started the delay is
    // exempt, or the attack would block itself.
    if (!p.delayStarted && m_AttackSystem_pDelayAttackStateName && t->TargetName &&
        QVString_CaseCompare(m_AttackSystem_pDelayAttackStateName, t->TargetName) == 0)
        ok = false;
    if (m_AttackSystem_fCoolDownTime > 0.0f) ok = false;
    if (PauseMenu_IsFMVPlaying()) ok = false;
    if (p.heavyDrawn && ok) m_AttackSystem_fHeavyAttackDelayTime = p.heavyDelay;
    // A pressed-and-held button seen before the link position returns true without latching, so
    // the button is checked again next frame.
    if (ok && !p.pressedHeldEarly) {
        bAttackSystem_ConditionsMet = true;
        iAttackSystem_CurrentTransitionMet = index;
    } else {
        bAttackSystem_ConditionsMet = false;
        iAttackSystem_CurrentTransitionMet = -1;
    }
    if (!ok) bLockRotationMovement = false;
    return ok;
}

// Carries out a transition: clears what the old state left, refreshes the target, enters the
// target state, starts its animation and turns the actor. The latch and the holds are reset so
// that the new state's transitions start fresh.
int Actor::AttackSystem_ActivateTransition(ActorTransition* t) {
    bStopMovement = bAttackSystem_DisableLinkPos = bAttackSystem_SingleEnemyObtained = false;
    hAttackSystem_SingleEnemyHandle = nullptr;
    m_AttackSystem_bProcessOnce = false;
    iAttackSystem_CurrentTransition++;
    pNextActorTransition = t;
    AttackState* target = t->pTargetState;

    if (pTargetting) {
        const float extra = target ? target->fAdditionalTargetRange : -1.0f;
        // Both -1 and 0 mean no extra range. A value of 2.5 widens the search by 250 units, and
        // the target is looked up at once with the wider range.
        if (extra != -1.0f && extra != 0.0f) {
            pTargetting->fAttack_AdditionalRange = 100.0f * extra;
            pTargetting->UpdateAttackTarget(this, false, false, -1.0f, false);
        } else {
            pTargetting->fAttack_AdditionalRange = 0.0f;
        }
    }

    pCurrentAttackState = target;
    m_AttackSystem_bAlreadyHeldAttackState = false;
    // A target state without an actor state (-1, or a number past the table)
    // keeps the actor in the state it is in: there is no state to enter.
    if (target && ActorState_IsState(target->actorState)) SetState(target->actorState, false, false);

    // The animation starts at the transition's targetLinkPos, not necessarily at its beginning,
    // blended in over fTween. The push upgrade multiplies the speed: 1.2 with a factor of 1.5
    // plays at 1.8.
    if (target && target->pAnim && pAnimator) {
        float speed = target->animSpeed != 0.0f ? target->animSpeed : 1.0f;
        if ((target->flags & AttackStateFlags_ForcePushUpgrade) && pPlayerInfo &&
            pPlayerInfo->HasBought(BC_Combat, kCombatUpgradeForcePush)) {
            PlayerManager* players = PlayerManager::Get();
            if (players && players->m_pPlayerGlobals) speed *= players->m_pPlayerGlobals->ForcePush_fSpeedUp;
        }
        pAnimator->PlayAnim(target->pAnim, t->fTween, speed, 0.0f, t->targetLinkPos);
    }
    if (CurrentState(this) == ACTORSTATE_Attack && pAnimator && pAnimator->GetEventState("BladeOff") &&
        eActorType == AT_Vardan)
        TurnBladeOff(false);

    bAttackSystem_ConditionsMet = false;
    iAttackSystem_CurrentTransitionMet = -1;
    m_AttackSystem_fCollisionRadiusMultiplier = 0.0f;
    if (target) fTurnSpeedOverride = target->turnSpeed;

    bool found = false;
    const float stick = pBrain ? pBrain->GetMoveMagnitude() : 0.0f;
    // With the stick moved, the player's direction decides: the actor turns that way and looks for
    // an enemy there. A locked rotation or a first strike already made goes to the branch below
    // and turns to the current target.
    if (!bAttackSystem_FirstStrike && stick > 0.0f && !bLockRotationMovement && !m_AttackSystem_bSnap180) {
        SetTargetYaw(vAttackSystem_MoveDirection);
        if (pTargetting) {
            QVVector3 pos = GetPosition();
            QVVector3 dir = vAttackSystem_MoveDirection;
            const bool force = pCurrentAttackState && (pCurrentAttackState->flags & AttackStateFlags_ForceAttack);
            if (pTargetting->targetDataAttack.FindNewTarget(pos, dir, -1.0f, force)) {
                // A target found along the stick overrides the plain stick direction set above.
                TurnToward(this, AttackTarget(this));
                bAttackSystem_FirstStrike = true;
                found = true;
            }
        }
    } else if (!m_AttackSystem_bSnap180) {
        TurnToward(this, AttackTarget(this));
    }
    // The first strike mark survives only if this activation set it. One left by a 180 degree turn
    // has done its work in the test above and is dropped here.
    if (!found) bAttackSystem_FirstStrike = false;

    bAttackSystem_HoldCurrentAttackState = false;
    bAttackSystem_HoldCurrentAttackState_NoTime = false;
    return 1;
}
