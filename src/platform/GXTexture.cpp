// The graphics stand-in's textures, lookup tables and frame-buffer copies.
#include <cmath>
#include <cstring>

#include "platform/GXInternal.h"
#include "platform/GXRaster.h"
#include "platform/HostScreenshot.h"

using namespace gx;

// ---- textures --------------------------------------------------------------------------

void GXInitTexObj(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                  u8 mipmap) {
    *obj = GXTexObj{};
    // The reset above puts every field back to its default, so anything set by the LOD, filter,
    // table or user-data calls must be set again after a new init.
    obj->image = image;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->wrapS = (u8)wrapS;
    obj->wrapT = (u8)wrapT;
    obj->mipmap = mipmap;
    // The library's default filtering: linear, trilinear with mip maps.
    obj->minFilter = mipmap ? GX_LIN_MIP_LIN : GX_LINEAR;
    obj->magFilter = GX_LINEAR;
    obj->minLod = 0.0f;
    obj->maxLod = 0.0f;
    if (mipmap) {
        // The last level comes from halving the shorter side down to 1. For 64 by 32 the steps are
        // 16, 8, 4, 2, 1, so maxLod becomes 5; a side of 0 or 1 gives 0.
        int shortSide = width < height ? width : height;
        int levels = 0;
        while (shortSide > 1) {
            shortSide >>= 1;
            levels++;
        }
        obj->maxLod = (f32)levels;
    }
    obj->edgeLod = 1;
    obj->maxAniso = GX_ANISO_1;
}

void GXInitTexObjCI(GXTexObj* obj, void* image, u16 width, u16 height, u32 format, u32 wrapS, u32 wrapT,
                    u8 mipmap, u32 tlut) {
    GXInitTexObj(obj, image, width, height, format, wrapS, wrapT, mipmap);
    // Set after the plain init, which resets the whole object and would wipe both fields.
    obj->ci = 1;
    obj->tlut = tlut;
}

// Replaces the filter and LOD defaults picked by GXInitTexObj, so it has to run after it. The
// values are stored as given, with no check of minLod against maxLod.
void GXInitTexObjLOD(GXTexObj* obj, u32 minFilter, u32 magFilter, f32 minLod, f32 maxLod, f32 lodBias,
                     u8 biasClamp, u8 edgeLod, u32 maxAniso) {
    obj->minFilter = (u8)minFilter;
    obj->magFilter = (u8)magFilter;
    obj->minLod = minLod;
    obj->maxLod = maxLod;
    obj->lodBias = lodBias;
    obj->biasClamp = biasClamp;
    obj->edgeLod = edgeLod;
    obj->maxAniso = (u8)maxAniso;
}

void GXInitTexObjWrapMode(GXTexObj* obj, u32 wrapS, u32 wrapT) {
    obj->wrapS = (u8)wrapS;
    obj->wrapT = (u8)wrapT;
}
void GXInitTexObjFilter(GXTexObj* obj, u32 minFilter, u32 magFilter) {
    obj->minFilter = (u8)minFilter;
    obj->magFilter = (u8)magFilter;
}
void GXInitTexObjTlut(GXTexObj* obj, u32 tlut) { obj->tlut = tlut; }
void GXInitTexObjData(GXTexObj* obj, void* image) { obj->image = image; }
void GXInitTexObjUserData(GXTexObj* obj, void* data) { obj->userData = data; }
void* GXGetTexObjData(const GXTexObj* obj) { return obj->image; }
u16 GXGetTexObjWidth(const GXTexObj* obj) { return obj->width; }
u16 GXGetTexObjHeight(const GXTexObj* obj) { return obj->height; }
u32 GXGetTexObjFmt(const GXTexObj* obj) { return obj->format; }
u32 GXGetTexObjWrapS(const GXTexObj* obj) { return obj->wrapS; }
u32 GXGetTexObjWrapT(const GXTexObj* obj) { return obj->wrapT; }
u8 GXGetTexObjMipMap(const GXTexObj* obj) { return obj->mipmap; }
void* GXGetTexObjUserData(const GXTexObj* obj) { return obj->userData; }

