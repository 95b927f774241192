// A portal level chunk's visibility pass and its five draw layers: solid,
// below water, above water, draw last and draw very last.
#include <cstdlib>

#include "game/LoadLevel/PortalChunkSceneManager.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "game/Props/PortalAwareProp.h"
#include "game/AI/PortalChunkCustomPropData.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"

namespace {

// Null when the prop carries no custom data, so the callers here test the result before they use
// it.
PortalChunkCustomPropData* Custom(const QVProp* p) { return static_cast<PortalChunkCustomPropData*>(p->pUserData); }

// The flag is what makes the downcast valid, since only a prop that carries it is treated as a
// PortalAwareProp. Props without it count as visible.
bool EntityVisible(const QVProp* p) {
    if (!(p->flags & PORTALCHUNK_PORTAL_AWARE)) return true;
    return static_cast<const PortalAwareProp*>(p)->m_portalAwareEntity.m_isVisible;
}

// Falls back to the origin when the view has no camera matrix.
QVVector3 CameraPos() {
    const Matrix* cam = QVView_GetCameraMatrix();
    return cam ? cam->Translation3() : QVVector3();
}

// The descriptor's distance is scaled first and then raised to the scene's minimum, so the minimum
// itself is not scaled. With a distance of 100, a multiplier of 0.5 and a minimum of 60, the 50
// becomes 60 and the result is 3600. It stays squared so that the range test needs no square root.
float DrawRangeSq(const QVProp* p) {
    const QVSceneManager* sm = gQV;
    const float d = p->pDescriptor ? p->pDescriptor->maxDrawDist : 0.0f;
    float r = sm ? d * sm->propDistMultiplier : d;
    if (sm && r < sm->minPropDist) r = sm->minPropDist;
    return r * r;
}

}  // namespace

// Sorts by rising view depth. The water layers are walked from the end of the array, which draws
// the farthest prop first.
int SortPropCompare(const void* a, const void* b) {
    return (int)(((const SortProp*)a)->viewDepth - ((const SortProp*)b)->viewDepth);
}

// A null Props pointer means "not yet in this layer" to the DL_Add methods, so a descriptor must
// pass through here before its first prop is listed.
void PortalLevelChunk::DL_Init(QVPropDescriptor* d) {
    d->pDL_SolidLayer_Next = d->pDL_DrawLastLayer_Next = d->pDL_DrawVeryLastLayer_Next = nullptr;
    d->pDL_SolidLayer_Props = d->pDL_DrawLastLayer_Props = d->pDL_DrawVeryLastLayer_Props = nullptr;
}

// Clears only the heads. The descriptors' own links are emptied by DrawDescriptorList, so a filled
// layer has to be drawn before the next visibility pass. Otherwise its descriptors still look
// listed and are not linked to the new head.
void PortalLevelChunk::DL_Begin() { pDL_SolidLayer = pDL_DrawLastLayer = pDL_DrawVeryLastLayer = nullptr; }

// Groups props by descriptor, so instances of one kind are drawn together. Descriptors and props
// are both pushed at the front, so they draw in reverse order of adding. The pNextDraw link is
// shared by the three descriptor layers, so a prop can be in just one of them at a time.
void PortalLevelChunk::DL_Add_SolidLayer(QVProp* prop) {
    QVPropDescriptor* d = prop->pDescriptor;
    if (!d->pDL_SolidLayer_Props) {
        d->pDL_SolidLayer_Next = pDL_SolidLayer;
        pDL_SolidLayer = d;
    }
    prop->pNextDraw = d->pDL_SolidLayer_Props;
    d->pDL_SolidLayer_Props = prop;
}

// Works like the solid layer on its own links. Props that no longer fit in a water layer also land
// here.
void PortalLevelChunk::DL_Add_DrawLastLayer(QVProp* prop) {
    QVPropDescriptor* d = prop->pDescriptor;
    if (!d->pDL_DrawLastLayer_Props) {
        d->pDL_DrawLastLayer_Next = pDL_DrawLastLayer;
        pDL_DrawLastLayer = d;
    }
    prop->pNextDraw = d->pDL_DrawLastLayer_Props;
    d->pDL_DrawLastLayer_Props = prop;
}

