// The states the force puts actors into: held in a force hold event (or
// resisting a push), pushing with the force, flying away from a push, flung
// off a robot, and three power states (the villain's lightning, the kill at
// the end of a jump onto a mount, the charged lightning ball).
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "qv/scene/QVProp.h"

namespace {

constexpr float kResistAnimSpeed = 0.5f;
// The time counts from entry or from the last push that was accepted, since an accepted push sets
// the state clock back to zero.
constexpr float kForcePushStateTime = 1.0f;   // the push state's time without a reply asking for it
constexpr float kGunFlickTime = 5.0f;         // a launched robot ends its hold after this
constexpr float kGunSensorBanterTime = 2.0f;  // on the gun this long before the sensor banter
constexpr float kThrowSpeed = 600.0f, kThrowGravity = 4.0f, kThrowSpeedUp = 1200.0f;
constexpr float kThrowSideways[4] = {-0.6f, 0.4f, 0.7f, -0.9f};
constexpr int kJumpKillEvent = 35;
constexpr float kJumpKillDamage = 10000.0f, kShockWaveRadius = 500.0f, kShockWaveDamage = 20.0f;
constexpr int kShockWaveHits = 32;
constexpr float kLightningBallRange = 5000.0f;
constexpr float kLightningBallCone = 0.70710677f;  // sin(3/4 pi): within 45 degrees
constexpr float kTreeReleaseLife = 0.5f, kTreeChargeLife = 0.25f;

// Replays the animation from its start on the main script (nothing for a null one).
void Replay(Actor* a, QVAnim* anim) {
    // A null animation returns before the sequencer is cleared, so the pose on screen stays as it
    // was. The restart mode is what lets callers pass the animation that has just finished and see
    // it run again from its first frame.
    if (!anim || !a->pAnimator || !a->pAnimator->pAnimScr) return;
    a->pAnimator->pCurrentSequencer = nullptr;
    a->pAnimator->pAnimScr->SetAnim(anim, 1.0f, 0.1f, ANIMSCRIPT_RESTART, -1);
}

// Both the ability flag and its record are required, so code that has passed this test may use
// pTrispindleMekkanAbility without a null check.
bool IsRobot(Actor* a) { return a->HasAbility2(AA2_TrispindleMekkan) && a->pTrispindleMekkanAbility; }

bool IsHarrier(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->eGameActorType == GAT_HarrierMekkan;
}

// Every turret of the actor is overridden (a player rides the rails) or not.
void OverrideTurrets(Actor* a, bool on) {
    // The turret count comes from the template while the array belongs to the actor, so the array
    // must hold at least numTurrets entries.
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    if (!a->pTurretAbility || !t) return;
    for (int i = 0; i < t->numTurrets; i++) a->pTurretAbility[i].m_bOverride = on;
}

// An actor without a push record still sends its force, with zero damage.
float PushDamage(const Actor* a) {
    const ForcePush* rec = ForcePush_Record(a);
    return rec ? rec->fForceDamage : 0.0f;
}

// Sends the force to the entity from the actor; the reply asks for the push state.
bool ApplyForce(Actor* a, GameEntity* to) {
    // The receiver writes its answer into this message, so the flag is read after Message returns.
    // It stays meaningful only as long as receivers answer within the call.
    MsgForceApplied msg(a);
    msg.fForceDamage = PushDamage(a);
    to->Message(&msg);
    return msg.bSetForcePushState;
}

// Null covers every failure alike: no manager, an empty slot, or a player whose entity handle is
// no longer valid.
Actor* PlayerSlotActor(int slot) {
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* p = players ? players->GetPlayerBySlot(slot) : nullptr;
    return p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
}

// The first record is the one used, however many the template has. Callers must cope with null,
// which means no template, no array or a count of zero.
const LightningBall* LightningBallRecord(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->forcePowers.pLightningBall && t->forcePowers.iLightningBallCount > 0
               ? &t->forcePowers.pLightningBall[0]
               : nullptr;
}

}  // namespace

// Held by a force hold event, or resisting a push.

