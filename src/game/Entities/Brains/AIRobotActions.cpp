/*
 * Runs three robot actions: a fight from cover points, a swarm round a hero and a mine drop that
 * ends with the robot leaving the game. The cover fight is a state machine: the robot phases in at
 * a point, fights or idles, cloaks, teleports to another point while unseen, waits hidden and
 * phases in again; a sabotage robot goes from phasing out straight to phasing in. Its states share
 * the held cover point, the timers and the health noted at the last appearance. The swarm keeps
 * its claim on the robot's ability and on the hero, so the claim outlives the action.
 */
#include "game/Entities/Brains/AIRobotActions.h"

#include <cstdio>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProximityMine.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AICoverActions.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"

namespace {

// Distances of the template are in metres.
constexpr float kMetres = 100.0f;
// A lock distance no nearer requester can beat.
constexpr float kHoldLock = -1.0f;
// A mine this near a point or the robot keeps it from the point or its mine layer.
constexpr float kMineNear = 100.0f;
// The fight's attack: seconds, holding position.
constexpr float kFightTime = 7.0f;
// Reload tests wait this long into a fight.
constexpr float kReloadGrace = 1.5f;
// The hidden robot's wait before it looks about or shows itself.
constexpr float kHiddenWait = 2.0f;
// Cadence of the enemy-near test, and the search for a target while idle.
constexpr float kNearTestPeriod = 0.5f;
constexpr float kIdleSearchPeriod = 1.0f;
// Share of the maximum health lost since appearing that makes the robot hide.
constexpr float kHurtShare = 0.25f;
// Movement flags cleared by a teleport with and without a target.
constexpr int kTeleportClearFacing = 0x1C0;
// Bits 0 to 8, which include the three bits of the mask above.
constexpr int kTeleportClearAll = 0x1FF;
// Reach of the swarm robot's target search.
constexpr float kSwarmFindRange = 5000.0f;
// The swarm ring positions round a hero.
constexpr int kSwarmPositions = 3;
// The mine layer stops pressing fire this long into its secondary fire state.
constexpr float kMineFireTime = 2.25f;

const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }
// A missing actor or state machine reads as -1, which InStateWithFlags likewise takes as being in
// no state.
int StateOf(const Actor* a) { return a && a->pSM ? a->pSM->iState : -1; }
bool InStateWithFlags(const Actor* a, unsigned long long flags) {
    return a && a->pSM && a->pSM->iState >= 0 && a->TestStateFlagsAny(flags);
}

// Template metres become world units: 12 gives 1200. Without a template the result is 0, and as
// callers test for a distance below it, no enemy then counts as near.
float EscapeDistance(const Actor* a) {
    const ActorTemplateReflect* t = TemplateOf(a);
    return t ? kMetres * t->fChameleonEnemyEscapeDistance : 0.0f;
}

