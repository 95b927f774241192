/*
 * Runs a weapon head that flies out on a simulated rope, with one damage sphere at the head.
 * SetTarget, HoldTarget and Retract only store a state, a speed and a point; the motion itself
 * happens in UpdateRope, once per Update after the melee base has run. There the state gives the
 * head's position and the rope's length, the sphere goes through WeaponDamage, and a thrown head
 * may turn itself to held on a ray hit. Draw then shows the rope and the model at the position
 * UpdateRope left in rope.endPos.
 */
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"

#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(RangedMeleeWeaponTemplateReflect, RANGEDMELEEWEAPONTEMPLATEREFLECT_FIELDS,
                               MeleeWeaponTemplateReflect)

namespace {

constexpr float kCollapsedLength = 0.1f;  // the rope's length while the head is not out
constexpr float kRopeTimeStep = 1.0f / 60.0f;
constexpr int kModelFlags = 2;

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool RangedMeleeWeaponDescriptor::CreateReflect() {
    pReflect = QV_NEW RangedMeleeWeaponTemplateReflect;
    return pReflect != nullptr;
}

// Material and model are both optional: a type that names none keeps a null pointer, which Deinit
// skips.
void RangedMeleeWeaponDescriptor::LoadDone() {
    MeleeWeaponDescriptor::LoadDone();
    const RangedMeleeWeaponTemplateReflect* t = static_cast<const RangedMeleeWeaponTemplateReflect*>(pReflect);
    if (!t) return;
    m_pRopeMat = t->pRopeMatName ? QVMaterial_Create(t->pRopeMatName) : nullptr;
    m_pRopeModel = t->pRopeModelName ? QVModel_Create(t->pRopeModelName, nullptr, kModelFlags, nullptr) : nullptr;
}

void RangedMeleeWeaponDescriptor::Deinit() {
    GameEntityDescriptor::Deinit();
    if (m_pRopeMat) QVMaterial_Destroy(&m_pRopeMat);
    if (m_pRopeModel) QVModel_Destroy(m_pRopeModel);
    m_pRopeMat = nullptr;
    m_pRopeModel = nullptr;
}

// ---------------------------------------------------------------------------
// The weapon

bool RangedMeleeWeapon::CreateReflect() {
    pReflect = QV_NEW RangedMeleeWeaponReflect;
    return pReflect != nullptr;
}

// Gives null when the record is of another type, so callers test the result before use.
RangedMeleeWeaponTemplateReflect* RangedMeleeWeapon::GetRangedTemplate() const {
    return dynamic_cast<RangedMeleeWeaponTemplateReflect*>(GetTemplateReflect());
}

void RangedMeleeWeapon::LoadDone() {
    MeleeWeapon::LoadDone();
    const RangedMeleeWeaponTemplateReflect* t = GetRangedTemplate();
    const RangedMeleeWeaponDescriptor* d = dynamic_cast<const RangedMeleeWeaponDescriptor*>(pDescriptor);
    // Init gets the addresses of startPos and endPos, not their values, which are filled in only
    // after the call. Both ends are pinned, so the simulation hangs between hand and head.
    if (t)
        rope.rope.Init(&rope.startPos, &rope.endPos, ROPE_PinSource | ROPE_PinTarget, pLocalToWorld, t->attackDistance,
                       t->numSections, d ? d->m_pRopeMat : nullptr, t->ropeRadius, t->numRopeSides, t->numItterations,
                       kRopeTimeStep, t->gravity);
    rope.startPos = rope.endPos = GetPos();
    rope.timer = rope.scale = rope.speed = 0.0f;
    m_state = RTS_Thrown;
    rope.targetPos = QVVector3::zero;
    m_prop = nullptr;
    m_localHitPos = QVVector3::zero;
}

void RangedMeleeWeapon::Deinit() {
    MeleeWeapon::Deinit();
    rope.rope.Deinit();
}

// Thrown with a timer of 0 is the rest state: the next UpdateRope puts the head back at the hand.
void RangedMeleeWeapon::Reset() {
    m_state = RTS_Thrown;
    rope.timer = 0.0f;
    m_prop = nullptr;
}

void RangedMeleeWeapon::SetTarget(const QVVector3& target, float speed) {
    rope.timer = 0.0f;
    rope.targetPos = target;
    rope.speed = speed;
    m_state = RTS_Thrown;
}

// Without a position the head stays where it is. While m_prop is valid, UpdateRope places the head
// from that entity and replaces a position given here.
void RangedMeleeWeapon::HoldTarget(const QVVector3* pos) {
    m_state = RTS_Held;
    if (pos) rope.endPos = *pos;
}

void RangedMeleeWeapon::Retract(float speed) {
    rope.timer = 0.0f;
    rope.speed = speed;
    m_state = RTS_Retracting;
}

unsigned int RangedMeleeWeapon::SendDamageMessage(GameEntity* target, MsgDamage* msg) {
    return MeleeWeapon::SendDamageMessage(target, msg);
}

void RangedMeleeWeapon::Update() {
    MeleeWeapon::Update();
    UpdateRope();
}

void RangedMeleeWeapon::UpdateRope() {
    // Must be read before endPos is overwritten below, since the collision ray starts at the
    // head's previous place.
    const QVVector3 last = rope.endPos;
    const QVVector3 hand = GetPos();
    rope.startPos = hand;
    if (m_state == RTS_Thrown) rope.endPos = hand;
    float length = kCollapsedLength;
    const RangedMeleeWeaponTemplateReflect* t = GetRangedTemplate();
    // With damage off the timer is held at 0, so a throw ordered early starts to count only once
    // damage is on.
    if (!m_bDamageEnabled || !t) {
        rope.timer = rope.scale = 0.0f;
    } else {
        rope.scale = 1.0f;
        const float dt = gUpdateTimeDelta;
        QVVector3 dir = rope.targetPos - hand;
        const float toTarget = dir.Magnitude();
        // A target exactly at the hand has no direction; the zero vector avoids a division by zero
        // and leaves the head at the hand.
        dir = toTarget > 0.0f ? dir * (1.0f / toTarget) : QVVector3::zero;
        float radius = t->damageRadius;
        switch (m_state) {
            case RTS_Thrown:
                rope.timer += dt;
                // At speed 1200, a quarter of a second after the throw, the head is 300 units out.
                length = rope.timer * rope.speed;
                rope.endPos = hand + dir * length;
                break;
            case RTS_Held:
                if (m_prop.IsValid()) rope.endPos = m_prop.pEntity->GetPos() + m_localHitPos;
                length = (rope.endPos - hand).Magnitude();
                // A held head passes a sphere of radius 0 to the damage sweep.
                radius = 0.0f;
                break;
            default:
                rope.timer += dt;
                // Counts back from the target's distance, not from where the head was: with the
                // target 600 away and speed 1200, the head is 300 out after 0.25 s.
                length = toTarget - rope.timer * rope.speed;
                rope.endPos = hand + dir * length;
                break;
        }
        QVVector4 sphere(rope.endPos.x, rope.endPos.y, rope.endPos.z, radius);
        bool stop = false;
        WeaponDamage(sphere, stop);
        if (t->bStopOnCollision && m_state == RTS_Thrown) {
            // The owner's own body stays out of the ray.
            QVPhysicsActor* own = pOwner && pOwner->pCollisionData ? pOwner->pCollisionData->PhysicsData : nullptr;
            QVCollisionResult hit;
            hit.Init();
            // The ray covers the whole step since the last frame, so a fast head can't skip a thin
            // obstacle: 3000 units a second is 50 units in a sixtieth.
            if (QVPhysics_RayCollide(last, rope.endPos, &hit, own, QVCM_All, 0)) {
                QVProp* prop = hit.pInfo ? hit.pInfo->pProp : nullptr;
                m_prop = CollisionData::IsGameEntityProp(prop) ? static_cast<GameEntity*>(prop) : nullptr;
                m_state = RTS_Held;
                m_localHitPos = QVVector3::zero;
                // The offset is in world axes, so the head follows the entity's movement but not
                // its turning.
                if (m_prop.IsValid()) m_localHitPos = hit.pos - m_prop.pEntity->GetPos();
            }
        }
    }
    rope.rope.SetMaxLength(length);
    rope.rope.Update(true);
}

void RangedMeleeWeapon::Draw() {
    if (!m_bDamageEnabled) return;
    rope.rope.Draw();
    if (!pLocalToWorld) return;
    const Matrix before = *pLocalToWorld;
    Matrix head;
    head.Scale3x3(&before, rope.scale);
    head.SetTranslation(rope.endPos);
    // Drawn at the head for the time of the draw, at the head's scale.
    Matrix at = before;
    // Keeps the weapon's own scale, unlike the head matrix, which takes rope.scale for the model
    // only.
    at.SetTranslation(rope.endPos);
    TeleportTransform(at);
    if (pModel) QVModel_SetWorldMatrix(pModel, head);
    MeleeWeapon::Draw();
    TeleportTransform(before);
}

void RangedMeleeWeapon::Enable() {
    MeleeWeapon::Enable();
    rope.startPos = GetPos();
    // Needs the old endPos to get the shift from head to hand, so endPos is reset only afterwards.
    rope.rope.Teleport(rope.startPos - rope.endPos);
    rope.endPos = rope.startPos;
}