void PortalLevelChunk::DL_Add_DrawVeryLastLayer(QVProp* prop) {
    QVPropDescriptor* d = prop->pDescriptor;
    if (!d->pDL_DrawVeryLastLayer_Props) {
        d->pDL_DrawVeryLastLayer_Next = pDL_DrawVeryLastLayer;
        pDL_DrawVeryLastLayer = d;
    }
    prop->pNextDraw = d->pDL_DrawVeryLastLayer_Props;
    d->pDL_DrawVeryLastLayer_Props = prop;
}

// A water layer holds 500 props a frame; more go to the draw-last layer,
// unsorted, and the first frame that overflows says so.
static void AddSorted(PortalLevelChunk* c, SortProp* array, int* count, QVProp* prop, const char* layer) {
    // Tested before the write, so the index stays inside the array.
    if (*count >= PORTALCHUNK_WATER_SORT) {
        // One flag serves both water layers, so once one has reported, an overflow of the other
        // prints nothing.
        if (!c->waterOverflowReported) {
            OSReport("PortalLevelChunk: chunk %s: more than %d props in the %s layer; the rest draw unsorted\n",
                     c->GetChunkName() ? c->GetChunkName() : "(none)", PORTALCHUNK_WATER_SORT, layer);
            c->waterOverflowReported = 1;
        }
        c->DL_Add_DrawLastLayer(prop);
        return;
    }
    const Matrix* cam = QVView_GetCameraMatrix();
    const QVVector3 z = cam ? cam->ZAxis3() : QVVector3(0.0f, 0.0f, 1.0f);
    array[*count].pProp = prop;
    // Depth is measured along the camera's Z axis, not as a straight distance. With the camera at
    // the origin looking along (0, 0, 1), a prop at (3, 4, 10) gets 10 and not 11.18.
    array[*count].viewDepth = (prop->GetPos() - CameraPos()).Dot(z);
    (*count)++;
}

// Entries stay in order of adding until CalculateVisibility sorts them.
void PortalLevelChunk::DL_Add_BelowWaterLayer(QVProp* prop) {
    AddSorted(this, belowWaterSort, &belowWaterSortCount, prop, "below-water");
}

void PortalLevelChunk::DL_Add_AboveWaterLayer(QVProp* prop) {
    AddSorted(this, aboveWaterSort, &aboveWaterSortCount, prop, "above-water");
}

// The order of the tests sets the priority: DrawLast beats DrawVeryLast, and both beat the water
// and alpha flags. DrawBeforeWater props change layer when the camera is under water. With bit 2
// of the chunk's customFlags, a prop whose alpha is not exactly 1 is kept out of the solid layer
// and goes to a sorted one.
void PortalLevelChunk::AddPropToDrawList(QVProp* prop) {
    const unsigned int f = prop->flags;
    if (f & QVPF_DrawLast)
        DL_Add_DrawLastLayer(prop);
    else if (f & QVPF_DrawVeryLast)
        DL_Add_DrawVeryLastLayer(prop);
    else if (f & QVPF_DrawBeforeWater)
        bCameraUnderWater ? DL_Add_AboveWaterLayer(prop) : DL_Add_BelowWaterLayer(prop);
    else if (!(f & (QVPF_Alpha | QVPF_Capture)) && (!(customFlags & 2) || prop->alpha == 1.0f))
        DL_Add_SolidLayer(prop);
    else if (f & QVPF_BelowWater)
        DL_Add_BelowWaterLayer(prop);
    else
        DL_Add_AboveWaterLayer(prop);
}

// Expects distSq to be below maxDistSq, as CalcListVis ensures. Past the range the curve turns
// back, and a ratio of 2 would give level 0 again.
void PortalLevelChunk::AddPropToDrawList(QVProp* prop, int vis, float distSq, float maxDistSq) {
    const float r = distSq / maxDistSq;
    // The curve climbs fast near the camera and flattens towards the limit. At half the draw
    // distance the squared ratio is 0.25, so t is 8 * (1 - 0.5625) = 3.5 and the level is 3.
    const float t = 8.0f * (1.0f - (1.0f - r) * (1.0f - r));
    int level = (int)t;
    if (level > 8) level = 8;
    prop->detailLevel = (unsigned short)(level < 0 ? 0 : level);
    // Reached when the ratio is so close to 1 that rounding lifts t to 8. The prop is then left
    // out of the draw lists.
    if (level == 8) return;
    prop->distSquared = distSq;
    prop->visibility = (unsigned short)vis;
    float alpha = 1.0f;
    // Level 7 is the last one drawn, and the fraction of t fades the prop out across it: 7.25
    // gives an alpha of 0.75.
    if ((customFlags & 1) && level == 7) {
        const float tt = t > 0.0f ? t : 0.0f;
        alpha = 1.0f - (tt - (float)(int)tt);
    }
    // Has to come before the prop is listed, because the choice of layer reads alpha.
    if (!prop->overrideAlpha) prop->alpha = alpha;
    AddPropToDrawList(prop);
}

