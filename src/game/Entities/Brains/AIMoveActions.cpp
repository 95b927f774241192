/*
 * Carries out an actor's movement orders frame by frame and tells the caller, through the status
 * Process returns, when each is over. The walking actions hand a destination to the move object
 * they share, update it once per Process and ask it whether the actor has arrived. Following is
 * different: it steers the brain directly from the distance to its target, through a small state
 * machine. Dismounting just waits on an actor state flag. A target has to be given after Reset,
 * because Reset clears the shared move object and, in the follow and mount actions, the stored
 * target too.
 */
#include "game/Entities/Brains/AIMoveActions.h"

#include <cmath>
#include <cstdio>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Placements/ActionPointManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Mounts/ActorMountOrders.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Brains/AINavObject.h"
#include "qv/math/QVFrustum.h"

namespace {
// Actor state flags the mount actions wait on.
constexpr unsigned long long kMountingJumpStateFlag = 0x200000000ull;
// This mask is kMountingJumpStateFlag plus the bit 0x10, so it overlaps the flag whose end
// finishes the mount action.
constexpr unsigned long long kJumpToActorLandStateFlags = 0x200000010ull;
constexpr unsigned long long kAirborneStateFlag = 0x4;
// How near an action point counts as there.
constexpr float kActionPointTolerance = 50.0f;
// Follow distances: stand within, walk beyond, run beyond, walk again at or within.
constexpr float kFollowStandDistance = 250.0f;
// The thresholds for speeding up lie above those for slowing down, so an actor near a limit does
// not flip between states. At 280 a standing actor stays put and a walking one keeps walking; at
// 350 a walker keeps walking and a runner keeps running.
constexpr float kFollowWalkDistance = 300.0f;
constexpr float kFollowRunDistance = 400.0f;
constexpr float kFollowRunToWalkDistance = 330.0f;

}  // namespace

// Tests the box against one plane at a time, with the plane normals pointing into the view. A box
// outside near a corner of the frustum, but not wholly behind a single plane, therefore still
// counts as in view.
bool InActiveCameraView(Actor* actor) {
    CameraManager* cm = CameraManager::Get();
    Camera* cam = cm ? cm->GetActiveCamera() : nullptr;
    if (!actor || !cam || !actor->pLocalToWorld) return false;
    // The entity's volume is its centre and half extents.
    const BoundingVolume box = actor->GetVolume();
    const QVVector3 c(box.v1.x, box.v1.y, box.v1.z), e(box.v2.x, box.v2.y, box.v2.z);
    const Matrix& m = *actor->pLocalToWorld;
    const QVVector3 C = m.row[0] * c.x + m.row[1] * c.y + m.row[2] * c.z + m.row[3];
    // The half extents are carried along the matrix rows, so the actor's rotation and scale are
    // part of the three half axes.
    const QVVector3 X = m.row[0] * e.x, Y = m.row[1] * e.y, Z = m.row[2] * e.z;
    for (const QVVector4& p : cam->frustum.planes) {
        const QVVector3 n(p.x, p.y, p.z);
        const float s = n.Dot(C) + p.w;
        // r is how far the box reaches along the plane's normal. With r = 50, a centre 40 behind
        // the plane gives -40 + 50 = 10 and the box is kept, while one 60 behind gives -10 and it
        // is rejected.
        const float r = fabsf(n.Dot(X)) + fabsf(n.Dot(Y)) + fabsf(n.Dot(Z));
        if (s + r < 0.0f) return false;
    }
    return true;
}

// The move action.

AIAction_Move::AIAction_Move(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_Move, brain), m_pMove(move) {
    // Resetting here also resets the shared move object, so constructing the action drops whatever
    // that object was heading for.
    Reset();
}

bool AIAction_Move::Reset() {
    m_status = Inactive;
    if (m_pMove) m_pMove->Reset();
    return true;
}

bool AIAction_Move::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_weaponSelectionTimer = 0.0f;  // the first frame chooses a weapon
    return true;
}

