/*
 * Steers a hero against two kinds of big robot, each with a state machine of its own on top of
 * shared helpers for aiming, dashing, turning and walking. Both turn on whether the robot is held
 * by the force at the moment: this selects the point to aim at and the state to enter, and for the
 * harrier the number of pieces cut off matters as well. The states pass their orders on through
 * the brain and the shared move object. Process runs the state before it checks for a lost target,
 * so a handler can meet a null one.
 */
#include "game/Entities/Brains/AIBigRobotAttacks.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"

namespace {

// The Trispindle robot's reach, and while it is held.
constexpr float kTrispindleRange = 950.0f;
constexpr float kTrispindleHeldRange = 800.0f;
// The force-target search reaches 100 times this while the hero fights the Trispindle.
constexpr float kTrispindleForceRadius = 30.0f;
// The largest random offset of the approach to the Trispindle, on x and z.
constexpr float kApproachOffset = 600.0f;
// The harrier robot's reach, and once a piece of it is cut off.
constexpr float kHarrierRange = 550.0f;
constexpr float kHarrierCutRange = 850.0f;
// How near the go-to brings the hero; to the harrier's attack position while held.
constexpr float kGoToTolerance = 400.0f;
constexpr float kMeleeTolerance = 150.0f;

const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }
int StateOf(const Actor* a) { return a && a->pSM ? a->pSM->iState : -1; }

}  // namespace

// ---------------------------------------------------------------------------
// Shared

void AIBigRobotAttack::SetParameters(GameEntity* target, float time, bool holdPosition) {
    if (target) m_pOwner->SetTarget(target);
    m_fTime = time;
    m_bHoldPosition = holdPosition;
}

// Null also for a target that is not an actor; the tests built on this then answer false.
Actor* AIBigRobotAttack::Robot() const {
    GameEntity* t = m_pOwner->GetTarget();
    return t && t->IsActor() ? static_cast<Actor*>(t) : nullptr;
}

bool AIBigRobotAttack::Held() const {
    const Actor* r = Robot();
    // Asks for the flag and the event together, so a true result guarantees that the robot and its
    // hold event can be followed. The Trispindle's force state relies on this.
    return r && r->m_ForceSystem_bForceHoldEventActive && r->m_ForceSystem_pForceHoldEvent;
}

QVVector3 AIBigRobotAttack::AttackPos(bool atMyHeight) const {
    GameEntity* t = m_pOwner->GetTarget();
    if (!t) return QVVector3::zero;
    // The robot's own position is the default answer, kept if it does not name a better one.
    MsgVector where(MSG_GetAttackPos, t->GetPos());
    where.pSender = OwnerActor();
    t->Message(&where);
    QVVector3 at = where.vValue;
    // Puts the point level with the hero, so that the distance and direction taken from it are
    // flat.
    if (atMyHeight) at.y = m_pOwner->GetPos().y;
    return at;
}

void AIBigRobotAttack::AimAt(const QVVector3& at) {
    const QVVector3 d = at - m_pOwner->GetPos();
    // Height counts here: a point 900 units away on the ground and 400 above is about 985 away,
    // and so outside a reach of 950. Callers that want a flat distance pass a point at the hero's
    // own height.
    m_fTargetDistance = d.Magnitude();
    m_vTargetDir = QVMath_Normalize(d);
}

bool AIBigRobotAttack::DashAway(const QVVector3& dir) {
    Actor* hero = OwnerActor();
    // False tells the caller that no dodge took place, so it can carry on with its normal move.
    if (!hero || !hero->HasAbility2(AA2_Dash)) return false;
    // The direction is set before the state change, so the dash begins with it in place.
    m_pOwner->SetAbsoluteDirection(dir);
    hero->SetState(ACTORSTATE_Dash);
    return true;
}

void AIBigRobotAttack::Turn() {
    Actor* hero = OwnerActor();
    const ActorTemplateReflect* t = TemplateOf(hero);
    if (!hero || !t || hero->fYaw == hero->fTargetYaw) return;
    // Turns only part of the way in one frame, limited by the template's turn speed and the frame
    // time. Callers set the target yaw first and repeat the call each frame.
    hero->SetYaw(TZMath_TurnToAngle(hero->fYaw, hero->fTargetYaw, t->fTurnSpeed, gUpdateTimeDelta));
}