// Fades a prop down to 0.4 while bit 4 is set and bit 8 is clear, and otherwise brings it back to
// 1. UpdatePrologue clears bit 4 on each update, so it must be set again for the fade to go on.
// Bit 8 holds off the fade for a single call.
void PortalLevelChunk::UpdateCameraAlpha(QVProp* prop) {
    PortalChunkCustomPropData* c = Custom(prop);
    if (!c) return;
    if ((c->customFlags & 4) && !(c->customFlags & 8)) {
        c->cameraAlpha = c->cameraAlpha - gUpdateTimeDelta;
        if (c->cameraAlpha < 0.4f) c->cameraAlpha = 0.4f;
        // A faded prop moves to the very last layer and stays there until its alpha is back at 1.
        prop->flags |= QVPF_DrawVeryLast;
    } else if (c->cameraAlpha < 1.0f) {
        c->cameraAlpha += gUpdateTimeDelta;
        if (c->cameraAlpha >= 1.0f) {
            c->cameraAlpha = 1.0f;
            // Goes back to the descriptor's setting instead of just clearing the flag, so kinds
            // that are meant to draw very last still do.
            const unsigned int desc = prop->pDescriptor ? prop->pDescriptor->flags & QVPF_DrawVeryLast : 0;
            prop->flags = (prop->flags & ~QVPF_DrawVeryLast) | desc;
        }
    }
    c->customFlags &= ~8;
}

static int ViewTest(const QVProp* p, const Matrix& worldToScreen) {
    // The prop's own volume takes precedence over its descriptor's. With neither there is nothing
    // to test, and the prop counts as in view.
    const BoundingVolume* v = p->pInstanceVolume ? p->pInstanceVolume : p->pDescriptor ? p->pDescriptor->pVolume : nullptr;
    if (!v) return 1;
    return QVView_VisibilityTest(*v, p->pLocalToWorld ? *p->pLocalToWorld : Matrix::identity, worldToScreen);
}

// The static and dynamic lists: the view test (skipped for props that are
// always in view, failed by portal-aware props whose entity is not visible),
// then the draw distance for distance-culled props. Static props advance
// their camera alpha first; dynamic ones only once they pass the view test.
static void CalcListVis(PortalLevelChunk* c, QVProp* list, bool alphaFirst) {
    const Matrix* w2s = QVView_GetWorldToScreenMatrix();
    const Matrix& worldToScreen = w2s ? *w2s : Matrix::identity;
    const QVVector3 cam = CameraPos();
    // The list is circular and its head is not a real prop, so an empty list ends the loop at
    // once.
    for (QVProp* p = list->pNext; p != list; p = p->pNext) {
        if (!c->IsEnabled(p->groupMask) || (p->flags & QVPF_NoDraw)) continue;
        // A static prop's fade therefore goes on while it is out of view, whereas a dynamic one's
        // halts. In both cases it runs before the prop is listed, since it can change the flags
        // that pick the layer.
        if (alphaFirst) c->UpdateCameraAlpha(p);
        int vis;
        if (Custom(p) && (Custom(p)->customFlags & 16))
            vis = 1;
        else if (EntityVisible(p))
            vis = ViewTest(p, worldToScreen);
        else
            vis = 0;
        if (vis == 0) continue;
        if (!alphaFirst) c->UpdateCameraAlpha(p);
        // Other props skip the detail and fade step and keep the alpha and detail level they
        // already have.
        if (p->flags & QVPF_DrawDistanceCull) {
            const float d = (p->GetPos() - cam).MagSquared();
            const float range = DrawRangeSq(p);
            // The strict comparison also turns away a range of 0, which would otherwise become a
            // divisor.
            if (d < range) c->AddPropToDrawList(p, vis, d, range);
        } else {
            c->AddPropToDrawList(p);
        }
    }
}

void PortalLevelChunk::CalcStaticPropVis() { CalcListVis(this, &staticPropArray, true); }

void PortalLevelChunk::CalcDynamicPropVis() { CalcListVis(this, &dynamicPropArray, false); }

