/*
 * Lends out a fixed set of trails and draws their marks as stretched boxes. An owner takes a trail
 * with AllocTrail or AllocTrailHandle, feeds it through AddNode and gives it back with FreeTrail;
 * meanwhile the pool's Update ages the lent trails and its Draw renders them. The trails share one
 * box model and one budget of segments, which starts again at zero with each Draw of the pool.
 */
#include "game/Effects/ScorchTrailPool.h"

#include <algorithm>
#include <cmath>

#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

// ---- one trail --------------------------------------------------------------

void ScorchTrail::Init() {
    fLife = 0.2f;
    fAlphaScale = 1.0f;
    trailNodes.Init(SCORCHTRAIL_NODES);
    Reset();
}

void ScorchTrail::Deinit() { trailNodes.Deinit(); }

void ScorchTrail::Reset() {
    trailNodes.Clear();
    fFadeTimer = 0.0f;
    fMaxFadeTime = 1.0f;
    bFading = 0;
    bActive = 1;
}

void ScorchTrail::AddNode(const QVVector3& pos, const QVVector3& normal, float width, float maxAge) {
    // The newest mark goes in front, so Update tests the newest node and Draw walks from new to
    // old. If the queue gives no node, the mark is dropped.
    ScorchTrailNode* n = trailNodes.AddFirst();
    if (!n) return;
    n->vPos = pos;
    n->vNormal = normal;
    n->fWidth = width;
    n->fAge = n->fMaxAge = maxAge;
    // New marks on a trail that had emptied: it is live again.
    bFading = 0;
    bActive = 1;
}

bool ScorchTrail::Update() {
    const float dt = gUpdateTimeDelta;
    if (bFading) {
        fFadeTimer -= dt;
        if (fFadeTimer <= 0.0f) {
            bFading = 0;
            bActive = 0;
            return false;
        }
    }
    for (int i = 0; i < trailNodes.Count(); i++) trailNodes.Get(i)->fAge -= dt;
    const ScorchTrailNode* first = trailNodes.First();
    if (first && first->fAge <= 0.0f) {
        trailNodes.DeleteFirst();
        // The fade is counted from the next Update on, since the test above has already run for
        // this one.
        if (trailNodes.IsEmpty()) bFading = 1;
    }
    return true;
}

void ScorchTrail::Draw() {
    ScorchTrailPool* pool = ScorchTrailPool::Get();
    if (!pool || trailNodes.Count() < 2) return;
    for (int i = 0; i < trailNodes.Count(); i++) {
        const ScorchTrailNode* a = trailNodes.Get(i);
        // A dead near node ends the drawing of the whole trail, while a dead far node, or the
        // missing partner of the last node, skips just one pair.
        if (a->fAge <= 0.0f) return;
        const ScorchTrailNode* b = trailNodes.Get(i + 1);
        if (!b || b->fAge <= 0.0f) continue;
        const QVVector3 delta = b->vPos - a->vPos;
        const float L = std::sqrt(delta.Dot());
        if (L <= 1e-5f) continue;
        // Claimed only after the checks above, so skipped pairs use up no segment. Ten full trails
        // could ask for 10 x 199 = 1990 boxes against 200 segments; pairs beyond the budget are
        // left out for this frame.
        ScorchTrailSegment* seg = pool->NextSegment();
        if (!seg) continue;
        const QVVector3 d = delta / L;
        const QVVector3 up = QVMath_Normalize((a->vNormal + b->vNormal) * 0.5f);
        Matrix frame = Matrix::identity;
        TZMath_BuildMatrixFromFwd(&frame, d, &up);
        Matrix scale = Matrix::identity;
        scale.Scale3x3(&Matrix::identity, QVVector3(a->fWidth, 1.0f, L));
        seg->mLTW = frame;
        seg->mLTW.Multiply3x3(&scale, &frame);
        seg->mLTW.SetTranslation(a->vPos + d * (L * 0.5f));
        // A box fades over the last fifth of its far node's life.
        const float alpha = b->fMaxAge > 0.0f ? std::clamp(b->fAge / (0.2f * b->fMaxAge), 0.0f, 1.0f) : 0.0f;
        if (!pool->pBoxModel) continue;
        // For a far node given 5 seconds, alpha stays 1 until 1 second is left and is 0.5 at half
        // a second. The model is shared, so colour and matrix must be set again before each draw.
        QVModel_SetColor(pool->pBoxModel, QVVector4(1.0f, 1.0f, 1.0f, alpha));
        QVModel_SetWorldMatrix(pool->pBoxModel, seg->mLTW);
        QVModel_Draw(pool->pBoxModel, nullptr);
    }
}

// ---- the pool ---------------------------------------------------------------

