/*
 * Moves a hovering vehicle whose heading, bank, speed, hover height and remembered ground are kept
 * in its VehicleAbility. Rotate_PostASMUpdate turns the heading and writes the body's angles;
 * Move_PostASMUpdate turns throttle into a displacement and adds the vertical correction from
 * UpdateHoverMove. The rotate and move type numbers select free steering, forced scroll along
 * gb.vGlydScrollFwdDirection, or the plain Actor behaviour, which also serves a vehicle without
 * the ability. Hover heights are measured along the ability's m_vUp, not along world Y.
 */
#include "game/Entities/Actors/Kinds/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Actors/Abilities/VehicleAbility.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"

namespace {
// Brain input at or below this steers toward the facing.
constexpr float kNoInput = 0.01f;
// Beyond this bank a turn is a hard turn (the turn sound plays once).
constexpr float kHardTurnBank = 0.45f;
// Has to stay above kHardTurnBank, or the lean could not reach the bank at which the turn sound
// plays.
constexpr float kMaxBank = 0.5f;
// Forced scroll: the widest turn away from the scroll direction.
constexpr float kScrollCone = 1.0472f;
// The ground ray starts this far above the body and reaches this far below
// it past the hover height; a fall starts this far above the fallback ground.
constexpr float kRayAbove = 50.0f, kRayBelow = 600.0f, kFallHeight = 200.0f;
constexpr float kGravity = 980.0f;
// Hover states change over at this much stick.
constexpr float kHoverMoveMagnitude = 0.1f;

// Flattens along world Y whatever the ability's up vector is. The input needs some horizontal
// part, or no direction is left to normalise.
QVVector3 Flat(QVVector3 v) {
    v.y = 0.0f;
    v.Normalise();
    return v;
}

// The direction turned by an angle about an axis.
QVVector3 TurnAbout(const QVVector3& v, const QVVector3& axis, float angle) {
    Matrix r = Matrix::identity;
    r.SetRotateAroundAxis(axis, angle);
    return ApplyRotMatrix(v, &r);
}

// Takes the position by value, so callers can pass GetPosition() directly and Play still gets an
// address. A sound that was not created is skipped.
void PlayAt(QVSound* s, QVVector3 pos) {
    if (s) s->Play(&pos);
}
}  // namespace

// Records and classes.

REFLECT_RECORD_REFLECTALL_BASE(VehicleTemplateReflect, VEHICLETEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

bool VehicleDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW VehicleTemplateReflect); }

bool Vehicle::CreateReflect() {
    pReflect = QV_NEW VehicleReflect;
    return pReflect != nullptr;
}

const VehicleTemplateReflect* Vehicle::GetVehicleTemplateReflect() const {
    return pDescriptor ? dynamic_cast<const VehicleTemplateReflect*>(GetTemplateReflect()) : nullptr;
}

void Vehicle::LoadDone() {
    Actor::LoadDone();
    eActorType = AT_Vehicle;
    m_turnSoundTested = false;
    const VehicleTemplateReflect* t = GetVehicleTemplateReflect();
    // Without a vehicle template no engine sounds are created and the movement flags stay as the
    // base load left them.
    if (!t) return;
    if (ResourceTracker* rt = GetResourceTracker()) {
        const struct {
            QVSound** out;
            const char* name;
        } sounds[] = {{&m_pEngineSound, t->pEngineSound},
                      {&m_pEngineIdleSound, t->pEngineIdleSound},
                      {&m_pEngineRevSound, t->pEngineRevSound},
                      {&m_pEngineSlowDownSound, t->pEngineSlowDownSound},
                      {&m_pEngineTurnSound, t->pEngineTurnSound}};
        // A name missing from the template leaves its pointer untouched, which is why the code
        // that uses these sounds tests for null.
        for (const auto& s : sounds)
            if (s.name) rt->CreateSound(s.out, s.name);
    }
    if (t->bStaticCollisionTestOnly && pMovementObject) {
        pMovementObject->flags |= MOVE_PushOutOff;
        pMovementObject->flags &= ~MOVE_DynamicQuads;
    }
}