void AIBigRobotAttack::GoTo(const QVVector3& at, float tolerance) {
    m_pMove->SetTargetPos(at, tolerance, true, false);
}

void AIBigRobotAttack::ResetShared() {
    m_status = Inactive;
    m_vTargetDir = QVVector3::zero;
    m_fTargetDistance = m_fTime = 0.0f;
    if (m_pMove) m_pMove->Reset();
}

void AIBigRobotAttack::ActivateShared(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // Gives the first state a direction and distance to start from; without a target the old
    // values stay.
    if (GameEntity* t = m_pOwner->GetTarget()) AimAt(t->GetPos());
}

// Ends the action once the target is gone; otherwise the status passes through unchanged.
AIAction::Status AIBigRobotAttack::CheckTarget() {
    if (!m_pOwner->GetTarget()) {
        m_status = Finished;
        m_pOwner->RequestState(-1);
    }
    return m_status;
}

// ---------------------------------------------------------------------------
// The Trispindle robot

const StateMachine<AIAction_AttackTrispindleMekkan>::State AIAction_AttackTrispindleMekkan::s_states[STATE_Count] = {
    {&AIAction_AttackTrispindleMekkan::State_Idle_Enter, &AIAction_AttackTrispindleMekkan::State_Idle_Exit,
     &AIAction_AttackTrispindleMekkan::State_Idle_Update, nullptr},
    {&AIAction_AttackTrispindleMekkan::State_MoveToTarget_Enter,
     &AIAction_AttackTrispindleMekkan::State_MoveToTarget_Exit,
     &AIAction_AttackTrispindleMekkan::State_MoveToTarget_Update, nullptr},
    {&AIAction_AttackTrispindleMekkan::State_ForceControl_Enter,
     &AIAction_AttackTrispindleMekkan::State_ForceControl_Exit,
     &AIAction_AttackTrispindleMekkan::State_ForceControl_Update, nullptr},
};

AIAction_AttackTrispindleMekkan::AIAction_AttackTrispindleMekkan(AIBrain* brain, AIMoveObject* move)
    : AIBigRobotAttack(AIACTION_AttackTrispindleMekkan, brain, move) {
    // Belongs to the action, which deletes it in its destructor.
    m_pSM = new (__FILE__, __LINE__) StateMachine<AIAction_AttackTrispindleMekkan>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_AttackTrispindleMekkan::~AIAction_AttackTrispindleMekkan() { delete m_pSM; }

bool AIAction_AttackTrispindleMekkan::Reset() {
    ResetShared();
    m_bApplyRandomOffset = false;
    m_pSM->Reset();
    return true;
}

bool AIAction_AttackTrispindleMekkan::Activate(bool bMakeCurrent) {
    ActivateShared(bMakeCurrent);
    m_pSM->SetState(STATE_MoveToTarget);
    if (Actor* hero = OwnerActor()) hero->m_fForceRadiusOverride = kTrispindleForceRadius;
    return true;
}

void AIAction_AttackTrispindleMekkan::Deactivate() {
    m_status = Finished;
    m_pOwner->RequestState(-1);
    // Takes back the radius set by Activate, so that the hero does not keep it after this fight.
    if (Actor* hero = OwnerActor()) hero->m_fForceRadiusOverride = -1.0f;
}

AIAction::Status AIAction_AttackTrispindleMekkan::Process() {
    m_pSM->Update();
    return CheckTarget();
}

// Goes together with Aim: 800 is measured to the attack position at the hero's height, 950 to the
// robot's own position with height included.
float AIAction_AttackTrispindleMekkan::Range() const { return Held() ? kTrispindleHeldRange : kTrispindleRange; }

QVVector3 AIAction_AttackTrispindleMekkan::Aim() const {
    if (Held()) return AttackPos(true);
    GameEntity* t = m_pOwner->GetTarget();
    return t ? t->GetPos() : QVVector3::zero;
}

namespace {
bool RobotAttacking(Actor* robot) { return robot && robot->TrispindleMekkanAttacking(); }
}  // namespace

void AIAction_AttackTrispindleMekkan::State_Idle_Enter() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(true);
}
void AIAction_AttackTrispindleMekkan::State_Idle_Exit() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(false);
}