void Actor::State_ForceControlled_Enter() {
    // Other actors need no preparation. For the robot, a launch flag left from an earlier hold
    // would send the update straight into its countdown and keep the finished animation from
    // ending the hold.
    if (!IsRobot(this)) return;
    pTrispindleMekkanAbility->m_bGunFlicked = false;
    // A robot caught in the middle of an attack is turned back to the yaw stored for that attack.
    if (pSM->iLastState == ACTORSTATE_Attack) SetYaw(pTrispindleMekkanAbility->m_fLastAttackYaw);
}

void Actor::State_ForceControlled_Update() {
    const bool robot = IsRobot(this);
    TrispindleMekkanAbility* tri = robot ? pTrispindleMekkanAbility : nullptr;
    if (!robot) {
        // A harrier skips the weapon update and just reloads its active item when that is needed.
        if (!IsHarrier(this)) {
            UpdateWeapons(true, false, false, false);
            UpdateWeapons(true, false, false, false);
        } else if (NeedToReload(activeItem)) {
            Reload(activeItem, false);
        }
    }
    // There are three cases. A resisted push ends with its animation and clears its own flag. A
    // hold with bStopMovement set cannot end here, even if the animation is over. Otherwise the
    // end of the animation ends the state, unless the robot has launched a rider, when the
    // countdown below decides instead.
    bool ended = false;
    if (m_ForceSystem_bResistingForcePush) {
        if (GroundAnimFinished(this)) {
            ended = true;
            m_ForceSystem_bResistingForcePush = false;
        }
    } else if (!bStopMovement) {
        ended = GroundAnimFinished(this) && !(tri && tri->m_bGunFlicked);
    }
    if (ended) {
        const int last = pSM->iLastState;
        // Cut pieces are tested first. A cut actor goes to the sliced state, except that a
        // harrier, or an actor that was disabled before the hold, becomes disabled. An uncut actor
        // that was disabled returns to that state, so being held does not revive it.
        if (SliceSystem_AnyPieceSlicedOff())
            SetState(last == ACTORSTATE_Disabled || IsHarrier(this) ? ACTORSTATE_Disabled : ACTORSTATE_Sliced);
        else if (last == ACTORSTATE_Disabled)
            SetState(ACTORSTATE_Disabled);
        else
            SetState_IdleWalkRunJumpAttackFall();
    }
    if (!tri) return;

    // The robot: players riding its rails, the launch and the gun banter.
    bool p1 = false, p2 = false;
    // The starting value of -1 fails both rail tests below, so a query that leaves it alone counts
    // as no gun rail.
    int rail = -1;
    bool onRails = PlayerOnRails(p1, p2, &rail);
    // This is repeated on each update with a rider. Stepping off the rails does not undo it in
    // this function; leaving the state does.
    if (onRails) OverrideTurrets(this, true);
    const bool gunRail = rail == 4 || rail == 5 || rail == 6;
    // The exit of this state sets m_bDeathEventReady when a hold ends with two guns destroyed,
    // which lets a later hold launch the rider. The test of m_bGunFlicked keeps it to one launch
    // per hold.
    if (onRails && gunRail && tri->m_iGunsDestroyed == 2 && tri->m_bDeathEventReady && !tri->m_bGunFlicked) {
        // When both players ride, the one in slot 0 is launched. If no actor is found the launch
        // flag stays false and the next update tries again.
        if (Actor* rider = PlayerSlotActor(p1 ? 0 : 1)) {
            rider->TrispindleJump(this, rider->GetPos());
            GroundPlay(this, GroundAnims(this).pStartDeathAnimation, 1.0f, 0.1f);
            tri->m_bGunFlicked = true;
            tri->m_fGunFlickTimer = kGunFlickTime;
            tri->m_bBanterGunFlicked = true;
            tri->m_fTimeGunFlicked = 0.0f;
        }
        // The camera has a flag of its own, so the event goes out once even when the launch above
        // has to be retried.
        if (!tri->m_bCameraLaunched) {
            tri->m_bCameraLaunched = true;
            GenerateEvent("OnPlayerLaunch");
        }
        return;
    }
    // The countdown starts on the update after the launch. With the timer set to 5 seconds, the
    // force event is released and the robot leaves the state on the first update that takes it
    // below zero.
    if (tri->m_bGunFlicked) {
        tri->m_fGunFlickTimer -= gUpdateTimeDelta;
        if (tri->m_fGunFlickTimer < 0.0f) {
            ForceSystem_ReleaseForceEvent(true);
            SetState_IdleWalkRunJumpAttackFall();
        }
        return;
    }
    const ActorTemplateReflect* t = GetTemplateReflect();
    // The camera attachment and the gun banter below apply to robots with at least four turrets.
    if (!t || t->numTurrets <= 3) return;
    onRails = PlayerOnRails(p1, p2, &rail);
    if (!onRails) {
        // The flag turns a condition that holds for many updates into a single event.
        if (tri->m_bCameraAttached) {
            tri->m_bCameraAttached = false;
            GenerateEvent("OnPlayerDetach");
        }
        return;
    }
    // Moving from a gun rail to another rail keeps the camera attached, because the detach above
    // needs the player to be off the rails altogether.
    if (rail < 4 || rail > 6) return;
    if (!tri->m_bCameraAttached) {
        tri->m_bCameraAttached = true;
        GenerateEvent("OnPlayerAttach");
    }
    // Each gun rail owns two neighbouring pieces: rail 4 has 0 and 1, rail 5 has 2 and 3, rail 6
    // has 4 and 5.
    const int pieceA = (rail - 4) * 2, pieceB = pieceA + 1;
    const bool cutA = SlicedSystem_IsPieceRemoved(pieceA), cutB = SlicedSystem_IsPieceRemoved(pieceB);
    if (cutA) tri->m_bPlayerOnGun = true;
    // The banter flag is set even if the second piece is already gone. The line is then skipped
    // for good as far as this test goes, and does not play late.
    if (m_ForceSystem_bForceHoldEventActive && tri->m_fTimeOnGun >= kGunSensorBanterTime &&
        !tri->m_bGunSensorBanterPlayer) {
        if (!cutB) PlayBanter("SensorDestroyed");
        tri->m_bGunSensorBanterPlayer = true;
    }
    // Both flags are checked so that the timer is zeroed once, when the second piece is found cut,
    // and not again on each following update.
    if (cutA && cutB && !tri->m_bGunDestroyed && !tri->m_bGunDestroyedBanterPlayed) {
        tri->m_bGunDestroyed = true;
        tri->m_fTimeGunDestroyed = 0.0f;
    }
}

