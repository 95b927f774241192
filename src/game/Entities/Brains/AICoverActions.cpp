/*
 * Drives AI actors that move to cover, fight from it and fall back to a node or player when they
 * stray, plus a hovering robot's own cover routine. The guard action sits on top: its state
 * machine picks a cover point, then hands the work to smaller actions for fighting along the way,
 * attacking from the point, strafing or following. Those helpers are given the guard's own attack
 * and move objects, so one user has to let go before the next starts. Parameters go in before
 * Activate, Process then runs once per update, and a status other than Active tells the level
 * above to choose again.
 */
#include "game/Entities/Brains/AICoverActions.h"

#include "game/AI/AIData.h"
#include "game/AI/NodeGraph.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Brains/AINavObject.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

namespace {

constexpr float kFallBackHold = 0.5f;   // no falling back while in cover
constexpr float kIdleSearchTime = 0.5f;
constexpr float kIdleBoredTime = 2.0f;
constexpr float kCoverAttackTime = 10.0f;
constexpr float kOpenAttackTime = 10.0f;
constexpr float kLocationFightTime = 6.0f;
// Longer than kLocationFightTime, so the attack normally runs out first and this limit just
// catches one that stays Active.
constexpr float kLocationFightLimit = 8.0f;
// Counted down only while moving, so the actor covers some ground between two fights on the same
// trip.
constexpr float kLocationFightCooldown = 3.0f;
constexpr float kSecondaryDelay = 6.0f;
constexpr float kFollowTolerance = 400.0f;
constexpr float kDriftLimit = 100.0f;
// The item kept down while the beam fires: the fifth attachment slot
// (index 4, ItemLocation_Slot5). The beam laser itself sits in the third
// (ItemLocation_Slot3), which this leaves alone.
constexpr int kStowedSlot = 4;

// The guard's tuning from the actor's template, or the record's defaults.
const AIGuardRandomMovementData& GuardData(const Actor* a) {
    // A null actor and an actor without a template both fall through to the shared defaults, so
    // callers can use the returned reference without a check.
    if (const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr) return t->AIGuardRandomMovement;
    static AIGuardRandomMovementData defaults;
    // The comma expression makes Init and LoadDone run once, in that order, on the first call that
    // needs the defaults. Later calls skip it because the static is already initialised.
    static const bool made = (defaults.Init(), defaults.LoadDone(), true);
    (void)made;
    return defaults;
}

// A negative iState counts as being in no state, so the flags are not tested then and the answer
// is false.
bool InStateWith(const Actor* a, unsigned long long flags) {
    return a && a->pSM && a->pSM->iState >= 0 && a->TestStateFlagsAny(flags);
}

// An entity that is null or has no transform yields the zero vector, which looks like a real
// position at the world origin. Test for null first where that difference matters.
QVVector3 PosOf(const GameEntity* e) {
    return e && e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero;
}

// Gives null when there is no manager, no closest player or no valid entity handle, so callers
// must be ready for a world without players.
GameEntity* NearestPlayerActor(const QVVector3& pos) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->GetClosestPlayer(pos) : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

float Random01() { return QVRand_Float(&gViewSeed, 0.0f, 1.0f); }

}  // namespace

// ---------------------------------------------------------------------------
// Fight to location

const StateMachine<AIAction_FightToLocation>::State AIAction_FightToLocation::s_states[] = {
    {&AIAction_FightToLocation::State_Move_Enter, &AIAction_FightToLocation::State_Move_Exit,
     &AIAction_FightToLocation::State_Move_Update, nullptr},
    {&AIAction_FightToLocation::State_Fight_Enter, &AIAction_FightToLocation::State_Fight_Exit,
     &AIAction_FightToLocation::State_Fight_Update, nullptr},
};

// Only the state machine belongs to this action and is deleted with it. The move and attack
// objects are borrowed and must outlive it.
AIAction_FightToLocation::AIAction_FightToLocation(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack)
    : AIAction(AIACTION_FightToLocation, brain), m_pMove(move), m_pAttack(attack) {
    m_pSM = QV_NEW StateMachine<AIAction_FightToLocation>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

AIAction_FightToLocation::~AIAction_FightToLocation() { delete m_pSM; }

// An engagement range of zero or less turns off the enemy search, making this a plain move. The
// location and arrival range reach the move object when the Move state is entered, so changing
// them mid-move has no effect on the path until the next entry.
void AIAction_FightToLocation::SetParameters(const QVVector3& location, float engagementRange, float arrivalRange) {
    m_vTargetLocation = location;
    m_fEnemyEngagementRange = engagementRange;
    m_fArrivalRange = arrivalRange;
}

// Keeps the location and ranges, so Reset may come before or after SetParameters. Clearing the
// cooldown lets the next trip engage an enemy at its first check.
bool AIAction_FightToLocation::Reset() {
    m_status = Inactive;
    if (m_pMove) m_pMove->Reset();
    m_pSM->Reset();
    m_timer = 0.0f;
    m_fAttackCooldownTime = 0.0f;
    return true;
}

bool AIAction_FightToLocation::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_pSM->SetState(Move, true);
    return true;
}

AIAction::Status AIAction_FightToLocation::Process() {
    m_pSM->Update();
    return m_status;
}