// The hero's flag of a swarm ring position.
bool* SwarmFlag(Vardan* hero, int position) {
    // A pointer lets callers both test and change the flag. A position outside 0 to 2, such as the
    // -1 of a robot without a ring, gives null.
    switch (position) {
        case 0: return &hero->m_bSwarmLevelRadius1Active;
        case 1: return &hero->m_bSwarmLevelRadius2Active;
        case 2: return &hero->m_bSwarmLevelRadius3Active;
        default: return nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The chameleon

const StateMachine<AIAction_Chameleon>::State AIAction_Chameleon::s_states[STATE_Count] = {
    {&AIAction_Chameleon::State_Idle_Enter, nullptr, &AIAction_Chameleon::State_Idle_Update, nullptr},
    {&AIAction_Chameleon::State_Fight_Enter, &AIAction_Chameleon::State_Fight_Exit,
     &AIAction_Chameleon::State_Fight_Update, nullptr},
    {&AIAction_Chameleon::State_SabotageFight_Enter, &AIAction_Chameleon::State_SabotageFight_Exit,
     &AIAction_Chameleon::State_SabotageFight_Update, nullptr},
    {&AIAction_Chameleon::State_PhaseOut_Enter, nullptr, &AIAction_Chameleon::State_PhaseOut_Update, nullptr},
    {&AIAction_Chameleon::State_WaitHidden_Enter, &AIAction_Chameleon::State_WaitHidden_Exit,
     &AIAction_Chameleon::State_WaitHidden_Update, nullptr},
    {&AIAction_Chameleon::State_PhaseIn_Enter, nullptr, &AIAction_Chameleon::State_PhaseIn_Update, nullptr},
};

AIAction_Chameleon::AIAction_Chameleon(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack)
    : AIAction(AIACTION_Chameleon, brain), m_pMove(move), m_pAttack(attack) {
    m_pSM = new (__FILE__, __LINE__) StateMachine<AIAction_Chameleon>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
    const ActorTemplateReflect* t = TemplateOf(OwnerActor());
    if (t && t->eGameActorType == GAT_SabotageMekkan)
        m_pSabotageAttack = new (__FILE__, __LINE__) AIAction_SabotageCoverPointFight(brain, attack);
    // Has to come after the state machine is set up, because Reset reads its current state.
    Reset();
}

// Only these two objects are owned; the move object and the ordinary attack were handed in and are
// left alone.
AIAction_Chameleon::~AIAction_Chameleon() {
    delete m_pSM;
    delete m_pSabotageAttack;
}

// The values reach the cover point selector in Activate, so a change made during a run waits for
// the next activation.
void AIAction_Chameleon::SetParameters(float maxRoamDistance, NNode* targetNode) {
    m_fMaxRoamDistance = maxRoamDistance;
    m_pTargetNode = targetNode;
}

bool AIAction_Chameleon::Reset() {
    m_status = Inactive;
    if (m_pMove) m_pMove->Reset();
    // Stopped while hidden: the robot gets its collision, control and push-out
    // back rather than staying a ghost after the action.
    if (m_pSM->iState == STATE_WaitHidden) State_WaitHidden_Exit();
    // Must follow the hidden-state test above, which needs the state this call clears.
    m_pSM->Reset();
    m_pCurrentCoverPoint = nullptr;
    m_timer = m_fCycleTimer = m_fDisruptedTimer = 0.0f;
    return true;
}

bool AIAction_Chameleon::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    Actor* actor = OwnerActor();
    CloakingAbility* cloak = actor ? actor->pCloakingAbility : nullptr;
    // The whole cycle hangs on the cloak's state, so an actor without a cloak fails at once.
    if (!cloak) {
        m_status = Failed;
        return false;
    }
    const ActorTemplateReflect* t = TemplateOf(actor);
    m_CoverPointSelector.SetParameters(actor, kMetres * t->fChameleonEnemyAvoidanceDistance, m_fMaxRoamDistance,
                                       m_pTargetNode, t->AIGuardRandomMovement.fMaxReDeploymentDistance, true);
    m_fHealthWhenLastAppeared = actor->GetHealth();
    cloak->m_bLockDecloaked = true;
    cloak->m_bEffectedByDamage = true;
    // A sabotage robot that starts out cloaked moves to a point before it shows itself; if none is
    // found it waits hidden and searches again later. Any other start phases in directly, and with
    // no point held the robot appears where it stands.
    if (actor->pSabotageMekkanAbility && cloak->m_state == CloakingAbility::Cloaked) {
        FindCoverPoint();
        TeleportToCoverPoint();
        m_pSM->SetState(m_pCurrentCoverPoint ? STATE_PhaseIn : STATE_WaitHidden);
    } else {
        m_pSM->SetState(STATE_PhaseIn);
    }
    return true;
}

AIAction::Status AIAction_Chameleon::Process() {
    Actor* actor = OwnerActor();
    // A dancing robot is frozen in its state: no timer runs, and the lock on its point is not
    // renewed either.
    if (StateOf(actor) == ACTORSTATE_Dance) return m_status;
    // The point is held by locking it again each frame; one taken over is let go.
    if (m_pCurrentCoverPoint) {
        if (m_pCurrentCoverPoint->GetLocked(actor, kHoldLock))
            m_pCurrentCoverPoint = nullptr;
        else
            m_pCurrentCoverPoint->Lock(actor, kHoldLock);
    }
    // Runs after the lock test, so the states see either a point still held or null, never one
    // just lost to another.
    m_pSM->Update();
    return m_status;
}

void AIAction_Chameleon::Deactivate() {
    // One line of the run's output when the brain calls the robot off its fight.
    if (m_status == Active) m_pOwner->Report("is called off its cover fight", nullptr);
    m_status = Finished;
    // Reset also brings a hidden robot back to normal collision, so calling the action off during
    // the wait leaves nothing switched off.
    Reset();
}

void AIAction_Chameleon::DebugDraw() const {
    AIAction::DebugDraw();
    if (m_pSabotageAttack && m_pSabotageAttack->m_status == Active)
        m_pSabotageAttack->DebugDraw();
    else if (m_pAttack && m_pAttack->m_status == Active)
        m_pAttack->DebugDraw();
}

// The old point is forgotten first, so with no target or no suitable point the result is null, and
// callers must allow for that. The chosen point is locked at once, not at the next Process, to
// keep others from picking it in between.
void AIAction_Chameleon::FindCoverPoint() {
    m_pCurrentCoverPoint = nullptr;
    GameEntity* target = m_pOwner->AcquireTarget();
    if (!target) return;
    m_pOwner->SetTarget(target);
    m_pCurrentCoverPoint = m_CoverPointSelector.FindNewCoverPoint(target);
    if (m_pCurrentCoverPoint) m_pCurrentCoverPoint->Lock(OwnerActor(), kHoldLock);
}

void AIAction_Chameleon::TeleportToCoverPoint() {
    Actor* actor = OwnerActor();
    if (!m_pCurrentCoverPoint || !actor) return;
    const QVVector3 at = m_pCurrentCoverPoint->GetPos();
    MovementObject* body = actor->pMovementObject;
    if (GameEntity* target = m_pOwner->GetTarget()) {
        QVVector3 facing = target->GetPos();
        // Using the point's own height keeps the look-at level: from a point at height 200 toward
        // a target at 500 the robot still faces horizontally.
        facing.y = at.y;
        Matrix m;
        m.SetLookAt(at, facing);
        MsgTeleport msg(m);
        msg.pSender = actor;
        actor->Message(&msg);
        const QVVector3 forward = m.ZAxis3();
        // The brain's facing and movement are brought in line with the new transform; left alone,
        // they would still hold the directions from before the jump.
        m_pOwner->SetFaceDirection(forward);
        m_pOwner->vDesiredMoveDirection = forward;
        m_pOwner->fMoveMagnitude = 0.0f;
        if (body) body->Teleport(at, kTeleportClearFacing);
    } else if (body) {
        body->Teleport(at, kTeleportClearAll);
    }
    // The hover height is measured from a base, which has to move to the new point's height or the
    // robot would keep hovering relative to the old place.
    if (SabotageMekkanAbility* s = actor->pSabotageMekkanAbility) {
        s->SetBaseHeight(at.y);
        s->SetDesiredHoverHeight(0.0f);
    }
}

// Tells whether the robot should hide, for either of two reasons: an enemy inside the escape
// distance, looked for every half second, or too much health lost, tested on each call. The states
// that use it clear the cycle timer on entry.
bool AIAction_Chameleon::UpdateEnemyNearReaction() {
    Actor* actor = OwnerActor();
    if (!actor) return false;
    m_fCycleTimer += gUpdateTimeDelta;
    if (m_fCycleTimer > kNearTestPeriod) {
        // Subtracting keeps the remainder, so a timer at 0.52 goes on from 0.02 and the tests
        // average one per half second whatever the frame rate.
        m_fCycleTimer -= kNearTestPeriod;
        GameEntity* t = m_pOwner->AcquireTarget();
        if (t && (t->GetPos() - m_pOwner->GetPos()).Magnitude() < EscapeDistance(actor)) return true;
    }
    // The loss counts from the last appearance, not from full health: with a maximum of 400 and
    // 300 on appearing, the robot hides at 200 or less. The result stays true until phasing in
    // notes the health anew, unless the robot is healed.
    return m_fHealthWhenLastAppeared - actor->GetHealth() >= kHurtShare * actor->GetMaxHealth();
}

void AIAction_Chameleon::SwitchToFight() {
    // The sabotage fight is tied to a cover point, so without one that robot idles; the others
    // fight wherever they stand.
    if (IsSabotageRobot())
        m_pSM->SetState(m_pCurrentCoverPoint ? STATE_SabotageFight : STATE_Idle);
    else
        m_pSM->SetState(STATE_Fight);
}

bool AIAction_Chameleon::IsReloading() const {
    // Either sign is enough: the actor's own reload state or the active item still reloading.
    Actor* actor = OwnerActor();
    if (InStateWithFlags(actor, ASF_Reloading)) return true;
    AttachedItem* item = GetActiveItem();
    return item && item->IsReloading();
}

// The disrupted timer is left alone on purpose of order: phasing out sets it just before entering
// this state, and clearing it here would lose the wait.
void AIAction_Chameleon::State_Idle_Enter() { m_timer = m_fCycleTimer = 0.0f; }

void AIAction_Chameleon::State_Idle_Update() {
    if (m_fDisruptedTimer > 0.0f) m_fDisruptedTimer -= gUpdateTimeDelta;
    // The order of the tests matters: while the disrupted timer runs, the near test is not called
    // and its cycle timer stands still. A robot in the middle of its secondary fire is not
    // interrupted.
    if (m_fDisruptedTimer <= 0.0f && UpdateEnemyNearReaction() &&
        !InStateWithFlags(OwnerActor(), ASF_FiringSecondary)) {
        m_pSM->SetState(STATE_PhaseOut);
        return;
    }
    m_timer += gUpdateTimeDelta;
    if (m_timer > kIdleSearchPeriod) {
        m_timer = 0.0f;
        if (GameEntity* t = m_pOwner->AcquireTarget()) {
            m_pOwner->SetTarget(t);
            m_pSM->SetState(STATE_PhaseOut);
        }
    }
}

void AIAction_Chameleon::State_Fight_Enter() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    if (actor->pCloakingAbility) actor->pCloakingAbility->DeActivate();
    m_pMove->Reset();
    // Beside a mine the robot lays none of its own.
    if (AttachmentManager* slots = actor->pAttachments) {
        // Only the slots holding placement weapons are switched off, and only for this fight,
        // since leaving the state enables the slots again.
        if (ProximityMine::IsNearMine(actor->GetPos(), kMineNear)) {
            for (AttachmentManager::SlotData& slot : slots->m_slot)
                if (slot.pItem && slot.pItem->GetAttachedType() == AIT_PlacementWeapon) slot.bEnabled = false;
        } else {
            slots->Enable();
        }
    }
    // Activating the attack with true makes it the brain's current action. Putting the old one
    // back keeps the brain running this action, which then drives the attack from its own update.
    AIAction* current = m_pOwner->pCurrentAction;
    m_pAttack->Reset();
    m_pAttack->SetParameters(m_pOwner->GetTarget(), kFightTime, true, false);
    m_pAttack->Activate(true);
    m_pOwner->pCurrentAction = current;
    m_timer = m_fCycleTimer = 0.0f;
    m_bStartedUsingSecondary = false;
}

