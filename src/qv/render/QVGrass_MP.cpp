// Grass strips and drawing: the strips of a template's grass materials with a
// bounding sphere each, and the blades built per visible triangle into a
// batch of 64 drawn with the model module's blob drawing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/file/QV3Resource.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/OmniLight.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVShockWave.h"
#include "qv/render/QVView.h"

namespace {

// Turns the grass strips of a model template into blades, in two stages. At set-up each grass
// material's strips are measured and stored on the template; at draw time those records are culled
// and only the surviving strips are decoded again, triangle by triangle. Drawing runs type by
// type: queuing marks the types a model needs, the draw pass visits each marked type, and its
// blades gather in the single shared batch below, which is flushed when full and again before the
// type's material is restored. The wind, push-away and camera values kept with the batch belong to
// the type being drawn, so types cannot be interleaved.
struct GrassDraw {
    QVModel_Blob blobs[GRASS_BATCH];
    int blobCount;
    float pushAwayScaler[4];
    QVVector3 windDir;
    QVVector3 camRight;
};
GrassDraw sDraw;

// Both names are compared without regard to case. A null type accepts any grass sub-type, while a
// null material or a missing effect or sub-type name gives false.
bool IsGrassOfType(QVMaterial* m, const char* type) {
    const char* sub = nullptr;
    const char* effect = m ? QVMaterial_GetEffectType(m, &sub) : nullptr;
    return effect && Str_CompareIgnoreCase(effect, "grass") == 0 && sub && (!type || Str_CompareIgnoreCase(sub, type) == 0);
}

QVVector3 Unit(QVVector3 v) {
    v.Normalize();
    return v;
}

// Rounds up to a multiple of 16: 16 stays 16, 20 becomes 32.
size_t Round16(size_t n) { return (n + 15) & ~(size_t)15; }

// Works in two passes: strips are first gathered per sub-object in vectors, because the block's
// size is known only once all are counted, then copied into one heap block that used->subObjects
// owns. Strips are stored by ascending material, in the explorer's order. DrawSubObject relies on
// that, since it steps the explorer once per record.
void CreateGrassStrips(QVModel* model, MeshChunkExplorer* e, GrassUsedType* used) {
    const QVModelTemplate* t = model->pTemplate;
    const char* typeName = gpGrassTypes[used->typeIndex].name;
    std::vector<std::vector<GrassStrip>> perSub(t->nmbrOfSubObjects);
    used->numSubObjects = 0;
    for (int s = 0; s < t->nmbrOfSubObjects; s++)
        for (int m = 0; m < t->nmbrOfMaterials; m++) {
            if (!IsGrassOfType(t->ppMaterials[m], typeName)) continue;
            QVModel_ExploreMeshChunk(e, m, s, MCE_Position);
            if (e->stripCount <= 0) continue;
            // Counted at the first strip found, so a sub-object whose grass comes from several
            // materials still gets one record.
            if (perSub[s].empty()) used->numSubObjects++;
            do {
                QVVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f), prev;
                float maxEdge = 0.0f;
                for (int i = 0; i < e->vertexCount; i++) {
                    QVModel_ExploreCalculateVertex(e, i);
                    const QVVector3 p = e->position;
                    // Longest distance between successive vertices of the strip. DrawSubObject
                    // uses two thirds of it as the radius when testing a single triangle against
                    // the frustum.
                    if (i > 0) maxEdge = std::fmax(maxEdge, (p - prev).Magnitude());
                    prev = p;
                    lo = QVVector3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
                    hi = QVVector3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
                }
                const QVVector3 c = (lo + hi) * 0.5f;
                // The sphere encloses the bounding box: centre at its middle, radius half its
                // diagonal. A box of 4 by 0 by 3 has a diagonal of 5 and so a radius of 2.5.
                perSub[s].push_back(GrassStrip{QVVector4(c.x, c.y, c.z, 0.5f * (hi - lo).Magnitude()), maxEdge, (u16)m,
                                               (u16)e->stripIndex});
            } while (QVModel_ExploreNextStrip(e));
        }
    // One block: the records, then each strip array on a 16-byte multiple.
    size_t size = Round16(used->numSubObjects * sizeof(GrassSubObject));
    for (const auto& v : perSub)
        if (!v.empty()) size += Round16(v.size() * sizeof(GrassStrip));
    // With no strips at all the size is 0, and a minimum of 16 bytes is requested instead.
    u8* block = (u8*)QVHeap_AllocAndZero((unsigned)(size ? size : 16));
    GrassSubObject* recs = (GrassSubObject*)block;
    size_t at = Round16(used->numSubObjects * sizeof(GrassSubObject));
    int k = 0;
    for (int s = 0; s < t->nmbrOfSubObjects; s++) {
        if (perSub[s].empty()) continue;
        GrassSubObject& g = recs[k++];
        g.subObjectIndex = (u16)s;
        g.stripCount = (u16)perSub[s].size();
        g.byteSize = (u32)Round16(perSub[s].size() * sizeof(GrassStrip));
        // Points into the same block, so strips must not be freed on their own; freeing subObjects
        // releases them too.
        g.strips = (GrassStrip*)(block + at);
        memcpy((void*)g.strips, perSub[s].data(), perSub[s].size() * sizeof(GrassStrip));
        at += g.byteSize;
    }
    used->subObjects = recs;
}

}  // namespace

