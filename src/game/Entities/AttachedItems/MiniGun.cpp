/*
 * Turns one trigger pull into a burst by calling the base Fire once per bolt, and spins the barrel
 * according to the charge. Fire counts m_currentShot up, and GetFirePos reads it to start each
 * bolt further along the line of fire. The barrel is turned through a custom node matrix, which
 * LoadDone switches on and Deinit switches off.
 */
#include "game/Entities/AttachedItems/MiniGun.h"

#include "game/Animation/Animator.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(MiniGunTemplateReflect, MINIGUNTEMPLATEREFLECT_FIELDS, ProjectileWeaponTemplateReflect)

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kShotJitter = 0.1f;  // a bolt's start varies by up to a tenth of a frame's flight

}  // namespace

bool MiniGunDescriptor::CreateReflect() {
    pReflect = QV_NEW MiniGunTemplateReflect;
    return pReflect != nullptr;
}

MiniGunTemplateReflect* MiniGun::GetMiniGunTemplate() const {
    return static_cast<MiniGunTemplateReflect*>(GetTemplateReflect());
}

Animation* MiniGun::BarrelAnimation() const {
    return pAnimator && pAnimator->pAnimScr ? pAnimator->pAnimScr->pAnimation : nullptr;
}

void MiniGun::Init() {
    ProjectileWeapon::Init();
    m_currentRot = 0.0f;
    m_currentShot = 0.0f;
}

void MiniGun::LoadDone() {
    ProjectileWeapon::LoadDone();
    MiniGunDescriptor* d = static_cast<MiniGunDescriptor*>(pDescriptor);
    const MiniGunTemplateReflect* t = GetMiniGunTemplate();
    Animation* anim = BarrelAnimation();
    // Kept in the descriptor, so weapons sharing it share the index; -1 makes Update leave the
    // barrel alone.
    if (d) d->m_rotNodeIndex = anim && t && t->pBarrelName ? QVAnimation_GetNodeIndex(anim, t->pBarrelName) : -1;
    m_currentRot = 0.0f;
    m_currentShot = 0.0f;
    if (anim) anim->EnableCustomMatrices(true, false);
}

void MiniGun::Deinit() {
    // Done before the base Deinit, since the animation is reached through pAnimator.
    if (Animation* anim = BarrelAnimation()) anim->EnableCustomMatrices(false, false);
    ProjectileWeapon::Deinit();
}

void MiniGun::Update() {
    ProjectileWeapon::Update();
    const MiniGunDescriptor* d = static_cast<const MiniGunDescriptor*>(pDescriptor);
    const MiniGunTemplateReflect* t = GetMiniGunTemplate();
    Animation* anim = BarrelAnimation();
    // The barrel turns only while some charge is built up, the faster the more.
    if (!d || !t || !anim || d->m_rotNodeIndex < 0 || !(m_chargeTime < t->chargeTime)) return;
    // The rate rises as m_chargeTime falls: with a chargeTime of 2 and 0.5 left, the barrel turns
    // at 0.75 of maxRotRate. When both are 0, the test above returns before this division.
    m_currentRot += gUpdateTimeDelta * t->maxRotRate * (1.0f - m_chargeTime / t->chargeTime);
    if (m_currentRot > kTwoPi) m_currentRot -= kTwoPi;
    Matrix spin = Matrix::identity;
    spin.SetRotationPitch(m_currentRot);
    spin.SetTranslation(QVVector3::zero);
    anim->SetCustomMatrix(d->m_rotNodeIndex, &spin, AMP_Replace, true);
}

bool MiniGun::Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool bAim) {
    if (m_firePause > 0.0f) return false;
    const MiniGunTemplateReflect* t = GetMiniGunTemplate();
    const int bolts = t ? t->bulletsPerShot : 0;
    // Put back on both ways out of the loop, so a change of mode during the bolts does not outlast
    // the pull.
    const unsigned int savedMode = m_fireMode;
    m_currentShot = 0.0f;
    for (int i = 0; i < bolts; i++) {
        // Neither the rate of fire nor the charge holds back the bolts of one pull.
        m_firePause = 0.0f;
        m_chargeTime = 0.0f;
        // A refusal midway ends the pull with false, though the bolts before it have already been
        // fired.
        if (!ProjectileWeapon::Fire(dir, target, damager, bAim)) {
            m_fireMode = savedMode;
            m_currentShot = 0.0f;
            return false;
        }
        UpdateAccuracy();
        m_currentShot += 1.0f;
    }
    m_currentShot = 0.0f;
    m_fireMode = savedMode;
    return true;
}

QVVector3 MiniGun::GetFirePos() {
    const ProjectileWeaponDescriptor* d = static_cast<const ProjectileWeaponDescriptor*>(pDescriptor);
    QVVector3 base = pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
    if (pModel && d && d->m_fireRefIndex >= 0) QVModel_CalculateRefPointWorldPosition(pModel, d->m_fireRefIndex, &base);
    const MiniGunTemplateReflect* t = GetMiniGunTemplate();
    const float bolts = t && t->bulletsPerShot > 0 ? (float)t->bulletsPerShot : 1.0f;
    const float speed = t ? t->speed : 0.0f;
    // With 3 bolts, a speed of 3000 and a frame of 1/60 second, one frame's flight is 50 units:
    // the bolts start 0, 16.7 and 33.3 units out, each plus up to 5 of jitter.
    const float along = m_currentShot / bolts + QVRand_Float(&gViewSeed, 0.0f, kShotJitter);
    return base + GetAttachmentFacing() * (along * speed * gUpdateTimeDelta);
}
