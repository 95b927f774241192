/*
 * Runs the guard and strafe actions that hold an actor near a post or move it around its target.
 * Each step the guard turns the target's distance into m_bCanAttack and then processes the chosen
 * behaviour, which reads that flag. The basic guard moves between roaming to its post, idling
 * there and attacking through its own attack action. The strafe fixes its direction and duration
 * on activation and then writes movement, facing and thrust wishes into the brain each step. It
 * also changes hover and facing settings that stay changed until Deactivate puts them back.
 */
#include "game/Entities/Brains/AIGuardActions.h"

#include <cmath>

#include "game/AI/AIData.h"
#include "game/AI/NodeGraph.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AICoverActions.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

namespace {

// The basic guard's arrival tolerance at its post, and how near counts as at it.
constexpr float kPostTolerance = 250.0f;
// Seconds between the idle guard's enemy searches, and their reach.
constexpr float kSearchPeriod = 0.5f;
constexpr float kSearchRange = 5000.0f;
// A strafe with the target nearer than this backs straight away.
constexpr float kBackAwayDistance = 500.0f;
// The hovering strafer's thrust per unit below its start height.
constexpr float kHoverThrustScale = 1.0f / 50.0f;
// The movement body's wall contact ends a strafe.
constexpr unsigned int kMoveWallContact = 0x8;

// The flag lives in the brain's data and not in the action, so a change outlasts the action that
// made it.
void SetFaceMoveDirection(AIBrain* brain, bool on) {
    if (!brain->pData) return;
    const unsigned int f = brain->pData->flags;
    brain->pData->flags = (AIBrainFlags)(on ? (f | AIBF_FaceMoveDirection) : (f & ~AIBF_FaceMoveDirection));
}

}  // namespace

// ---------------------------------------------------------------------------
// The guard

AIAction_Guard::AIAction_Guard(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack)
    : AIAction(AIACTION_Guard, brain) {
    // Both behaviours exist for the guard's whole life and m_pGuard merely points at one of them,
    // so a switch allocates nothing and the destructor deletes the two owners, not m_pGuard.
    m_pBasicGuard = new (__FILE__, __LINE__) AIAction_BasicGuard(brain, move);
    m_pCoverGuard = new (__FILE__, __LINE__) AIAction_CoverGuard(brain, move, attack);
    m_pGuard = m_pBasicGuard;
}

AIAction_Guard::~AIAction_Guard() {
    delete m_pBasicGuard;
    delete m_pCoverGuard;
}

// Call this after Reset, which clears the time limit, and before Activate, where the basic guard
// works out its post from the node given here.
void AIAction_Guard::SetParameters(NNode* node, float time, float minDist, float maxDist, float maxRoamDistance,
                                   bool useCover) {
    m_pGuard = useCover ? m_pCoverGuard : m_pBasicGuard;
    m_pGuard->SetParameters(node, maxRoamDistance);
    m_fTime = time;
    m_minDist = minDist;
    m_maxDist = maxDist;
}

bool AIAction_Guard::Reset() {
    m_status = Inactive;
    m_fTime = 0.0f;
    m_pBasicGuard->Reset();
    m_pCoverGuard->Reset();
    return true;
}

bool AIAction_Guard::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pGuard->Activate(false);
    return true;
}

AIAction::Status AIAction_Guard::Process() {
    // Zero means no limit, so the countdown runs only from a positive time. With 0.02 s left and a
    // step of 0.05 s the time falls to -0.03, is set to 0 and the guard finishes.
    if (m_fTime > 0.0f) {
        m_fTime -= gUpdateTimeDelta;
        if (m_fTime <= 0.0f) {
            m_fTime = 0.0f;
            m_status = Finished;
        }
    }
    // Engagement with hysteresis: start nearer than the one distance, stop at the other.
    GameEntity* target = m_pOwner->GetTarget();
    if (!target) {
        m_pGuard->m_bCanAttack = false;
    } else {
        // With the default distances of 400 and 500, a target at 450 stays engaged if it already
        // was, but does not start an engagement. The gap stops the guard from flickering between
        // fighting and returning.
        const float d = (target->GetPos() - m_pOwner->GetPos()).Magnitude();
        if (m_pGuard->m_bCanAttack && !(d < m_maxDist))
            m_pGuard->m_bCanAttack = false;
        else if (!m_pGuard->m_bCanAttack && d < m_minDist)
            m_pGuard->m_bCanAttack = true;
    }
    // Runs after the flag is settled, so the behaviour acts on this step's distance. A behaviour
    // that is no longer active ends the guard as well.
    m_pGuard->Process();
    if (m_pGuard->m_status != Active) m_status = Finished;
    return m_status;
}

