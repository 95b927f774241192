// The gun-firing states: crouched behind the gun, the AI's standing fire
// (whole body or upper body over the legs' turns) and its one-shot variant,
// and the secondary weapon's aim-and-fire. They decide in which frames the
// actor asks to fire, what plays, when the weapon reloads and when the state
// ends; the weapon pass does the firing.
//
// While an actor counts as firing, its state's firing bit is set. The state
// rows are shared by every actor, so a state switches the bit off for its own
// actor only (m_stateFlagsOff): one actor's end animation never makes another
// actor in the same state stop counting as firing.
#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Tools/AnimShaders.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UI/Hud/Reticle.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"

namespace {

// The brain's flag word bit that holds the target search's timer.
constexpr unsigned int kBrainFlagHoldTargetSearch = 0x80;

// The mask holds what is taken away, so switching a bit on means clearing it there. The states do
// so on entry and on exit, or a bit left off by an end animation would carry over into the next
// firing state.
void FiringBit(Actor* a, unsigned long long bit, bool on) {
    if (on) a->m_stateFlagsOff &= ~bit;
    else a->m_stateFlagsOff |= bit;
}

void Play(Actor* a, QVAnim* anim) { GroundPlay(a, anim, 1.0f, 0.1f); }

// The main script plays the animation (a missing one never plays).
bool Plays(const Actor* a, const QVAnim* anim) { return anim && GroundCurrentAnim(a) == anim; }

// With unit directions this is the cosine of the angle between facing and steering. The limits
// used below are about 18 degrees for 0.95, 37 for 0.8, 45 for 0.707 and 66 for 0.4.
float MoveDot(Actor* a) { return a->GetFacing().Dot(GroundMoveDirection(a)); }

// The active slot holds a gun of the primary kinds.
void PrimaryWeaponReady(Actor* a) {
    // An active item that is already primary is kept; any other is swapped for a projectile
    // weapon.
    if (!a->IsItemPrimary(a->activeItem)) a->SetPrimaryWeapon(ItemType_AnyProjectile);
}

// A turn of the lower body toward the move direction.
void StartTurn(Actor* a, float d) {
    // More than about 66 degrees off takes the quarter turn, so 0.3 gives a quarter turn and 0.6 a
    // small one. The idle-turn states' enter methods are called directly, without a change of
    // state here.
    const bool quarter = d < 0.4f;
    if (quarter) a->State_IdleTurn90_Enter();
    else a->State_IdleTurnSmall_Enter();
    // Set after the enter call so that this value is the one that stands during the turn.
    a->m_iRotateTypeOverride = 4;
    OSReport("Actor: %s %d turns its lower body toward its move (%s)\n", QVProp_TypeName(a), a->uniqueID,
             quarter ? "a quarter turn" : "a small turn");
}

// The whole body fires: with no lower body to turn on its own, the actor turns
// toward where its brain steers (the AI's ranged attack steers at its target)
// at its type's turn rate, as it fires. No direction keeps the facing.
void TurnWholeBody(Actor* a) {
    QVVector3 dir = GroundMoveDirection(a);
    dir.y = 0.0f;
    // Keeps a zero direction out of Normalise; the limit is on the squared length, so anything
    // shorter than 0.001 counts as no direction.
    if (dir.MagSquared() < 1e-6f) return;
    a->SetTargetYaw(Normalise(dir));
    a->m_iRotateTypeOverride = 4;
}

// An actor whose template (its mount's while riding) can cloak shows itself.
void DropCloak(Actor* a) {
    if (!a->HasAbility2(AA2_Cloaking)) return;
    // The actor's own cloak comes first, else that of its mount; with neither there is nothing to
    // drop.
    Actor* holder = a->pCloakingAbility ? a : a->GetMount();
    if (holder && holder->pCloakingAbility) holder->pCloakingAbility->DeActivate();
}

void SetBrainFlag(Actor* a, unsigned int bit, bool on) {
    AIBrainData* data = a->pAIBrain ? a->pAIBrain->pData : nullptr;
    if (!data) return;
    if (on) data->flags |= bit;
    else data->flags &= ~bit;
}

const AttackAnims& AttackSet(Actor* a) { return RangedFireAnims(a).set; }

const SecondaryWeaponAnims& SecondarySet(Actor* a) {
    // The shared empty set stands in when the descriptor, the template or the index doesn't fit.
    // Its animations are null, and Plays() never reports a null one as playing.
    static const SecondaryWeaponAnims none{};
    const ActorDescriptor* d = a->Descriptor();
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    const int i = a->secodaryActiveItemAnimSet;
    return d && d->m_pSWeaponAnims && t && i >= 0 && i < t->secondaryWeaponCount ? d->m_pSWeaponAnims[i] : none;
}

// How long the one-shot fire waits before its shot: the gun type's wait; an
// item that is not a gun does not wait.
float SimpleFireWait(AttachedItem* item) {
    const ProjectileWeapon* gun = dynamic_cast<ProjectileWeapon*>(item);
    // The -1 passes the caller's test for a wait of zero or less, so such an item is used without
    // delay.
    return gun ? gun->GetTimeInSimpleFireStateBeforeFiring() : -1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Crouching fire

// The end animation has played: back to idle.
static void CrouchDone(Actor* a) {
    // The request is dropped before the change to idle, so that an old wish to fire doesn't
    // outlive the crouch.
    a->RequestedState(-1);
    FiringBit(a, ASF_FiringPrimary, true);
    a->SetState(ACTORSTATE_Idle, false, false);
}

static void CrouchEnd(Actor* a) {
    Play(a, GroundAnims(a).pCrouchEnd);
    // The actor stays in the state until the end animation is over, but from here on it no longer
    // counts as firing.
    FiringBit(a, ASF_FiringPrimary, false);
}

// Fires again (a robot's crouch fire) on the press, else crouches in the loop.
static void CrouchFireOrLoop(Actor* a, GameInputAction press) {
    const ActorAnims& an = GroundAnims(a);
    // Only robots get the separate fire animation; others go to the loop even on a press. The
    // weapon is updated during both.
    const bool fire = a->pBrain && a->pBrain->PeekPressed(press) && (a->gameEntityFlags & GEFLAG_Mekkan);
    Play(a, fire ? an.pCrouchFire : an.pCrouchLoop);
}

void Actor::State_CrouchingFire_Enter() {
    // The crouch doesn't turn, so an actor more than about 18 degrees off its direction goes to
    // the standing fire instead, before anything of the crouch is set up.
    if (MoveDot(this) < 0.95f) {
        SetState(ACTORSTATE_IdleFire, false, false);
        return;
    }
    PrimaryWeaponReady(this);
    // Follows PrimaryWeaponReady, which may change the active item. The 2.0 given here goes back
    // to 1.0 in the exit.
    SetWeaponDamageEnable(activeItem, true, 2.0f, 0, 0, nullptr);
    Play(this, GroundAnims(this).pCrouchStart);
    FiringBit(this, ASF_FiringPrimary, true);
    if (pStrafeAbility && pBrain) {
        // Both smoothed directions start at the brain's face direction, so the aim doesn't swing
        // over from where an earlier strafe left it. The weight starts at 0 with 1 as its goal.
        pStrafeAbility->vSmoothFaceDir = pStrafeAbility->vSmoothMoveDir = pBrain->GetFaceDirection();
        SetYaw(pStrafeAbility->vSmoothMoveDir);
        pStrafeAbility->fActualWeight = 0.0f;
        pStrafeAbility->fDesiredWeight = 1.0f;
    }
    SetTargetLock();
}

void Actor::State_CrouchingFire_Exit() {
    FiringBit(this, ASF_FiringPrimary, true);
    UnlockTarget(7);
    SetWeaponDamageEnable(activeItem, true, 1.0f, 0, 0, nullptr);
    if (pStrafeAbility) {
        pStrafeAbility->fActualWeight = pStrafeAbility->fDesiredWeight = 0.0f;
        // The face direction is brought back to the move direction and handed to the brain, so
        // both agree when the next state takes over.
        pStrafeAbility->vSmoothFaceDir = pStrafeAbility->vSmoothMoveDir;
        if (pBrain) pBrain->SetFaceDirection(pStrafeAbility->vSmoothFaceDir);
    }
}

void Actor::State_CrouchingFire_Update() {
    const ActorAnims& an = GroundAnims(this);
    // The weapon works only in the loop and the fire animation, so no shot starts while the actor
    // gets down or up.
    if (Plays(this, an.pCrouchFire) || Plays(this, an.pCrouchLoop)) UpdateWeapons(false, true, true, false);
    UpdateTargetLock();
    const bool finished = GroundAnimFinished(this);
    const float magnitude = GroundMoveMagnitude(this);
    if (pBrain && pBrain->IsPlayerBrain()) {
        const bool leave = magnitude > 0.0f;
        // Moving the stick is the player's way out. In the loop it starts the end animation at
        // once; in the start or fire animation it waits for the finish, goes through
        // CrouchFireOrLoop and ends from the loop in a later frame. With the stick at rest the
        // loop just goes on.
        requestedState = leave ? -1 : ACTORSTATE_IdleFire;
        if (leave || finished) {
            // Returns at once, so that the strafe and reload work below isn't done for a state
            // already left.
            if (Plays(this, an.pCrouchEnd) && finished) return CrouchDone(this);
            if (Plays(this, an.pCrouchLoop) && (leave || requestedState != ACTORSTATE_IdleFire)) CrouchEnd(this);
            else if (finished && (Plays(this, an.pCrouchStart) || Plays(this, an.pCrouchFire)))
                CrouchFireOrLoop(this, GIA_FirePrimary);
        }
    } else if (finished) {
        if (Plays(this, an.pCrouchEnd)) return CrouchDone(this);
        bool end = false;
        if (HasAbility(AA_Biped)) {
            QVVector3 move = GroundMoveDirection(this);
            move.y = 0.0f;
            const float d = GetFacing().Dot(Normalise(move));
            // The computer's actors decide only when an animation ends. A biped standing still
            // gets up when it is more than about 11 degrees off (0.98), and beyond 66 degrees
            // (0.4) in any case. With 0.9 and no movement it ends; with 0.99 it stays down.
            end = d < 0.4f || (d < 0.98f && magnitude == 0.0f);
        }
        if (end || requestedState != ACTORSTATE_IdleFire || magnitude > 0.0f) CrouchEnd(this);
        else if (Plays(this, an.pCrouchStart) || Plays(this, an.pCrouchLoop) || Plays(this, an.pCrouchFire))
            CrouchFireOrLoop(this, GIA_Crouch);
    }
    if (pStrafeAbility) {
        // The aim pose fades out with the end animation, so the actor doesn't get up still bent
        // toward its target.
        pStrafeAbility->fDesiredWeight = Plays(this, an.pCrouchEnd) ? 0.0f : 1.0f;
        StrafeAimWeapon(pBrain ? pBrain->GetFaceDirection() : GetFacing(), nullptr, true);
    }
    if (NeedToReload(activeItem)) Reload(activeItem, false);
    m_attacked = 2.0f;
}

// ---------------------------------------------------------------------------
// Simple idle fire: one shot from the attack idle

void Actor::State_SimpleIdleFire_Enter() {
    PrimaryWeaponReady(this);
    Play(this, GroundAnims(this).pAttackIdle);
    DropCloak(this);
    FiringBit(this, ASF_FiringPrimary, true);
}

void Actor::State_SimpleIdleFire_Exit() {
    Reload(activeItem, true);
    // Released on every way out, because a hold left behind would keep the target search waiting
    // in later states.
    SetBrainFlag(this, kBrainFlagHoldTargetSearch, false);
    FiringBit(this, ASF_FiringPrimary, true);
}

void Actor::State_SimpleIdleFire_Update() {
    AttachedItem* item = GetActiveItem();
    if (!item) return;
    QVAnim* fire = AttackSet(this).pFire;
    // The attack idle doubles as the sign that the shot is still to come. Starting the fire
    // animation ends that condition, so this block lets one shot go. With a wait of 0.5 it goes in
    // the first frame past half a second.
    if (Plays(this, GroundAnims(this).pAttackIdle) && item->IsReady() && item->GetNumRounds() != 0) {
        const float wait = SimpleFireWait(item);
        if (wait <= 0.0f || pSM->fTimeInState > wait) {
            Play(this, fire);
            UpdateWeapons(false, true, true, true);
        }
    }
    // Only the finished fire animation leads back to idle, so the shot is seen to its end.
    if (GroundAnimFinished(this) && Plays(this, fire)) {
        RequestedState(-1);
        SetState(ACTORSTATE_Idle, false, false);
    }
}

// ---------------------------------------------------------------------------
// Idle fire: the AI's standing fire

void Actor::State_IdleFire_Enter() {
    // The redirect comes before any setup, since the one-shot state does its own on entry.
    if (HasAbility3(AA3_SimpleIdleFire)) {
        SetState(ACTORSTATE_SimpleIdleFire, false, false);
        return;
    }
    PrimaryWeaponReady(this);
    const ActorTemplateReflect* t = GetTemplateReflect();
    // The draw must stay ahead of RangedFireAnims: that object is given nothing but the actor, so
    // what it may read there has to be settled first.
    m_currentAnimSet = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, t ? t->attackCount : 0);
    const RangedFireAnims anims(this);
    if (pRangedAttackAbility) pRangedAttackAbility->EnableUpperBody(true);
    anims.Play(RangedFireAnims::Start);
    if (anims.layered) Play(this, anims.set.pStart);  // the legs start too, to turn under the upper body
    DropCloak(this);
    FiringBit(this, ASF_FiringPrimary, true);
}

void Actor::State_IdleFire_Exit() {
    Reload(activeItem, true);
    SetBrainFlag(this, kBrainFlagHoldTargetSearch, false);
    // Pairs with the enable on entry; left on, the upper body layer would go on over the next
    // state.
    if (pRangedAttackAbility) pRangedAttackAbility->EnableUpperBody(false);
    FiringBit(this, ASF_FiringPrimary, true);
}

void Actor::State_IdleFire_Update() {
    if (HasAbility2(AA2_TrispindleMekkan) && pTrispindleMekkanAbility) pTrispindleMekkanAbility->IdleFireUpdate();
    // Read once and used for the whole frame. Without an AI brain it is false, so the cycle runs
    // to its end and back to idle.
    const bool pressed = pAIBrain && pAIBrain->PeekPressed(GIA_FirePrimary);
    AttachedItem* item = GetActiveItem();
    if (!item) return;
    const bool paused = item->IsVolleyPaused();
    // Follows the volley in every frame: the search is held while the weapon pauses between
    // volleys and let go when it resumes.
    SetBrainFlag(this, kBrainFlagHoldTargetSearch, paused);

    typedef RangedFireAnims A;
    const A anims(this);
    if (anims.Finished()) {
        // After the end animation there are three outcomes: no press leads to idle, a press with a
        // reloaded weapon starts the cycle again, and a press during the reload waits here.
        if (anims.Plays(A::End)) {
            if (!pressed) {
                RequestedState(-1);
                SetState(ACTORSTATE_Idle, false, false);
            } else if (!item->IsReloading()) {
                anims.Play(A::Start);
            }
        } else if (anims.Plays(A::Start)) {
            anims.Play(A::Fire);
        } else if (anims.Plays(A::Fire)) {
            // An empty weapon ends the cycle even under a press. With rounds left, a pause without
            // a press also ends it, a pause with a press goes to the aiming idle, and with no
            // pause the next fire animation follows even if the press is gone, so a begun volley
            // is carried through.
            if (item->IsEmpty() || (paused && !pressed)) {
                item->Reload(false);
                anims.Play(A::End);
            } else {
                anims.Play(paused ? A::Idle : A::Fire);
            }
        }
    }
    // Checked in every frame and not just at the animation's end, so the idle answers at once to a
    // lost press or to the end of the pause.
    if (anims.Plays(A::Idle)) {
        if (!pressed) {
            item->Reload(false);
            anims.Play(A::End);
        } else if (!paused) {
            anims.Play(A::Fire);
        }
    }
    if (anims.layered) {
        if (GroundAnimFinished(this)) {
            // The legs rest in their start animation while they are within about 37 degrees (0.8)
            // of the steering direction. Further off they turn; when a turn ends within 45 degrees
            // (0.707) they go back to the start animation, else they turn again. So 0.9 rests, 0.6
            // makes a small turn and 0.3 a quarter turn.
            const bool legsStart = Plays(this, anims.set.pStart);
            const float d = MoveDot(this);
            if (legsStart && d < 0.8f) {
                StartTurn(this, d);
            } else if (!legsStart) {
                if (d > 0.707f) {
                    Play(this, anims.set.pStart);
                    m_iRotateTypeOverride = 0;
                } else {
                    StartTurn(this, MoveDot(this));
                }
            }
        }
    } else {
        // Only an actor without layers updates its weapon from here and turns as a whole; with
        // layers, the legs above do the turning.
        UpdateWeapons(false, true, true, false);
        TurnWholeBody(this);
    }
    if (HasAbility2(AA2_HarrierMekkan)) SetHeadLookAtTarget(true);
}

// ---------------------------------------------------------------------------
// Secondary fire

namespace {

// Item types are bit masks, so the test is for the grenade bit and not for equality.
bool IsGrenade(ItemType type) { return (type & ItemType_Grenade) != 0; }

bool Held(Actor* a, GameInputAction button) { return a->pBrain && a->pBrain->Held(button); }

int Rounds(AttachedItem* item) { return item ? item->GetNumRounds() : 0; }

// The aim ends: the end animation, and the actor stops counting as firing.
void SecondaryEnd(Actor* a, const SecondaryWeaponAnims& sw) {
    Play(a, sw.pEnd);
    FiringBit(a, ASF_FiringSecondary, false);
}

// Turned to the aim (unless told not to turn), the fire animation, whose
// fire event lets the shot or throw go.
void SecondaryFire(Actor* a, const SecondaryWeaponAnims& sw) {
    // A rotate override of 0 stands for no turning. The yaw is set before the animation starts, so
    // that its fire event finds the actor already facing the aim.
    if (a->pSecondaryAbility && a->m_iRotateTypeOverride != 0)
        a->SetYaw(TZMath_GetYaw(a->pSecondaryAbility->m_targetDir));
    Play(a, sw.pFire);
    if (a->m_reticle) a->m_reticle->SetOwnerShootingSecondary(true);
}

bool ItemFiring(AttachedItem* item) {
    const ProjectileWeapon* gun = dynamic_cast<ProjectileWeapon*>(item);
    return gun && gun->IsFiring();
}

}  // namespace

void Actor::State_FireSecondary_Enter() {
    // An actor in the air leaves for the fall before any secondary setup is done.
    if (ChangeToFallStateIfInAir(0.0f)) return;
    SetSecondaryWeapon(ItemType_AnySecondary);
    // Copied after the weapon switch and before SecondarySet is read below, which picks its
    // animations by this copy.
    secodaryActiveItemAnimSet = activeItemAnimSet;
    if (pSecondaryAbility) pSecondaryAbility->Enable();
    DropCloak(this);
    // The strafe aim lets go: its weights go to zero and the custom matrix on the bone driven by
    // the second look-at control is removed, so that it doesn't work against the secondary aim.
    if (pStrafeAbility) {
        pStrafeAbility->fActualWeight = pStrafeAbility->fDesiredWeight = 0.0f;
        if (QVAnimDataLookAt* arm = QVAnimLookAt_Source(pStrafeAbility->pLookAtControl[1]))
            if (Animation* anim = pModel ? QVModel_GetAnimation(pModel) : nullptr)
                anim->SetCustomMatrix(arm->nodeLookAt.m_iDrivenNodeIndex, nullptr, AMP_Replace, false);
    }
    AttachedItem* item = GetActiveItem();
    const AttachedItemTemplateReflect* it = item ? item->GetTemplateReflect() : nullptr;
    if (m_reticle && it) m_reticle->SetReticleSet((AttachItemReticle)it->itemReticle);
    FiringBit(this, ASF_FiringSecondary, true);
    if (item && item->GetAttachedType() == AIT_PlacementWeapon) m_iRotateTypeOverride = 0;
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->pChargeableToy) {
        m_iRotateTypeOverride = 0;
        const float d = MoveDot(this);
        // More than 45 degrees off, the actor turns first and the start animation isn't played
        // here. StartTurn also replaces the override of 0 set just above.
        if (d < 0.707f) return StartTurn(this, d);
    }
    Play(this, SecondarySet(this).pStart);
}

