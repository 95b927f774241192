/*
 * Drives a melee fighter that adds blocks, jumps, side-steps, taunts, lightning and a shield to
 * the common attack action. Two state machines work together: the inherited one picks approach,
 * melee or retreat, and its melee state updates the second, whose sub-states hold the special
 * moves. Each Process first measures lost health and force, then lets the pickers switch
 * sub-states, and only then runs the inherited step. The sub-states and pickers share m_health,
 * m_fJumpTimer and the brain's attack request. All tuning comes from m_pCombatData; without it the
 * pickers never run and the plain attack remains.
 */
#include "game/Entities/Brains/AIVardanCombat.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/PlayAnim.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVAnimScript.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// Where the shield prop sits on the actor: up, forward and to the left.
constexpr float kShieldUp = 120.0f, kShieldForward = 50.0f, kShieldLeft = 20.0f;
// A taunt lasts this long before the fight goes on.
constexpr float kEmoteTime = 0.5f;
// Longest a jump back or a lightning cast keeps its sub-state.
constexpr float kJumpBackTime = 1.5f, kLightningTime = 1.5f;
// A running-out destination lies this far to the side, reached within the tolerance.
constexpr float kAvoidAttackDistance = 1000.0f, kAvoidAttackTolerance = 250.0f;
// The move direction turns to an unattackable target only from this far.
constexpr float kFaceTargetDistance = 50.0f;
// The rotation type and turn speed a jump dodge sets on the actor.
constexpr int kDodgeRotateType = 4;
constexpr float kDodgeTurnSpeed = 25.0f;

// Rolls of the tuning: per frame in thousandths, per reaction in percent.
bool RollPerFrame(int chance) { return QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 1000) <= chance; }
bool RollPercent(int chance) { return QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 100) <= chance; }
// Draws from gViewSeed, while the integer rolls use QVUtil_gRandomSeed, so one kind of draw does
// not shift the sequence of the other.
float RandomIn(float lo, float hi) { return QVRand_Float(&gViewSeed, lo, hi); }

bool OnFloor(const Actor* a) { return a->pMovementObject && (a->pMovementObject->flags & MOVE_OnFloor); }
int StateOf(const Actor* a) { return a->pSM ? a->pSM->iState : -1; }
// The state number is checked first because the flags are only of use while the actor is in a real
// state.
bool InStateWithFlags(const Actor* a, unsigned long long flags) {
    return a->pSM && a->pSM->iState >= 0 && a->TestStateFlagsAny(flags);
}

// The attacker can disappear while the brain still remembers it, so it is read through its handle
// each time.
GameEntity* ValidAttacker(AIBrain* brain) {
    return brain->attacker.hAttacker.IsValid() ? brain->attacker.hAttacker.pEntity : nullptr;
}

}  // namespace

#define SUB(name) &AIAction_VardanCombat::Sub_##name
// Rows are found by sub-state number, so their order must follow the Sub_ values. Each row holds
// enter, exit and update in that order, and a null entry means the sub-state has nothing to do at
// that point.
const StateMachine<AIAction_VardanCombat>::State AIAction_VardanCombat::s_meleeStates[Sub_Count] = {
    {nullptr, nullptr, SUB(MeleeAttack_Update), nullptr},
    {nullptr, nullptr, SUB(Block_Update), nullptr},
    {SUB(Emote_Enter), nullptr, SUB(Emote_Update), nullptr},
    {SUB(JumpBack_Enter), SUB(JumpBack_Exit), SUB(JumpBack_Update), nullptr},
    {SUB(Strafe_Enter), nullptr, SUB(Strafe_Update), nullptr},
    {nullptr, SUB(Lightning_Exit), SUB(Lightning_Update), nullptr},
    {SUB(JumpDodge_Enter), SUB(JumpDodge_Exit), SUB(JumpDodge_Update), nullptr},
    {SUB(Shield_Enter), SUB(Shield_Exit), SUB(Shield_Update), nullptr},
    {SUB(AvoidAttack_Enter), nullptr, SUB(AvoidAttack_Update), nullptr},
};
#undef SUB

