// One frame's movement of an actor, split around its state machine: the
// pre-animation step (spline jumps, rails, hit pushes), then after the state
// handler the turn and the move chosen by the state's rotate and move types.
// The move turns the animation's extracted motion, gravity and the state's
// rule into a move of the movement body.
#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/QVPhysics/CollisionData.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"

namespace {
constexpr unsigned int kHitPushOn = 0x10000, kHitPushHard = 0x40000;
constexpr unsigned int kMoveRedirected = 0x2000, kNoSlopeSlide = 0x100000, kWakeupGround = 0x2000000;

// The animation's extracted motion for this frame (model axes, -z forward).
QVVector3 AnimMotion(const Actor* a) {
    // An actor without an animator or without extracted motion gets zero, so the move cases below
    // can use the result untested and gravity still acts where a case applies it.
    return a->pAnimator && a->pAnimator->pLVE ? *a->pAnimator->pLVE : QVVector3::zero;
}

// The floor contact hits a prop whose type collides dynamically.
bool OnDynamicCollision(MovementObject* mo) {
    // Any link may be missing: no floor contact, no collision data, a prop that is no GameEntity,
    // or another template type. Each gives null, and dynamic_cast passes null on, so the last
    // line's single test covers them all.
    QVCollisionResult* floor = mo->GetFloorContactAlways();
    TZProp* prop = floor && floor->pCollisionData ? floor->pCollisionData->pProp : nullptr;
    GameEntity* e = dynamic_cast<GameEntity*>(prop);
    const GameEntityTemplateReflect* t = e ? dynamic_cast<const GameEntityTemplateReflect*>(e->GetTemplateReflect()) : nullptr;
    return t && (t->gameEntityFlags & GEFLAG_DynamicCollision);
}
}  // namespace

void Actor::Move_PreASMUpdate() {
    // Only the state's own move type is read here; m_iMoveTypeOverride counts in the step after
    // the state handler.
    switch (GetStateData()->iMoveType) {
    case 8:
        if (pJumpAbility && pJumpAbility->pSplineJump) pJumpAbility->pSplineJump->Update(this);
        break;
    case 13:
        RailMove();
        break;
    default:
        // The timer drops before it is tested, and stands still during types 8 and 13. With 0.05
        // left and frames of 0.02 it goes 0.03, 0.01, -0.01, so two frames push. Scaling by the
        // frame time makes the push add up to 50 times hitDirection per second at any frame rate.
        pushTimer -= gUpdateTimeDelta;
        if (pushTimer > 0.0f) {
            pMovementObject->vPushVelocity += hitDirection * 50.0f * gUpdateTimeDelta;
            pMovementObject->flags |= kHitPushOn;
            pMovementObject->flags &= ~kHitPushHard;
        }
        break;
    }
}

