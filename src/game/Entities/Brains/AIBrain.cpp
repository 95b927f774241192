/*
 * Runs the decisions of a computer-driven actor and presents them as the same button and direction
 * answers that a player's input gives. Init allocates one reusable object per kind of action,
 * Resolve builds the goal queue, and only then can Enable set the Active flag that Update needs.
 * In each Update a goal's script may start an action through methods such as MoveTo or Attack, the
 * current action is processed, and its end resumes the script. Game code reads the outcome through
 * PeekPressed and the direction, magnitude and thrust getters. The flags live in the actor's own
 * record, so they are reached through pData.
 */
#include "game/Entities/Brains/AIBrain.h"

#include <cstdio>

#include "game/AI/AIData.h"
#include "game/AI/NodeGraphManager.h"
#include "game/AI/ObstructionObject.h"
#include "game/AI/Squads/Squad.h"
#include "game/AI/TeamData.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Mounts/ActorMountOrders.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Placements/ActionPointManager.h"
#include "game/Entities/BossFight/BossFightActions.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AIBigRobotAttacks.h"
#include "game/Entities/Brains/AIForceActions.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Brains/AIGuardActions.h"
#include "game/Entities/Brains/AIHoverActions.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Brains/AIPanicActions.h"
#include "game/Entities/Brains/AIRobotActions.h"
#include "game/Entities/Brains/AISimpleActions.h"
#include "game/Entities/Brains/AIVardanCombat.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Props/EntityContainer.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

namespace {

// The wait started when there is nothing else to do.
constexpr float kIdleWait = 1.0f;
// The turn limit of the move direction's step toward the desired one: more
// than any angle between two directions.
constexpr float kMoveTurnLimit = 10.0f;
// Brain flags without a name in the flag table.
constexpr unsigned int kBrainCanTargetDestructables = 0x40;
constexpr unsigned int kBrainCanFireWhileMoving = 0x100;
// The most obstruction records a danger search looks at.
constexpr int kMaxDangerRecords = 1001;

// The brain reads and writes its flags in the placed actor's own record.
AIBrainData* InstanceBrainData(Actor* actor) {
    // Null is a legal result for a missing actor or record. BRAIN_FLAGS then reads 0 and
    // SetBrainFlag does nothing, so such a brain can't become active and Update stops right after
    // clearing the attack.
    ActorReflect* inst = actor ? static_cast<ActorReflect*>(actor->pReflect) : nullptr;
    return inst ? &inst->brainData : nullptr;
}

const ActorTemplateReflect* TemplateOf(const Actor* actor) { return actor ? actor->GetTemplateReflect() : nullptr; }

// Gives -1 without an actor or a template, so callers can compare the type of something that may
// be null, as Attack does with the actor's mount.
int GameActorTypeOf(const Actor* actor) {
    const ActorTemplateReflect* t = TemplateOf(actor);
    return t ? (int)t->eGameActorType : -1;
}

}  // namespace

// Flags live in the instance record; a brain without one has none.
#define BRAIN_FLAGS() (pData ? (unsigned int)pData->flags : 0u)
// Changes the one flag in place and leaves the other bits alone: clearing 0x40 in 0x140 leaves
// 0x100. A null record is ignored, so callers needn't check pData.
static void SetBrainFlag(AIBrainData* data, unsigned int flag, bool on) {
    if (!data) return;
    data->flags = (AIBrainFlags)(on ? (data->flags | flag) : (data->flags & ~flag));
}

// Life cycle.

void AIBrain::SetActor(Actor* actor) {
    // The handle and pData must change together: pData points into this actor's record and would
    // otherwise go on reading and writing the flags of the previous actor.
    hActor = actor;
    pData = InstanceBrainData(actor);
}

// The order matters here: SetActor comes before the first flag write, the move object before the
// actions that are handed its pointer, and the attack action before the guard and chameleon
// actions that receive it. The chameleon, fall-back and alert actions are made only for actors
// with the matching ability, so code that uses those slots has to check for null.
void AIBrain::Init(Actor* actor) {
    m_bLockInput = false;
    m_iPreferredWeapons = 0;
    // A mask with every bit set except those of ItemType_Grenade, so grenades start out disabled
    // and the other types enabled.
    m_iEnabledWeaponTypes = ~(unsigned int)ItemType_Grenade;
    SetActor(actor);
    SetBrainFlag(pData, AIBF_FaceMoveDirection, true);
    auto has2 = [actor](ActorAbilities2 a) { return actor && actor->HasAbility2(a); };
    m_pMove = new (__FILE__, __LINE__) AIMoveObject(this, has2(AA2_Use2DNavigationTests));
    pAction_Squad = new (__FILE__, __LINE__) AIAction_SquadMove(this, m_pMove);
    pAction_Move = new (__FILE__, __LINE__) AIAction_Move(this, m_pMove);
    pAction_Wait = new (__FILE__, __LINE__) AIAction_Wait(this, m_pMove);
    pAction_Attack = new (__FILE__, __LINE__) AIAction_Attack(this, m_pMove);
    pAction_AttackHarrierMekkan = new (__FILE__, __LINE__) AIAction_AttackHarrierMekkan(this, m_pMove);
    pAction_AttackTrispindleMekkan = new (__FILE__, __LINE__) AIAction_AttackTrispindleMekkan(this, m_pMove);
    pAction_Follow = new (__FILE__, __LINE__) AIAction_Follow(this, m_pMove);
    pAction_Emote = new (__FILE__, __LINE__) AIAction_Emote(this, m_pMove);
    pAction_Interact = new (__FILE__, __LINE__) AIAction_Interact(this, m_pMove);
    pAction_UseForce = new (__FILE__, __LINE__) AIAction_UseForce(this, m_pMove);
    pAction_UseWeapon = new (__FILE__, __LINE__) AIAction_UseWeapon(this, m_pMove);
    pAction_Mount = new (__FILE__, __LINE__) AIAction_Mount(this, m_pMove);
    pAction_Dismount = new (__FILE__, __LINE__) AIAction_Dismount(this, m_pMove);
    pAction_Guard = new (__FILE__, __LINE__) AIAction_Guard(this, m_pMove, pAction_Attack);
    pAction_MoveToActionPoint = new (__FILE__, __LINE__) AIAction_MoveToActionPoint(this, m_pMove);
    if (has2(AA2_Cloaking)) pAction_Chameleon = new (__FILE__, __LINE__) AIAction_Chameleon(this, m_pMove, pAction_Attack);
    pAction_GLYD = new (__FILE__, __LINE__) AIAction_GLYD(this, m_pMove);
    pAction_Panic = new (__FILE__, __LINE__) AIAction_Panic(this, m_pMove);
    if (has2(AA2_FallBack)) pAction_FallBack = new (__FILE__, __LINE__) AIAction_FallBack(this, m_pMove);
    if (has2(AA2_Alert)) pAction_Alert = new (__FILE__, __LINE__) AIAction_Alert(this, m_pMove);
    const ActorTemplateReflect* t = TemplateOf(actor);
    // This slot holds whatever action the template's extra goal asks for, or null. Its class
    // differs from actor to actor, so m_type must be compared before the pointer is cast, as
    // VardanAttack and the Activate methods do.
    pAction_Extra = t && t->pExtraGoal ? CreateAction(t->pExtraGoal, m_pMove) : nullptr;
    pAction_MoveOnCamera = new (__FILE__, __LINE__) AIAction_MoveOnCamera(this, m_pMove);
    pCurrentAction = nullptr;
    pGoals = nullptr;
    pCurrentGoal = nullptr;
    // The record may arrive with its Active flag set while there is no goal queue yet. Clearing it
    // keeps Update from running until Enable is called. The call needs m_pMove and a null
    // pCurrentAction, both set above.
    Disable();
    pNodeGraph = nullptr;
    pInterruptGoal = nullptr;
    pOverrideGoal = nullptr;
    Reset();
}