int QVGrass_GetBatchCount() { return sDraw.blobCount; }
const QVModel_Blob* QVGrass_GetBatch() { return sDraw.blobs; }

// Collects the distinct grass types among the template's materials, skipping unknown ones, and
// builds strip records for each. Without any, pGrassModelData is left as it was. Otherwise the
// pointer is overwritten without freeing an earlier value, so QVGrass_DestroyGrassData must come
// first on a template that already has data. The stored type indices refer to gpGrassTypes, whose
// order must hold while the data lives.
void QVGrass_ProcessGrassStripData(QVModel* model) {
    QVModelTemplate* t = model->pTemplate;
    std::vector<int> marked;
    for (int m = 0; m < t->nmbrOfMaterials; m++) {
        const char* sub = nullptr;
        const char* effect = t->ppMaterials[m] ? QVMaterial_GetEffectType(t->ppMaterials[m], &sub) : nullptr;
        if (!effect || Str_CompareIgnoreCase(effect, "grass") != 0) continue;
        const int type = QVGrass_GetGrassTypeId(sub);
        if (type >= 0 && std::find(marked.begin(), marked.end(), type) == marked.end()) marked.push_back(type);
    }
    if (marked.empty()) return;
    std::sort(marked.begin(), marked.end());
    GrassModelData* g = (GrassModelData*)QVHeap_AllocAndZero(
        (unsigned)(sizeof(GrassModelData) + marked.size() * sizeof(GrassUsedType)));
    g->numUsedTypes = (int)marked.size();
    // The used types sit directly behind the header in one allocation and are freed with it.
    g->usedTypes = (GrassUsedType*)(g + 1);
    MeshChunkExplorer* e = QVModel_ExploreBegin(model);
    for (size_t i = 0; i < marked.size(); i++) {
        g->usedTypes[i].typeIndex = (u16)marked[i];
        CreateGrassStrips(model, e, &g->usedTypes[i]);
    }
    QVModel_ExploreEnd(e);
    t->pGrassModelData = g;
}

void QVGrass_DestroyGrassData(QVModelTemplate* t) {
    GrassModelData* g = (GrassModelData*)t->pGrassModelData;
    if (!g) return;
    // The per-type blocks go first, because the array holding their pointers is part of g.
    for (int i = 0; i < g->numUsedTypes; i++)
        if (g->usedTypes[i].subObjects) QVHeap_FreeAny(g->usedTypes[i].subObjects);
    QVHeap_FreeAny(g);
    // Clearing the pointer turns a second call into a no-op and makes the draw functions skip this
    // template.
    t->pGrassModelData = nullptr;
}

