// The hover boss's own 24 states: ground, hover, attack and arm states. Each
// reads the brain's presses, the requested state and the fight goal's move
// and node positions, and decides where to go next.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/Animation/Animator.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/BeamLaser.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/BossFight/OrvanDraskStateHelpers.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Properties/Property.h"
#include "game/Messages/MsgListType.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

using namespace orvan_states;

// Each row lists a state's enter, exit and update methods in that order, with the fourth slot left
// null. The name is pasted into the method names, so a state spelled "Graple" here needs methods
// spelled the same way.
#define ROW(N) {&OrvanDrask::State_Orvan##N##_Enter, &OrvanDrask::State_Orvan##N##_Exit, &OrvanDrask::State_Orvan##N##_Update, nullptr}
// The table is positional and sized by STATE_Max, so the rows must stay in the same order as the
// STATE_ values. Swapping two rows would still compile, but would run one state's methods under
// the other's number.
const ::StateMachine<OrvanDrask>::State OrvanDrask::m_states[STATE_Max] = {
    ROW(Idle),     ROW(Move),     ROW(Stunned),     ROW(Shield),    ROW(Shock),       ROW(Flinch),
    ROW(Launch),   ROW(Hover),    ROW(HoverIdle),   ROW(Land),      ROW(Emote),       ROW(Fall),
    ROW(ShockLaunch), ROW(HoverUp), ROW(HoverFlinch), ROW(Melee),   ROW(Gattling),    ROW(Charge),
    ROW(Chameleon), ROW(Graple),  ROW(Missile),     ROW(MissileShower), ROW(InvisMove), ROW(Harpoon)};
#undef ROW

// ---- helpers ----------------------------------------------------------------------

void OrvanDrask::Play(QVAnim* anim, float blend) {
    // A null clip is ignored and leaves the current animation running, so callers can hand over
    // optional descriptor slots without checking them first.
    if (!anim || !pAnimator || !pAnimator->pAnimScr) return;
    pAnimator->pCurrentSequencer = nullptr;
    pAnimator->pAnimScr->SetAnim(anim, 1.0f, blend, 0, -1);
}
// Compares clip pointers, so a clip that has ended still counts as playing until another replaces
// it. The updates depend on this: Finished() together with Playing(x) means "x has just ended". A
// null clip never matches, so an empty slot is not mistaken for a running one.
bool OrvanDrask::Playing(QVAnim* anim) const {
    return anim && pAnimator && pAnimator->pAnimScr && pAnimator->pAnimScr->currAnim.pQVAnim == anim;
}
// With no animator this answers true, so a state that waits for its clip to end moves on instead
// of waiting forever.
bool OrvanDrask::Finished() const { return !pAnimator || pAnimator->IsFinished(); }
bool OrvanDrask::OnFloor() const { return pMovementObject && (pMovementObject->flags & MOVE_OnFloor); }

// The attack states call this on each update while they run. Melee, Charge and MissileShower pass
// true for an area attack, Gattling passes false. The message lives on the stack, so it is valid
// only during the call.
void OrvanDrask::WarnTarget(bool areaEffect) {
    GameEntity* t = pBrain ? pBrain->GetTarget() : nullptr;
    if (!t) return;
    MsgAttackIntent m(this, areaEffect);
    t->Message(&m);
}

// The missile variant goes to InvisMove whatever its chameleon count, while the others need at
// least one chameleon entry. The result -1 means there is no such attack, so callers test for >= 0
// before casting to State.
int OrvanDrask::InvisibleAttackState() const {
    const OrvanDraskTemplateReflect* t = Data();
    if (!t) return -1;
    if (t->bMissileVariant) return STATE_InvisMove;
    return t->iChameleonCount > 0 ? STATE_Chameleon : -1;
}

// Harpoon wins over Missile, but only when the template has a harpoon entry and the fight goal
// allows it now. With no fight goal the choice falls to Missile, or to -1 when there is no missile
// entry either.
int OrvanDrask::SecondaryAttackState() const {
    const OrvanDraskTemplateReflect* t = Data();
    if (!t) return -1;
    OrvanDrask_Action* goal = FightGoal();
    if (goal && t->iHarpoonCount > 0 && goal->CanUseHarpoon()) return STATE_Harpoon;
    return t->iMissileCount > 0 ? STATE_Missile : -1;
}

// The output is zeroed before the action is asked, so with no current action the caller gets the
// zero vector. Hover's update relies on that: it ignores the return value and treats a near-zero
// m_movePos as no destination.
bool OrvanDrask::ActionMovePos(QVVector3& out) const {
    AIAction* a = pAIBrain ? pAIBrain->pCurrentAction : nullptr;
    out = QVVector3::zero;
    return a && a->GetMovePos(out);
}
// The zero vector stands for "no node", which is why callers test MagSquared() > 0.1 before using
// the result.
QVVector3 OrvanDrask::ActionNodePos() const {
    AIAction* a = pAIBrain ? pAIBrain->pCurrentAction : nullptr;
    return a ? a->GetNodePos() : QVVector3::zero;
}
// The clips lie in one flat array, three to a direction: 0 start, 1 loop, 2 end. Set 2, part 1 is
// therefore entry 2 * 3 + 1 = 7. The set is range-checked but the part is not, so callers must
// keep it within 0 to 2.
QVAnim* OrvanDrask::HoverAnim(int set, int part) const {
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    return d && d->ppHoverAnims && set >= 0 && set < 4 ? Slot(d->ppHoverAnims, set * 3 + part) : nullptr;
}
// Same layout as the hover clips: four directions with three parts each. UpdateMoveAnims uses set
// 0 for forward, 1 for backward, and 2 and 3 for the two sides.
QVAnim* OrvanDrask::MoveAnim(int set, int part) const {
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    return d && d->ppMoveAnims && set >= 0 && set < 4 ? Slot(d->ppMoveAnims, set * 3 + part) : nullptr;
}

// ---- ground -------------------------------------------------------------------------