// Runs at the start and again after each fight. The destination has to be given anew because
// leaving Move resets the move object.
void AIAction_FightToLocation::State_Move_Enter() {
    m_timer = 0.0f;
    if (m_pMove) m_pMove->SetTargetPos(m_vTargetLocation, m_fArrivalRange, true, false);
}

// Advances the path every update, but looks for enemies and rolls for a dive about once a second.
// Ends as Finished on arrival, or as Failed when the mover or owner is missing or the path ahead
// is closed.
void AIAction_FightToLocation::State_Move_Update() {
    if (!m_pMove || !m_pOwner) {
        m_status = Failed;
        return;
    }
    // Cleared up front so that a dive is requested for a single update; the roll below may set it
    // again just before the move object runs.
    m_pMove->m_bDiveRolling = false;
    if (m_fAttackCooldownTime > 0.0f) m_fAttackCooldownTime -= gUpdateTimeDelta;
    m_timer += gUpdateTimeDelta;
    if (m_timer > 1.0f) {
        // Subtracting instead of zeroing keeps the remainder: a timer at 1.02 goes on from 0.02,
        // so the checks do not slip later with the frame rate.
        m_timer -= 1.0f;
        GameEntity* enemy = m_fEnemyEngagementRange > 0.0f && m_fAttackCooldownTime <= 0.0f
                                ? m_pOwner->FindClosestEnemy(m_fEnemyEngagementRange)
                                : nullptr;
        if (enemy) {
            // The target must be set before the switch, since entering Fight reads it back through
            // GetTarget.
            m_pOwner->SetTarget(enemy);
            m_pSM->SetState(Fight);
            return;
        }
        const float d2 = (m_vTargetLocation - m_pOwner->GetPos()).MagSquared();
        // Dives are limited to distances from 500 up to 2400 units. At 1000 units d2 is 1,000,000,
        // which lies between 250,000 and 5,760,000, so the chance applies; at 400 units it is
        // 160,000 and the actor just runs in.
        if (Random01() < GuardData(OwnerActor()).fCombatRollChance && !(d2 < 500.0f * 500.0f) &&
            d2 < 2400.0f * 2400.0f)
            m_pMove->m_bDiveRolling = true;
    }
    m_pMove->Update();
    if (m_pMove->ReachedDestination()) {
        m_pMove->m_bDiveRolling = false;
        m_status = Finished;
        return;
    }
    // The next node can be disabled after the path was made. Failing here hands the decision back
    // to the caller instead of pressing on through a closed node.
    NNode* next = m_pMove->m_pNav ? m_pMove->m_pNav->m_pNextNode : nullptr;
    if (next && next->pData && !(next->pData->flags & NF_Enabled)) {
        m_pMove->m_bDiveRolling = false;
        m_status = Failed;
    }
}

void AIAction_FightToLocation::State_Move_Exit() {
    if (m_pMove) m_pMove->Reset();
}

// Activate(true) can make the attack the brain's current action. The previous one is saved and put
// back, so the action that owns this trip stays current while the attack runs beneath it.
void AIAction_FightToLocation::State_Fight_Enter() {
    if (m_pAttack && m_pOwner) {
        AIAction* current = m_pOwner->pCurrentAction;
        m_pAttack->Reset();
        m_pAttack->SetParameters(m_pOwner->GetTarget(), kLocationFightTime, false, false);
        m_pAttack->Activate(true);
        m_pOwner->pCurrentAction = current;
    }
    m_timer = 0.0f;
}

// Returns to Move, not to Finished, whatever ended the fight: the trip is still to be completed. A
// reload also ends it, so the actor reloads on the move.
void AIAction_FightToLocation::State_Fight_Update() {
    if (m_pAttack) m_pAttack->Process();
    m_timer += gUpdateTimeDelta;
    if (!m_pAttack || m_pAttack->m_status != Active || m_timer > kLocationFightLimit ||
        InStateWith(OwnerActor(), ASF_Reloading))
        m_pSM->SetState(Move);
}

void AIAction_FightToLocation::State_Fight_Exit() {
    if (m_pAttack) m_pAttack->Reset();
    m_fAttackCooldownTime = kLocationFightCooldown;
}

// ---------------------------------------------------------------------------
// Fight from a cover point

AIAction_FightFromCoverPoint::AIAction_FightFromCoverPoint(AIBrain* brain, AIAction_Attack* attack)
    : AIAction(AIACTION_FightFromCoverPoint, brain), m_pAttack(attack) {}

// The point is kept as a plain pointer and read again in Process, so it has to stay valid for as
// long as the action runs.
void AIAction_FightFromCoverPoint::SetParameters(CoverPoint* point, float attackTime) {
    m_pCoverPoint = point;
    m_fAttackTime = attackTime;
}

// fFiredSecondaryDelayTime is deliberately left out here: a secondary pause begun in one cover
// fight carries over into the next.
bool AIAction_FightFromCoverPoint::Reset() {
    m_status = Inactive;
    if (m_pAttack) m_pAttack->Reset();
    if (m_pOwner) m_pOwner->ClearCoverPointBehaviour();
    m_bUsingSecondary = false;
    return true;
}