void Vehicle::Enable() {
    Actor::Enable();
    // The height at which the vehicle is enabled becomes the remembered ground. UpdateHoverMove
    // uses it when its ray finds nothing, and as the lowest ground it accepts.
    if (pVehicleAbility) pVehicleAbility->m_groundPos = GetPosition().Dot(pVehicleAbility->m_vUp);
}

GameEntity* Vehicle::Spawn(const Matrix& spawnLocation, bool bSnapToGround, bool bDisableCollisionTest,
                           bool a_addObstruction) {
    GameEntity* blocker = Actor::Spawn(spawnLocation, bSnapToGround, bDisableCollisionTest, a_addObstruction);
    // A blocked spawn leaves the vehicle where it was.
    if (!blocker && pVehicleAbility) pVehicleAbility->Teleport(spawnLocation.Translation3());
    return blocker;
}

QVVector3 Vehicle::GetVelocity() const {
    const float speed = pVehicleAbility ? pVehicleAbility->m_speed : 0.0f;
    // The test on the time step avoids dividing by zero while time stands still; the velocity is
    // then zero.
    return gUpdateTimeDelta > 0.0f ? GetFacing() * (speed / gUpdateTimeDelta) : QVVector3::zero;
}

// Messages.

void Vehicle::Message(QVMessage* msg) {
    switch (msg->eType) {
    case MSG_FindForceTarget:
        MessageHandler_FindForceTarget(static_cast<MsgFindForceTarget*>(msg));
        break;
    case MSG_ChangeDirection:
        MessageHandler_ChangeDirection();
        break;
    case MSG_StartEngineSound:
        MessageHandler_StartEngineSound();
        break;
    case MSG_StopEngineSound:
        MessageHandler_StopEngineSound();
        break;
    default:
        break;
    }
    // Runs for the messages handled above as well, so Actor sees each message after the vehicle
    // has reacted to it.
    Actor::Message(msg);
}

void Vehicle::MessageHandler_StartEngineSound() {
    PlayAt(m_pEngineSound, GetPosition());
    PlayAt(m_pEngineIdleSound, GetPosition());
}

void Vehicle::MessageHandler_StopEngineSound() {
    if (m_pEngineSound) m_pEngineSound->Stop();
    if (m_pEngineIdleSound) m_pEngineIdleSound->Stop();
}

void Vehicle::MessageHandler_ChangeDirection() {
    if (!pVehicleAbility) return;
    pVehicleAbility->ChangeDirection();
    // Measured after ChangeDirection, so the height is taken along whatever up vector the ability
    // holds by then.
    pVehicleAbility->m_groundPos = GetPosition().Dot(pVehicleAbility->m_vUp);
}

void Vehicle::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    QVVector3 d = GetPosition() - msg->vPos;
    const float length = d.Normalise();
    // The range is given in hundreds of units: a value of 20 reaches 2000. fArcAngle is compared
    // with a dot product, so a larger value means a narrower arc. fBestWeight holds the nearest
    // distance so far, so a later vehicle has to be closer to win.
    if (length < 100.0f * VehicleTuning(this).fForceControlRange && d.Dot(msg->vDir) > msg->fArcAngle &&
        length < msg->fBestWeight) {
        msg->pBestTarget = this;
        msg->fBestWeight = length;
    }
}

// Turning.

void Vehicle::LeanToward(float s) {
    VehicleAbility* v = pVehicleAbility;
    const float dt = gUpdateTimeDelta;
    if (s > 0.0f) {
        v->m_fLeanWeight = std::max(-1.0f, v->m_fLeanWeight - 10.0f * dt);
        v->m_fBank = std::max(-kMaxBank, v->m_fBank - 1.5f * dt);
    } else {
        v->m_fLeanWeight = std::min(1.0f, v->m_fLeanWeight + 10.0f * dt);
        v->m_fBank = std::min(kMaxBank, v->m_fBank + 1.5f * dt);
    }
}