void Actor::State_ForceControlled_Exit() {
    if (!IsRobot(this)) return;
    TrispindleMekkanAbility* tri = pTrispindleMekkanAbility;
    OverrideTurrets(this, false);
    // This is the condition that arms the launch for a later hold.
    if (tri->m_iGunsDestroyed == 2) tri->m_bDeathEventReady = true;
    if (tri->m_bCameraAttached) {
        tri->m_bCameraAttached = false;
        GenerateEvent("OnPlayerDetach");
    }
    // A launch is closed by a detach event too, even if no attach was sent. Clearing the flag
    // allows a later hold to send OnPlayerLaunch again.
    if (tri->m_bCameraLaunched) {
        tri->m_bCameraLaunched = tri->m_bCameraAttached = false;
        GenerateEvent("OnPlayerDetach");
    }
}

// Pushing a force target that is not an actor (a gate, a platform).

void Actor::State_ForcePush_Enter() {
    GroundPlay(this, GroundAnims(this).pForce_PushForwardHold, 1.0f, 0.1f);
    if (!m_hForcePushTarget.IsValid() || !m_hForcePushTarget.pEntity) return;
    QVVector3 to = m_hForcePushTarget.pEntity->GetPos() - GetPos();
    // The height difference is dropped so that the actor turns on the spot. A target straight
    // above or below leaves a zero vector, which must not be normalised, and the actor then keeps
    // its target yaw.
    to.y = 0.0f;
    if (to.MagSquared() > 0.0f) SetTargetYaw(Normalise(to));
}