bool AIAction_FightFromCoverPoint::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_bUsingSecondary = false;
    if (!m_pOwner) return true;
    m_pOwner->AdoptCoverPointBehaviour(m_pCoverPoint);
    // A pause left from an earlier fight is still running, so secondaries are switched off again
    // before the attack starts.
    if (fFiredSecondaryDelayTime > 0.0f) m_pOwner->SetEnabledWeaponType(ItemType_AnySecondary, false);
    if (m_pAttack) {
        m_pAttack->SetParameters(m_pOwner->GetTarget(), m_fAttackTime, true, false);
        m_pAttack->Activate(false);
    }
    return true;
}

// Watches for the moment secondary fire stops. m_bUsingSecondary remembers that it was seen, and
// the first update without the state flag disables secondaries and starts the six second pause.
// The pause counts down only while this action is processed.
AIAction::Status AIAction_FightFromCoverPoint::Process() {
    const bool secondary = InStateWith(OwnerActor(), ASF_FiringSecondary);
    if (secondary) {
        m_bUsingSecondary = true;
    } else if (m_bUsingSecondary) {
        m_bUsingSecondary = false;
        fFiredSecondaryDelayTime = kSecondaryDelay;
        if (m_pOwner) m_pOwner->SetEnabledWeaponType(ItemType_AnySecondary, false);
    }
    if (fFiredSecondaryDelayTime > 0.0f) {
        fFiredSecondaryDelayTime -= gUpdateTimeDelta;
        // When the pause runs out, secondaries come back only at a point flagged CT_Grenade; at
        // other points they are left as they are.
        if (fFiredSecondaryDelayTime <= 0.0f && m_pOwner && m_pCoverPoint &&
            (m_pCoverPoint->GetCoverFlags() & CT_Grenade))
            m_pOwner->SetEnabledWeaponType(ItemType_AnySecondary, true);
    }
    if (m_pAttack && m_pAttack->m_status == Active) m_pAttack->Process();
    // Reloading finishes the action even if the attack has time left, which gives the guard a
    // chance to reconsider its position.
    if (!m_pAttack || m_pAttack->m_status != Active || InStateWith(OwnerActor(), ASF_Reloading)) m_status = Finished;
    return m_status;
}

// The attack is reset as well as stopped because the guard's other states use the same object
// next.
void AIAction_FightFromCoverPoint::Deactivate() {
    m_status = Finished;
    if (m_pAttack) {
        m_pAttack->Deactivate();
        m_pAttack->Reset();
    }
    if (m_pOwner) m_pOwner->ClearCoverPointBehaviour();
}

void AIAction_FightFromCoverPoint::DebugDraw() const {
    if (m_pAttack && m_pAttack->m_status == Active) m_pAttack->DebugDraw();
}

// ---------------------------------------------------------------------------
// Cover guard

const StateMachine<AIAction_CoverGuard>::State AIAction_CoverGuard::s_states[] = {
    {&AIAction_CoverGuard::State_Idle_Enter, nullptr, &AIAction_CoverGuard::State_Idle_Update, nullptr},
    {&AIAction_CoverGuard::State_TakeCover_Enter, &AIAction_CoverGuard::State_TakeCover_Exit,
     &AIAction_CoverGuard::State_TakeCover_Update, nullptr},
    {&AIAction_CoverGuard::State_CoverAttack_Enter, &AIAction_CoverGuard::State_CoverAttack_Exit,
     &AIAction_CoverGuard::State_CoverAttack_Update, nullptr},
    {&AIAction_CoverGuard::State_Attack_Enter, nullptr, &AIAction_CoverGuard::State_Attack_Update, nullptr},
    {&AIAction_CoverGuard::State_Strafe_Enter, nullptr, &AIAction_CoverGuard::State_Strafe_Update, nullptr},
    {&AIAction_CoverGuard::State_FallIn_Enter, &AIAction_CoverGuard::State_FallIn_Exit,
     &AIAction_CoverGuard::State_FallIn_Update, nullptr},
};

// The attack object is shared by the two fight helpers and the guard's own Attack state, and the
// move object by the fight-to-location and follow helpers. This works because a single state
// drives them at a time; a new state must leave them reset or deactivated on its way out.
AIAction_CoverGuard::AIAction_CoverGuard(AIBrain* brain, AIMoveObject* move, AIAction_Attack* attack)
    : AIActionGuard_Interface(AIACTION_Guard, brain),
      m_pAttack(attack),
      m_strafe(brain, 1.5f, 3.5f),
      m_fightToLocation(brain, move, attack),
      m_fightFromCoverPoint(brain, attack),
      m_follow(brain, move),
      m_pMove(move) {
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
}

// Call after Reset, which drops the target node. The selector has to be configured before the
// search on the last line, as that search uses its limits.
void AIAction_CoverGuard::SetParameters(NNode* node, float maxRoamDistance) {
    Actor* actor = OwnerActor();
    m_CoverPointSelector.SetParameters(actor, 0.0f, maxRoamDistance, node, GuardData(actor).fMaxReDeploymentDistance,
                                       false);
    m_pTargetNode = node;
    m_fMaxRoamDistance = maxRoamDistance;
    FindCoverPoint();
}