void Vehicle::LeanRelax() {
    VehicleAbility* v = pVehicleAbility;
    const float dt = gUpdateTimeDelta;
    // The bank returns to level at 1 per second and is clamped at 0 so that it cannot swing past.
    // The lean weight shrinks by 5% on each call, whatever the time step.
    v->m_fBank = v->m_fBank > 0.0f ? std::max(0.0f, v->m_fBank - dt) : std::min(0.0f, v->m_fBank + dt);
    v->m_fLeanWeight *= 0.95f;
}

void Vehicle::SetBodyOrientation(const QVVector3& forward) {
    VehicleAbility* v = pVehicleAbility;
    Matrix built = Matrix::identity;
    // If no orientation can be built from this direction, the previous angles are kept.
    if (!TZMath_BuildMatrixFromFwd(&built, forward, &v->m_vUp)) return;
    Matrix bank = Matrix::identity;
    // Rolled about its own forward axis, so the yaw shown is the forward's.
    bank.SetRotateAroundAxis(QVMath_Normalize(forward), -v->m_fBank);
    Matrix body = Matrix::identity;
    body.Multiply3x3(&built, &bank);
    const QVVector3 pyr = body.GetRotationPYR();
    fPitch = pyr.x;
    // Both yaws are set together, so no older target yaw is left to pull the body away from this
    // orientation.
    fYaw = fTargetYaw = pyr.y;
    fRoll = pyr.z;
}

void Vehicle::Rotate_PostASMUpdate() {
    // An override of -1 means none is set, and the current state's data decides.
    const int rotateType = m_iRotateTypeOverride != -1 ? m_iRotateTypeOverride : GetStateData()->iRotateType;
    VehicleAbility* v = pVehicleAbility;
    if (!v || (rotateType != 5 && rotateType != 6)) {
        Actor::Rotate_PostASMUpdate();
        return;
    }
    const float dt = gUpdateTimeDelta;
    if (rotateType == 5) {
        QVVector3 wanted = pBrain && pBrain->GetMoveMagnitude() > kNoInput ? pBrain->GetMoveDirection() : GetFacing();
        wanted = Flat(wanted);
        // A dot product of 0.999 is about 2.6 degrees; within that the heading counts as reached
        // and the lean relaxes, which avoids a constant wobble from side to side.
        if (v->m_vHeading.Dot(wanted) < 0.999f) {
            LeanToward(wanted.Cross(v->m_vHeading).Dot(v->m_vUp));
            // Rounding can push the dot product just past 1, where acos has no result, hence the
            // clamp.
            const float a = std::acos(std::clamp(v->m_vHeading.Dot(wanted), -1.0f, 1.0f));
            // Beyond about 15 degrees the turn covers a share of 3 * dt of the angle; closer in,
            // it runs at a steady 45 degrees per second. At dt = 1/60, a 90 degree turn moves 4.5
            // degrees in this update and a 5 degree turn 0.75.
            const float t = a > 0.0f ? std::min(1.0f, std::max(3.0f * dt, 0.785398f * dt / std::fabs(a))) : 1.0f;
            v->m_vHeading = TZMath_Slerp(v->m_vHeading, wanted, t);
        } else {
            LeanRelax();
        }
        SetBodyOrientation(v->m_vHeading);
        if (v->m_fBank < -kHardTurnBank || v->m_fBank > kHardTurnBank) {
            // The flag holds the sound to one play per hard turn and is released once the bank
            // drops back to the limit or below.
            if (!m_turnSoundTested) {
                PlayAt(m_pEngineTurnSound, GetPosition());
                m_turnSoundTested = true;
            }
        } else {
            m_turnSoundTested = false;
        }
        return;
    }
    // Forced scroll: the wanted direction stays within a cone about the scroll direction.
    const QVVector3 F = gb.vGlydScrollFwdDirection;
    QVVector3 wanted = pBrain && pBrain->GetMoveMagnitude() != 0.0f ? pBrain->GetMoveDirection() : F;
    // For unit vectors 0.5 is the cosine of 60 degrees, the same angle as kScrollCone, so the two
    // must be changed together.
    const bool outside = wanted.Dot(F) < 0.5f;
    if (outside) {
        if (!m_scrollTurnedAbout)
            OSReport("Actor: %s %d is held within its course's cone\n", QVProp_TypeName(this), uniqueID);
        // The sign of the cross product puts the direction on the edge of the cone nearer to the
        // stick. A stick pointing straight back gives zero and takes the positive edge.
        wanted = TurnAbout(F, v->m_vUp, v->m_vUp.Dot(wanted.Cross(F)) > 0.0f ? -kScrollCone : kScrollCone);
    }
    // Remembered so that the message above is logged on leaving the cone and not on each update
    // spent outside it.
    m_scrollTurnedAbout = outside;
    const float s = v->m_vUp.Dot(wanted.Cross(F));
    if (v->m_vHeading.Dot(wanted) < 0.95f) LeanToward(s);
    else LeanRelax();
    // Closes 1% of the gap on each call, independent of the time step. Only the lean follows this
    // heading; the body itself is pointed along the scroll direction.
    v->m_vHeading = TZMath_Slerp(v->m_vHeading, wanted, 0.01f);
    SetBodyOrientation(F);
}