// Weapon choice and attack come before the move update, so an actor still gets its attack choice
// on the frame it arrives. The result is returned directly and m_status is not written here.
AIAction::Status AIAction_Move::Process() {
    Actor* actor = OwnerActor();
    if (m_pOwner->CanFireWhileMoving()) {
        m_weaponSelectionTimer -= gUpdateTimeDelta;
        if (m_weaponSelectionTimer <= 0.0f) {
            const ItemLocation best = m_pOwner->SelectBestRangedWeapon();
            if (actor) {
                if (m_pOwner->IsPrimaryWeapon(best))
                    actor->SetPrimaryWeapon(best);
                else
                    actor->SetSecondaryWeapon(best);
            }
            const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
            // The interval is added rather than assigned, so an overshoot carries over: a timer at
            // -0.02 with an interval of 1 becomes 0.98. An interval of 0 chooses again every
            // frame.
            m_weaponSelectionTimer += t ? t->fAI_WeaponSelectionTimer : 1.0f;
        }
        if (m_pOwner->GetTarget()) m_pOwner->ChooseAttack();
    }
    m_pMove->Update();
    if (!m_pMove->ReachedDestination()) return Active;
    if (actor) actor->StopWeaponFiring();
    return Finished;
}

void AIAction_Move::DebugDraw() const { m_pMove->DebugDraw(); }

bool AIAction_Move::GetMovePos(QVVector3& out) const {
    out = m_pMove->GetMovePos();
    return true;
}

// The next node's centre, its radius in w.
QVVector3 AIAction_Move::GetNodePos() const {
    const QVVector4 s = m_pMove->GetNodePos();
    return QVVector3(s.x, s.y, s.z, s.w);
}

void AIAction_Move::SetTargetEntity(GameEntity* e) { m_pMove->SetTargetEntity(e); }

void AIAction_Move::SetTargetPos(const QVVector3& p, float tolerance, bool lock) {
    m_pMove->SetTargetPos(p, tolerance, true, lock);
    // While the brain has no target, Process goes on choosing weapons but skips ChooseAttack.
    m_pOwner->SetTarget(nullptr);
}

void AIAction_Move::SetTargetNode(NNode* n) {
    m_pMove->SetTargetNode(n);
    if (!m_pOwner->CanFireWhileMoving()) m_pOwner->SetTarget(nullptr);
}

// The flag has the opposite sense to the argument and sits on the navigation object, so it also
// affects other actions that use the same move object.
void AIAction_Move::Set3DTest(bool b) {
    AINavObject* nav = m_pMove->m_pNav;
    if (!nav) return;
    if (b)
        nav->m_flags &= ~NAVF_2DTest;
    else
        nav->m_flags |= NAVF_2DTest;
}

// The follow action.

const StateMachine<AIAction_Follow>::State AIAction_Follow::s_states[3] = {
    {&AIAction_Follow::State_StandStill_Enter, nullptr, &AIAction_Follow::State_StandStill_Update, nullptr},
    {&AIAction_Follow::State_Walk_Enter, nullptr, &AIAction_Follow::State_Walk_Update, nullptr},
    {&AIAction_Follow::State_Run_Enter, nullptr, &AIAction_Follow::State_Run_Update, nullptr},
};

// The move object is not used: this action writes the brain's move magnitude and direction itself.
AIAction_Follow::AIAction_Follow(AIBrain* brain, AIMoveObject*)
    : AIAction(AIACTION_Follow, brain), m_pSM(new (__FILE__, __LINE__) StateMachine<AIAction_Follow>) {
    m_pSM->Init();
    // The rows are picked by the StandStill, Walk and Run values, so the table has to keep that
    // order.
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_Follow::~AIAction_Follow() {
    m_pSM->Init();
    delete m_pSM;
}

bool AIAction_Follow::Reset() {
    m_status = Inactive;
    m_hTarget = nullptr;
    m_fTargetDistance = 0.0f;
    m_vTargetDir = QVVector3::zero;
    m_fTime = 0.0f;
    return true;
}

// Call this after Reset, which would clear both values. A time of 0 or less never starts the
// countdown in Process.
void AIAction_Follow::SetParameters(GameEntity* target, float time) {
    m_hTarget = target;
    m_fTime = time;
}

bool AIAction_Follow::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    // Each activation starts from standing. A target 900 away still takes the actor through Walk
    // before Run, as StandStill leads nowhere else.
    m_pSM->SetState(StandStill, true);
    return true;
}

