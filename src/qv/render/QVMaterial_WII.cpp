// The graphics back end of materials: selection, the pass loop, projection
// and viewport, per-object transforms, colour and localities, the
// immediate-mode vertex stream and fog.
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "platform/GX.h"
#include "qv/core/Debug.h"
#include "platform/MTX.h"
#include "qv/core/QVDefaults.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/GP.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVRenderBatch.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"

// The selected material. QVMaterial_SetMaterial stores it without touching GX, and the two begin
// functions dispatch through its pTypeInfo. It is null after module start-up until a material is
// selected.
QVMaterial* gpCurrentMaterial = nullptr;
// Set to null here when GX state has been changed behind a material's pass: by the reset in
// QVMaterial_SetMaterial(nullptr), by the end of immediate mode and at start-up.
QVMaterial* gpPreviousMaterial = nullptr;
QVVector4 gCurrentMaterialColorGC(1.0f, 1.0f, 1.0f, 1.0f);
// The per-object colour. White is the neutral value: QVMaterial_SetMaterial(nullptr) tests for it
// to decide whether the alpha threshold must be restored, then puts it back.
QVVector4 QVMaterial_GeometryColor(1.0f, 1.0f, 1.0f, 1.0f);
GeometryTransformationInfo QVMaterial_TransformInfo = {};
const Matrix* QVMaterial_pAnimationMatrices = nullptr;
int QVMaterial_nAnimationMatrices = 0;
int QVMaterial_CurrentLocalityIndex = 0;
bool QVMaterial_bFogEnabled = false;
float QVMaterial_fogNear = 0.0f, QVMaterial_fogFar = 0.0f;
u8 QVMaterial_fogColor[3] = {255, 255, 255};
// Dirty flag for the fog state. The setters below raise it when planes, colour or the enabled
// state may have changed, so a new setter must raise it too.
bool QVMaterial_bUpdateFog = true;
bool QVPrimitive_EnableOverBright = false;

// Entries hold pointers into the arrays given to QVMaterial_SetLocalities, not copies, so those
// arrays must outlive their use here.
QVMaterialLocality QVMaterial_LocalityArray[256];

namespace {

// The vertex being assembled by immediate mode.
struct ImmediateVertex {
    float normal[3];
    float binormal[3];  // component 11
    float tangent[3];   // component 12
    u8 colour[4];
    float tex[2];
};
// The state each QVMaterial_RenderImmediateBegin starts from, so a caller may send positions
// alone. Colour 128 is what 1.0 becomes under the 128 scale of QVMaterial_SetVertex4F.
constexpr ImmediateVertex kDefaultVertex = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {128, 128, 128, 255}, {0, 0}};

struct BackEnd {
    int zCompLoc = -1;  // invalid: the first call programs
    u32 projectionCounter = 0xFFFFFFFFu;
    // Needed beside the counter because the view's settings counter could itself hold the start
    // value 0xFFFFFFFF; the flag makes the first begin program the projection in that case too.
    bool projectionSeen = false;
    // Where UpdateRenderTarget notes the target when no render batch is active to take it.
    Texture* recordedTarget = nullptr;
    // Immediate mode.
    int currentPrim = 0;
    unsigned currentType = 0;
    bool bLit = false;
    bool alphaModulate = false;
    ImmediateVertex vertex = kDefaultVertex;
};
BackEnd sBE;

// Indexed by the low three bits of the immediate-mode type. The value 7 has no entry, and
// QVMaterial_RenderVerticesBegin draws it as triangles (index 3).
constexpr u32 kPrimCodes[7] = {GX_POINTS, GX_LINES, GX_LINESTRIP, GX_TRIANGLES, GX_TRIANGLESTRIP, GX_TRIANGLEFAN,
                               GX_QUADS};

// Decides both the vertex descriptor chosen in QVMaterial_RenderImmediateBegin and the six extra
// floats per vertex in QVMaterial_SetVertex4F. The current material must therefore not change
// between the two, or the FIFO data would stop matching the descriptor.
bool IsBump(const QVMaterial* m) { return m && m->pParams->materialType == 7; }