bool AIAction_CoverGuard::Reset() {
    m_status = Inactive;
    m_pSM->Reset();
    m_fightToLocation.Reset();
    m_fightFromCoverPoint.Reset();
    if (m_pMove) m_pMove->Reset();
    if (m_pAttack) m_pAttack->Reset();
    m_fBoredTimer = 0.0f;
    // A negative value means the boredom timer is not running; zero or more means it is counting
    // down.
    m_fCoverBoredomTimer = -1.0f;
    m_CoverPointHandle.Release();
    m_pTargetNode = nullptr;
    return true;
}

// The template's tolerance is scaled by 100, so 2 becomes 200 units. The search comes before
// TakeCover because that state falls through to Idle when no point is held.
bool AIAction_CoverGuard::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    m_fCoverDistanceTolerance = 100.0f * GuardData(OwnerActor()).fCoverDistanceTolerance;
    if (m_pOwner) m_pOwner->AcquireTarget();
    FindCoverPoint();
    m_pSM->SetState(TakeCover, true);
    return true;
}

void AIAction_CoverGuard::Deactivate() {
    m_status = Finished;
    m_pSM->Exit();
}

// Cover upkeep runs before the state machine, so a point given up or lost in this update has
// already sent the guard to Idle when the state's own update runs.
AIAction::Status AIAction_CoverGuard::Process() {
    if (m_CoverPointHandle.Get() && m_fCoverBoredomTimer >= 0.0f) {
        m_fCoverBoredomTimer -= gUpdateTimeDelta;
        if (m_fCoverBoredomTimer < 0.0f) {
            m_fCoverBoredomTimer = -1.0f;
            // The guard has stayed long enough. Giving up the point makes Idle search for cover
            // again instead of resuming the attack from here.
            ReleasePoint();
            m_pSM->SetState(Idle);
        }
    }
    if (m_CoverPointHandle.Get()) {
        if (m_CoverPointHandle.Update()) {
            // Renewed on each update while the point is held, so the owner's cooldown starts to
            // run down only once cover is gone.
            if (m_pOwner) m_pOwner->m_fFallBackCoolDownRemaining = kFallBackHold;
        } else {
            m_pSM->SetState(Idle);
        }
    }
    m_pSM->Update();
    return m_status;
}

bool AIAction_CoverGuard::GetMovePos(QVVector3& out) const {
    out = m_pMove ? m_pMove->GetMovePos() : QVVector3::zero;
    return true;
}

void AIAction_CoverGuard::DebugDraw() const {
    if (m_fightToLocation.m_status == Active) m_fightToLocation.DebugDraw();
    if (m_fightFromCoverPoint.m_status == Active) m_fightFromCoverPoint.DebugDraw();
    if (m_pAttack && m_pAttack->m_status == Active) m_pAttack->DebugDraw();
    if (m_strafe.m_status == Active) m_strafe.DebugDraw();
    if (m_follow.m_status == Active) m_follow.DebugDraw();
}

void AIAction_CoverGuard::ReleasePoint() { m_CoverPointHandle.Release(); }

// Checks both the actor's state and its active item, since either can report a reload without the
// other.
bool AIAction_CoverGuard::IsReloading() const {
    Actor* actor = OwnerActor();
    if (InStateWith(actor, ASF_Reloading)) return true;
    AttachedItem* item = GetActiveItem();
    return item && item->IsReloading();
}

// Gives up the current point before searching, so a false result leaves the guard with no cover at
// all. The boredom timer is stopped too and starts again on arrival at the new point.
bool AIAction_CoverGuard::FindCoverPoint() {
    ReleasePoint();
    m_fCoverBoredomTimer = -1.0f;
    m_CoverPointHandle.m_pOwner = OwnerActor();
    GameEntity* target = m_pOwner ? m_pOwner->AcquireTarget() : nullptr;
    if (!target) return false;
    CoverPoint* cp = m_CoverPointSelector.FindNewCoverPoint(target);
    if (!cp) return false;
    m_CoverPointHandle.Lock(cp);
    m_pOwner->m_fFallBackCoolDownRemaining = kFallBackHold;
    return true;
}

// A distance of zero or less means no limit. A target node takes precedence over the nearest
// player, and with neither the answer is true, so the guard is not sent off to fall in with
// nothing. For a limit of 400, a distance of 300 gives 90,000 against 160,000 and passes.
bool AIAction_CoverGuard::IsNearRoamTarget(const QVVector3& pos, float dist) const {
    if (dist <= 0.0f) return true;
    if (m_pTargetNode) return (pos - m_pTargetNode->GetCentre()).MagSquared() < dist * dist;
    GameEntity* player = NearestPlayerActor(pos);
    return !player || (pos - PosOf(player)).MagSquared() < dist * dist;
}