void QVGrass_InitDraw() {}

// Marks every type the model uses, along with its overlays, and draws at once; QVGrass_Draw clears
// the marks again. The light test covers the whole model, so an unlit model skips the light search
// for each sub-object.
void QVGrass_QueueDraw(const QVModel* model, const unsigned short*) {
    if (!QVGrass_bEnable || !model) return;
    const GrassModelData* g = (const GrassModelData*)model->pTemplate->pGrassModelData;
    if (!g) return;
    const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, -1);
    const QVVector3 c = v->v1 + v->v2 * 0.5f;
    const bool lit = OmniLight_FindNearest(c, v->v1.w) != nullptr;
    for (int u = 0; u < g->numUsedTypes; u++) {
        int guard = 0;
        // The walk ends at the first type without a record, and the guard bounds it should the
        // overlay chain loop back on itself.
        for (QVGrassType* t = &gpGrassTypes[g->usedTypes[u].typeIndex]; t && t->pData && guard < gnGrassTypes;
             t = t->pOverlay, guard++)
            t->pData->bQueued = 1;
    }
    QVGrass_Draw(model, lit);
}

// The count is reset even when there is no model to draw with, so blades of one type never carry
// over to the next. Expects DrawSubObject to have called QVModel_BlobBegin for the type.
void QVGrass_FlushSubObject(QVGrassType* type) {
    if (sDraw.blobCount && type->pData && type->pData->pModel)
        QVModel_BlobDraw(type->pData->pModel, sDraw.blobCount, sDraw.blobs);
    sDraw.blobCount = 0;
}

