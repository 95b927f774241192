// Wall walking: onto a wall from the floor in front or over an edge above
// it, along the wall toward the AI's move target, and off again at its foot
// or over its top. The wall's normal and the heading on it live in the
// actor's WallWalkAbility; the actor's transform stands it on the wall while
// a state with the on-wall flag runs.
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kPi = 3.14159265359f;
// The edge probes: from this far out from the wall, this far ahead (weaver
// robots reach less), then this far back toward the wall.
constexpr float kProbeOut = 125.0f, kProbeAhead = 225.0f, kProbeAheadWeaver = 185.0f, kProbeDown = 200.0f;
// Only an actor walking almost straight up (sin of 100 degrees) climbs over the top.
constexpr float kTopDismountUp = 0.9848f;
// How fast the heading turns toward down (inside dismount) or up (over the top), radians a second.
constexpr float kInsideDismountTurn = 0.785398f, kTopDismountTurn = 0.314159f;

const ActorAnims* Anims(const Actor* a) {
    const ActorDescriptor* d = a->Descriptor();
    return d ? &d->anims : nullptr;
}
QVAnim* AnimOf(const Actor* a, QVAnim* ActorAnims::*which) {
    const ActorAnims* an = Anims(a);
    return an ? an->*which : nullptr;
}

// The frame's root motion in world space.
QVVector3 RootMotion(Actor* a) {
    if (!a->pAnimator || !a->pAnimator->pLVE) return QVVector3::zero;
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? ApplyRotMatrix(*a->pAnimator->pLVE, m) : *a->pAnimator->pLVE;
}

void SetVelocityFrom(Actor* a, const QVVector3& v) {
    if (gUpdateTimeDelta > 0.0f) a->vVelocity = v / gUpdateTimeDelta;
}

void TeleportBy(Actor* a, const QVVector3& v) {
    a->pMovementObject->Teleport(a->pMovementObject->GetPosition() + v, 0x1ff);
    SetVelocityFrom(a, v);
}

// The model's world matrix without scale, at the movement body's position:
// its second row is the actor's up (away from the wall), minus its third its forward.
Matrix WallFrame(Actor* a) {
    const Matrix* w = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    Matrix m = w ? *w : Matrix::identity;
    m.NormalizeScale();
    m.SetTranslation(a->pMovementObject->GetPosition());
    return m;
}

// The model's world matrix at the movement body's position, scale kept.
Matrix ModelAtBody(Actor* a) {
    const Matrix* w = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    Matrix m = w ? *w : Matrix::identity;
    m.SetTranslation(a->pMovementObject->GetPosition());
    return m;
}

QVVector3 SlerpedHeading(const QVVector3& from, const QVVector3& to, float maxAngle) {
    return Normalise(TZMath_Slerp(from, to, maxAngle));
}

// Steered by its AI: the active brain is no player's.
bool AIControlled(Actor* a) { return a->pAIBrain && !(a->pBrain && a->pBrain->IsPlayerBrain()); }

// The current AI action's move target, for an AI-controlled actor only.
bool AIMoveTarget(Actor* a, QVVector3* out) {
    if (!AIControlled(a)) return false;
    AIAction* action = a->pAIBrain->pCurrentAction;
    return action && action->GetMovePos(*out);
}

void SetCollisionInfo(Actor* a, bool on) {
    if (a->pCollisionData) a->pCollisionData->colInfo.bEnabled = on;
}

// A ray that skips the actor's own body; true on a hit.
bool Probe(Actor* a, const QVVector3& from, const QVVector3& to) {
    QVPhysicsActor* own = a->pCollisionData ? a->pCollisionData->PhysicsData : nullptr;
    QVCollisionResult hit;
    hit.Init();
    return QVPhysics_RayCollide(from, to, &hit, own, 7, 6) != 0;
}