void AIAction_Guard::Deactivate() {
    m_pGuard->Deactivate();
    m_status = Finished;
}

// ---------------------------------------------------------------------------
// The basic guard

const StateMachine<AIAction_BasicGuard>::State AIAction_BasicGuard::s_states[STATE_Count] = {
    {&AIAction_BasicGuard::State_Idle_Enter, nullptr, &AIAction_BasicGuard::State_Idle_Update, nullptr},
    {&AIAction_BasicGuard::State_Roam_Enter, nullptr, &AIAction_BasicGuard::State_Roam_Update, nullptr},
    {&AIAction_BasicGuard::State_Attack_Enter, nullptr, &AIAction_BasicGuard::State_Attack_Update, nullptr},
};

AIAction_BasicGuard::AIAction_BasicGuard(AIBrain* brain, AIMoveObject* move)
    : AIActionGuard_Interface(AIACTION_Guard, brain), m_attack(brain, move), m_pMove(move) {
    m_pSM = new (__FILE__, __LINE__) StateMachine<AIAction_BasicGuard>;
    m_pSM->Init();
    // The table is indexed by BasicGuardState, so its rows must keep the order idle, roam, attack.
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_BasicGuard::~AIAction_BasicGuard() { delete m_pSM; }

void AIAction_BasicGuard::SetParameters(NNode* node, float) { m_pNode = node; }

bool AIAction_BasicGuard::Reset() {
    m_status = Inactive;
    m_pSM->Reset();
    if (m_pMove) m_pMove->Reset();
    m_attack.Reset();
    return true;
}

bool AIAction_BasicGuard::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // A guard without a node keeps to where it stands now.
    m_vGuardPos = m_pNode ? m_pNode->GetCentre() : m_pOwner->GetPos();
    // Starts by roaming even when already at the post; the first update that finds the destination
    // reached goes on to idle.
    m_pSM->SetState(STATE_Roam);
    return true;
}

AIAction::Status AIAction_BasicGuard::Process() {
    m_pSM->Update();
    return m_status;
}

bool AIAction_BasicGuard::GetMovePos(QVVector3& out) const {
    out = m_pMove ? m_pMove->GetMovePos() : QVVector3::zero;
    return true;
}

void AIAction_BasicGuard::State_Idle_Enter() {
    m_pOwner->fMoveMagnitude = 0.0f;
    m_timer = 0.0f;
}

void AIAction_BasicGuard::State_Idle_Update() {
    m_timer += gUpdateTimeDelta;
    // The timer starts at 0 on entering idle, so the first search comes after half a second. A
    // search that finds nobody leaves the present target in place.
    if (m_timer > kSearchPeriod) {
        if (GameEntity* enemy = m_pOwner->FindClosestEnemy(kSearchRange)) m_pOwner->SetTarget(enemy);
        m_timer = 0.0f;
    }
    if (m_bCanAttack && m_pOwner->GetTarget()) m_pSM->SetState(STATE_Attack);
}

void AIAction_BasicGuard::State_Roam_Enter() { m_pMove->SetTargetPos(m_vGuardPos, kPostTolerance, true, false); }

void AIAction_BasicGuard::State_Roam_Update() {
    m_pMove->Update();
    Actor* actor = OwnerActor();
    // The state index is checked first because state flags need a current state. Idle zeroes the
    // move magnitude, so the change waits until a jump is over.
    const bool jumping = actor && actor->pSM && actor->pSM->iState >= 0 && actor->TestStateFlagsAny(ASF_Jumping);
    if (m_pMove->ReachedDestination() && !jumping) m_pSM->SetState(STATE_Idle);
}

void AIAction_BasicGuard::State_Attack_Enter() {
    // The guard stays the brain's current action; the attack runs inside it.
    AIAction* current = m_pOwner->pCurrentAction;
    m_attack.Activate(true);
    m_pOwner->pCurrentAction = current;
}

void AIAction_BasicGuard::State_Attack_Update() {
    // The attack is left when it ends by itself or when the guard withdraws permission because the
    // target is gone or too far away.
    if (m_attack.Process() == Active && m_bCanAttack) return;
    // Compares squares to spare a root: 200 units from the post gives 40000, below 62500, so the
    // guard idles; 300 gives 90000 and it walks back.
    const bool atPost = (m_pOwner->GetPos() - m_vGuardPos).MagSquared() < kPostTolerance * kPostTolerance;
    m_pSM->SetState(atPost ? STATE_Idle : STATE_Roam);
}

// ---------------------------------------------------------------------------
// The strafe

AIAction_Strafe::AIAction_Strafe(AIBrain* brain, float minStrafeTime, float maxStrafeTime)
    : AIAction(AIACTION_Strafe, brain), m_fMinStrafeTime(minStrafeTime), m_fMaxStrafeTime(maxStrafeTime) {}