// Builds the goal queue for a brain whose Spawned flag is clear, then picks the node graph. A
// brain with the flag set skips the building, and Deinit correspondingly drops its queue pointer
// without destroying the goals.
void AIBrain::Resolve() {
    if (!(BRAIN_FLAGS() & AIBF_Spawned)) {
        // A brain resolved again builds its queue afresh instead of losing the old one.
        if (pGoals) {
            // Both pointers may refer to goals inside the queue, so they are dropped before those
            // goals are freed.
            pCurrentGoal = pInterruptGoal = nullptr;
            DestroyGoals(&pGoals);
        }
        const ActorTemplateReflect* t = TemplateOf(GetActor());
        AIBrainData* internal = t ? const_cast<AIBrainData*>(&t->internalAIBrainData) : nullptr;
        AIBrainData* defaults = t ? const_cast<AIBrainData*>(&t->defaultAIBrainData) : nullptr;
        // The first source that has goals wins: the actor's own record, then the template's
        // defaults, each with the template's internal data passed along as a second source. With 0
        // goals in the record and 3 in the defaults, the defaults are used. If both are empty, the
        // internal data is used alone, and the record is the last resort for an actor without a
        // template.
        if (pData && pData->iGoalCount > 0)
            CreateGoals(&pGoals, pData, internal, this, nullptr);
        else if (defaults && defaults->iGoalCount > 0)
            CreateGoals(&pGoals, defaults, internal, this, nullptr);
        else if (internal)
            CreateGoals(&pGoals, internal, nullptr, this, nullptr);
        else if (pData)
            CreateGoals(&pGoals, pData, nullptr, this, nullptr);
        // Must follow the creation of the goals, since Reset hands the new queue and the start
        // goal to SetGoals.
        Reset();
        // The actor enabled itself as it resolved, before this queue was there
        // to enable the brain: the brain that drives it starts now.
        Actor* actor = GetActor();
        // An actor can be driven by a brain other than this one, hence the check that it points
        // back here before the brain is enabled.
        if (actor && actor->pBrain == this && Entity_IsEnabledInWorkingChunk(actor)) Enable();
    }
    ResolveNodeGraph();
}

void AIBrain::Reset() {
    // All three directions start from the actor's present facing, so the first Update doesn't turn
    // it toward a stale direction.
    vMoveDirection = vDesiredMoveDirection = vFaceDirection = GetFacing();
    fMoveMagnitude = fDesiredThrust = fThrust = 0.0f;
    vJumpPos = QVVector3::zero;
    SetGoals(pGoals, pData ? pData->pStartGoal : nullptr);
    pCurrentAction = pLastAction = nullptr;
    attack = AttackType_None;
    target.Clear();
    possibleTarget.Clear();
    attacker = Attacker();
    obstructionHistory = ObstructionHistory();
    pCurrentContainer = nullptr;
    m_fPanicTime = 0.0f;
    m_hPanicCauseEnity = nullptr;
    m_fFallBackCoolDownRemaining = 0.0f;
    const ActorTemplateReflect* t = hActor.IsValid() ? TemplateOf(GetActor()) : nullptr;
    // A random part of the template's period, or of 0.5 without a template, so brains reset on the
    // same frame start with different times remaining.
    m_fTargetSelectTimeRemaining = QVRand_Float(&gViewSeed, 0.0f, t ? t->fAI_TargetSelectPeriodNoTarget : 0.5f);
    fTimeSinceIWasAttacked = 0.0f;
    m_fButtonPressTimer = 0.0f;
    hLastAttacker = nullptr;
    if (m_pMove && GameActorTypeOf(GetActor()) == GAT_BastionMekkan) m_pMove->m_fArrivalSlowDownDistance = 200.0f;
}

