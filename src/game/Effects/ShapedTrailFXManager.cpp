/*
 * Runs a fixed pool of tube trails, each with its own ring of recorded points. The manager's Init
 * fills the pool and finds the start of its block, which handles need to turn a record into an
 * index. AllocTrail takes a record, empties its ring and sets it up. Recording needs both
 * SetActive and Enable, because UpdateTrail returns at once for a trail that is not enabled. Each
 * frame Update ages and records points, and Draw then skins a tube over the live ones.
 */
#include "game/Effects/ShapedTrailFXManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"

// ---- one trail --------------------------------------------------------------

void ShapedTrailFX::Init() {
    m_pDrawMat = nullptr;
    m_pTrailPoints = static_cast<ShapedTrailPoint*>(QV_ALLOC(sizeof(ShapedTrailPoint) * SHAPEDTRAIL_POINTS));
    // The block is raw memory, so each point is constructed in place before anything reads its
    // flag.
    for (int i = 0; i < SHAPEDTRAIL_POINTS; i++) new (&m_pTrailPoints[i]) ShapedTrailPoint();
    m_iNextPoint = 0;
    m_bEnabled = m_bActive = false;
    m_fRadius = 25.0f;
    m_fScale = 1.0f;
    m_iRefPtIndex = -1;
    m_bAutoUpdate = true;
    m_fMaxPointLife = 0.2f;
    m_pPosition = nullptr;
}

void ShapedTrailFX::Deinit() {
    if (m_pTrailPoints) QVPtrList_FreeBlock(m_pTrailPoints);
    m_pTrailPoints = nullptr;
}

void ShapedTrailFX::Setup(QVModel* model, QVMaterial* material, int refPoint, int numOffsets,
                          const QVVector4& colour, float scale, bool autoUpdate, float maxPointLife) {
    m_pModel = model;
    m_iRefPtIndex = refPoint;
    m_pDrawMat = material;
    m_vColor = colour;
    m_iNumOffs = numOffsets + 1;
    m_fScale = scale;
    m_bAutoUpdate = autoUpdate;
    m_fMaxPointLife = maxPointLife;
}

void ShapedTrailFX::Reset() {
    for (int i = 0; m_pTrailPoints && i < SHAPEDTRAIL_POINTS; i++) m_pTrailPoints[i] = ShapedTrailPoint();
    m_iNextPoint = 0;
}

void ShapedTrailFX::Update() {
    // With auto update off, the owner has to call UpdateTrail itself; otherwise points neither get
    // recorded nor age.
    if (m_bAutoUpdate) UpdateTrail();
}

void ShapedTrailFX::UpdateTrail() {
    if (!m_bEnabled || !m_pTrailPoints) return;
    // The flag is cleared and then earned back by a surviving point or a newly recorded one. A
    // trail that has stopped recording therefore switches itself off when its last point dies.
    m_bEnabled = false;
    const float dt = gUpdateTimeDelta;
    for (int i = 0; i < SHAPEDTRAIL_POINTS; i++) {
        ShapedTrailPoint& p = m_pTrailPoints[i];
        if (!p.bActive) continue;
        // With a life of 0.2 and steps of 0.125, a point survives the first update, is clamped to
        // 0.2 on the second and dies there.
        p.fLifeTimer = std::clamp(p.fLifeTimer + dt, 0.0f, m_fMaxPointLife);
        if (p.fLifeTimer >= m_fMaxPointLife) {
            p.bActive = false;
            p.fLifeTimer = 0.0f;
        } else {
            m_bEnabled = true;
        }
    }
    if (!m_bActive) return;
    // A follow position wins over the model. It is read through the pointer on every recording
    // update, so the vector it points to must outlive its use here.
    QVVector3 pos;
    if (m_pPosition) pos = *m_pPosition;
    else if (!m_pModel) return;  // nothing to follow
    else if (m_iRefPtIndex == -1) pos = QVModel_GetWorldMatrix(m_pModel)->row[3];
    else QVModel_CalculateRefPointWorldPosition(m_pModel, m_iRefPtIndex, &pos);
    // The ring overwrites its oldest slot whether or not that point is still alive. When a life
    // spans more than 20 updates, the tube's length is therefore limited by the ring and not by
    // the life.
    ShapedTrailPoint& p = m_pTrailPoints[m_iNextPoint];
    p.vPos = pos;
    p.fLifeTimer = 0.0f;
    p.bActive = true;
    m_bEnabled = true;
    m_iNextPoint = (m_iNextPoint + 1) % SHAPEDTRAIL_POINTS;
}