void AIAction_Chameleon::State_Fight_Update() {
    Actor* actor = OwnerActor();
    m_pAttack->Process();
    m_timer += gUpdateTimeDelta;
    // The grace keeps a reload left over from before the fight from ending it in its first 1.5
    // seconds.
    const bool reloading = m_timer > kReloadGrace && IsReloading();
    bool finishedSecondary = false;
    const bool firingSecondary = InStateWithFlags(actor, ASF_FiringSecondary);
    // Detects the end of a secondary shot over several frames: the first firing frame sets the
    // flag, further firing frames change nothing, and the first frame without firing counts as
    // finished. One secondary shot thus ends the fight.
    if (!m_bStartedUsingSecondary)
        m_bStartedUsingSecondary = firingSecondary;
    else
        finishedSecondary = !firingSecondary;
    if (m_pAttack->m_status != Active || reloading || finishedSecondary) {
        m_pSM->SetState(STATE_PhaseOut);
        return;
    }
    // A near enemy or lost health does not cut off a shot. During firing the near test is not
    // called, so its cycle timer pauses too.
    if (!InStateWithFlags(actor, ASF_FiringPrimary | ASF_FiringSecondary) && UpdateEnemyNearReaction())
        m_pSM->SetState(STATE_PhaseOut);
}