// Out-of-range and NaN values (a damaged file's floats) clamp instead of wrapping.

void GXColorWhite(GXColor* c) { *c = GXColor{255, 255, 255, 255}; }

// Turns the engine's matrix, with its translation in row 3, into GX's three-by-four form with the
// translation in column 3. The z row is negated because GX views along negative z. A translation
// of (1, 2, 3) ends up as g[0][3] = 1, g[1][3] = 2, g[2][3] = -3.
void LoadModelView(const Matrix& M) {
    Mtx g;
    for (int c = 0; c < 4; c++) {
        g[0][c] = M.m[c][0];
        g[1][c] = M.m[c][1];
        g[2][c] = -M.m[c][2];
    }
    GXLoadPosMtxImm(g, GX_PNMTX0);
    GXLoadNrmMtxImm(g, GX_PNMTX0);
    // PNMTX2 gets the same rotation with no translation, for directions rather than points. PNMTX0
    // has already been loaded, so clearing the column here does not affect it.
    g[0][3] = g[1][3] = g[2][3] = 0.0f;
    GXLoadPosMtxImm(g, GX_PNMTX2);
    GXLoadNrmMtxImm(g, GX_PNMTX2);
}

}  // namespace

// Skips the GX call when the value is unchanged. The cache holds only while changes go through
// this function; a direct GXSetZCompLoc would leave it stale and a later call could be dropped.
void SetZCompLoc(u8 before) {
    if (sBE.zCompLoc == (int)before) return;
    sBE.zCompLoc = before;
    GXSetZCompLoc(before);
}

QVMaterial* QVMaterialInternal_GetCurrent() { return gpCurrentMaterial; }
QVMaterial* QVMaterial_GetOverrideMaterial() { return gRenderState.pOverrideMaterial; }
int QVMaterialInternal_GetBlendMode(QVMaterial* m) { return m->pParams->blendMode; }

void QVMaterial_SetWhite() { QVMaterial_SetMaterial(gpQVWhiteMaterial); }

// With a material, this records the pointer and its colour and leaves GX alone until a begin call.
// With null, it programs a plain untextured vertex-colour pass at once, resets the geometry colour
// and falls back to the white material.
void QVMaterial_SetMaterial(QVMaterial* m) {
    if (m) {
        gpCurrentMaterial = m;
        gCurrentMaterialColorGC = QVVector4(m->pParams->color[0], m->pParams->color[1], m->pParams->color[2],
                                            m->pParams->color[3]);
        return;
    }
    // A bound render target changes two things below: depth is neither tested nor written, and the
    // destination alpha is 255 instead of 63.
    const bool toTexture = QVView_GetRenderTarget(nullptr) != nullptr;
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    // Passing 0 as the enable argument hands texture coordinate scaling back to GX's automatic
    // setting, in case an earlier pass had set it by hand.
    for (int c = 0; c < 6; c++) GXSetTexCoordScaleManually(c, 0, 0, 0);
    for (int s = 0; s < 4; s++) GXSetTevDirect(s);
    if (toTexture) GXSetZMode(0, GX_ALWAYS, 0);
    else GXSetZMode(1, GX_LEQUAL, 1);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    SetZCompLoc(1);
    // Both tests are joined with AND and the second always passes, so this drops just the pixels
    // whose alpha is 0.
    GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 255);
    GXSetColorUpdate(1);
    GXSetAlphaUpdate(1);
    // Writes a constant alpha to the frame buffer, whatever alpha the pixel was blended with.
    GXSetDstAlpha(1, toTexture ? 255 : 63);
    GXSetNumTevStages(1);
    GXSetNumIndStages(0);
    GXSetNumTexGens(0);
    for (int s = 0; s < GX_MAX_TEVSTAGE; s++) {
        GXSetTevSwapMode(s, GX_TEV_SWAP0, GX_TEV_SWAP0);
        GXSetTevDirect(s);
    }
    const QVVector4& g = QVMaterial_GeometryColor;
    // The threshold had been scaled by the geometry alpha, which is about to return to 1, so it is
    // set again from the plain alpharef. gpCurrentMaterial is still the outgoing material here, as
    // it is replaced at the end of the function.
    if (g.x != 1.0f || g.y != 1.0f || g.z != 1.0f || g.w != 1.0f) {
        const float ref = gpCurrentMaterial ? gpCurrentMaterial->pParams->alpharef : 0.0f;
        GXSetAlphaCompare(GX_GREATER, QVMaterial_ClampByte(255.0f * ref), GX_AOP_AND, GX_ALWAYS, 255);
    }
    QVMaterial_GeometryColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    QVMat_QV2_Standard_ResetLighting();
    // The channel is enabled with no light, so its result is the ambient colour, taken from the
    // vertex, times the material register. The register is set to white below, which lets the
    // vertex colour through unchanged.
    GXSetChanCtrl(GX_COLOR0A0, 1, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetNumChans(1);
    GXColor white;
    GXColorWhite(&white);
    GXSetChanMatColor(GX_COLOR0A0, white);
    GXSetCullMode(GX_CULL_NONE);
    // The GX state no longer matches any material's pass, so the next draw must not take its pass
    // as already loaded.
    gpPreviousMaterial = nullptr;
    gpCurrentMaterial = gpQVWhiteMaterial;
    if (gpCurrentMaterial) {
        const float* c = gpCurrentMaterial->pParams->color;
        gCurrentMaterialColorGC = QVVector4(c[0], c[1], c[2], c[3]);
    }
}

