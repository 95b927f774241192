// Hit reactions: the flinch (an animation chosen from the requested reaction,
// the side of the hit and the weapon, a window in which a player cannot be
// flinched again, then the hand-over to the stunned, sliced or idle states),
// the stab flinch (the victim held at a fixed distance while its attacker
// holds the stab, hurt over time) and the scripted emote.
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"

namespace {

enum { kEventStun = 26 };  // index of "Stun" in Actor::pAnimScriptEventNames

// The first override of the template whose damage set holds the type
// replaces the reaction; only the blade-to-physical types are looked up.
unsigned int OverriddenReaction(const ActorTemplateReflect* t, unsigned int reaction, unsigned int damageType) {
    if (!t || damageType < DamageType_Blade || damageType > DamageType_Physical) return reaction;
    for (int i = 0; i < t->iFlinchAnimationOverrideCount; i++) {
        const FlinchAnimationOverride& o = t->pFlinchAnimationOverride[i];
        if (o.iDamageTypes & (1u << damageType)) return (unsigned int)o.iFlinchType;
    }
    return reaction;
}

// The reaction as the side of the hit turns it: from behind everything
// becomes a forward flinch (a large one stays large) unless the force system
// marked its push as a rear one; from the front the sideways, downward, wall,
// push-end and shock reactions stay and the rest become a backward flinch.
unsigned int ReactionForSide(unsigned int r, bool rear, bool forceRear) {
    const bool large = r == FR_LargeBack || r == FR_LargeForward;
    if (rear) {
        if (large) return FR_LargeForward;
        return forceRear ? r : (unsigned int)FR_Forward;
    }
    if (large) return FR_LargeBack;
    switch (r) {
        case FR_Left: case FR_Right: case FR_Down: case FR_WallCollision: case FR_ForcePushEnd: case FR_Shock:
            return r;
        default:
            return FR_Back;
    }
}

}  // namespace

// Flinch.

void Actor::State_Flinch_Enter() {
    m_numFlinches++;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const ActorAnims& an = GroundAnims(this);
    Actor* mount = GetMount();
    const bool trispindle =
        HasAbility2(AA2_TrispindleMekkan, true) || (mount && mount->HasAbility2(AA2_TrispindleMekkan, true));
    if (t && t->bSnapActorTowardsDamageSource && hitDirection.MagSquared() > 0.01f && !trispindle)
        SetYaw(m_bRearAttack ? hitDirection : -hitDirection);

    bool large = false;
    if (eLastFlinchReaction != FR_None) {
        unsigned int r = OverriddenReaction(t, eLastFlinchReaction, lastDamageType);
        r = ReactionForSide(r, m_bRearAttack, m_ForceSystem_bRearAttack);
        QVAnim* anim = nullptr;
        float blend = 0.0f;
        const bool pushPull = HasAbility(AA_ForcePushPull);
        switch (r) {
            case FR_Forward: anim = an.pFlinchForward; break;
            case FR_Back: anim = an.pFlinchBack; break;
            case FR_Left: anim = an.pFlinchLeft; break;
            case FR_Right: anim = an.pFlinchRight; break;
            case FR_Down: anim = an.pFlinchDown; break;
            case FR_LargeBack: anim = an.pFlinchLargeBack, large = true; break;
            case FR_LargeForward: anim = an.pFlinchLargeForward, large = true; break;
            case FR_WallCollision: anim = pushPull ? an.pForceFlinchWallBack : nullptr; break;
            case FR_ForcePushEnd:
                if (pushPull) anim = m_ForceSystem_bRearAttack ? an.pForcePullEnd : an.pForcePushEnd;
                m_ForceSystem_bRearAttack = false;
                blend = 0.1f;
                break;
            case FR_KnockdownForward: anim = an.pFlinchKnockdownForward, blend = 0.1f, large = true; break;
            case FR_KnockdownBackward: anim = an.pFlinchKnockdownBackward, blend = 0.1f, large = true; break;
            case FR_Shock: anim = an.pFlinchShock, blend = 0.1f; break;
            default: break;
        }
        GroundPlay(this, anim, 1.0f, blend);
        eLastFlinchReaction = FR_None;
    } else if (!m_bHitByWeaponProjectile) {
        // No reaction asked: the direction of the hit chooses.
        const QVVector3 facing = GetFacing();
        const QVVector3 side = pLocalToWorld ? pLocalToWorld->XAxis3() : QVVector3::zero;
        const float a = hitDirection.Dot(facing), b = hitDirection.Dot(side);
        QVAnim* anim = std::fabs(a) >= std::fabs(b) ? (a < 0.0f ? an.pFlinchBack : an.pFlinchForward)
                                                    : (b < 0.0f ? an.pFlinchLeft : an.pFlinchRight);
        GroundPlay(this, anim, 1.0f, 0.0f);
    } else {
        // Blaster bolts alternate two flinches.
        const int next = pFlinchAbility ? pFlinchAbility->iCurrentFlinchAnimation : 0;
        QVAnim* anim = m_bRearAttack ? (next == 0 ? an.pFlinchBlaster2_Forward : an.pFlinchBlaster1_Forward)
                                     : (next == 0 ? an.pFlinchBlaster2_Backward : an.pFlinchBlaster1_Backward);
        GroundPlay(this, anim, 1.0f, 0.0f);
        if (pFlinchAbility) pFlinchAbility->iCurrentFlinchAnimation = next == 0 ? 1 : 0;
    }

    // A ready shield carried against a wall is knocked.
    if (BlasterShield* shield = dynamic_cast<BlasterShield*>(GetShield()))
        if (shield->IsReady() && pMovementObject && (pMovementObject->flags & MOVE_AgainstWall)) shield->SetState(5, false);
    if (pPlayerInfo && t) {
        m_fCurrentFlinchTimeWindow = large ? t->fLargeFlinchTimeWindow : t->fNormalFlinchTimeWindow;
        m_eFlinchType = large ? 1 : 0;
        const QVAnim* playing = GroundCurrentAnim(this);
        const float frames = playing ? (float)playing->totalFrames : 0.0f;
        m_fCurrentFlinchTime = m_fFlinchTimer = m_fCurrentFlinchTimeWindow + frames / 30.0f;
    }
    AttackSystem_ReduceCombo(2);
    if (an.pFlinchLargeBack && GroundCurrentAnim(this) == an.pFlinchLargeBack && pMovementObject)
        pMovementObject->flags |= MOVE_Flinching;
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
}

