// The rider's states on a mount (starting to drive, driving, riding as a
// passenger, the take-over run) and the mount's while its driver arrives,
// with the driver queries and the driver's animations kept in step.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// A ride is held by two links that are made and cut together: the rider's m_mount.hActor and the
// rider record in the mount's ability. The starting rider waits for its animation, then moves
// itself to the driving state and picks the mount's state from the mount's template. While
// driving, each update runs an ordered list of checks, and the first that applies ends the frame.
// Leaving releases the jump point, runs the mount's exit hook, removes the riders and only then
// clears the handle. Passengers aren't attached to the mount but are placed on their point anew
// each frame.
constexpr float kLookAtTween = 0.1f;
// The longest a mount waits for its driver in the driver-start state.
constexpr float kDriverArrivalTime = 3.0f;
// The take-over run: its speed per frame and its length.
constexpr float kQKMountStep = 10.0f;
constexpr float kQKMountTime = 8.0f;
// A passenger on a wall-walking mount sits this high above its point.
constexpr float kWallWalkSeatHeight = 50.0f;
// Two human players driving at once.
constexpr GameUserAchievementID kBothDrivingAchievement = (GameUserAchievementID)2;

ActorSplineJump* SplineJumpOf(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// The jump ability's target outlives the landing, which is how the passenger states find their
// mount and how a driver's exit finds its point when the mount handle is empty.
GameEntity* JumpTarget(Actor* a) {
    ActorSplineJump* sj = SplineJumpOf(a);
    return sj && sj->hTarget.IsValid() ? sj->hTarget.pEntity : nullptr;
}

bool HumanPlayer(Actor* a) { return a->pPlayerInfo && !a->pPlayerInfo->IsAIControlled(); }

// Peek leaves the press for later checks, while Pop uses it up. Pop therefore belongs last in a
// condition, after the tests that could refuse the action.
bool Peek(Actor* a, GameInputAction g) { return a->pBrain && a->pBrain->PeekPressed(g); }
bool Pop(Actor* a, GameInputAction g) { return a->pBrain && a->pBrain->PopPressed(g); }

const ActorTemplateReflect* TemplateOf(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }

void DisableHeadLookAt(Actor* a) {
    if (a->pHeadLookAtAbility) a->pHeadLookAtAbility->Disable(kLookAtTween);
}
void EnableHeadLookAt(Actor* a) {
    if (a->pHeadLookAtAbility) a->pHeadLookAtAbility->m_UserDisabled = false;
}

// Applies the current animation to the model at once, so that a state change made this frame shows
// its new pose without waiting for the next animation pass.
void PoseNow(Actor* a) {
    QVAnimScript* script = a->pAnimator ? a->pAnimator->pAnimScr : nullptr;
    if (script && script->currAnim.pQVAnim && script->pModel)
        script->Animate(QVModel_GetAnimation(script->pModel), -1, a->pAnimator->pLVE);
}

// Having no checkpoint manager or no active checkpoint counts as not locked.
bool LockedToMount() {
    ProgressCheckPointManager* checkpoints = ProgressCheckPointManager::Get();
    const ProgressCheckPoint* cp = checkpoints ? checkpoints->GetActive() : nullptr;
    return cp && cp->LocksToMount();
}

// The passenger leaves its mount: the point is released, the riders go and it jumps.
void PassengerJumpOff(Actor* a, Actor* mount, GameEntity* target) {
    // The point is released before the jump starts, while the spline jump still holds the group of
    // the old point. Without a spline jump the group is -1.
    ActorSplineJump* sj = SplineJumpOf(a);
    a->ReleaseJumpTarget(target, sj ? sj->iJumpTargetGroup : -1, true);
    MountableAbility_RemoveRiders(mount);
    a->SetStateJump(AJT_Normal, nullptr, nullptr);
}

}  // namespace

// Driver queries.