void Actor::Move_PostASMUpdate() {
    const float dt = gUpdateTimeDelta;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float gravity = t ? t->fGravity : 0.0f;
    MovementObject* mo = pMovementObject;
    const bool onFloor = (mo->flags & MOVE_OnFloor) != 0;
    const int state = pSM->iState;

    // An override of -1 means none, since 0 is itself a move type.
    int moveType = m_iMoveTypeOverride != -1 ? m_iMoveTypeOverride : GetStateData()->iMoveType;
    // Standing on a valid platform forces type 7, even over an override. A force push keeps its
    // own type, and so does a state entered from a wall state. The -1 test comes first so that the
    // previous state's flags are read only when there is a previous state.
    if (pPlatform && pPlatform->hPlatform.IsValid() && state != ACTORSTATE_ForcePushed &&
        (pSM->iLastState == -1 || !(GetPrevStateFlags() & (ASF_WallMount | ASF_OnWall))))
        moveType = 7;

    const QVVector3 anim = AnimMotion(this);
    // Extracted motion is a distance for this frame, not a speed. An anim.z of -3 becomes 3 units
    // along the yaw, and with a frame of 0.05 that is a velocity of 60.
    const float headingSpeed = -anim.z;
    const QVVector3 heading = TZMath_GetDirection(fYaw) * headingSpeed;
    auto worldMotion = [&] { return pLocalToWorld ? ApplyRotMatrix(anim, pLocalToWorld) : anim; };
    auto lineCheck = [&] {
        if (TestStateFlags(ASF_LineAttach)) CheckLineAttachTransition(100.0f);
    };
    // Integrates the fall into vVelocity and returns the frame's displacement, so it may run only
    // once per frame. The terminal velocity is a lower bound on y. Horizontal damping takes at
    // most half the speed per frame: damping 2 with a frame of 0.1 gives k = 0.2, and 100 becomes
    // 80. Without a template the velocity stays as it was.
    auto airborne = [&] {
        vVelocity.y -= gravity * dt;
        vVelocity.y = std::max(vVelocity.y, t ? t->fTerminalFallYVelocity : vVelocity.y);
        const float k = std::min((t ? t->fFallHorizontalDamping : 0.0f) * dt, 0.5f);
        vVelocity.x -= vVelocity.x * k;
        vVelocity.z -= vVelocity.z * k;
        return vVelocity * dt;
    };
    // Redirect, move, and take the velocity of the move.
    auto moveAndTakeVelocity = [&](const QVVector3& move, bool iceSlide) {
        const QVVector3 r = LineEdgeRedirectMove(move);
        if (iceSlide) m_vIceSlideVelocity = r;
        mo->Move(r, false);
        // A frame of zero length keeps the old velocity instead of dividing by zero. The velocity
        // comes from the redirected request, not from where the body ends up after the move.
        if (dt > 0.0f) vVelocity = r / dt;
        return r;
    };

    switch (moveType) {
    case 1:
    case 7:
        if (!bStopMovement) {
            const QVVector3 r = moveAndTakeVelocity(heading, true);
            // Any difference between the wanted and the redirected move is flagged on the body.
            if ((r - heading).MagSquared() > 0.0f) mo->flags |= kMoveRedirected;
            if (pPlayerInfo)
                pPlayerInfo->GetPlayerProgressData()->AddIndivualStatistic(STAT_WALK_DISTANCE, vVelocity.Magnitude());
            lineCheck();
        }
        break;
    case 2:
        // AA_SabotageMekkan takes the ground branch even in the air, so it never reaches the fall
        // below.
        if (onFloor || HasAbility(AA_SabotageMekkan)) {
            float speed = headingSpeed;
            if (state == ACTORSTATE_Attack) speed *= 0.5f;
            if (m_bDisableLVE) speed = 0.0f;
            QVVector3 move = TZMath_GetDirection(fYaw) * speed;
            if (fWakeupTime > 0.0f || (mo->flags & kNoSlopeSlide) || OnDynamicCollision(mo)) {
                // This y is used as a distance, because it goes straight into move.y. With gravity
                // 1000 and a frame of 0.02 it is -2 units, which moveAndTakeVelocity then turns
                // into a velocity of -100 if nothing redirects it.
                vVelocity.y = -0.1f * gravity * dt;
                if (fWakeupTime > 0.0f) mo->flags |= kWakeupGround;
            } else {
                vVelocity.y = 0.0f;
            }
            move.y = vVelocity.y;
            moveAndTakeVelocity(move, true);
            lineCheck();
        } else if (!bStopMovement) {
            // The velocity is deliberately not taken from the redirected move here: vVelocity
            // keeps its integrated value, so the fall goes on building up whatever the redirect
            // does.
            const QVVector3 r = LineEdgeRedirectMove(airborne());
            m_vIceSlideVelocity = r;
            mo->Move(r, false);
            lineCheck();
        } else if (state == ACTORSTATE_Attack) {
            moveAndTakeVelocity(worldMotion(), false);
            lineCheck();
        }
        break;
    case 3:
        // All three axes of the animation count here, rotated into the world, and no gravity is
        // added.
        moveAndTakeVelocity(worldMotion(), false);
        lineCheck();
        break;
    case 4:
        if (onFloor) {
            moveAndTakeVelocity(worldMotion(), false);
        } else {
            const QVVector3 r = LineEdgeRedirectMove(airborne());
            m_vIceSlideVelocity = r;
            mo->Move(r, false);
        }
        lineCheck();
        break;
    case 5:
        // On the floor the body is not moved at all, and in the air the animation's motion is
        // ignored.
        if (!onFloor) mo->Move(LineEdgeRedirectMove(airborne()), false);
        lineCheck();
        break;
    case 6:
        // Clearing the velocity keeps earlier speed from carrying over into the next state's fall.
        vVelocity = QVVector3::zero;
        mo->Move(QVVector3::zero, false);
        break;
    case 8:
        // The jump itself was moved before the state handler; only the line check is left, and it
        // waits until fSplineTime reaches 0.5.
        if (pJumpAbility && pJumpAbility->pSplineJump && pJumpAbility->pSplineJump->fSplineTime >= 0.5f) lineCheck();
        break;
    case 9: {
        if (HasAbility(AA_BastionMekkan)) break;
        float speed = pBrain ? pBrain->GetMoveMagnitude() : 0.0f;
        // Animation motion, when there is any, replaces the brain's magnitude rather than adding
        // to it.
        if (headingSpeed != 0.0f) speed = headingSpeed;
        QVVector3 move = TZMath_GetDirection(fYaw) * speed;
        if (onFloor) vVelocity.y = 0.0f;
        else vVelocity.y -= gb.fGravity * dt;
        // Dividing by the frame time later restores the fall speed, so it builds up across frames:
        // -20 with a frame of 0.02 adds -0.4 to the move, which becomes -20 again unless
        // redirected.
        move.y += vVelocity.y * dt;
        moveAndTakeVelocity(move, false);
        break;
    }
    case 12:
        // The cap limits only rising speed; falling has no limit here. A speed of 300 with a frame
        // of 0.02 would be 292 and is cut to 200, then 192 in the next frame.
        vVelocity.y = std::min(vVelocity.y - 400.0f * dt, 200.0f);
        mo->Teleport(mo->GetPosition() + vVelocity * dt, 0x1FF);
        break;
    case 14:
        if (onFloor) {
            bThrown_HitFloor = true;
            if (!bThrown_ForceThrown && !bThrown_DeathAnimationStarted) {
                ActorDescriptor* d = Descriptor();
                if (d && d->anims.pThrownLand && pAnimator && pAnimator->pAnimScr) {
                    pAnimator->pCurrentSequencer = nullptr;
                    pAnimator->pAnimScr->SetAnim(d->anims.pThrownLand, 1.0f, 0.1f, 0, -1);
                }
                // Set even when no landing animation could be played, so the start is tried only
                // once per throw.
                bThrown_DeathAnimationStarted = true;
            }
        } else {
            // The body moves with the direction and speed of the previous frame, then both are
            // advanced. The direction's y sinks no lower than -1, while the speed grows by 24 in a
            // frame of 0.02.
            mo->Move(vThrownDirection * fThrown_Speed * dt, false);
            vThrownDirection.y = std::max(vThrownDirection.y - fThrown_Gravity * dt, -1.0f);
            fThrown_Speed += 1200.0f * dt;
        }
        break;
    case 15: {
        const bool wall = (mo->flags & MOVE_AgainstWall) != 0;
        const bool pushedInto = (mo->flags & MOVE_PushAdded) != 0;
        const bool counted = (mo->flags & kNoSlopeSlide) && eActorType == AT_Vardan && t && t->bEnemyVardan;
        // Any one of the three ends the push; otherwise the spline advances. The other actor is
        // passed only while its handle is valid, so a push ended by a wall may pass null.
        if (wall || pushedInto || counted)
            ForceSystem_PushCompleted(wall, mo->hActorPushedInTo.IsValid() ? mo->hActorPushedInTo.pActor : nullptr);
        else
            ForceSystem_UpdateSplineMovement(onFloor);
        break;
    }
    case 16: {
        // Works on a copy and teleports to the shifted position, so LineEdgeRedirectMove has no
        // say in this move.
        Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
        const QVVector3 d = ApplyRotMatrix(anim, &m);
        m.Translate(d);
        mo->Teleport(m.Translation3(), 0x1FF);
        if (dt > 0.0f) vVelocity = d / dt;
        lineCheck();
        break;
    }
    default:  // 0, 10, 11, 13 (the rail moved before the state) and anything above 16
        break;
    }
    // Counted down after the move, so type 2 above still saw this frame's starting value.
    if (fWakeupTime > 0.0f) fWakeupTime -= dt;
}

