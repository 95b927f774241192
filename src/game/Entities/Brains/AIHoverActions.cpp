/*
 * Flies an attacker that circles its target on a ring and makes strafing runs at it when its turn
 * comes. AIAction_GLYD owns an orbit and a strafing run and switches between them by its place in
 * the target actor's attacker queue: position 0 attacks, the others wait on rings farther out.
 * Process renews that place each step before updating the state machine, and the end of a run
 * gives it up and chooses a target again. Orbit and run steer through the brain's movement wishes
 * or the shared move object, and report their end through m_status.
 */
#include "game/Entities/Brains/AIHoverActions.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

namespace {

constexpr float kOrbitLead = 250.0f;        // the orbit steers this far ahead along the circle
constexpr float kWallReverseCare = 3.0f;    // seconds before a wall may reverse the orbit again
constexpr float kOrbitReviewTime = 0.5f;    // target choice and ring reviewed this often
constexpr float kStrafeStateLimit = 18.0f;  // a run is given up after this long
constexpr float kAttackTolerance = 350.0f;
constexpr float kPullOutTolerance = 400.0f;
constexpr float kAttackingLimit = 12.0f;
constexpr float kPullingOutLimit = 7.0f;
// This and the firing limit are on a scale where 1 faces the target, 0.5 is side on and 0 faces
// away. 0.95 is about 26 degrees off the target, 0.9 about 37.
constexpr float kFullSpeedFacing = 0.95f;
constexpr float kFireFacing = 0.9f;
constexpr int kRandomRings = 4;

// The platform: the mount the actor rides, else the actor itself.
Actor* Platform(Actor* actor) {
    if (!actor) return nullptr;
    Actor* mount = actor->GetMount();
    return mount ? mount : actor;
}

// Looks at the mount when there is one, because that is the body that moves and meets the wall.
bool AgainstWall(Actor* actor) {
    Actor* p = Platform(actor);
    return p && p->pMovementObject && (p->pMovementObject->flags & MOVE_AgainstWall) != 0;
}

bool Dying(Actor* actor) {
    Actor* p = Platform(actor);
    return p && p->pSM && p->pSM->iState >= 0 && p->TestStateFlagsAny(ASF_Dead);
}

// The attacker queue of an entity that is an actor, or null.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Orbit

bool AIAction_Orbit::Reset() { return AIAction::Reset(); }

bool AIAction_Orbit::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // With no care time left over from an earlier orbit, the first wall contact can reverse the
    // direction at once.
    m_fHitWallCareTime = 0.0f;
    return true;
}

void AIAction_Orbit::Deactivate() { m_status = Finished; }

AIAction::Status AIAction_Orbit::Process() {
    GameEntity* target = m_pOwner ? m_pOwner->GetTarget() : nullptr;
    if (!target) {
        m_status = Finished;
        return m_status;
    }
    if (m_fHitWallCareTime > 0.0f) m_fHitWallCareTime -= gUpdateTimeDelta;
    // Contact can last for many steps; without the pause the orbit would flip on each of them and
    // stay stuck at the wall.
    if (m_fHitWallCareTime <= 0.0f && AgainstWall(OwnerActor())) {
        m_bClockWise = !m_bClockWise;
        m_fHitWallCareTime = kWallReverseCare;
    }
    const QVVector3 targetPos = target->GetPos();
    const QVVector3 pos = m_pOwner->GetPos();
    const QVVector3 to = targetPos - pos;
    const QVVector3 d = QVMath_Normalize(to);
    QVVector3 tangent = QVMath_Normalize(to.Cross(QVVector3::up));
    if (!m_bClockWise) tangent = -tangent;
    // The goal is the nearest point of the ring moved 250 units sideways. With the target 1000
    // units away and a ring of 600, it lies 400 ahead and 250 to the side, so the actor closes in
    // while circling; at exactly 600 only the sideways part is left.
    const QVVector3 goal = targetPos - d * m_fOrbitDistance + tangent * kOrbitLead;
    QVVector3 dir = goal - pos;
    // The orbit steers in the horizontal only and leaves height alone.
    dir.y = 0.0f;
    dir = QVMath_Normalize(dir);
    m_pOwner->SetFaceDirection(dir);
    m_pOwner->fMoveMagnitude = 1.0f;
    SetDesiredMoveDirection(dir);
    return m_status;
}

// ---------------------------------------------------------------------------
// Strafing run