void AIAction_AttackTrispindleMekkan::State_Idle_Update() {
    m_pOwner->fMoveMagnitude = 0.0f;
    if (!m_pOwner->GetTarget()) return;
    const QVVector3 aim = Aim();
    AimAt(aim);
    const float range = Range();
    const bool inRange = m_fTargetDistance <= range;
    // The dodge comes before the hold: a hero in reach of an attacking robot springs away even if
    // the robot is held.
    if (inRange && RobotAttacking(Robot()))
        DashAway(-m_vTargetDir);
    else if (inRange && Held())
        m_pSM->SetState(STATE_ForceControl);
    else if (!inRange) {
        // The goal is given here because the move state itself sets only the entity to follow, not
        // a point or a tolerance.
        GoTo(aim, kGoToTolerance);
        m_pSM->SetState(STATE_MoveToTarget);
    }
}

void AIAction_AttackTrispindleMekkan::State_MoveToTarget_Enter() {
    // Arms one random offset for this approach; the first update with the robot not held uses it
    // up.
    m_bApplyRandomOffset = true;
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(true);
}
void AIAction_AttackTrispindleMekkan::State_MoveToTarget_Exit() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(false);
}

void AIAction_AttackTrispindleMekkan::State_MoveToTarget_Update() {
    QVVector3 aim = Aim();
    const bool held = Held();
    if (m_bApplyRandomOffset && !held) {
        // Both draws are zero or more, so the aim shifts only towards positive x and z.
        aim.x += QVRand_Float(&gViewSeed, 0.0f, kApproachOffset);
        aim.z += QVRand_Float(&gViewSeed, 0.0f, kApproachOffset);
        m_bApplyRandomOffset = false;
    }
    AimAt(aim);
    m_pMove->SetTargetEntity(m_pOwner->GetTarget());
    const float range = Range();
    const bool inRange = m_fTargetDistance <= range;
    bool dodged = false;
    if (inRange && RobotAttacking(Robot())) {
        m_pOwner->fMoveMagnitude = 1.0f;
        dodged = DashAway(-m_vTargetDir);
    }
    // Being in reach would end the approach even right after a dodge, so a dashing hero is kept in
    // this state until the dash is over.
    if (((!dodged && m_pMove->ReachedDestination()) || inRange) && StateOf(OwnerActor()) != ACTORSTATE_Dash) {
        m_pOwner->fMoveMagnitude = 0.0f;
        // A held robot leads straight into force control, without a stop in the idle state.
        m_pSM->SetState(held ? STATE_ForceControl : STATE_Idle);
    }
    m_pMove->Update();
}

void AIAction_AttackTrispindleMekkan::State_ForceControl_Enter() { m_pOwner->fMoveMagnitude = 0.0f; }

void AIAction_AttackTrispindleMekkan::State_ForceControl_Update() {
    if (!m_pOwner->GetTarget()) return;
    // Also protects the code below, which follows the robot and its event without testing them
    // again.
    if (!Held()) {
        m_pSM->SetState(STATE_Idle);
        return;
    }
    m_pOwner->fMoveMagnitude = 0.0f;
    AimAt(AttackPos(true));
    Actor* hero = OwnerActor();
    // Turn moves towards the target yaw, so that has to be set first.
    if (hero) hero->SetTargetYaw(m_vTargetDir);
    m_pOwner->vDesiredMoveDirection = m_vTargetDir;
    Turn();
    // Keep the hold going: the robot plays its held animation, or this hero holds it.
    Actor* robot = Robot();
    const ForceHoldEvent* event = robot->m_ForceSystem_pForceHoldEvent;
    const QVAnimScript* script = robot->pAnimator ? robot->pAnimator->pAnimScr : nullptr;
    // An event without a hold animation does not count as playing one, even if the script has no
    // current animation either.
    const bool playsHold = script && event->pHoldAnimation && script->currAnim.pQVAnim == event->pHoldAnimation;
    const bool mine = hero && robot->m_ForceSystem_hForceEventActor.IsValid() &&
                      robot->m_ForceSystem_hForceEventActor.pActor == hero;
    // If someone else holds the robot and its held animation is not playing, no press is made
    // here.
    if (playsHold || mine) m_pOwner->attack = AttackType_Force;
}

