// Jumps onto vehicles and big robots, each in a way of its own: beside a
// player or onto a walker's side, onto the one-seat hover platform from
// behind or from its front (kicking its driver off), into the hover tank,
// and the scripted leap onto the three-legged robot. The mount set-ups start
// most of them; the states here carry the hero on and hand it to riding.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/States/ActorStatesJumpToActor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kPi = 3.14159265359f;
// A hero hanging on a platform's front lets go after this long.
constexpr float kFrontHangTime = 1.0f;
// The leap onto the three-legged robot: its take-off speed and the spline's scale.
constexpr float kTrispindleTakeOffSpeed = 300.0f;
constexpr float kTrispindleJumpScale = 0.6f;
// The robot dies sliced once the hero is on it (MountData::deathType).
constexpr int kSliceDeath = 5;

ActorSplineJump* SplineJump(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

bool PassengersOnly(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->bPassengersOnly == 1;
}

bool NoGrappleTurn(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->JumpTarget_DisableYawRotationFromJump == 1;
}

// The world matrix of the entity's model reference point; false without the model or the point.
bool RefPointWorld(GameEntity* e, int index, Matrix* out) {
    if (!e || !e->pModel || index < 0) return false;
    QVModel_CalculateRefPointWorldMatrix(e->pModel, index, out);
    return true;
}

// The hero hangs at the target's reference point (the platform's front, or its seat).
void StayAtRefPoint(Actor* a, GameEntity* t, int group) {
    MsgMoveAttachedRider place;
    if (RefPointWorld(t, group, &place.mMat)) a->Message(&place);
}

void HoldHeight(Actor* t, bool hold) {
    if (t && t->pVehicleAbility) t->pVehicleAbility->m_bHoldHeight = hold;
}

// A living mount with a mountable ability drops its riders and is forgotten.
void LeaveLivingMount(Actor* a) {
    Actor* mount = a->GetMount();
    if (!mount || mount->m_health <= 0.0f || !mount->pMountableAbility) return;
    MountableAbility_RemoveRiders(mount);
    a->m_mount.hActor = nullptr;
}

// Drops the riders of the mount (when valid) and forgets it.
void LeaveMount(Actor* a) {
    MountDropRiders(a->GetMount());
    a->m_mount.hActor = nullptr;
}

const ActorAnims& Anims(const Actor* a) { return GroundAnims(a); }

void AddPassenger(Actor* robot, Actor* rider, int group) {
    if (robot->pMountableAbility) robot->pMountableAbility->AddRider(rider, ARMT_Passenger, group, 0.1f, false);
}

}  // namespace

void Actor::TrispindleJump(Actor* robot, const QVVector3&) {
    ActorSplineJump* sj = SplineJump(this);
    ActorDescriptor* d = Descriptor();
    if (!sj || !robot) return;
    vVelocity.y = kTrispindleTakeOffSpeed;
    Detach(false);
    const int r = robot->pModel ? QVModel_GetRefPointIndex(robot->pModel, "r_PlayerAttach") : -1;
    Matrix attach = Matrix::identity;
    QVVector3 p = RefPointWorld(robot, r, &attach) ? attach.Translation3() : robot->GetPosition();
    JumpSpline* spline = d && d->pJumpSplines ? d->pJumpSplines->pTrispindleJump[gb.bIsLowGravityEnabled ? 1 : 0] : nullptr;
    sj->Init(this, 0, spline, &p, ASJ_ToPoint, kTrispindleJumpScale, nullptr);
    sj->UseTeleport(false);
    sj->hTarget = robot;
    sj->iJumpTargetGroup = r;
    SetState(ACTORSTATE_JumpToTrispindle, false, false);
    SetYaw(sj->GetYaw());
}

// Beside a player.

void Actor::State_JumpToPlayerSide_Enter() {
    ActorReportStep(this, "jumps onto a player's actor");
    if (Actor* t = EntityActor(SplineJumpTarget(this))) t->PlayFlinchDownAnimation();
}