void OrvanDrask::State_OrvanIdle_Enter() {
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->anims.pIdle);
    GenerateEvent("Idle");
    m_iMoveTypeOverride = 5;
    vVelocity = QVVector3::zero;
}
void OrvanDrask::State_OrvanIdle_Exit() {}
void OrvanDrask::State_OrvanIdle_Update() {
    QVVector3 p;
    // This test comes before the run, walk and jump check, so a goal position more than 50 units
    // above the boss sends it into the air before a ground move can be chosen.
    if (ActionMovePos(p) && p.y - GetPosition().y > 50.0f) {
        SetOrvanState(STATE_Launch);
        return;
    }
    // When this reports a transition the rest of the update is skipped, so no second state change
    // is issued on top of it.
    if (CheckRunWalkJumpTransition(0.0f)) return;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) {
        const ActorAnims& an = d->anims;
        if (m_attacked > 0.0f && an.pAttackIdle) {
            if (!Playing(an.pAttackIdle)) Play(an.pAttackIdle);
        } else if (!Playing(an.pIdle)) {
            float blend = pSM && pSM->iLastState == ACTORSTATE_Dead ? 0.0f : 0.3f;
            // Calming down takes several updates: the attack idle has to end, then
            // pAttackIdleToIdle plays, and pIdle starts once that clip has ended too.
            if (Playing(an.pAttackIdle) && Finished()) {
                Play(an.pAttackIdleToIdle);
                blend = 0.1f;
            }
            if (Playing(an.pAttackIdleToIdle) && Finished()) Play(an.pIdle, blend);
        }
    }
    const OrvanDraskTemplateReflect* t = Data();
    // One branch runs per update, so a requested state outranks an emote, and an emote outranks
    // the button presses. The value -1 means no request, and the upper bound keeps the cast within
    // the state table.
    if (requestedState != -1 && requestedState < STATE_Max) {
        SetOrvanState((State)requestedState);
    } else if (m_pEmoteAnim && t && t->iTauntCount > 0) {
        SetOrvanState(STATE_Emote);
    } else if (pBrain && pBrain->Pressed(GIA_FirePrimary) && InvisibleAttackState() >= 0) {
        SetOrvanState((State)InvisibleAttackState());
    } else if (pBrain && pBrain->Pressed(GIA_FireSecondary) && SecondaryAttackState() >= 0) {
        SetOrvanState((State)SecondaryAttackState());
    } else if (pBrain && pBrain->Pressed(GIA_Jump) && t && t->iGrappleCount > 0) {
        SetOrvanState(STATE_Graple);
    }
}

void OrvanDrask::State_OrvanMove_Enter() {
    EnableBoosters(true);
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 3;
    if (pAIBrain && pAIBrain->pData) pAIBrain->pData->flags = (AIBrainFlags)(pAIBrain->pData->flags | AIBF_FaceMoveDirection);
    UpdateMoveAnims();
}
void OrvanDrask::State_OrvanMove_Exit() {
    m_iRotateTypeOverride = 0;
    if (pAIBrain && pAIBrain->pData) pAIBrain->pData->flags = (AIBrainFlags)(pAIBrain->pData->flags | AIBF_FaceMoveDirection);
}
void OrvanDrask::State_OrvanMove_Update() {
    // The early return also covers a missing brain, which is why the code below can use pBrain
    // without testing it again.
    if (!pBrain || pBrain->GetMoveMagnitude() < 0.1f) {
        SetOrvanState(STATE_Idle);
        return;
    }
    UpdateMoveAnims();
    const OrvanDraskTemplateReflect* t = Data();
    // Losing the floor is tested last, so a request, an emote or an attack press in the same
    // update wins over Launch. Secondary fire here looks only at the harpoon count, unlike Idle
    // and HoverIdle, which ask SecondaryAttackState and may choose Missile.
    if (requestedState != -1 && requestedState < STATE_Max) SetOrvanState((State)requestedState);
    else if (m_pEmoteAnim && t && t->iTauntCount > 0) SetOrvanState(STATE_Emote);
    else if (pBrain->Pressed(GIA_FirePrimary) && InvisibleAttackState() >= 0) SetOrvanState((State)InvisibleAttackState());
    else if (pBrain->Pressed(GIA_FireSecondary) && t && t->iHarpoonCount > 0) SetOrvanState(STATE_Harpoon);
    else if (!OnFloor()) SetOrvanState(STATE_Launch);
}

void OrvanDrask::UpdateMoveAnims() {
    if (!pBrain) return;
    if (pBrain->GetMoveMagnitude() < 0.1f) {
        for (int s = 0; s < 4; s++)
            if (Playing(MoveAnim(s, 0)) || Playing(MoveAnim(s, 1))) {
                Play(MoveAnim(s, 2));
                break;
            }
    }
    const QVVector3 face = pBrain->GetFaceDirection(), move = pBrain->GetMoveDirection();
    // This is the facing turned a quarter turn about the vertical axis: a face of (0, 0, 1) gives
    // a side of (-1, 0, 0).
    const QVVector3 side(-face.z, face.y, face.x);
    const float d = face.Dot(move);
    // 0.707 is the cosine of 45 degrees, which splits the directions into four quarters. Facing
    // (0, 0, 1) and moving (-1, 0, 0) gives d = 0 and a side product of 1, so set 3. A d of 0.8
    // gives set 0, and -0.8 gives set 1.
    int set = std::fabs(d) < 0.707f ? (side.Dot(move) > 0.0f ? 3 : 2) : (d > 0.0f ? 0 : 1);
    QVAnim* loop = MoveAnim(set, 1);
    if (!Playing(loop)) Play(loop);
    if (Finished())
        for (int s = 0; s < 4; s++)
            if (Playing(MoveAnim(s, 0))) Play(MoveAnim(s, 1));
}