// Moving.

QVVector3 Vehicle::UpdateHoverMove() {
    VehicleAbility* v = pVehicleAbility;
    const float dt = gUpdateTimeDelta;
    const QVVector3 u = v->m_vUp;
    const QVVector3 pos = GetPosition();
    const float y = pos.Dot(u);
    float& h = v->m_currentHoverHeight;

    QVCollisionResult hit;
    hit.Init();
    int hits = 0;
    {
        // The driver's body stays out of the ground test.
        Actor* driver = GetMountDriver();
        // Remembers whether the collision was on, so that a driver who already had it off is not
        // switched on after the ray.
        const bool driverOn = driver && driver->colInfo.bEnabled;
        if (driverOn) driver->colInfo.bEnabled = false;
        QVPhysicsBodyOff body(driver && driver->pCollisionData ? driver->pCollisionData->PhysicsData : nullptr);
        const QVVector3 start = pos + u * kRayAbove;
        // With a hover height of 100 the ray starts 50 above the body and ends 650 below it.
        hits = QVPhysics_RayCollide(start, start - u * (kRayBelow + h), &hit, QVCM_Static, 0x4000);
        if (driverOn) driver->colInfo.bEnabled = true;
    }
    float ground = hits ? hit.pos.Dot(u) : v->m_groundPos;
    // A miss alone does not mean falling: within 200 plus the hover height of the remembered
    // ground, that ground is used instead.
    if (!hits && y - v->m_groundPos > kFallHeight + h) {
        v->m_vehicleInAirTime += dt;
        // m_groundVel is a distance per update, not per second, so gravity is scaled by dt twice
        // and the result is returned without further scaling. At dt = 1/60 the drop grows by about
        // 0.27 on each update.
        v->m_groundVel -= kGravity * dt * dt;
        return u * v->m_groundVel;
    }
    ground = std::max(ground, v->m_groundPos);
    const float change = ground - v->m_lastGroundY;
    if (v->m_vehicleInAirTime > 0.0f) {
        h += kFallHeight;
        ground -= h;
    } else {
        // A change in the ground is taken out of the hover height, so the body does not jump. If
        // the ground rises from 100 to 130 with a hover height of 80, the height becomes 50 and
        // the body is still held at 180.
        h -= change;
    }
    v->m_lastGroundY = ground;
    v->m_groundDir = change;
    v->m_groundVel = 0.0f;
    v->m_vehicleInAirTime = 0.0f;
    return u * (ground + h - y);
}