// Without a goal queue this clears the flag instead of setting it. An Enable that comes before
// Resolve therefore has no lasting effect, and Resolve has to repeat it.
void AIBrain::Enable() { SetBrainFlag(pData, AIBF_Active, pGoals != nullptr); }

// Stops the running action and drops the target but keeps the queue and the current goal. After a
// later Enable, Update finds no action and resumes that goal's script.
void AIBrain::Disable() {
    SetBrainFlag(pData, AIBF_Active, false);
    SetTarget(nullptr);
    if (m_pMove) m_pMove->Reset();
    if (pCurrentAction && pCurrentAction->m_status == AIAction::Active) pCurrentAction->Deactivate();
    pCurrentAction = nullptr;
}

bool AIBrain::IsEnabled() { return (BRAIN_FLAGS() & AIBF_Active) != 0; }

// Frees the actions before the move object whose pointer they were given. A new action slot has to
// be added in three places: its creation in Init, the array here and the list of nulls below,
// since the starting methods rely on null to mean that the action doesn't exist.
void AIBrain::Deinit() {
    AIAction* slots[] = {pAction_Squad,    pAction_Move,      pAction_Wait,
                         pAction_Attack,   pAction_AttackHarrierMekkan, pAction_AttackTrispindleMekkan,
                         pAction_Follow,   pAction_Emote,     pAction_Interact,
                         pAction_UseForce, pAction_UseWeapon, pAction_Mount,
                         pAction_Dismount, pAction_Guard,     pAction_MoveToActionPoint,
                         pAction_Chameleon, pAction_GLYD,     pAction_Panic,
                         pAction_FallBack, pAction_Alert,     pAction_Extra,
                         pAction_MoveOnCamera};
    // Slots for abilities the actor lacks are null, and deleting null does nothing.
    for (AIAction* a : slots) delete a;
    pAction_Squad = nullptr, pAction_Move = nullptr, pAction_Wait = nullptr, pAction_Attack = nullptr;
    pAction_AttackHarrierMekkan = nullptr, pAction_AttackTrispindleMekkan = nullptr, pAction_Follow = nullptr;
    pAction_Emote = nullptr, pAction_Interact = nullptr, pAction_UseForce = nullptr, pAction_UseWeapon = nullptr;
    pAction_Mount = nullptr, pAction_Dismount = nullptr, pAction_Guard = nullptr, pAction_MoveToActionPoint = nullptr;
    pAction_Chameleon = nullptr, pAction_GLYD = nullptr, pAction_Panic = nullptr, pAction_FallBack = nullptr;
    pAction_Alert = nullptr, pAction_Extra = nullptr, pAction_MoveOnCamera = nullptr;
    pCurrentAction = pLastAction = nullptr;
    // The override goal is the brain's own: freed with it.
    delete pOverrideGoal;
    pOverrideGoal = nullptr;
    // The interrupt goal may be the override goal just freed, or one from the queue about to be
    // destroyed, so neither pointer may outlive this point.
    pCurrentGoal = pInterruptGoal = nullptr;
    // Mirrors the test in Resolve: only a queue that was built there is destroyed here.
    if (!(BRAIN_FLAGS() & AIBF_Spawned))
        DestroyGoals(&pGoals);
    else
        pGoals = nullptr;
    delete m_pMove;
    m_pMove = nullptr;
}

// Input.

bool AIBrain::PeekPressed(GameInputAction a) {
    // A locked input answers false for every button, and so Released answers true for all of them.
    if (m_bLockInput) return false;
    // One attack can press several buttons: AttackType_Melee answers true for both GIA_Melee and
    // GIA_Interact. Sprint, hover and dive roll can also be down without an attack, because they
    // come from the move object or the desired thrust.
    switch (a) {
    case GIA_Melee: return attack == AttackType_Melee;
    case GIA_Jump: return CanJump() && (attack == AttackType_Jump || attack == AttackType_Graple);
    case GIA_Force: return attack == AttackType_Lightning || attack == AttackType_Force;
    case GIA_Sprint: return (m_pMove && m_pMove->m_bSprint) || attack == AttackType_Charge;
    case GIA_Interact: return attack == AttackType_SwarmTarget || attack == AttackType_Melee;
    case GIA_FirePrimary: return attack == AttackType_Shoot;
    case GIA_FireSecondary: return attack == AttackType_ShootSecondary;
    case GIA_Hover: return fDesiredThrust > 0.0f;
    case GIA_DiveRoll: return m_pMove && m_pMove->m_bDiveRolling;
    case GIA_ForceBlast: return attack == AttackType_ForceBlast;
    case GIA_ForceThrow: return attack == AttackType_ForceThrow;
    default: return false;
    }
}
// Buttons have no edges here. Popping doesn't consume a press and ClearPressed does nothing, so
// Pressed, Held and PopPressed give the same answer for as long as the state behind the button
// lasts.
bool AIBrain::PopPressed(GameInputAction a) { return PeekPressed(a); }
void AIBrain::ClearPressed(GameInputAction) {}
float AIBrain::GetState(GameInputAction) { return 0.0f; }
float AIBrain::GetPrevState(GameInputAction) { return 0.0f; }
bool AIBrain::Pressed(GameInputAction a) { return PeekPressed(a); }
bool AIBrain::Released(GameInputAction a) { return !PeekPressed(a); }
bool AIBrain::Held(GameInputAction a) { return PeekPressed(a); }
// Zeroes only the amounts and keeps the directions. The actual thrust isn't cut either: Update
// lowers it step by step toward the desired 0.
void AIBrain::ClearInput() { fMoveMagnitude = fDesiredThrust = 0.0f; }