void OrvanDrask::State_OrvanStunned_Enter() {
    vVelocity = QVVector3::zero;
    m_iMoveTypeOverride = 5;
    m_iRotateTypeOverride = 0;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pStunnedAnim);
}
void OrvanDrask::State_OrvanStunned_Exit() {}
void OrvanDrask::State_OrvanStunned_Update() {
    const OrvanDraskTemplateReflect* t = Data();
    const Stunned* s = t ? OrvanDrask_Entry(t->pStunned, t->iStunnedCount, 0) : nullptr;
    // The wait is 5 seconds when the template has no stunned entry. Shock follows, and it leads
    // through ShockLaunch to HoverIdle, which is how a stunned boss gets back into the air.
    if (m_pSubSM->fTimeInState >= (s ? s->stunnedTime : 5.0f)) SetOrvanState(STATE_Shock);
}

void OrvanDrask::State_OrvanShield_Enter() {
    m_iMoveTypeOverride = m_iRotateTypeOverride = 0;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(Slot(d->ppShieldAnims, 0));
    m_amountDamage = 0.0f;
    // Despite its name this holds health, not damage. The update compares it with m_health to
    // notice a hit since the last update.
    m_lastDamage = m_health;
    m_otherTimer = 0.0f;
    if (pShield) pShield->Activate();
    EnableBoosters(false);
}
void OrvanDrask::State_OrvanShield_Exit() {
    if (pShield) pShield->Deactivate();
    m_amountDamage = 0.0f;
}
void OrvanDrask::State_OrvanShield_Update() {
    const OrvanDraskTemplateReflect* t = Data();
    const Stunned* s = t ? OrvanDrask_Entry(t->pStunned, t->iStunnedCount, 0) : nullptr;
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    QVAnim* idle = d ? Slot(d->ppShieldAnims, 0) : nullptr;
    if (m_health < m_lastDamage) {
        m_lastDamage = m_health;
        // The damage total is tested only on an update in which health has dropped. With no
        // stunned entry the threshold is 0, so the first hit ends the shield.
        if (m_amountDamage >= (s ? s->damage : 0.0f)) {
            SetOrvanState(STATE_Shock);
            return;
        }
        // Slot 0 is the hold clip and the reactions sit in the slots above it. A reaction starts
        // only from the hold clip, so a quick second hit does not restart one already running.
        if (d && Playing(idle)) Play(Slot(d->ppShieldAnims, QVUtil_RandomInt(&QVUtil_gRandomSeed, 1, 3)));
    }
    if (Finished()) Play(idle);
    m_otherTimer += gUpdateTimeDelta;
    // The stun entry's time also limits how long the shield stays up, with 5 seconds as the
    // fallback. Both ways out of this update lead to Shock.
    if (m_otherTimer >= (s ? s->stunnedTime : 5.0f)) SetOrvanState(STATE_Shock);
}

void OrvanDrask::State_OrvanFlinch_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 0;
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!d) return;
    // The sign of the hit direction along the boss's own X axis picks the side. A product of
    // exactly 0, such as a hit from straight ahead, plays the right flinch.
    Play(AxisX(this).Dot(hitDirection) >= 0.0f ? d->anims.pFlinchRight : d->anims.pFlinchLeft);
}
void OrvanDrask::State_OrvanFlinch_Exit() {
    if (pShield) pShield->Deactivate();
}
void OrvanDrask::State_OrvanFlinch_Update() {
    // This state serves both on the ground and in the air, so the floor test decides which idle to
    // return to.
    if (Finished()) SetOrvanState(OnFloor() ? STATE_Idle : STATE_HoverIdle);
}

void OrvanDrask::State_OrvanInvisMove_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    // The lock is lifted for this state, and the update sets it again right after it drops the
    // cloak.
    if (pCloakingAbility) pCloakingAbility->m_bLockDecloaked = false;
    m_otherTimer = 0.0f;
    const OrvanDraskTemplateReflect* t = Data();
    const ChameleonAttack* c = t ? OrvanDrask_Entry(t->pChameleon, t->iChameleonCount, 0) : nullptr;
    // With no chameleon entry the wait is 0, so the boss reappears on the first update that finds
    // it fully cloaked.
    m_testTime = c ? QVRand_Float(&gViewSeed, c->minInvisibleTime, c->maxInvisibleTime) : 0.0f;
}
void OrvanDrask::State_OrvanInvisMove_Exit() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 0;
}
void OrvanDrask::State_OrvanInvisMove_Update() {
    // The timer runs only while the cloak is in its Cloaked state, so time spent fading does not
    // count towards the wait.
    if (!pCloakingAbility || pCloakingAbility->m_state != CloakingAbility::Cloaked) return;
    m_otherTimer += gUpdateTimeDelta;
    if (m_otherTimer < m_testTime) return;
    pCloakingAbility->DeActivate();
    pCloakingAbility->m_bLockDecloaked = true;
    QVVector3 p;
    if (ActionMovePos(p)) {
        // Starting from the current matrix and replacing only its translation row keeps the boss's
        // facing. The movement object is then teleported to the same point, so the two positions
        // agree.
        Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
        TeleportTransform(m, false);
        if (pMovementObject) pMovementObject->Teleport(p, 0x1FF);
        // An offset left by an earlier state was measured from the old position, so it is dropped
        // after the jump.
        m_positionModifier = QVVector3::zero;
    }
    const OrvanDraskTemplateReflect* t = Data();
    // Only the missile variant can go on to MissileShower, and only if primary fire is pressed at
    // the moment it reappears. Otherwise it hovers, while the other variants go back to the ground
    // idle.
    if (t && t->bMissileVariant) SetOrvanState(pBrain && pBrain->Pressed(GIA_FirePrimary) ? STATE_MissileShower : STATE_HoverIdle);
    else SetOrvanState(STATE_Idle);
}

// ---- hover ---------------------------------------------------------------------------

void OrvanDrask::State_OrvanLaunch_Enter() {
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->anims.pStrafeHover_LiftOff);
    if (pMovementObject) pMovementObject->Jump();
    m_iMoveTypeOverride = 3;
    JetPackSoundOn();
    EnableBoosters(true);
}
void OrvanDrask::State_OrvanLaunch_Exit() {}
void OrvanDrask::State_OrvanLaunch_Update() {
    if (pMovementObject) pMovementObject->Jump();
    if (Finished()) SetOrvanState(STATE_HoverIdle);
}