// Returns 0 when no material or no type is set, otherwise what the type's BEGIN returns.
int QVMaterial_Begin() {
    if (!gpCurrentMaterial || !gpCurrentMaterial->pTypeInfo) return 0;
    return gpCurrentMaterial->pTypeInfo->BEGIN(gpCurrentMaterial);
}

// Brings projection, render target, viewport and scissor up to date when the view settings counter
// has moved, then runs the type's BEGIN_INTERNAL. The view part comes before the material test, so
// it is done even when the function then returns 0.
int QVMaterial_BeginInternal() {
    if (!sBE.projectionSeen || QVView_SettingsCounter != sBE.projectionCounter) {
        sBE.projectionSeen = true;
        sBE.projectionCounter = QVView_SettingsCounter;
        float fov = 0.0f, nearZ = 0.0f, farZ = 0.0f;
        QVView_GetProjection(&fov, &nearZ, &farZ);
        Mtx44 p;
        // A near plane of 0 cannot give a perspective matrix, so it selects the orthographic path
        // just as the ortho flag does.
        if (nearZ != 0.0f && !QVView_IsOrtho()) {
            // The view keeps its field of view in radians and C_MTXPerspective takes degrees:
            // 1.0472 times 57.29578 is 60.
            C_MTXPerspective(p, fov * 57.29578f, QVView_GetAspectRatio(), nearZ, farZ);
            GPSetProjection(p, GX_PERSPECTIVE);
        } else {
            const QVRect* r = QVView_GetOrthoRect();
            // Top is the smaller y, so y grows downwards as on the screen. A rectangle at (0, 0)
            // of 640 by 480 gives top 0, bottom 480, left 0, right 640.
            C_MTXOrtho(p, r->y, r->y + r->height, r->x, r->x + r->width, 0.0f, 1.0f);
            GPSetProjection(p, GX_ORTHOGRAPHIC);
        }
        Texture* target = QVView_GetRenderTarget(nullptr);
        QVRenderBatch* batch = QVRenderBatch::GetActiveRenderBatch();
        UpdateRenderTarget(target);
        // A texture target is drawn at an offset inside the frame buffer, with viewport and
        // scissor cut to the target's own size.
        if (target) {
            int x = 0, y = 0;
            QVMat_QV2_GetRenderBufferOffset(&x, &y);
            if (batch) batch->GetRenderTargetLocation(x, y);
            GPSetViewport((f32)x, (f32)y, (f32)target->width, (f32)target->height, 0.0f, 1.0f);
            GPSetScissor((u32)x, (u32)y, (u32)target->width, (u32)target->height);
        } else {
            const QVRect* v = QVView_GetViewport();
            GPSetViewport(v->x, v->y, v->width, v->height, 0.0f, 1.0f);
            // Converting a negative float straight to unsigned is undefined in C++, so the values
            // go through int first. Fractions are cut off.
            GPSetScissor((u32)(int)v->x, (u32)(int)v->y, (u32)(int)v->width, (u32)(int)v->height);
        }
    }
    if (!gpCurrentMaterial || !gpCurrentMaterial->pTypeInfo) return 0;
    return gpCurrentMaterial->pTypeInfo->BEGIN_INTERNAL();
}

