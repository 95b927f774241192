// Texture files: the input is "fuzz.tex", loaded through the real loader. A
// texture that loads is bound (with its palettes and alpha map), sampled as
// the software rasteriser samples it at ordinary and odd coordinates and
// levels of detail, and drawn on a quad (texture coordinates beyond 0..1, so
// wrapping and clamping take part) into the rasteriser's frame buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/GX.h"
#include "platform/GXRaster.h"
#include "platform/GXTexels.h"
#include "platform/MTX.h"
#include "qv/file/QVArchive.h"
#include "qv/render/TexFormat.h"
#include "qv/render/Texture.h"

namespace {

const uint8_t* gData = nullptr;
size_t gSize = 0;

// Serves the fuzz input as the only file of the archives.
void* Serve(const char* name, int* size, void*, int, int*) {
    if (strcmp(name, "fuzz.tex") != 0) return nullptr;
    void* copy = QVArchive_AllocBuffer((int)gSize + 1, false);
    if (!copy) return nullptr;
    if (gSize) memcpy(copy, gData, gSize);
    ((uint8_t*)copy)[gSize] = 0;
    if (size) *size = (int)gSize;
    return copy;
}

void Sample(const GXHostState& s, u32 map) {
    const GXTexObj& obj = s.texMap[map];
    const GXTlutObj* tlut = obj.tlut < GX_MAX_TLUT ? &s.tlut[obj.tlut] : nullptr;
    GXTexels texels;
    if (!GXTexels_Build(obj, tlut && tlut->lut ? tlut : nullptr, &texels)) return;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float coords[] = {0.0f, 0.5f, 0.999f, 1.0f, -0.25f, 3.75f, -1.0e9f, 1.0e9f, nan};
    const float lods[] = {-2.0f, 0.0f, 1.5f, 10.0f, nan};
    u8 out[4];
    for (float u : coords)
        for (float v : coords)
            for (float lod : lods) GXTexels_Sample(texels, u, v, lod, out);
}

// A quad over a 64 by 64 square of the frame buffer, textured from map 0
// (and its alpha from map 1 when the texture has an alpha map).
void Draw(bool alphaMap) {
    Mtx44 p;
    C_MTXOrtho(p, 0.0f, 480.0f, 0.0f, 640.0f, 0.0f, 1.0f);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXSetCurrentMtx(GX_PNMTX0);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumIndStages(0);
    GXSetNumTevStages(alphaMap ? 2 : 1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    if (alphaMap) {
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP3);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    }
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    GXSetZMode(0, GX_ALWAYS, 0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    const float x[4] = {10, 74, 74, 10}, y[4] = {10, 10, 74, 74};
    const float s[4] = {-0.5f, 2.5f, 2.5f, -0.5f}, t[4] = {-1.0f, -1.0f, 1.5f, 1.5f};
    GXBegin(GX_QUADS, GX_VTXFMT7, 4);
    for (int i = 0; i < 4; i++) {
        GXPosition3f32(x[i], y[i], 0.0f);
        GXTexCoord2f32(s[i], t[i]);
    }
    GXEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        Texture::InitModule();
        started = true;
    }
    if (size > (1u << 24)) return 0;
    gData = data;
    gSize = size;
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(Serve);
    Texture* t = Texture::Create("fuzz", 0.0f);
    if (t) {
        t->Use();
        const bool alphaMap = (t->GetContentFlags() & TEX_CONTENT_ALPHA_MAP) != 0;
        const GXHostState& s = *GXHostGetState();
        Sample(s, GX_TEXMAP0);
        if (alphaMap) Sample(s, GX_TEXMAP1);
        Draw(alphaMap);
        t->Destroy();
    }
    // Nothing of this texture stays bound for the next input.
    GXHostReset();
    QVArchive_SetLoadInterceptHandler(old);
    return 0;
}