AIAction_VardanCombat::AIAction_VardanCombat(AIBrain* brain, AIMoveObject* move) : AIAction_Attack(brain, move) {
    m_type = AIACTION_VardanCombat;
    m_pMeleeFSM = new (__FILE__, __LINE__) StateMachine<AIAction_VardanCombat>;
    m_pMeleeFSM->Init();
    m_pMeleeFSM->pStates = s_meleeStates;
    m_pMeleeFSM->pInstance = this;

    Actor* actor = OwnerActor();
    const ActorTemplateReflect* t = actor ? actor->GetTemplateReflect() : nullptr;
    m_pCombatData = t && t->iVardanCombatCount > 0 ? &t->pVardanCombat[0] : nullptr;
    if (actor) {
        // Starting from the present sum makes damage taken before the first Process count as a
        // loss.
        ForcePower* force = ForceMeter();
        m_health.last = actor->GetHealth() + (force ? force->m_currentForcePower : 0.0f);
    }
    const VardanCombatData* d = m_pCombatData;
    // Leaving here keeps the shield, banter and prop members unset for a type without tuning data.
    if (!d) return;
    m_emoteTimerTarget = RandomIn(d->emote.minTime, d->emote.maxTime);
    if (d->flags & VCF_Shield) PrepareShield(actor);
    if (d->flags & VCF_Banter) {
        m_pBanter = actor && d->banter.pBanterPropertyName ? actor->FindProperty(d->banter.pBanterPropertyName) : nullptr;
        m_banterTimer = RandomIn(d->banter.minTime, d->banter.maxTime);
    }
    // A missing name, a missing scene manager or a prop that is no GameEntity leaves m_pShield
    // null. The shield sub-state still works then, only without a visible prop.
    if (d->Shield.pShieldName && gQV)
        m_pShield = dynamic_cast<GameEntity*>(gQV->CreateProp(d->Shield.pShieldName, nullptr, nullptr));
}

// The three animations, played on a layer of their own over one bone's
// subtree when the type asks for that and names all three.
void AIAction_VardanCombat::PrepareShield(Actor* actor) {
    iCurrentShieldAnimation = 0;
    m_fShieldTime = 0.0f;
    const ShieldData& s = m_pCombatData->Shield;
    const ActorDescriptor* desc = actor ? actor->Descriptor() : nullptr;
    if (!desc || !s.bLayerAnimations) return;
    QVAnim* const anims[SHIELD_AnimCount] = {desc->FindAnim(s.pStartAnimationName), desc->FindAnim(s.pCycleAnimationName),
                                             desc->FindAnim(s.pEndAnimationName)};
    // All three must be found before the first masked copy is made, so the copies and the layer
    // are set up together or not at all.
    for (QVAnim* a : anims)
        if (!a) return;
    int node = actor->pModel && s.pLayerBoneName ? Tools_GetMatchingNodeIndex(actor->pModel, s.pLayerBoneName) : -1;
    const QVAnimScript* script = actor->pAnimator ? actor->pAnimator->pAnimScr : nullptr;
    for (int i = 0; i < SHIELD_AnimCount; i++) m_anims[i] = QVAnimSourceData_CreateMasked(anims[i], script, &node, 1, true, true);
    m_pLayer = actor->CreateAnimationLayer("Shield");
}

AIAction_VardanCombat::~AIAction_VardanCombat() {
    // The masked copies made in PrepareShield belong to this action and are freed here.
    for (SVRPlayAnim*& a : m_anims) {
        if (a) QVH_FREE(a, __FILE__, __LINE__);
        a = nullptr;
    }
    Actor* actor = OwnerActor();
    if (m_pLayer && actor && actor->pAnimator) actor->pAnimator->DestroyLayer(m_pLayer);
    // Cleared before the machine is reset, so that a shield exit run from there would not touch
    // the destroyed layer.
    m_pLayer = nullptr;
    m_pMeleeFSM->Reset();
    delete m_pMeleeFSM;
}

bool AIAction_VardanCombat::Reset() {
    AIAction_Attack::Reset();
    if (m_pShield) m_pShield->gameEntityFlags |= GEFLAG_DisableDraw;
    return true;
}

bool AIAction_VardanCombat::Activate(bool bMakeCurrent) {
    // Calls the root class and not the attack action, whose Activate would begin the fight afresh
    // even for the same target.
    AIAction::Activate(bMakeCurrent);
    GameEntity* target = m_pOwner->GetTarget();
    // The same target again: the fight goes on where it was left, never in a shield.
    if (lastTarget.handle.IsValid() && lastTarget.handle.pEntity == target && lastTarget.state >= 0) {
        // The main state has to be restored first: entering melee puts the sub-machine into
        // Sub_MeleeAttack, which would wipe out a sub-state restored earlier. A fighter that left
        // in melee and Sub_Strafe thus comes back to both.
        m_pSM->SetState(lastTarget.state);
        if (lastTarget.subState != Sub_Shield) m_pMeleeFSM->SetState(lastTarget.subState);
    } else {
        AIAction_Attack::Activate(false);
    }
    lastTarget.handle = m_pOwner->GetTarget();
    if (m_pShield) {
        m_pShield->gameEntityFlags |= GEFLAG_DisableDraw;
        ShieldPropMessage("ScaleDown");
    }
    return true;
}