// One step along the wall toward the target: the heading turns toward it
// within the wall's plane; the animation's speed carries the actor.
void WallStep(Actor* a, WallWalkAbility* w, const QVVector3& target) {
    const QVVector3 n = w->vWallNormal;
    const QVVector3 d = target - a->GetPosition();
    const float nn = n.MagSquared();
    const QVVector3 along = nn > 0.0f ? d - n * (d.Dot(n) / nn) : d;
    if (along.MagSquared() > 0.0f) w->vWallHeading = SlerpedHeading(w->vWallHeading, Normalise(along), kPi * gUpdateTimeDelta);
    TeleportBy(a, w->vWallHeading * RootMotion(a).Magnitude());
    a->MoveTransform(WallFrame(a), true);
}

}  // namespace

// From the floor onto the wall in front.

void Actor::State_WallMountInternal_Enter() {
    ActorReportStep(this, "mounts a wall from the floor");
    GroundPlay(this, AnimOf(this, &ActorAnims::pWallMountInternal), 1.0f, 0.1f);
    WallWalkAbility* w = pWallWalkAbility;
    if (w) {
        SetYaw(-w->vWallNormal);
        if (pBrain) pBrain->SetAbsoluteDirection(-w->vWallNormal);
        w->bMountInternal = true;
        w->vWallHeading = QVVector3::up;
    }
    // A passenger cannot come along: it is thrown off.
    ActorRiderData* p = pMountableAbility ? pMountableAbility->GetPassengerData() : nullptr;
    GameEntity* e = p && p->hRider.IsValid() ? p->hRider.pEntity : nullptr;
    if (e && e->IsActor()) {
        Actor* rider = static_cast<Actor*>(e);
        rider->ReleaseJumpTarget(this, p->iAttachRefPoint, true);
        pMountableAbility->RemoveRiders();
        rider->SetStateJump(AJT_Normal, nullptr, nullptr);
        pMountableAbility->RemoveRiders();
    }
}
void Actor::State_WallMountInternal_Exit() {}
void Actor::State_WallMountInternal_Update() {
    if (GroundAnimFinished(this)) {
        SetState(ACTORSTATE_WallWalk);
        return;
    }
    TeleportBy(this, RootMotion(this));
}

// Over an edge onto the wall below it.

void Actor::State_WallMountExternal_Enter() {
    ActorReportStep(this, "mounts a wall over its edge");
    GroundPlay(this, AnimOf(this, &ActorAnims::pWallMountExternal), 1.0f, 0.1f);
    if (WallWalkAbility* w = pWallWalkAbility) {
        SetYaw(w->vWallNormal);
        if (pBrain) pBrain->SetAbsoluteDirection(w->vWallNormal);
        w->bMountInternal = false;
        w->vWallHeading = -QVVector3::up;
    }
}
void Actor::State_WallMountExternal_Exit() {}
void Actor::State_WallMountExternal_Update() { State_WallMountInternal_Update(); }

// Down from the wall onto the floor at its foot.

void Actor::State_WallDismountInternal_Enter() {
    ActorReportStep(this, "steps off the wall");
    GroundPlay(this, AnimOf(this, &ActorAnims::pWallMountInternal), 1.0f, 0.1f);
}
void Actor::State_WallDismountInternal_Exit() {}
void Actor::State_WallDismountInternal_Update() {
    if (GroundAnimFinished(this)) {
        GroundPlay(this, AnimOf(this, &ActorAnims::pWalk), 1.0f, 0.0f);
        const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
        if (m) SetYaw(m->YAxis3());
        ActorReportStep(this, "stands at the foot of the wall");
        SetState(ACTORSTATE_WalkRun);
        return;
    }
    if (WallWalkAbility* w = pWallWalkAbility)
        w->vWallHeading = SlerpedHeading(w->vWallHeading, -QVVector3::up, kInsideDismountTurn * gUpdateTimeDelta);
    TeleportBy(this, RootMotion(this));
    MoveTransform(ModelAtBody(this), true);
}

// Over the top edge of the wall onto the floor above.