AIAction::Status AIAction_Follow::Process() {
    if (!m_hTarget.IsValid()) {
        m_status = Finished;
        return m_status;
    }
    // Direction and distance are worked out before the state machine runs, because its states read
    // them. Height is dropped, so a target straight overhead is at distance 0.
    const QVVector3 to = m_hTarget.pEntity->GetPos() - m_pOwner->GetPos();
    m_vTargetDir = QVVector3(to.x, 0.0f, to.z);
    m_fTargetDistance = sqrtf(m_vTargetDir.MagSquared());
    // Below a length of 0.001 the vector is left as it is, which avoids normalizing a zero vector
    // when the actor stands at the target's spot.
    if (m_vTargetDir.MagSquared() >= 1e-6f) m_vTargetDir = QVMath_Normalize(m_vTargetDir);
    m_pSM->Update();
    if (m_fTime > 0.0f) {
        m_fTime -= gUpdateTimeDelta;
        if (m_fTime <= 0.0f) {
            m_fTime = 0.0f;
            m_status = Finished;
            m_pOwner->RequestState(-1);
        }
    }
    return m_status;
}

void AIAction_Follow::State_StandStill_Enter() { m_pOwner->fMoveMagnitude = 0.0f; }
void AIAction_Follow::State_StandStill_Update() {
    if (m_fTargetDistance > kFollowWalkDistance) m_pSM->SetState(Walk);
}
// The magnitude is set on entry alone and the updates renew just the direction, so another write
// to fMoveMagnitude would last until the next change of state.
void AIAction_Follow::State_Walk_Enter() { m_pOwner->fMoveMagnitude = 0.5f; }
void AIAction_Follow::State_Walk_Update() {
    SetDesiredMoveDirection(m_vTargetDir);
    if (m_fTargetDistance > kFollowRunDistance)
        m_pSM->SetState(Run);
    else if (m_fTargetDistance < kFollowStandDistance)
        m_pSM->SetState(StandStill);
}
void AIAction_Follow::State_Run_Enter() { m_pOwner->fMoveMagnitude = 1.0f; }
void AIAction_Follow::State_Run_Update() {
    SetDesiredMoveDirection(m_vTargetDir);
    if (m_fTargetDistance <= kFollowRunToWalkDistance) m_pSM->SetState(Walk);
}

// To an action point.

AIAction_MoveToActionPoint::AIAction_MoveToActionPoint(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_MoveToActionPoint, brain), m_pMove(move) {
    Reset();
}

bool AIAction_MoveToActionPoint::Reset() {
    m_status = Inactive;
    if (m_pMove) m_pMove->Reset();
    return true;
}

bool AIAction_MoveToActionPoint::Activate(bool bMakeCurrent) { return AIAction::Activate(bMakeCurrent); }

// The action point must not be null, as its position is read at once. SetTargetPos keeps an entity
// or node the move object already holds, so Reset has to come first; with a leftover node, arrival
// would be judged by that node's path.
void AIAction_MoveToActionPoint::SetParameters(ActionPoint* ap, bool useGoal) {
    m_pActionPoint = ap;
    m_pMove->SetTargetPos(ap->GetPos(), kActionPointTolerance, true, false);
    m_pOwner->SetTarget(nullptr);
    m_bUseGoal = useGoal;
}

AIAction::Status AIAction_MoveToActionPoint::Process() {
    m_pMove->Update();
    if (!m_pMove->ReachedDestination()) return Active;
    if (m_pActionPoint) {
        // One line of the run's output at each arrival.
        char what[96];
        const ActionPointReflect* r = m_pActionPoint->m_pReflect;
        snprintf(what, sizeof what, "reaches action point %s", r && r->pName ? r->pName : "?");
        m_pOwner->Report(what, nullptr);
        m_pOwner->SetAbsoluteDirection(m_pActionPoint->GetDirection());
        if (m_bUseGoal) m_pOwner->SetOverrideGoal(m_pActionPoint->CreateNewGoal(m_pOwner));
    }
    return Finished;
}

bool AIAction_MoveToActionPoint::GetMovePos(QVVector3& out) const {
    out = m_pMove->GetMovePos();
    return true;
}