void Actor::State_Flinch_Exit() {
    bAttackSystem_ReadyToStun = false;
    if (pMovementObject) pMovementObject->flags &= ~(unsigned int)MOVE_Flinching;
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, true);
}

void Actor::State_Flinch_Update() {
    // A large back flinch may carry the actor over an edge.
    if (pMovementObject && (pMovementObject->flags & MOVE_Flinching)) {
        if (fAnimationPosition < 0.9f) {
            if (CheckForEdgeGrabFallTransition(true)) return;
        } else {
            pMovementObject->flags &= ~(unsigned int)MOVE_Flinching;
        }
    }
    if (GroundAnimFinished(this)) {
        // The reaction to a fresh cut plays once before the actor moves on.
        QVAnim* reaction = m_SliceableSystem_ReactionAnimationPlayed ? nullptr : SliceSystem_CheckForReactionAnimation(this);
        QVAnim* sliced = reaction ? nullptr : SliceSystem_AnyPieceSlicedOff();
        if (reaction) {
            GroundPlay(this, reaction, 1.0f, 0.1f);
            m_SliceableSystem_ReactionAnimationPlayed = true;
        } else if (sliced) {
            GroundPlay(this, sliced, 1.0f, 0.1f);
            SetState(ACTORSTATE_Sliced);
        } else if (pMovementObject && (pMovementObject->flags & MOVE_OnFloor)) {
            SetState(ACTORSTATE_Idle);
        } else {
            SetState_IdleWalkRunJumpAttackFall();
        }
        return;
    }
    // Readiness to be stunned becomes the stun at the animation's stun event.
    if (bAttackSystem_ReadyToStun) {
        if (!HasAbility(AA_Stun)) {
            bAttackSystem_ReadyToStun = false;
        } else if (pAnimator && pAnimator->GetEventState(kEventStun)) {
            bAttackSystem_ReadyToStun = false;
            SetState(ACTORSTATE_Stunned);
            return;
        }
    }
    // A player holding the blade through the first moments of a boss's
    // lightning turns it back into a ball and shocks the caster.
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && (t->forcePowers.ability & FP_LightningBall) && pBrain && pBrain->Held(GIA_Melee) &&
        lastDamageType == DamageType_Electricity && gb.bBossFight) {
        const float maxTime = t->forcePowers.pLightningBall && t->forcePowers.iLightningBallCount > 0
                                  ? t->forcePowers.pLightningBall[0].maxTime
                                  : 0.5f;
        if (pSM->fTimeInState <= maxTime) {
            SetState(ACTORSTATE_LightningBall);
            if (m_hLastActorToDamageThisActor.IsValid()) {
                MsgDamage msg(DamageType_EMP, this, nullptr, this);
                msg.iAttackFlags = AttackActionFlags_HeavyAttack;
                msg.eFlinchReaction = FR_Shock;
                msg.bAlwaysTakeDamage = true;
                msg.SetDamageAmount(0.0f);
                m_hLastActorToDamageThisActor.pActor->Message(&msg);
            }
        }
    }
}

// Stab flinch.