const StateMachine<AIAction_StrafingRun>::State AIAction_StrafingRun::s_states[] = {
    {&AIAction_StrafingRun::State_Attacking_Enter, nullptr, &AIAction_StrafingRun::State_Attacking_Update, nullptr},
    {&AIAction_StrafingRun::State_PullingOut_Enter, nullptr, &AIAction_StrafingRun::State_PullingOut_Update,
     nullptr},
};

AIAction_StrafingRun::AIAction_StrafingRun(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_StrafingRun, brain), m_pMove(move) {
    m_pSM = QV_NEW StateMachine<AIAction_StrafingRun>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_StrafingRun::~AIAction_StrafingRun() { delete m_pSM; }

bool AIAction_StrafingRun::Reset() { return AIAction::Reset(); }

bool AIAction_StrafingRun::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pSM->SetState(Attacking, true);
    return true;
}

void AIAction_StrafingRun::Deactivate() {
    m_status = Finished;
    m_pSM->Exit();
}

AIAction::Status AIAction_StrafingRun::Process() {
    m_pSM->Update();
    return m_status;
}

// Slows the run while the actor still has to turn toward the target. Facing away gives 0.2, a
// facing of 0.475 gives 0.2 + 0.8 * 0.25 = 0.4, and the curve meets full speed at 0.95 without a
// jump.
float AIAction_StrafingRun::RunMagnitude(float a) {
    if (a >= kFullSpeedFacing) return 1.0f;
    const float s = a / kFullSpeedFacing;
    return 0.2f + 0.8f * s * s;
}

void AIAction_StrafingRun::AimAtAttackPos(GameEntity* target) {
    // The message starts out with the target's own position, so a target that does not answer is
    // aimed at there.
    MsgVector where(MSG_GetAttackPos, target->GetPos());
    where.pSender = OwnerActor();
    target->Message(&where);
    if (m_pMove) m_pMove->SetTargetPos(where.vValue, kAttackTolerance, true, false);
}

void AIAction_StrafingRun::State_Attacking_Enter() {
    GameEntity* target = m_pOwner ? m_pOwner->GetTarget() : nullptr;
    if (!target) {
        m_status = Finished;
        return;
    }
    Actor* actor = OwnerActor();
    const ItemLocation weapon = m_pOwner->SelectBestWeapon();
    if (actor && weapon != ItemLocation_None) {
        if (m_pOwner->IsPrimaryWeapon(weapon))
            actor->SetPrimaryWeapon(weapon);
        else
            actor->SetSecondaryWeapon(weapon);
    }
    const QVVector3 targetPos = target->GetPos();
    // Fixed once from the approach line, so the actor flies on past the target even if the target
    // moves. The point lies kStrafeBeyond farther out than the finish distance that ends the
    // pull-out.
    m_vStrafeExitLocation =
        targetPos + QVMath_Normalize(targetPos - m_pOwner->GetPos()) * (AIAction_GLYD::kStrafeBeyond + m_fStrafeFinishDistance);
    if (m_pMove) m_pMove->Reset();
    AimAtAttackPos(target);
}

void AIAction_StrafingRun::State_Attacking_Update() {
    GameEntity* target = m_pOwner ? m_pOwner->GetTarget() : nullptr;
    if (!target) {
        m_status = Finished;
        return;
    }
    // Aimed afresh each step because the target may move during the approach.
    AimAtAttackPos(target);
    if (m_pMove) m_pMove->Update();
    // Maps the dot product from its range of -1 to 1 onto 0 to 1; a target at a right angle gives
    // 0.5.
    const float a = 0.5f * (1.0f + QVMath_Normalize(target->GetPos() - m_pOwner->GetPos()).Dot(m_pOwner->GetFacing()));
    m_pOwner->fMoveMagnitude = RunMagnitude(a);
    if (a > kFireFacing) m_pOwner->ChooseAttack();
    // Time, arrival and wall contact all lead to the pull-out, so an approach that cannot arrive
    // still ends.
    if (m_pSM->fTimeInState > kAttackingLimit || (m_pMove && m_pMove->ReachedDestination()) ||
        AgainstWall(OwnerActor()))
        m_pSM->SetState(PullingOut);
}

void AIAction_StrafingRun::State_PullingOut_Enter() {
    // Without a move object there is nowhere to steer, and the first update of this state finishes
    // the run.
    if (!m_pMove) return;
    m_pMove->Reset();
    m_pMove->SetTargetPos(m_vStrafeExitLocation, kPullOutTolerance, true, false);
}

