/*
 * Keeps a pool of disabled props and places them one at a time. LoadDone fills the pool; after
 * that Resolve, Update and MSG_On all go through Spawn, which takes the first idle entry whose
 * target spot is free, teleports it there and enables it. No separate list of free props exists:
 * an entry counts as idle when it is not enabled in the working chunk, so disabling a placed prop
 * makes it available again. The timer m_spawnTimer gates every route into Spawn.
 */
#include "game/Entities/LevelProps/PropSpawner.h"

#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/QVPhysics.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVResource.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

REFLECT_RECORD_REFLECTALL(PropSpawnPoint, PROPSPAWNPOINT_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(PropSpawnerReflect, PROPSPAWNERREFLECT_FIELDS, GameEntityReflect)

namespace {
// Room for the contacts of one test; SpotIsFree only asks whether there were none.
constexpr int kSpotContacts = 32;
// Bit of gamePropFlags: the prop is an interact target once placed.
constexpr unsigned int kInteractTargetProp = 0x20;

void NoCallback(QVProp*, void*) {}
}  // namespace

bool PropSpawner::CreateReflect() {
    pReflect = QV_NEW PropSpawnerReflect;
    return pReflect != nullptr;
}

int PropSpawner::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

void PropSpawner::LoadDone() {
    GameEntity::LoadDone();
    PropSpawnerReflect* r = Record();
    m_pProp = nullptr;
    m_poolCount = 0;
    // Without a record the size is 0, which leaves an empty pool that Spawn walks without effect.
    const int size = r ? r->poolSize : 0;
    if (size > 0 && r->pPropName && gQV) {
        m_pProp = static_cast<GameEntity**>(QV_ALLOC(size * (int)sizeof(GameEntity*)));
        for (int i = 0; m_pProp && i < size; i++) {
            // The cast yields null both when nothing was created and when the prop is not a
            // GameEntity; either way filling stops and the entries made so far stay usable.
            GameEntity* p = dynamic_cast<GameEntity*>(gQV->CreateProp(r->pPropName, NoCallback, nullptr));
            if (!p) {
                OSReport("PropSpawner %d: no prop type \"%s\"; its pool holds %d\n", (int)uniqueID, r->pPropName, i);
                break;
            }
            p->gameEntityFlags |= GEFLAG_StartDisabled;
            p->Disable();
            // The count rises only with a stored pointer, so loops bounded by it never reach the
            // unfilled end of a short pool.
            m_pProp[m_poolCount++] = p;
        }
    }
    m_spawnCount = 0;
    m_spawnTimer = r ? r->respawnTime : 0.0f;  // the first spawn is allowed at once
    if (r && !r->bEnabled) {
        gameEntityFlags |= GEFLAG_StartDisabled;
        Disable();
    }
}

void PropSpawner::Deinit() {
    GameEntity::Deinit();
    // Only the array of pointers is freed. Clearing the count with it keeps a later Spawn from
    // reading the freed array.
    if (m_pProp) QVH_FREE(m_pProp, __FILE__, __LINE__);
    m_pProp = nullptr;
    m_poolCount = 0;
}

void PropSpawner::Resolve() {
    GameEntity::Resolve();
    // Needs the pool from LoadDone; before that the count is 0 and Spawn would place nothing.
    if (Record() && Record()->bSpawnOnStartup) Spawn();
}

void PropSpawner::Update() {
    GameEntity::Update();
    const PropSpawnerReflect* r = Record();
    if (!r || !r->bCheckForRespawn) return;
    // The timer grows nowhere else, so without bCheckForRespawn it stays where LoadDone or the
    // last attempt left it.
    m_spawnTimer += gUpdateTimeDelta;
    Spawn();
}

Matrix PropSpawner::TargetFrame(int entry) const {
    Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    const PropSpawnerReflect* r = Record();
    if (r && r->pointCount > 0 && r->pPoints) {
        // Points are tied to pool entries, not to the number of spawns: with five props and three
        // points, entries 0 to 4 use points 0, 1, 2, 0, 1.
        const PropSpawnPoint& p = r->pPoints[entry % r->pointCount];
        // Starting again from identity makes the point's place and turn absolute; the spawner's
        // own transform counts only when there are no points.
        m = Matrix::identity;
        m.SetRotationPYR(p.rot);
        m.SetTranslation(p.pos);
    }
    return m;
}

bool PropSpawner::SpotIsFree(GameEntity* prop, const Matrix& at) const {
    const BoundingVolume* v = prop->pModel ? QVModel_GetBoundingVolume(prop->pModel, SOT_Mesh, -1) : nullptr;
    // The test sphere takes its radius from the mesh's bounding volume and sits at the target
    // position; a prop without a model is tested with radius 0.
    const float radius = v ? v->v1.w : 0.0f;
    QVPhysicsActor* own = prop->pCollisionData ? prop->pCollisionData->PhysicsData : nullptr;
    QVCollisionResult hits[kSpotContacts];
    // The prop's own body is kept out of the test (switched off for it, on again after).
    CollisionDataEnabler off(prop->pCollisionData, false, false);
    const int n = QVPhysics_SphereCollide(at.Translation3(), radius, hits, kSpotContacts, QVCM_All, 0, own, true,
                                          false, nullptr);
    return n == 0;
}

void PropSpawner::Spawn() {
    const PropSpawnerReflect* r = Record();
    if (!r || m_spawnTimer < r->respawnTime) return;
    // Reset before the search, so an attempt that finds every spot blocked also waits out the full
    // respawnTime before the next one.
    m_spawnTimer = 0.0f;
    for (int i = 0; i < m_poolCount; i++) {
        GameEntity* p = m_pProp[i];
        if (Entity_IsEnabledInWorkingChunk(p)) continue;  // in use
        m_hLastSpawned = p;
        const Matrix at = TargetFrame(i);
        // A blocked spot does not end the attempt; the next idle entry may belong to another
        // point.
        if (!SpotIsFree(p, at)) continue;
        MsgTeleport tp(at);
        tp.pSender = this;
        // Moved while still disabled, so that it does not become active at its previous place
        // first.
        p->Message(&tp);
        p->Enable();
        if (r->bSendFunctionOn) {
            QVMessage on{MSG_On, this};
            p->Message(&on);
        }
        m_spawnCount++;
        const QVVector3 pos = at.Translation3();
        OSReport("PropSpawner: %d placed prop %d at (%g, %g, %g)\n", (int)uniqueID, (int)p->uniqueID, pos.x, pos.y,
                 pos.z);
        // The zero test also guards the modulo. A count of 3 fires the event on spawns 3, 6 and 9.
        if (r->sendMessageCount != 0 && m_spawnCount % r->sendMessageCount == 0) GenerateEvent("Spawn");
        World* w = World::Get();
        // A pool prop can be placed many times, so the membership test keeps it from being listed
        // twice.
        if (w && (p->gamePropFlags & kInteractTargetProp) && !w->BroadcastListExists(p, MLT_InteractTargets))
            w->BroadcastListAdd(p, MLT_InteractTargets);
        return;
    }
}

void PropSpawner::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_Enable:
            if (Record()) Record()->bEnabled = 1;
            Enable();
            return;
        case MSG_On:
            // A switch-on still has to pass the timer in Spawn, so it may place nothing.
            Spawn();
            return;
        case MSG_SetLinearVelocity:
        case MSG_SetAngularVelocity:
            // Velocities meant for the spawner go on to the prop in m_hLastSpawned, so a sender
            // can launch it without knowing which pool entry was used.
            if (m_hLastSpawned.IsValid()) m_hLastSpawned.pEntity->Message(msg);
            return;
        default:
            break;
    }
    GameEntity::Message(msg);
}