int QVGrass_BuildTriangleBlades(QVGrassType* type, const QVVector3 P[3], const QVVector4 C[3], unsigned hash,
                                float sigma, float fade) {
    QVGrassType::Data* d = type->pData;
    // The blade count fades smoothly instead of popping: whole steps are full size and one more
    // step is scaled by the remainder. With density 8, clumpSize 2 and fade 0.7, the product 5.6
    // gives count 5 and frac 0.6, so 12 blades are emitted, of which 10 are full size and 2 are at
    // 0.6. At fade 1 all 16 are full size.
    const int count = (int)(fade * (float)d->density);
    const float frac = fade * (float)d->density - (float)count;
    const int emitted = (count + 1 < d->density ? count + 1 : d->density) * d->clumpSize;
    const int full = count * d->clumpSize;
    if (emitted <= 0) return 0;
    // Flushing before the triangle starts keeps its blades together in one batch.
    if (sDraw.blobCount + emitted > GRASS_BATCH) QVGrass_FlushSubObject(type);
    const QVVector3 N = Unit((P[2] - P[0]).Cross(P[1] - P[0]));
    // sigma carries the weight 1 - w and the sign that undoes the strip's alternating winding.
    // With upVector.w at 1 blades follow the fixed direction, at 0 the triangle's normal.
    const QVVector3 Y = Unit(N * sigma + d->upVector * d->upVector.w);
    // Perpendicular to Y by construction: the dot product is -Y.y * Y.z + Y.z * Y.y = 0.
    const QVVector3 Z = Unit(QVVector3(0, -Y.z, Y.y));
    const QVVector3 X = Z.Cross(Y);
    for (int i = 0; i < emitted && sDraw.blobCount < GRASS_BATCH; i++) {
        // The tables are read from a start given by the hash, so a triangle with the same hash
        // gets the same spots every frame. For hash 62 and i = 3, spot is 65 % 64 = 1, slot 65 %
        // 16 = 1 and rot 71 % 16 = 7.
        const int spot = (int)((hash + i) % GRASS_SPOTS), slot = (int)((hash + i) % GRASS_SLOTS);
        const int rot = (int)((hash + 3 * i) % GRASS_SLOTS);
        const float sf = i < full ? 1.0f : frac;
        const GrassBladeSpot& sp = d->bladeSpots[spot];
        const QVVector3 pos = P[0] * sp.a + P[1] * sp.b + P[2] * sp.c;
        float bendX = sf * sDraw.camRight.x * d->sway[slot] + sDraw.windDir.x;
        float bendZ = sf * sDraw.camRight.z * d->sway[slot] + sDraw.windDir.z;
        for (int k = 0; k < 4; k++) {
            const QVVector4& s = QVGrass_pushAwaySpheres[k];
            if (sDraw.pushAwayScaler[k] == 0.0f) continue;
            const QVVector3 dd = pos - QVVector3(s.x, s.y, s.z);
            const float d2 = dd.MagSquared();
            // The lower limit avoids dividing by a zero length; beyond the sphere's radius there
            // is no push.
            if (d2 > 0.000001f && d2 < s.w * s.w) {
                // The push falls linearly from the centre to nothing at the edge. With radius 2
                // and pushAwayScale 0.5 the scaler is 0.5, so a blade at distance 1 is bent by 0.5
                // * (2 - 1) / 1 = 0.5 away from the sphere.
                const float len = std::sqrt(d2), f = sDraw.pushAwayScaler[k] * (s.w - len) / len;
                bendX += dd.x * f;
                bendZ += dd.z * f;
            }
        }
        const GrassSlotRotation& r = d->slotRotations[rot];
        const float sc = sf * r.scale;
        const QVVector3 R[3] = {(X * r.sinAngle + Z * r.cosAngle) * sc, Y * sc, (Z * r.sinAngle - X * r.cosAngle) * sc};
        QVModel_Blob& b = sDraw.blobs[sDraw.blobCount++];
        // A shear: x and z shift in proportion to height, so the tip leans while the root stays at
        // pos.
        for (int j = 0; j < 3; j++) b.matrix.row[j] = QVVector3(R[j].x + R[j].y * bendX, R[j].y, R[j].z + R[j].y * bendZ, 0);
        b.matrix.row[3] = QVVector3(pos.x, pos.y, pos.z, 1.0f);
        b.subObject = sp.variant;
        const QVVector4& sc4 = d->colors[slot];
        auto mix = [&](int k) {
            const float* c0 = &C[0].x;
            const float* c1 = &C[1].x;
            const float* c2 = &C[2].x;
            // Blends the corner colours with the same weights that place the blade, then applies
            // the slot's colour. The cap at 1 matters because added lights can push corners above
            // it.
            const float v = (&sc4.x)[k] * (sp.a * c0[k] + sp.b * c1[k] + sp.c * c2[k]);
            return v < 1.0f ? v : 1.0f;
        };
        b.colour = QVVector4(mix(0), mix(1), mix(2), 1.0f);
    }
    return emitted;
}