// A dash runs through three clips of one direction set. Entry picks the set and the yaw, the end
// of the start clip fixes the destination, the end of the loop hands over the remaining offset,
// and the end clip leads to another dash or to HoverIdle.
void OrvanDrask::State_OrvanHover_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    JetPackSoundOn();
    EnableBoosters(true);
    const QVVector3 H = GetPosition();
    AIAction* action = pAIBrain ? pAIBrain->pCurrentAction : nullptr;
    QVVector3 D;
    const QVVector3 N = ActionNodePos();
    QVVector3 P;
    // A node counts only when it is more than 200 units away (200 squared is 40000). Next comes
    // the action's move position, and the brain's own move direction is used only when there is no
    // action. Height is flattened out, so the two goal directions are level.
    if (N.MagSquared() > 0.1f && (N - H).MagSquared() > 40000.0f) D = Dir(Flat(N - H));
    else if (ActionMovePos(P)) D = Dir(Flat(P - H));
    else if (!action && pBrain) D = pBrain->GetMoveDirection();
    m_AnimSpeedModifier = 1.0f;
    m_moveDistance = 1600.0f;
    const QVVector3 facing = GetFacing();
    const float c = facing.Dot(D);
    float blend = 0.1f;
    int set;
    // Within 45 degrees of the facing is a forward dash, which uses 1000 units instead of 1600 as
    // the distance its loop is scaled against.
    if (c > 0.707f) {
        m_moveDistance = 1000.0f;
        SetYaw(facing);
        Actor::SetTargetYaw(D);
        set = 0;
        blend = 0.0f;
    } else if (c < -0.707f) {
        // The target yaw points away from the travel direction, so the boss lines up with its path
        // while flying backwards.
        Actor::SetTargetYaw(D * -1.0f);
        set = 1;
    } else if (AxisX(this).Dot(D) < 0.0f) {
        // The side cases turn the travel direction a quarter turn, so the boss flies sideways
        // across its facing. When it faces (0, 0, 1) with X axis (1, 0, 0), a D of (-1, 0, 0)
        // takes this branch and one of (1, 0, 0) takes the next, and both keep (0, 0, 1) as the
        // target.
        Actor::SetTargetYaw(QVVector3(D.z, 0.0f, -D.x));
        set = 2;
    } else {
        Actor::SetTargetYaw(QVVector3(-D.z, 0.0f, D.x));
        set = 3;
    }
    m_currentHoverAnim = set;
    Play(HoverAnim(set, 0), blend);
    m_movePos = QVVector3::zero;
    m_positionModifier.x = m_positionModifier.z = 0.0f;
}
void OrvanDrask::State_OrvanHover_Exit() {
    // Only the forward set needs this half turn. Current and target yaw are set together, so
    // nothing is left to turn towards. HoverIdle starts without a blend after this set's end clip,
    // so pose and yaw change at the same moment.
    if (m_currentHoverAnim == 0) {
        const QVVector3 back = GetFacing() * -1.0f;
        SetYaw(back);
        Actor::SetTargetYaw(back);
    }
    m_AnimSpeedModifier = 1.0f;
    // Asks for the height lost or gained during the dash to be made up: starting at 500 and ending
    // at 480 gives an offset of 20.
    m_positionModifier.y = m_stateStartPosition.y - GetPosition().y;
}
void OrvanDrask::State_OrvanHover_Update() {
    const QVVector3 H = GetPosition();
    const int set = m_currentHoverAnim;
    if (Finished()) {
        const QVVector3 N = ActionNodePos();
        if (Playing(HoverAnim(set, 0))) {
            ActionMovePos(m_movePos);
            if (N.MagSquared() > 0.1f) {
                // The node replaces the move position when it is over 200 units from the boss, or
                // within 200 units of the move position. A node close to the boss but far from the
                // move position is ignored.
                if ((N - H).MagSquared() > 40000.0f || (N - m_movePos).MagSquared() < 40000.0f) m_movePos = N;
            }
            m_AnimSpeedModifier = 1.0f;
            if (m_movePos.MagSquared() > 0.01f && m_moveDistance > 0.0f) {
                // Scales the loop to the level distance: 800 units against an m_moveDistance of
                // 1600 gives 0.5, so the loop plays at double speed and takes half the time.
                // Ratios of 0.001 or less leave the modifier at 1, which keeps the division below
                // well defined.
                const float dist = std::sqrt(Flat(m_movePos - H).MagSquared()) / m_moveDistance;
                if (dist > 0.001f) m_AnimSpeedModifier = dist;
            }
            // The script is driven directly here because Play fixes the rate at 1.0.
            if (QVAnim* loop = HoverAnim(set, 1); loop && pAnimator && pAnimator->pAnimScr) {
                pAnimator->pCurrentSequencer = nullptr;
                pAnimator->pAnimScr->SetAnim(loop, 1.0f / m_AnimSpeedModifier, 0.0f, 0, -1);
            }
            OSReport("OrvanDrask: %s %d flies to (%g, %g, %g)\n", QVProp_TypeName(this),
                     uniqueID, m_movePos.x, m_movePos.y, m_movePos.z);
        } else if (Playing(HoverAnim(set, 1))) {
            m_AnimSpeedModifier = 1.0f;
            Play(HoverAnim(set, 2), 0.0f);
            // Only x and z are handed over, measured from where the loop really ended. The height
            // is left to the exit method.
            if (m_movePos.MagSquared() > 0.01f) {
                m_positionModifier.x = m_movePos.x - H.x;
                m_positionModifier.z = m_movePos.z - H.z;
            }
        } else if (Playing(HoverAnim(set, 2))) {
            // If the node is still more than 250 units away (62500 is 250 squared), the state
            // starts again with a fresh direction. Otherwise the boss settles in HoverIdle.
            if (N.MagSquared() > 0.1f && (N - H).MagSquared() > 62500.0f) SetOrvanState(STATE_Hover, true);
            else SetOrvanState(STATE_HoverIdle);
            return;
        } else {
            SetOrvanState(STATE_HoverIdle);
            return;
        }
    }
    if (OnFloor()) {
        // Touching an actor does not count as landing, so the boss can pass over someone's head
        // without dropping out of the dash. A floor with no known entity behind it does count.
        CollisionData* ground = pMovementObject ? pMovementObject->floorContact.pCollisionData : nullptr;
        GameEntity* on = ground && ground->pProp ? dynamic_cast<GameEntity*>(static_cast<TZProp*>(ground->pProp)) : nullptr;
        if (!on || !on->IsActor()) {
            SetOrvanState(STATE_Land);
            return;
        }
    }
    if (pAIBrain && pAIBrain->Pressed(GIA_Melee)) {
        SetOrvanState(STATE_Melee);
        requestedState = -1;
    }
    if (pBrain && pBrain->Pressed(GIA_FirePrimary) && InvisibleAttackState() >= 0) {
        SetOrvanState((State)InvisibleAttackState());
        return;
    }
    if (requestedState == STATE_HoverFlinch) SetOrvanState(STATE_HoverFlinch);
}

