/*
 * Binds an actor type's effect record to a model and scatters effects along chains of points on
 * that model. CreateDesc shares a live descriptor by name or takes a free one, whose Resolve turns
 * the record's names into indices; holders keep a slot number and a generation, which GetDesc
 * checks. DestroyDesc counts holders down, and the last one sends the descriptor back to the pool.
 * An emitter works from resolved indices, so its descriptor has to be resolved first. Init must
 * come first, as CreateDesc and Update do nothing before it.
 */
#include "game/Effects/CharacterBodyFXManager.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "game/Effects/VISFXManager.h"
#include "game/Reflection/CBFXReflect.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"

// ---------------------------------------------------------------------------
// Descriptors

void CharacterBodyFXDesc::Init() {
    pName = nullptr;
    pMetadata = nullptr;
    pModel = nullptr;
    iRefCount = 1;
}

void CharacterBodyFXDesc::Resolve(const char* name, CBFXReflect* reflect, QVModel* model) {
    // Only the pointer is kept, and CreateDesc compares names through it, so the string has to
    // outlive the descriptor.
    pName = name;
    pMetadata = reflect;
    pModel = model;
    if (!reflect) return;
    for (int i = 0; i < reflect->iNodesCount; i++) {
        CBFXNode& n = reflect->pNodes[i];
        const char* nodeName = n.pName ? n.pName : "";
        // The prefix picks the index space: "z_hand" is looked up as a skeleton node, "hand" as a
        // reference point. bBone records the choice, because the emitter needs it to know which
        // kind of index iIdx is.
        if (strncmp(nodeName, "z_", 2) == 0) {
            n.bBone = 1;
            n.iIdx = model ? Tools_GetMatchingNodeIndex(model, nodeName) : -1;
        } else {
            n.bBone = 0;
            n.iIdx = model ? QVModel_GetRefPointIndex(model, nodeName) : -1;
        }
    }
    VISFXManager* fx = VISFXManager::Get();
    for (int e = 0; e < reflect->iEmitterParamsCount; e++) {
        CBFXEmitterParams& p = reflect->pEmitterParams[e];
        p.iEffectID = fx && p.pEffectName ? fx->ResolveEffectID(p.pEffectName) : -1;
        // A record resolved before (by an earlier descriptor of the type)
        // gets its positions anew.
        Reflect_FreeArray(p.pChainsToEmitFromIdx);
        p.pChainsToEmitFromIdx = nullptr;
        const int count = p.iChainsToEmitFromCount;
        if (count <= 0) continue;
        p.pChainsToEmitFromIdx = (int*)Reflect_AllocArray(count * (int)sizeof(int));
        for (int i = 0; i < count; i++) {
            // A name no chain has stays -1: its emitter leaves it out.
            p.pChainsToEmitFromIdx[i] = -1;
            const char* chain = p.ppChainsToEmitFrom ? p.ppChainsToEmitFrom[i] : nullptr;
            // The search runs on after a match, so the last chain of a name wins: among "arm",
            // "leg" and "ARM" the name "arm" gives 2.
            for (int j = 0; chain && j < reflect->iNodeChainsCount; j++) {
                const char* have = reflect->pNodeChains[j].pName;
                if (have && strcasecmp(have, chain) == 0) p.pChainsToEmitFromIdx[i] = j;
            }
        }
    }
}