void AIAction_VardanCombat::Deactivate() {
    AIAction_Attack::Deactivate();
    lastTarget.state = m_pSM->iState;
    // Recorded before LeaveShield changes it, so Activate can still see that the action was left
    // in a shield and skip that sub-state.
    lastTarget.subState = m_pMeleeFSM->iState >= 0 ? m_pMeleeFSM->iState : 0;
    // A raised shield comes down with the action, so the actor is not left
    // blocking every hit while something else runs.
    LeaveShield();
    ShieldPropMessage("ScaleDown");
}

// Takes a raised shield down and does not prolong it; the prop is then placed at the actor's
// present position.
void AIAction_VardanCombat::UpdateShield() {
    LeaveShield();
    MoveShieldProp();
}

// The target answers by filling in uAttackTypes, where zero means that nothing can hurt it. No
// target counts as attackable, so the normal melee pickers run then.
bool AIAction_VardanCombat::IsTargetAttackable(GameEntity* target) {
    if (!target) return true;
    MsgAreYouAttackable msg;
    msg.pSender = OwnerActor();
    target->Message(&msg);
    return msg.uAttackTypes != 0;
}

AIAction::Status AIAction_VardanCombat::Process() {
    GameEntity* target = m_pOwner->GetTarget();
    // Asked once, so the pickers and the facing code at the end work from the same answer within
    // one frame.
    const bool attackable = IsTargetAttackable(target);
    Actor* actor = OwnerActor();
    if (actor) {
        const int state = StateOf(actor);
        // In these cases no timer runs and m_health.last stays as it was. Damage taken meanwhile
        // is counted on the next full frame: 100 before a flinch and 80 after it adds 20 to the
        // loss and opens the reaction window.
        if (actor->GetDriver() || actor->GetHealth() <= 0.0f || state == ACTORSTATE_WhirlWind ||
            state == ACTORSTATE_Flinch) {
            LeaveShield();
            return m_status;
        }
        if (const VardanCombatData* d = m_pCombatData) {
            // Must come before the pickers, which decide by the loss and the window it updates.
            UpdateHealth(actor);
            if (attackable)
                UpdateMeleeStates(actor);
            else
                UpdateBlockStates(actor);
            UpdateEmoting(actor);
            UpdateSprinting();
            if (m_fJumpTimer > 0.0f) {
                m_fJumpTimer -= gUpdateTimeDelta;
                if (m_fJumpTimer < 0.0f) m_fJumpTimer = 0.0f;
            }
            if (d->flags & VCF_Banter) {
                m_banterTimer -= gUpdateTimeDelta;
                // The timer is drawn again only when a banter has been played.
                if (m_banterTimer <= 0.0f && m_pBanter) {
                    actor->PlayBanter(m_pBanter);
                    m_banterTimer = RandomIn(d->banter.minTime, d->banter.maxTime);
                }
            }
        }
    }

    // Runs after the pickers, so it already works with the states they chose in this frame.
    const Status status = AIAction_Attack::Process();

    // Against a target it cannot hit it keeps facing it while it waits.
    target = m_pOwner->GetTarget();
    const int state = GetState();
    if (!attackable && target &&
        (state == STATE_MeleeAttack || (state == STATE_Retreat && m_pOwner->fMoveMagnitude <= 0.0f)) &&
        DistanceToTarget() >= kFaceTargetDistance)
        m_pOwner->vDesiredMoveDirection = QVMath_Normalize(target->GetPos() - m_pOwner->GetPos());
    MoveShieldProp();
    return status;
}

// Damage and lost force add up while the window after the last hit is open.
void AIAction_VardanCombat::UpdateHealth(Actor* actor) {
    // Health and force form one pool, so spending force counts as loss just like a wound. A fall
    // from 100 to 92 adds 8 and sets the window back to maxBlockTime; a rise only moves
    // m_health.last and takes nothing off the loss. The loss itself is cleared by the pickers and
    // by the sub-states that end a reaction.
    ForcePower* force = ForceMeter();
    const float value = actor->GetHealth() + (force ? force->m_currentForcePower : 0.0f);
    if (m_health.last - value > 0.0f) m_health.lost += m_health.last - value;
    if (value < m_health.last) m_health.timer = m_pCombatData->block.maxBlockTime;
    m_health.last = value;
    m_health.timer -= gUpdateTimeDelta;
}