void Actor::State_JumpToPlayerSide_Update() {
    if (CheckForDoubleJumpTransition() || !SplineJumpEnded(this)) return;
    GameEntity* t = SplineJumpTarget(this);
    ReleaseJumpTarget(t, SplineJumpGroup(this), true);
    if (Actor* ta = EntityActor(t)) ta->SetState(ACTORSTATE_MountedPlayerReact, false, false);
    if (!UpdateTargetActions(true, false, false)) SetStateJumpFrom2mEdge();
}

void Actor::State_JumpToPlayerSide_Exit() {
    ReleaseJumpTarget(SplineJumpTarget(this), SplineJumpGroup(this), true);
    LeaveLivingMount(this);
}

// Onto an actor's side.

void Actor::State_JumpToActorSide_Enter() {
    Actor* t = EntityActor(SplineJumpTarget(this));
    if (!t) {
        GroundPlay(this, Anims(this).pJumpEdge, 1.0f, 0.0f);
        return;
    }
    m_mount.stepupAnimSet = (unsigned short)t->GetStepupAnimSet();
    ActorSplineJump* sj = SplineJump(this);
    if (QVAnim* anim = StepUpJumpAnim(this, 0)) GroundPlay(this, anim, sj ? sj->GetAnimSpeed(anim) : 1.0f, 0.0f);
}

void Actor::State_JumpToActorSide_Update() {
    Actor* t = EntityActor(SplineJumpTarget(this));
    ActorSplineJump* sj = SplineJump(this);
    const int group = SplineJumpGroup(this);
    if (t && sj) {
        // A carrier of passengers moves: the jump follows its side position.
        if (PassengersOnly(t) && t->pMovementObject)
            sj->UpdateDynamicTargetPos(t->GetSideTargetPos(t->pMovementObject->GetPosition(), group, nullptr));
        float yaw = sj->GetYaw();
        if (t->GetFacing().Dot(GetPosition() - t->GetPosition()) < 0.0f) yaw -= kPi;
        if (!NoGrappleTurn(t)) {
            MsgActorJumpGrappleEnter grapple(this, yaw);
            t->Message(&grapple);
        }
    }
    if (!SplineJumpEnded(this)) return;
    SetState(t && PassengersOnly(t) ? ACTORSTATE_Passenger : ACTORSTATE_JumpToActorSideLand, false, false);
}

void Actor::State_JumpToActorSide_Exit() {}

void Actor::State_JumpToActorSideLand_Enter() {
    Actor* t = EntityActor(SplineJumpTarget(this));
    if (!t) {
        GroundPlay(this, Anims(this).pJumpActorSideLand, 1.0f, 0.0f);
        return;
    }
    if (!NoGrappleTurn(t)) t->SetYaw(t->fTargetYaw);
    m_mount.stepupAnimSet = (unsigned short)t->GetStepupAnimSet();
    QVAnim* anim = StepUpJumpAnim(this, 1);
    GroundPlay(this, anim, 1.0f, 0.0f);
    m_mount.hActor = t;
    MsgMountActor mount(this, SplineJumpGroup(this), 0.15f, false);
    t->Message(&mount);
    t->PlayerJumpSideReactAnim(anim ? (float)anim->totalFrames / 30.0f : 0.0f);
}

void Actor::State_JumpToActorSideLand_Update() {
    GameEntity* t = SplineJumpTarget(this);
    const int group = SplineJumpGroup(this);
    Actor* mount = GetMount();
    if (!mount || mount->m_health <= 0.0f) {
        LeaveMount(this);
        ReleaseJumpTarget(t, group, true);
        SetState(ACTORSTATE_FallFromActorLand, false, false);
        return;
    }
    if (UpdateTargetActions(false, false, false)) {
        ReleaseJumpTarget(t, group, true);
        return;
    }
    if (AttemptToDamageTarget(t) || JumpReact(t)) {
        ReleaseJumpTarget(t, group, ExitDriverMountState(t));
        return;
    }
    QVAnim* anim = EntityActor(t) ? StepUpJumpAnim(this, 1) : Anims(this).pJumpActorSideLand;
    if (!GroundAnimDone(this, anim)) return;
    ReleaseJumpTarget(t, group, true);
    SetState(ACTORSTATE_FallFromActorLand, false, false);
}