void CharacterBodyFXDesc::Deinit() {
    if (!pMetadata) return;
    for (int e = 0; e < pMetadata->iEmitterParamsCount; e++) {
        CBFXEmitterParams& p = pMetadata->pEmitterParams[e];
        Reflect_FreeArray(p.pChainsToEmitFromIdx);
        p.pChainsToEmitFromIdx = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Emitters

void CharacterBodyFXEmitter::Update() {
    if (!bEnabled || !pDesc || !pDesc->pMetadata || !pEmitterParams || !pModel) return;
    // A fresh emitter's timer is 0, so it fires on its first enabled update. Overrun is not
    // carried into the next delay: one call emits at most one round, however long the frame was.
    fEmitTimer -= gUpdateTimeDelta;
    if (fEmitTimer > 0.0f) return;
    const CBFXReflect& r = *pDesc->pMetadata;
    const CBFXEmitterParams& p = *pEmitterParams;
    EffectData d;
    d.mLTW = *QVModel_GetWorldMatrix(pModel);
    const QVVector3 at = d.mLTW.Translation3();

    QVVector3 towardsCam(0.0f, 0.0f, 0.0f);
    if (std::fabs(p.fOffsetTowardsCameraDistance) > 0.1f) {
        // The view's camera: the effects sit below the camera folder.
        if (const Matrix* cam = QVView_GetCameraMatrix()) {
            const QVVector3 c = cam->Translation3();
            QVVector3 v(c.x - at.x, c.y - at.y, c.z - at.z);
            const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            // One direction, from the model's origin to the camera, serves every point. It stays
            // zero for a camera sitting on the origin, where normalising would divide by almost
            // nothing.
            if (len >= 0.000001f) towardsCam = v * (1.0f / len);
        }
    }
    VISFXManager* fx = VISFXManager::Get();
    for (int i = 0; p.pChainsToEmitFromIdx && i < p.iChainsToEmitFromCount; i++) {
        const int c = p.pChainsToEmitFromIdx[i];
        if (c < 0 || c >= r.iNodeChainsCount) continue;
        const CBFXNodeChain& chain = r.pNodeChains[c];
        const int n = chain.iChainCount;
        if (n < 2) continue;  // no segment to emit from
        for (int k = 0; k < p.iNumPerEmit; k++) {
            const int at0 = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, n - 1);
            // Neighbouring chain entries bound the segment: in the chain 4, 7, 9 a draw of 1 picks
            // nodes 7 and 9.
            const int ia = chain.pChain[at0], ib = chain.pChain[at0 + 1];
            if (ia < 0 || ia >= r.iNodesCount || ib < 0 || ib >= r.iNodesCount) continue;
            const CBFXNode& A = r.pNodes[ia];
            const CBFXNode& B = r.pNodes[ib];
            QVVector3 pa, pb;
            if (A.bBone) QVModel_CalculateNodeWorldPosition(pModel, A.iIdx, &pa);
            else QVModel_CalculateRefPointWorldPosition(pModel, A.iIdx, &pa);
            if (B.bBone) QVModel_CalculateNodeWorldPosition(pModel, B.iIdx, &pb);
            else QVModel_CalculateRefPointWorldPosition(pModel, B.iIdx, &pb);
            const float t = QVRand_Float(&gViewSeed, 0.0f, 1.0f);
            // Position and scale share t: with t = 0.25 between scales 1 and 3, the point lies a
            // quarter along and s is 1.5. That s also stretches the camera offset and the effect's
            // size below.
            const float s = A.fScale + (B.fScale - A.fScale) * t;
            QVVector3 pos(pa.x + (pb.x - pa.x) * t, pa.y + (pb.y - pa.y) * t, pa.z + (pb.z - pa.z) * t);
            const float rad = p.fMaxRadialOffs;
            // z, y and x are drawn in separate statements because C++ leaves the evaluation order
            // of function arguments open; drawing inside the constructor call could swap the axes.
            const float oz = QVRand_Float(&gViewSeed, -rad, rad);
            const float oy = QVRand_Float(&gViewSeed, -rad, rad);
            const float ox = QVRand_Float(&gViewSeed, -rad, rad);
            pos = QVVector3(pos.x + ox, pos.y + oy, pos.z + oz) + towardsCam * (p.fOffsetTowardsCameraDistance * s);
            d.mLTW.SetTranslation(pos);
            const float vz = QVRand_Float(&gViewSeed, p.vMinEmissionVel.z, p.vMaxEmissionVel.z);
            const float vy = QVRand_Float(&gViewSeed, p.vMinEmissionVel.y, p.vMaxEmissionVel.y);
            const float vx = QVRand_Float(&gViewSeed, p.vMinEmissionVel.x, p.vMaxEmissionVel.x);
            d.vVelocity = QVVector3(vx, vy, vz);
            const float scale = s * QVRand_Float(&gViewSeed, p.fMinEmissionScale, p.fMaxEmissionScale);
            d.vScale = QVVector3(scale, scale, scale);
            if (fx) fx->DoEffect(p.iEffectID, d);
        }
    }
    fEmitTimer = QVRand_Float(&gViewSeed, p.fMinEmissionDelay, p.fMaxEmissionDelay);
}

// ---------------------------------------------------------------------------
// The manager

void CharacterBodyFXManager::Init() {
    if (m_isInit) return;
    iMaxDescriptors = 20;
    iMaxEmitters = 20;
    descriptors.InitPool(iMaxDescriptors);
    emitters.InitPool(iMaxEmitters);
    // The free slots lie below the list pointer; the lowest record starts the block.
    m_pDescBlock = nullptr;
    // Handles store a record's distance from the block's start, so the lowest address is needed,
    // whatever order the pool lists its slots in.
    for (CharacterBodyFXDesc** s = descriptors.list - 1; *s; s--)
        if (!m_pDescBlock || *s < m_pDescBlock) m_pDescBlock = *s;
    for (CharacterBodyFXDesc** s = descriptors.list - 1; *s; s--) (*s)->iRefCount = 0;
    m_isInit = true;
}

void CharacterBodyFXManager::Deinit() {
    if (!m_isInit) return;
    descriptors.DeinitPool();
    emitters.DeinitPool();
    m_pDescBlock = nullptr;
    m_isInit = false;
}

void CharacterBodyFXManager::Update() {
    if (!m_isInit) return;
    for (CharacterBodyFXEmitter** e = emitters.Begin(); *e; e++) (*e)->Update();
}

CharacterBodyFXDesc** CharacterBodyFXManager::FindUsedSlot(const CharacterBodyFXDesc* desc) const {
    for (CharacterBodyFXDesc** s = descriptors.Begin(); s && *s; s++)
        if (*s == desc) return s;
    return nullptr;
}

CharacterBodyFXDescHandle CharacterBodyFXManager::CreateDesc(const char* name, CBFXReflect* reflect, QVModel* model) {
    CharacterBodyFXDescHandle h;
    if (!name || !m_isInit) return h;
    CharacterBodyFXDesc* d = nullptr;
    for (CharacterBodyFXDesc** s = descriptors.Begin(); *s; s++)
        if ((*s)->pName && strcasecmp((*s)->pName, name) == 0) {
            // A match ignores the reflect and model passed in: the first caller's binding serves
            // all holders of the name.
            d = *s;
            d->iRefCount++;
            break;
        }
    if (!d) {
        d = descriptors.Take();
        if (!d) return h;  // every descriptor is held
        d->Init();
        // A new number for each taking is what makes old handles stale: slot 3 handed out as 7 and
        // later as 8 refuses a handle holding 7.
        d->iGeneration = ++m_lastGeneration;
        d->Resolve(name, reflect, model);
    }
    h.iIndex = (int)(d - m_pDescBlock);
    h.iGeneration = d->iGeneration;
    return h;
}

CharacterBodyFXDesc* CharacterBodyFXManager::GetDesc(const CharacterBodyFXDescHandle& handle) const {
    if (!m_isInit || !m_pDescBlock || handle.iIndex < 0 || handle.iIndex >= iMaxDescriptors) return nullptr;
    CharacterBodyFXDesc* d = &m_pDescBlock[handle.iIndex];
    // Both tests are needed. The generation changes only when a slot is taken again, so after a
    // release the count of 0 is what rejects the old handle.
    return d->iRefCount > 0 && d->iGeneration == handle.iGeneration ? d : nullptr;
}

void CharacterBodyFXManager::DestroyDesc(CharacterBodyFXDescHandle* handle) {
    if (!handle) return;
    CharacterBodyFXDesc* d = GetDesc(*handle);
    *handle = CharacterBodyFXDescHandle();
    if (!d || --d->iRefCount > 0) return;
    // Deinit reads pMetadata, so it has to run before the pointers are cleared.
    d->Deinit();
    d->pName = nullptr;
    d->pMetadata = nullptr;
    d->pModel = nullptr;
    if (CharacterBodyFXDesc** slot = FindUsedSlot(d)) descriptors.Destroy(slot);
}