GameEntity* Actor::GetDriver() const {
    // A driver record may exist while its handle is no longer valid. That gives null here, so a
    // record alone doesn't prove that there is a driver.
    ActorRiderData* d = pMountableAbility ? pMountableAbility->GetDriverData() : nullptr;
    return d && d->hRider.IsValid() ? d->hRider.pEntity : nullptr;
}

Actor* Actor::GetMountDriver() { return AsActor(GetDriver()); }

// Called on the mount, but it plays on the driver. The flag is an index into the driver's own
// animation list, so the same flag can give another animation for another rider.
void Actor::SyncDriverAnims(ActorDriverFlags flag, float tween, float) {
    if (!pMountableAbility || flag < 0) return;
    Actor* driver = GetMountDriver();
    if (!driver) return;
    const ActorDescriptor* d = driver->Descriptor();
    const ActorTemplateReflect* t = TemplateOf(driver);
    // The list is a bare pointer and its length comes from the template, so both must be there.
    // With a count of 5, flags 0 to 4 pass and 5 is refused.
    if (!d || !d->m_pDriverAnims || !t || t->iDriverAnimsCount <= 0 || flag >= t->pDriverAnims[0].count) return;
    QVAnim* anim = d->m_pDriverAnims[flag];
    // An animation already playing isn't started again, so repeated calls with the same flag don't
    // hold it at its first frame.
    if (anim && GroundCurrentAnim(driver) != anim) GroundPlay(driver, anim, 1.0f, tween);
}

// The rider starting to drive.

void Actor::State_DriverStart_Enter() {
    if (Actor* mount = GetMount()) {
        const ActorTemplateReflect* t = TemplateOf(mount);
        const ActorDescriptor* d = Descriptor();
        // The mount's template names the animation, but it is looked up in the rider's descriptor,
        // so the rider must own one by that name.
        if (t && t->pAnimName_DriverStartAnim && d) GroundPlay(this, d->FindAnim(t->pAnimName_DriverStartAnim), 1.0f, 0.1f);
        if (const ActorDescriptor* md = mount->Descriptor()) GroundPlay(mount, md->FindAnim("Toy_Start"), 1.0f, 0.1f);
    }
    DisableHeadLookAt(this);
}

