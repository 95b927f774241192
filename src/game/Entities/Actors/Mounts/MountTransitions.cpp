// What each kind of mount checks every frame while it is driven: the heavy
// robot throwing its rider when it dies, the hover platform's lean and its
// jump off, the flying robot's wild fire and steered head, and the rolling
// robot's charge and roll; and the hover platform's driver enter and exit.
#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Mounts/ActorRiding.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/GameUser/GameInput.h"
#include "game/Reflection/ReflectTables.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "qv/scene/QVProp.h"

namespace {

constexpr int kDamageType_Blade = 1;
// The wild fire's hit: more than any flying robot's health.
constexpr float kWildFireDamage = 100000.0f;
// How far behind itself a rider jumps off a hover platform.
constexpr float kGlydDismountDistance = 100.0f;
// How far ahead the flying robot's head looks, and how far down.
constexpr float kHeadLookDistance = 10000.0f;
constexpr float kHeadLookDown = -0.2f;
// The position the rolling robot's charge animation starts again from.
constexpr float kChargeLoopPos = 0.8f;
// How long an AI rider holds the charge before letting it go.
constexpr float kAIChargeHold = 0.5f;

// Without a checkpoint manager or an active checkpoint the rider counts as free to get off.
bool LockedToMount() {
    ProgressCheckPointManager* checkpoints = ProgressCheckPointManager::Get();
    const ProgressCheckPoint* cp = checkpoints ? checkpoints->GetActive() : nullptr;
    return cp && cp->LocksToMount();
}

QVAnimScript* ScriptOf(Actor* a) { return a->pAnimator ? a->pAnimator->pAnimScr : nullptr; }

// The rolling robot the rider drives: its ability, when the mount (or what
// the mount itself rides) is one.
BastionMekkanAbility* RollingRobot(Actor* mount) {
    if (!mount) return nullptr;
    // The kind is judged by what the mount itself rides, if anything, but the ability returned
    // belongs to the mount passed in. It can be null even when the kind matches.
    const Actor* kind = mount->GetMount() ? mount->GetMount() : mount;
    const ActorTemplateReflect* t = kind->GetTemplateReflect();
    if (!t || !(t->defaultAbilities & AA_BastionMekkan)) return nullptr;
    return mount->pBastionMekkanAbility;
}

QVAnim* DriverAnim(Actor* a, ActorDriverFlags flag) {
    const ActorDescriptor* d = a->Descriptor();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    // The flag is an index, so it has to be below the template's count: with a count of 5, flags 0
    // to 4 are accepted. Null means there is no such animation.
    if (!d || !d->m_pDriverAnims || !t || t->iDriverAnimsCount <= 0 || flag >= t->pDriverAnims[0].count) return nullptr;
    return d->m_pDriverAnims[flag];
}

// The prompt that tells a player the rolling robot's charge is full.
void ShowChargedPrompt(Actor* rider, Actor* mount) {
    ButtonInfo info = RiderPromptInfo(rider, mount);
    info.activeButtons[RiderPromptButton(rider, CB_SquareOrX)] = 1;
    ShowRiderPrompt(rider, &info);
    OSReport("Actor: %s %d has charged %s %d full\n", QVProp_TypeName(rider), rider->uniqueID, QVProp_TypeName(mount),
             mount->uniqueID);
}

}  // namespace

bool Actor::JWMekkanTransition() {
    Actor* mount = GetMount();
    // A missing mount is treated like a living one: the state stays and driving goes on.
    if (!mount || mount->GetHealth() > 0.0f) return false;
    SetState(ACTORSTATE_FallFromActorLand);
    return true;
}

bool Actor::HarrierTransition() {
    Actor* mount = GetMount();
    if (mount) {
        mount->SetOverrideWeaponRate();
        mount->UpdateWeapons(true, false, true, false);
        const ActorTemplateReflect* t = mount->GetTemplateReflect();
        // Seconds the rider may stay in its current state before the mount is destroyed, 5 when
        // the mount has no template.
        const float wildFire = t ? t->wildFireTimer : 5.0f;
        if (pSM->fTimeInState > wildFire && mount->pHeadLookAtAbility) {
            MsgDamage hit(kDamageType_Blade, this, nullptr, this);
            hit.SetDamageAmount(kWildFireDamage);
            hit.pAttackStateName = "DeathStab";
            // HarrierEnter does not clear the mount's invulnerable flag, so the hit itself asks to
            // be let through.
            hit.bInvulnerabilityOverride = true;
            hit.bAlwaysTakeDamage = true;
            hit.fExplosionForce = -1.0f;
            hit.iMekkanType = -1;
            mount->Message(&hit);
        }
        // Tested after the wild-fire hit, so a mount that it kills at once drops its rider in the
        // same frame.
        if (mount->GetHealth() <= 0.0f) {
            if (HeadLookAtAbility* head = mount->pHeadLookAtAbility) {
                // The head holds a pointer into this rider, set further down. It has to be cleared
                // before the rider leaves, or the head would keep following the rider's field.
                head->m_pvTargetPositionOverride = nullptr;
                head->m_Enabled = true;
            }
            SetState(ACTORSTATE_FallFromActorLand);
            return true;
        }
    }
    if (!mount || !mount->pHeadLookAtAbility) return false;
    QVVector3 d;
    AttackSystem_GetMovementDirection(d, false);
    // A stick length of 0.1 or less counts as no steering, and the head then looks where the rider
    // faces.
    if (d.Dot(d) <= 0.01f) d = GetFacing();
    d.y = kHeadLookDown;
    // The height part was replaced by -0.2, so for a level direction of length 1 the point lies
    // 10000 units ahead of the chest and 2000 below it.
    vHeadLookAtPosition = GetChestPos() + d * kHeadLookDistance;
    // Stores the address, not a copy, so rewriting the field each frame is enough to steer the
    // head.
    mount->pHeadLookAtAbility->m_pvTargetPositionOverride = &vHeadLookAtPosition;
    mount->pHeadLookAtAbility->m_Enabled = true;
    return false;
}

