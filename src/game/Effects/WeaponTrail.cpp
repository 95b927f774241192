/*
 * Turns pairs of points into fading ribbons. An owner takes a trail from the pool, resets it with
 * its material and adds nodes at the front of the ring; the pool's Update ages them and its Draw
 * runs smooth curves through those still alive. All trails share two splines, refilled for each
 * draw, so they must be drawn one after another. A trail stays lent until its fade ends or it is
 * freed.
 */
#include <algorithm>

#include "game/Effects/WeaponTrailPool.h"
#include "game/Tools/CardinalSpline.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"

// ---- one trail --------------------------------------------------------------

void WeaponTrail::Init() {
    // Reset leaves this and fAlphaScale alone, so a value an owner writes there stays with the
    // record when it is lent again.
    fLife = 0.2f;
    fAlphaScale = 1.0f;
    trailNodes.Init(WEAPONTRAIL_NODES);
    Reset(nullptr, TDT_Flat, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
}

void WeaponTrail::Deinit() { trailNodes.Deinit(); }

void WeaponTrail::Reset(QVMaterial* material, int type, const QVVector4& colour) {
    trailNodes.Clear();
    fFadeTimer = 0.0f;
    fMaxFadeTime = 1.0f;
    bFading = 0;
    bActive = 1;
    pDrawMaterial = material;
    vColor = colour;
    drawType = (TrailDrawType)type;
}

void WeaponTrail::AddNode(const QVVector3& top, const QVVector3& bottom, float age) {
    WeaponTrailNode* n = trailNodes.AddFirst();
    if (!n) return;
    n->vTop = top;
    n->vBottom = bottom;
    n->fAge = age;
}

void WeaponTrail::SetFadeout(float t) {
    fFadeTimer = t;
    fMaxFadeTime = t;
    bFading = 1;
}

bool WeaponTrail::Update() {
    const float dt = gUpdateTimeDelta;
    if (bFading) {
        fFadeTimer -= dt;
        if (fFadeTimer <= 0.0f) {
            bFading = 0;
            bActive = 0;
            return false;
        }
    }
    // At 60 frames a second a node loses 0.05 a frame, so an age of 0.5 lasts ten frames. Spent
    // nodes stay in the ring; Draw stops at them.
    for (int i = 0; i < trailNodes.Count(); i++) trailNodes.Get(i)->fAge -= 3.0f * dt;
    return true;
}

// Half a second left of a two-second fade gives 0.25. The test on fMaxFadeTime avoids dividing by
// zero after SetFadeout(0), which the next Update ends.
float WeaponTrail::Fade() const { return bFading && fMaxFadeTime > 0.0f ? fFadeTimer / fMaxFadeTime : 1.0f; }

void WeaponTrail::Draw(CardinalSpline** splines) {
    if (trailNodes.Count() < 2 || !splines || !splines[0] || !splines[1]) return;
    splines[0]->Reset();
    splines[1]->Reset();
    int n = 0;
    for (int i = 0; i < trailNodes.Count(); i++) {
        const WeaponTrailNode* node = trailNodes.Get(i);
        // Stops rather than skips, so the ribbon never bridges a gap left by a spent node, even if
        // an older one still has life.
        if (node->fAge <= 0.0f) break;
        splines[0]->AddNode(node->vTop);
        splines[1]->AddNode(node->vBottom);
        n++;
    }
    if (n < 2) return;
    splines[0]->Finalize();
    splines[1]->Finalize();
    // Six samples per node: two nodes give 12 samples, a step of 1/11 and a last u of 1. The check
    // above keeps the divisor from reaching zero.
    const int segments = (int)(6.0f * (float)n);
    const float step = 1.0f / (float)(segments - 1);
    if (drawType == TDT_Flat) DrawFlat(segments, step, splines);
    else if (drawType == TDT_Blade) DrawBlade(segments, step, splines);
}

void WeaponTrail::DrawFlat(int segments, float step, CardinalSpline** splines) {
    const float fade = Fade();
    QVMaterial_SetMaterial(pDrawMaterial);
    QVPrimitive(4, 0);
    QVBegin(2 * segments);
    for (int i = 0; i < segments; i++) {
        // Rounding can carry the last product just past 1, which would leave the curve and make
        // alpha negative.
        const float u = std::clamp((float)i * step, 0.0f, 1.0f);
        const float alpha = (1.0f - u) * fAlphaScale * fade;
        for (int j = 0; j < 2; j++) {
            QVSetColorF(vColor.x, vColor.y, vColor.z, alpha);
            QVSetTexCoord1F((float)j, u);
            QVSetPositionV(splines[j]->GetPoint(u));
        }
    }
    QVEnd();
    QVEndPrimitive();
}

void WeaponTrail::DrawBlade(int segments, float step, CardinalSpline** splines) {
    const float fade = Fade();
    QVMaterial_SetMaterial(pDrawMaterial);
    QVPrimitive(4, 0);
    // The glow from the right half of the texture in the trail's colour, then
    // the white core from the left half over it.
    for (int pass = 0; pass < 2; pass++) {
        const bool glow = pass == 0;
        QVBegin(2 * segments);
        for (int i = 0; i < segments; i++) {
            const float u = std::clamp((float)i * step, 0.0f, 1.0f);
            const float alpha = (1.0f - u) * fAlphaScale * fade;
            for (int j = 0; j < 2; j++) {
                if (glow) QVSetColorF(vColor.x, vColor.y, vColor.z, alpha);
                else QVSetColorF(1.0f, 1.0f, 1.0f, alpha);
                // Across the ribbon the glow reads 0.5 to 1 and the core 0 to 0.5.
                QVSetTexCoord1F(0.5f * (float)j + (glow ? 0.5f : 0.0f), u);
                QVSetPositionV(splines[j]->GetPoint(u));
            }
        }
        QVEnd();
    }
    QVEndPrimitive();
}

// ---- the pool ---------------------------------------------------------------

void WeaponTrailPool::Init() {
    // Lets Init be called again: the old records and splines are released before new ones are
    // made.
    Deinit();
    trailPool.InitPool(WEAPONTRAIL_POOL);
    // The records lie at the start of the pool's block, in order; the lowest
    // one that a free slot points at is the first.
    pTrails = nullptr;
    for (WeaponTrail** s = trailPool.list - 1; *s; s--)
        if (!pTrails || *s < pTrails) pTrails = *s;
    ppDrawSplines[0] = CardinalSpline_Create(WEAPONTRAIL_NODES);
    ppDrawSplines[1] = CardinalSpline_Create(WEAPONTRAIL_NODES);
    for (int i = 0; pTrails && i < WEAPONTRAIL_POOL; i++) {
        pTrails[i].Init();
        pTrails[i].generation = TrailHandleTable<WeaponTrail>::Next();
    }
}

void WeaponTrailPool::Deinit() {
    if (!trailPool.list) return;
    // The node rings go first, while the block that holds the records still exists.
    for (int i = 0; pTrails && i < WEAPONTRAIL_POOL; i++) {
        pTrails[i].Deinit();
        pTrails[i].bUsed = 0;
    }
    trailPool.DeinitPool();
    pTrails = nullptr;
    for (CardinalSpline*& s : ppDrawSplines) {
        CardinalSpline_Destroy(s);
        s = nullptr;
    }
}

void WeaponTrailPool::Release(WeaponTrail** slot) {
    WeaponTrail* t = *slot;
    t->bUsed = 0;
    // A new number before the slot is given back makes handles from this loan stale, even if the
    // same record is lent out at once.
    t->generation = TrailHandleTable<WeaponTrail>::Next();
    trailPool.Destroy(slot);
}

void WeaponTrailPool::Update() {
    if (!trailPool.list) return;
    // Giving a slot back moves the first used slot into it: that one was
    // already updated, so the walk goes on with the next slot either way.
    for (WeaponTrail** p = trailPool.Begin(); *p; p++)
        if (!(*p)->Update()) Release(p);
}

void WeaponTrailPool::Draw() {
    if (!trailPool.list) return;
    for (WeaponTrail** p = trailPool.Begin(); *p; p++) (*p)->Draw(ppDrawSplines);
}

WeaponTrail* WeaponTrailPool::AllocTrail() {
    WeaponTrailPool* pool = Get();
    if (!pool || !pool->trailPool.list) return nullptr;
    WeaponTrail* t = pool->trailPool.Take();
    if (!t) return nullptr;
    t->bUsed = 1;
    t->Reset(nullptr, TDT_Flat, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    return t;
}

void WeaponTrailPool::FreeTrail(WeaponTrail* trail) {
    WeaponTrailPool* pool = Get();
    if (!pool || !pool->trailPool.list || !trail) return;
    // Destroy needs the address of the slot, not the record, hence the search. Only used slots are
    // walked, so freeing twice finds nothing.
    for (WeaponTrail** p = pool->trailPool.Begin(); *p; p++)
        if (*p == trail) {
            pool->Release(p);
            return;
        }
}

WeaponTrailHandle WeaponTrailPool::AllocTrailHandle() {
    WeaponTrailPool* pool = Get();
    WeaponTrail* t = AllocTrail();
    return TrailHandleTable<WeaponTrail>::Of(pool ? pool->pTrails : nullptr, WEAPONTRAIL_POOL, t);
}

WeaponTrail* WeaponTrailPool::GetTrail(WeaponTrailHandle handle) {
    WeaponTrailPool* pool = Get();
    return pool ? TrailHandleTable<WeaponTrail>::Lookup(pool->pTrails, WEAPONTRAIL_POOL, handle) : nullptr;
}

void WeaponTrailPool::FreeTrail(WeaponTrailHandle handle) {
    if (WeaponTrail* t = GetTrail(handle)) FreeTrail(t);
}