void AIAction_Chameleon::State_Fight_Exit() {
    m_pAttack->Deactivate();
    m_pAttack->Reset();
    Actor* actor = OwnerActor();
    if (actor && actor->pAttachments) actor->pAttachments->Enable();
}

void AIAction_Chameleon::State_SabotageFight_Enter() {
    Actor* actor = OwnerActor();
    if (actor && actor->pCloakingAbility) actor->pCloakingAbility->DeActivate();
    m_pMove->Reset();
    m_pSabotageAttack->Reset();
    // SwitchToFight enters this state only with a point in hand. Reset comes first so that it
    // cannot disturb the new parameters.
    m_pSabotageAttack->SetParameters(m_pCurrentCoverPoint);
    m_pSabotageAttack->Activate(false);
    m_fCycleTimer = 0.0f;
}

void AIAction_Chameleon::State_SabotageFight_Update() {
    m_pSabotageAttack->Process();
    if (m_pSabotageAttack->m_status != Active) {
        // One line of the run's output each time a fight at a point is over.
        m_pOwner->Report("ends its fight at its cover point", nullptr);
        m_pSabotageAttack->Deactivate();
        // Over or cut short, the fight leads to phasing out; the branch below leaves the attack
        // running and relies on the state's exit to stop it.
        m_pSM->SetState(STATE_PhaseOut);
    } else if (UpdateEnemyNearReaction()) {
        m_pSM->SetState(STATE_PhaseOut);
    }
}