bool Actor::TumbleRushTransition() {
    const ActorAnims& an = GroundAnims(this);
    // Nothing below may start another animation until the landing on the robot has played out.
    if (an.pRQ_JumpLand && GroundCurrentAnim(this) == an.pRQ_JumpLand && !GroundAnimFinished(this)) return false;
    Actor* mount = GetMount();
    BastionMekkanAbility* robot = RollingRobot(mount);
    if (!robot || !pBrain) return false;
    IBrain* brain = pBrain;
    const bool playerBrain = brain->IsPlayerBrain();

    // Holding melee starts the charge, and bSuperCharge keeps this branch running after the button
    // is let go. While it runs, the riding animations and the dismount check below are skipped.
    if (brain->PeekPressed(GIA_Melee) || robot->bSuperCharge) {
        const int shakes = BastionMekkanAbility::SHAKES_TO_CHARGE;
        // A frame adds at most one shake, and counting stops at the limit, so the prompt is shown
        // once, on the shake that reaches it.
        if (playerBrain && robot->iShakeCount < shakes &&
            (brain->Pressed(GIA_WiiMoteSwingLeft) || brain->Pressed(GIA_WiiMoteSwingRight))) {
            if (++robot->iShakeCount == shakes) ShowChargedPrompt(this, mount);
        }
        QVAnimScript* ms = ScriptOf(mount);
        if (ms && robot->pSuperChargeAnim && ms->currAnim.pQVAnim == robot->pSuperChargeAnim) {
            // Restarting at 0.8 makes the last fifth of the clip loop while the charge is held.
            if (GroundAnimFinished(mount)) {
                GroundPlay(mount, robot->pSuperChargeAnim, 1.0f, 0.0f);
                ms->JumpToPos(kChargeLoopPos, -1);
            }
            const float charged = (float)std::min(robot->iShakeCount, shakes) / (float)shakes;
            // The clip may only run as far as the shakes allow. With half of them done charged is
            // 0.5, so it freezes on reaching position 0.5 and moves again after the next shake.
            ms->speedMultiplier = ms->currAnim.relPos >= charged ? 0.0f : 1.0f;
        }
        const bool charging = mount->pSM && mount->pSM->iState == ACTORSTATE_Charge;
        if (playerBrain) {
            // A release counts only once the mount is in its charge state. A player needs the
            // release event itself, while an AI rider just has to be off the button after half a
            // second.
            if (brain->Released(GIA_Melee) && charging) robot->bRelease = true;
        } else if (!brain->PeekPressed(GIA_Melee) && charging && mount->pSM->fTimeInState > kAIChargeHold) {
            robot->bRelease = true;
        }
        // Takes the jump press and ignores it, so that it does not wait until the charge is over.
        brain->PopPressed(GIA_Jump);
        QVAnim* cur = GroundCurrentAnim(this);
        // The first pass plays the start clip. Later passes find it running and leave it alone,
        // and when it ends the mount enters its charge. The super-charge clip is accepted too, so
        // that it is not cut off by the start clip.
        if (cur != an.pMountRQStart && cur != DriverAnim(this, ADF_SuperCharge)) {
            robot->bSuperCharge = true;
            TurnBladeOn();
            GroundPlay(this, an.pMountRQStart, 1.0f, 0.1f);
        } else if (GroundAnimFinished(this)) {
            mount->SetState(ACTORSTATE_Charge);
        }
        return false;
    }

    const float a = robot->currentAccel;
    QVAnim* cur = GroundCurrentAnim(this);
    if (a <= 0.0f) {
        if (cur != an.pRQ_Idle) GroundPlay(this, an.pRQ_Idle, 1.0f, 0.2f);
    } else if (SprintAbility* sprint = pSprintAbility) {
        const SprintParams& p = ActorSprintParams(this);
        QVAnimSequencer* seq = sprint->m_pZTRunSprintSequencer;
        // The sequencer is started only when leaving the idle, at full weight.
        if (cur && cur == an.pRQ_Idle && seq && pAnimator) {
            fBlendWeight = 1.0f;
            pAnimator->PlayAnim(seq, 0.1f, 1.0f, 1.0f, 0.0f);
        }
        if (brain->PopPressed(GIA_Sprint)) sprint->m_fSprintDelayTimer = p.fDelayBeforeSlowdown;
        if (a > 1.0f) {
            // With a speed-up value of 0.5 and a frame of 1/60 second, the weight drops by 0.05 a
            // frame.
            fBlendWeight = std::max(0.0f, fBlendWeight - 6.0f * p.fSpeedUpPercentage * gUpdateTimeDelta);
        } else {
            sprint->m_fSprintDelayTimer -= gUpdateTimeDelta;
            // Once the delay has run out the weight climbs back at a steady pace: a slow-down
            // value of 2 takes two seconds from 0 to 1. The test above zero also guards the
            // division.
            if (sprint->m_fSprintDelayTimer < 0.0f && p.fSlowDownRate > 0.0f)
                fBlendWeight = std::min(1.0f, fBlendWeight + gUpdateTimeDelta / p.fSlowDownRate);
        }
        if (seq) {
            seq->fBlendWeight = fBlendWeight;
            if (pAnimator && pAnimator->pCurrentSequencer == seq) {
                QVAnimScript* s = ScriptOf(this);
                // Playing it again from the current position applies the new weight without
                // restarting the clip.
                pAnimator->PlayAnim(seq, 0.0f, 1.0f, fBlendWeight, s ? s->currAnim.relPos : 0.0f);
            }
        }
        // The rate is halved once the robot goes faster than 1: 0.9 plays at 0.9, but 1.2 plays at
        // 0.6.
        if (QVAnimScript* s = ScriptOf(this)) s->speedMultiplier = a > 1.0f ? 0.5f * a : a;
    } else if (a > 1.0f) {
        // Meets the walk's rate at an acceleration of 1, then rises half as fast: 1.4 gives 1.2.
        GroundPlay(this, an.pRQ_Run, 0.5f * a + 0.5f, 0.0f);
    } else {
        GroundPlay(this, an.pRQ_Walk, a, cur == an.pRQ_Idle ? 0.1f : 0.0f);
    }
    if (robot->bDismount) {
        SetStateJump(AJT_Normal, nullptr, nullptr);
        return true;
    }
    return false;
}

