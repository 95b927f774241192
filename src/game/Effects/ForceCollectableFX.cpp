/*
 * Moves pooled balls of force energy from their burst to a collector and runs a pair of particle
 * systems at each arrival. A ball drifts and slows in FMS_Spawning, then steers to its collector
 * in FMS_Attracting; once close, it is handed to SpawnCollecting and freed. One pool holds the
 * balls and another the arrivals, whose records keep their particle systems even while free. Init
 * has to run first, since a spawn does nothing without its pool. Update advances both pools, while
 * Draw shows them and also takes time off the arrivals.
 */
#include "game/Effects/ForceCollectableFX.h"

#include <cmath>
#include <initializer_list>
#include <new>

#include "game/Effects/VISFXManager.h"
#include "game/Effects/VISFXParticleSystem.h"
#include "game/Effects/WeaponTrailPool.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVProp.h"

namespace {

// Squared length, so the limits it is compared with are squares too: 10000 stands for 100 units
// and 625 for 25 units per second.
float LengthSq(const QVVector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The view's camera matrix (the effects sit below the camera folder); the
// identity without one.
Matrix CameraMatrix() {
    const Matrix* cam = QVView_GetCameraMatrix();
    return cam ? *cam : Matrix::identity;
}

// Silent for a null sound, which is what the three sound fields hold when Init had no tracker to
// create them with.
void PlayAt(QVSound* sound, const QVVector3& pos) {
    if (!sound) return;
    QVVector3 at = pos;
    TZSound_Play3D(sound->id, &at, 0, 1.0f, false);
}

// A particle system of the entity type, made on the current heap.
GameParticleSystem* NewParticleSystem(const char* type) {
    // The object is built in a raw heap block with placement new, so plain delete does not fit it:
    // Deinit calls the destructor itself and then QVH_FREE.
    void* block = QVH_ALLOC(sizeof(GameParticleSystem), __FILE__, __LINE__);
    if (!block) return nullptr;
    GameParticleSystem* ps = new (block) GameParticleSystem();
    ps->Init(type);
    return ps;
}

}  // namespace

void ForceCollectableFX::Init() {
    mistList.InitPool(FORCE_MISTS);
    forceCollectingList.InitPool(FORCE_COLLECTINGS);
    pForceMistMat = QVMaterial_Create("ForceCollectMist");
    m_netSpawnPos = QVVector3::zero;
    pGlowMat = QVMaterial_Create("ForceCollectGlow");
    // Takes all the records out once to give each its two particle systems, then returns them
    // together. They stay out until the loop ends so that each Take yields a different record, and
    // the systems stay with the free records, so SpawnCollecting creates none.
    for (int i = 0; i < FORCE_COLLECTINGS; i++) {
        ForceCollecting* c = forceCollectingList.Take();
        if (!c) break;
        c->hCollector = nullptr;
        c->pRaysPS = NewParticleSystem("FX_CollectionRays");
        c->pGlowPS = NewParticleSystem("FX_ForceCollectGlow");
        c->iState = 0;
        c->fStateTimer = 0.0f;
    }
    forceCollectingList.DestroyAll();
    VISFXManager* vis = VISFXManager::Get();
    iContractDistortPSID = vis ? vis->ResolveVISFXParticleSystemID("ContractWarp") : -1;
    iMistRingPSID = vis ? vis->ResolveVISFXParticleSystemID("ForceCollectionMistRing") : -1;
    iTrailMistPSID = vis ? vis->ResolveVISFXParticleSystemID("FX_ForceCollectTrailPS") : -1;
    iForceCollectEmitTargetPSID = vis ? vis->ResolveEffectID("ForceCollectEmitTarget") : -1;
    pTrailMat = QVMaterial_Create("FX_ForceCollectTrail");
    // The aggregate hands its tracker over before Init; it owns the sounds.
    if (m_pResourceTracker) {
        m_pResourceTracker->CreateSound(&forceGlowAppear, "ForceEnergyGlowAppear");
        m_pResourceTracker->CreateSound(&collectSound, "ForceEnergyGlowCollect");
        m_pResourceTracker->CreateSound(&forceGlowMoveSound, "ForceEnergyGlowLP");
    }
}

void ForceCollectableFX::Deinit() {
    if (mistList.list) {
        // Destroys the first live ball until none is left, reading Begin() afresh each round. The
        // trail goes back to its pool first, because the ball holds the pointer to it.
        while (*mistList.Begin()) {
            ForceMist** it = mistList.Begin();
            if ((*it)->pTrail) WeaponTrailPool::FreeTrail((*it)->pTrail);
            (*it)->pTrail = nullptr;
            (*it)->hCollector = nullptr;
            mistList.Destroy(it);
        }
        mistList.DeinitPool();
    }
    if (forceCollectingList.list) {
        // Freeing the live records first puts all of them on one side of the boundary, so the
        // single walk below reaches every particle system before the pool itself goes.
        forceCollectingList.DestroyAll();
        // Every record is free now: walk the free side from the boundary down.
        for (ForceCollecting** it = forceCollectingList.Begin() - 1; *it; it--) {
            ForceCollecting* c = *it;
            for (GameParticleSystem** ps : {&c->pRaysPS, &c->pGlowPS})
                if (*ps) {
                    (*ps)->Deinit();
                    (*ps)->~GameParticleSystem();
                    QVH_FREE(*ps, __FILE__, __LINE__);
                    *ps = nullptr;
                }
            c->hCollector = nullptr;
        }
        forceCollectingList.DeinitPool();
    }
    if (pForceMistMat) QVMaterial_Destroy(&pForceMistMat);
    if (pGlowMat) QVMaterial_Destroy(&pGlowMat);
    if (pTrailMat) QVMaterial_Destroy(&pTrailMat);
    // The sounds belong to the tracker, which frees them with its resources.
    forceGlowMoveSound = forceGlowAppear = collectSound = nullptr;
}

void ForceCollectableFX::Spawn(const QVVector3& pos, HandleTarget* collector, bool) {
    if (ForceCollectableFX* fx = Get()) fx->SpawnMist(pos, collector);
}

// Starts a ball in FMS_Spawning and sets its fields anew, since a pooled record may have served
// before. With all 32 balls in flight Take gives null and the request is dropped.
void ForceCollectableFX::SpawnMist(const QVVector3& pos, HandleTarget* collector) {
    if (!mistList.list) return;
    ForceMist* m = mistList.Take();
    if (!m) return;
    m->vPos = pos;
    // Separate statements fix the order in which gViewSeed is used up; as constructor arguments
    // the calls could run in any order. Only y starts at 0, so the burst goes sideways or upwards,
    // up to 3000 units per second on each axis.
    const float z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    const float y = QVRand_Float(&gViewSeed, 0.0f, 1.0f);
    const float x = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    m->vVelocity = QVVector3(x, y, z) * 3000.0f;
    m->fScale = m->fDesiredScale = 1.0f;
    m->fScroll = QVRand_Float(&gViewSeed, 0.0f, 1000.0f);
    m->fStateTime = 0.5f;
    m->state = FMS_Spawning;
    m->hCollector = collector;
    m->pForceGlowMoveSound = nullptr;
    m->fGlowScale = 1.0f;
    m->bMarkedForDeath = false;

    if (VISFXManager* vis = VISFXManager::Get()) {
        EffectData d;
        d.mLTW = Matrix::identity;
        d.mLTW.Translation3() = pos;
        vis->DoEffect(iForceCollectEmitTargetPSID, d);
    }
    m->pTrail = WeaponTrailPool::AllocTrail();
    if (m->pTrail) m->pTrail->Reset(pTrailMat, TDT_Flat, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    PlayAt(forceGlowAppear, m->vPos);
    PlayAt(forceGlowMoveSound, m->vPos);
}

// Marks a free record as running for a timer of 2.0. Its particle systems already exist and are
// placed on the collector by UpdateCollect; the position given here is used for the sound.
void ForceCollectableFX::SpawnCollecting(const GameEntityHandle& collector, const QVVector3& pos) {
    if (!forceCollectingList.list) return;
    ForceCollecting* c = forceCollectingList.Take();
    if (!c) return;
    c->hCollector = collector;
    c->vMistPos = pos;
    c->iState = 1;
    c->fStateTimer = 2.0f;
    PlayAt(collectSound, c->vMistPos);
}

void ForceCollectableFX::FreeMist(ForceMist** entry) {
    ForceMist* m = *entry;
    // No ball is given an emitter of its own (the shared flight sound below
    // serves them all), so there is none to stop here.
    m->pForceGlowMoveSound = nullptr;
    // The trail has to be returned here, as KillForceMist does not touch it and the next SpawnMist
    // overwrites the pointer.
    if (m->pTrail) WeaponTrailPool::FreeTrail(m->pTrail);
    m->pTrail = nullptr;
    KillForceMist(entry);
}

// Leaves pTrail alone: a caller must have freed the trail before, as Update and FreeMist do.
void ForceCollectableFX::KillForceMist(ForceMist** entry) {
    // One flight sound plays for all the balls: removing any one stops it.
    if (forceGlowMoveSound) forceGlowMoveSound->Stop();
    (*entry)->hCollector = nullptr;
    mistList.Destroy(entry);
}

void ForceCollectableFX::Update() {
    // Runs ahead of the early return below, so arrivals go on after the last ball is gone.
    UpdateCollecting();
    if (!mistList.list || !*mistList.Begin()) return;
    const float dt = gUpdateTimeDelta;
    const Matrix cam = CameraMatrix();
    for (ForceMist** it = mistList.Begin(); *it; it++) {
        ForceMist* m = *it;
        m->fStateTime -= dt;
        m->fScale = TZMath_Smooth(m->fScale, m->fDesiredScale, 1.0f, dt);
        if (m->state == FMS_Spawning) {
            m->vPos += m->vVelocity * dt;
            // The slowing counts updates, not seconds: a speed of 3000 needs 30 updates at 0.85 to
            // fall below 25, where it then stays.
            if (LengthSq(m->vVelocity) > 625.0f) m->vVelocity = m->vVelocity * 0.85f;
            if (m->fStateTime <= 0.0f) {
                m->state = FMS_Attracting;
                m->fStateTime = 2.0f;
                m->fScale = m->fDesiredScale = 1.0f;
            }
        } else if (m->state == FMS_Attracting) {
            m->fGlowScale = 1.0f;
            // No collector, or one that went away: the ball is removed.
            if (!m->hCollector.IsValid() || !m->hCollector.pProp) {
                if (m->pTrail) WeaponTrailPool::FreeTrail(m->pTrail);
                m->pTrail = nullptr;
                KillForceMist(it);
                continue;
            }
            // Aims 100 units above the collector's position rather than at the position itself.
            const QVVector3 target = m->hCollector.pProp->GetPos() + QVVector3(0.0f, 100.0f, 0.0f);
            const QVVector3 d = target - m->vPos;
            const float d2 = LengthSq(d);
            // Arrival is within 100 units of that point. Taking this branch first also keeps d2
            // above zero for the division further down.
            if (d2 <= 10000.0f) {
                // Has to come before FreeMist, which clears the handle passed here by reference.
                SpawnCollecting(m->hCollector, m->vPos);
                FreeMist(it);
                continue;
            }
            // Scales the offset to a speed of 5000 whatever the distance: for d = (300, 400, 0)
            // the length is 500, the factor 10 and the wanted velocity (3000, 4000, 0). The real
            // velocity eases towards it, so the ball curves in.
            const QVVector3 want = d * (5000.0f / std::sqrt(d2));
            m->vVelocity = TZMath_Smooth(m->vVelocity, want, 1.6f, dt);
            m->vPos += m->vVelocity * dt;
        }
        const float v2 = LengthSq(m->vVelocity);
        // A ball at rest has no direction and would divide by zero, so it adds no trail node.
        if (m->pTrail && v2 > 0.0f) {
            const QVVector3 u = m->vVelocity * (1.0f / std::sqrt(v2));
            const QVVector3& r2 = cam.row[2];
            // u × camera row 2, written out.
            const QVVector3 side = QVVector3(u.y * r2.z - u.z * r2.y, u.z * r2.x - u.x * r2.z, u.x * r2.y - u.y * r2.x) * 40.0f;
            // The two edges lie up to 40 units either side of the ball, across both its flight and
            // the camera's row 2. The ribbon thins to nothing when the flight runs along that row.
            m->pTrail->AddNode(m->vPos + side, m->vPos - side, 1.0f);
        }
    }
    for (ForceMist** it = mistList.Begin(); *it; it++)
        if ((*it)->bMarkedForDeath) FreeMist(it);
}

void ForceCollectableFX::UpdateCollecting() {
    if (!forceCollectingList.list) return;
    // Free records, stored below the boundary, are updated too, so the particle systems of a
    // finished arrival keep running. Going first, this loop does not update a second time the
    // records that the next one frees.
    for (ForceCollecting** it = forceCollectingList.Begin() - 1; *it; it--) UpdateCollect(*it);
    for (ForceCollecting** it = forceCollectingList.Begin(); *it; it++)
        if (!UpdateCollect(*it)) forceCollectingList.Destroy(it);
}

// Returns false just once per arrival, when the timer runs out in state 1. The state is then 0, so
// later calls on the freed record return true.
bool ForceCollectableFX::UpdateCollect(ForceCollecting* c) {
    if (c->pRaysPS) c->pRaysPS->Update();
    if (c->pGlowPS) c->pGlowPS->Update();
    // The systems move with the collector.
    if (c->hCollector.IsValid() && c->hCollector.pProp && c->hCollector.pProp->pLocalToWorld) {
        const Matrix* m = c->hCollector.pProp->pLocalToWorld;
        if (c->pRaysPS) c->pRaysPS->SetLTW(m, true);
        if (c->pGlowPS) c->pGlowPS->SetLTW(m, true);
    }
    c->fStateTimer -= gUpdateTimeDelta;
    if (c->iState == 1 && c->fStateTimer <= 0.0f) {
        c->iState = 0;
        return false;
    }
    return true;
}

void ForceCollectableFX::DrawCollecting() {
    if (!forceCollectingList.list) return;
    for (ForceCollecting** it = forceCollectingList.Begin(); *it; it++) DrawCollect(*it);
    for (ForceCollecting** it = forceCollectingList.Begin() - 1; *it; it--) DrawCollect(*it);
}

void ForceCollectableFX::DrawCollect(ForceCollecting* c) {
    if (c->pRaysPS) c->pRaysPS->Draw();
    if (c->pGlowPS) c->pGlowPS->Draw();
    // Drawing takes frame time off as well as UpdateCollect, so with one update and one draw per
    // frame the 2.0 from SpawnCollecting lasts about one second.
    c->fStateTimer -= gUpdateTimeDelta;
}

void ForceCollectableFX::Draw() {
    DrawCollecting();
    if (!mistList.list || !*mistList.Begin()) return;
    const Matrix cam = CameraMatrix();
    const QVVector3& right = cam.row[0];
    const QVVector3& up = cam.row[1];
    for (ForceMist** it = mistList.Begin(); *it; it++) {
        const ForceMist* m = *it;
        if (m->fGlowScale <= 0.0f) continue;
        // Half the billboard's side, drawn at random again for each ball on each draw, which makes
        // the glow flicker: at scale 1 it is 40 to 50 units, a square 80 to 100 wide.
        const float s = 50.0f * m->fScale * QVRand_Float(&gViewSeed, 0.8f, 1.0f);
        const QVVector3 r = right * s, u = up * s;
        QVMaterial_SetMaterial(pGlowMat);
        QVPrimitive(4, 0);
        QVSetMatrix(Matrix::identity);
        QVBegin(4);
        QVSetColorF(1.0f, 1.0f, 1.0f, m->fGlowScale);
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionV(m->vPos - r + u);
        QVSetTexCoord1F(1.0f, 0.0f);
        QVSetPositionV(m->vPos + r + u);
        QVSetTexCoord1F(0.0f, 1.0f);
        QVSetPositionV(m->vPos - r - u);
        QVSetTexCoord1F(1.0f, 1.0f);
        QVSetPositionV(m->vPos + r - u);
        QVEnd();
        QVEndPrimitive();
    }
}