void AIAction_StrafingRun::State_PullingOut_Update() {
    if (m_pMove) m_pMove->Update();
    GameEntity* target = m_pOwner ? m_pOwner->GetTarget() : nullptr;
    // The missing target must be caught here, before its position is read below.
    if (m_pSM->fTimeInState > kPullingOutLimit || !m_pMove || m_pMove->ReachedDestination() || !target) {
        m_status = Finished;
        return;
    }
    const float d2 = (target->GetPos() - m_pOwner->GetPos()).MagSquared();
    // An attack that broke off while still beyond the finish distance ends on the first pull-out
    // update.
    if (d2 >= m_fStrafeFinishDistance * m_fStrafeFinishDistance || AgainstWall(OwnerActor())) m_status = Finished;
}

// ---------------------------------------------------------------------------
// GLYD

const StateMachine<AIAction_GLYD>::State AIAction_GLYD::s_states[] = {
    {&AIAction_GLYD::State_Orbit_Enter, &AIAction_GLYD::State_Orbit_Exit, &AIAction_GLYD::State_Orbit_Update, nullptr},
    {&AIAction_GLYD::State_Strafe_Enter, &AIAction_GLYD::State_Strafe_Exit, &AIAction_GLYD::State_Strafe_Update,
     nullptr},
};

AIAction_GLYD::AIAction_GLYD(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_GLYD, brain), m_pMove(move) {
    m_pStrafingRun = QV_NEW AIAction_StrafingRun(brain, move);
    m_pOrbit = QV_NEW AIAction_Orbit(brain);
    m_pSM = QV_NEW StateMachine<AIAction_GLYD>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_GLYD::~AIAction_GLYD() {
    // The state machine goes first because its exit handlers use the run and the orbit deleted
    // after it.
    m_pSM->Reset();
    delete m_pSM;
    delete m_pStrafingRun;
    delete m_pOrbit;
    m_pQueuedOnTarget = nullptr;
}

bool AIAction_GLYD::Reset() {
    m_status = Inactive;
    if (m_pMove) m_pMove->Reset();
    m_pSM->Reset();
    // The place is not given up: a place not renewed runs out by itself.
    m_pQueuedOnTarget = nullptr;
    return true;
}

bool AIAction_GLYD::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // An old place is dropped before a target is chosen, and both come before the orbit state,
    // whose entry reads the target and the queue position to pick its ring.
    LeaveQueue();
    EvaluateTargetSelection();
    m_pSM->SetState(Orbit, true);
    return true;
}

void AIAction_GLYD::Deactivate() {
    m_status = Finished;
    // Leaving the strafe state chooses a target again and may take a new queue place, so
    // LeaveQueue has to come after the exit.
    m_pSM->Exit();
    LeaveQueue();
}

AIAction::Status AIAction_GLYD::Process() {
    if (!m_pOwner || !m_pOwner->GetTarget() || Dying(OwnerActor())) {
        Deactivate();
        return m_status;
    }
    if (m_pQueuedOnTarget.IsValid()) {
        // Renews the place each step; a refusal means it is lost, and the actor circles without
        // one until the next target review.
        if (!m_pQueuedOnTarget.pActor->m_AttackerQueue.UpdateAttacker(this)) m_pQueuedOnTarget = nullptr;
    } else {
        m_pQueuedOnTarget = nullptr;
    }
    m_pSM->Update();
    return m_status;
}

void AIAction_GLYD::LeaveQueue() {
    if (m_pQueuedOnTarget.IsValid()) m_pQueuedOnTarget.pActor->m_AttackerQueue.RemoveAttacker(this);
    m_pQueuedOnTarget = nullptr;
}

// Position 0 is the attacker whose turn it is; -1 means no place at all.
int AIAction_GLYD::QueuePosition() const {
    return m_pQueuedOnTarget.IsValid() ? m_pQueuedOnTarget.pActor->m_AttackerQueue.GetQueuePosition(this) : -1;
}