// The object is copied into the state's slot, so later setters on obj have no effect on that slot
// until it is loaded again. The image goes along as a pointer only, not as pixels.
void GXLoadTexObj(const GXTexObj* obj, u32 map) {
    GXHostCommand& c = Record(GXCMD_LoadTexObj);
    c.a = map;
    c.b = obj->format;
    c.c = obj->width;
    c.d = obj->height;
    c.ptr = obj->image;
    // A map number past the last slot is still recorded as a command but changes no slot.
    if (map < GX_MAX_TEXMAP) Changing().texMap[map] = *obj;
}

void GXInitTlutObj(GXTlutObj* tlut, void* lut, u32 format, u16 entries) {
    tlut->lut = lut;
    tlut->format = format;
    tlut->entries = entries;
}

void GXLoadTlut(const GXTlutObj* tlut, u32 name) {
    GXHostCommand& c = Record(GXCMD_LoadTlut);
    c.a = name;
    c.b = tlut->format;
    c.c = tlut->entries;
    c.ptr = tlut->lut;
    // As with texture maps, a name out of range is recorded but not stored.
    if (name < GX_MAX_TLUT) Changing().tlut[name] = *tlut;
    // The table is taken as it stands now.
    GXRaster_ForgetTextures(tlut->lut);
}

void GXInvalidateTexAll() {
    Cmd(GXCMD_InvalidateTexAll);
    GXRaster_InvalidateTextures();
}

