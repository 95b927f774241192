/*
 * Drives one fighter's attack as a small state machine that writes its orders into the brain:
 * speed, direction and the attack to press. Activate chooses a weapon and the first state. Each
 * frame Process counts the timers, drops a target that can no longer be fought, refreshes the flat
 * direction and distance, and only then runs the current state, because the handlers decide by
 * that distance. States change from within the handlers, from the melee band test in Process, and
 * from the two reactions DoRetreat and DoAvoid. Approach, retreat and dodge share one move object,
 * so each gives it a goal of its own.
 */
#include "game/Entities/Brains/AIAttackAction.h"

#include <cmath>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"

namespace {

// Distances of the template are in metres.
constexpr float kMetres = 100.0f;
// Hysteresis of the ranged band: fire goes on this far beyond it.
constexpr float kRangedHysteresis = 25.0f;
// Approach tolerance and the dodge's path tolerance.
constexpr float kApproachTolerance = 250.0f;
constexpr float kAvoidTolerance = 200.0f;
// The dodge's ray runs this high above the ground.
constexpr float kAvoidRayHeight = 50.0f;
// Reach of the target search when activated without a target.
constexpr float kFindEnemyRange = 5000.0f;

const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }

bool InStateWithFlags(const Actor* a, unsigned long long flags) {
    // An iState of -1 means that no state is current, so the flags are asked for only when there
    // is one.
    return a && a->pSM && a->pSM->iState >= 0 && a->TestStateFlagsAny(flags);
}
int StateOf(const Actor* a) { return a && a->pSM ? a->pSM->iState : -1; }

// The force meter: an AI-driven hero's lives in its player record.
ForcePower* ForceMeterOf(const Actor* a) {
    if (!a) return nullptr;
    // The player record's meter wins when both exist; the actor's own is the fallback.
    if (a->pPlayerInfo && a->pPlayerInfo->m_pForcePower) return a->pPlayerInfo->m_pForcePower;
    return a->m_pForcePower;
}

// The attack types the target still allows.
unsigned int AttackableTypes(GameEntity* target, GameEntity* sender) {
    MsgAreYouAttackable msg;
    msg.pSender = sender;
    // The target answers by changing the message. Without a target, the result is the value the
    // message was constructed with.
    if (target) target->Message(&msg);
    return msg.uAttackTypes;
}

// Pushes during melee need force-push records and the force ability.
bool CanForcePush(const Actor* a) {
    const ActorTemplateReflect* t = TemplateOf(a);
    return t && t->forcePowers.iForcePushCount > 0 && (t->forcePowers.ability & FP_Force);
}

}  // namespace