// Global props get neither a view test nor a distance test. Transparent ones are depth-sorted only
// with the SortableGlobal flag; without it they go to the draw-last layer.
void PortalLevelChunk::CalcGlobalPropVis() {
    for (QVProp* p = globalPropArray.pNext; p != &globalPropArray; p = p->pNext) {
        if (!IsEnabled(p->groupMask) || (p->flags & QVPF_NoDraw)) continue;
        UpdateCameraAlpha(p);
        const unsigned int f = p->flags;
        if (f & QVPF_DrawLast)
            DL_Add_DrawLastLayer(p);
        else if (f & QVPF_DrawVeryLast)
            DL_Add_DrawVeryLastLayer(p);
        else if (f & QVPF_DrawBeforeWater)
            bCameraUnderWater ? DL_Add_AboveWaterLayer(p) : DL_Add_BelowWaterLayer(p);
        else if (!(f & (QVPF_Alpha | QVPF_Capture)))
            DL_Add_SolidLayer(p);
        else if (!(f & QVPF_SortableGlobal))
            DL_Add_DrawLastLayer(p);
        else if (f & QVPF_BelowWater)
            DL_Add_BelowWaterLayer(p);
        else
            DL_Add_AboveWaterLayer(p);
    }
}

void PortalLevelChunk::CalculateVisibility(bool cameraUnderWater) {
    if (!PortalChunkSceneManager::IsLive(this) || !(publicFlags & QVCHUNK_PUBLIC_DRAWN)) return;
    // The counts, the water flag and the list heads must be set before the three passes, which
    // append to these lists and read the flag. Sorting waits until all three have added their
    // props.
    aboveWaterSortCount = belowWaterSortCount = 0;
    bCameraUnderWater = cameraUnderWater;
    DL_Begin();
    CalcStaticPropVis();
    CalcDynamicPropVis();
    CalcGlobalPropVis();
    if (belowWaterSortCount) qsort(belowWaterSort, (size_t)belowWaterSortCount, sizeof(SortProp), SortPropCompare);
    if (aboveWaterSortCount) qsort(aboveWaterSort, (size_t)aboveWaterSortCount, sizeof(SortProp), SortPropCompare);
}

// Camera alpha is multiplied in for the draw alone: 0.5 with a camera alpha of 0.4 draws at 0.2.
// Restoring the old value keeps the factor from building up frame after frame.
void PortalLevelChunk::DrawProp(QVProp* prop) {
    const float alpha = prop->alpha;
    if (PortalChunkCustomPropData* c = Custom(prop)) prop->alpha = alpha * c->cameraAlpha;
    prop->Draw();
    prop->alpha = alpha;
}

// Draws a descriptor list through the given links and empties it.
template <class NextD, class Props>
static void DrawDescriptorList(PortalLevelChunk* c, QVPropDescriptor*& head, NextD nextD, Props props) {
    for (QVPropDescriptor* d = head; d;) {
        // Read first, because the link is cleared below.
        QVPropDescriptor* next = nextD(d);
        for (QVProp* p = props(d); p; p = p->pNextDraw) {
            c->SetupFog(nullptr);
            c->DrawProp(p);
        }
        // Marks the descriptor as unlisted. If it were left set, the next frame would chain onto
        // old props and not link the descriptor again.
        props(d) = nullptr;
        nextD(d) = nullptr;
        d = next;
    }
    head = nullptr;
}

// Drawing uses the list up, so a second call in the same frame draws nothing.
void PortalLevelChunk::DL_Draw_SolidLayer() {
    DrawDescriptorList(
        this, pDL_SolidLayer, [](QVPropDescriptor* d) -> QVPropDescriptor*& { return d->pDL_SolidLayer_Next; },
        [](QVPropDescriptor* d) -> QVProp*& { return d->pDL_SolidLayer_Props; });
}
void PortalLevelChunk::DL_Draw_DrawLastLayer() {
    DrawDescriptorList(
        this, pDL_DrawLastLayer, [](QVPropDescriptor* d) -> QVPropDescriptor*& { return d->pDL_DrawLastLayer_Next; },
        [](QVPropDescriptor* d) -> QVProp*& { return d->pDL_DrawLastLayer_Props; });
}
void PortalLevelChunk::DL_Draw_DrawVeryLastLayer() {
    DrawDescriptorList(
        this, pDL_DrawVeryLastLayer,
        [](QVPropDescriptor* d) -> QVPropDescriptor*& { return d->pDL_DrawVeryLastLayer_Next; },
        [](QVPropDescriptor* d) -> QVProp*& { return d->pDL_DrawVeryLastLayer_Props; });
}
// Goes from the largest depth to the smallest, so nearer props blend over farther ones. The array
// is left intact until the next visibility pass resets its count.
void PortalLevelChunk::DL_Draw_BelowWaterLayer() {
    for (int i = belowWaterSortCount - 1; i >= 0; i--) {
        SetupFog(nullptr);
        DrawProp(belowWaterSort[i].pProp);
    }
}
void PortalLevelChunk::DL_Draw_AboveWaterLayer() {
    for (int i = aboveWaterSortCount - 1; i >= 0; i--) {
        SetupFog(nullptr);
        DrawProp(aboveWaterSort[i].pProp);
    }
}