// Chooses what follows an attack: keep the point if it still suits the target, otherwise try new
// cover, then a random strafe, then Idle.
void AIAction_CoverGuard::EvaluatePostAttack() {
    GameEntity* target = m_pOwner ? m_pOwner->AcquireTarget() : nullptr;
    CoverPoint* held = m_CoverPointHandle.Get();
    // A point with an owning region is kept only while there is a target inside that region. A
    // point without a region is not tested and stays held.
    if (held && held->m_pOwningRegion && !(target && held->m_pOwningRegion->IsWithin(PosOf(target)))) {
        ReleasePoint();
        held = nullptr;
    }
    if (!held) {
        if (FindCoverPoint()) {
            m_pSM->SetState(TakeCover);
            return;
        }
        Actor* actor = OwnerActor();
        const float chance = GuardData(actor).fMoveChance;
        if (actor && actor->HasAbility(AA_Strafe) && chance > 0.0f && Random01() < chance) {
            if (GameEntity* t = m_pOwner->AcquireTarget()) {
                m_pOwner->SetTarget(t);
                m_pSM->SetState(Strafe);
                return;
            }
        }
        m_pSM->SetState(Idle);
        return;
    }
    const float tol = m_fCoverDistanceTolerance;
    // With a tolerance of 200, an actor 150 units away (22,500 against 40,000) counts as in place
    // and goes to Idle, which resumes the attack when there is a target. Farther out it walks back
    // first.
    const bool there = m_pOwner && (held->GetPos() - m_pOwner->GetPos()).MagSquared() < tol * tol;
    m_pSM->SetState(there ? Idle : TakeCover);
}

// The states lead back here, which makes it the place where the roaming limit is enforced. An
// actor outside it gives up its point, as holding cover would keep it from falling in.
void AIAction_CoverGuard::State_Idle_Enter() {
    if (m_pOwner && !IsNearRoamTarget(m_pOwner->GetPos(), m_fMaxRoamDistance)) {
        ReleasePoint();
        m_pSM->SetState(FallIn);
        return;
    }
    if (m_pOwner) m_pOwner->fMoveMagnitude = 0.0f;
    m_timer = 0.0f;
    m_fBoredTimer = 0.0f;
}

// With a target, attacks from held cover, else heads for new cover, else fights in the open.
// Without one, it searches every half second and finishes the guard action after two seconds,
// leaving the brain to pick something else.
void AIAction_CoverGuard::State_Idle_Update() {
    if (!m_pOwner) return;
    m_timer += gUpdateTimeDelta;
    if (m_timer > kIdleSearchTime) {
        if (GameEntity* t = m_pOwner->AcquireTarget()) m_pOwner->SetTarget(t);
        m_timer = 0.0f;
    }
    if (m_pOwner->GetTarget()) {
        m_fBoredTimer = 0.0f;
        if (m_CoverPointHandle.Get())
            m_pSM->SetState(CoverAttack);
        else if (FindCoverPoint())
            m_pSM->SetState(TakeCover);
        else
            m_pSM->SetState(Attack);
        return;
    }
    m_fBoredTimer += gUpdateTimeDelta;
    if (m_fBoredTimer > kIdleBoredTime) m_status = Finished;
}

// The template's engagement range is scaled by 100, so 15 lets the actor stop for enemies within
// 1500 units on the way. The boredom timer stays off during the trip so that travel does not use
// up time in cover.
void AIAction_CoverGuard::State_TakeCover_Enter() {
    CoverPoint* cp = m_CoverPointHandle.Get();
    if (!cp) {
        m_pSM->SetState(Idle);
        return;
    }
    m_timer = 0.0f;
    m_fCoverBoredomTimer = -1.0f;
    const AIGuardRandomMovementData& g = GuardData(OwnerActor());
    m_fightToLocation.Reset();
    m_fightToLocation.SetParameters(cp->GetPos(), 100.0f * g.fFightToPointEngagementRange, m_fCoverDistanceTolerance);
    m_fightToLocation.Activate(false);
}

// Arrival keeps the point and starts the boredom timer with a random length between the template's
// limits. A failed trip is noticed by the status check on the following update, which releases the
// point so that Idle can look for another.
void AIAction_CoverGuard::State_TakeCover_Update() {
    if (m_fightToLocation.m_status != Active) {
        m_fightToLocation.Deactivate();
        m_pSM->SetState(Idle);
        ReleasePoint();
        return;
    }
    if (m_fightToLocation.Process() == Finished) {
        m_fightToLocation.Deactivate();
        const AIGuardRandomMovementData& g = GuardData(OwnerActor());
        m_fCoverBoredomTimer = QVRand_Float(&gViewSeed, g.fCoverBoredomTimeoutMin, g.fCoverBoredomTimeoutMax);
        m_pSM->SetState(Idle);
    }
}

// Also covers an early exit, such as Process forcing Idle when the handle's update fails, so the
// shared move object does not keep its old destination.
void AIAction_CoverGuard::State_TakeCover_Exit() { m_fightToLocation.Reset(); }

void AIAction_CoverGuard::State_CoverAttack_Enter() {
    m_fightFromCoverPoint.SetParameters(m_CoverPointHandle.Get(), kCoverAttackTime);
    m_fightFromCoverPoint.Activate(false);
}

// Tests the status before processing, so a fight that finishes in one update is acted on in the
// next. The fight must be deactivated before EvaluatePostAttack, which may start another state.
void AIAction_CoverGuard::State_CoverAttack_Update() {
    if (m_fightFromCoverPoint.m_status != Active || IsReloading()) {
        m_fightFromCoverPoint.Deactivate();
        EvaluatePostAttack();
        return;
    }
    m_fightFromCoverPoint.Process();
}

void AIAction_CoverGuard::State_CoverAttack_Exit() { m_fightFromCoverPoint.Reset(); }