void ScorchTrailPool::Init() {
    Deinit();
    pBoxModel = QVModel_Create("FX_ScorchTrail", nullptr, 2, nullptr);
    pDrawMaterial = nullptr;
    trailPool.InitPool(SCORCHTRAIL_POOL);
    pTrails = nullptr;
    // With nothing taken yet, the free records are in the slots below list, so walking back to the
    // null finds the lowest address, the start of the block. This must run before a trail is lent,
    // or pTrails could miss the first record and the indexing below would be off.
    for (ScorchTrail** s = trailPool.list - 1; *s; s--)
        if (!pTrails || *s < pTrails) pTrails = *s;
    for (int i = 0; pTrails && i < SCORCHTRAIL_POOL; i++) {
        pTrails[i].Init();
        pTrails[i].generation = TrailHandleTable<ScorchTrail>::Next();
    }
    pSegments = static_cast<ScorchTrailSegment*>(
        QVH_ALLOC((int)(sizeof(ScorchTrailSegment) * SCORCHTRAIL_SEGMENTS), __FILE__, __LINE__));
    // The heap gives raw memory, so each record is constructed in place.
    for (int i = 0; i < SCORCHTRAIL_SEGMENTS; i++) new (&pSegments[i]) ScorchTrailSegment();
    iSegmentCount = 0;
}

void ScorchTrailPool::Deinit() {
    if (!trailPool.list) return;
    if (pBoxModel) QVModel_Destroy(pBoxModel);
    pBoxModel = nullptr;
    // Each trail, lent or not, got a node queue in Init, which has to go before DeinitPool
    // releases the records themselves.
    for (int i = 0; pTrails && i < SCORCHTRAIL_POOL; i++) {
        pTrails[i].Deinit();
        pTrails[i].bUsed = 0;
    }
    trailPool.DeinitPool();
    pTrails = nullptr;
    if (pSegments) QVH_FREE(pSegments, __FILE__, __LINE__);
    pSegments = nullptr;
    iSegmentCount = 0;
    if (pDrawMaterial) QVMaterial_Destroy(pDrawMaterial);
    pDrawMaterial = nullptr;
}

void ScorchTrailPool::Update() {
    if (!trailPool.list) return;
    // A trail that has faded out is left with its owner (inactive): only the
    // owner gives it back, so no owner ever adds marks to a trail lent to
    // someone else.
    for (ScorchTrail** p = trailPool.Begin(); *p; p++) (*p)->Update();
}

void ScorchTrailPool::Draw() {
    iSegmentCount = 0;
    if (!trailPool.list) return;
    for (ScorchTrail** p = trailPool.Begin(); *p; p++) (*p)->Draw();
}

ScorchTrailSegment* ScorchTrailPool::NextSegment() {
    if (!pSegments || iSegmentCount >= SCORCHTRAIL_SEGMENTS) return nullptr;
    return &pSegments[iSegmentCount++];
}

ScorchTrail* ScorchTrailPool::AllocTrail() {
    ScorchTrailPool* pool = Get();
    if (!pool || !pool->trailPool.list) return nullptr;
    ScorchTrail* t = pool->trailPool.Take();
    if (!t) return nullptr;
    t->bUsed = 1;
    t->Reset();
    return t;
}

void ScorchTrailPool::FreeTrail(ScorchTrail* trail) {
    ScorchTrailPool* pool = Get();
    if (!pool || !pool->trailPool.list || !trail) return;
    // Only lent trails are searched, so a trail already back in the pool matches nothing.
    for (ScorchTrail** p = pool->trailPool.Begin(); *p; p++)
        if (*p == trail) {
            trail->bUsed = 0;
            trail->generation = TrailHandleTable<ScorchTrail>::Next();
            pool->trailPool.Destroy(p);
            return;
        }
}

ScorchTrailHandle ScorchTrailPool::AllocTrailHandle() {
    ScorchTrailPool* pool = Get();
    ScorchTrail* t = AllocTrail();
    return TrailHandleTable<ScorchTrail>::Of(pool ? pool->pTrails : nullptr, SCORCHTRAIL_POOL, t);
}

ScorchTrail* ScorchTrailPool::GetTrail(ScorchTrailHandle handle) {
    ScorchTrailPool* pool = Get();
    return pool ? TrailHandleTable<ScorchTrail>::Lookup(pool->pTrails, SCORCHTRAIL_POOL, handle) : nullptr;
}

// A second release through an old handle finds no trail, even when the record has been lent out
// again, because FreeTrail gave it a new generation; a raw pointer would match the new owner's
// trail.
void ScorchTrailPool::FreeTrail(ScorchTrailHandle handle) {
    if (ScorchTrail* t = GetTrail(handle)) FreeTrail(t);
}