void AIAction_GLYD::EvaluateTargetSelection() {
    if (!m_pOwner) return;
    GameEntity* c = m_pOwner->AcquireTarget();
    Actor* queued = m_pQueuedOnTarget.IsValid() ? m_pQueuedOnTarget.pActor : nullptr;
    // Puts the brain back on the actor it queues for, so the target changes only together with the
    // place.
    if (queued) m_pOwner->SetTarget(queued);
    if (!c || c == queued) return;
    // Only actors keep an attacker queue: another entity is attacked without a place.
    Actor* candidate = AsActor(c);
    const int free = candidate ? candidate->m_AttackerQueue.GetNextFreePosition() : -1;
    if (queued) {
        const int cur = queued->m_AttackerQueue.GetQueuePosition(this);
        // Moves only for a strictly better place: from position 2 a free position 1 elsewhere is
        // taken, a free position 2 is not. At position 0 it stays, being next to attack. A free
        // position also proves that candidate is not null.
        if (cur >= 1 && free >= 0 && free < cur) {
            LeaveQueue();
            if (candidate->m_AttackerQueue.AddAttacker(this)) m_pQueuedOnTarget = candidate;
            m_pOwner->SetTarget(c);
        }
        return;
    }
    if (free >= 0 && candidate->m_AttackerQueue.AddAttacker(this)) m_pQueuedOnTarget = candidate;
    // The target is taken even when its queue has no room; the actor then circles it without a
    // place.
    m_pOwner->SetTarget(c);
}

float AIAction_GLYD::CalculateOrbitRange() {
    // Position 2 gives the radius plus two ring steps. The random ring, drawn on every call,
    // counts only without a place and spreads such attackers out.
    int i = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, kRandomRings);
    const int position = QueuePosition();
    if (position >= 0) i = position;
    return m_fOrbitRadius + kRingStep * (float)i;
}

void AIAction_GLYD::State_Orbit_Enter() {
    m_fOrbitCycleTime = 0.0f;
    GameEntity* target = m_pOwner ? m_pOwner->GetTarget() : nullptr;
    if (!target) {
        Deactivate();
        // Set after Deactivate, which would otherwise overwrite the failure with Finished.
        m_status = Failed;
        return;
    }
    const QVVector3 to = target->GetPos() - m_pOwner->GetPos();
    // Picks the side the actor already faces, so it enters the circle without turning round;
    // facing straight at the target counts as clockwise.
    const bool clockwise = to.Cross(m_pOwner->GetFacing()).y <= 0.0f;
    AIAction* current = m_pOwner->pCurrentAction;
    m_pOrbit->Reset();
    m_pOrbit->SetParameters(CalculateOrbitRange(), clockwise);
    m_pOrbit->Activate(true);
    // Restores the outer action as the brain's current one, since the orbit was activated as
    // current and only runs inside it.
    m_pOwner->pCurrentAction = current;
    // One line of the run's output each time the platform starts to circle.
    m_pOwner->Report("circles", target);
}

void AIAction_GLYD::State_Orbit_Update() {
    m_pOrbit->Process();
    if (m_pOrbit->m_status != Active) {
        Deactivate();
        m_status = Failed;
        return;
    }
    if (QueuePosition() == 0) {
        m_pOrbit->Deactivate();
        m_pSM->SetState(Strafe);
        return;
    }
    m_fOrbitCycleTime += gUpdateTimeDelta;
    // The review also refits the ring, so an attacker moves inward as its queue position drops;
    // one without a place draws a new random ring each time.
    if (m_fOrbitCycleTime > kOrbitReviewTime) {
        m_fOrbitCycleTime = 0.0f;
        EvaluateTargetSelection();
        m_pOrbit->SetOrbitDistance(CalculateOrbitRange());
    }
}

void AIAction_GLYD::State_Orbit_Exit() { m_pOrbit->Reset(); }

void AIAction_GLYD::State_Strafe_Enter() {
    AIAction* current = m_pOwner ? m_pOwner->pCurrentAction : nullptr;
    // One line of the run's output for each strafing run.
    if (m_pOwner) m_pOwner->Report("makes a strafing run at", m_pOwner->GetTarget());
    m_pStrafingRun->Reset();
    // Must come before Activate, whose attack state uses the finish distance for its exit point.
    m_pStrafingRun->SetParameters(kStrafeBeyond + m_fOrbitRadius);
    m_pStrafingRun->Activate(true);
    if (m_pOwner) m_pOwner->pCurrentAction = current;
}

void AIAction_GLYD::State_Strafe_Update() {
    m_pStrafingRun->Process();
    // The attack may last 12 seconds and the pull-out 7, together 19, so this limit of 18 cuts
    // short a run that is slow in both.
    if (m_pStrafingRun->m_status != Active || m_pSM->fTimeInState >= kStrafeStateLimit) m_pSM->SetState(Orbit);
}

void AIAction_GLYD::State_Strafe_Exit() {
    m_pStrafingRun->Deactivate();
    // Gives up the front place so that another attacker gets its turn, and only then looks for a
    // new one.
    LeaveQueue();
    EvaluateTargetSelection();
}