// The caller passes testSlices as false for a target that cannot be hit, and sliced or headless
// fighters may then dodge as well.
bool AIAction_VardanCombat::JumpDodgeDue(Actor* actor, bool testSlices) const {
    const VardanCombatData* d = m_pCombatData;
    // The roll is repeated every frame: an enterChance of 20 is about 2 percent a frame, or
    // roughly 45 percent within 30 frames, so the rate follows the frame rate.
    if (!(d->flags & VCF_JumpDodge) || m_fJumpTimer > 0.0f || !RollPerFrame(d->jumpDodge.enterChance)) return false;
    const int sub = GetSubState();
    // These sub-states finish on their own and must not be cut short by a dodge.
    if (sub == Sub_Lightning || sub == Sub_JumpDodge || sub == Sub_Shield) return false;
    if (testSlices && (actor->SliceSystem_CheckForIdleDisable() || actor->SliceSystem_HeadRemoved())) return false;
    return OnFloor(actor);
}

// Jump back, else side-step, else block, else shield; -1 when none of them is on.
int AIAction_VardanCombat::ChooseReaction(Actor* actor, bool testJumpTimerAndHead) const {
    const VardanCombatData* d = m_pCombatData;
    ForcePower* force = ForceMeter();
    // Force below zero brings the jump back without a roll. Later choices get only what earlier
    // ones leave: with 30 percent for the jump and 50 for the side-step, block comes up in about
    // 35 percent of cases. Since block needs no roll, the shield can be chosen here only for a
    // type without VCF_Block.
    if ((d->flags & VCF_JumpBack) && (!testJumpTimerAndHead || m_fJumpTimer <= 0.0f) &&
        ((force && force->m_currentForcePower < 0.0f) || RollPercent(d->jumpBack.enterChance)) &&
        !(testJumpTimerAndHead && actor->SliceSystem_HeadRemoved()))
        return Sub_JumpBack;
    if ((d->flags & VCF_Strafe) && RollPercent(d->sideStep.enterChance)) return Sub_Strafe;
    if (d->flags & VCF_Block) return Sub_Block;
    if ((d->flags & VCF_Shield) && QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 100) < d->Shield.enterChance)
        return Sub_Shield;
    return -1;
}

void AIAction_VardanCombat::UpdateMeleeStates(Actor* actor) {
    const VardanCombatData* d = m_pCombatData;
    // Lightning goes before the dodge and the dodge before the reactions; the early returns allow
    // one switch per frame.
    if ((d->flags & VCF_Lightning)) {
        const float distance = DistanceToTarget();
        // DistanceToTarget gives -1 without a target, which the first test sorts out before any
        // roll is made.
        if (distance >= 0.0f && distance < d->lightning.maxDistance && RollPerFrame(d->lightning.enterChance) &&
            actor->AICanUseLightning() && GetSubState() != Sub_Lightning) {
            m_pMeleeFSM->SetState(Sub_Lightning);
            return;
        }
    }
    if (JumpDodgeDue(actor, true)) {
        m_pMeleeFSM->SetState(Sub_JumpDodge);
        return;
    }
    // With healthLost at 25, hits of 10 and 18 inside the window reach 28 and ask for one
    // reaction.
    if ((GetSubState() == Sub_MeleeAttack || d->bBlockWhenNotInAttack) && OnFloor(actor) && m_health.timer > 0.0f &&
        m_health.lost >= d->block.healthLost && !actor->SliceSystem_CheckForIdleDisable()) {
        const int reaction = ChooseReaction(actor, true);
        if (reaction >= 0) m_pMeleeFSM->SetState(reaction);
        // Cleared even if no reaction was chosen, so each batch of damage gets one try and not a
        // new roll every frame.
        m_health.lost = 0.0f;
    }
}

// Against a target it cannot hit, the fighter defends; every switch fights
// from the melee state.
void AIAction_VardanCombat::UpdateBlockStates(Actor* actor) {
    // Only a fighter in melee or standing still in retreat may switch, and a run out of an area
    // attack is left to finish.
    const int state = GetState();
    if (!(state == STATE_MeleeAttack || (state == STATE_Retreat && m_pOwner->fMoveMagnitude <= 0.0f)) ||
        GetSubState() == Sub_AvoidAttack)
        return;
    int next = -1;
    // The attacker must still exist, because the run is aimed by its position and ends as soon as
    // it is gone.
    if (ValidAttacker(m_pOwner) && m_pOwner->attacker.bAreaEffect) {
        next = Sub_AvoidAttack;
    } else if (JumpDodgeDue(actor, false)) {
        next = Sub_JumpDodge;
    } else if (m_health.timer > 0.0f && m_health.lost >= m_pCombatData->block.healthLost) {
        next = ChooseReaction(actor, false);
        m_health.lost = 0.0f;
    }
    if (next < 0) return;
    // The order matters: entering melee sets Sub_MeleeAttack, so the chosen sub-state has to be
    // set afterwards.
    m_pSM->SetState(STATE_MeleeAttack);
    m_pMeleeFSM->SetState(next);
}