void Actor::State_JumpToActorSideLand_Exit() { LeaveLivingMount(this); }

// Onto the hover platform from behind.

void Actor::State_JumpToGlyd_Enter() { TurnBladeOff(false); }

void Actor::State_JumpToGlyd_Update() {
    if (SplineJumpEnded(this)) SetState(ACTORSTATE_JumpToGlydLand, false, false);
}

void Actor::State_JumpToGlyd_Exit() {}

void Actor::State_JumpToGlydLand_Enter() {
    GroundPlay(this, Anims(this).pJumpToGlydLand, 1.0f, 0.0f);
    m_mount.refPoint = SplineJumpGroup(this);
    m_mount.hActor = EntityActor(SplineJumpTarget(this));
    Actor* mount = GetMount();
    if (!mount) {
        SetState(ACTORSTATE_FallFromActorLand, false, false);
        return;
    }
    MsgMountActor msg(this, m_mount.refPoint, 0.0f, false);
    mount->Message(&msg);
    mount->SetState(ACTORSTATE_MountedGlyd, false, false);
    if (pPlayerInfo) GenerateMountedEvent(this, mount);
}

void Actor::State_JumpToGlydLand_Update() {
    if (GroundAnimDone(this, Anims(this).pJumpToGlydLand)) SetState(ACTORSTATE_Driver, false, false);
}

void Actor::State_JumpToGlydLand_Exit() {}

// Onto the hover platform's front, and the take-over of its seat.

void Actor::State_JumpToGlydFront_Enter() {}

void Actor::State_JumpToGlydFront_Update() {
    GameEntity* t = SplineJumpTarget(this);
    if (!t || (t->IsActor() && t->GetHealth() <= 0.0f)) {
        SetState(ACTORSTATE_Fall, false, false);
        return;
    }
    if (!SplineJumpEnded(this)) return;
    t = SplineJumpTarget(this);
    if (!t || !t->IsActor() || t->GetHealth() > 0.0f) {
        SetState(ACTORSTATE_JumpToGlydFrontLand, false, false);
        return;
    }
    SetState(ACTORSTATE_FallFromActorLand, false, false);
    LeaveMount(this);
    ReleaseJumpTarget(t, SplineJumpGroup(this), true);
}

void Actor::State_JumpToGlydFront_Exit() {}

void Actor::State_JumpToGlydFrontLand_Enter() {
    GroundPlay(this, Anims(this).pJumpToGlydFrontLand, 1.0f, 0.0f);
    HoldHeight(EntityActor(SplineJumpTarget(this)), true);
}

void Actor::State_JumpToGlydFrontLand_Update() {
    GameEntity* t = SplineJumpTarget(this);
    Actor* ta = EntityActor(t);
    const int group = SplineJumpGroup(this);
    StayAtRefPoint(this, t, group);
    if (pBrain && pBrain->PeekPressed(GIA_Melee) && ta && ta->pMountableAbility &&
        ta->pMountableAbility->GetDriverData()) {
        ReleaseJumpTarget(t, group, true);
        SetState(ACTORSTATE_JumpToGlydTakeOver, false, false);
        return;
    }
    if (pSM->fTimeInState <= kFrontHangTime) return;
    HoldHeight(ta, false);
    LeaveMount(this);
    ReleaseJumpTarget(t, group, true);
    SetState(ACTORSTATE_FallFromActorLand, false, false);
}

void Actor::State_JumpToGlydFrontLand_Exit() {}