namespace {

// The cross-section's frame at `at`, facing along `dir` (nudged so that it is
// never zero), scaled uniformly.
Matrix SectionFrame(const QVVector3& dir, const QVVector3& at, float scale) {
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, dir + QVVector3(0.0f, 0.0f, 1e-5f));
    m.Scale3x3(&m, scale);
    m.SetTranslation(at);
    return m;
}

}  // namespace

void ShapedTrailFX::Draw() {
    if (!m_bEnabled || !m_pTrailPoints) return;
    // The live points going back from the newest, never onto the slot that
    // records next.
    auto back = [&](int k) { return ((m_iNextPoint - 1 - k) % SHAPEDTRAIL_POINTS + SHAPEDTRAIL_POINTS) % SHAPEDTRAIL_POINTS; };
    // back(k) adds the ring size because a C++ remainder keeps the sign: with next slot 0, back(0)
    // is -1 + 20 = 19. The slot due to be written next ends the count, so at most 19 points are
    // drawn.
    int n = 0;
    while (n < SHAPEDTRAIL_POINTS && back(n) != m_iNextPoint && m_pTrailPoints[back(n)].bActive) n++;
    const int m = m_iNumOffs;
    // One segment needs two points, and a section needs at least one.
    if (n < 2 || m <= 0) return;
    QVVector3 section[SHAPEDTRAIL_POINTS + 64];
    // The count round the tube is capped at the 84 entries of the section arrays, which share one
    // size.
    const int points = std::min(m, (int)(sizeof(section) / sizeof(section[0])));
    for (int k = 0; k < points; k++) {
        // The circle starts at the top and goes round by equal angles: with 4 points and radius
        // 25, the first is (0, 25) and the second (25, 0).
        const float a = (float)k * 2.0f * (float)M_PI / (float)points;
        section[k] = QVVector3(std::sin(a) * m_fRadius, std::cos(a) * m_fRadius, 0.0f);
    }
    QVMaterial_SetMaterial(m_pDrawMat);
    QVPrimitive(4, 0);
    // The second texture coordinate falls from 1 at the newest point by one step per point. With 5
    // points it runs 1, 0.8, 0.6, 0.4, 0.2, so it does not reach 0 at the tail.
    const float step = 1.0f / (float)n;
    QVVector3 r0[SHAPEDTRAIL_POINTS + 64], r1[SHAPEDTRAIL_POINTS + 64];
    const QVVector3& p0 = m_pTrailPoints[back(0)].vPos;
    // The newest ring has no segment before it, so it takes the direction of the first one. Each
    // later ring faces along the segment that ends at it.
    const Matrix f0 = SectionFrame(m_pTrailPoints[back(1)].vPos - p0, p0, m_fScale);
    for (int k = 0; k < points; k++) r0[k] = QVMath_ApplyMatrix(section[k], f0);
    for (int s = 0; s <= n - 2; s++) {
        const float t0 = std::clamp((float)s * step, 0.0f, 1.0f);
        const float t1 = std::clamp((float)(s + 1) * step, 0.0f, 1.0f);
        const QVVector3& newer = m_pTrailPoints[back(s)].vPos;
        const QVVector3& q = m_pTrailPoints[back(s + 1)].vPos;
        const Matrix f1 = SectionFrame(q - newer, q, m_fScale);
        for (int k = 0; k < points; k++) r1[k] = QVMath_ApplyMatrix(section[k], f1);
        // Two vertices for each point of the section plus a closing pair: 8 points need 18. The
        // count has to match the vertices sent before QVEnd.
        QVBegin(2 * (points + 1));
        for (int k = 0; k < points; k++) {
            const float u = (float)k / (float)points;
            QVSetColorV(m_vColor);
            QVSetTexCoord1F(u, 1.0f - t0);
            QVSetPositionV(r0[k]);
            QVSetColorV(m_vColor);
            QVSetTexCoord1F(u, 1.0f - t1);
            QVSetPositionV(r1[k]);
        }
        // The first point is sent again with coordinate 1 instead of 0, so the tube closes and the
        // texture does not run backwards across the last face.
        QVSetColorV(m_vColor);
        QVSetTexCoord1F(1.0f, 1.0f - t0);
        QVSetPositionV(r0[0]);
        QVSetColorV(m_vColor);
        QVSetTexCoord1F(1.0f, 1.0f - t1);
        QVSetPositionV(r1[0]);
        QVEnd();
        // The far ring becomes the near ring of the next segment, so neighbouring segments share
        // their edge exactly and leave no gap.
        for (int k = 0; k < points; k++) r0[k] = r1[k];
    }
    QVEndPrimitive();
}

