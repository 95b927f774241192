/*
 * Holds an actor to a line in the level by easing it sideways onto the nearest point each frame
 * while leaving its height free. AttachUpdate finds or keeps the line and stores the point and
 * direction there; the other queries read that stored direction, so they reflect the latest
 * update. Directions are signed twice: once by the actor's target yaw when stored, and again by
 * the brain's input when asked for.
 */
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"

#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Tools/LineManager.h"

namespace {

const float kCatchRadius = 50.0f;     // how far from the actor a plane line is looked for
const float kPullPerFrame = 0.3f;     // share of the horizontal gap closed each frame
const float kOnPlaneRadius = 20.0f;

QVVector3 BrainMoveDirection(Actor* actor) {
    return actor && actor->pBrain ? actor->pBrain->GetMoveDirection() : QVVector3();
}

}  // namespace

bool Actor::IsAttachedTo2DPlane() const { return m_p2DPlaneConstraint && m_p2DPlaneConstraint->m_pAttachedTo2DPlane; }

void Actor2DPlaneConstraint::AttachUpdate(Actor* actor) {
    MovementObject* mo = actor ? actor->pMovementObject : nullptr;
    if (!mo) return;
    const QVVector3 p = mo->GetPosition();
    const QVVector4 sphere(p.x, p.y, p.z, kCatchRadius);
    const QVVector3 d = BrainMoveDirection(actor);
    LineFindResult found;
    if (m_pAttachedTo2DPlane) {
        // The current line list is tried first, so a crossing line cannot steal the actor. If it
        // is out of reach, the block below may attach another in the same frame.
        if (m_pAttachedTo2DPlane->GetClosestLineInSphereDirection(sphere, d, found, LT_PlaneLine, false))
            m_fTime = found.fTime;
        else
            m_pAttachedTo2DPlane = nullptr;
    }
    if (!m_pAttachedTo2DPlane) {
        // A rising actor (jumping up through a plane line) is caught once it falls.
        if (actor->vVelocity.y > 0.0f) return;
        LineManager* lines = LineManager::Get();
        if (!lines || !lines->GetClosestLineInSphereDir(sphere, d, found, LT_PlaneLine, nullptr, false) ||
            !found.pLineList)
            return;
        m_pAttachedTo2DPlane = found.pLineList;
        m_fTime = found.fTime;
    }
    m_pAttachedTo2DPlane->GetPositionAndDirection2D(m_fTime, m_vPos, m_vDir);
    const QVVector3 t(m_vPos.x, p.y, m_vPos.z);
    // Closes 30 percent of the gap per call, whatever the frame time: 10 units off becomes 7, then
    // 4.9.
    mo->Teleport(p + (t - p) * kPullPerFrame, 0);
    const QVVector3 facing(std::sin(actor->fTargetYaw), 0.0f, -std::cos(actor->fTargetYaw));
    if (m_vDir.Dot(facing) < 0.0f) m_vDir = -m_vDir;
}

QVVector3 Actor2DPlaneConstraint::GetPlaneDirection(Actor* actor) {
    return m_vDir.Dot(BrainMoveDirection(actor)) < 0.0f ? -m_vDir : m_vDir;
}

QVVector3 Actor2DPlaneConstraint::GetPlaneNormal(Actor* actor) {
    const QVVector3 n = m_vDir.Cross(QVVector3::up);
    return m_vDir.Cross(BrainMoveDirection(actor)).y > 0.0f ? -n : n;
}

bool Actor2DPlaneConstraint::IsMovingInPlaneDirection(Actor* actor) {
    // For directions of length 1 this means within 60 degrees of the line, either way along it.
    return std::fabs(BrainMoveDirection(actor).Dot(m_vDir)) > 0.5f;
}

bool Actor2DPlaneConstraint::IsTargetPosOnPlane(const QVVector3& p) {
    if (!m_pAttachedTo2DPlane) return false;
    LineFindResult found;
    if (!m_pAttachedTo2DPlane->GetClosestLineInSphereDirection(QVVector4(p.x, p.y, p.z, kOnPlaneRadius), m_vDir, found,
                                                                 LT_PlaneLine, false))
        return false;
    // The side normal must be nearly square to the stored direction, which rejects lines that
    // cross the plane.
    return std::fabs(found.vSideNormal.Dot(m_vDir)) < 0.1f;
}
