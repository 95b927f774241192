/*
 * Runs a timed electric arc that follows its weapon and hurts its target. Fire starts the timer,
 * and Update spends it frame by frame: it refreshes both ends of the arc, sends the damage and
 * replaces the drawn tree whenever the old one has expired. m_bFiring links the two, since Fire
 * refuses a new shot until Update has cleared it.
 */
#include "game/Entities/AttachedItems/Lightning.h"

#include <algorithm>

#include "game/Effects/ElectricityFX.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"

REFLECT_RECORD_REFLECTALL_BASE(LightningTemplateReflect, LIGHTNINGTEMPLATEREFLECT_FIELDS, ProjectileTemplateReflect)

namespace {

// A tree lives a random 0.2 to 0.5 s, so the arc flickers.
constexpr float kTreeLifeMin = 0.2f, kTreeLifeMax = 0.5f;

}  // namespace

bool LightningDescriptor::CreateReflect() {
    pReflect = QV_NEW LightningTemplateReflect;
    return pReflect != nullptr;
}

bool Lightning::CreateReflect() {
    pReflect = QV_NEW LightningReflect;
    return pReflect != nullptr;
}

LightningTemplateReflect* Lightning::GetLightningTemplate() const {
    return static_cast<LightningTemplateReflect*>(Projectile::GetTemplateReflect());
}

float Lightning::Range() const {
    // Without a weapon or its record the arc still gets a length, 5000 units.
    const ProjectileWeaponTemplateReflect* w = m_pWeapon ? m_pWeapon->GetTemplateReflect() : nullptr;
    return w ? w->range : 5000.0f;
}

void Lightning::Init() {
    GameEntity::Init();
    m_target = nullptr;
    m_bFiring = false;
    m_fFireTimer = 0.0f;
    m_pTree = nullptr;
}

bool Lightning::Fire(const QVVector3& start, const QVVector3& direction) {
    Projectile::Enable();
    m_start = start;
    m_end = start + direction * Range();
    // A shot during a running arc moves the ends but neither restarts the timer nor counts as
    // fired.
    if (m_bFiring) return false;
    const LightningTemplateReflect* t = GetLightningTemplate();
    m_bFiring = true;
    m_fFireTimer = t ? t->maxTime : 0.0f;
    return true;
}

void Lightning::Update() {
    GameEntity::Update();
    if (!m_bFiring) return;
    // An arc without time left (a type whose "maxTime" is 0 or less) ends
    // here, so the weapon can fire again.
    if (m_fFireTimer <= 0.0f) {
        m_bFiring = false;
        return;
    }
    const float dt = gUpdateTimeDelta;
    m_fFireTimer -= dt;
    if (m_pWeapon) m_start = m_pWeapon->GetFirePos();

    GameEntity* target = m_target.IsValid() ? m_target.pEntity : nullptr;
    if (target) {
        MsgDamage damage(DamageType_Electricity, m_pOwner, nullptr, m_pOwner);
        // Scaling by dt makes the weapon's amount a rate per second: 60 at a frame of 0.05 s sends
        // 3.
        damage.SetDamageAmount(dt * (m_pWeapon ? m_pWeapon->GetDamageAmount() : 0.0f));
        target->Message(&damage);
        // The target may have gone with the blow.
        target = m_target.IsValid() ? m_target.pEntity : nullptr;
        m_end = target && target->pLocalToWorld ? target->pLocalToWorld->Translation3() : QVVector3::zero;
    } else {
        m_end = m_start + (m_pWeapon ? m_pWeapon->GetAttachmentFacing() : GetFacing()) * Range();
    }

    // Zeroed first, so pTarget is null in the spawn call below when there is no target to ask.
    MsgGetElectricityTarget along{};
    along.eType = MSG_GetElectricityTarget;
    along.pSender = this;
    if (target) target->Message(&along);

    if (!m_pTree || m_pTree->fLifeTime <= 0.0f) {
        const LightningTemplateReflect* t = GetLightningTemplate();
        // The cap keeps a new tree from outliving the arc: a draw of 0.4 s with 0.1 s left gives
        // 0.1.
        const float life = std::min(QVRand_Float(&gViewSeed, kTreeLifeMin, kTreeLifeMax), m_fFireTimer);
        m_pTree = ElectricityFX::SpawnTree(m_start, m_end, &m_start, target ? nullptr : &m_end,
                                           t ? t->colour : QVVector4(1.0f, 1.0f, 1.0f, 1.0f),
                                           t ? t->widthScale : 1.0f, life, along.pTarget);
    }
    if (m_fFireTimer <= 0.0f) m_bFiring = false;
}
