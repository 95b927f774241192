/*
 * Drives an actor through two timed reactions, a random flight and a retreat that keeps facing the
 * target. Process takes the frame time off the time left, returns Finished once it runs out, and
 * until then renews the requested state and the move magnitude on the brain. Activate leaves the
 * time left alone, so SetParameters has to supply it before a run. Deactivate replaces the
 * requested state, and for the retreat it also undoes the hover and facing switches.
 */
#include "game/Entities/Brains/AIPanicActions.h"

#include "game/AI/AIData.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Mounts/ActorMountOrders.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/EntityQueries.h"
#include "qv/math/QVRand.h"

namespace {
// How long a panic goes on once its cause is harmless.
constexpr float kHarmlessCausePanic = 2.0f;
// After a turn away from a wall or an edge, the next one waits this long.
constexpr float kHitWallCareTime = 0.5f;

// A horizontal direction of random scatter: (a, 0, b), a and b in [-1, 1).
QVVector3 RandomScatter() {
    // Two statements rather than two constructor arguments, whose order of evaluation C++ leaves
    // open; this way a always takes the first number of the seed.
    const float a = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float b = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    return QVVector3(a, 0.0f, b);
}
QVVector3 Flat(const QVVector3& v) { return QVVector3(v.x, 0.0f, v.z); }

void SetFaceMoveDirection(AIBrain* brain, bool on) {
    if (!brain->pData) return;
    const unsigned int f = brain->pData->flags;
    brain->pData->flags = (AIBrainFlags)(on ? (f | AIBF_FaceMoveDirection) : (f & ~AIBF_FaceMoveDirection));
}
}  // namespace

// The panic.

bool AIAction_Panic::Reset() { return AIAction::Reset(); }

void AIAction_Panic::SetParameters(float time, GameEntity* cause) {
    m_fPanicTime = time;
    m_hPanicCause = cause;
}

// Without an actor or a template the turns come 0.25 to 1 second apart.
float AIAction_Panic::DrawChangeDirectionTime() const {
    const Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    const float lo = t ? t->fleeAbilityData.fChangeDirTimeMin : 0.25f;
    const float hi = t ? t->fleeAbilityData.fChangeDirTimeMax : 1.0f;
    return QVRand_Float(&gViewSeed, lo, hi);
}

bool AIAction_Panic::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_fHitWallCareTime = 0.0f;
    m_fChangeDirectionTime = DrawChangeDirectionTime();
    m_vRandomDirection = QVMath_Normalize(RandomScatter());
    m_pOwner->RequestState(ACTORSTATE_Flee);
    // One line of the run's output as the panic starts, naming its cause.
    GameEntity* cause = m_hPanicCause.IsValid() ? m_hPanicCause.pEntity : nullptr;
    m_pOwner->Report(cause ? "panics at" : "panics", cause);
    return true;
}

AIAction::Status AIAction_Panic::Process() {
    m_pOwner->RequestState(ACTORSTATE_Flee);
    // A driven vehicle keeps the actor panicking; an empty or vanished one
    // only for a little longer.
    if (m_hPanicCause.IsValid()) {
        GameEntity* cause = m_hPanicCause.pEntity;
        if (!Entity_IsEnabledInWorkingChunk(cause) || !cause->GetDriver()) {
            // Only ever shortens the panic: 5 seconds left become 2, while 1.2 stay 1.2. Dropping
            // the handle then skips this test for the rest of the run.
            if (m_fPanicTime > kHarmlessCausePanic) m_fPanicTime = kHarmlessCausePanic;
            m_hPanicCause = nullptr;
        }
    }
    m_fPanicTime -= gUpdateTimeDelta;
    if (m_fPanicTime <= 0.0f) {
        m_status = Finished;
        return m_status;
    }
    if (m_fHitWallCareTime > 0.0f) m_fHitWallCareTime -= gUpdateTimeDelta;
    // The flags can stay set for some frames after a turn, so without the care time the direction
    // would flip every frame. Meanwhile the ordinary random turns go on below.
    if (m_fHitWallCareTime <= 0.0f && m_pOwner->TestMovementObjectFlag(MOVE_AgainstWall | MOVE_AtEdge)) {
        // Back from the obstacle, with some scatter.
        m_fChangeDirectionTime = DrawChangeDirectionTime();
        m_fHitWallCareTime = kHitWallCareTime;
        const QVVector3 r = RandomScatter();
        // Subtracting the old direction turns the actor back: heading (1, 0, 0) with scatter (0.2,
        // 0, 0.5) gives (-0.8, 0, 0.5), about (-0.85, 0, 0.53) once normalized.
        m_vRandomDirection = QVMath_Normalize(Flat(r - m_vRandomDirection));
    } else {
        m_fChangeDirectionTime -= gUpdateTimeDelta;
        if (m_fChangeDirectionTime <= 0.0f) {
            m_fChangeDirectionTime = DrawChangeDirectionTime();
            const QVVector3 r = RandomScatter();
            // Adding keeps most of the old heading: (1, 0, 0) with scatter (0.2, 0, 0.5) becomes
            // about (0.92, 0, 0.38).
            m_vRandomDirection = QVMath_Normalize(Flat(m_vRandomDirection + r));
        }
    }
    m_pOwner->SetFaceDirection(m_vRandomDirection);
    m_pOwner->fMoveMagnitude = 1.0f;
    SetDesiredMoveDirection(m_vRandomDirection);
    return m_status;
}

void AIAction_Panic::Deactivate() {
    m_status = Finished;
    m_pOwner->RequestState(-1);
}

// The fall-back.

bool AIAction_FallBack::Reset() { return AIAction::Reset(); }

bool AIAction_FallBack::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->Report(m_pOwner->GetTarget() ? "falls back from" : "falls back", m_pOwner->GetTarget());
    if (Actor* actor = OwnerActor()) actor->SetStrafeHover(true);
    // Facing must come loose from the movement here, or the actor could not look at its target
    // while backing away.
    SetFaceMoveDirection(m_pOwner, false);
    m_pOwner->RequestState(ACTORSTATE_FallBack);
    return true;
}

AIAction::Status AIAction_FallBack::Process() {
    m_fFallBackTime -= gUpdateTimeDelta;
    if (m_fFallBackTime <= 0.0f || m_pOwner->TestMovementObjectFlag(MOVE_AgainstWall)) {
        m_status = Finished;
        return m_status;
    }
    m_pOwner->RequestState(ACTORSTATE_FallBack);
    m_pOwner->fMoveMagnitude = 1.0f;
    if (GameEntity* target = m_pOwner->GetTarget()) {
        m_pOwner->ChooseAttack();
        QVVector3 to = target->GetPos() - m_pOwner->GetPos();
        // Closer than 0.001 units the vector has no usable direction, so it is passed on without
        // dividing by its tiny length. Height is kept, unlike in the panic.
        if (to.MagSquared() >= 1e-6f) to = QVMath_Normalize(to);
        m_pOwner->SetFaceDirection(to);
    }
    return m_status;
}

void AIAction_FallBack::Deactivate() {
    m_status = Finished;
    m_pOwner->RequestState(ACTORSTATE_IdleFire);
    if (Actor* actor = OwnerActor()) actor->SetStrafeHover(false);
    SetFaceMoveDirection(m_pOwner, true);
    // The direction is taken from the present facing and the magnitude set to zero, so the retreat
    // leaves no movement behind for the next action.
    m_pOwner->SetAbsoluteDirection(m_pOwner->GetFacing());
    m_pOwner->fMoveMagnitude = 0.0f;
}