// ---------------------------------------------------------------------------
// The harrier robot

const StateMachine<AIAction_AttackHarrierMekkan>::State AIAction_AttackHarrierMekkan::s_states[STATE_Count] = {
    {&AIAction_AttackHarrierMekkan::State_Idle_Enter, &AIAction_AttackHarrierMekkan::State_Idle_Exit,
     &AIAction_AttackHarrierMekkan::State_Idle_Update, nullptr},
    {&AIAction_AttackHarrierMekkan::State_MoveToTarget_Enter, &AIAction_AttackHarrierMekkan::State_MoveToTarget_Exit,
     &AIAction_AttackHarrierMekkan::State_MoveToTarget_Update, nullptr},
    {&AIAction_AttackHarrierMekkan::State_MeleeAttack_Enter, &AIAction_AttackHarrierMekkan::State_MeleeAttack_Exit,
     &AIAction_AttackHarrierMekkan::State_MeleeAttack_Update, nullptr},
    {&AIAction_AttackHarrierMekkan::State_ForceControl_Enter, &AIAction_AttackHarrierMekkan::State_ForceControl_Exit,
     &AIAction_AttackHarrierMekkan::State_ForceControl_Update, nullptr},
};

AIAction_AttackHarrierMekkan::AIAction_AttackHarrierMekkan(AIBrain* brain, AIMoveObject* move)
    : AIBigRobotAttack(AIACTION_AttackHarrierMekkan, brain, move) {
    m_pSM = new (__FILE__, __LINE__) StateMachine<AIAction_AttackHarrierMekkan>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_AttackHarrierMekkan::~AIAction_AttackHarrierMekkan() { delete m_pSM; }

bool AIAction_AttackHarrierMekkan::Reset() {
    ResetShared();
    m_bForceHolding = false;
    // A negative time marks the rhythm as not started, which makes the force state load a fresh
    // delay on entry.
    m_fForceHoldTime = -1.0f;
    m_pSM->Reset();
    return true;
}

bool AIAction_AttackHarrierMekkan::Activate(bool bMakeCurrent) {
    ActivateShared(bMakeCurrent);
    m_pSM->SetState(STATE_MoveToTarget);
    return true;
}

void AIAction_AttackHarrierMekkan::Deactivate() {
    m_status = Finished;
    m_pOwner->RequestState(-1);
}

AIAction::Status AIAction_AttackHarrierMekkan::Process() {
    m_pSM->Update();
    return CheckTarget();
}

bool AIAction_AttackHarrierMekkan::PieceCutOff() const {
    const Actor* r = Robot();
    // Still true after the second piece, so a caller that means exactly one has to ask
    // LostSecondPiece too.
    return r && SliceSystem_GetTotalPiecesRemoved(r) > 0;
}

bool AIAction_AttackHarrierMekkan::LostSecondPiece() const {
    const Actor* r = Robot();
    // Exactly two: a count of three would be false here and true in PieceCutOff.
    return r && SliceSystem_GetTotalPiecesRemoved(r) == 2;
}

namespace {
bool HarrierAttacking(Actor* robot) { return robot && robot->HarrierMekkanAttacking(); }
}  // namespace

void AIAction_AttackHarrierMekkan::State_Idle_Enter() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(true);
}
void AIAction_AttackHarrierMekkan::State_Idle_Exit() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(false);
}