void Actor::State_ForcePush_Update() {
    UpdateWeapons(true, false, false, false);
    // The target can vanish during the push, so the handle is tested again on each update before
    // it is used.
    if (!m_hForcePushTarget.IsValid() || !m_hForcePushTarget.pEntity) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    // Each accepted press buys another full second. A press accepted at 0.8 seconds sets the clock
    // to zero, so the state runs until about 1.8 seconds after entry. A refused press changes
    // nothing.
    if (pBrain && pBrain->PopPressed(GIA_Force) && ApplyForce(this, m_hForcePushTarget.pEntity))
        pSM->fTimeInState = 0.0f;
    // The transition check may change the state and still return false, so the number is compared
    // as well. Without that, the code below would go on acting for a state already left.
    const int state = pSM->iState;
    if (CheckForFallJumpRunTransition() || pSM->iState != state) return;
    if (pSM->fTimeInState > kForcePushStateTime) {
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    // The hold pose is repeated by hand for as long as the clock allows.
    if (GroundAnimFinished(this)) Replay(this, GroundAnims(this).pForce_PushForwardHold);
}

// Without a target the update leaves at once, so whoever starts the next push has to set a new
// one.
void Actor::State_ForcePush_Exit() { m_hForcePushTarget = nullptr; }

// The holder of a hold event, a pulse of force at a prop, a platform pushed.

void Actor::State_ForceUsing_Enter() {}
void Actor::State_ForceUsing_Exit() {}

void Actor::State_ForceUsing_Update() {
    UpdateWeapons(true, false, false, false);
    const GameEntityHandle* h = pTargetting ? &pTargetting->targetDataForce.hCurrentTarget : nullptr;
    GameEntity* target = h && h->IsValid() ? h->pEntity : nullptr;
    // The reply is ignored here, unlike in the push state, because the pulse and finished flags
    // decide when this state ends.
    if (target && pBrain && pBrain->PopPressed(GIA_Force)) ApplyForce(this, target);
    // A pulse lasts at least until its animation is over. If a hold event is active by then, the
    // lift pose is repeated and the pulse flag stays set, so this branch keeps control until the
    // event ends. Without a pulse, the state waits for m_ForceSystem_bUsingFinished.
    if (m_ForceSystem_bForcePulse) {
        if (!GroundAnimFinished(this)) return;
        if (m_ForceSystem_bForceHoldEventActive) {
            Replay(this, GroundAnims(this).pForce_LiftHold);
            return;
        }
        m_ForceSystem_bForcePulse = false;
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    if (m_ForceSystem_bUsingFinished) SetState_IdleWalkRunJumpAttackFall();
}

// Flying away from a push (the force system moves the actor and ends the push).

void Actor::State_ForcePushed_Enter() {
    const ActorAnims& an = GroundAnims(this);
    // A push from behind uses the pull animations, and the update makes the same choice for the
    // pose that follows.
    GroundPlay(this, m_ForceSystem_bRearAttack ? an.pForcePullStart : an.pForcePushStart, 1.0f, 0.1f);
    const ActorTemplateReflect* t = GetTemplateReflect();
    const bool enemyHero = eActorType == AT_Vardan && t && t->bEnemyVardan;
    // With the edge test off, the flight can carry the actor past a ledge. The flag outlives the
    // state unless the exit clears it.
    if (pMovementObject && !enemyHero) pMovementObject->flags |= MOVE_NoEdgeTest;
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
}

void Actor::State_ForcePushed_Update() {
    // The start animation runs once and then the hold pose repeats. Nothing in this update leaves
    // the state.
    if (!GroundAnimFinished(this)) return;
    const ActorAnims& an = GroundAnims(this);
    Replay(this, m_ForceSystem_bRearAttack ? an.pForcePullHold : an.pForcePushHold);
}

void Actor::State_ForcePushed_Exit() {
    fTurnSpeedOverride = 0.0f;
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (pMovementObject && (eActorType == AT_Vardan || !t || !t->bEnemyVardan))
        pMovementObject->flags &= ~(BitFlag)MOVE_NoEdgeTest;
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
    m_ForceSystem_bFellFromEdge = false;
}

// Flung off a robot: the flight of move type 14 ends in death.

void Actor::Throw(Actor* thrower, QVVector3*, int refPoint, unsigned int) {
    if (!thrower) return;
    // The thrower's own transform is the fallback, and the reference point replaces it when there
    // is a model.
    Matrix m = thrower->pLocalToWorld ? *thrower->pLocalToWorld : Matrix::identity;
    if (thrower->pModel) QVModel_CalculateRefPointWorldMatrix(thrower->pModel, refPoint, &m);
    TeleportTransform(m);
    // The movement object keeps a position of its own, so it has to be moved along with the
    // transform.
    if (pMovementObject) pMovementObject->Teleport(m.Translation3(), 0x1FF);
    SetState(ACTORSTATE_Thrown);
    OSReport("Actor: %s %d is thrown off by %s %d\n", QVProp_TypeName(this), uniqueID, QVProp_TypeName(thrower),
             thrower->uniqueID);
    const int side = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 4);
    const float z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    // The direction is not of unit length: a sideways part of 0.7 with a z of 0 gives about 1.22.
    // The upward part is the same for each throw.
    vThrownDirection = QVVector3(kThrowSideways[side], 1.0f, z);
    fThrown_Speed = kThrowSpeed;
    fThrown_Gravity = kThrowGravity;
    // These must be cleared before the first update of the flight. A floor hit left over from an
    // earlier throw would lead to death at once.
    bThrown_HitFloor = bThrown_DeathAnimationStarted = bThrown_ForceThrown = false;
}

void Actor::State_Thrown_Enter() { GroundPlay(this, GroundAnims(this).pThrownStart, 1.0f, 0.1f); }

void Actor::State_Thrown_Update() {
    if (bThrown_HitFloor) {
        // If a death animation was started on landing it is allowed to finish; otherwise death
        // follows immediately.
        if (!bThrown_DeathAnimationStarted || GroundAnimFinished(this)) SetState(ACTORSTATE_Death);
        return;
    }
    UpdateWeapons(true, false, false, false);
    if (GroundAnimFinished(this)) Replay(this, GroundAnims(this).pThrownFly);
}

void Actor::State_Thrown_Exit() {
    fTurnSpeedOverride = 0.0f;
    // Health is zeroed on every way out of the state, so an actor cannot survive a throw by being
    // moved to some other state.
    m_health = 0.0f;
}

// The villain's lightning (its power does the work).

void Actor::State_MorrakLightning_Enter() {
    if (pMorrakLightningPower) MorrakLightningPower_Enter(pMorrakLightningPower);
}

void Actor::State_MorrakLightning_Update() {
    if (pBrain) fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(pBrain->GetMoveDirection()));
    // The power reports its own end by returning true. The pending request is dropped before the
    // next state is chosen.
    if (pMorrakLightningPower && MorrakLightningPower_StateUpdate(pMorrakLightningPower)) {
        requestedState = -1;
        SetState_IdleWalkRunJumpAttackFall();
    }
}