void Actor::State_StabFlinch_Enter() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    const ActorAnims& an = GroundAnims(this);
    if (pFlinchAbility) {
        pFlinchAbility->iCurrentForwardStabAnimationIndex = 0;
        pFlinchAbility->fAttackSystem_CurrentAttackTime = t ? t->fStabAttack_MaxTime : -1.0f;
    }
    GroundPlay(this, bAttackSystem_ForwardStabReaction ? an.pForwardStabFlinchStart : an.pBackwardStabFlinchStart,
               1.0f, 0.0f);
    if (m_hLastActorToDamageThisActor.IsValid()) m_hLastActorToDamageThisActor.pActor->bLockRotationMovement = true;
}

void Actor::State_StabFlinch_Exit() {
    if (m_hLastActorToDamageThisActor.IsValid()) m_hLastActorToDamageThisActor.pActor->bLockRotationMovement = false;
}

void Actor::State_StabFlinch_Update() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    const ActorAnims& an = GroundAnims(this);
    const float dt = gUpdateTimeDelta;
    Actor* attacker = m_hLastActorToDamageThisActor.IsValid() ? m_hLastActorToDamageThisActor.pActor : nullptr;
    const bool holding = attacker && attacker->bAttackSystem_HoldCurrentAttackState;

    // Held at the lock distance from the attacker while it holds the stab.
    if (holding && t && pMovementObject) {
        const QVVector3 pos = pMovementObject->GetPosition();
        const QVVector3 d = attacker->GetPosition() - pos;
        const float dist = std::sqrt(d.MagSquared());
        if (dist > 1e-4f) {
            const QVVector3 dir = d * (1.0f / dist);
            if (dist < t->fStabAttack_LockDistance * 100.0f)
                pMovementObject->Teleport(pos + dir * (-1200.0f * dt), 0x1ff);
            else if (dist > (t->fStabAttack_LockDistance + 0.1f) * 100.0f)
                pMovementObject->Teleport(pos + dir * (1200.0f * dt), 0x1ff);
        }
    }

    // Start, hold (for as long as the attacker holds, whoever it is), end.
    bool over = false;
    if (GroundAnimFinished(this)) {
        if (!pFlinchAbility) {
            over = true;
        } else {
            int& stage = pFlinchAbility->iCurrentForwardStabAnimationIndex;
            stage++;
            if (holding && stage > 1) stage = 1;
            const bool forward = bAttackSystem_ForwardStabReaction;
            if (stage == 1)
                GroundPlay(this, forward ? an.pForwardStabFlinchHold : an.pBackwardStabFlinchHold, 1.0f, 0.1f);
            else if (stage == 2)
                GroundPlay(this, forward ? an.pForwardStabFlinchEnd : an.pBackwardStabFlinchEnd, 1.0f, 0.1f);
            else
                over = true;
        }
    }

    // Hurt at each tick.
    if (t && pFlinchAbility && m_health > 0.0f && t->fStabAttack_MaxTime != -1.0f &&
        t->fStabAttack_DamageOverTime != 0.0f) {
        float& timer = pFlinchAbility->fAttackSystem_CurrentAttackTime;
        timer -= dt;
        if (timer < 0.0f) {
            timer = t->fStabAttack_MaxTime;
            AlterHealth(-t->fStabAttack_DamageOverTime, DamageType_Blade);
        }
    }

    if (!over) return;
    if (m_health <= 0.0f && !TestStateFlagsAny(ASF_Dead)) SetState(ACTORSTATE_Death);
    else if (SliceSystem_AnyPieceSlicedOff()) SetState(ACTORSTATE_Sliced);
    else SetState(ACTORSTATE_Idle);
}

// Emotes.

void Actor::SetStateEmote(const char* name, GameEntity*, float duration) {
    fEmoteDuration = duration;
    m_pEmoteAnim = pAnimator && name ? pAnimator->FindAnim(name) : nullptr;
    // Starts at once where the state allows it, else when the actor's update reaches such a state.
    UpdateEmote();
}

void Actor::AIEmote(const char* name, GameEntity* target, float duration) { SetStateEmote(name, target, duration); }

void Actor::State_Emote_Update() {
    if (pBrain)
        if (GameEntity* target = pBrain->GetTarget()) {
            const QVVector3 d = target->GetPos() - GetPos();
            const float l2 = d.MagSquared();
            if (l2 > 1e-8f) pBrain->SetAbsoluteDirection(d * (1.0f / std::sqrt(l2)));
        }
    if (!GroundAnimFinished(this)) return;
    const QVAnim* playing = GroundCurrentAnim(this);
    const bool looping = playing && playing->cycleType == 1;
    if (looping && pSM->fTimeInState < fEmoteDuration) return;
    SetState(pSM->iLastState == ACTORSTATE_Sliced ? ACTORSTATE_Sliced : ACTORSTATE_Idle);
}