void UpdateRenderTarget(Texture* colour) {
    if (QVRenderBatch* batch = QVRenderBatch::GetActiveRenderBatch()) batch->GetRenderObject()->SetRenderTarget(colour);
    else sBE.recordedTarget = colour;
}

// A null localToWorld means the vertices are already in world space, and the view matrix is loaded
// alone. The second parameter is ignored.
void QVMaterial_SetLocalToWorld(const Matrix* localToWorld, float) {
    const Matrix* view = QVView_GetWorldToViewMatrix();
    Matrix M = *view;
    if (localToWorld) M.Multiply4x4(localToWorld, view);
    LoadModelView(M);
}

// Keeps the caller's pointer, so the matrices must stay in place while they are drawn with. A null
// pointer forces the count to 0, so the two cannot disagree.
void QVMaterial_SetAnimationMatrices(const Matrix* matrices, int count) {
    QVMaterial_pAnimationMatrices = matrices;
    QVMaterial_nAnimationMatrices = matrices ? count : 0;
}
void QVMaterial_SetGeometryTransformInfo(GeometryTransformationInfo* info) { QVMaterial_TransformInfo = *info; }

void QVMaterial_SetGeometryColor(const QVVector4& c) {
    const QVVector4& g = QVMaterial_GeometryColor;
    // The alpha threshold shrinks with the geometry alpha, so that a fading object does not drop
    // below it and vanish. With alpharef 0.5 and alpha 0.5, the product is 255 * 0.25 = 63.75
    // before clamping.
    if (gpCurrentMaterial && (c.x != g.x || c.y != g.y || c.z != g.z || c.w != g.w)) {
        GXSetAlphaCompare(GX_GREATER, QVMaterial_ClampByte(255.0f * gpCurrentMaterial->pParams->alpharef * c.w), GX_AOP_AND,
                          GX_ALWAYS, 255);
        // A pass kept from the last draw of this material blends as the new alpha asks.
        const QVMaterialTypeInfo* type = gpCurrentMaterial->pTypeInfo;
        // The blend changes only when the alpha crosses 1: going from 1 to 0.5 switches it, going
        // from 0.5 to 0.3 does not.
        if (gpCurrentMaterial->pParams->blendMode == 0 && (c.w < 1.0f) != (g.w < 1.0f) && type &&
            strcasecmp(type->typeName, "QV2_Standard") == 0)
            QVMaterial_SetOpaqueBlend(c.w);
    }
    QVMaterial_GeometryColor = c;
}

// Below full alpha the source is mixed over the frame buffer; at 1 or more, ONE and ZERO make it
// replace what is there.
void QVMaterial_SetOpaqueBlend(float geometryAlpha) {
    if (geometryAlpha < 1.0f)
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    else
        GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
}

// Fills entries first to first + count - 1 and passes over indices outside 0 to 255. With first -2
// and count 4, entries 0 and 1 get matrices[2] and matrices[3]. A null array clears that pointer
// in the entries covered.
void QVMaterial_SetLocalities(const Matrix* matrices, const BoundingVolume* volumes, int count, int first) {
    for (int i = 0; i < count && first + i < 256; i++) {
        if (first + i < 0) continue;
        QVMaterial_LocalityArray[first + i].matrix = matrices ? &matrices[i] : nullptr;
        QVMaterial_LocalityArray[first + i].volume = volumes ? &volumes[i] : nullptr;
    }
}

void QVMaterial_UseLocality(int index) { QVMaterial_CurrentLocalityIndex = index; }