// A taunt now and then at a distant target; a type without taunt names never taunts.
void AIAction_VardanCombat::UpdateEmoting(Actor* actor) {
    const VardanCombatData* d = m_pCombatData;
    // Counts on while the other conditions fail, so an overdue taunt starts on the first frame
    // that allows it.
    m_emoteTimer += gUpdateTimeDelta;
    if (!(d->flags & VCF_Emote) || d->emote.emoteCount <= 0 || m_emoteTimer <= m_emoteTimerTarget) return;
    const float distance = DistanceToTarget();
    if (distance < 0.0f || distance < d->emote.distance || !OnFloor(actor) || GetSubState() == Sub_Shield) return;
    m_emoteTimer = 0.0f;
    m_emoteTimerTarget = RandomIn(d->emote.minTime, d->emote.maxTime);
    // Melee is entered first for the same reason as in UpdateBlockStates, and because only the
    // melee state updates the taunt.
    m_pSM->SetState(STATE_MeleeAttack);
    m_pMeleeFSM->SetState(Sub_Emote);
}

// Sprints only on the approach; a sprint lasts its time and is followed by the cool-down.
void AIAction_VardanCombat::UpdateSprinting() {
    const VardanCombatData* d = m_pCombatData;
    const float dt = gUpdateTimeDelta;
    if (GetState() != STATE_MoveToTarget || !(d->flags & VCF_Sprint)) {
        // The sprint ends with the approach.
        m_sprintTimer = 0.0f;
        m_coolDownTimer -= dt;
        if (m_pMove) m_pMove->m_bSprint = false;
        return;
    }
    if (m_sprintTimer > 0.0f) {
        // Set anew on each sprinting frame, so the cool-down begins only once the sprint ends.
        // With maxTime 3 and coolDownTime 5, the next roll comes about 8 seconds after the
        // sprint's start.
        m_coolDownTimer = d->sprint.coolDownTime;
        m_sprintTimer -= dt;
        if (m_pMove) m_pMove->m_bSprint = true;
        return;
    }
    m_coolDownTimer -= dt;
    if (m_pMove) m_pMove->m_bSprint = false;
    if (m_coolDownTimer > 0.0f) return;
    const float distance = DistanceToTarget();
    // Rolled on every frame after the cool-down, so even a small percentage soon starts a sprint.
    // The sprint flag itself is set on the next frame.
    if (distance >= d->sprint.minDistance && RollPercent(d->sprint.enterChance)) m_sprintTimer = d->sprint.maxTime;
}

// ---------------------------------------------------------------------------
// The melee state runs the sub-state machine.

void AIAction_VardanCombat::State_MeleeAttack_Enter() {
    // Entering melee again clears any other sub-state, but a raised shield stays up and ends in
    // its own way.
    if (GetSubState() != Sub_Shield) m_pMeleeFSM->SetState(Sub_MeleeAttack);
}

// The sub-states are updated only from here and stand still while the main machine is in another
// state.
void AIAction_VardanCombat::State_MeleeAttack_Update() { m_pMeleeFSM->Update(); }

// The class name is needed: a plain call would reach this class's own version, which updates the
// sub-machine and so would call this function again without end.
void AIAction_VardanCombat::Sub_MeleeAttack_Update() { AIAction_Attack::State_MeleeAttack_Update(); }

// The actor keeps out of its attacks and blocks on its own until the window
// closes, the force runs out or it leaves its idle and movement states.
void AIAction_VardanCombat::Sub_Block_Update() {
    Actor* actor = OwnerActor();
    ForcePower* force = ForceMeter();
    // Each new hit sets the window back to maxBlockTime in UpdateHealth, so a fighter under steady
    // attack goes on blocking.
    if (!actor || (force && force->m_currentForcePower <= 0.0f) || m_health.timer <= 0.0f ||
        !InStateWithFlags(actor, ASF_CanAutoBlock)) {
        m_pMeleeFSM->SetState(Sub_MeleeAttack);
        m_health.lost = 0.0f;
        return;
    }
    // Repeated every frame, since a single attack request from elsewhere would break the block.
    m_pOwner->attack = AttackType_None;
}