// The rows are found by index, so they must keep the order of AttackState. Each row lists enter,
// exit and update; the rail row is empty, so no handler runs while that state is current.
const StateMachine<AIAction_Attack>::State AIAction_Attack::s_states[STATE_Count] = {
    {&AIAction_Attack::State_MoveToTarget_Enter, &AIAction_Attack::State_MoveToTarget_Exit,
     &AIAction_Attack::State_MoveToTarget_Update, nullptr},
    {&AIAction_Attack::State_MeleeAttack_Enter, &AIAction_Attack::State_MeleeAttack_Exit,
     &AIAction_Attack::State_MeleeAttack_Update, nullptr},
    {&AIAction_Attack::State_RangedAttack_Enter, nullptr, &AIAction_Attack::State_RangedAttack_Update, nullptr},
    {&AIAction_Attack::State_Retreat_Enter, nullptr, &AIAction_Attack::State_Retreat_Update, nullptr},
    {&AIAction_Attack::State_Avoid_Enter, &AIAction_Attack::State_Avoid_Exit, &AIAction_Attack::State_Avoid_Update,
     nullptr},
    {&AIAction_Attack::State_WildFire_Enter, nullptr, &AIAction_Attack::State_WildFire_Update, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

AIAction_Attack::AIAction_Attack(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_Attack, brain), m_requestedState(ACTORSTATE_IdleFire), m_pMove(move) {
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

// The time limit is cleared here, so SetParameters has to come after a Reset for its limit to
// hold. The hold and wild-fire flags, the melee pause and the marks of the events already raised
// are kept.
bool AIAction_Attack::Reset() {
    m_status = Inactive;
    m_vTargetDir = QVVector3::zero;
    m_fTargetDistance = m_fTime = m_weaponSelectionTimer = m_fDamageRecieved = 0.0f;
    m_requestedState = ACTORSTATE_IdleFire;
    m_pSM->Reset();
    if (m_pMove) m_pMove->Reset();
    return true;
}

void AIAction_Attack::SetParameters(GameEntity* target, float time, bool holdPosition, bool wildFire) {
    if (target) m_pOwner->SetTarget(target);
    // Process counts down only a positive time, so zero or less means no limit.
    m_fTime = time;
    m_bHoldPosition = holdPosition;
    m_bWildFire = wildFire;
}

bool AIAction_Attack::GetMovePos(QVVector3& out) const {
    out = m_pMove ? m_pMove->GetMovePos() : QVVector3::zero;
    return true;
}

void AIAction_Attack::Deactivate() {
    m_status = Finished;
    // Process renews the request on its normal path each frame, so it has to be withdrawn when the
    // action stops.
    m_pOwner->RequestState(-1);
}

void AIAction_Attack::UpdateTargetDir() {
    GameEntity* target = m_pOwner->GetTarget();
    // Without a target the last direction and distance stay as they were.
    if (!target) return;
    QVVector3 d = target->GetPos() - m_pOwner->GetPos();
    // Height is dropped before measuring: a target 300 units away on the ground and 400 above
    // counts as 300 away, not 500.
    d.y = 0.0f;
    m_fTargetDistance = d.Magnitude();
    m_vTargetDir = QVMath_Normalize(d);
}

float AIAction_Attack::MeleeUpperBound() const {
    const Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = TemplateOf(actor);
    // A bound of zero closes the melee band, since no distance is below it.
    if (!t) return 0.0f;
    // While the heavy attack delay runs, the secondary reach applies, unless the template marks it
    // as unset with a negative value. A reach of 3 gives 300 units.
    if (actor->m_AttackSystem_fHeavyAttackDelayTime > 0.0f && t->fAI_MaxSecondaryMeleeAttackDistance >= 0.0f)
        return kMetres * t->fAI_MaxSecondaryMeleeAttackDistance;
    return kMetres * t->fAI_MaxMeleeAttackDistance;
}

ForcePower* AIAction_Attack::ForceMeter() const { return ForceMeterOf(OwnerActor()); }

void AIAction_Attack::EquipWeapon(int location) {
    Actor* actor = OwnerActor();
    const ItemLocation loc = (ItemLocation)location;
    if (!actor || loc == ItemLocation_None) {
        // With nothing to equip, no actor state is asked for. The value set here is sent by
        // Process on every normal frame until the next weapon choice or the start of melee
        // replaces it.
        m_requestedState = -1;
    } else if (m_pOwner->IsPrimaryWeapon(loc)) {
        actor->SetPrimaryWeapon(loc);
        m_requestedState = ACTORSTATE_IdleFire;
    } else {
        actor->SetSecondaryWeapon(loc);
        m_requestedState = ACTORSTATE_FireSecondary;
    }
}

namespace {
// The ranged band: the active item is a projectile weapon and the target lies
// within the template's fraction of its range.
bool InRangedBand(AttachedItem* item, const ActorTemplateReflect* t, float distance) {
    // The limit is inclusive: with a range of 2000 and a modifier of 0.8, a target at exactly 1600
    // is still in the band.
    return item && t && item->GetAttachedType() == AIT_ProjectileWeapon &&
           distance <= item->GetMessageRange() * t->fAI_RangedAttackDistanceModifier;
}
}  // namespace

bool AIAction_Attack::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    const ItemLocation weapon = m_pOwner->SelectBestWeapon();
    if (!m_pOwner->GetTarget()) m_pOwner->SetTarget(m_pOwner->FindClosestEnemy(kFindEnemyRange));
    Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = TemplateOf(actor);
    // A negative pause means none is pending, so the action starts with a full one from the
    // template. Process cancels it when the actor stands idle inside the melee band.
    if (m_fMeleePauseTime < 0.0f && t) m_fMeleePauseTime = t->fAI_PauseBetweenMeleeAttacks;
    if (weapon == ItemLocation_None || !actor || actor->GetItemType(weapon) == ItemType_Physical)
        m_requestedState = -1;
    else
        EquipWeapon(weapon);
    // The band test below reads the distance, so it must be measured after the target is settled
    // and before the first state is chosen.
    UpdateTargetDir();
    // Wild fire takes precedence over holding the position, and holding takes precedence over the
    // distance: a holding fighter starts in the ranged state however far the target is.
    if (m_bWildFire)
        m_pSM->SetState(STATE_WildFire);
    else if (m_bHoldPosition || InRangedBand(GetActiveItem(), t, m_fTargetDistance))
        m_pSM->SetState(STATE_RangedAttack);
    else
        m_pSM->SetState(STATE_MoveToTarget);
    if (actor && !m_doneAlertEvent) {
        m_doneAlertEvent = true;
        actor->GenerateEvent("Alert");
    }
    // Sets the level from which DoAvoid measures losses, so damage from before the activation does
    // not count towards a dodge.
    if (actor) m_fLastHealthValue = actor->GetHealth();
    return true;
}

AIAction::Status AIAction_Attack::Process() {
    GameEntity* target = m_pOwner->GetTarget();
    const float dt = gUpdateTimeDelta;

    // The time limit counts approach and melee, never ranged fire; a retreat
    // holds the end off until the frame after it.
    if (GetState() != STATE_RangedAttack && m_fTime > 0.0f) {
        m_fTime -= dt;
        if (m_fTime <= 0.0f) {
            if (GetState() == STATE_Retreat) {
                // With a frame of 0.03 s the limit is put back to 0.03 on each frame of the
                // retreat, and the next frame of the same length brings it to zero again. Once the
                // retreat is over, that same step ends the attack.
                m_fTime = dt;
            } else {
                m_pOwner->AttackSystem_AbortAttack();
                m_fTime = 0.0f;
                m_status = Finished;
                m_pOwner->RequestState(-1);
            }
        }
    }

    // Has to come before the target check, which would end a wild-firing fighter without a target
    // as Failed.
    if (!target && m_bWildFire && GetState() == STATE_WildFire) {
        m_pOwner->ChooseAttack();
        m_pSM->Update();
        return m_status;
    }
    // A target that is missing, held by the force or has a driver ends the action as Failed; a
    // dead one further down ends it as Finished, so the caller can tell the two apart.
    if (!target || target->IsBeingForceControlled() || target->GetDriver()) {
        m_pOwner->AttackSystem_AbortAttack();
        m_status = Failed;
        return m_status;
    }
    Actor* actor = OwnerActor();
    if (target->IsActor() && InStateWithFlags(static_cast<Actor*>(target), ASF_Dead)) {
        m_pOwner->AttackSystem_AbortAttack();
        // Only a driver looks for a new target here, and with one found the action stays as it is
        // and goes on next frame. For others the dead target is cleared and the action finishes.
        if (actor && actor->IsDriver() && m_pOwner->AcquireTarget()) return m_status;
        m_pOwner->SetTarget(nullptr);
        m_status = Finished;
        return m_status;
    }
    if (!actor) return m_status;
    const ActorTemplateReflect* t = TemplateOf(actor);

    // The ranged weapon is chosen again now and then, never in the middle of a shot.
    m_weaponSelectionTimer -= dt;
    if (m_weaponSelectionTimer <= 0.0f && !InStateWithFlags(actor, ASF_FiringPrimary | ASF_FiringSecondary)) {
        const ItemLocation weapon = m_pOwner->SelectBestRangedWeapon();
        EquipWeapon(weapon);
        // Without a template the timer is back at zero, so the weapon is chosen again on each
        // frame outside a shot.
        m_weaponSelectionTimer = t ? t->fAI_WeaponSelectionTimer : 0.0f;
        if (t && t->fAI_bOnlyEnableOnePrimaryWeapon && weapon != ItemLocation_None) m_pOwner->DisableItems(weapon);
    }

    UpdateTargetDir();
    m_fMeleePauseTime -= dt;

    // Both ends of the melee band are strict.
    bool meleeEntered = false;
    // Inside the band this overrides the state the machine is in, including a retreat or a dodge.
    // With template distances of 1 and 3, a target at 101 or 299 units is inside, one at 100 or
    // 300 is not.
    if (t && m_fTargetDistance > kMetres * t->fAI_MinMeleeAttackDistance && m_fTargetDistance < MeleeUpperBound()) {
        // An idle actor does not sit out the rest of the pause: -1 passes the strict test below at
        // once, while a pause of exactly zero would not.
        if (StateOf(actor) == ACTORSTATE_Idle) m_fMeleePauseTime = -1.0f;
        if (InStateWithFlags(actor, ASF_OnRail)) {
            m_pSM->SetState(STATE_Rail);
        } else if (actor->Descriptor() && actor->Descriptor()->pAttackData && m_fMeleePauseTime < 0.0f &&
                   !actor->PlayerOnRails()) {
            // An actor with this ability is put back to idle before melee, unless it is already
            // attacking or is held by the force.
            if (actor->HasAbility2(AA2_TrispindleMekkan) && StateOf(actor) != ACTORSTATE_Attack &&
                StateOf(actor) != ACTORSTATE_ForceControlled)
                actor->SetState(ACTORSTATE_Idle);
            m_pSM->SetState(STATE_MeleeAttack);
            // Melee must not compete with a fire state. The next choice of a ranged weapon sets
            // the request again.
            m_requestedState = -1;
            meleeEntered = true;
        }
    }

    m_pOwner->RequestState(m_requestedState);
    // While the band holds the fighter in melee, the melee handler sets the brain's attack itself.
    // The request and the choice both come before Update, so what a handler writes to the brain is
    // the last word of the frame.
    if (!meleeEntered) m_pOwner->ChooseAttack();
    m_pSM->Update();

    if (!m_doneAttackEvent) {
        m_doneAttackEvent = true;
        actor->GenerateEvent("Attack");
    }
    return m_status;
}

// ---------------------------------------------------------------------------
// States

void AIAction_Attack::State_MoveToTarget_Enter() {
    // Undone by the exit handler; the two must stay a pair, or the actor would keep the setting in
    // later states.
    if (Actor* actor = OwnerActor()) actor->SetAvoidCrouching(true);
}
void AIAction_Attack::State_MoveToTarget_Exit() {
    if (Actor* actor = OwnerActor()) actor->SetAvoidCrouching(false);
}

void AIAction_Attack::State_MoveToTarget_Update() {
    GameEntity* target = m_pOwner->GetTarget();
    Actor* actor = OwnerActor();
    if (!target || !actor) return;
    // The target may name the point from which it wants to be attacked.
    MsgVector where(MSG_GetAttackPos, target->GetPos());
    where.pSender = actor;
    // The message starts out with the target's own position, so a target that leaves it unchanged
    // is simply walked up to.
    target->Message(&where);
    m_pMove->SetTargetPos(where.vValue, kApproachTolerance, false, false);
    m_pMove->Update();
    AttachedItem* item = GetActiveItem();
    // The order is the priority: fire if the ready weapon reaches, then melee on arrival, then
    // retreat, and a dodge only if no retreat began. Arrival starts melee without asking for the
    // melee band, but not during a jump or a pending pause.
    if (item && item->IsReady() && InRangedBand(item, TemplateOf(actor), m_fTargetDistance))
        m_pSM->SetState(STATE_RangedAttack);
    else if (m_pMove->ReachedDestination() && !InStateWithFlags(actor, ASF_Jumping) && m_fMeleePauseTime <= 0.0f)
        m_pSM->SetState(STATE_MeleeAttack);
    else if (!DoRetreat())
        DoAvoid();
}

// Releases the press, so that no swing carries over into the next state.
void AIAction_Attack::State_MeleeAttack_Exit() { m_pOwner->attack = AttackType_None; }

void AIAction_Attack::State_MeleeAttack_Update() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    m_pOwner->vDesiredMoveDirection = m_vTargetDir;
    // Standing still is the default for each frame; only the edge case below raises the speed.
    m_pOwner->fMoveMagnitude = 0.0f;
    if (!actor->IsBeingForceControlled() && !actor->HasAbility2(AA2_TrispindleMekkan))
        actor->SetTargetYaw(m_vTargetDir);

    // Walks in while attacking near the edge of the band; beyond it, closes in again.
    const float bound = MeleeUpperBound();
    // With a bound of 300, an arrived fighter creeps forward at half speed from 285 on, and also
    // beyond 300. Only one whose move object does not report arrival goes back to the approach
    // beyond 300.
    if (m_pMove->ReachedDestination() && m_fTargetDistance >= 0.95f * bound) {
        m_pOwner->fMoveMagnitude = 0.5f;
    } else if (m_fTargetDistance > bound) {
        m_pSM->SetState(STATE_MoveToTarget);
        return;
    }
    const ActorTemplateReflect* t = TemplateOf(actor);
    // For templates with a pause between attacks, a finished animation leads back to the approach,
    // which waits for a pending pause before melee starts again. A running time limit switches
    // this off.
    if (t && t->fAI_PauseBetweenMeleeAttacks > 0.0f && m_fTime <= 0.0f && actor->pAnimator &&
        actor->pAnimator->IsFinished()) {
        m_pSM->SetState(STATE_MoveToTarget);
        return;
    }
    // Both calls change the state themselves, so nothing more may be pressed for melee in this
    // frame.
    if (DoRetreat() || DoAvoid()) return;

    GameEntity* target = m_pOwner->GetTarget();
    const bool canPush = CanForcePush(actor);
    bool pushDue = false;
    if (canPush && target) {
        // The timer runs only in this state. It starts at zero, so the first melee update of a
        // fighter that can push makes a push due at once.
        m_fForcePushTimer -= gUpdateTimeDelta;
        if (m_fForcePushTimer <= 0.0f) {
            pushDue = true;
            m_fForcePushTimer = QVRand_Float(&gViewSeed, 1.5f, 4.0f);
        }
    }
    const unsigned int allowed = AttackableTypes(target, actor);
    // A timer drawn as 2.5 gives 1.5 seconds of swings, one second without, then the push. The
    // push goes out whatever types the target allows; a swing needs the melee bit.
    if (pushDue)
        m_pOwner->attack = AttackType_Force;
    else if (canPush && m_fForcePushTimer <= 1.0f)
        m_pOwner->attack = AttackType_None;  // no swing in the last second before a push
    else if (allowed & AttackType_Melee)
        m_pOwner->attack = AttackType_Melee;
}

void AIAction_Attack::State_RangedAttack_Enter() { m_pOwner->fMoveMagnitude = 0.0f; }

void AIAction_Attack::State_RangedAttack_Update() {
    Actor* actor = OwnerActor();
    m_pOwner->vDesiredMoveDirection = m_vTargetDir;
    if (actor) actor->SetTargetYaw(m_vTargetDir);
    // Fire goes on up to the slack beyond the band (any item's range counts here).
    AttachedItem* item = GetActiveItem();
    const ActorTemplateReflect* t = TemplateOf(actor);
    // The slack stops the fighter from flipping between two states at the edge: with a range of
    // 2000 and a modifier of 0.8, fire starts at 1600 but is given up only beyond 1625. A holding
    // fighter does not leave for distance at all.
    if (!m_bHoldPosition &&
        (!item || !t ||
         m_fTargetDistance > item->GetMessageRange() * t->fAI_RangedAttackDistanceModifier + kRangedHysteresis)) {
        m_pSM->SetState(STATE_MoveToTarget);
        return;
    }
    // This also applies to a fighter that holds its position.
    if (item && item->GetAttachedType() == AIT_MeleeWeapon) {
        m_pSM->SetState(STATE_MeleeAttack);
        return;
    }
    // Only the dodge is tried from here; a retreat does not start in this state.
    DoAvoid();
}

void AIAction_Attack::State_Retreat_Enter() {
    Actor* actor = OwnerActor();
    Team* team = actor && actor->pTeamData ? actor->pTeamData->pTeam : nullptr;
    const int count = team ? team->numActivteMembers : 0;
    GameEntity* mate = nullptr;
    if (count > 1) {
        const int own = actor->pTeamData->locationID;
        // Steps at least one place round the team list from the actor's own slot: with four
        // members, slot 2 and a draw of 3, (2 + 3) % 4 gives slot 1.
        const int pick = (own + QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, count)) % count;
        // A remainder keeps the sign of its left side, so a negative own slot could give a
        // negative index.
        if (pick >= 0) mate = team->pList[pick].pProp;
    }
    // Without a mate to run to, the fighter goes back to the approach.
    if (!mate) {
        m_pSM->SetState(STATE_MoveToTarget);
        return;
    }
    m_pMove->Reset();
    m_pMove->SetTargetEntity(mate);
    m_pMove->SetTargetPos(mate->GetPos(), kApproachTolerance, true, false);
    // One line of the run's output as the actor backs off from a target it
    // may not strike (the melee band puts it back into its attack each frame
    // while the target stays covered, so the line is not repeated for that).
    m_pOwner->ReportChange("backs off from", m_pOwner->GetTarget());
}