void AIAction_CoverGuard::State_Attack_Enter() {
    if (m_pAttack && m_pOwner) {
        m_pAttack->Reset();
        // The third argument is true in the cover fights and false for fighting on the move; here
        // it depends on whether a point is held.
        m_pAttack->SetParameters(m_pOwner->GetTarget(), kOpenAttackTime, m_CoverPointHandle.Get() != nullptr, false);
        m_pAttack->Activate(false);
    }
    m_timer = 0.0f;
}

void AIAction_CoverGuard::State_Attack_Update() {
    m_timer += gUpdateTimeDelta;
    if (!m_pAttack || m_pAttack->m_status != Active || IsReloading()) {
        if (m_pAttack) m_pAttack->Deactivate();
        EvaluatePostAttack();
        return;
    }
    m_pAttack->Process();
}

// Move distances are divided by 500 for the strafe action: 750 is passed as 1.5 and 1750 as 3.5.
void AIAction_CoverGuard::State_Strafe_Enter() {
    const AIGuardRandomMovementData& g = GuardData(OwnerActor());
    m_strafe.Reset();
    m_strafe.SetParameters(g.fMoveDistMin / 500.0f, g.fMoveDistMax / 500.0f);
    m_strafe.Activate(false);
}

void AIAction_CoverGuard::State_Strafe_Update() {
    m_strafe.Process();
    // Strafe is entered after the search for cover has failed, so normally no point is held and
    // TakeCover passes straight on to Idle, which searches again.
    if (m_strafe.m_status != Active) m_pSM->SetState(TakeCover);
}

// A target node is approached with the fighting move, a player with the follow action. With
// neither, both helpers stay inactive and the first update goes back to Idle.
void AIAction_CoverGuard::State_FallIn_Enter() {
    m_timer = 0.0f;
    m_fCoverBoredomTimer = -1.0f;
    if (m_pTargetNode) {
        const AIGuardRandomMovementData& g = GuardData(OwnerActor());
        m_fightToLocation.Reset();
        m_fightToLocation.SetParameters(m_pTargetNode->GetCentre(), 100.0f * g.fFightToPointEngagementRange, 100.0f);
        m_fightToLocation.Activate(false);
    } else if (GameEntity* player = m_pOwner ? NearestPlayerActor(m_pOwner->GetPos()) : nullptr) {
        m_follow.Reset();
        m_follow.SetTargetPos(PosOf(player), kFollowTolerance, false);
        m_follow.Activate(false);
    }
}

void AIAction_CoverGuard::State_FallIn_Update() {
    m_timer += gUpdateTimeDelta;
    // The smaller of the roam distance and kFallInRadius is used, so an actor that stops here is
    // also inside the limit tested on entering Idle and is not sent straight back.
    const float radius = m_fMaxRoamDistance <= 0.0f ? kFallInRadius
                                                    : (m_fMaxRoamDistance < kFallInRadius ? m_fMaxRoamDistance
                                                                                          : kFallInRadius);
    if (m_fightToLocation.m_status == Active) {
        m_fightToLocation.Process();
        if (m_timer >= 0.3f) {
            m_timer = 0.0f;
            if (m_pOwner && IsNearRoamTarget(m_pOwner->GetPos(), radius)) m_fightToLocation.Deactivate();
        }
    } else if (m_follow.m_status == Active) {
        GameEntity* player = m_pOwner ? NearestPlayerActor(m_pOwner->GetPos()) : nullptr;
        // The player may be moving, so the goal is refreshed on each update, while the test for
        // stopping early runs only every quarter second.
        if (player) m_follow.SetTargetPos(PosOf(player), kFollowTolerance, false);
        m_follow.Process();
        if (m_timer >= 0.25f) {
            m_timer = 0.0f;
            // Following stops early only if there is also something to fight; otherwise the actor
            // goes on until the follow action ends by itself. The node case above needs nearness
            // alone.
            if (m_pOwner && IsNearRoamTarget(m_pOwner->GetPos(), radius) && m_pOwner->AcquireTarget())
                m_follow.Deactivate();
        }
    }
    if (m_fightToLocation.m_status != Active && m_follow.m_status != Active) m_pSM->SetState(Idle);
}

void AIAction_CoverGuard::State_FallIn_Exit() {
    if (m_fightToLocation.m_status == Active) m_fightToLocation.Deactivate();
    if (m_follow.m_status == Active) m_follow.Deactivate();
}

// ---------------------------------------------------------------------------
// The sabotage robot at a cover point

const StateMachine<AIAction_SabotageCoverPointFight>::State AIAction_SabotageCoverPointFight::s_states[] = {
    {&AIAction_SabotageCoverPointFight::State_RiseUp_Enter, nullptr,
     &AIAction_SabotageCoverPointFight::State_RiseUp_Update, nullptr},
    {&AIAction_SabotageCoverPointFight::State_FireBeam_Enter, &AIAction_SabotageCoverPointFight::State_FireBeam_Exit,
     &AIAction_SabotageCoverPointFight::State_FireBeam_Update, nullptr},
    {&AIAction_SabotageCoverPointFight::State_DropDown_Enter, nullptr,
     &AIAction_SabotageCoverPointFight::State_DropDown_Update, nullptr},
    {&AIAction_SabotageCoverPointFight::State_Spin_Enter, &AIAction_SabotageCoverPointFight::State_Spin_Exit,
     &AIAction_SabotageCoverPointFight::State_Spin_Update, nullptr},
};