// Into the camera's view.

AIAction_MoveOnCamera::AIAction_MoveOnCamera(AIBrain* brain, AIMoveObject* move)
    : AIAction(AIACTION_MoveOnCamera, brain), m_pMove(move) {
    Reset();
}

bool AIAction_MoveOnCamera::Reset() {
    m_status = Inactive;
    if (m_pMove) m_pMove->Reset();
    return true;
}

bool AIAction_MoveOnCamera::Activate(bool bMakeCurrent) { return AIAction::Activate(bMakeCurrent); }

// The time covers the whole walk: the timer runs down on each unfinished frame, whether the actor
// is in view or not.
void AIAction_MoveOnCamera::SetParameters(ActionPoint* ap, float time) {
    m_pActionPoint = ap;
    m_pMove->SetTargetPos(ap->GetPos(), kActionPointTolerance, true, false);
    m_pOwner->SetTarget(nullptr);
    m_OffScreenTimer = time;
}

AIAction::Status AIAction_MoveOnCamera::Process() {
    m_pMove->Update();
    Actor* actor = OwnerActor();
    // Success is tested before the timer, so arriving in view on the last frame still counts. With
    // a time of 0 the actor has just the first frame to succeed.
    if (m_pMove->ReachedDestination() && InActiveCameraView(actor)) {
        m_pOwner->Report("comes into the camera's view", nullptr);
        return Finished;
    }
    // Too long out of view: the actor is removed, once; the action then ends
    // rather than kill it again every frame until the brain replaces it.
    m_OffScreenTimer -= gUpdateTimeDelta;
    if (m_OffScreenTimer < 0.0f) {
        m_pOwner->Report("stayed out of the camera's view: removed", nullptr);
        if (actor) actor->KillMe(false, false, false);
        return Finished;
    }
    return Active;
}

bool AIAction_MoveOnCamera::GetMovePos(QVVector3& out) const {
    out = m_pMove->GetMovePos();
    return true;
}

// Onto a mount.

AIAction_Mount::AIAction_Mount(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_Mount, brain), m_pMove(move) {
    Reset();
}

bool AIAction_Mount::Reset() {
    m_status = Inactive;
    m_pTarget = nullptr;
    m_bMounting = false;
    if (m_pMove) m_pMove->Reset();
    return true;
}

// SetTarget must be called between Reset and this, since Reset clears the mount and the walk's
// target is taken from it here.
bool AIAction_Mount::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->fMoveMagnitude = 0.0f;
    m_pMove->SetTargetEntity(m_pTarget);
    return true;
}

// Works in two phases: walk until the mount is reached, then wait for the mounting jump to end.
// The jump flag is first looked at on the call after AIMount succeeds, so the jump has to be under
// way by then.
AIAction::Status AIAction_Mount::Process() {
    Actor* actor = OwnerActor();
    if (!m_bMounting) {
        m_pMove->Update();
        if (m_pMove->ReachedDestination()) {
            if (actor && actor->AIMount(m_pTarget)) {
                m_pOwner->fMoveMagnitude = 0.0f;
                m_bMounting = true;
            } else {
                // A missing actor ends here as well as a refused mount.
                m_status = Failed;
            }
        }
    } else if (!actor || !actor->TestStateFlagsAny(kMountingJumpStateFlag)) {
        m_status = Finished;
    }
    // The actor strikes as it lands on the mount.
    if (actor && actor->TestStateFlags(kJumpToActorLandStateFlags)) m_pOwner->attack = AttackType_Melee;
    return m_status;
}

// Off a mount.

bool AIAction_Dismount::Reset() { return AIAction::Reset(); }

bool AIAction_Dismount::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->fMoveMagnitude = 0.0f;
    if (Actor* actor = OwnerActor()) actor->AIDismount();
    return true;
}

AIAction::Status AIAction_Dismount::Process() {
    Actor* actor = OwnerActor();
    // Losing the actor also ends the action, so it cannot wait forever on a flag nobody will
    // clear.
    if (!actor || !actor->TestStateFlagsAny(kAirborneStateFlag)) m_status = Finished;
    return m_status;
}
