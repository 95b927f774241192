/*
 * Advances a vehicle's forward speed and hover height one frame at a time, using the tuning values
 * of its template. Construction, ChangeDirection and Teleport go through Reset, which sets m_vUp
 * first, so that a position can then be projected on that axis to give a ground height.
 * UpdateHoverHeight also depends on m_vehicleInAirTime and m_groundDir, which the code here only
 * clears or reads.
 */
#include "game/Entities/Actors/Abilities/VehicleAbility.h"

#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Kinds/Vehicle.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/GameInput.h"
#include "qv/core/FrameGlobals.h"

namespace {
// Gravity of the hover spring, units per second squared.
constexpr float kHoverGravity = 980.0f;
}  // namespace

// Gives a usable record for a null actor or one whose template is of another type: the shared
// defaults, built once on the first call.
const VehicleTemplateReflect& VehicleTuning(const Actor* a) {
    static const VehicleTemplateReflect defaults = [] {
        VehicleTemplateReflect t;
        t.Init();
        t.LoadDone();
        return t;
    }();
    const VehicleTemplateReflect* t = a ? dynamic_cast<const VehicleTemplateReflect*>(a->GetTemplateReflect()) : nullptr;
    return t ? *t : defaults;
}

VehicleAbility::VehicleAbility(Actor* owner) : m_pOwner(owner) { ChangeDirection(); }

void VehicleAbility::Reset() {
    m_speed = m_vehicleInAirTime = m_currentHoverHeight = m_hoverAcceleration = m_groundDir = 0.0f;
    m_bHoldHeight = false;
    m_vHeading = m_pOwner ? m_pOwner->GetFacing() : QVVector3(0.0f, 0.0f, -1.0f);
    m_vUp = gb.vGlydScrollUpDirection;
    // An up axis with no vertical part makes the facing unsuitable as heading, so the
    // forced-scroll direction replaces it.
    if (m_vUp.y == 0.0f) m_vHeading = gb.vGlydScrollFwdDirection;
    m_vMoveDir = QVVector3::zero;
    m_fBank = m_fLeanWeight = m_groundVel = 0.0f;
}

void VehicleAbility::ChangeDirection() {
    Reset();
    const QVVector3 pos = m_pOwner ? m_pOwner->GetPosition() : QVVector3::zero;
    // The vehicle is taken to float at its minimum height: at 500 along m_vUp with a minimum of
    // 40, the ground is put at 460.
    m_lastGroundY = pos.Dot(m_vUp) - VehicleTuning(m_pOwner).minHoverHeight;
}

void VehicleAbility::Teleport(const QVVector3& pos) {
    Reset();
    m_groundPos = m_lastGroundY = pos.Dot(m_vUp);
}

void VehicleAbility::UpdateSpeed(float throttle) {
    const VehicleTemplateReflect& t = VehicleTuning(m_pOwner);
    const float dt = gUpdateTimeDelta;
    const float drive = t.accelAmount * throttle;
    // Squaring loses the sign of the speed, hence the two branches below: drag is subtracted going
    // forward and added going backward.
    const float drag = t.airCoeff * m_speed * m_speed;
    if (m_speed >= 0.0f) {
        m_speed += dt * dt * (drive - drag);
        // Drag in a long frame can overshoot zero; under drive that must not turn into reverse
        // motion.
        if (m_speed < 0.0f && drive > 0.0f) m_speed = 0.0f;
    } else {
        m_speed += dt * dt * (drive + drag);
    }
    if (throttle <= 0.0f) {
        // Raising the factor to dt makes the decay per second the same at any frame rate.
        m_speed *= std::pow(t.decelerationAmount, dt);
        if (m_speed <= t.minBrakeSpeed) m_speed *= std::pow(t.brakeStrength, dt);
        if (m_speed < 1.0f) m_speed = 0.0f;
    }
}

void VehicleAbility::UpdateHoverHeight() {
    const VehicleTemplateReflect& t = VehicleTuning(m_pOwner);
    const float dt = gUpdateTimeDelta;
    float h = m_currentHoverHeight, v = m_hoverAcceleration;
    if (m_vehicleInAirTime > 0.0f) {
        m_currentHoverHeight = t.hoverHeight;
        m_hoverAcceleration = m_pOwner ? m_pOwner->GetVelocity().Dot(m_vUp) : 0.0f;
        return;
    }
    const bool driven = m_pOwner && m_pOwner->GetMountDriver();
    const float target = driven || m_bHoldHeight ? t.hoverHeight : t.minHoverHeight;
    // Gravity comes off first and is given back below in the share lift: 1 cancels it, while 0.7
    // leaves 0.3 * 980 = 294 units per second squared pulling down.
    v -= kHoverGravity * dt * dt;
    float spring = 0.0f, lift = 1.0f;
    IBrain* brain = m_pOwner ? m_pOwner->pBrain : nullptr;
    if (brain && brain->Held(GIA_Hover)) {
        const float range = t.maxHoverHeight - target;
        if (h < t.maxHoverHeight) {
            // A top no higher than the target gives no spring (rather than a division by nothing).
            if (range > 0.0f) spring = 1.0f - ((h - target) / range) * ((h - target) / range);
        } else {
            v *= std::pow(t.hoverDecclRate, dt);
            const float over = h - t.maxHoverHeight;
            lift = over < range ? 1.0f - (over / range) * (over / range) : 0.7f;
        }
    } else if (h <= target) {
        const float g = m_groundDir;
        float rebound;
        // Rising ground stiffens the spring: a rise of 10 gives half of hoverRebound, 20 or more
        // gives four times it. Otherwise it pushes only while v is negative, gravity already
        // included.
        if (g > 0.0f && g < 20.0f) rebound = t.hoverRebound * g / 20.0f;
        else if (g >= 20.0f) rebound = 4.0f * t.hoverRebound;
        else rebound = v < 0.0f ? t.hoverRebound : 0.0f;
        if (target > 0.0f) spring = rebound * (target - h) / target;
    } else {
        v *= std::pow(t.hoverDecclRate, dt);
        lift = h - target < target ? 1.0f - ((h - target) / target) * ((h - target) / target) : 0.7f;
    }
    v += dt * (spring * t.hoverAccelRate * dt + kHoverGravity * dt * lift);
    h += v;
    // The floor is hard: the height is clamped and the motion reversed at 30 percent, so -10
    // becomes 3.
    if (h < t.minHoverHeight) {
        h = t.minHoverHeight;
        v = -0.3f * v;
    }
    m_currentHoverHeight = h;
    m_hoverAcceleration = v;
}