// ---- immediate mode ---------------------------------------------------------------
void QVMaterial_RenderImmediateBegin(unsigned type, unsigned flags) {
    QVMaterial* m = gpCurrentMaterial;
    sBE.vertex = kDefaultVertex;
    sBE.currentPrim = (int)(type & 7);
    sBE.currentType = type;
    sBE.bLit = true;
    if (!m || (type & 8) || m->pParams->materialType != 0) sBE.bLit = false;
    if (type & 16) sBE.bLit = true;
    sBE.alphaModulate = false;
    QV_SetVDMode(IsBump(m) ? QV_VD_POS_NBT_CLR_TEX_B : QV_VD_POS_NRM_CLR_TEX);
    if (type & 64) GXSetCullMode(GX_CULL_FRONT);
    // This runs after the test of bit 64, so the material's cull mode wins when both are asked
    // for.
    if ((flags & 128) && m) {
        switch (m->pParams->cullMode) {
        case 0: GXSetCullMode(GX_CULL_NONE); break;
        case 1: GXSetCullMode(GX_CULL_FRONT); break;
        case 2: GXSetCullMode(GX_CULL_BACK); break;
        default: GXSetCullMode(gQVDefaults.effects.backFaceCulling ? GX_CULL_FRONT : GX_CULL_NONE); break;
        }
    }
}

// Immediate mode leaves culling off whatever the material's pass set: the
// back end forgets which material it last programmed, so that the next draw
// with that material programs its pass again.
void QVMaterial_RenderImmediateEnd() {
    GXSetCullMode(GX_CULL_NONE);
    gpPreviousMaterial = nullptr;
}

// GXBegin promises count vertices to the hardware, so exactly that many VC_POSITION calls must
// follow. The count is passed as 16 bits.
void QVMaterial_RenderVerticesBegin(int count) {
    const int prim = sBE.currentPrim < 7 ? sBE.currentPrim : 3;
    const u32 format = (prim == 4 && IsBump(gpCurrentMaterial)) ? GX_VTXFMT5 : GX_VTXFMT1;
    GXBegin(kPrimCodes[prim], format, (u16)count);
}

// Nothing to close: GXBegin fixed the vertex count, and the primitive is complete when the last
// vertex has been written.
void QVMaterial_RenderVerticesEnd() {}

int QVMaterial_GetVertexComponentHandleFromType(VERTEX_COMPONENT c) { return (int)c; }

// Normal, binormal, tangent, texture coordinate and colour are stored and stay in force for later
// vertices; VC_POSITION sends the whole vertex. Position must therefore come last for each vertex.
// w counts only for the colour.
void QVMaterial_SetVertex4F(int component, float x, float y, float z, float w) {
    ImmediateVertex& v = sBE.vertex;
    switch (component) {
    case VC_NORMAL: v.normal[0] = x, v.normal[1] = y, v.normal[2] = z; break;
    case VC_BINORMAL: v.binormal[0] = x, v.binormal[1] = y, v.binormal[2] = z; break;
    case VC_TANGENT: v.tangent[0] = x, v.tangent[1] = y, v.tangent[2] = z; break;
    case VC_TEXCOORD: v.tex[0] = x, v.tex[1] = y; break;
    case VC_COLOR: {
        // The vertex colour alone: the pass applies the material's colour
        // through the mixed colour (channel material colour or constant), so
        // taking it here too would apply it twice.
        float s = (QVPrimitive_EnableOverBright || gQVDefaults.qvMaterialSettings.drelmoorLightingModel) ? 128.0f
                                                                                                         : 255.0f;
        if (sBE.alphaModulate) s *= w;
        // With the 128 scale, 1.0 becomes 128 and values up to about 2 still fit in a byte; with
        // the 255 scale, anything above 1 clamps. Alpha uses 255 in both cases.
        v.colour[0] = QVMaterial_ClampByte(x * s);
        v.colour[1] = QVMaterial_ClampByte(y * s);
        v.colour[2] = QVMaterial_ClampByte(z * s);
        v.colour[3] = QVMaterial_ClampByte(w * 255.0f);
        break;
    }
    case VC_POSITION: {
        // The write order of position, normal, binormal and tangent, colour, texture coordinate is
        // the attribute order GX reads, so it must not be rearranged.
        GXWGFifo.F32(x);
        GXWGFifo.F32(y);
        GXWGFifo.F32(z);
        for (float n : v.normal) GXWGFifo.F32(n);
        if (IsBump(gpCurrentMaterial)) {
            for (float n : v.binormal) GXWGFifo.F32(n);
            for (float n : v.tangent) GXWGFifo.F32(n);
        }
        for (u8 c : v.colour) GXWGFifo.U8(c);
        GXWGFifo.F32(v.tex[0]);
        GXWGFifo.F32(v.tex[1]);
        break;
    }
    default: break;
    }
}

