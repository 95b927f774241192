/*
 * Keeps a fixed pool of rockets and fires the first free one, from the type's fire points in turn.
 * LoadDone makes the pool, Setup hands the rockets their owner and finds the fire points in the
 * model, and Fire picks rocket, fire point and aim, then prepares lock and path before the base
 * class fires. A rocket counts as free while it is not enabled in the working chunk, so the pool
 * needs no list of its own. The fire point indices live in the descriptor and are shared by the
 * launchers of a type.
 */
#include "game/Entities/AttachedItems/RocketLauncher.h"

#include "game/Entities/AttachedItems/Rocket.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/World.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

REFLECT_RECORD_REFLECTALL_BASE(RocketLauncherTemplateReflect, ROCKETLAUNCHERTEMPLATEREFLECT_FIELDS,
                               ProjectileWeaponTemplateReflect)

namespace {

constexpr const char* kTargetAreaName = "33";  // the world entity that marks the target area
constexpr float kPathHeight = 0.2f;            // of the distance to the aim point

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool RocketLauncherDescriptor::CreateReflect() {
    pReflect = QV_NEW RocketLauncherTemplateReflect;
    return pReflect != nullptr;
}

void RocketLauncherDescriptor::LoadDone() {
    ProjectileWeaponDescriptor::LoadDone();
    const RocketLauncherTemplateReflect* t = static_cast<RocketLauncherTemplateReflect*>(pReflect);
    const int n = t ? t->firePointCount : 0;
    m_pRefPoint = n > 0 ? static_cast<int*>(QV_ALLOC(sizeof(int) * (size_t)n)) : nullptr;
    // -1 marks a fire point without a place in the model; GetFirePos then uses the launcher's own
    // position.
    for (int i = 0; m_pRefPoint && i < n; i++) m_pRefPoint[i] = -1;
}

void RocketLauncherDescriptor::Deinit() {
    if (m_pRefPoint) QVH_FREE(m_pRefPoint, __FILE__, __LINE__);
    m_pRefPoint = nullptr;
    ProjectileWeaponDescriptor::Deinit();
}

// ---------------------------------------------------------------------------
// The launcher

RocketLauncherTemplateReflect* RocketLauncher::GetLauncherTemplate() const {
    return static_cast<RocketLauncherTemplateReflect*>(GetTemplateReflect());
}

// Rockets that can't be made are skipped, so the array is packed and m_rocketCount, not
// magazineSize, is its valid length.
void RocketLauncher::LoadDone() {
    ProjectileWeapon::LoadDone();
    const RocketLauncherTemplateReflect* t = GetLauncherTemplate();
    // The rockets come from the scene manager; without one (or a rocket type
    // to make) the pool stays empty and the launcher never fires.
    const int n = gQV && t && t->pProjectileName && t->magazineSize > 0 ? t->magazineSize : 0;
    m_rocketCount = 0;
    m_ppRocket = n > 0 ? static_cast<Rocket**>(QV_ALLOC(sizeof(Rocket*) * (size_t)n)) : nullptr;
    for (int i = 0; m_ppRocket && i < n; i++) {
        Rocket* rocket = dynamic_cast<Rocket*>(gQV->CreateProp(t->pProjectileName, Projectile_CreateCallback, nullptr));
        if (!rocket) continue;
        // The launcher stands in as owner until Setup passes the real one.
        rocket->Setup(this, this);
        // Starting disabled is what makes a new rocket count as free in Fire.
        rocket->gameEntityFlags |= GEFLAG_StartDisabled;
        m_ppRocket[m_rocketCount++] = rocket;
    }
    if (m_rocketCount > 0) m_pProjectile = m_ppRocket[0];
    m_firePos = 0;
    hFireHelper = nullptr;
}

void RocketLauncher::Deinit() {
    ProjectileWeapon::Deinit();
    // Frees only the array of pointers; the rockets were created through gQV.
    if (m_ppRocket) QVH_FREE(m_ppRocket, __FILE__, __LINE__);
    m_ppRocket = nullptr;
    m_rocketCount = 0;
}

void RocketLauncher::Resolve() {
    GameEntity::Resolve();
    const RocketLauncherTemplateReflect* t = GetLauncherTemplate();
    if (t && t->bUseTargetArea) hFireHelper = World::Find(kTargetAreaName);
}

// Each launcher's Setup writes the shared indices again from its own model, and a failed lookup
// puts -1 back.
void RocketLauncher::Setup(GameEntity* owner) {
    ProjectileWeapon::Setup(owner);
    for (int i = 0; i < m_rocketCount; i++) m_ppRocket[i]->Setup(owner, this);
    const RocketLauncherTemplateReflect* t = GetLauncherTemplate();
    RocketLauncherDescriptor* d = static_cast<RocketLauncherDescriptor*>(pDescriptor);
    if (!pModel || !t || !d || !d->m_pRefPoint) return;
    for (int i = 0; i < t->firePointCount; i++)
        if (!t->pRefName[i] || !QVModel_RefPointExists(pModel, t->pRefName[i], &d->m_pRefPoint[i]))
            d->m_pRefPoint[i] = -1;
}

QVVector3 RocketLauncher::GetFirePos() {
    if (!pModel) return pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero;
    const RocketLauncherDescriptor* d = static_cast<const RocketLauncherDescriptor*>(pDescriptor);
    const RocketLauncherTemplateReflect* t = GetLauncherTemplate();
    // Checks m_firePos against the count before indexing, as the array has exactly firePointCount
    // entries.
    const int ref = d && d->m_pRefPoint && t && m_firePos >= 0 && m_firePos < t->firePointCount
                        ? d->m_pRefPoint[m_firePos]
                        : -1;
    if (ref < 0) return GetPos();
    QVVector3 out;
    QVModel_CalculateRefPointWorldPosition(pModel, ref, &out);
    return out;
}

bool RocketLauncher::Fire(const QVVector3& dir, GameEntity* target, GameEntity* damager, bool bAim) {
    const RocketLauncherTemplateReflect* t = GetLauncherTemplate();
    // A launcher without fire points or without rockets has nothing to fire.
    if (!t || t->firePointCount <= 0 || m_rocketCount <= 0) return false;
    int i = 0;
    while (i < m_rocketCount && Entity_IsEnabledInWorkingChunk(m_ppRocket[i])) i++;
    // Every rocket of the pool is out.
    if (i == m_rocketCount) return false;
    Rocket* rocket = m_ppRocket[i];
    // Set before the base Fire, so that it works with the free rocket found here.
    m_pProjectile = rocket;
    // Advances before use: with 4 fire points and m_firePos at 0, the shots leave from 1, 2, 3 and
    // then 0. GetFirePos reads m_firePos, so the start is taken after this.
    m_firePos = (m_firePos + 1) % t->firePointCount;
    const QVVector3 start = GetFirePos();
    QVVector3 aim;
    GameEntity* marker = t->bUseTargetArea && hFireHelper.IsValid() ? hFireHelper.pEntity : nullptr;
    if (marker) {
        const float spread = QVRand_Float(&gViewSeed, 0.0f, t->missileSpread);
        const float x = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        const float y = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        const float z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        // A point at a random distance up to missileSpread from the marker, in a random direction.
        // The marker takes precedence over a given target.
        aim = marker->GetPos() + Normalise(QVVector3(x, y, z)) * spread;
    } else if (target) {
        aim = target->GetPos();
    } else {
        // With nothing to aim at, the path ends straight ahead at the type's range.
        aim = GetFirePos() + GetAttachmentFacing() * t->range;
    }
    // Comes before SetSpline, which reads the remaining lock time for its aim error. One shot
    // takes off just one frame's time.
    if (t->bHeatSeeking) rocket->StartLockOn(GameEntityHandle(target));
    // The path must exist before the base Fire, since Rocket::Fire enables an unprimed rocket that
    // has none and so resets its lock.
    rocket->SetSpline(start, aim, kPathHeight * (aim - start).Mag3());
    const bool ok = ProjectileWeapon::Fire(dir, target, damager, bAim);
    // Points at the next rocket, wrapping at the end: after index 3 of 4 comes 0. The next Fire
    // searches the pool afresh, so this one need not be free.
    if (ok) m_pProjectile = m_ppRocket[(i + 1) % m_rocketCount];
    return ok;
}