void Actor::State_DriverStart_Update() {
    Actor* mount = GetMount();
    if (mount && mount->GetHealth() > 0.0f) {
        // With either ability on a living mount, this update doesn't leave the state; the change
        // to driving has to come from elsewhere.
        if (mount->HasAbility(AA_BastionMekkan) || mount->HasAbility2(AA2_HarrierMekkan)) return;
        if (!GroundAnimFinished(this)) return;
        SetState(ACTORSTATE_Driver);
        const ActorTemplateReflect* t = TemplateOf(mount);
        // The rider is already driving at this point. Mounts with a mine layer or whirlwind record
        // keep the state they are in.
        if (t && (t->iMineLayerToyCount > 0 || t->iWhirlWindCount > 0)) return;
        // The order sets the priority: a mount with both a homing and an earthquake record goes to
        // HomingBomb, and one with neither, or with no template, to MountedDriver.
        if (t && t->iHomingCount > 0) mount->SetState(ACTORSTATE_HomingBomb);
        else if (!t || t->iEarthQuakeToyCount <= 0) mount->SetState(ACTORSTATE_MountedDriver);
        else mount->SetState(ACTORSTATE_EarthQuakeMachine);
        return;
    }
    // Reached when the mount is gone or has no health left. Both links are cut before the rider
    // goes back to moving on its own.
    MountableAbility_RemoveRiders(mount);
    m_mount.hActor = nullptr;
    SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_DriverStart_Exit() { EnableHeadLookAt(this); }

// Driving.

namespace {

// A rider, a player's actor or one its brain drives, says where it takes
// over and leaves its mount, one line each, so that a run shows the ride.
void ReportRide(const Actor* rider, const Actor* mount, const char* what) {
    if (!mount) return;
    const QVVector3 p = mount->GetPosition();
    OSReport("Actor: %s %d %s %s %d at (%.0f, %.0f, %.0f)\n", QVProp_TypeName(rider), rider->uniqueID, what, QVProp_TypeName(mount),
             mount->uniqueID, p.x, p.y, p.z);
}

}  // namespace

void Actor::State_Driver_Enter() {
    // The mount's set-up may bring its own enter step, which runs before the common part.
    if (const MountSetup* s = m_mount.pSetup; s && s->pEnter) {
        const MountSetup::EnterExitFunc enter = s->pEnter;
        (this->*enter)();
    }
    DisableHeadLookAt(this);
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
    Actor* mount = GetMount();
    ReportRide(this, mount, "drives");
    // Only human players record a session. State_Driver_Exit closes it under the same conditions.
    if (HumanPlayer(this) && mount)
        if (PlayerProgressData* p = pPlayerInfo->GetPlayerProgressData()) {
            const ActorTemplateReflect* t = TemplateOf(mount);
            p->StartDATSession(t ? (GameActorType)t->eGameActorType : GAT_Unknown);
        }
}

void Actor::State_Driver_Update() {
    if (HumanPlayer(this)) {
        PlayerManager* players = PlayerManager::Get();
        // The partner is sought in slots 0 and 1 only: index 0 looks at slot 1, any other index at
        // slot 0.
        PlayerInfo* other = players ? players->GetPlayerBySlot(pPlayerInfo->index == 0 ? 1 : 0) : nullptr;
        Actor* otherActor = other && other->hEntity.IsValid() ? other->hEntity.pActor : nullptr;
        // The partner must be human and in the driving state too. Either player's update rewards
        // both, so it doesn't matter who mounted last.
        if (other && !other->IsAIControlled() && otherActor && otherActor->pSM &&
            otherActor->pSM->iState == ACTORSTATE_Driver) {
            if (pPlayerInfo->m_gameUser) pPlayerInfo->m_gameUser->AwardAchievement(kBothDrivingAchievement, 1);
            if (other->m_gameUser) other->m_gameUser->AwardAchievement(kBothDrivingAchievement, 1);
        }
    }
    // A set-up's transition that returns true has dealt with this frame, and the checks below are
    // skipped.
    if (const MountSetup* s = m_mount.pSetup; s && s->pTransitionFunc) {
        const MountSetup::TransitionFunc transition = s->pTransitionFunc;
        if ((this->*transition)()) return;
    }
    if (UpdateTargetActions(false, false, false)) return;
    Actor* mount = GetMount();
    if (!mount) return;
    // A dead mount that respawns with the player keeps its rider. This must come before the health
    // check below, which would dismount it.
    if (mount->GetHealth() <= 0.0f && (mount->gameEntityFlags & GEFLAG_RespawnWithPlayer)) return;
    // A mount that isn't enabled in the working chunk can't be ridden on, so the rider is put off
    // even where a checkpoint locks it to the mount.
    if (!Entity_IsEnabledInWorkingChunk(mount)) {
        Dismount(nullptr, true);
        return;
    }
    const ActorTemplateReflect* own = TemplateOf(this);
    // Pop stands last, so a jump press is used up only when the rider may really get off. Under a
    // checkpoint lock the press stays unread.
    if (!LockedToMount() && HasAbility(AA_Jump, true) && Pop(this, GIA_Jump)) {
        Dismount(nullptr, true);
        return;
    }
    if (mount->GetHealth() <= 0.0f) {
        Dismount(nullptr, true);
        return;
    }
    // Both sides must be able to dance, and the mount must be a Bastion as well. Actor flag
    // 0x80000 on the rider blocks it.
    if (HasAbility2(AA2_Dance, true) && Peek(this, GIA_Dance) && mount->HasAbility(AA_BastionMekkan) &&
        mount->HasAbility2(AA2_Dance) && !(iActorFlags & 0x80000ull)) {
        SetDanceMode();
        return;
    }
    if (own && (own->forcePowers.ability & FP_Force) && mount->eActorType != AT_Vehicle) {
        // A player's brain needs both swing inputs at once, while any other brain needs only the
        // Force action.
        const bool kill = pBrain && pBrain->IsPlayerBrain()
                              ? Peek(this, GIA_NunChukSwingDown) && Peek(this, GIA_WiiMoteSwingDown)
                              : Peek(this, GIA_Force);
        if (kill) {
            // The cast gives null for no shield or one of another type, and then only the rider's
            // state changes.
            if (BlasterShield* shield = dynamic_cast<BlasterShield*>(mount->GetShield())) shield->SetState(5, false);
            SetState(ACTORSTATE_ForceJumpKill);
        }
    }
}

void Actor::State_Driver_Exit() {
    Actor* mount = GetMount();
    ReportRide(this, mount, "leaves");
    // The point to free is normally the mount's own. If the mount handle is already empty, the
    // target and group are taken from the jump ability instead.
    GameEntity* target = mount;
    int group = m_mount.refPoint;
    if (!mount && pJumpAbility) {
        ActorSplineJump* sj = SplineJumpOf(this);
        target = JumpTarget(this);
        group = sj ? sj->iJumpTargetGroup : group;
    }
    // Normally just this rider's point is given back. bReleaseAll frees every point of the target,
    // and it is reset below so that it holds for one exit only.
    if (!m_mount.bReleaseAll) {
        ReleaseJumpTarget(target, group, false);
    } else if (Actor* t = AsActor(target); t && t->pJumpTargets) {
        t->pJumpTargets->FreeAll(t);
    }
    m_mount.bReleaseAll = false;
    // The exit hook runs while the mount is still linked, so it can still reach it through
    // GetMount.
    if (const MountSetup* s = m_mount.pSetup; s && s->pExit) {
        const MountSetup::EnterExitFunc exit = s->pExit;
        (this->*exit)();
    }
    // The mount is asked for again and not taken from the local, since the hook may have changed
    // the link.
    if (Actor* m = GetMount()) MountableAbility_RemoveRiders(m);
    m_mount.hActor = nullptr;
    fTargetRoll = fRoll = 0.0f;
    EnableHeadLookAt(this);
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, true);
    // The local mount is used here because the handle has just been cleared; it tells whether a
    // mount was there when the exit began.
    if (HumanPlayer(this) && mount)
        if (PlayerProgressData* p = pPlayerInfo->GetPlayerProgressData()) p->EndDATSession();
}