void AIAction_Chameleon::State_SabotageFight_Exit() {
    m_pSabotageAttack->Deactivate();
    m_pSabotageAttack->Reset();
}

void AIAction_Chameleon::State_PhaseOut_Enter() {
    // A sabotage robot does not cloak between points. For the others the behaviour adopted from
    // the cover point is dropped before the cloak starts.
    if (IsSabotageRobot()) return;
    m_pOwner->ClearCoverPointBehaviour();
    Actor* actor = OwnerActor();
    if (actor && actor->pCloakingAbility) actor->pCloakingAbility->Activate();
}

void AIAction_Chameleon::State_PhaseOut_Update() {
    if (IsSabotageRobot()) {
        m_pSM->SetState(STATE_PhaseIn);
        return;
    }
    Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = TemplateOf(actor);
    CloakingAbility* cloak = actor ? actor->pCloakingAbility : nullptr;
    if (!cloak || !t) return;
    // Cloak states other than Visible and Cloaked match neither branch, so the robot stays in this
    // state while the cloak is still changing.
    if (cloak->m_state == CloakingAbility::Visible) {
        // The cloak was broken on the way: stay visible a while.
        m_fDisruptedTimer = t->cloakAbilityData.fDisruptedReactionTime;
        m_pSM->SetState(STATE_Idle);
    } else if (cloak->m_state == CloakingAbility::Cloaked) {
        // The jump waits for the full cloak so that it is not seen. If no point is found the
        // teleport does nothing and the robot hides on the spot.
        FindCoverPoint();
        TeleportToCoverPoint();
        m_pSM->SetState(STATE_WaitHidden);
    }
}