QVVector3 AIBrain::GetMoveDirection() { return vMoveDirection; }
QVVector3 AIBrain::GetFaceDirection() { return vFaceDirection; }
float AIBrain::GetMoveMagnitude() { return fMoveMagnitude; }
float AIBrain::GetThrust() { return fThrust; }
float AIBrain::GetDesiredThrust() { return fDesiredThrust; }
void AIBrain::SetMoveDirection(const QVVector3& v) { vMoveDirection = v; }
// Clearing the flag stops Update from overwriting the facing with the move direction. Update sets
// the flag again at its start, so this has to be called every frame for which the actor should
// face elsewhere than it walks.
void AIBrain::SetFaceDirection(const QVVector3& v) {
    vFaceDirection = v;
    SetBrainFlag(pData, AIBF_FaceMoveDirection, false);
}
// Sets the desired direction along with the current one. After SetMoveDirection alone, the next
// Update would turn the move direction back toward the old desired one.
void AIBrain::SetAbsoluteDirection(const QVVector3& v) { vFaceDirection = vDesiredMoveDirection = vMoveDirection = v; }
QVVector3 AIBrain::GetPos() const {
    const Actor* actor = GetActor();
    return actor ? actor->GetPosition() : QVVector3::zero;
}
// The fallback is a unit vector, so Reset has a usable direction even when the brain has no actor.
QVVector3 AIBrain::GetFacing() const {
    const Actor* actor = GetActor();
    return actor ? actor->GetFacing() : QVVector3(0.0f, 0.0f, -1.0f);
}
// A target whose entity is gone is none.
GameEntity* AIBrain::GetTarget() { return target.hTarget.IsValid() ? target.hTarget.pEntity : nullptr; }
bool AIBrain::IsPlayerBrain() { return false; }
bool AIBrain::IsNetworkBrain() { return false; }
bool AIBrain::CanTargetDestructibles() { return true; }
bool AIBrain::CanFireWhileMoving() { return (BRAIN_FLAGS() & kBrainCanFireWhileMoving) != 0; }
bool AIBrain::CanTargetDestructables() const { return (BRAIN_FLAGS() & kBrainCanTargetDestructables) != 0; }
bool AIBrain::IsAlert() { return (BRAIN_FLAGS() & AIBF_Alert) != 0; }
void AIBrain::DebugDraw() {}

int AIBrain::GetCurrentActionType() { return pCurrentAction ? pCurrentAction->m_type : -1; }

// The frame.

bool AIBrain::ResumeGoalScript() {
    // The interrupt goal comes first, because the current goal waits while one is set. The result
    // says whether there was a script to resume; Update starts an idle wait when there was none.
    if (pInterruptGoal) {
        pInterruptGoal->ResumeScript();
        return true;
    }
    if (pCurrentGoal) {
        pCurrentGoal->ResumeScript();
        return true;
    }
    return false;
}

void AIBrain::Update() {
    // Cleared before the early returns, so a disabled brain or a ridden mount doesn't go on
    // pressing last frame's attack button.
    attack = AttackType_None;
    if (!(BRAIN_FLAGS() & AIBF_Active)) return;
    Actor* actor = GetActor();
    // A mount that someone rides does not think.
    if (actor && actor->GetDriver()) return;
    SetBrainFlag(pData, AIBF_FaceMoveDirection, true);

    // An override goal runs as the interrupt goal until its script ends. While
    // the current action refuses interruption it cannot take that place: the
    // frame then goes on as one without an override goal.
    bool overridden = false;
    if (pOverrideGoal) {
        // SetInterruptGoal can refuse, so the pointer is compared again after the call. The goal
        // is reset only on the frame in which it takes the place, not on each frame it runs.
        if (pInterruptGoal != pOverrideGoal) {
            SetInterruptGoal(pOverrideGoal);
            if (pInterruptGoal == pOverrideGoal) pInterruptGoal->Reset();
        }
        if (pInterruptGoal == pOverrideGoal) {
            overridden = true;
            // The script may replace or release the override goal while it runs, so the goal is
            // held in a local. The member marks it as running during Process, and a goal let go in
            // that time is freed below, after its own code has returned.
            AIGoal* running = m_pRunningOverrideGoal = pOverrideGoal;
            const bool goesOn = running->Process();
            m_pRunningOverrideGoal = nullptr;
            if (m_pReleasedOverrideGoal) {
                // Its script let it go (and may have set another): free it now.
                delete m_pReleasedOverrideGoal;
                m_pReleasedOverrideGoal = nullptr;
            } else if (!goesOn) {
                // The interrupt place is emptied first, because the next call frees the goal that
                // it points to.
                SetInterruptGoal(nullptr);
                SetOverrideGoal(nullptr);  // the brain owns it: freed
            }
        }
    }

    // While an override goal runs, neither the target choice nor the queue is updated, but the
    // current action is still processed further down.
    if (!overridden) {
        UpdateTargetOption();
        UpdateTarget();
        // Goals get their turn only when no action runs or the running one may be interrupted.
        // Otherwise the frame goes straight on to processing the action.
        if (!pCurrentAction || pCurrentAction->IsInterruptable()) {
            // Queue entries are counted from 1. A positive weight on the first entry lets the
            // search below run even when the present interrupt goal refuses interruption; the
            // current goal must still allow it.
            const bool firstWeighs = pGoals && pGoals->current >= 1 && pGoals->pQueue[1].weight > 0.0f;
            if ((!pCurrentGoal || pCurrentGoal->IsInterruptable()) && pGoals &&
                (!pInterruptGoal || pInterruptGoal->IsInterruptable() || firstWeighs)) {
                for (int i = 1; i <= pGoals->current; i++) {
                    // The search goes in queue order and stops at the first goal that passes, so
                    // at most one takes over in a frame: if entries 2 and 5 both qualify, entry 2
                    // is chosen. The goal already running is passed over, since choosing it again
                    // would reset it.
                    AIGoal* g = pGoals->pQueue[i].item;
                    if (!g || !g->IsAvailable() || !g->IsInterrupt() || g == pInterruptGoal || !g->TestCondition())
                        continue;
                    SetInterruptGoal(g);
                    if (pInterruptGoal == g) g->Reset();
                    break;
                }
            }
            if (pInterruptGoal) {
                // The condition is tested again each time, so an interrupt goal ends as soon as
                // its reason is gone, even if its script has more to do.
                if (!pInterruptGoal->TestCondition() || !pInterruptGoal->Process()) SetInterruptGoal(nullptr);
            } else if (pCurrentGoal) {
                AIGoal* g = pCurrentGoal;
                // With no action left there is nothing whose end would wake the script, so it is
                // resumed here.
                if (!pCurrentAction) g->ResumeScript();
                // Process can itself switch to another goal. Only if this one is still current is
                // it cleared, so a goal chosen by its script isn't lost.
                if (!g->Process() && pCurrentGoal == g) {
                    Wait(0.0f);
                    pCurrentGoal = nullptr;
                }
            }
        }
    }

    if (!pCurrentAction) Wait(kIdleWait);
    if (pCurrentAction) {
        const AIAction::Status s = pCurrentAction->Process();
        if (s == AIAction::Finished || s == AIAction::Failed) {
            pCurrentAction->Deactivate();
            // Cleared before the script resumes, because the script may start the next action at
            // once and a later clear would throw that one away. Without a goal the brain falls
            // back to an idle wait.
            pCurrentAction = nullptr;
            if (!ResumeGoalScript()) Wait(kIdleWait);
        }
    }

    m_AttackBehaviour.EvaluateBehaviour(actor, &attack);
    vMoveDirection = QVMath_Normalize(TZMath_Slerp(vMoveDirection, vDesiredMoveDirection, kMoveTurnLimit));
    // The timer restarts when the actor's damage record names a different attacker than the one
    // remembered; otherwise it keeps counting. GetLastAttacker compares its limit with this time.
    if (actor && actor->m_hLastActorToDamageThisActor.IsValid() &&
        actor->m_hLastActorToDamageThisActor != hLastAttacker) {
        hLastAttacker = actor->m_hLastActorToDamageThisActor;
        fTimeSinceIWasAttacked = 0.0f;
    } else {
        fTimeSinceIWasAttacked += gUpdateTimeDelta;
    }
    if (BRAIN_FLAGS() & AIBF_FaceMoveDirection) vFaceDirection = vMoveDirection;
    // The cause of a panic is kept only as long as its time runs. Panic reads both when it is
    // called without a time of its own.
    if (m_fPanicTime > 0.0f) {
        m_fPanicTime -= gUpdateTimeDelta;
        if (m_fPanicTime <= 0.0f) m_hPanicCauseEnity = nullptr;
    }
    if (m_fFallBackCoolDownRemaining >= 0.0f) m_fFallBackCoolDownRemaining -= gUpdateTimeDelta;
    attacker = Attacker();
    // Thrust moves toward the desired value by the frame's time and is held within 0 to 1. From
    // 0.98 toward 1 with a step of 0.03 it would reach 1.01, is cut to 1, and then equals the
    // desired value, so the stepping stops.
    if (fThrust != fDesiredThrust) {
        fThrust += fDesiredThrust > fThrust ? gUpdateTimeDelta : -gUpdateTimeDelta;
        fThrust = fThrust < 0.0f ? 0.0f : (fThrust > 1.0f ? 1.0f : fThrust);
    }
}