void Actor::State_FireSecondary_Exit() {
    if (m_reticle) m_reticle->SetReticleSet(AIR_Normal);
    if (pSecondaryAbility) pSecondaryAbility->Disable();
    FiringBit(this, ASF_FiringSecondary, true);
    // Undoes the overrides that the entry, the turns and the aim may have left.
    m_iRotateTypeOverride = -1;
    // A grenade still in the hand leaves along the facing.
    AttachedItem* item = GetActiveItem();
    // A grenade that is ready, enabled and not already on its way is still held, so it has to be
    // released before the state is gone.
    if (item && item->IsReady() && IsGrenade(GetActiveItemType()) && Entity_IsEnabledInWorkingChunk(item) &&
        !ItemFiring(item)) {
        if (item->Fire(GetFacing(), nullptr, nullptr, true))
            OSReport("Actor: %s %d lets the grenade in its hand go along its facing\n", QVProp_TypeName(this), uniqueID);
        PZHud* hud = PZHud::Get();
        // The count is shown after the throw, so it includes the grenade just released. Only
        // players 0 and 1 have an entry in the HUD.
        if (pPlayerInfo && hud && pPlayerInfo->index >= 0 && pPlayerInfo->index <= 1) {
            char text[16];
            snprintf(text, sizeof text, "%d", item->GetNumRounds());
            hud->m_player[pPlayerInfo->index].SetCollectableText(text);
        }
    }
    if (pSecondaryAbility) pSecondaryAbility->TweenOut();
}