void Vehicle::Move_PostASMUpdate() {
    const int moveType = m_iMoveTypeOverride != -1 ? m_iMoveTypeOverride : GetStateData()->iMoveType;
    VehicleAbility* v = pVehicleAbility;
    if (!v || (moveType != 10 && moveType != 11)) {
        Actor::Move_PostASMUpdate();
    } else {
        const VehicleTemplateReflect& t = VehicleTuning(this);
        const float dt = gUpdateTimeDelta;
        float throttle = pBrain ? pBrain->GetMoveMagnitude() : 0.0f;
        const QVVector3 moveDir = pBrain ? pBrain->GetMoveDirection() : QVVector3::zero;
        // Move type 10 is the standstill: the throttle is ignored and speed, target roll and air
        // time are cleared on each update.
        if (moveType == 10) {
            throttle = 0.0f;
            fTargetRoll = 0.0f;
            v->m_vehicleInAirTime = 0.0f;
            v->m_speed = 0.0f;
        }
        v->UpdateHoverHeight();
        const int rotateType = m_iRotateTypeOverride != -1 ? m_iRotateTypeOverride : GetStateData()->iRotateType;
        QVVector3 target;
        if (rotateType == 6) {
            const QVVector3 F = gb.vGlydScrollFwdDirection;
            const float forward = F.MagSquared() != 0.0f ? t.fForcedScrollForwardSpeed : 0.0f;
            v->UpdateSpeed(throttle);
            QVVector3 side = F.Cross(v->m_vUp);
            // The flip puts the sideways vector on the side the stick points to; m_speed then
            // gives the size of the drift, while the forward part does not depend on the throttle.
            if (F.Cross(moveDir).Dot(v->m_vUp) > 0.0f) side = -side;
            target = F * forward + side * (v->m_speed * t.fForcedScrollSideSpeedModifier);
        } else {
            if (throttle > 0.5f) {
                // The rev sound plays once as the throttle passes 0.5 and is armed again only when
                // it falls back to 0.5 or below.
                if (m_engineRevReady) PlayAt(m_pEngineRevSound, GetPosition());
                m_engineRevReady = false;
            } else {
                m_engineRevReady = true;
            }
            v->UpdateSpeed(throttle);
            const QVVector3 facing = GetFacing();
            // Speed drops as the stick points away from the facing: at 60 degrees half is left,
            // and across or behind a tenth, so the vehicle keeps creeping forward while it turns.
            const float k = std::clamp(moveDir.Dot(facing), 0.1f, 1.0f);
            target = facing * (k * v->m_speed);
        }
        // Moves a tenth of the way to the target on each call: from 0 toward 10 it gives 1, then
        // 1.9.
        v->m_vMoveDir += (target - v->m_vMoveDir) * 0.1f;
        // Only the driving part is scaled by time; UpdateHoverMove already returns the distance
        // for this update.
        const QVVector3 move = v->m_vMoveDir * (dt * 100.0f) + UpdateHoverMove();
        if (pMovementObject) pMovementObject->Move(move, true);
    }
    QVVector3 pos = GetPosition();
    // Stands after both branches, so the sounds follow the vehicle even when Actor did the moving.
    for (QVSound* s : {m_pEngineSound, m_pEngineIdleSound, m_pEngineRevSound, m_pEngineSlowDownSound, m_pEngineTurnSound})
        if (s) s->SetPosition(&pos);
}

// The hover states: idle until the stick moves, then hovering along.

void Actor::State_HoverIdle_Enter() {}
void Actor::State_HoverIdle_Exit() {}
void Actor::State_HoverIdle_Update() {
    UpdateWeapons(false, false, true, false);
    // The exact opposite of the test in State_Hover_Update, so a given stick strength belongs to
    // one state only. Without a brain the actor stays idle here and drops out of hovering there.
    if (pBrain && pBrain->GetMoveMagnitude() >= kHoverMoveMagnitude) SetState(ACTORSTATE_Hover);
}
void Actor::State_Hover_Enter() {}
void Actor::State_Hover_Exit() {}
void Actor::State_Hover_Update() {
    UpdateWeapons(false, false, true, false);
    if (!pBrain || pBrain->GetMoveMagnitude() < kHoverMoveMagnitude) SetState(ACTORSTATE_HoverIdle);
}