void AIAction_Chameleon::State_WaitHidden_Enter() {
    m_timer = 0.0f;
    Actor* actor = OwnerActor();
    if (!actor) return;
    // One line of the run's output each time the robot goes into hiding.
    m_pOwner->Report("hides under its cloak", nullptr);
    // These three switches turn the unseen body into a ghost that others do not bump into.
    // State_WaitHidden_Exit must undo each of them, so a change here needs its counterpart there.
    if (MovementObject* body = actor->pMovementObject) {
        body->DisableCollision();
        body->flags &= ~MOVE_PlayerControlled;
    }
    actor->SetDisablePushout(true);
    // A point that gives no fire of its own is no place to wait beside a mine.
    if (m_pCurrentCoverPoint && !(m_pCurrentCoverPoint->GetCoverFlags() & CT_Shoot) &&
        ProximityMine::IsNearMine(m_pCurrentCoverPoint->GetPos(), kMineNear)) {
        // One new search only: the second point is accepted even if it also lies beside a mine.
        FindCoverPoint();
        TeleportToCoverPoint();
    }
}

void AIAction_Chameleon::State_WaitHidden_Update() {
    m_timer += gUpdateTimeDelta;
    Actor* actor = OwnerActor();
    CloakingAbility* cloak = actor ? actor->pCloakingAbility : nullptr;
    // Losing the cloak ends the wait at once, whatever the timer says, as there is nothing left to
    // hide.
    if (!cloak || cloak->m_state != CloakingAbility::Cloaked) {
        m_pSM->SetState(STATE_PhaseIn);
        return;
    }
    if (m_timer < kHiddenWait) return;
    // An enemy come near: on to another point, and wait again.
    GameEntity* t = m_pOwner->AcquireTarget();
    if (t && (t->GetPos() - m_pOwner->GetPos()).Magnitude() < EscapeDistance(actor)) {
        FindCoverPoint();
        TeleportToCoverPoint();
        // A fresh start of the timer gives the new point its own full two seconds, so a robot that
        // is followed keeps moving on without appearing.
        m_timer = 0.0f;
        return;
    }
    if (IsReloading()) {
        m_timer = kHiddenWait;  // tried again next frame
        return;
    }
    // A last search for a robot that found no point earlier. It phases in even if this fails too,
    // and then appears where it is.
    if (!m_pCurrentCoverPoint) {
        FindCoverPoint();
        TeleportToCoverPoint();
    }
    m_pSM->SetState(STATE_PhaseIn);
}

// Reached on leaving the state and also called directly by Reset, so it relies on nothing but the
// actor.
void AIAction_Chameleon::State_WaitHidden_Exit() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    if (MovementObject* body = actor->pMovementObject) {
        body->EnableCollision();
        body->flags |= MOVE_PlayerControlled;
    }
    actor->SetDisablePushout(false);
}

void AIAction_Chameleon::State_PhaseIn_Enter() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    // One line of the run's output for each point it shows itself at.
    if (const char* point = m_pCurrentCoverPoint ? m_pCurrentCoverPoint->GetName() : nullptr) {
        char what[96];
        // A name too long for the buffer is cut off, with the text still terminated.
        snprintf(what, sizeof what, "shows itself at cover point %s", point);
        m_pOwner->Report(what, nullptr);
    }
    m_pOwner->AdoptCoverPointBehaviour(m_pCurrentCoverPoint);
    if (actor->pCloakingAbility) actor->pCloakingAbility->DeActivate();
    // The new baseline for the health test; without it, damage from the last appearance would send
    // the robot straight back into hiding.
    m_fHealthWhenLastAppeared = actor->GetHealth();
    // Puts the robot on its point also when it arrives from a state that did no teleport, as a
    // sabotage robot does between fights. Without a point it does nothing.
    TeleportToCoverPoint();
    if (actor->pCloakingAbility) actor->pCloakingAbility->DeActivate();
}