void Actor::Rotate_PostASMUpdate() {
    const float dt = gUpdateTimeDelta;
    // Without a brain the direction is the present yaw, so types 2 and 3 leave the actor facing as
    // it does, unless a plane constraint replaces it.
    QVVector3 dir = pBrain ? pBrain->GetMoveDirection() : TZMath_GetDirection(fYaw);
    const ActorTemplateReflect* t = GetTemplateReflect();
    float rate = fTurnSpeedOverride != 0.0f ? fTurnSpeedOverride : (t ? t->fTurnSpeed : 0.0f);
    // A removed head slows the turn to an eighth: a rate of 400 becomes 50.
    if (SliceSystem_HeadRemoved()) rate *= 0.125f;
    const int rotateType = m_iRotateTypeOverride != -1 ? m_iRotateTypeOverride : GetStateData()->iRotateType;
    // The plane overrules the brain: the actor faces along it while moving that way, and along its
    // normal otherwise.
    if (IsAttachedTo2DPlane())
        dir = m_p2DPlaneConstraint->IsMovingInPlaneDirection(this) ? m_p2DPlaneConstraint->GetPlaneDirection(this)
                                                                   : m_p2DPlaneConstraint->GetPlaneNormal(this);
    switch (rotateType) {
    case 4:
        // Type 4 turns towards a target yaw set elsewhere; type 3 derives the target from the
        // direction each frame.
        if (fYaw != fTargetYaw) fYaw = TZMath_TurnToAngle(fYaw, fTargetYaw, rate, dt);
        break;
    case 3:
        fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(dir));
        if (fYaw != fTargetYaw) fYaw = TZMath_TurnToAngle(fYaw, fTargetYaw, rate, dt);
        break;
    case 2:
        // Snapping the target too leaves no remaining turn for a later state of type 4.
        fYaw = fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(dir));
        break;
    default:  // type 1 turns on entry
        break;
    }
}