void OrvanDrask::State_OrvanHoverIdle_Enter() {
    m_iMoveTypeOverride = 3;
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    // No blend after the forward dash's end clip or the charge's end clip, because both states
    // turn the yaw by half a turn on exit. Blending would show the old pose under the new yaw.
    if (d) Play(d->anims.pAttackIdle, Playing(HoverAnim(0, 2)) || Playing(Slot(d->ppChargeAnims, 2)) ? 0.0f : 0.1f);
    m_pauseToHover = 0.0f;
    m_positionModifier.y = m_stateStartPosition.y - GetPosition().y;
}
void OrvanDrask::State_OrvanHoverIdle_Exit() { m_pauseToHover = 0.0f; }
void OrvanDrask::State_OrvanHoverIdle_Update() {
    const OrvanDraskTemplateReflect* t = Data();
    if (!t) return;
    // The first match wins, so movement is considered only when no emote, request or attack
    // applies. A charge also needs the boss to be fully visible if it has a cloak.
    if (m_pEmoteAnim) {
        SetOrvanState(STATE_Emote);
    } else if (pBrain && pBrain->Pressed(GIA_Sprint) && (!pCloakingAbility || pCloakingAbility->m_state == CloakingAbility::Visible)) {
        SetOrvanState(STATE_Charge);
    } else if (requestedState == STATE_Gattling && t->iGattlingCount > 0) {
        SetOrvanState(STATE_Gattling);
    } else if (requestedState == STATE_HoverFlinch) {
        SetOrvanState(STATE_HoverFlinch);
    } else if (pAIBrain && pAIBrain->Pressed(GIA_Melee)) {
        SetOrvanState(STATE_Melee);
        requestedState = -1;
    } else if (pBrain && pBrain->Pressed(GIA_FirePrimary) && InvisibleAttackState() >= 0) {
        SetOrvanState((State)InvisibleAttackState());
    } else if (pBrain && pBrain->Pressed(GIA_FireSecondary) && SecondaryAttackState() >= 0) {
        SetOrvanState((State)SecondaryAttackState());
    } else if (pBrain && pBrain->Pressed(GIA_Jump) && t->iGrappleCount > 0) {
        SetOrvanState(STATE_Graple);
        requestedState = -1;
    } else {
        const QVVector3 H = GetPosition();
        QVVector3 P;
        const bool hasMove = ActionMovePos(P);
        // A dash aims along the level, so a goal more than 500 units higher goes to HoverUp, if
        // the template allows vertical moves.
        if (t->bMoveVertical && hasMove && P.y - H.y > 500.0f) {
            SetOrvanState(STATE_HoverUp);
            return;
        }
        // The pause is reset on entry, so the boss waits a little over 0.1 seconds between dashes
        // even when a destination is ready.
        m_pauseToHover += gUpdateTimeDelta;
        const QVVector3 N = ActionNodePos();
        if (((N.MagSquared() > 0.1f && (N - H).MagSquared() > 40000.0f) || hasMove) && m_pauseToHover > 0.1f)
            SetOrvanState(STATE_Hover);
    }
}

void OrvanDrask::State_OrvanLand_Enter() {
    JetPackSoundOff();
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->anims.pStrafeHover_Land, 0.0f);
    m_iMoveTypeOverride = 3;
    EnableBoosters(false);
}
void OrvanDrask::State_OrvanLand_Exit() {}
void OrvanDrask::State_OrvanLand_Update() {
    // This goes through the actor's SetState, not SetOrvanState, so landing hands control back to
    // the general actor states. Emote does the same when it ends on the floor.
    if (Finished()) SetState(ACTORSTATE_Idle);
}