void AIAction_Attack::State_Retreat_Update() {
    m_pMove->Update();
    Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = TemplateOf(actor);
    ForcePower* force = ForceMeterOf(actor);
    // A fighter with a force meter waits until it has its force back; one
    // without (it ran only because its target could not be attacked) goes
    // back as soon as the target can be, else it would run for ever and its
    // time limit, held off by the retreat, would never end the attack.
    const bool rested = !force || (t && force->m_currentForcePower > 0.6f * (float)t->forcePowers.iInitialForcePower);
    if (rested && AttackableTypes(m_pOwner->GetTarget(), actor) != 0)
        m_pSM->SetState(STATE_MoveToTarget);
    else
        DoAvoid();
}

bool AIAction_Attack::DoRetreat() {
    Actor* actor = OwnerActor();
    // A boss does not retreat, even from a target that allows no attack.
    if (!actor || actor->IsBoss()) return false;
    const ActorTemplateReflect* t = TemplateOf(actor);
    ForcePower* force = ForceMeterOf(actor);
    // Tiredness counts only for this actor type with a player record. The others retreat solely
    // because the target allows no attack type.
    const bool tired = actor->eActorType == AT_Vardan && force && actor->pPlayerInfo && t &&
                       force->m_currentForcePower < 0.25f * (float)t->forcePowers.iInitialForcePower;
    if (tired || AttackableTypes(m_pOwner->GetTarget(), actor) == 0) {
        m_pSM->SetState(STATE_Retreat);
        return true;
    }
    return false;
}