void AIAction_Strafe::SetParameters(float minStrafeTime, float maxStrafeTime) {
    m_fMinStrafeTime = minStrafeTime;
    m_fMaxStrafeTime = maxStrafeTime;
}

bool AIAction_Strafe::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    GameEntity* target = m_pOwner->GetTarget();
    m_bBackward = false;
    if (target) {
        QVVector3 d = target->GetPos() - m_pOwner->GetPos();
        // Height is left out, so a target far above but horizontally near still makes the actor
        // back away. The choice holds for the whole strafe, even if the distance changes.
        d.y = 0.0f;
        m_bBackward = d.MagSquared() < kBackAwayDistance * kBackAwayDistance;
    }
    if (Actor* actor = OwnerActor()) {
        m_bIsHovering = actor->IsHovering();
        m_yHeight = actor->GetPos().y;
        // Process merely sets the status when the strafe ends, so Deactivate must follow to undo
        // this and the facing change below.
        actor->SetStrafeHover(true);
    }
    SetFaceMoveDirection(m_pOwner, false);
    m_time = QVRand_Float(&gViewSeed, m_fMinStrafeTime, m_fMaxStrafeTime);
    m_direction = QVRand_Float(&gViewSeed, -1.0f, 1.0f) < 0.0f ? -1.0f : 1.0f;
    return true;
}

AIAction::Status AIAction_Strafe::Process() {
    Actor* actor = OwnerActor();
    GameEntity* target = m_pOwner->GetTarget();
    // The strafe's frame: toward the target, and sideways in the horizontal.
    QVVector3 fwd, right;
    if (target) {
        fwd = QVMath_Normalize(target->GetPos() - m_pOwner->GetPos());
        const QVVector3 worldUp(0.0f, 1.0f, 0.0f);
        // Within about 2.6 degrees of the vertical, world up is nearly parallel to the target
        // direction and their cross product nearly vanishes, so the z axis stands in for it.
        const QVVector3 reference = std::fabs(fwd.Dot(worldUp)) > 0.999f ? QVVector3(0.0f, 0.0f, 1.0f) : worldUp;
        right = reference.Cross(fwd);
    } else if (actor && actor->pLocalToWorld) {
        // Without a target the actor's own axes serve: row 0 of its matrix as sideways and row 2
        // as forward.
        const Matrix& m = *actor->pLocalToWorld;
        right = QVVector3(m.m[0][0], m.m[0][1], m.m[0][2]);
        fwd = QVVector3(m.m[2][0], m.m[2][1], m.m[2][2]);
    }
    m_pOwner->SetFaceDirection(fwd);
    if (m_bIsHovering && actor) {
        // At 25 units below the start height the thrust is 0.5, and from 50 units on it is 1. At
        // or above that height it stays at 0.01 and does not reach zero.
        float thrust = (m_yHeight - actor->GetPos().y) * kHoverThrustScale;
        m_pOwner->fDesiredThrust = thrust < 0.01f ? 0.01f : (thrust > 1.0f ? 1.0f : thrust);
    }
    m_pOwner->fMoveMagnitude = 1.0f;
    m_pOwner->vDesiredMoveDirection = m_bBackward ? -fwd : right * m_direction;
    if (target) UpdateWeapons();
    m_time -= gUpdateTimeDelta;
    if (m_pOwner->TestMovementObjectFlag(kMoveWallContact) || m_time <= 0.0f) m_status = Finished;
    return m_status;
}

void AIAction_Strafe::UpdateWeapons() {
    m_weaponSelectionTimer -= gUpdateTimeDelta;
    // The period is added to the timer instead of replacing it, so an overshoot shortens the next
    // wait. Without a template nothing is added, and the weapon is chosen again every step.
    if (m_weaponSelectionTimer <= 0.0f) {
        Actor* actor = OwnerActor();
        const ItemLocation weapon = m_pOwner->SelectBestRangedWeapon();
        if (actor && weapon != ItemLocation_None) {
            if (m_pOwner->IsPrimaryWeapon(weapon))
                actor->SetPrimaryWeapon(weapon);
            else
                actor->SetSecondaryWeapon(weapon);
        }
        const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
        if (t) m_weaponSelectionTimer += t->fAI_WeaponSelectionTimer;
    }
    m_pOwner->ChooseAttack();
}

// Turns move-direction facing on whatever it was before the strafe, since Activate does not save
// the earlier setting.
void AIAction_Strafe::Deactivate() {
    m_status = Finished;
    if (Actor* actor = OwnerActor()) actor->SetStrafeHover(false);
    SetFaceMoveDirection(m_pOwner, true);
}