void PortalLevelChunk::DrawProps(int layer) {
    if (!(publicFlags & QVCHUNK_PUBLIC_DRAWN)) return;
    switch (layer) {
    case 0: DL_Draw_SolidLayer(); break;
    case 1: DL_Draw_BelowWaterLayer(); break;
    case 2: DL_Draw_AboveWaterLayer(); break;
    case 3: DL_Draw_DrawLastLayer(); break;
    case 4: DL_Draw_DrawVeryLastLayer(); break;
    default: break;
    }
}

// Terrain is placed by the identity matrix, so its vertices are taken as world coordinates. Models
// are picked by scene group and by entity visibility, with no view or distance test here.
void PortalLevelChunk::DrawTerrain(int layer) {
    if (!(publicFlags & QVCHUNK_PUBLIC_DRAWN) || layer < 0 || layer >= PORTALCHUNK_TERRAIN_LAYERS) return;
    QVMaterial_SetLocalToWorld(&Matrix::identity, 1.0f);
    for (PortalTerrainModel* t = terrainModel[layer].pNext; t != &terrainModel[layer]; t = t->pNext) {
        if (!IsEnabled(t->groupMask) || !t->m_portalAwareEntity.m_isVisible) continue;
        // Terrain uses the fog zone of its own model, while props pass none.
        SetupFog(t->pViZone);
        QVModel_Draw(t->pModel, nullptr);
    }
}

// Sets neither matrix nor fog, so these models draw with whatever state is current.
void PortalLevelChunk::DrawEnvironment(unsigned int) {
    if (!(publicFlags & QVCHUNK_PUBLIC_DRAWN)) return;
    PortalTerrainModel& env = terrainModel[PORTALCHUNK_ENV_LAYER];
    for (PortalTerrainModel* t = env.pNext; t != &env; t = t->pNext) QVModel_Draw(t->pModel, nullptr);
}

void PortalLevelChunk::DrawWater(int pass) {
    QVModel* model = pWaterModel ? pWaterModel->pModel : nullptr;
    if (!model || !pWaterSubobjects) return;
    const Matrix* w2s = QVView_GetWorldToScreenMatrix();
    const int n = QVModel_GetNmbrOfSubObjects(model, SOT_Mesh);
    int listed = 0;
    unsigned short* list = (unsigned short*)pWaterSubobjects;
    for (int i = 0; i < n; i++) {
        const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, i);
        const int vis = v ? QVView_VisibilityTest(*v, Matrix::identity, w2s ? *w2s : Matrix::identity) : 0;
        // Entry 0 holds the count, then come the indices, then 0xFFFF. The top bit marks a result
        // of exactly 1, so results 1, 0 and 2 for three meshes give 2, 0x8000, 0x0002, 0xFFFF. The
        // buffer needs room for the mesh count plus two. A mesh without a volume is left out.
        if (vis) list[1 + listed++] = (unsigned short)(i + (vis == 1 ? 0x8000 : 0));
    }
    list[0] = (unsigned short)listed;
    list[1 + listed] = 0xFFFF;
    // The empty list is already stored by now, so PostDrawWater finds a count of 0 and does
    // nothing.
    if (!listed) return;
    if (pass < 1)
        pWaterModel->Draw(list, pass);
    else
        pWaterModel->PreDrawOcean(list);
}

// Reuses the list left by the latest DrawWater, which therefore has to run first.
void PortalLevelChunk::PostDrawWater() {
    if (pWaterModel && pWaterSubobjects && pWaterSubobjects[0]) pWaterModel->PostDrawOcean((unsigned short*)pWaterSubobjects);
}