bool AIAction_Attack::DoAvoid() {
    Actor* actor = OwnerActor();
    if (!actor) return false;
    // For a rider it is the mount that must be able to strafe, while the damage threshold below
    // comes from the rider's own template.
    const Actor* abilitiesOf = actor->GetMount() ? actor->GetMount() : actor;
    const ActorTemplateReflect* t = TemplateOf(abilitiesOf);
    if (!t || !(t->defaultAbilities & AA_Strafe)) return false;
    ForcePower* force = ForceMeterOf(actor);
    const float value = actor->GetHealth() + (force ? force->m_currentForcePower : 0.0f);
    // Losses from any source are added before the boss test below, so they count towards the
    // threshold even when no dodge can follow yet. Gains are not subtracted.
    if (m_fLastHealthValue - value > 0.0f) m_fDamageRecieved += m_fLastHealthValue - value;
    GameEntity* attacker = m_pOwner->attacker.hAttacker.IsValid() ? m_pOwner->attacker.hAttacker.pEntity : nullptr;
    if (!attacker || !attacker->IsActor() || !static_cast<Actor*>(attacker)->IsBoss()) return false;
    const ActorTemplateReflect* own = TemplateOf(actor);
    // An area attack by a boss is dodged at once, whatever the damage so far.
    if (m_pOwner->attacker.bAreaEffect || (own && m_fDamageRecieved >= own->damageThreshhold)) {
        m_pSM->SetState(STATE_Avoid);
        m_fLastHealthValue = value;
        return true;
    }
    return false;
}