namespace {

void DrawSubObject(const Frustum& fr, const QVModel* model, const QVAttachment* att, QVGrassType* type,
                   const GrassSubObject& g, bool shock, int nLights, OmniLight** lights) {
    QVGrassType::Data* d = type->pData;
    // Runs once per type in each draw pass, on the first sub-object that gets this far;
    // QVGrass_Draw clears the flag beforehand.
    if (!d->bDrawPrepared) {
        for (int i = 0; i < 4; i++) {
            const float r = QVGrass_pushAwaySpheres[i].w;
            sDraw.pushAwayScaler[i] = r != 0.0f ? 2.0f * d->pushAwayScale / r : 0.0f;
        }
        QVModel_BlobBegin(d->pModel);
        sDraw.blobCount = 0;
        sDraw.windDir = d->movement == 0.0f ? QVVector3()
                                             : QVVector3(QVGrass_windDirection.x, QVGrass_windDirection.y,
                                                         QVGrass_windDirection.z) * QVGrass_windDirection.w;
        d->bDrawPrepared = 1;
    }
    const Matrix* cam = QVView_GetCameraMatrix();
    sDraw.camRight = cam ? cam->row[0] : QVVector3(1, 0, 0);
    const int flags = MCE_Position | MCE_Colour | ((nLights > 0 || d->bNormalFacing) ? MCE_Normal : 0);
    const Matrix* M = QVModel_IsAtIdentity(model) ? nullptr : QVModel_GetWorldMatrix(model);
    Matrix attached;
    if (att) {
        QVAttachment_CalculateMatrix(att, &attached, M);
        M = &attached;
    }
    const QVVector4* col = QVModel_GetColor(model);
    const bool tint = col && !(col->x == 1 && col->y == 1 && col->z == 1 && col->w == 1);
    // Positions are row vectors, with the translation in row 3. A null matrix means the points are
    // already in place.
    auto xf = [&](const QVVector3& p) {
        return M ? M->row[0] * p.x + M->row[1] * p.y + M->row[2] * p.z + M->row[3] : p;
    };
    MeshChunkExplorer* e = QVModel_ExploreBegin(model);
    int lastMaterial = -1;
    for (int s = 0; s < g.stripCount; s++) {
        const GrassStrip& st = g.strips[s];
        // A new material opens its mesh chunk at the first strip; the same material steps on by
        // one. This must happen before the culling below, or a skipped strip would leave the
        // explorer out of step with the records.
        if (st.materialIndex != lastMaterial) {
            QVModel_ExploreMeshChunk(e, st.materialIndex, g.subObjectIndex, flags);
            lastMaterial = st.materialIndex;
        } else if (!QVModel_ExploreNextStrip(e)) {
            break;
        }
        const QVVector3 c = xf(QVVector3(st.sphere.x, st.sphere.y, st.sphere.z));
        const float r = st.sphere.w;
        if ((c - QVGrass_cameraPos).MagSquared() > (d->maxVisibleRadius + r) * (d->maxVisibleRadius + r)) continue;
        if (!fr.IsVisible(c, r * d->visibilityScale)) continue;
        QVVector3 P[3];
        QVVector4 C[3];
        unsigned bits = 0;
        // Reads vertex i into the given corner, in world space, with shock wave height, tint and
        // lights applied. The hash instead takes the untransformed position, so blades keep their
        // places on a moving or shaken model.
        auto decode = [&](int i, int slot) {
            QVModel_ExploreCalculateVertex(e, i);
            QVVector3 p = xf(e->position);
            if (shock) p.y += QVShockWave_Height(p);
            QVVector4 colour = e->colour;
            if (tint) colour = QVVector4(colour.x * col->x, colour.y * col->y, colour.z * col->z, colour.w * col->w);
            for (int l = 0; l < nLights; l++) {
                const QVVector4 lc = lights[l]->CalculateColor(p, e->normal);
                colour = QVVector4(colour.x + lc.x, colour.y + lc.y, colour.z + lc.z, 1.0f);
            }
            P[slot] = p;
            C[slot] = colour;
            u32 x, z;
            memcpy(&x, &e->position.x, 4);
            memcpy(&z, &e->position.z, 4);
            bits = (x & 0xFFFF) + (z & 0xFFFF);
        };
        if (e->vertexCount < 3) continue;
        // The first two vertices go into corners 1 and 2 because the loop shifts the corners down
        // before each decode; at i = 2 the triangle is vertices 0, 1, 2.
        decode(0, 1);
        decode(1, 2);
        float sigma = (e->keptFirstVertex ? -1.0f : 1.0f) * (1.0f - d->upVector.w);
        for (int i = 2; i < e->vertexCount; i++) {
            P[0] = P[1], C[0] = C[1];
            P[1] = P[2], C[1] = C[2];
            decode(i, 2);
            // Fade by squared distance of the newest vertex. With highDetailRadiusSq 100 and
            // invFadeRangeSq 1/300, a squared distance of 250 gives 1 - 150/300 = 0.5; from 400 on
            // nothing is built.
            const float f = 1.0f - ((P[2] - QVGrass_cameraPos).MagSquared() - d->highDetailRadiusSq) * d->invFadeRangeSq;
            if (f > 0.0f && fr.IsVisible((P[0] + P[1] + P[2]) * (1.0f / 3.0f), 0.667f * st.maxEdge))
                QVGrass_BuildTriangleBlades(type, P, C, bits & 63, sigma, f < 1.0f ? f : 1.0f);
            // Flipped for culled triangles as well, since winding alternates with every vertex of
            // the strip.
            sigma = -sigma;
        }
    }
    QVModel_ExploreEnd(e);
}

}  // namespace