void Actor::State_JumpToGlydTakeOver_Enter() {
    GameEntity* t = SplineJumpTarget(this);
    GroundPlay(this, Anims(this).pGlydTakeOver, 1.0f, 0.1f);
    if (!t) return;
    SetYaw(t->GetFacing());
    Actor* ta = EntityActor(t);
    if (!ta) return;
    ActorRiderData* driver = ta->pMountableAbility ? ta->pMountableAbility->GetDriverData() : nullptr;
    if (driver) m_mount.refPoint = driver->iAttachRefPoint;
    if (Actor* kicked = EntityActor(ta->GetDriver())) kicked->SetState(ACTORSTATE_GLYDKickDismount, false, false);
}

void Actor::State_JumpToGlydTakeOver_Update() {
    GameEntity* t = SplineJumpTarget(this);
    Actor* mount = EntityActor(t);
    StayAtRefPoint(this, t, SplineJumpGroup(this));
    if (!GroundAnimDone(this, Anims(this).pGlydTakeOver)) return;
    if (!mount) {
        // The platform went away under the hero: nothing to sit in.
        SetState(ACTORSTATE_FallFromActorLand, false, false);
        return;
    }
    m_mount.hActor = mount;
    SetYaw(mount->GetFacing());
    GroundPlay(this, Anims(this).pJumpToGlydLand, 1.0f, 0.0f);
    MsgMountActor msg(this, m_mount.refPoint, 0.0f, false);
    mount->Message(&msg);
    mount->SetState(ACTORSTATE_MountedGlyd, false, false);
    // The move target reads as if the hero had jumped into the seat.
    MountSetup* seat = FindMountEntry("GLYDSetup");
    if (pTargetting) {
        TargetDataMove& td = pTargetting->targetDataMove;
        td.hCurrentTarget = mount;
        QVVector3 n = GetPosition() - mount->GetPosition();
        td.vTargetNormal = n.MagSquared() > 0.0f ? QVMath_Normalize(n) : QVVector3::zero;
        td.iTargetRefPointIndex = m_mount.refPoint;
        td.pSetup = seat;
        td.iType = TMT_DriverTarget;
    }
    SetMountData(seat);
    SetState(ACTORSTATE_Driver, false, false);
    m_mount.bReleaseAll = true;
    ReserveJumpTarget(mount, m_mount.refPoint);
}

void Actor::State_JumpToGlydTakeOver_Exit() {}

// Into the hover tank.

void Actor::State_JumpInsideHVK_Enter() {}

void Actor::State_JumpInsideHVK_Update() {
    if (!SplineJumpEnded(this)) return;
    if (Actor* mount = GetMount()) mount->SetState(ACTORSTATE_MountedHVK, false, false);
    SetState(ACTORSTATE_DriverHVK, false, false);
}

void Actor::State_JumpInsideHVK_Exit() {}

// Onto the three-legged robot: the state follows the spline itself while the robot moves.

void Actor::State_JumpToTrispindle_Enter() {}

void Actor::State_JumpToTrispindle_Update() {
    ActorSplineJump* sj = SplineJump(this);
    if (!sj) return;
    Actor* robot = EntityActor(SplineJumpTarget(this));
    const int group = SplineJumpGroup(this);
    sj->Update(this);
    if (!SplineJumpEnded(this)) {
        Matrix attach = Matrix::identity;
        if (RefPointWorld(robot, group, &attach)) sj->UpdateDynamicTargetPos(attach.Translation3());
        return;
    }
    if (!robot) {
        // The robot went away during the leap: nothing to land on.
        SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    QVAnim* land = Anims(this).pRQ_JumpLand;
    if (!land) {
        // Without the landing animation the hero is on at once: the rider is added once, the slice follows.
        if (GetMount() != robot) AddPassenger(robot, this, group);
    } else if (GroundCurrentAnim(this) != land) {
        GroundPlay(this, land, 1.0f, 0.0f);
        AddPassenger(robot, this, group);
        return;
    } else if (!GroundAnimFinished(this)) {
        return;
    }
    m_mount.hActor = robot;
    m_mount.stepupAnimSet = (unsigned short)robot->GetStepupAnimSet();
    m_mount.deathType = kSliceDeath;
    SetToyMode(robot, group);
}

void Actor::State_JumpToTrispindle_Exit() {}