void OrvanDrask::State_OrvanEmote_Enter() {
    if (OnFloor()) {
        m_iMoveTypeOverride = 0;
        m_positionModifier = QVVector3::zero;
    } else {
        m_iMoveTypeOverride = 3;
    }
    m_iRotateTypeOverride = 4;
    if (GameEntity* p = World::Find("32")) Actor::SetTargetYaw(Dir(p->GetPos() - GetPosition()));
    // Serves here as a "summon already handled" flag, not as a record of a hit.
    m_bHitActor = false;
    Play(m_pEmoteAnim, 0.15f);
}
void OrvanDrask::State_OrvanEmote_Exit() {
    m_bHitActor = false;
    // Idle, Move and HoverIdle enter Emote whenever this pointer is set, so leaving it set would
    // send the boss straight back here.
    m_pEmoteAnim = nullptr;
}
void OrvanDrask::State_OrvanEmote_Update() {
    // The summon is raised once, 0.85 seconds into the mine drop clip. The flag is set even when
    // the template has no summon event, so it is not tried again during this emote.
    if (m_pSubSM->fTimeInState > 0.85f && !m_bHitActor && m_pEmoteAnim && pAnimator && pAnimator->pAnimScr &&
        Playing(m_pEmoteAnim)) {
        const char* name = m_pEmoteAnim->pName;
        const OrvanDraskTemplateReflect* t = Data();
        const SummonData* s = t ? OrvanDrask_Entry(t->pSummon, t->iSummonCount, 0) : nullptr;
        if (name && QVString_CaseCompare(name, "Attack_MineDrop") == 0) {
            if (s && s->pSummonEventName) {
                GenerateEvent(s->pSummonEventName);
                OSReport("OrvanDrask: %s %d summons (%s)\n", QVProp_TypeName(this),
                         uniqueID, s->pSummonEventName);
            }
            m_bHitActor = true;
        }
    }
    if (Finished()) {
        if (OnFloor()) SetState(ACTORSTATE_Idle);
        else SetOrvanState(STATE_HoverIdle);
    } else if (requestedState == STATE_HoverFlinch) {
        SetOrvanState(STATE_HoverFlinch);
    }
}

void OrvanDrask::State_OrvanFall_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    const OrvanDraskTemplateReflect* t = Data();
    if (GameEntity* p = World::Find("33")) {
        QVVector3 U = p->GetPos() - GetPosition();
        const float L = U.Normalize();
        Actor::SetTargetYaw(U);
        if (t && !t->bStraightFall) {
            // A random share of the distance, held between 600 and 1100 units: a draw of 3000
            // becomes 1100 and one of 200 becomes 600. The guard skips the draw when the distance
            // is 0.
            const float r = std::clamp(L > 0.0f ? QVRand_Float(&gViewSeed, 0.0f, L) : 0.0f, 600.0f, 1100.0f);
            m_positionModifier.x = U.x * r;
            m_positionModifier.z = U.z * r;
        }
    }
    m_amountDamage = 0.0f;
    // Set for the length of the fall and cleared in the exit method, so it is removed whichever
    // state comes next.
    m_stateFlagsOff |= kFlag40000;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(Slot(d->ppFallAnims, 0));
    EnableBoosters(false);
}
void OrvanDrask::State_OrvanFall_Exit() { m_stateFlagsOff &= ~kFlag40000; }
void OrvanDrask::State_OrvanFall_Update() {
    const OrvanDraskTemplateReflect* t = Data();
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!t || !d) return;
    QVAnim* fall[3] = {Slot(d->ppFallAnims, 0), Slot(d->ppFallAnims, 1), Slot(d->ppFallAnims, 2)};
    if (OnFloor() && !Playing(fall[2]) && !t->bStraightFall) {
        if (t->bCrashLand) SpawnShockWave(0.5f, 5000.0f, 100000.0f, 0.0f, true);
        CollisionData* ground = pMovementObject ? pMovementObject->GetGroundGamePhysicsActor() : nullptr;
        // The landing clip starts when there is no ground body, or when the one found is kinematic
        // or frozen. On a body that can still move the boss keeps its fall clip.
        if (!ground || ground->IsKinematic() || ground->bIsFrozen) Play(fall[2]);
    }
    if (Finished()) {
        if (Playing(fall[2])) {
            SetOrvanState(STATE_Stunned);
            return;
        }
        bool loop = true;
        // A straight fall goes by clip ends, not floor contact. When clip 0 ends the offset is set
        // and clip 1 plays, when clip 1 ends the offset is cleared and clip 2 plays, and when clip
        // 2 ends the boss is stunned.
        if (t->bStraightFall && !Playing(fall[0])) {
            m_iMoveTypeOverride = 4;
            m_positionModifier = QVVector3::zero;
            Play(fall[2]);
            loop = false;
        } else if (t->bStraightFall) {
            m_iRotateTypeOverride = 0;
            if (GameEntity* p = World::Find("33")) {
                QVVector3 U = Flat(p->GetPos() - GetPosition());
                const float L = U.Normalize();
                // Aims for a point 900 units short of the entity: from 2000 units away the offset
                // is 1100. The height is then fixed at 50, whatever the two heights are.
                m_positionModifier = U * (L - 900.0f);
                m_positionModifier.y = 50.0f;
            }
        }
        if (loop) Play(fall[1], 0.0f);
    }
    if (m_pSubSM->fTimeInState > 1.0f && Playing(fall[1]))
        if (GameEntity* p = World::Find("33")) Actor::SetTargetYaw(Dir(p->GetPos() - GetPosition()));
}

void OrvanDrask::State_OrvanShockLaunch_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 0;
    if (pMovementObject) pMovementObject->Jump();
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pShockWaveLaunchAnim);
    EnableBoosters(true);
}
void OrvanDrask::State_OrvanShockLaunch_Exit() {}
void OrvanDrask::State_OrvanShockLaunch_Update() {
    if (pMovementObject) pMovementObject->Jump();
    if (Finished()) SetOrvanState(STATE_HoverIdle);
}

void OrvanDrask::State_OrvanHoverUp_Enter() {
    m_iMoveTypeOverride = m_iRotateTypeOverride = 0;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pHoverUpAnim);
    m_positionModifier = QVVector3::zero;
}
void OrvanDrask::State_OrvanHoverUp_Exit() {
    // HoverIdle works out its height offset from this position on entry, so it is moved to the
    // height just reached. Otherwise the climb could be undone.
    m_stateStartPosition = GetPosition();
    m_positionModifier = QVVector3::zero;
}
void OrvanDrask::State_OrvanHoverUp_Update() {
    QVVector3 P;
    if (!ActionMovePos(P)) {
        SetOrvanState(STATE_HoverIdle);
        return;
    }
    const QVVector3 N = ActionNodePos();
    const QVVector3 T = N.MagSquared() > 0.1f ? N : P;
    const QVVector3 H = GetPosition();
    const float step = 800.0f * gUpdateTimeDelta;
    // Climbs at 800 units per second until less than one step remains: with a 0.05 second update
    // the step is 40 units. The step > 0 test also protects the 1 / gUpdateTimeDelta below from a
    // zero-length update.
    if ((T - H).MagSquared() > step * step && step > 0.0f) {
        const QVVector3 s = Dir(T - H) * step;
        if (pMovementObject) pMovementObject->Move(s, false);
        vVelocity = s * (1.0f / gUpdateTimeDelta);
    } else {
        SetOrvanState(STATE_HoverIdle);
    }
}