// Starting actions.

void AIBrain::Start(AIAction* action) { action->Activate(true); }

void AIBrain::Wait(float t) {
    if (!pAction_Wait) return;
    pAction_Wait->Reset();
    pAction_Wait->SetWaitTime(t);
    Start(pAction_Wait);
}

void AIBrain::MoveTo(GameEntity* e, float d) {
    if (!pAction_Move) return;
    // Nothing to walk to: the waiting script goes on instead of hanging.
    if (!e) {
        ResumeGoalScript();
        return;
    }
    pAction_Move->Reset();
    pAction_Move->SetTargetEntity(e);
    const Actor* actor = GetActor();
    // A negative distance selects the default, 600 for an actor that is a driver and 300
    // otherwise. The last argument tells the action whether the caller gave the distance.
    if (d >= 0.0f)
        pAction_Move->SetTargetPos(e->GetPos(), d, true);
    else
        pAction_Move->SetTargetPos(e->GetPos(), actor && actor->IsDriver() ? 600.0f : 300.0f, false);
    Start(pAction_Move);
}

void AIBrain::MoveTo(const QVVector3& p) {
    if (!pAction_Move) return;
    pAction_Move->Reset();
    pAction_Move->SetTargetPos(p, 50.0f, false);
    Start(pAction_Move);
}

void AIBrain::MoveToNode(NNode* n) {
    if (!pAction_Move) return;
    pAction_Move->Reset();
    pAction_Move->SetTargetNode(n);
    Start(pAction_Move);
}

void AIBrain::Attack(GameEntity* e, float t, bool hold) {
    if (!pAction_Attack) return;
    const Actor* actor = GetActor();
    const Actor* mount = actor ? actor->GetMount() : nullptr;
    const int mountType = GameActorTypeOf(mount);
    // The mounted form applies only when no target is passed and the actor rides one of these two
    // kinds of mount. With a target given, or on foot, the flag is false.
    const bool mounted = !e && mount && (mountType == GAT_WeaverMekkan || mountType == GAT_BruteMekkan);
    pAction_Attack->Reset();
    pAction_Attack->SetParameters(e, t, hold, mounted);
    Start(pAction_Attack);
}

void AIBrain::AttackHarrierMekkan(GameEntity* e, float t, bool hold) {
    if (!pAction_AttackHarrierMekkan) return;
    pAction_AttackHarrierMekkan->Reset();
    // One line of the run's output for each new big robot fought.
    if (e) ReportChange("fights the big robot", e);
    pAction_AttackHarrierMekkan->SetParameters(e, t, hold);
    Start(pAction_AttackHarrierMekkan);
}