// ---- the manager ------------------------------------------------------------

void ShapedTrailFXManager::Init() {
    Deinit();
    m_trailList.InitPool(SHAPEDTRAIL_POOL);
    pTrails = nullptr;
    // Just after InitPool every record is free, and the free entries are walked downwards from the
    // list pointer to a null. Their order need not follow memory, so the lowest address is taken
    // as the start of the block.
    for (ShapedTrailFX** s = m_trailList.list - 1; *s; s--)
        if (!pTrails || *s < pTrails) pTrails = *s;
    for (int i = 0; pTrails && i < SHAPEDTRAIL_POOL; i++) {
        pTrails[i].Init();
        pTrails[i].generation = TrailHandleTable<ShapedTrailFX>::Next();
    }
}

void ShapedTrailFXManager::Deinit() {
    if (!m_trailList.list) return;
    // The ring of each record is freed while the records still exist; DeinitPool comes after.
    for (int i = 0; pTrails && i < SHAPEDTRAIL_POOL; i++) {
        pTrails[i].Deinit();
        pTrails[i].bUsed = false;
    }
    m_trailList.DeinitPool();
    pTrails = nullptr;
}

void ShapedTrailFXManager::Update() {
    if (!m_trailList.list) return;
    for (ShapedTrailFX** p = m_trailList.Begin(); *p; p++) (*p)->Update();
}

void ShapedTrailFXManager::Draw() {
    if (!m_trailList.list) return;
    for (ShapedTrailFX** p = m_trailList.Begin(); *p; p++) (*p)->Draw();
}

ShapedTrailFX* ShapedTrailFXManager::AllocTrail(QVModel* model, QVMaterial* material, int refPoint, int numOffsets,
                                                const QVVector4& colour, float scale, bool autoUpdate,
                                                float maxPointLife) {
    if (!m_trailList.list) return nullptr;
    // A full pool refuses instead of recycling an older trail: with 10 lent out, the eleventh
    // request gets null.
    ShapedTrailFX* t = m_trailList.Take();
    if (!t) return nullptr;
    t->bUsed = true;
    t->Reset();
    t->Setup(model, material, refPoint, numOffsets, colour, scale, autoUpdate, maxPointLife);
    return t;
}

void ShapedTrailFXManager::FreeTrail(ShapedTrailFX* trail) {
    if (!m_trailList.list || !trail) return;
    for (ShapedTrailFX** p = m_trailList.Begin(); *p; p++)
        if (*p == trail) {
            trail->bUsed = false;
            // The new generation makes every handle to this lending stale before the record goes
            // back to the pool, where it may be lent again.
            trail->generation = TrailHandleTable<ShapedTrailFX>::Next();
            m_trailList.Destroy(p);
            return;
        }
}

ShapedTrailHandle ShapedTrailFXManager::AllocTrailHandle(QVModel* model, QVMaterial* material, int refPoint,
                                                         int numOffsets, const QVVector4& colour, float scale,
                                                         bool autoUpdate, float maxPointLife) {
    // A failed allocation needs no test here, because Of turns a null trail into a null handle.
    ShapedTrailFX* t = AllocTrail(model, material, refPoint, numOffsets, colour, scale, autoUpdate, maxPointLife);
    return TrailHandleTable<ShapedTrailFX>::Of(pTrails, SHAPEDTRAIL_POOL, t);
}

ShapedTrailFX* ShapedTrailFXManager::GetTrail(ShapedTrailHandle handle) {
    return TrailHandleTable<ShapedTrailFX>::Lookup(pTrails, SHAPEDTRAIL_POOL, handle);
}

void ShapedTrailFXManager::FreeTrail(ShapedTrailHandle handle) {
    if (ShapedTrailFX* t = GetTrail(handle)) FreeTrail(t);
}