void AIAction_VardanCombat::Sub_Emote_Enter() {
    const EmoteData& e = m_pCombatData->emote;
    if (e.emoteCount <= 0) return;
    // The upper bound of the draw is the count itself, so it has to be exclusive for the result to
    // be a valid index.
    Emote(e.pName[QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, e.emoteCount)], m_pOwner->GetTarget(), 1.0f);
}

void AIAction_VardanCombat::Sub_Emote_Update() {
    // Ends by time and does not ask whether the emote is still playing, so the fighter can attack
    // again soon.
    if (m_pMeleeFSM->fTimeInState > kEmoteTime) m_pMeleeFSM->SetState(Sub_MeleeAttack);
}

void AIAction_VardanCombat::Sub_JumpBack_Enter() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    // The point lies straight behind the actor: at x = 0, facing along +x with a distance of 300,
    // it is x = -300.
    QVVector3 point = actor->GetPos() - actor->GetFacing() * m_pCombatData->jumpBack.distance;
    actor->SetStateJump(AJT_JumpBack, &point, nullptr);
    // Jump back and jump dodge share this timer, so either one holds off the next dodge.
    m_fJumpTimer = m_pCombatData->jumpBack.reEnterTime;
    // Switched on again in Sub_JumpBack_Exit, which runs however the sub-state is left.
    actor->ActivateAutoBlock(false);
    m_pOwner->fMoveMagnitude = 0.0f;
    // One line of the run's output for each jump back.
    m_pOwner->Report("jumps back from", m_pOwner->GetTarget());
}

void AIAction_VardanCombat::Sub_JumpBack_Update() {
    Actor* actor = OwnerActor();
    // All three conditions must hold, so the sub-state lasts at least kJumpBackTime, and longer if
    // the actor has not landed by then.
    if (!actor || (m_pMeleeFSM->fTimeInState > kJumpBackTime && OnFloor(actor) && !InStateWithFlags(actor, ASF_Jumping))) {
        m_pMeleeFSM->SetState(Sub_MeleeAttack);
        // Damage taken during the move is dropped, so the next reaction needs a fresh loss.
        m_health.lost = 0.0f;
    }
}

void AIAction_VardanCombat::Sub_JumpBack_Exit() {
    if (Actor* actor = OwnerActor()) actor->ActivateAutoBlock(true);
}

// Shared by the strafe and the shield, though only the strafe ends by m_strafeTimer.
void AIAction_VardanCombat::StartSideStep(Actor* actor) {
    m_strafeTimer = RandomIn(m_pCombatData->sideStep.minTime, m_pCombatData->sideStep.maxTime);
    m_strafeDirection = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2);
    if (actor) actor->SideStep((SideStepAnim)m_strafeDirection);
}

void AIAction_VardanCombat::Sub_Strafe_Enter() { StartSideStep(OwnerActor()); }

void AIAction_VardanCombat::Sub_Strafe_Update() {
    Actor* actor = OwnerActor();
    if (actor) {
        FaceTarget(actor);
        // Asked for again each frame with the direction drawn at the start, so the step goes on to
        // one side until the time is up.
        actor->SideStep((SideStepAnim)m_strafeDirection);
    }
    if (m_pMeleeFSM->fTimeInState > m_strafeTimer) {
        m_pMeleeFSM->SetState(Sub_MeleeAttack);
        m_health.lost = 0.0f;
    }
}

void AIAction_VardanCombat::Sub_Lightning_Update() {
    // The request stands until the actor's state shows that the cast has begun; the time limit
    // frees a fighter whose cast never starts.
    m_pOwner->attack = AttackType_Lightning;
    Actor* actor = OwnerActor();
    if ((actor && StateOf(actor) == ACTORSTATE_MorrakLightning) || m_pMeleeFSM->fTimeInState > kLightningTime)
        m_pMeleeFSM->SetState(Sub_MeleeAttack);
}

// Clearing the request on exit covers every way out, so no second cast follows from an old
// request.
void AIAction_VardanCombat::Sub_Lightning_Exit() { m_pOwner->attack = AttackType_None; }