void AIBrain::AttackTrispindleMekkan(GameEntity* e, float t, bool hold) {
    if (!pAction_AttackTrispindleMekkan) return;
    pAction_AttackTrispindleMekkan->Reset();
    // One line of the run's output for each new big robot fought.
    if (e) ReportChange("fights the big robot", e);
    pAction_AttackTrispindleMekkan->SetParameters(e, t, hold);
    Start(pAction_AttackTrispindleMekkan);
}

void AIBrain::VardanAttack(GameEntity* e, float t, bool hold) {
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_VardanCombat) return;
    pAction_Extra->Reset();
    // One line of the run's output for each new opponent.
    if (e) ReportChange("duels", e);
    static_cast<AIAction_VardanCombat*>(pAction_Extra)->SetParameters(e, t, hold, false);
    Start(pAction_Extra);
}

void AIBrain::StartChameleonAction(float roam, const char* node) {
    if (!pAction_Chameleon) return;
    NodeGraph* graph = GetNodeGraph();
    pAction_Chameleon->Reset();
    // An unknown or absent node name is passed on as null and the action still starts, unlike
    // MoveToNode, which starts nothing.
    pAction_Chameleon->SetParameters(roam, graph && node ? graph->FindNode(node) : nullptr);
    Start(pAction_Chameleon);
}

void AIBrain::DoGLYD(float radius) {
    if (!pAction_GLYD) return;
    pAction_GLYD->Reset();
    pAction_GLYD->SetParameters(radius);
    Start(pAction_GLYD);
}

void AIBrain::Emote(const char* anim, GameEntity* e, float t) {
    if (!pAction_Emote) return;
    pAction_Emote->Reset();
    pAction_Emote->SetParameters(anim, e, t);
    Start(pAction_Emote);
}

// True means only that the action was started, not that the interaction succeeded. The same holds
// for UseForce, UseWeapon and Mount.
bool AIBrain::Interact(GameEntity* e) {
    if (!pAction_Interact) return false;
    pAction_Interact->Reset();
    pAction_Interact->SetTarget(e);
    Start(pAction_Interact);
    return true;
}

bool AIBrain::UseForce(GameEntity* e, bool path, bool autoTerminate) {
    if (!pAction_UseForce) return false;
    pAction_UseForce->Reset();
    pAction_UseForce->SetTarget(e, 500.0f, path);
    pAction_UseForce->m_bAutoTerminate = autoTerminate;
    Start(pAction_UseForce);
    return true;
}

bool AIBrain::UseWeapon(const char* weapon, GameEntity* e) {
    if (!pAction_UseWeapon) return false;
    pAction_UseWeapon->Reset();
    pAction_UseWeapon->SetParameters(weapon, e);
    Start(pAction_UseWeapon);
    return true;
}

bool AIBrain::Mount(GameEntity* e) {
    if (!pAction_Mount) return false;
    pAction_Mount->Reset();
    pAction_Mount->SetTarget(e);
    Start(pAction_Mount);
    return true;
}

void AIBrain::Dismount() {
    if (!pAction_Dismount) return;
    pAction_Dismount->Reset();
    Start(pAction_Dismount);
}

void AIBrain::Panic(float t) {
    if (!pAction_Panic) return;
    pAction_Panic->Reset();
    // A time of 0 or less takes the time and cause stored by OtherGameEntityMounted. The stored
    // values are cleared at the end in either case, so one fright can't start a second panic.
    if (t <= 0.0f)
        pAction_Panic->SetParameters(m_fPanicTime, m_hPanicCauseEnity.IsValid() ? m_hPanicCauseEnity.pEntity : nullptr);
    else
        pAction_Panic->SetParameters(t, nullptr);
    Start(pAction_Panic);
    m_fPanicTime = 0.0f;
    m_hPanicCauseEnity = nullptr;
}

void AIBrain::FallBack(float t, float coolDown) {
    if (!pAction_FallBack) return;
    pAction_FallBack->Reset();
    pAction_FallBack->SetParameters(t);
    Start(pAction_FallBack);
    // The cool-down starts together with the action, not after it: falling back for 3 with a
    // cool-down of 10 leaves 7 to wait once the 3 have passed.
    m_fFallBackCoolDownRemaining = coolDown;
}

void AIBrain::ActivateOrvan(int stage) {
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_OrvanDrask) return;
    pAction_Extra->Reset();
    static_cast<OrvanDrask_Action*>(pAction_Extra)->m_stage = stage;
    Start(pAction_Extra);
}

void AIBrain::ActivateVarkos(int stage) {
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_Varkos) return;
    pAction_Extra->Reset();
    static_cast<Varkos_Fight*>(pAction_Extra)->m_stage = stage;
    Start(pAction_Extra);
}

void AIBrain::ActivateNyxa(int stage) {
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_Nyxa) return;
    pAction_Extra->Reset();
    static_cast<NyxaFight*>(pAction_Extra)->SetStage(stage);
    Start(pAction_Extra);
}

void AIBrain::ActivateMineDrop() {
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_MineDrop) return;
    pAction_Extra->Reset();
    Start(pAction_Extra);
}

void AIBrain::Swarm_Target(GameEntity* e) {
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_SwarmTarget) return;
    pAction_Extra->Reset();
    // Without an entity the target that the brain already has is kept.
    if (e) SetTarget(e);
    Start(pAction_Extra);
}

// Other operations.