// Hover heights come from the first sabotage record, scaled by 100, so 1.5 becomes 150 units.
// Without a record the members keep their initial values.
AIAction_SabotageCoverPointFight::AIAction_SabotageCoverPointFight(AIBrain* brain, AIAction_Attack* attack)
    : AIAction(AIACTION_SabotageCoverPointFight, brain), m_pAttack(attack) {
    m_pSM = QV_NEW StateMachine<AIAction_SabotageCoverPointFight>;
    m_pSM->Init();
    m_pSM->pStates = s_states;
    m_pSM->pInstance = this;
    const Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    if (t && t->iSabotageMekkanDataCount > 0) {
        m_fLowHeight = 100.0f * t->pSabotageMekkanData[0].fLowHoverHeight;
        m_fHighHeight = 100.0f * t->pSabotageMekkanData[0].fHighHoverHeight;
    }
}

AIAction_SabotageCoverPointFight::~AIAction_SabotageCoverPointFight() { delete m_pSM; }

void AIAction_SabotageCoverPointFight::SetParameters(CoverPoint* point) { m_pCoverPoint = point; }

bool AIAction_SabotageCoverPointFight::Reset() {
    m_status = Inactive;
    if (m_pOwner) m_pOwner->ClearCoverPointBehaviour();
    return true;
}

namespace {

// Null means the actor lacks the ability. The states below treat that as nothing to wait for and
// move on or finish.
SabotageMekkanAbility* SabotageOf(Actor* a) { return a ? a->pSabotageMekkanAbility : nullptr; }

AttachedItem* StowedItem(Actor* a) {
    return a && a->pAttachments ? a->pAttachments->m_slot[kStowedSlot].pItem : nullptr;
}

}  // namespace

// The full sequence is rise, fire beams, drop and spin. An actor with no projectile weapon enabled
// starts at the spin.
bool AIAction_SabotageCoverPointFight::Activate(bool bMakeCurrent) {
    AIAction::Activate(bMakeCurrent);
    if (m_pOwner) {
        m_pOwner->RequestState(ACTORSTATE_Idle);
        m_pOwner->AdoptCoverPointBehaviour(m_pCoverPoint);
    }
    if (SabotageMekkanAbility* s = SabotageOf(OwnerActor())) {
        // The base height is taken from the cover point, or zero without one, and is set before a
        // hover height is requested.
        s->SetBaseHeight(m_pCoverPoint ? m_pCoverPoint->GetPos().y : 0.0f);
        s->SetDesiredHoverHeight(m_fLowHeight);
    }
    const bool canShoot = m_pOwner && (m_pOwner->m_iEnabledWeaponTypes & ItemType_AnyProjectile);
    m_pSM->SetState(canShoot ? RiseUp : Spin, true);
    return true;
}

void AIAction_SabotageCoverPointFight::Deactivate() {
    if (m_pOwner) m_pOwner->AttackSystem_AbortAttack();
    m_status = Finished;
    // Leaving the state runs its exit handler, which gives back the weapon types and the stowed
    // item. An action that merely reports Finished has not done this yet, so the caller still has
    // to deactivate it.
    m_pSM->Exit();
    if (m_pOwner) m_pOwner->ClearCoverPointBehaviour();
    if (SabotageMekkanAbility* s = SabotageOf(OwnerActor())) s->SetDesiredHoverHeight(m_fLowHeight);
}

// Height is ignored because rising and dropping are part of the routine. An offset of 60 by 80
// gives 10,000, exactly the limit, and still counts as on the point.
bool AIAction_SabotageCoverPointFight::CheckDriftedOffPoint() const {
    if (!m_pOwner || !m_pCoverPoint) return false;
    const QVVector3 d = m_pOwner->GetPos() - m_pCoverPoint->GetPos();
    return d.x * d.x + d.z * d.z > kDriftLimit * kDriftLimit;
}

AIAction::Status AIAction_SabotageCoverPointFight::Process() {
    if (CheckDriftedOffPoint()) {
        m_status = Finished;
        return m_status;
    }
    Actor* actor = OwnerActor();
    if (actor && actor->pSM && actor->pSM->iState == ACTORSTATE_Idle && actor->Descriptor())
        actor->AttackSystem_SetState(actor->Descriptor()->AttackSystem_FindState("IdleReady"));
    m_pSM->Update();
    return m_status;
}

// Without the ability there is no height to reach, so firing starts at once.
void AIAction_SabotageCoverPointFight::State_RiseUp_Enter() {
    SabotageMekkanAbility* s = SabotageOf(OwnerActor());
    if (!s) {
        m_pSM->SetState(FireBeam);
        return;
    }
    s->SetDesiredHoverHeight(m_fHighHeight);
    if (m_pOwner) m_pOwner->RequestState(ACTORSTATE_WalkRun);
}

void AIAction_SabotageCoverPointFight::State_RiseUp_Update() {
    if (m_pOwner) m_pOwner->RequestState(ACTORSTATE_WalkRun);
    SabotageMekkanAbility* s = SabotageOf(OwnerActor());
    if (s && s->HoverHeightAchieved(25.0f)) {
        m_pSM->SetState(FireBeam);
        return;
    }
    // Failing to rise within five seconds ends the whole action, unlike the drop, which goes on to
    // the spin after the same wait.
    if (m_pSM->fTimeInState > 5.0f) m_status = Finished;
}