bool Actor::GlydTransition() {
    Actor* mount = GetMount();
    if (!mount || !pLeanAbility) return false;
    // The rider copies the platform's lean before its controls update, so both tilt together in
    // the same frame.
    pLeanAbility->m_fLeanWeight = mount->pVehicleAbility ? mount->pVehicleAbility->m_fLeanWeight : 0.0f;
    pLeanAbility->UpdateAnimControls();
    const bool mayGetOff = !LockedToMount();
    // An exact test: for an up vector of length 1, a lean of 10 degrees gives about 0.985 and
    // refuses the jump.
    const bool level = mount->pVehicleAbility && mount->pVehicleAbility->m_vUp.y == 1.0f;
    // The press is taken before the level test, so a jump asked for while leaning is used up
    // rather than kept. A dead platform throws its rider even where the checkpoint locks it on.
    if ((mayGetOff && pBrain && pBrain->PopPressed(GIA_Jump) && level) || mount->GetHealth() <= 0.0f) {
        QVVector3 point = GetPosition() - GetFacing() * kGlydDismountDistance;
        Dismount(&point, false);
        return true;
    }
    return false;
}

void Actor::GLYDEnter() {
    Actor* mount = GetMount();
    if (mount) mount->iActorFlags &= ~kInvulnerableFlag;
    // The controls made here are destroyed by GLYDExit. Riders without a lean ability just play
    // the idle.
    if (pLeanAbility) pLeanAbility->CreateAnimControls();
    else if (const ActorDescriptor* d = Descriptor()) GroundPlay(this, d->anims.pGlydIdle, 1.0f, 0.1f);
    if (mount && mount->m_pEngineSound) {
        QVVector3 pos = mount->GetPosition();
        mount->m_pEngineSound->Play(&pos);
    }
}

void Actor::GLYDExit() {
    if (pLeanAbility) pLeanAbility->DestroyAnimControls();
    Actor* mount = GetMount();
    if (!mount) return;
    mount->iActorFlags |= kInvulnerableFlag;
    // A destroyed platform keeps the state it is in instead of being put back to hovering.
    if (mount->GetHealth() > 0.0f) {
        mount->SetState(ACTORSTATE_HoverIdle);
        mount->m_engineRevReady = true;
    }
    if (mount->m_pEngineSlowDownSound) {
        QVVector3 pos = mount->GetPosition();
        mount->m_pEngineSlowDownSound->Play(&pos);
    }
}