void AIBrain::Alert(bool propagate) {
    // This check also ends the spread through a squad. The flag is set before AlertSquad runs, so
    // when the walk reaches this actor's own brain, that call returns here.
    if (IsAlert()) return;
    SetBrainFlag(pData, AIBF_Alert, true);
    Actor* actor = GetActor();
    if (!actor) return;
    Report("is alerted", nullptr);
    const bool chameleonRuns = pAction_Chameleon && pAction_Chameleon->m_status == AIAction::Active;
    if (actor->pCloakingAbility && !chameleonRuns && !actor->IsBoss()) actor->pCloakingAbility->m_bLockDecloaked = false;
    if (!propagate) return;
    AlertSquad();
    SpawnPointObject* spawn = actor->pSpawnPoint;
    // Whether the spawn point is already alert must be read before spawn->Alert() below. Thus only
    // an actor that brings the first alert plays the alert action, and only if it isn't mounted
    // and its current action can be interrupted.
    if (spawn && !spawn->IsAlert() && pAction_Alert && !actor->GetMount() && pCurrentAction &&
        pCurrentAction->IsInterruptable()) {
        pCurrentAction->Deactivate();
        pAction_Alert->Activate(true);
    }
    if (spawn) spawn->Alert();
}

bool AIBrain::IsFallBackReady() {
    if (!pAction_FallBack) return false;
    // A fall-back in progress counts as ready although its cool-down is already running; otherwise
    // a condition built on this would fail as soon as the action began.
    if (pCurrentAction == pAction_FallBack) return true;
    return m_fFallBackCoolDownRemaining <= 0.0f;
}

Actor* AIBrain::GetLastAttacker(float t) {
    return hLastAttacker.IsValid() && fTimeSinceIWasAttacked <= t ? hLastAttacker.pActor : nullptr;
}

void AIBrain::OtherGameEntityMounted(GameEntity* e) {
    Actor* actor = GetActor();
    if (!actor || !e || !actor->HasAbility2(AA2_Flee)) return;
    if (!e->pTeamData || !actor->pTeamData || e->pTeamData->teamID != actor->pTeamData->teamID) return;
    const ActorTemplateReflect* t = TemplateOf(actor);
    if (!t) return;
    const FleeAbilityData& flee = t->fleeAbilityData;
    // A chance of 0.25 succeeds in about a quarter of the rolls. Success only stores a time and a
    // cause for Panic to use later, while a failed roll wipes out what an earlier mount had left.
    if (QVRand_Float(&gViewSeed, 0.0f, 1.0f) <= flee.fFleeChance) {
        m_fPanicTime = QVRand_Float(&gViewSeed, flee.fFleeTimeMin, flee.fFleeTimeMax);
        m_hPanicCauseEnity = e;
    } else {
        m_fPanicTime = 0.0f;
        m_hPanicCauseEnity = nullptr;
    }
}

bool AIBrain::FindDanger(float r) {
    Actor* actor = GetActor();
    EntityContainer* container = actor ? actor->m_portalAwareEntity.Container() : nullptr;
    if (!container) return false;
    const QVVector3 pos = GetPos();
    int seen = 0;
    // Walks the obstruction records of the actor's own container only. The count limit bounds the
    // cost of a long list, so records beyond it aren't looked at.
    for (auto* o = static_cast<ObstructionObject*>(container->pCustomData); o && seen < kMaxDangerRecords;
         o = o->m_pNext, seen++) {
        if (!(o->m_type & OOT_Danger)) continue;
        // Compares squares to avoid a root. With r 100 and a record radius of 50 the reach is 150:
        // a centre 140 away gives 19600 against 22500 and counts as danger, while one exactly 150
        // away doesn't.
        const float reach = r + o->GetRadius();
        if ((o->GetPos() - pos).MagSquared() < reach * reach) return true;
    }
    return false;
}

bool AIBrain::HasPath() { return m_pMove && m_pMove->HasPath(); }
QVVector3 AIBrain::GetMovePos() { return m_pMove ? m_pMove->GetMovePos() : QVVector3::zero; }

void AIBrain::RequestState(int state) {
    if (Actor* actor = GetActor()) actor->RequestedState(state);
}
bool AIBrain::TestMovementObjectFlag(unsigned int flag) {
    Actor* actor = GetActor();
    return actor && actor->pMovementObject && (actor->pMovementObject->flags & flag) != 0;
}
QVVector3 AIBrain::GetWallNormal() {
    Actor* actor = GetActor();
    QVCollisionResult* wall = actor && actor->pMovementObject ? actor->pMovementObject->GetWallContact() : nullptr;
    return wall ? wall->normal : QVVector3::zero;
}
void AIBrain::AttackSystem_AbortAttack() {
    if (Actor* actor = GetActor()) actor->bAttackSystem_StopAttackingStatus = true;
}
void AIBrain::IgnoreObstacles(bool on) { SetBrainFlag(pData, AIBF_IgnoreObstacles, on); }

void AIBrain::DoCustomAttack() {
    if (!pAction_Extra) return;
    switch (pAction_Extra->m_type) {
    case AIACTION_Varkos: static_cast<Varkos_Fight*>(pAction_Extra)->DoCustomAttack(); break;
    case AIACTION_OrvanDrask: static_cast<OrvanDrask_Action*>(pAction_Extra)->DoCustomAttack(); break;
    case AIACTION_Nyxa: static_cast<NyxaFight*>(pAction_Extra)->DoCustomAttack(); break;
    default: break;
    }
}

bool AIBrain::CanJump() {
    // Feeds the jump button in PeekPressed. Only an actor with the Nyxa fight is restricted, and
    // it may jump only while the jump is that fight's active action.
    if (!pAction_Extra || pAction_Extra->m_type != AIACTION_Nyxa) return true;
    NyxaFight* fight = static_cast<NyxaFight*>(pAction_Extra);
    return fight->m_pActiveAction == &fight->m_jump;
}

void AIBrain::UpdateWhileMounted() {
    if (pCurrentAction && pCurrentAction->m_type == AIACTION_VardanCombat)
        static_cast<AIAction_VardanCombat*>(pCurrentAction)->UpdateShield();
}

int AIBrain::GetCurrentLinkFlags() { return m_pMove ? m_pMove->GetCurrentLinkFlags() : 0; }

// Node graphs.