// A jump to a random point ahead of the brain's facing.
void AIAction_VardanCombat::Sub_JumpDodge_Enter() {
    const float x = RandomIn(-1.0f, 1.0f);
    const float z = RandomIn(-1.0f, 1.0f);
    QVVector3 dir = QVMath_Normalize(QVVector3(x, 0.0f, z));
    // Both draws at zero give no direction: straight ahead then.
    if (dir.MagSquared() == 0.0f) {
        dir = m_pOwner->GetFacing();
        dir.y = 0.0f;
        dir = QVMath_Normalize(dir);
    }
    dir = dir * m_pCombatData->jumpDodge.distance;
    // A direction pointing backwards is turned round. Facing +z with a distance of 400, a draw of
    // (0.6, 0, -0.8) becomes (240, 0, -320) and then (-240, 0, 320).
    if (dir.Dot(m_pOwner->GetFacing()) < 0.0f) dir = -dir;
    m_pOwner->vJumpPos = m_pOwner->GetPos() + dir;
    m_fJumpTimer = m_pCombatData->jumpDodge.reEnterTime;
}

void AIAction_VardanCombat::Sub_JumpDodge_Update() {
    Actor* actor = OwnerActor();
    if (!actor) return;
    FaceTarget(actor);
    // The jump is started by this request and not by the enter function, so it has to be kept up
    // until the actor jumps.
    m_pOwner->attack = AttackType_Jump;
    actor->m_iRotateTypeOverride = kDodgeRotateType;
    actor->fTurnSpeedOverride = kDodgeTurnSpeed;
    m_pOwner->fMoveMagnitude = 1.0f;
    m_pOwner->vDesiredMoveDirection = QVMath_Normalize(m_pOwner->vJumpPos - m_pOwner->GetPos());
    // Floor contact alone would end the dodge before take-off, so the jump state is required as
    // well.
    if (StateOf(actor) == ACTORSTATE_Jump && OnFloor(actor)) m_pMeleeFSM->SetState(Sub_MeleeAttack);
}

void AIAction_VardanCombat::Sub_JumpDodge_Exit() {
    m_pOwner->vJumpPos = QVVector3::zero;
    m_pOwner->attack = AttackType_None;
}

void AIAction_VardanCombat::Sub_Shield_Enter() {
    const ShieldData& s = m_pCombatData->Shield;
    if (s.fMinTime != -1.0f && s.fMaxTime != -1.0f) m_fShieldTime = RandomIn(s.fMinTime, s.fMaxTime);
    iCurrentShieldAnimation = SHIELD_Start;
    PlayShieldAnim(SHIELD_Start, 0.0f);
    Actor* actor = OwnerActor();
    StartSideStep(actor);
    if (actor) {
        // These three settings belong together and are undone in Sub_Shield_Exit; a change to one
        // side needs its match on the other.
        actor->ActivateShield(true);
        actor->m_bVardanCombat_ShieldActive = true;
        actor->ActivateAutoBlock(false);
    }
    if (m_pShield) {
        // The prop has to be drawable before it grows.
        m_pShield->gameEntityFlags &= ~GEFLAG_DisableDraw;
        ShieldPropMessage("ScaleUp");
    }
}

void AIAction_VardanCombat::Sub_Shield_Update() {
    Actor* actor = OwnerActor();
    if (actor) FaceTarget(actor);
    // The phases run start, cycle, end, and each change waits for the playing animation to finish
    // so that none is cut off.
    switch (iCurrentShieldAnimation) {
        case SHIELD_Start:
            if (ShieldAnimFinished()) {
                PlayShieldAnim(SHIELD_Cycle, 0.1f);
                iCurrentShieldAnimation = SHIELD_Cycle;
            }
            break;
        case SHIELD_Cycle:
            // A target out of range ends the shield for good: the time only falls from here, even
            // if the target comes back. A missing target gives -1 and does not count as too far.
            if (DistanceToTarget() > m_pCombatData->Shield.maxDistance) m_fShieldTime = -1.0f;
            m_fShieldTime -= gUpdateTimeDelta;
            // The running cycle is played out first. With 2 seconds of shield and a cycle of 0.8,
            // the end animation starts at about 2.4 seconds.
            if (m_fShieldTime < 0.0f) {
                if (ShieldAnimFinished()) {
                    PlayShieldAnim(SHIELD_End, 0.1f);
                    iCurrentShieldAnimation = SHIELD_End;
                }
            } else if (ShieldAnimFinished()) {
                PlayShieldAnim(SHIELD_Cycle, 0.0f);
            }
            break;
        default:
            if (ShieldAnimFinished()) {
                m_pMeleeFSM->SetState(Sub_MeleeAttack);
                // The sub-state has already been left here, so the side-step below must not be
                // asked for any more.
                return;
            }
            break;
    }
    // Behind the shield the actor keeps stepping about.
    if (actor) {
        // Drawn anew each frame, unlike in the strafe, which holds its direction.
        m_strafeDirection = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2);
        actor->SideStep((SideStepAnim)m_strafeDirection);
    }
}