void AIAction_Chameleon::State_PhaseIn_Update() {
    Actor* actor = OwnerActor();
    // No decision is made until the cloak is fully gone, so the robot never starts its fight half
    // visible.
    if (!actor || !actor->pCloakingAbility || actor->pCloakingAbility->m_state != CloakingAbility::Visible) return;
    if (GameEntity* t = m_pOwner->AcquireTarget()) {
        m_pOwner->SetTarget(t);
        SwitchToFight();
    } else {
        m_pSM->SetState(STATE_Idle);
    }
}

// ---------------------------------------------------------------------------
// The swarm

AISwarmTarget::AISwarmTarget(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_SwarmTarget, brain) {}

bool AISwarmTarget::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // The search may find nobody; Process then simply has no target to claim a ring round.
    m_pOwner->SetTarget(m_pOwner->FindClosestEnemy(kSwarmFindRange));
    Actor* actor = OwnerActor();
    if (actor && actor->pSabotageMekkanAbility) actor->pSabotageMekkanAbility->m_bSwarmGoalActive = true;
    return true;
}

void AISwarmTarget::Deactivate() {
    m_status = Finished;
    m_pOwner->attack = AttackType_None;
    Actor* actor = OwnerActor();
    // The ring position stays claimed until a later swarm or the robot's death lets it go.
    if (actor && actor->pSabotageMekkanAbility) actor->pSabotageMekkanAbility->m_bSwarmGoalActive = false;
}

AIAction::Status AISwarmTarget::Process() {
    Actor* actor = OwnerActor();
    SabotageMekkanAbility* a = actor ? actor->pSabotageMekkanAbility : nullptr;
    if (!a) {
        m_status = Failed;
        return m_status;
    }
    GameEntity* target = m_pOwner->GetTarget();
    const bool swarming = StateOf(actor) == ACTORSTATE_SabotageSwarmTarget;

    // A robot that has turned to another target gives its ring position back.
    if (a->m_iSwarmTargetPosition != -1 && a->m_bSwarmGoalActive && target &&
        target != (a->m_hTargetActor.IsValid() ? a->m_hTargetActor.pActor : nullptr) && !swarming) {
        // If the hero is gone there is no count or flag to give back, and only the robot's own
        // record is cleared. The cast holds because the claim below stores nothing but a Vardan in
        // this handle.
        if (a->m_hTargetActor.IsValid()) {
            Vardan* held = static_cast<Vardan*>(a->m_hTargetActor.pActor);
            // Count and flag change together, and the test keeps the count from going below zero.
            if (held->m_iTotalSabotageMekkansSwarming > 0) {
                held->m_iTotalSabotageMekkansSwarming--;
                if (bool* flag = SwarmFlag(held, a->m_iSwarmTargetPosition)) *flag = false;
            }
        }
        // With the position back at -1, the block below can claim a ring round the new target in
        // this same frame.
        a->m_iSwarmTargetPosition = -1;
        a->m_hTargetActor = nullptr;
    }

    // Claim the first free ring round a sword hero that has room.
    if (a->m_iSwarmTargetPosition == -1 && target && target->IsActor() &&
        static_cast<Actor*>(target)->eActorType == AT_Vardan) {
        Vardan* hero = static_cast<Vardan*>(target);
        if (hero->m_iTotalSabotageMekkansSwarming < kSwarmPositions) {
            // With rings 0 and 2 taken the count is 2, so ring 1 is claimed and the count becomes
            // 3; a further robot then finds no room. Position, handle, flag and count must all be
            // set together, as the release above relies on them.
            for (int i = 0; i < kSwarmPositions; i++) {
                bool* flag = SwarmFlag(hero, i);
                if (*flag) continue;
                *flag = true;
                a->m_iSwarmTargetPosition = i;
                a->m_hTargetActor = hero;
                hero->m_iTotalSabotageMekkansSwarming++;
                m_pOwner->attack = AttackType_SwarmTarget;
                break;
            }
        }
    }

    const ActorTemplateReflect* t = TemplateOf(actor);
    if (t && (t->defaultAbilities & AA_SabotageMekkan)) {
        if (StateOf(actor) == ACTORSTATE_Idle) {
            if (ActorDescriptor* d = actor->Descriptor()) actor->AttackSystem_SetState(d->AttackSystem_FindState("IdleReady"));
        } else if (StateOf(actor) == ACTORSTATE_SabotageSwarmTarget && target) {
            const float d = (target->GetPos() - m_pOwner->GetPos()).Magnitude();
            // Both limits are exclusive: with 2 and 5 metres in the template, melee is chosen
            // between 200 and 500 units, and only in the swarm state.
            if (d > kMetres * t->fAI_MinMeleeAttackDistance && d < kMetres * t->fAI_MaxMeleeAttackDistance)
                m_pOwner->attack = AttackType_Melee;
        }
        // The state is read afresh, since the calls above may have changed it. Charging or
        // hovering means the swarm is over.
        if (StateOf(actor) == ACTORSTATE_QKChargeAttack || StateOf(actor) == ACTORSTATE_QKHover) m_status = Finished;
    }
    return m_status;
}