void AIBrain::ResolveNodeGraph() {
    NodeGraphManager* graphs = NodeGraphManager::Get();
    if (graphs && graphs->GetCount() > 0) pNodeGraph = graphs->GetDefault();
}

NodeGraph* AIBrain::GetNodeGraph() {
    NodeGraphManager* graphs = NodeGraphManager::Get();
    // Makes up for a Resolve that ran before any graph was there. The result can still be null
    // when no graph exists, so callers check it.
    if (!pNodeGraph && graphs && graphs->GetCount() > 0) pNodeGraph = graphs->GetGraph(0);
    return pNodeGraph;
}

void AIBrain::MoveToNode(const char* name) {
    NodeGraph* graph = GetNodeGraph();
    NNode* node = graph ? graph->FindNode(name) : nullptr;
    // An unknown node starts nothing; the script that asked goes on.
    if (!node) {
        ResumeGoalScript();
        return;
    }
    // One line of the run's output for each node a goal sends the actor to.
    char what[96];
    // A long node name is cut to fit the buffer, which affects only the report; the node was
    // already found by its full name.
    snprintf(what, sizeof what, "walks to node %s", name);
    Report(what, nullptr);
    MoveToNode(node);
}

void AIBrain::MoveToRandomNode() {
    NodeGraph* graph = GetNodeGraph();
    // The count is checked before the random pick, so the index is never drawn from an empty list.
    if (!graph || !graph->pData || graph->pData->nodeCount <= 0 || !pAction_Move) return;
    const int i = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, graph->pData->nodeCount);
    NNode* node = graph->pData->pNodes[i].pNode;
    if (!node) return;
    MoveTo(node->GetCentre());
}

void AIBrain::Guard(const char* node, float a, float b, float c, float d, bool e) {
    if (!pAction_Guard) return;
    NodeGraph* graph = GetNodeGraph();
    NNode* n = graph && node ? graph->FindNode(node) : nullptr;
    pAction_Guard->Reset();
    pAction_Guard->SetParameters(n, a, b, c, d, e);
    Start(pAction_Guard);
}

// Action points.

void AIBrain::MoveToActionPoint(const char* name, bool use) {
    // Both goals are dropped before the point is looked up, so they end even when the name is
    // unknown. The interrupt place is emptied first because it may hold the override goal that the
    // next call lets go.
    SetInterruptGoal(nullptr);
    SetOverrideGoal(nullptr);
    ActionPointManager* points = ActionPointManager::Get();
    ActionPoint* point = points ? points->Find(name) : nullptr;
    if (!point || !pAction_MoveToActionPoint) return;
    pAction_MoveToActionPoint->Reset();
    pAction_MoveToActionPoint->SetParameters(point, use);
    Start(pAction_MoveToActionPoint);
}

void AIBrain::MoveOnCamera(const char* name, float t) {
    ActionPointManager* points = ActionPointManager::Get();
    ActionPoint* point = points ? points->Find(name) : nullptr;
    if (!point || !pAction_MoveOnCamera) return;
    pAction_MoveOnCamera->Reset();
    pAction_MoveOnCamera->SetParameters(point, t);
    Start(pAction_MoveOnCamera);
}

// Squads.

namespace {
// The squad of the brain's actor, or null.
Squad* SquadOf(Actor* actor) { return actor && actor->pTeamData ? actor->pTeamData->m_squadData.m_pSquad : nullptr; }
}  // namespace

void AIBrain::SquadMove() {
    if (!pAction_Squad) return;
    pAction_Squad->Reset();
    Actor* actor = GetActor();
    Squad* squad = SquadOf(actor);
    if (!squad) return;
    const QVVector3 p = squad->GetPos(actor);
    // A position within 0.1 of the world origin (0.01 squared) is taken to mean that the squad has
    // no place for this actor, and no move is started.
    if (p.MagSquared() <= 0.01f) return;
    pAction_Squad->SetTargetPos(p, 50.0f, false);
    GameEntity* commander = squad->m_pCommander ? squad->m_pCommander->TeamEntity() : nullptr;
    pAction_Squad->SetTargetEntity(commander);
    // One line of the run's output as the actor takes its place under a commander.
    if (commander && commander != actor) ReportChange("keeps its place in the squad of", commander);
    Start(pAction_Squad);
}

void AIBrain::Report(const char* what, const GameEntity* other) const {
    const Actor* actor = GetActor();
    if (!actor) return;
    if (other)
        OSReport("AI: %s %d %s %s %d\n", QVProp_TypeName(actor), actor->uniqueID, what, QVProp_TypeName(other), other->uniqueID);
    else
        OSReport("AI: %s %d %s\n", QVProp_TypeName(actor), actor->uniqueID, what);
}

// Prints a line only when it differs from the last one printed this way. Text and entity are
// folded into one FNV-1a style hash, and just the latest is remembered: the same fight reported
// twice prints once, but fights with A, B and A again print three lines.
void AIBrain::ReportChange(const char* what, const GameEntity* other) {
    unsigned int h = 2166136261u;
    for (const char* c = what; *c; c++) h = (h ^ (unsigned char)*c) * 16777619u;
    // The id is raised by 1 so that an entity with id 0 hashes differently from no entity at all.
    h = (h ^ (other ? (unsigned int)other->uniqueID + 1u : 0u)) * 16777619u;
    if (h == 0) h = 1;
    if (h == m_lastReportChange) return;
    m_lastReportChange = h;
    Report(what, other);
}

void AIBrain::AlertSquad() {
    Squad* squad = SquadOf(GetActor());
    if (!squad) return;
    for (TeamMember* m = squad->m_pStart; m; m = Squad::Next(m)) {
        GameEntity* e = m->TeamEntity();
        if (!e || !e->IsActor()) continue;
        Actor* member = static_cast<Actor*>(e);
        // Passing false keeps each member from alerting the squad and the spawn point in its turn.
        if (member->pBrain) member->pBrain->Alert(false);
    }
}