void Actor::State_MorrakLightning_Exit() {}

// The kill that ends a jump onto an enemy's mount.

void Actor::State_ForceJumpKill_Enter() {
    GroundPlay(this, GroundAnims(this).pForceJumpKill, 1.0f, 0.1f);
    ActorSplineJump* jump = pJumpAbility ? pJumpAbility->pSplineJump : nullptr;
    GameEntity* target = jump && jump->hTarget.IsValid() ? jump->hTarget.pEntity : nullptr;
    const int group = jump ? jump->iJumpTargetGroup : -1;
    // A mount that is already set takes priority over the target of the jump. The cast relies on
    // the IsActor test before it.
    if (!m_mount.hActor.IsValid() && target && target->IsActor()) m_mount.hActor = static_cast<Actor*>(target);
    if (m_mount.hActor.IsValid()) {
        Actor* mount = m_mount.hActor.pActor;
        MountableAbility_RemoveRiders(mount);
        // The cloak is switched off and locked so that the mount stays visible until the kill
        // lands.
        if (CloakingAbility* cloak = mount->pCloakingAbility) {
            cloak->DeActivate();
            cloak->m_bLockDecloaked = true;
        }
    }
    ReleaseJumpTarget(target, group, true);
}

void Actor::State_ForceJumpKill_Update() {
    // Clearing the mount handle further down makes this block run once, even if the event is still
    // reported on a later update.
    if (pAnimator && pAnimator->GetEventState(kJumpKillEvent) && m_mount.hActor.IsValid()) {
        Actor* mount = m_mount.hActor.pActor;
        const bool player = pPlayerInfo && (!pBrain || IsPlayerBrainActive());
        if (player && pPlayerInfo->m_gameUser)
            pPlayerInfo->m_gameUser->AwardAchievement((GameUserAchievementID)(ACHIEVE_01 + 40), 1);
        // The lock is lifted while the mount is still at hand, since the handle is dropped right
        // after the killing message.
        if (mount->pCloakingAbility) mount->pCloakingAbility->m_bLockDecloaked = false;
        MsgDamage kill(DamageType_Mount, this, nullptr, this);
        kill.m_damageVel = vVelocity;
        kill.SetDamageAmount(kJumpKillDamage);
        mount->Message(&kill);
        m_mount.hActor = nullptr;
        if (pPlayerInfo && IsPlayerBrainActive())
            if (VibrationManager* vibration = VibrationManager::Get())
                vibration->VibrationPlay(pPlayerInfo->index, GIVE_Strike, 1.0f, 0.5f);
        // The shock wave of the kill.
        float radius = kShockWaveRadius;
        // The purchase replaces the default radius with the first range entry times 100, so an
        // entry of 7.5 gives 750 in place of 500. If the table is missing or empty the default
        // stays.
        if (pPlayerInfo && pPlayerInfo->HasBought(2, 6)) {
            PlayerManager* players = PlayerManager::Get();
            const PlayerGlobals* g = players ? players->m_pPlayerGlobals : nullptr;
            if (g && g->ForceKill_fRange && g->iForceKillRangeCount > 0) radius = 100.0f * g->ForceKill_fRange[0];
        }
        const QVVector3 chest = GetChestPos();
        QVCollisionResult hits[kShockWaveHits];
        QVPhysicsActor* own = OwnPhysicsBody();
        // The actor's own body sits at the centre of the sphere, so it is taken out for the query.
        // It is enabled again only if it was enabled before, which preserves a body switched off
        // for some other reason.
        const bool wasOn = own && QVPhysicsActor_IsEnabled(own);
        if (wasOn) QVPhysicsActor_Disable(own);
        const int n = QVPhysics_SphereCollide(QVVector4(chest.x, chest.y, chest.z, radius), hits, kShockWaveHits, own,
                                              QVCM_Dynamic, 0, nullptr);
        if (wasOn) QVPhysicsActor_Enable(own);
        for (int k = 0; k < n; k++) {
            // A hit may lack collision info, an entity behind its prop, or be something other than
            // an actor; all of these are passed over.
            HandleTarget* h = hits[k].pInfo ? HandleTarget::Of(hits[k].pInfo->pProp) : nullptr;
            GameEntity* e = h ? h->HandleEntity() : nullptr;
            if (!e || !e->IsActor()) continue;
            QVVector3 away = chest - e->GetPos();
            away.y = 0.0f;
            MsgDamage wave(DamageType_ShockWave, this, nullptr, this);
            wave.eFlinchReaction = FR_LargeBack;
            // A victim directly above or below has no horizontal direction, so it gets a zero
            // vector instead of a division by zero length.
            wave.m_damageVel = away.MagSquared() > 0.0f ? Normalise(away) : QVVector3();
            wave.iAttackFlags |= 0x8000;
            wave.SetDamageAmount(kShockWaveDamage);
            e->Message(&wave);
        }
    }
    // The state ends with the animation, whether or not the kill event came.
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_ForceJumpKill_Exit() { m_mount.hActor = nullptr; }

// The charged ball of lightning.

void Actor::State_LightningBall_Enter() {
    const LightningBall* ball = LightningBallRecord(this);
    GroundPlay(this, ball ? ball->pStart : nullptr, 1.0f, 0.1f);
    // A null tree makes the first charging update spawn a new one instead of reading the lifetime
    // of a tree from an earlier charge.
    actorFX.pTree = nullptr;
    OSReport("Actor: %s %d gathers the lightning into a ball\n", QVProp_TypeName(this), uniqueID);
}

void Actor::State_LightningBall_Update() {
    const LightningBall* ball = LightningBallRecord(this);
    QVAnim* pStart = ball ? ball->pStart : nullptr;
    QVAnim* pLoop = ball ? ball->pLoop : nullptr;
    QVAnim* pEnd = ball ? ball->pEnd : nullptr;
    // Letting go of melee starts the end animation from either the start or the loop. The
    // comparison with pEnd keeps it from being restarted on each update that follows.
    if (pBrain && !pBrain->Held(GIA_Melee) && GroundCurrentAnim(this) != pEnd) {
        GroundPlay(this, pEnd, 1.0f, 0.1f);
    } else if (GroundAnimFinished(this)) {
        QVAnim* playing = GroundCurrentAnim(this);
        if (playing == pEnd) {
            SetState_IdleWalkRunJumpAttackFall();
            return;
        }
        if (playing == pStart) GroundPlay(this, pLoop, 1.0f, 0.0f);
    }
    AttachedItem* item = GetActiveItem();
    // The tree receives the addresses of these two vectors when it is spawned, so they are members
    // rather than locals and are refreshed before either spawn below.
    actorFX.vElecStart = item ? item->GetPos() : GetPos();
    actorFX.vElecEnd = actorFX.vElecStart + GetFacing() * 50.0f;
    const QVVector4 blue(0.1f, 0.1f, 1.0f, 1.0f);
    if (pEnd && GroundCurrentAnim(this) == pEnd) {
        // Until the release event of the end animation comes, nothing is thrown, and no new
        // charging tree is spawned either.
        if (!pAnimator || !pAnimator->GetEventState("Release")) return;
        // A player who is steering aims with the move direction; otherwise the ball goes where the
        // actor faces.
        QVVector3 dir = pBrain && pBrain->GetMoveMagnitude() > 0.0f ? pBrain->GetMoveDirection() : GetFacing();
        MsgLightningBallTarget find;
        find.eType = MSG_LightningBallTarget;
        find.pSender = nullptr;
        find.m_startPos = GetPos();
        find.m_startDir = dir;
        // The range is passed squared, as 25,000,000, while the broadcast sphere below takes the
        // plain 5000. The answer comes back in m_pTarget, and null means that nothing was found,
        // which is also the result when there is no world.
        find.m_curRangeSqr = kLightningBallRange * kLightningBallRange;
        find.m_curAngle = kLightningBallCone;
        find.m_pTarget = nullptr;
        const QVVector3 p = GetPos();
        if (World* w = World::Get()) w->BroadcastMessage(&find, QVVector4(p.x, p.y, p.z, kLightningBallRange), MLT_LightningBall, nullptr);
        if (GameEntity* target = find.m_pTarget) {
            OSReport("Actor: %s %d throws the lightning ball at %s %d\n", QVProp_TypeName(this), uniqueID,
                     QVProp_TypeName(target), target->uniqueID);
            MsgDamage zap(DamageType_Electricity, this, nullptr, this);
            // Without a record the ball still does 20 damage.
            zap.SetDamageAmount(ball ? ball->damage : 20.0f);
            target->Message(&zap);
            // The target is asked which surface the electricity should use, and the answer may
            // stay null.
            MsgGetElectricityTarget surface;
            surface.eType = MSG_GetElectricityTarget;
            surface.pSender = nullptr;
            surface.pTarget = nullptr;
            target->Message(&surface);
            QVMessage on;
            on.eType = MSG_On;
            on.pSender = nullptr;
            target->Message(&on);
            // The end of the bolt is lifted from the target's position by half of v1.w, so a value
            // of 200 raises it by 100.
            actorFX.vElecEnd = target->GetPos() + QVVector3(0.0f, 0.5f * target->GetVolume().v1.w, 0.0f);
            actorFX.pTree = ElectricityFX::SpawnTree(actorFX.vElecStart, actorFX.vElecEnd, &actorFX.vElecStart,
                                                     &actorFX.vElecEnd, blue, 1.0f, kTreeReleaseLife,
                                                     surface.pTarget);
        } else {
            OSReport("Actor: %s %d throws the lightning ball at nothing\n", QVProp_TypeName(this), uniqueID);
        }
        // The sound plays for a miss as well as for a hit.
        if (m_pLightningBallSound) {
            QVVector3 at = GetPos();
            m_pLightningBallSound->Play(&at);
        }
        return;
    }
    // While charging, a new tree replaces the old one each time its quarter second runs out. Its
    // strength is the time in the state, capped at one: a tree spawned at 0.4 seconds gets 0.4,
    // and any spawned after the first second gets 1.0, so the arc grows in steps.
    if (!actorFX.pTree || actorFX.pTree->fLifeTime <= 0.0f)
        actorFX.pTree = ElectricityFX::SpawnTree(actorFX.vElecStart, actorFX.vElecEnd, &actorFX.vElecStart, &actorFX.vElecEnd, blue,
                                                 std::min(pSM->fTimeInState, 1.0f), kTreeChargeLife, nullptr);
}

void Actor::State_LightningBall_Exit() {}