void AIAction_AttackHarrierMekkan::State_Idle_Update() {
    GameEntity* target = m_pOwner->GetTarget();
    if (!target) {
        m_pOwner->fMoveMagnitude = 0.0f;
        return;
    }
    AimAt(target->GetPos());
    const bool near = m_fTargetDistance <= kHarrierRange;
    // Only the distance at which the hero sets off again grows with a cut; dodge and hold keep the
    // short reach. At 700 units from a cut robot the hero stands still, from a whole one it walks.
    const float range = PieceCutOff() ? kHarrierCutRange : kHarrierRange;
    if (near && HarrierAttacking(Robot())) {
        m_pOwner->fMoveMagnitude = 1.0f;
        DashAway(-m_vTargetDir);
    } else if (near && Held()) {
        m_pOwner->fMoveMagnitude = 1.0f;
        // A first goal only: while the hold lasts, the move state replaces it with a tighter one
        // at the hero's own height.
        GoTo(AttackPos(false), kGoToTolerance);
        m_pSM->SetState(STATE_MoveToTarget);
    } else if (m_fTargetDistance > range) {
        m_pOwner->fMoveMagnitude = 1.0f;
        GoTo(target->GetPos(), kGoToTolerance);
        m_pSM->SetState(STATE_MoveToTarget);
    } else {
        // With two pieces gone the hero keeps turning towards the robot while it stands.
        if (LostSecondPiece()) {
            if (Actor* hero = OwnerActor()) hero->SetTargetYaw(m_vTargetDir);
            Turn();
        }
        m_pOwner->fMoveMagnitude = 0.0f;
    }
}

void AIAction_AttackHarrierMekkan::State_MoveToTarget_Enter() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(true);
}
void AIAction_AttackHarrierMekkan::State_MoveToTarget_Exit() {
    if (Actor* hero = OwnerActor()) hero->SetAvoidCrouching(false);
}

void AIAction_AttackHarrierMekkan::State_MoveToTarget_Update() {
    GameEntity* target = m_pOwner->GetTarget();
    // A free robot is approached at its own position and leads to idle or force control; a held
    // one is approached at its attack position and leads to melee.
    if (target && !Held()) {
        AimAt(target->GetPos());
        m_pMove->SetTargetPos(target->GetPos(), kGoToTolerance, true, false);
        // Losing the second piece counts as having none cut off.
        const bool cut = PieceCutOff() && !LostSecondPiece();
        // Exactly one piece off gives 850; none or two give 550.
        const float range = cut ? kHarrierCutRange : kHarrierRange;
        bool dodged = false;
        // While exactly one piece is off, no dodge is tried during the approach.
        if (!cut && m_fTargetDistance <= kHarrierRange && HarrierAttacking(Robot())) {
            m_pOwner->fMoveMagnitude = 1.0f;
            dodged = DashAway(-m_vTargetDir);
        }
        // A dodge happens only inside this range, so the second half of the test holds for it too
        // and the approach ends in idle.
        if ((!dodged && m_pMove->ReachedDestination()) || m_fTargetDistance <= range) {
            if (!cut) {
                m_pOwner->fMoveMagnitude = 0.0f;
                m_pSM->SetState(STATE_Idle);
            } else if (StateOf(OwnerActor()) != ACTORSTATE_Dash) {
                m_pOwner->fMoveMagnitude = 0.0f;
                m_pSM->SetState(STATE_ForceControl);
            }
        }
    } else if (target) {
        const QVVector3 aim = AttackPos(true);
        AimAt(aim);
        m_pMove->SetTargetPos(aim, kMeleeTolerance, true, false);
        // Only arrival within the tight tolerance starts melee; the reach of the robot plays no
        // part here.
        if (m_pMove->ReachedDestination()) m_pSM->SetState(STATE_MeleeAttack);
    }
    m_pMove->Update();
}

void AIAction_AttackHarrierMekkan::State_MeleeAttack_Enter() { m_pOwner->fMoveMagnitude = 0.0f; }
// Releases the press, so that no swing carries over into the next state.
void AIAction_AttackHarrierMekkan::State_MeleeAttack_Exit() { m_pOwner->attack = AttackType_None; }

