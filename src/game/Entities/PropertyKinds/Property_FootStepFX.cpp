/*
 * Places one-shot effects for feet and for model nodes that touch water. Footsteps cast one ray to
 * find the ground material, then match it and the active animation events against the record's
 * effect maps. The water component keeps two successive positions per node and splashes when a
 * node enters, leaves or moves fast enough through a volume. Both turn node names into indices
 * beforehand, so that updates work with numbers only.
 */
#include "game/Entities/PropertyKinds/Property_FootStepFX.h"

#include <cmath>
#include <cstring>

#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/Tools.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVModel.h"

namespace {

// An effect placed by the matrix, with the plain defaults of a one-shot.
EffectData PlacedEffect(const Matrix& m) {
    EffectData d;  // its defaults are those of a one-shot
    d.mLTW = m;
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------
// Footsteps

bool Property_FootStepFX::CreateReflect() { return MakeReflect<PropertyReflect_FootStepFX>(); }

// A node the model lacks keeps its slot with -1, so that a map's actorFoot still counts in the
// order of the names. A failed allocation sets the count to 0, which makes Update's range test
// reject each foot.
void Property_FootStepFX::Init() {
    ActorFootStepEffects* fx = Effects();
    m_pFootNodeIdx = nullptr;
    m_iFootCount = fx->iNodeNameCount;
    if (m_iFootCount <= 0) return;
    m_pFootNodeIdx = static_cast<int*>(QVH_ALLOC(sizeof(int) * m_iFootCount, __FILE__, __LINE__));
    if (!m_pFootNodeIdx) {
        m_iFootCount = 0;
        return;
    }
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    for (int i = 0; i < m_iFootCount; i++)
        m_pFootNodeIdx[i] = model && fx->ppFootNodeNames[i] ? Tools_GetMatchingNodeIndex(model, fx->ppFootNodeNames[i]) : -1;
}

void Property_FootStepFX::Deinit() {
    QVH_FREE(m_pFootNodeIdx, __FILE__, __LINE__);
    m_pFootNodeIdx = nullptr;
    m_iFootCount = 0;
}

// The ids are stored in the record's effect maps; a missing manager or name leaves -1.
void Property_FootStepFX::Resolve() {
    ActorFootStepEffects* fx = Effects();
    VISFXManager* vis = VISFXManager::Get();
    for (int i = 0; i < fx->iEffectCount; i++)
        fx->pEffects[i].iEffectID = vis && fx->pEffects[i].pEffectName ? vis->ResolveEffectID(fx->pEffects[i].pEffectName) : -1;
}

void Property_FootStepFX::Update() {
    if (!pEntity) return;
    const Matrix ltw = pEntity->pLocalToWorld ? *pEntity->pLocalToWorld : Matrix::identity;
    const QVVector3 p = pEntity->pLocalToWorld ? ltw.Translation3() : QVVector3::zero;
    const QVVector3 u = ltw.row[1];
    Animator* a = pEntity->pAnimator;
    if (!a) return;
    QVCollisionResult hit{};
    // Runs along the entity's own up axis, from 50 above its origin to 100 below, so it works on a
    // tilted entity and still meets ground the origin has sunk into. This single hit decides the
    // material for all feet; with no hit there are no footsteps.
    if (!QVPhysics_RayCollide(p + u * 50.0f, p - u * 100.0f, &hit, QVCM_Static, 0x4000)) return;
    const unsigned int m = hit.matID;
    ActorFootStepEffects* fx = Effects();
    QVModel* model = pEntity->pModel;
    VISFXManager* vis = VISFXManager::Get();
    for (int i = 0; i < fx->iEffectCount; i++) {
        const ActorFootStepEffectMap& map = fx->pEffects[i];
        if (map.collID != m) continue;
        for (int e = 0; e < map.iEventNameCount; e++) {
            // The state is polled, not consumed, so the effect is placed on each update in which
            // the event is on.
            if (!a->GetEventState(map.ppEventNames[e])) continue;
            // A foot beyond the names, or one the model lacks, places nothing.
            if (map.actorFoot < 0 || map.actorFoot >= m_iFootCount || !m_pFootNodeIdx) continue;
            const int node = m_pFootNodeIdx[map.actorFoot];
            if (node < 0 || !model) continue;
            QVVector3 f;
            QVModel_CalculateNodeWorldPosition(model, node, &f);
            Matrix at = ltw;
            // Takes x and z from the foot but the height from the entity, lifted slightly off the
            // ground: a foot at (3, 1.4, 4) on an entity at height 1 gives (3, 1.05, 4). The
            // orientation stays the entity's.
            at.Translation3() = QVVector3(f.x, p.y + 0.05f, f.z);
            if (vis) vis->DoEffect(map.iEffectID, PlacedEffect(at));
        }
    }
}

// ---------------------------------------------------------------------------
// Water

bool Property_WaterFX::CreateReflect() { return MakeReflect<PropertyReflect_WaterFX>(); }

void Property_WaterFX::Deinit() {
    QVH_FREE(pNodes, __FILE__, __LINE__);
    pNodes = nullptr;
}

// Without nodes pNodes is left as it was, and a null one makes Update return at once. A second
// call replaces the old array.
void Property_WaterFX::Resolve() {
    PropertyReflect_WaterFX* r = Record();
    if (!r || r->iNodeCount <= 0) return;
    QVH_FREE(pNodes, __FILE__, __LINE__);
    pNodes = static_cast<WaterFXNodeInstance*>(QVH_ALLOC(sizeof(WaterFXNodeInstance) * r->iNodeCount, __FILE__, __LINE__));
    if (!pNodes) return;
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    for (int i = 0; i < r->iNodeCount; i++) {
        WaterFXNode& n = r->pNodes[i];
        // The prefix decides which of the model's two index spaces the name belongs to; iIdx means
        // nothing without this flag.
        n.bRefPt = n.pName && strncmp(n.pName, "R_", 2) == 0;
        n.iIdx = !model || !n.pName ? -1 : n.bRefPt ? QVModel_GetRefPointIndex(model, n.pName)
                                                     : Tools_GetMatchingNodeIndex(model, n.pName);
        pNodes[i] = {QVVector3::zero, QVVector3::zero, false, nullptr, 0.0f};
    }
    UpdateCurrentNodePositions();
    // After the first call vLastPos still holds zero. The second copies the real position into it,
    // so a node does not start with a jump from the world's origin.
    UpdateCurrentNodePositions();
}

// Call it once per update, since the gap between the two positions is taken as one update's
// movement. A node without an index stays at zero and so has no movement.
void Property_WaterFX::UpdateCurrentNodePositions() {
    PropertyReflect_WaterFX* r = Record();
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    if (!pNodes || !r) return;
    for (int i = 0; i < r->iNodeCount; i++) {
        WaterFXNodeInstance& n = pNodes[i];
        n.vLastPos = n.vCurrPos;
        const WaterFXNode& rec = r->pNodes[i];
        if (!model || rec.iIdx < 0) continue;
        if (rec.bRefPt)
            QVModel_CalculateRefPointWorldPosition(model, rec.iIdx, &n.vCurrPos);
        else
            QVModel_CalculateNodeWorldPosition(model, rec.iIdx, &n.vCurrPos);
    }
}

void Property_WaterFX::Update() {
    PropertyReflect_WaterFX* r = Record();
    if (!pNodes || !r) return;
    UpdateCurrentNodePositions();
    WaterVolumeManager* waters = WaterVolumeManager::Get();
    for (int i = 0; i < r->iNodeCount; i++) {
        WaterFXNodeInstance& n = pNodes[i];
        n.fEmitDelay -= gUpdateTimeDelta;
        // A waiting node also keeps its old bInWater, so an entry or exit during the delay is
        // noticed once the delay is over.
        if (n.fEmitDelay > 0.0f) continue;
        const bool was = n.bInWater;
        float height = 0.0f;
        WaterVolume* found = nullptr;
        n.bInWater = waters && waters->IsWithin(n.vCurrPos, &height, &found);
        // A volume torn down since it was found is forgotten, not reached.
        if (n.pCurrWaterVol && !(waters && waters->Holds(n.pCurrWaterVol))) n.pCurrWaterVol = nullptr;
        // A node that has just left the water finds no volume, so the previous one supplies the
        // surface height for the exit splash.
        WaterVolume* vol = found ? found : n.pCurrWaterVol;
        n.pCurrWaterVol = found;
        if (!vol) continue;
        const float h = vol->fWaterHeight;
        // Entering or leaving splashes at any speed. A node that stays in must have moved at least
        // fVelTrigger since the last update: with a trigger of 2, a move of (2, 0, 1) is 2.24 long
        // and splashes, while (0, 0, 1) does not.
        if (n.bInWater == was) {
            const QVVector3 d = n.vCurrPos - n.vLastPos;
            if (!n.bInWater || sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < r->fVelTrigger) continue;
        }
        // The splash sits on the surface straight above or below the node, and stays upright
        // however the entity is turned.
        Matrix at = Matrix::identity;
        at.Translation3() = QVVector3(n.vCurrPos.x, h, n.vCurrPos.z);
        const WaterVolumeTemplateReflect* t =
            vol->pDescriptor ? static_cast<WaterVolumeDescriptor*>(vol->pDescriptor)->Record() : nullptr;
        if (VISFXManager* vis = VISFXManager::Get()) vis->DoEffect(t ? t->iSplashEffectID : -1, PlacedEffect(at));
        // Limits each node to about ten splashes a second while it keeps moving through water.
        n.fEmitDelay = 0.1f;
    }
}