void OrvanDrask::State_OrvanHoverFlinch_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    // HoverIdle enters this state when it sees the request, so it has to be cleared here or the
    // flinch would repeat.
    requestedState = -1;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->anims.pFlinchBack);
    Actor::SetTargetYaw(hitDirection);
}
void OrvanDrask::State_OrvanHoverFlinch_Exit() {}
void OrvanDrask::State_OrvanHoverFlinch_Update() {
    if (Finished()) SetOrvanState(STATE_HoverIdle);
}

// ---- stomp, shock, charge, guns ---------------------------------------------------------

void OrvanDrask::State_OrvanMelee_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    SetMeleeWeapon(ItemType_AnyMelee);
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pMeleeAnim);
    m_stateFlagsOff |= kFlag40000;
}
void OrvanDrask::State_OrvanMelee_Exit() {
    m_stateFlagsOff &= ~(kFlag20000 | kFlag40000);
    SetItemOn(this, false);
    SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
    // The Enable event hides this sub-object and Disable shows it again. Showing it here too
    // covers a stomp that is left between those two events.
    if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, true, 0xF);
    Turret(this, false, 0);
}
void OrvanDrask::State_OrvanMelee_Update() {
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    // Runs before the movement code below because its events set m_iMoveTypeOverride and
    // m_groundSlamDir, which the same update goes on to use.
    UpdateMeleeEvents();
    SetTargetYaw();
    WarnTarget(true);
    if (pMovementObject) pMovementObject->Jump();
    if (Finished() && d) {
        if (Playing(d->pMeleeTakeOffAnim)) {
            SetOrvanState(STATE_HoverIdle);
            return;
        }
        // After the stomp clip, a boss on the floor plays the take-off clip before it hovers
        // again, while one still in the air goes straight to HoverIdle.
        if (Playing(d->pMeleeAnim)) {
            if (!OnFloor()) {
                SetOrvanState(STATE_HoverIdle);
                return;
            }
            m_iMoveTypeOverride = 3;
            Play(d->pMeleeTakeOffAnim, 0.0f);
            return;
        }
        m_iRotateTypeOverride = 0;
        Play(d->pMeleeAnim);
    }
    // Move type 0 is set by the Hold event and lasts until Disable changes it. In between, the
    // boss is carried along the slam vector, which is a speed per second and so is scaled by the
    // update time.
    if (m_iMoveTypeOverride == 0) {
        if (pMovementObject) pMovementObject->Move(m_groundSlamDir * gUpdateTimeDelta, false);
        vVelocity = m_groundSlamDir;
    }
    if (pAnimator && pAnimator->GetEventState(32)) {
        const OrvanDraskTemplateReflect* t = Data();
        const ArielStomp* a = t ? OrvanDrask_Entry(t->pStomp, t->iStompCount, 0) : nullptr;
        AttachedItem* item = GetActiveItem();
        // The wave takes its damage from the active item, or 20 with no item. Its time, size and
        // knockback come from the first stomp entry, and without one there is no wave.
        const float damage = item ? item->GetDamageAmount() : 20.0f;
        if (a) SpawnShockWave(a->shockWaveTime, a->shockWaveSize, damage, a->knockBackForce, false);
        m_iRotateTypeOverride = 0;
    }
}

void OrvanDrask::UpdateMeleeEvents() {
    if (!pAnimator) return;
    GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr;
    if (pAnimator->GetEventState("Enable")) {
        SetWeaponDamageEnable(activeItem, true, 1.0f, 0, 0, nullptr);
        SetItemOn(this, true);
        if (target) {
            const QVVector3 tp = target->GetPos();
            QVVector3 dir = tp - GetPosition();
            const float L = dir.Normalize();
            if (RangedMeleeWeapon* arm = Arm(this)) arm->SetTarget(tp, 2.4f * (400.0f + L));
            // The slam speed grows with distance: a target 620 units away gives 6 * (620 - 120) =
            // 3000 units per second along the line to it. The next line adds a steady downward
            // pull of 600.
            m_groundSlamDir = dir * (6.0f * (L - 120.0f));
            m_groundSlamDir.y -= 600.0f;
        }
        if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, false, 0xF);
        Turret(this, true, 6);
        if (target) TurretAim(this, target->GetPos() + QVVector3(0.0f, 100.0f, 0.0f));
    } else if (pAnimator->GetEventState("Disable")) {
        SetItemOn(this, false);
        SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
        if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, true, 0xF);
        Turret(this, false, 0);
        m_iMoveTypeOverride = 4;
    } else if (pAnimator->GetEventState("Hold")) {
        m_iMoveTypeOverride = 0;
        if (RangedMeleeWeapon* arm = Arm(this)) arm->HoldTarget(nullptr);
    }
}

void OrvanDrask::State_OrvanShock_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 0;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pShockWaveAnim);
    m_bHitActor = false;
}
void OrvanDrask::State_OrvanShock_Exit() { m_bHitActor = false; }
void OrvanDrask::State_OrvanShock_Update() {
    // One wave per visit, half a second in, with m_bHitActor as the "already done" flag. It needs
    // both template entries: time and knockback come from the stomp, radius and damage from the
    // ground shock.
    if (m_pSubSM->fTimeInState > 0.5f && !m_bHitActor) {
        const OrvanDraskTemplateReflect* t = Data();
        const ArielStomp* a = t ? OrvanDrask_Entry(t->pStomp, t->iStompCount, 0) : nullptr;
        const Shock* s = t ? OrvanDrask_Entry(t->pGroundShockWave, t->iGroundShockWaveCount, 0) : nullptr;
        if (a && s) SpawnShockWave(a->shockWaveTime, s->radius, s->damage, a->knockBackForce, false);
        m_bHitActor = true;
    }
    if (Finished()) SetOrvanState(STATE_ShockLaunch);
}