void Actor::State_FireSecondary_Update() {
    if (ChangeToFallStateIfInAir(0.0f)) return;
    m_bPauseActor = false;
    const SecondaryWeaponAnims& sw = SecondarySet(this);
    AttachedItem* item = GetActiveItem();
    const ItemType type = GetActiveItemType();
    const bool player = IsPlayerBrainActive();
    const float t = pSM->fTimeInState;
    SecondaryAbility* aim = pSecondaryAbility;

    // There are two passes: finished animations choose their successor here, then the block below
    // acts on whatever plays now, which may have begun in this same frame.
    if (GroundAnimFinished(this)) {
        if (Plays(this, sw.pEnd)) {
            if (m_reticle) m_reticle->m_ownerShootingSecondary = false;
            // Only the request for this very state is dropped; a request for another one survives
            // the change to idle.
            if (requestedState == ACTORSTATE_FireSecondary) requestedState = -1;
            SetState(ACTORSTATE_Idle, false, false);
            return;
        }
        if (Plays(this, sw.pFire)) {
            // With rounds left and the button held, a gun returns to the aim for another shot,
            // while a grenade stays in its finished throw. Out of rounds or released, the state
            // ends.
            if (Rounds(item) > 0 && Held(this, GIA_FireSecondary)) {
                if (!IsGrenade(type)) {  // a grenade waits in its throw for a new press
                    Play(this, sw.pAim);
                    FiringBit(this, ASF_FiringSecondary, false);
                }
            } else {
                SecondaryEnd(this, sw);
            }
        } else if (Plays(this, sw.pStart)) {
            Play(this, sw.pAim);
        } else if (Plays(this, sw.pAim) && Rounds(item) <= 0) {
            if (item) item->Reload(false);
            SecondaryEnd(this, sw);
        }
    }

    if (Plays(this, sw.pStart)) {
        if (aim) aim->Update();
    } else if (Plays(this, sw.pAim)) {
        if (aim) aim->Update();
        const bool ready = item && item->IsReady() && !item->HasCharged();
        if (type & ItemType_ChargeLaser) {
            // The charge laser fires on release: with some charge the weapon is updated and the
            // fire animation plays, without it the aim just ends. While the button is held, the
            // charging further down goes on.
            if (!Held(this, GIA_FireSecondary)) {
                if (item && item->HasAnyCharge()) {
                    UpdateWeapons(true, false, false, false);
                    UpdateWeapons();
                    Play(this, sw.pFire);
                } else {
                    SecondaryEnd(this, sw);
                }
            }
        } else if (!Held(this, GIA_FireSecondary) || (!player && t > 2.0f)) {
            if (ready && (!player || IsGrenade(type))) SecondaryFire(this, sw);
            else SecondaryEnd(this, sw);
        } else if (Held(this, GIA_FirePrimary) && !IsGrenade(type) && ready && !Plays(this, sw.pFire)) {
            SecondaryFire(this, sw);
        }
    } else if (Plays(this, sw.pEnd)) {
        if (aim) aim->TweenOut();
    }

    // Charging goes on in every frame of the hold, outside the start and end animations. Apart
    // from the laser, such a weapon fires once it is fully charged and the player also holds the
    // primary button, or the computer has been in the state for over 2 seconds.
    if (Held(this, GIA_FireSecondary) && !Plays(this, sw.pStart) && !Plays(this, sw.pEnd) && item &&
        item->RequiresCharging()) {
        item->Charge();
        if (!(type & ItemType_ChargeLaser) && ((Held(this, GIA_FirePrimary) && player) || (!player && t > 2.0f))) {
            if (Plays(this, sw.pFire)) {
                if (aim) aim->Update();
            } else if (item->HasCharged()) {
                Play(this, sw.pFire);
            }
        }
    }

    if (NeedToReload(activeItem)) Reload(activeItem, false);

    if (aim) {
        const QVVector3 facing = GetFacing();
        const float d = facing.Dot(aim->m_targetDir);
        // The two limits keep the turn from flickering: it begins beyond 45 degrees (0.707) and
        // stops only within about 8 (0.99). At 0.9 an actor that is turning goes on, and one at
        // rest stays at rest.
        if (d < 0.707f) aim->bRotateToFacing = true;
        else if (d > 0.99f) aim->bRotateToFacing = false;
        if (aim->bRotateToFacing) {
            // The step grows with the frame time, about 0.21 for a sixtieth of a second, so the
            // turn doesn't depend on the frame rate.
            const QVVector3 turned = TZMath_Slerp(facing, aim->m_targetDir, 12.566371f * gUpdateTimeDelta);
            m_iRotateTypeOverride = 0;
            SetYaw(TZMath_GetYaw(turned));
            // The transform has to be current before the aim is updated, or the aim would still
            // work from the old facing.
            UpdateTransform();
            aim->Update();
            aim->Update();
        }
    }
    m_attacked = 2.0f;

    if (pStrafeAbility && aim) {
        bool pitch = false;
        if (Plays(this, sw.pAim) || Plays(this, sw.pFire)) {
            const ProjectileWeapon* gun = dynamic_cast<ProjectileWeapon*>(item);
            // Testing gun first also guards item, since a null item gives a null gun. Pitch is
            // allowed only for a secondary projectile weapon that fires directly, and only in the
            // aim or fire animation; otherwise it is switched off in the same frame.
            pitch = gun && item->GetAttachedType() == AIT_ProjectileWeapon && (type & ItemType_AnySecondary) &&
                    gun->IsDirectFire();
        }
        aim->m_pitchEnable = pitch;
    }
}