// Riding as a passenger.

void Actor::State_Passenger_Enter() {
    // The passenger arrives by a jump, so the mount is that jump's target. A target that isn't an
    // actor leaves the handle null.
    Actor* mount = AsActor(JumpTarget(this));
    m_mount.hActor = mount;
    if (mount && mount->pMountableAbility) mount->pMountableAbility->AddRider(this, ARMT_Passenger, 0, 0.0f, false);
    GroundPlay(this, GroundAnims(this).pJumpLand, 1.0f, 0.1f);
}

void Actor::State_Passenger_Update() {
    GameEntity* target = JumpTarget(this);
    Actor* mount = GetMount();
    ActorSplineJump* sj = SplineJumpOf(this);
    if (mount && sj) {
        // A dead mount throws its passenger off without waiting for a press or for the landing
        // animation.
        if (mount->GetHealth() <= 0.0f) {
            PassengerJumpOff(this, mount, target);
            return;
        }
        Matrix m = Matrix::identity;
        // The seat is the reference point with the number of the jump target group. A mount
        // without a model seats the passenger at its own origin.
        if (mount->pModel) QVModel_CalculateRefPointWorldMatrix(mount->pModel, sj->iJumpTargetGroup, &m);
        else if (mount->pLocalToWorld) m = *mount->pLocalToWorld;
        QVVector3 p = m.Translation3();
        float yaw;
        // On a wall the mount's up axis points away from the wall, so the yaw is taken from its
        // opposite and the passenger faces the wall. The height is added on the world's y axis: a
        // point at y 120 seats it at 170.
        if (mount->pSM && mount->pSM->iState == ACTORSTATE_WallWalk) {
            p.y += kWallWalkSeatHeight;
            const QVVector3 up = mount->pLocalToWorld ? mount->pLocalToWorld->YAxis3() : QVVector3(0.0f, 1.0f, 0.0f);
            yaw = TZMath_GetYaw(-up);
        } else {
            yaw = TZMath_GetYaw(mount->GetFacing());
        }
        SetYaw(yaw);
        if (pMovementObject) pMovementObject->Teleport(p, 0x1ff);
    }
    // The landing animation must have ended first. Until then Pop isn't reached, so an early press
    // isn't used up here.
    if (GroundAnimFinished(this) && Pop(this, GIA_Jump)) PassengerJumpOff(this, mount, target);
}