// ---- fog -------------------------------------------------------------------------------
void QVMaterial_SetFogPlanes(float nearZ, float farZ) {
    if (nearZ != QVMaterial_fogNear || farZ != QVMaterial_fogFar) QVMaterial_bUpdateFog = true;
    QVMaterial_fogNear = nearZ;
    QVMaterial_fogFar = farZ;
    if (nearZ >= farZ && QVMaterial_bFogEnabled) {
        QVMaterial_bFogEnabled = false;
        QVMaterial_bUpdateFog = true;
    }
}

void QVMaterial_SetFogColor(const QVVector4& c) {
    QVMaterial_fogColor[0] = QVMaterial_ClampByte(255.0f * c.x);
    QVMaterial_fogColor[1] = QVMaterial_ClampByte(255.0f * c.y);
    QVMaterial_fogColor[2] = QVMaterial_ClampByte(255.0f * c.z);
    QVMaterial_bUpdateFog = true;
}

// Returns the former state so that a caller can restore it. Fog cannot be turned on while the
// range is empty, as it is after start-up with both planes at 0, so the planes must be set first.
bool QVMaterial_EnableFog(bool on) {
    const bool old = QVMaterial_bFogEnabled;
    const bool now = on && QVMaterial_fogNear < QVMaterial_fogFar;
    if (now != old) QVMaterial_bUpdateFog = true;
    QVMaterial_bFogEnabled = now;
    return old;
}

// ---- module ---------------------------------------------------------------------------------
// The immediate-mode vertex formats: 1 (position, normal, colour, one
// texture coordinate) and 5 (the same with normal, binormal and tangent).
void QVMaterial_SetImmediateVertexFormats() {
    for (u32 f : {(u32)GX_VTXFMT1, (u32)GX_VTXFMT5}) {
        GXSetVtxAttrFmt(f, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(f, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(f, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(f, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    }
    // GX keeps one normal format per vertex format, shared by GX_VA_NRM and GX_VA_NBT. This call
    // must follow the loop, or the plain normal set there would replace it.
    GXSetVtxAttrFmt(GX_VTXFMT5, GX_VA_NBT, GX_NRM_NBT, GX_F32, 0);
}

void QVMaterial_InitModule_PlatformSpecific() {
    QVMaterial_SetImmediateVertexFormats();
    // Forgets the cached depth and projection state, so the first calls after a restart program GX
    // again.
    sBE = BackEnd();
    gpCurrentMaterial = gpPreviousMaterial = nullptr;
    gCurrentMaterialColorGC = QVMaterial_GeometryColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    QVMaterial_bFogEnabled = false;
    QVMaterial_fogNear = QVMaterial_fogFar = 0.0f;
    memset(QVMaterial_fogColor, 255, sizeof QVMaterial_fogColor);
    QVMaterial_bUpdateFog = true;
    // Types register last, when the state above has its start values. The REGISTER callback is
    // optional.
    for (QVMaterialTypeContainer* c = gpQVMaterialTypeInfoList; c; c = c->pNext)
        if (c->pInfo->REGISTER) c->pInfo->REGISTER(c->pInfo->pPlatformData);
}

// The types give back what their registration took (the water type's shared
// capture target), so that a module restart finds no stale textures.
void QVMaterial_DeinitModule_PlatformSpecific() {
    for (QVMaterialTypeContainer* c = gpQVMaterialTypeInfoList; c; c = c->pNext)
        if (c->pInfo->DEREGISTER) c->pInfo->DEREGISTER();
}