// Melee and the stowed item are switched off before the attack starts, so it begins with them
// already unavailable. The exit handler restores both.
void AIAction_SabotageCoverPointFight::State_FireBeam_Enter() {
    if (m_pOwner) m_pOwner->SetEnabledWeaponType(ItemType_AnyMelee, false);
    if (AttachedItem* stowed = StowedItem(OwnerActor())) stowed->Disable();
    if (m_pAttack && m_pOwner) {
        m_pAttack->Reset();
        m_pAttack->SetParameters(m_pOwner->GetTarget(), 15.0f, true, false);
        m_pAttack->Activate(false);
    }
    m_bFiringBeam = false;
    m_iBeamsFired = 0;
    m_fTimeSinceBeam = 0.0f;
}

// Counts beams by their falling edge, so one still firing is not included. The idle clock restarts
// when a beam begins, not when it ends: after a two second beam, three seconds remain for the next
// to start. The state ends after three beams, five seconds without a new one, or the end of the
// attack.
void AIAction_SabotageCoverPointFight::State_FireBeam_Update() {
    if (m_pAttack && m_pAttack->m_status == Active) m_pAttack->Process();
    m_fTimeSinceBeam += gUpdateTimeDelta;
    SabotageMekkanAbility* s = SabotageOf(OwnerActor());
    const bool firing = s && s->m_bFiringLaserBeam;
    if (firing && !m_bFiringBeam) {
        m_bFiringBeam = true;
        m_fTimeSinceBeam = 0.0f;
    } else if (!firing && m_bFiringBeam) {
        m_bFiringBeam = false;
        m_iBeamsFired++;
    }
    if (!m_pAttack || m_pAttack->m_status != Active || m_iBeamsFired >= 3 || m_fTimeSinceBeam > 5.0f)
        m_pSM->SetState(DropDown);
}

void AIAction_SabotageCoverPointFight::State_FireBeam_Exit() {
    if (m_pAttack) {
        m_pAttack->Deactivate();
        m_pAttack->Reset();
    }
    if (m_pOwner) m_pOwner->SetEnabledWeaponType(ItemType_AnyMelee, true);
    if (AttachedItem* stowed = StowedItem(OwnerActor())) stowed->Enable();
}

// Without the ability the action finishes here and the spin is skipped.
void AIAction_SabotageCoverPointFight::State_DropDown_Enter() {
    SabotageMekkanAbility* s = SabotageOf(OwnerActor());
    if (!s) {
        m_status = Finished;
        return;
    }
    s->SetDesiredHoverHeight(m_fLowHeight);
    if (m_pOwner) m_pOwner->RequestState(ACTORSTATE_WalkRun);
}

void AIAction_SabotageCoverPointFight::State_DropDown_Update() {
    if (m_pOwner) m_pOwner->RequestState(ACTORSTATE_WalkRun);
    SabotageMekkanAbility* s = SabotageOf(OwnerActor());
    // The drop asks for a closer match than the rise, 5 against 25, but the timeout still leads to
    // the spin if the height is not reached.
    if ((s && s->HoverHeightAchieved(5.0f)) || m_pSM->fTimeInState > 5.0f) m_pSM->SetState(Spin);
}

// Swaps the weapon types round: melee on, projectiles off. The attack is given seven seconds, more
// than the 4.5 the update allows, so the state's own clock normally ends it.
void AIAction_SabotageCoverPointFight::State_Spin_Enter() {
    if (m_pOwner) {
        m_pOwner->SetEnabledWeaponType(ItemType_AnyMelee, true);
        m_pOwner->SetEnabledWeaponType(ItemType_AnyProjectile, false);
    }
    if (AttachedItem* stowed = StowedItem(OwnerActor())) stowed->Enable();
    if (m_pAttack && m_pOwner) {
        m_pAttack->Reset();
        m_pAttack->SetParameters(m_pOwner->GetTarget(), 7.0f, true, false);
        m_pAttack->Activate(false);
    }
}

void AIAction_SabotageCoverPointFight::State_Spin_Update() {
    if (m_pAttack && m_pAttack->m_status == Active) m_pAttack->Process();
    const float t = m_pSM->fTimeInState;
    // From 1.5 seconds on the attack is aborted at each update, while the state itself lasts until
    // 4.5 seconds or the attack's end.
    if (t > 1.5f && m_pOwner) m_pOwner->AttackSystem_AbortAttack();
    if (!m_pAttack || m_pAttack->m_status != Active || t > 4.5f) {
        if (m_pOwner) m_pOwner->AttackSystem_AbortAttack();
        m_status = Finished;
    }
}

void AIAction_SabotageCoverPointFight::State_Spin_Exit() {
    if (m_pAttack) {
        m_pAttack->Deactivate();
        m_pAttack->Reset();
    }
    // Activate reads the enabled weapon types to choose its first state. Left off, projectiles
    // would make the next run skip the beams and go straight to the spin.
    if (m_pOwner) m_pOwner->SetEnabledWeaponType(ItemType_AnyProjectile, true);
}