void Actor::State_Passenger_Exit() {}

// The mount while its rider arrives.

void Actor::State_MountedPlayerReact_Enter() { ActorReportStep(this, "reacts to the actor that sprang off it"); }
// Entering starts no animation, so this waits for the end of whatever was already playing.
void Actor::State_MountedPlayerReact_Update() {
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}
void Actor::State_MountedPlayerReact_Exit() {}

void Actor::State_MountedDriverStart_Enter() {}

void Actor::State_MountedDriverStart_Update() {
    const ActorDescriptor* d = Descriptor();
    const StepUpAnims* s = d ? d->m_pStepUpAnims : nullptr;
    if (s && GroundAnimFinished(this) && !HasAbility2(AA2_HarrierMekkan)) {
        QVAnim* cur = GroundCurrentAnim(this);
        // If either react animation is missing, the end of any animation will do. If both exist,
        // only the end of one of them lets the mount go on.
        if (!s->pForwardReact || !s->pBackwardReact || cur == s->pForwardReact || cur == s->pBackwardReact) {
            const ActorTemplateReflect* t = TemplateOf(this);
            // With the return flag set, the mount goes back to its last state, if it has one.
            // Otherwise it goes idle, except for a mine layer, which stays here.
            if (t && t->JumpTargetRelease_bReturnToPreviousState) {
                if (pSM->iLastState >= 0) SetState(pSM->iLastState);
            } else if (!t || t->iMineLayerToyCount <= 0) {
                SetState(ACTORSTATE_Idle);
            }
        }
    }
    m_attacked = 2.0f;
    // The wait kills only a mount without a driver: after 3.1 seconds an empty one dies, while one
    // with a driver stays. This comes last, so death overrides a state chosen above.
    if (m_health <= 0.0f || (pSM->fTimeInState > kDriverArrivalTime && !GetDriver())) {
        // After a timeout the mount may still have health, so it is zeroed to agree with the death
        // state.
        m_health = 0.0f;
        SetState(ACTORSTATE_Death);
        PoseNow(this);
    }
}

void Actor::State_MountedDriverStart_Exit() {}

// The take-over run.

void Actor::State_QKMount_Enter() {
    GroundPlay(this, GroundAnims(this).pAttackCharge, 1.0f, 0.1f);
    m_aTimer = 0.0f;
}

void Actor::State_QKMount_Update() {
    // The step isn't scaled by the frame time, so the distance covered depends on the frame rate.
    // At 30 frames a second, 8 seconds make 240 steps, or 2400 units.
    const QVVector3 v = GetFacing() * kQKMountStep;
    if (pMovementObject) pMovementObject->Move(v, false);
    // The velocity is worked out from the step: 10 units in 1/30 of a second give 300 a second. A
    // zero delta keeps the old value and avoids dividing by zero.
    if (gUpdateTimeDelta > 0.0f) vVelocity = v / gUpdateTimeDelta;
    m_aTimer += gUpdateTimeDelta;
    if (m_aTimer >= kQKMountTime) SetState(ACTORSTATE_Idle);
}

void Actor::State_QKMount_Exit() {
    // The ride is unlinked on every way out of the run, not only when its time is up.
    if (Actor* m = GetMount()) MountableAbility_RemoveRiders(m);
    m_mount.hActor = nullptr;
}