// Adds up whole tiles, each level rounded up to a full tile both ways. A 10 by 10 RGBA8 image
// without mip maps takes 3 by 3 tiles of 64 bytes, 576 in all.
u32 GXGetTexBufferSize(u16 width, u16 height, u32 format, u8 mipmap, u8 maxLod) {
    u32 tw, th, tileBytes = 32;
    switch (format) {
        case GX_TF_I4:
        case GX_TF_C4:
        case GX_TF_CMPR:
            tw = th = 8;
            break;
        case GX_TF_I8:
        case GX_TF_IA4:
        case GX_TF_C8:
        case GX_TF_Z8:
        case GX_CTF_R8:
        case GX_CTF_A8:
        case GX_CTF_Z8M:
            tw = 8;
            th = 4;
            break;
        case GX_TF_RGBA8:
        case GX_TF_Z24X8:
            tw = th = 4;
            tileBytes = 64;
            break;
        // Formats not listed count as 16 bits a texel, 4 by 4 texels in 32 bytes, so an unknown
        // value still gets a size and not an error.
        default:
            tw = th = 4;
            break;
    }
    u32 w = width, h = height, total = 0;
    // maxLod is the index of the last level, so 3 means four levels. It is ignored without mip
    // maps.
    u32 levels = mipmap ? (u32)maxLod + 1 : 1;
    for (u32 l = 0; l < levels; l++) {
        total += ((w + tw - 1) / tw) * ((h + th - 1) / th) * tileBytes;
        // A maxLod beyond the 1 by 1 level adds nothing: 8 by 8 I4 with maxLod 10 stops after four
        // levels of one tile each, 128 bytes.
        if (w == 1 && h == 1) break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return total;
}

// ---- copies ----------------------------------------------------------------------------

void GXSetCopyClear(GXColor colour, u32 z) {
    Changing().copyClearColor = colour;
    Changing().copyClearZ = z;
    Cmd(GXCMD_SetCopyClear, PackColour(colour), z);
}

void GXSetCopyFilter(u8 aa, const u8 samplePattern[12][2], u8 vf, const u8 vfilter[7]) {
    GXHostCommand& c = Record(GXCMD_SetCopyFilter);
    c.a = aa;
    c.b = vf;
    if (vf && vfilter) memcpy(c.filter, vfilter, 7);
    GXHostState& s = Changing();
    s.copyAA = aa;
    s.copyVFilterOn = vf;
    // Copied from the command and not from vfilter, which may be null, so that the command and the
    // state hold the same seven bytes.
    memcpy(s.copyVFilter, c.filter, 7);
}

void GXSetCopyClamp(u32 clamp) {
    Changing().copyClamp = clamp;
    Cmd(GXCMD_SetCopyClamp, clamp);
}
void GXSetDispCopySrc(u16 left, u16 top, u16 width, u16 height) {
    // The order matters: GXSetDispCopyYScale reads element 3 as the height.
    u16 v[4] = {left, top, width, height};
    memcpy(Changing().dispCopySrc, v, sizeof v);
    Cmd(GXCMD_SetDispCopySrc, left, top, width, height);
}
void GXSetDispCopyDst(u16 width, u16 height) {
    Changing().dispCopyDst[0] = width;
    Changing().dispCopyDst[1] = height;
    Cmd(GXCMD_SetDispCopyDst, width, height);
}

// Starts at the plain ratio and steps down until GXGetNumXfbLines fits. For 448 to 480 the ratio
// 1.0714 gives 481 lines; two steps lower, at about 1.0709, it gives 479 and is returned.
f32 GXGetYScaleFactor(u16 efbHeight, u16 xfbHeight) {
    if (efbHeight == 0) return 1.0f;
    f32 scale = (f32)xfbHeight / (f32)efbHeight;
    // The scale is kept as a step count of 256 / scale; take the largest
    // scale whose line count does not pass the wanted height.
    while (scale > 0.0f && GXGetNumXfbLines(efbHeight, scale) > xfbHeight) scale -= 1.0f / 4096.0f;
    return scale;
}

// The step is the distance between output lines in 256ths of a source line. At scale 1 it is 256,
// and 480 source lines give 479 * 256 / 256 + 1 = 480.
u16 GXGetNumXfbLines(u16 efbHeight, f32 yScale) {
    if (efbHeight == 0 || yScale <= 0.0f) return efbHeight;
    u32 step = (u32)(256.0f / yScale) & 0x1FF;
    // The division below needs a step other than 0, which a scale above 256 would give.
    if (step == 0) step = 1;
    return (u16)((((u32)efbHeight - 1) * 256) / step + 1);
}

u32 GXSetDispCopyYScale(f32 yScale) {
    // The count uses the source height in force now, or 480 when that is 0. A later
    // GXSetDispCopySrc does not update the count recorded here.
    u32 lines = GXGetNumXfbLines(M().state.dispCopySrc[3] ? M().state.dispCopySrc[3] : 480, yScale);
    Changing().dispCopyYScale = yScale;
    GXHostCommand& c = Record(GXCMD_SetDispCopyYScale);
    c.a = lines;
    c.x[0] = yScale;
    return lines;
}

void GXSetDispCopyGamma(u32 gamma) {
    Changing().dispCopyGamma = gamma;
    Cmd(GXCMD_SetDispCopyGamma, gamma);
}

void GXCopyDisp(void* dest, u8 clear) {
    GXHostCommand& c = Record(GXCMD_CopyDisp);
    c.a = clear;
    c.ptr = dest;
    // The command is recorded either way; the pixel work is done only when the screenshot side
    // asks for drawing, and with the state as it stands at this call.
    if (Screenshot_Draws()) GXRaster_CopyDisp(M().state, dest, clear);
}

void GXSetTexCopySrc(u16 left, u16 top, u16 width, u16 height) {
    u16 v[4] = {left, top, width, height};
    memcpy(Changing().texCopySrc, v, sizeof v);
    Cmd(GXCMD_SetTexCopySrc, left, top, width, height);
}
void GXSetTexCopyDst(u16 width, u16 height, u32 format, u8 mipmap) {
    GXHostState& s = Changing();
    s.texCopyDst[0] = width;
    s.texCopyDst[1] = height;
    s.texCopyFmt = format;
    s.texCopyMipmap = mipmap;
    Cmd(GXCMD_SetTexCopyDst, width, height, format, mipmap);
}
void GXCopyTex(void* dest, u8 clear) {
    GXHostCommand& c = Record(GXCMD_CopyTex);
    c.a = clear;
    c.ptr = dest;
    // Gated like GXCopyDisp: a skipped copy leaves its command in the record, but the rasteriser
    // is not called for dest.
    if (Screenshot_Draws()) GXRaster_CopyTex(M().state, dest, clear);
}
