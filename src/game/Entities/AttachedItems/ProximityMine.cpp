/*
 * Runs a mine that goes off when a suitable actor comes close, or some time after it was thrown. A
 * mine to be laid starts switched off until the placed message sets it idle, enables it and moves
 * it to its owner. OpenState then looks for a target through FindTarget and hands over to
 * ActivatedState, which flashes the model and explodes. Both states share m_pushed: a flight clock
 * in the first, a fuse clock in the second, so it must be zeroed between them.
 */
#include "game/Entities/AttachedItems/ProximityMine.h"

#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(ProximityMineTemplateReflect, PROXIMITYMINETEMPLATEREFLECT_FIELDS, MineTemplateReflect)

namespace {

constexpr int kMaxHits = 32;
constexpr float kFuse = 0.1f;           // from the trigger to the blast
constexpr float kRestTime = 0.5f;       // a thrown mine at rest after this goes off
constexpr float kFlightTime = 2.0f;     // a thrown mine goes off after this in any case
constexpr float kRestSpeedSq = 1.0f;
constexpr float kPi = 3.14159265f;

// The game entity behind a hit, or null.
GameEntity* HitEntity(const QVCollisionResult& r) {
    QVProp* prop = r.pInfo ? r.pInfo->pProp : nullptr;
    // The cast holds only because the prop was first checked to be a game entity; a hit without
    // info gives null.
    return CollisionData::IsGameEntityProp(prop) ? static_cast<GameEntity*>(prop) : nullptr;
}

}  // namespace

bool ProximityMineDescriptor::CreateReflect() {
    pReflect = QV_NEW ProximityMineTemplateReflect;
    return pReflect != nullptr;
}

bool ProximityMine::CreateReflect() {
    pReflect = QV_NEW ProximityMineReflect;
    return pReflect != nullptr;
}

ProximityMineTemplateReflect* ProximityMine::GetProximityTemplate() const {
    // Gives null when the record is of another type, so callers test the result.
    return dynamic_cast<ProximityMineTemplateReflect*>(GetMineTemplate());
}

void ProximityMine::Init() {
    Mine::Init();
    m_timer = m_sinValue = 0.0f;
    const ProximityMineTemplateReflect* t = GetProximityTemplate();
    if (t && t->iPlacmentMine) m_state = MS_Off;
}

void ProximityMine::Resolve() {
    AttachedItem::Resolve();
    // A mine placed in the level lies armed from the start; one made to
    // start disabled (a placement weapon's) waits to be laid.
    if (!(gameEntityFlags & GEFLAG_StartDisabled)) Enable();
}

void ProximityMine::Enable() {
    // Must be read before the base call enables the mine; enabling one already enabled then keeps
    // its countdown and flash phase.
    const bool wasEnabled = Entity_IsEnabledInWorkingChunk(this);
    Mine::Enable();
    if (!wasEnabled) m_timer = m_sinValue = 0.0f;
}

void ProximityMine::Message(QVMessage* msg) {
    if (msg && msg->eType == MSG_MinePlaced) {
        m_placed = true;
        m_state = MS_Idle;
        Enable();
        if (pOwner && pOwner->pLocalToWorld) SetWorldMatrix(*pOwner->pLocalToWorld);
    }
    Mine::Message(msg);
}

GameEntity* ProximityMine::FindTarget() {
    const ProximityMineTemplateReflect* t = GetProximityTemplate();
    if (!t) return nullptr;
    const QVVector3 centre = BodyPosition();
    QVCollisionResult hits[kMaxHits];
    QVPhysicsActor* own = pCollisionData ? pCollisionData->PhysicsData : nullptr;
    // The record's radius is scaled by 100, so 2.5 searches 250 world units.
    const int n = QVPhysics_SphereCollide(QVVector4(centre.x, centre.y, centre.z, 100.0f * t->proximityRadius), hits,
                                          kMaxHits, own, QVCM_Static | QVCM_Dynamic, 0, nullptr);
    for (int i = 0; i < n && i < kMaxHits; i++) {
        GameEntity* e = HitEntity(hits[i]);
        if (!e || !e->IsActor() || e == pOwner) continue;
        Actor* a = static_cast<Actor*>(e);
        const ActorTemplateReflect* at = a->GetTemplateReflect();
        if (!at || !at->bMineTarget) continue;
        // Bosses step over mines unless one is thrown at them.
        if (a->IsBoss() && m_pushed <= 0.0f) continue;
        return a;
    }
    return nullptr;
}

void ProximityMine::OpenState() {
    const float dt = gUpdateTimeDelta;
    if (m_pushed > 0.0f) {
        // Runs only once something has set the clock above 0; a laid mine stays at 0 and skips the
        // flight checks.
        m_pushed += dt;
        const bool resting = pCollisionData && pCollisionData->GetLinearVelocity().MagSquared() < kRestSpeedSq;
        // Rest counts only after half a second, so a slow start does not set it off. Without
        // collision data only the 2 second limit applies.
        if ((m_pushed > kRestTime && resting) || m_pushed > kFlightTime) {
            Explode();
            m_pushed = 0.0f;
            return;
        }
    }
    if (!FindTarget()) return;
    const ProximityMineTemplateReflect* t = GetProximityTemplate();
    // Cleared after the search, which needs it above 0 to accept bosses, and before ActivatedState
    // counts the fuse from it.
    m_pushed = 0.0f;
    m_state = MS_Activated;
    m_timer = t ? t->maxTime : 0.0f;
    m_sinValue = 0.0f;
}

void ProximityMine::ActivatedState() {
    const float dt = gUpdateTimeDelta;
    m_pushed += dt;
    if (m_pushed > kFuse) {
        Explode();
        return;
    }
    const ProximityMineTemplateReflect* t = GetProximityTemplate();
    // The phase gains pi every flashSpeed seconds, one dark-bright-dark pulse: at 0.08, brightness
    // peaks after 0.04 s. The test also avoids dividing by zero.
    if (t && t->flashSpeed > 0.0f) m_sinValue += dt * kPi / t->flashSpeed;
    m_timer -= dt;
    const float c = std::fabs(std::sin(m_sinValue));
    if (pModel) QVModel_SetColor(pModel, QVVector4(c, c, c, 1.0f));
    if (m_timer <= 0.0f) Explode();
}

// Here dist is in world units, unscaled, and a mine counts whatever its state or owner.
bool ProximityMine::IsNearMine(const QVVector3& pos, float dist) {
    QVCollisionResult hits[kMaxHits];
    const int n = QVPhysics_SphereCollide(QVVector4(pos.x, pos.y, pos.z, dist), hits, kMaxHits, nullptr, QVCM_Dynamic,
                                          0, nullptr);
    for (int i = 0; i < n && i < kMaxHits; i++) {
        GameEntity* e = HitEntity(hits[i]);
        // The flag must be tested before the cast to AttachedItem below.
        if (!e || !(e->gameEntityFlags & GEFLAG_AttachedItem)) continue;
        const AttachedItemTemplateReflect* t = static_cast<AttachedItem*>(e)->GetTemplateReflect();
        if (t && (t->attachedType & AIT_Mine)) return true;
    }
    return false;
}