void AIAction_AttackHarrierMekkan::State_MeleeAttack_Update() {
    Actor* hero = OwnerActor();
    GameEntity* target = m_pOwner->GetTarget();
    if (!Held()) {
        // The hold is over: with a piece off, spring back out of the robot's reach.
        if (target && PieceCutOff()) {
            AimAt(target->GetPos());
            // The ability is asked for here as well, so that a hero who cannot dash does not get
            // full speed.
            if (hero && hero->HasAbility2(AA2_Dash)) {
                m_pOwner->fMoveMagnitude = 1.0f;
                // Springs back from where the hero faces, not from the direction just aimed at.
                DashAway(-m_pOwner->GetFacing());
            }
        }
        m_pSM->SetState(STATE_MoveToTarget);
    } else {
        AimAt(AttackPos(false));
        m_pOwner->vDesiredMoveDirection = m_vTargetDir;
        if (hero) hero->SetTargetYaw(m_vTargetDir);
        // Pressed on each frame of the hold, and released by the exit handler.
        m_pOwner->attack = AttackType_Melee;
    }
    m_pMove->Update();
}

void AIAction_AttackHarrierMekkan::State_ForceControl_Enter() {
    m_pOwner->fMoveMagnitude = 0.0f;
    // Only a finished or unstarted timer begins a new delay. A hero who left this state with 0.4
    // seconds to go takes up the rhythm at 0.4.
    if (m_fForceHoldTime < 0.0f) {
        const ActorTemplateReflect* t = TemplateOf(OwnerActor());
        m_bForceHolding = false;
        m_fForceHoldTime = t ? t->fHarrierMekkan_ForceDelayTime : 0.0f;
    }
}

void AIAction_AttackHarrierMekkan::State_ForceControl_Update() {
    GameEntity* target = m_pOwner->GetTarget();
    if (!target) return;
    AimAt(target->GetPos());
    // The loss of the second piece ends the force phase for good reason of state: the move state,
    // too, no longer counts the robot as cut.
    if (LostSecondPiece()) {
        m_pSM->SetState(STATE_Idle);
        return;
    }
    // Uses the same 850 as the approach to a cut robot, so the hero does not leave the state at a
    // distance that let it in.
    if (m_fTargetDistance > kHarrierCutRange) {
        m_pOwner->fMoveMagnitude = 1.0f;
        GoTo(target->GetPos(), kGoToTolerance);
        m_pSM->SetState(STATE_MoveToTarget);
        return;
    }
    Actor* hero = OwnerActor();
    const ActorTemplateReflect* t = TemplateOf(hero);
    m_pOwner->fMoveMagnitude = 0.0f;
    // The hero is not turned while it is using the force.
    if (hero && StateOf(hero) != ACTORSTATE_ForceUsing) {
        // Replaces the unit vector from AimAt with one of full length; the next AimAt restores it.
        m_vTargetDir = AttackPos(false) - m_pOwner->GetPos();
        hero->SetTargetYaw(m_vTargetDir);
        Turn();
    }
    // The force rhythm: wait, hold, wait, ...
    if (m_bForceHolding) {
        // The press is still made on the frame that ends the hold, and the frame that ends a wait
        // makes none yet. With frames of 0.5 and both times 1.0, three frames of pressing
        // alternate with three without.
        m_pOwner->attack = AttackType_Force;
        if (m_fForceHoldTime < 0.0f) {
            m_bForceHolding = false;
            m_fForceHoldTime = t ? t->fHarrierMekkan_ForceDelayTime : 0.0f;
        }
    } else {
        if (m_fForceHoldTime < 0.0f) {
            m_bForceHolding = true;
            m_fForceHoldTime = t ? t->fHarrierMekkan_ForceHoldTime : 0.0f;
        }
        m_pOwner->attack = AttackType_None;
    }
    // Runs after the switch, so a newly loaded time already loses this frame. The tests are
    // strict, so a timer at exactly zero lasts one more frame.
    m_fForceHoldTime -= gUpdateTimeDelta;
}