// ---------------------------------------------------------------------------
// The mine drop

AIAction_MineDrop::AIAction_MineDrop(AIBrain* brain, AIMoveObject*)
    : AIAction(AIACTION_MineDrop, brain), m_pActor(brain ? brain->GetActor() : nullptr) {}

bool AIAction_MineDrop::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_bDone = false;
    if (CloakingAbility* cloak = m_pActor ? m_pActor->pCloakingAbility : nullptr) {
        // Cloaked at once: the robot lays its mine unseen.
        cloak->m_bLockDecloaked = false;
        cloak->m_state = CloakingAbility::Cloaking;
        // The level is written at its full value and the cloak updated right here, so there is no
        // gradual fade during which the robot could be seen.
        cloak->m_fCloakLevel = 1.0f;
        cloak->Update();
    }
    return true;
}

void AIAction_MineDrop::Deactivate() {
    m_status = Finished;
    m_pOwner->attack = AttackType_None;
    // An actor already dying is left to its death and not removed a second time.
    if (!m_pActor || StateOf(m_pActor) == ACTORSTATE_Death) return;
    // One line of the run's output as the robot leaves the game.
    m_pOwner->Report(m_bDone ? "leaves the game after its mine" : "leaves the game before its mine", nullptr);
    // This happens however the action ends, so calling it off early also costs the robot its life:
    // deactivating a mine drop means losing the actor.
    m_pActor->AlterHealth(-100000.0f, DamageType_None);
    m_pActor->Despawn(false);
}

AIAction::Status AIAction_MineDrop::Process() {
    // The fire request is renewed each frame until the state below shows that the shot has
    // started; the branches then withdraw it.
    m_pOwner->attack = AttackType_ShootSecondary;
    if (!m_pActor) return m_status;
    if (StateOf(m_pActor) == ACTORSTATE_FireSecondary) {
        // One line of the run's output as the robot starts laying its mine.
        if (!m_bDone) m_pOwner->Report("lays its mine", nullptr);
        // Set when the laying starts, not when it is complete, so the branch below is reached only
        // after the robot has left the fire state.
        m_bDone = true;
        if (m_pActor->pSM->fTimeInState > kMineFireTime) m_pOwner->attack = AttackType_None;
    } else if (m_bDone) {
        m_pOwner->attack = AttackType_None;
        const CloakingAbility* cloak = m_pActor->pCloakingAbility;
        // A robot without a cloak counts as not showing, or it could never finish.
        const bool showing = cloak && cloak->m_state != CloakingAbility::Cloaked;
        const int s = StateOf(m_pActor);
        // The action waits until the robot is cloaked again and out of any flinch, so it vanishes
        // unseen. A death is not counted as a finish here.
        if (!showing && s != ACTORSTATE_Flinch && s != ACTORSTATE_Death) m_status = Finished;
    }
    return m_status;
}