void AIAction_Attack::State_Avoid_Enter() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    GameEntity* attacker = m_pOwner->attacker.hAttacker.IsValid() ? m_pOwner->attacker.hAttacker.pEntity : nullptr;
    const QVVector3 d = (attacker ? attacker->GetPos() : m_pOwner->GetPos()) - m_pOwner->GetPos();
    QVVector3 dir;
    // Two cases go sideways, the rest straight back. For an attacker at offset (3, 0, 4) the
    // choices are (-4, 0, 3), (4, 0, -3) and (-3, 0, -4).
    switch (QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 3)) {
        case 0: dir = QVVector3(-d.z, 0.0f, d.x); break;
        case 1: dir = QVVector3(d.z, 0.0f, -d.x); break;
        default: dir = -d; break;
    }
    dir.y = 0.0f;
    // Keeps the length off zero when there is no attacker or it stands on the same spot, as a zero
    // vector has no direction to normalise.
    dir.z += 1e-8f;
    dir = QVMath_Normalize(dir);
    const float distance = m_pMove->m_bDiveRolling ? 500.0f : QVRand_Float(&gViewSeed, 500.0f, 1000.0f);
    const QVVector3 from = actor->GetPos();
    QVVector3 dest = from + dir * distance;
    const QVVector3 up(0.0f, kAvoidRayHeight, 0.0f);
    // The cast stops at every static and dynamic obstacle.
    QVCollisionResult hit = {};
    // An obstacle shortens the dodge to the point of the hit, lowered again by the height at which
    // the ray ran.
    if (QVPhysics_RayCollide(from + up, dest + up, &hit, QVCM_All, 0)) dest = hit.pos - up;
    m_pMove->Reset();
    // The goal is a point on the ground, so an entity left from an earlier goal must not be
    // followed.
    m_pMove->SetTargetEntity(nullptr);
    m_pMove->SetTargetPos(dest, kAvoidTolerance, true, false);
    const ActorTemplateReflect* t = TemplateOf(actor);
    // Rolls away from accumulated damage only; an area attack is left on foot.
    if (t && m_fDamageRecieved >= t->damageThreshhold && !m_pOwner->attacker.bAreaEffect) {
        m_pMove->m_bDiveRolling = true;
        m_pOwner->fMoveMagnitude = 1.0f;
    }
    // Cleared last, because the test for the roll still needs the sum.
    m_fDamageRecieved = 0.0f;
}

