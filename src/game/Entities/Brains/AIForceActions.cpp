/*
 * Drives an AI actor's force powers in two ways. The push action may first walk to its target,
 * then asks the actor to push on each Process call until told to stop after one. The other powers
 * share one base that holds an attack press on the brain and watches the actor's state machine to
 * learn when the power has run. Their parameters go to the actor or its throw power, not into the
 * action.
 */
#include "game/Entities/Brains/AIForceActions.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Core/World.h"

// ---------------------------------------------------------------------------
// The push

bool AIAction_UseForce::Reset() {
    m_status = Inactive;
    m_pTarget = nullptr;
    m_distToTarget = 500.0f;
    if (m_pMove) m_pMove->Reset();
    m_bAutoTerminate = m_bPathToTarget = false;
    return true;
}

// Call after Reset, which clears these values, and before Activate, which hands the target's
// position to the mover; Process does not pass it on again.
void AIAction_UseForce::SetTarget(GameEntity* target, float distance, bool pathToTarget) {
    m_pTarget = target;
    m_distToTarget = distance;
    m_bPathToTarget = pathToTarget;
}

bool AIAction_UseForce::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pOwner->fMoveMagnitude = 0.0f;
    // A walk needs somewhere to walk to: without a target the push happens where the actor stands.
    if (m_bPathToTarget && m_pTarget && m_pMove) m_pMove->SetTargetPos(m_pTarget->GetPos(), m_distToTarget, true, false);
    return true;
}

AIAction::Status AIAction_UseForce::Process() {
    if (m_bPathToTarget && m_pTarget && m_pMove && !m_pMove->ReachedDestination()) {
        m_pMove->Update();
        return m_status;
    }
    // Reached on arrival or when no walk applies; zeroing the magnitude keeps the actor from
    // walking on while it pushes.
    m_pOwner->fMoveMagnitude = 0.0f;
    if (Actor* actor = OwnerActor()) actor->AIUseForce(m_pTarget);
    // Without auto-terminate the status stays as it is, so the push repeats on the next call.
    if (m_bAutoTerminate) m_status = Finished;
    return m_status;
}

// ---------------------------------------------------------------------------
// The presses

bool AIAction_ForcePress::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_bDone = false;
    return true;
}

AIAction::Status AIAction_ForcePress::Process() {
    m_pOwner->attack = m_press;  // the brain clears it each frame: pressed while the action runs
    Actor* actor = OwnerActor();
    const int state = actor && actor->pSM ? actor->pSM->iState : -1;
    // The state must be seen once before leaving it counts. With states other, power, other over
    // three calls, the first only presses, the second sets m_bDone and the third finishes.
    if (state == m_state)
        m_bDone = true;
    else if (m_bDone)
        m_status = Finished;
    return m_status;
}

void AIAction_ForcePress::Deactivate() {
    m_status = Finished;
    m_pOwner->attack = AttackType_None;
}

AIAction_ForceBlast::AIAction_ForceBlast(AIBrain* brain, AIMoveObject*)
    : AIAction_ForcePress(AIACTION_ForceBlast, brain, AttackType_ForceBlast, ACTORSTATE_ForceBlast) {}

void AIAction_ForceBlast::SetParameters(bool large) {
    // The flag lives on the actor, and neither Activate nor Deactivate here resets it, so set it
    // for each blast.
    if (Actor* actor = OwnerActor()) actor->m_bLargeForceBlast = large;
}

AIAction_ForceThrow::AIAction_ForceThrow(AIBrain* brain, AIMoveObject*)
    : AIAction_ForcePress(AIACTION_ForceThrow, brain, AttackType_ForceThrow, ACTORSTATE_ForceThrow) {}

void AIAction_ForceThrow::SetParameters(const char* name) {
    Actor* actor = OwnerActor();
    if (actor && actor->pForceThrowPower) actor->pForceThrowPower->m_hHandle = name ? World::Find(name) : nullptr;
    // Forgets a throw already seen; otherwise the next Process outside the throw state would
    // finish before the new throw began.
    m_bDone = false;
}

AIAction_MorrakLightning::AIAction_MorrakLightning(AIBrain* brain, AIMoveObject*)
    : AIAction_ForcePress(AIACTION_MorrakLightning, brain, AttackType_Lightning, ACTORSTATE_MorrakLightning) {}

AIAction::Status AIAction_MorrakLightning::Process() {
    // Recomputed on each call to follow a moving target; with no target the direction is left
    // alone and the press still goes on.
    if (GameEntity* target = m_pOwner->GetTarget())
        m_pOwner->vDesiredMoveDirection = QVMath_Normalize(target->GetPos() - m_pOwner->GetPos());
    return AIAction_ForcePress::Process();
}