void OrvanDrask::State_OrvanCharge_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    m_stateFlagsOff |= kFlag20000 | kFlag40000;
    SetTargetYaw();
    ActivateWeapon(ItemLocation_Slot6);
    SetWeaponDamageEnable(activeItem, true, 1.0f, 0, 0, nullptr);
    // Widened for the charge only; the exit method sets it back to 0.
    m_AttackSystem_fCollisionRadiusMultiplier = 10.0f;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(Slot(d->ppChargeAnims, 0));
}
void OrvanDrask::State_OrvanCharge_Exit() {
    m_AttackSystem_fCollisionRadiusMultiplier = 0.0f;
    SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
    m_stateFlagsOff &= ~(kFlag20000 | kFlag40000);
    const QVVector3 back = GetFacing() * -1.0f;
    SetYaw(back);
    Actor::SetTargetYaw(back);
}
void OrvanDrask::State_OrvanCharge_Update() {
    WarnTarget(true);
    if (pMovementObject) pMovementObject->Jump();
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!d || !Finished()) return;
    QVAnim* c[3] = {Slot(d->ppChargeAnims, 0), Slot(d->ppChargeAnims, 1), Slot(d->ppChargeAnims, 2)};
    if (Playing(c[0])) {
        Play(c[1]);
    } else if (Playing(c[1])) {
        GameEntity* t = pBrain ? pBrain->GetTarget() : nullptr;
        // The loop clip repeats while the target is level with the boss or ahead of it. Once the
        // boss has flown past (a negative product), or there is no target, the end clip plays.
        Play(t && GetFacing().Dot(t->GetPos() - GetPosition()) >= 0.0f ? c[1] : c[2]);
    } else {
        SetOrvanState(STATE_HoverIdle);
    }
}

void OrvanDrask::State_OrvanGattling_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    SetTargetYaw();
    SetPrimaryWeapon(ItemType_AnyProjectile);
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pGattlingStart);
    if (pTurretAbility) pTurretAbility->SetControlStatus(true);
}
void OrvanDrask::State_OrvanGattling_Exit() {
    if (pTurretAbility) pTurretAbility->SetControlStatus(false);
}
void OrvanDrask::State_OrvanGattling_Update() {
    if (pMovementObject) pMovementObject->Jump();
    SetTargetYaw();
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!d) return;
    if (Finished()) {
        // Without an end clip the state leaves as soon as a clip finishes, because playing a null
        // clip would change nothing and the boss would never get out.
        if (Playing(d->pGattlingEnd) || !d->pGattlingEnd) {
            SetOrvanState(STATE_HoverIdle);
            return;
        }
        if (Playing(d->pGattlingStart)) Play(d->pGattlingLoop);
        else if (!pBrain || !pBrain->Pressed(GIA_FirePrimary)) Play(d->pGattlingEnd);
    }
    // Shots are fired during the loop clip only, so none leave during the start or end clips. The
    // fire press is checked only when a clip has finished, so letting go does not cut a loop
    // short.
    if (Playing(d->pGattlingLoop)) {
        UpdateWeapons(false, false, true, false);
        WarnTarget(false);
    }
}

void OrvanDrask::State_OrvanMissile_Enter() {
    const OrvanDraskTemplateReflect* t = Data();
    m_iMoveTypeOverride = t && t->bStraightFall ? 0 : 3;
    m_iRotateTypeOverride = 4;
    SetSecondaryWeapon(ItemType_AnySecondary);
    // Refilled on entry, so an earlier volley cannot leave this one short.
    if (AttachedItem* i = GetActiveItem()) i->Refill();
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(Slot(d->ppMissileAnims, 0));
}
void OrvanDrask::State_OrvanMissile_Exit() { m_bHitActor = false; }
void OrvanDrask::State_OrvanMissile_Update() {
    SetTargetYaw();
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    AttachedItem* item = GetActiveItem();
    if (d && Playing(Slot(d->ppMissileAnims, 1)) && item) UpdateWeapons(true, false, true, false);
    if (d && Finished()) {
        // Clip 1 is the firing clip and repeats until the item is missing, empty or reloading, and
        // then clip 2 closes the attack. If there is no clip 2, the state ends after a firing clip
        // finishes.
        if (Playing(Slot(d->ppMissileAnims, 0))) Play(Slot(d->ppMissileAnims, 1));
        else if (Playing(Slot(d->ppMissileAnims, 2)) || !Slot(d->ppMissileAnims, 2)) {
            SetOrvanState(STATE_HoverIdle);
            return;
        } else if (!item || item->IsEmpty() || item->IsReloading()) Play(Slot(d->ppMissileAnims, 2));
        else Play(Slot(d->ppMissileAnims, 1));
    }
    if (requestedState == STATE_HoverFlinch) SetOrvanState(STATE_HoverFlinch);
}

void OrvanDrask::State_OrvanMissileShower_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    SetPrimaryWeapon(ItemType_Pistol);
    if (AttachedItem* i = GetActiveItem()) i->Refill();
    m_bFireMissiles = false;
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pMissileShower);
}
void OrvanDrask::State_OrvanMissileShower_Exit() { m_bHitActor = false; }
void OrvanDrask::State_OrvanMissileShower_Update() {
    SetTargetYaw();
    WarnTarget(true);
    // Event 12 switches firing on, and the flag stays set for the rest of the state, so missiles
    // keep coming after the event has passed. Entry clears it, so a new shower waits for its own
    // event.
    if (pAnimator && pAnimator->GetEventState(12)) m_bFireMissiles = true;
    if (m_bFireMissiles && GetActiveItem()) UpdateWeapons(true, false, true, false);
    if (Finished()) SetOrvanState(STATE_HoverIdle);
}