// Runs for an ended shield and for one cut short, so the actor's shield settings are taken back in
// both cases.
void AIAction_VardanCombat::Sub_Shield_Exit() {
    if (m_pLayer && m_pLayer->pPlayAnim) {
        m_pLayer->pPlayAnim->Stop(false);
        m_pLayer->pPlayAnim = nullptr;
    }
    if (Actor* actor = OwnerActor()) {
        actor->ActivateShield(false);
        actor->m_bVardanCombat_ShieldActive = false;
        actor->ActivateAutoBlock(true);
    }
    // The prop stays drawable so that its shrinking can be seen; Reset and Activate hide it.
    ShieldPropMessage("ScaleDown");
}

// Out of an area attack: a long run to one side of the attacker.
void AIAction_VardanCombat::Sub_AvoidAttack_Enter() {
    GameEntity* attacker = ValidAttacker(m_pOwner);
    if (!attacker || !m_pMove) return;
    const QVVector3 d = attacker->GetPos() - m_pOwner->GetPos();
    // Swapping the flat components and negating one gives a right angle to the line towards the
    // attacker. An attacker at (0, 0, 300) gives (1, 0, 0), or (-1, 0, 0) after the flip, and the
    // destination lies 1000 units along it.
    QVVector3 side = QVMath_Normalize(QVVector3(d.z, 0.0f, -d.x));
    if (QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2) == 1) side = -side;
    m_pMove->SetTargetPos(m_pOwner->GetPos() + side * kAvoidAttackDistance, kAvoidAttackTolerance, true, false);
    // One line of the run's output for each run out of an area attack.
    m_pOwner->Report("runs out of the reach of", attacker);
}

void AIAction_VardanCombat::Sub_AvoidAttack_Update() {
    // The move object is updated here because the main machine is in its melee state during the
    // run.
    if (m_pMove) m_pMove->Update();
    if (!m_pMove || m_pMove->ReachedDestination() || !ValidAttacker(m_pOwner)) m_pMeleeFSM->SetState(Sub_MeleeAttack);
}

// ---------------------------------------------------------------------------
// Helpers

float AIAction_VardanCombat::DistanceToTarget() const {
    // The -1 stands for "no target" and is not a length; callers have to sort it out before they
    // test for nearness.
    GameEntity* target = m_pOwner->GetTarget();
    return target ? (target->GetPos() - m_pOwner->GetPos()).Magnitude() : -1.0f;
}

void AIAction_VardanCombat::FaceTarget(Actor* actor) {
    GameEntity* target = m_pOwner->GetTarget();
    if (!target) return;
    QVVector3 d = target->GetPos() - m_pOwner->GetPos();
    // Height is dropped because only the yaw is set. A target straight above or below leaves no
    // direction, and the actor then keeps its yaw.
    d.y = 0.0f;
    if (d.MagSquared() > 0.0f) actor->SetTargetYaw(QVMath_Normalize(d));
}

void AIAction_VardanCombat::MoveShieldProp() {
    Actor* actor = OwnerActor();
    if (!m_pShield || !actor || !actor->pLocalToWorld) return;
    Matrix m = *actor->pLocalToWorld;
    // Forward is minus Z and left is minus X in the actor's own axes. An unrotated actor at the
    // origin gets its prop at (-20, 120, -50).
    m.SetTranslation(m.Translation3() + m.YAxis3() * kShieldUp - m.ZAxis3() * kShieldForward -
                     m.XAxis3() * kShieldLeft);
    m_pShield->TeleportTransform(m);
}

void AIAction_VardanCombat::ShieldPropMessage(const char* anim) {
    // The test is made here so that callers need not ask whether the type has a prop.
    if (!m_pShield) return;
    MsgPlayAnimation msg(anim, 1.0f, true);
    m_pShield->Message(&msg);
}

void AIAction_VardanCombat::PlayShieldAnim(int which, float blend) {
    // The layer exists only after m_anims was filled, so testing it covers the animations as well.
    if (m_pLayer) m_pLayer->PlayAnim(m_anims[which], blend, 1.0f, 0.0f);
}

// Without a layer the shield's phases pass at once.
bool AIAction_VardanCombat::ShieldAnimFinished() const { return !m_pLayer || m_pLayer->IsFinished(); }

// A raised shield comes down through its own exit (not forced).
void AIAction_VardanCombat::LeaveShield() {
    // Does nothing in any other sub-state, so it can be called at any time. The end animation is
    // skipped, as the exit runs at once.
    if (GetSubState() == Sub_Shield) m_pMeleeFSM->SetState(Sub_MeleeAttack);
}