void AIAction_Attack::State_Avoid_Update() {
    m_pMove->m_bDiveRolling = false;  // the roll is pressed for one frame
    m_pMove->Update();
    // Ranged fire is the common way out; its update passes the fighter on to melee or the approach
    // if the weapon or distance does not fit.
    if (m_pMove->ReachedDestination()) m_pSM->SetState(STATE_RangedAttack);
}

// Covers a dodge that is left before its first update could release the roll.
void AIAction_Attack::State_Avoid_Exit() { m_pMove->m_bDiveRolling = false; }

// A zero timer makes the first update choose a direction at once.
void AIAction_Attack::State_WildFire_Enter() { m_fWildFireTimer = 0.0f; }

void AIAction_Attack::State_WildFire_Update() {
    m_fWildFireTimer -= gUpdateTimeDelta;
    if (m_fWildFireTimer <= 0.0f) {
        m_fWildFireTimer = 1.0f;
        // The sine a quarter turn ahead is the cosine, so this is the unit vector (cos a, 0, sin
        // a): an angle of 0 gives (1, 0, 0).
        const float a = QVRand_Float(&gViewSeed, 0.0f, 2.0f * (float)M_PI);
        m_pOwner->vDesiredMoveDirection =
            QVVector3(_table_sinf(a + 0.5f * (float)M_PI), 0.0f, _table_sinf(a));
        m_pOwner->fMoveMagnitude = 1.0f;
    }
    if (m_pOwner->GetTarget()) m_pSM->SetState(STATE_MoveToTarget);
}