void Actor::State_WallDismountExternal_Enter() {
    ActorReportStep(this, "climbs over the top of the wall");
    if (HasAbility(AA_SabotageMekkan)) GroundPlay(this, AnimOf(this, &ActorAnims::pWallDismountExternal), 1.0f, 0.0f);
    else GroundPlay(this, AnimOf(this, &ActorAnims::pWallMountExternal), 1.0f, 0.1f);
    SetCollisionInfo(this, false);
}
// However the state is left, the actor collides again.
void Actor::State_WallDismountExternal_Exit() { SetCollisionInfo(this, true); }
void Actor::State_WallDismountExternal_Update() {
    if (GroundAnimFinished(this)) {
        SetCollisionInfo(this, true);
        GroundPlay(this, AnimOf(this, &ActorAnims::pWalk), 1.0f, 0.0f);
        const Matrix* m = pModel ? QVModel_GetWorldMatrix(pModel) : pLocalToWorld;
        if (m) SetYaw(-m->ZAxis3());
        ActorReportStep(this, "stands on top of the wall");
        SetState(ACTORSTATE_WalkRun);
        return;
    }
    const QVVector3 motion = RootMotion(this);
    if (!HasAbility(AA_SabotageMekkan)) {
        if (WallWalkAbility* w = pWallWalkAbility)
            w->vWallHeading = SlerpedHeading(w->vWallHeading, QVVector3::up, kTopDismountTurn * gUpdateTimeDelta);
        pMovementObject->flags |= MOVE_EdgeTestOff;
        pMovementObject->Teleport(pMovementObject->GetPosition() + motion, 0x1ff);
        MoveTransform(WallFrame(this), true);
    }
    SetVelocityFrom(this, motion);
}

// Standing on the wall.

void Actor::State_WallIdle_Enter() {
    ActorReportStep(this, "holds still on the wall");
    GroundPlay(this, AnimOf(this, &ActorAnims::pIdle), 1.0f, 0.0f);
}
void Actor::State_WallIdle_Exit() {}
void Actor::State_WallIdle_Update() {
    WallWalkAbility* w = pWallWalkAbility;
    if (!w || !AIControlled(this) || !pAIBrain->pCurrentAction) return;
    QVVector3 target;
    if (AIMoveTarget(this, &target)) WallStep(this, w, target);
    if (pBrain && pBrain->GetMoveMagnitude() > 0.1f) SetState(ACTORSTATE_WallWalk);
}

// Walking on the wall toward the AI's move target.

void Actor::State_WallWalk_Enter() {
    ActorReportStep(this, "walks on the wall");
    QVAnim* ActorAnims::*which = HasAbility(AA_SabotageMekkan) ? &ActorAnims::pWallWalk : &ActorAnims::pRun;
    GroundPlay(this, AnimOf(this, which), 1.0f, 0.0f);
}
void Actor::State_WallWalk_Exit() {}
void Actor::State_WallWalk_Update() {
    WallWalkAbility* w = pWallWalkAbility;
    QVVector3 target;
    if (!w || !AIMoveTarget(this, &target)) return;
    const Matrix frame = WallFrame(this);
    const QVVector3 up = frame.YAxis3(), forward = -frame.ZAxis3();
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float ahead = t && t->eGameActorType == GAT_WeaverMekkan ? kProbeAheadWeaver : kProbeAhead;
    const QVVector3 start = GetPosition() + up * kProbeOut;
    const QVVector3 end = start + forward * ahead;
    // Something in the way ahead (the floor at the wall's foot): step off.
    if (Probe(this, start, end)) {
        SetState(ACTORSTATE_WallDismountInternal);
        return;
    }
    // The wall ends ahead while climbing straight up: over the top.
    if (!Probe(this, end, end - up * kProbeDown) && forward.Dot(QVVector3::up) > kTopDismountUp) {
        SetState(ACTORSTATE_WallDismountExternal);
        return;
    }
    WallStep(this, w, target);
}