void QVGrass_Draw(const QVModel* model, bool lit) {
    if (!model) return;
    const GrassModelData* g = (const GrassModelData*)model->pTemplate->pGrassModelData;
    const Frustum* wf = QVView_GetWorldFrustum();
    if (!g || !wf) return;
    // A copy, so tilting the bottom plane affects only grass culling.
    Frustum fr = *wf;
    fr.bottomNormal = Unit(fr.bottomNormal + fr.forwardNormal * 0.5f);
    const Matrix* cam = QVView_GetCameraMatrix();
    // Refreshed before any distance test below; without a camera matrix the previous position
    // stays.
    if (cam) QVGrass_cameraPos = cam->row[3];
    for (int t = 0; t < gnGrassTypes; t++) {
        QVGrassType* type = &gpGrassTypes[t];
        QVGrassType::Data* d = type->pData;
        if (!d || !d->bActive || !d->bQueued || !d->pModel) continue;
        d->bDrawPrepared = 0;
        d->bQueued = 0;
        QVMaterial* mat = QVModel_GetMaterial(d->pModel, 0, false);
        if (!mat || !mat->pParams) continue;
        const s8 cull = mat->pParams->cullMode;
        // Changed on the shared material, so every path after this point must reach the restore at
        // the end of the loop body.
        mat->pParams->cullMode = 0;
        QVMaterial_SetMaterial(nullptr);
        QVMaterial_SetMaterial(mat);
        for (int u = 0; u < g->numUsedTypes; u++) {
            QVGrassType* ut = &gpGrassTypes[g->usedTypes[u].typeIndex];
            // A type is drawn over its own strips and over those of any type whose overlay chain
            // leads to it.
            bool reached = ut == type;
            int guard = 0;
            for (QVGrassType* o = ut->pOverlay; o && !reached && guard < gnGrassTypes; o = o->pOverlay, guard++)
                reached = o == type;
            if (!reached) continue;
            for (int s = 0; s < g->usedTypes[u].numSubObjects; s++) {
                const GrassSubObject& gs = g->usedTypes[u].subObjects[s];
                if (QVModel_GetSubObjectFlag(model, SOT_Mesh, gs.subObjectIndex) & 0x0F) continue;
                if (QVModel_IsAtIdentity(model)) {
                    // Level geometry in place: the sub-object's own volume culls it whole.
                    const BoundingVolume& tv = model->pTemplate->pSubObjects[gs.subObjectIndex].volume;
                    // The template's volume is in model space, comparable with the camera only
                    // because the model is at identity. With maxVisibleRadius 40 and a radius of
                    // 10, centres beyond 50 are skipped.
                    const float reach = d->maxVisibleRadius + tv.v1.w;
                    if ((tv.v1 + tv.v2 * 0.5f - QVGrass_cameraPos).MagSquared() > reach * reach) continue;
                    if (!fr.IsVisible(&tv)) continue;
                }
                const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, gs.subObjectIndex);
                const QVVector3 c = v->v1 + v->v2 * 0.5f;
                const bool shock = gShockWaveData.bEnabled && QVShockWave_IsWithin(c, v->v1.w);
                OmniLight* lights[4];
                const int n = lit ? OmniLight_FindNearestGroup(c, v->v1.w, lights, 4) : 0;
                const QVAttachment* att = model->ToBeDestroyed() ? nullptr : model->pAttachment;
                DrawSubObject(fr, model, att, type, gs, shock, n, lights);
            }
            // Draws the remainder while the type's material and cull mode are still set.
            QVGrass_FlushSubObject(type);
        }
        mat->pParams->cullMode = cull;
        QVMaterial_SetMaterial(nullptr);
        QVMaterial_SetMaterial(mat);
    }
}
