/*
 * Creates, shares, binds and frees textures, all kept on one linked list. The creating functions
 * first look for a usable texture of the same name and, on a hit, just add a reference; otherwise
 * they build a record with one reference. Texture files are loaded, checked and written back from
 * the cache before a record is made, while render targets go through the raw-data path over shared
 * or new memory. Palettes take slots in a table shared by all textures, so InitModule must run
 * before the first palettised file is loaded. Destroy gives back the slots, the owned memory and
 * the list entry with the last reference.
 */
#include "qv/render/Texture.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/MTX.h"
#include "platform/OS.h"
#include "platform/OSCache.h"
#include "qv/core/FrameGlobals.h"
#include "qv/file/QVArchive.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/TexFormat.h"

Texture* Texture_pTextures = nullptr;
GXTlutObj gTexTluts[TEXTURE_LUT_SLOTS];
int gtexLutStatus[TEXTURE_LUT_SLOTS];
bool Texture::initialised = false;

namespace {

// Names are stored cut to this length and compared over the same length, so a longer name still
// finds its own record.
const int kNameChars = QVRESOURCE_NAME_LENGTH - 1;

// v & (v - 1) removes the lowest set bit: 64 leaves 0, while 96 leaves 64. Zero is ruled out
// first.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The hardware can repeat a texture only along power-of-two sides, so a 640 by 480 image is
// clamped.
u32 Wrap(int w, int h) { return PowerOfTwo(w) && PowerOfTwo(h) ? GX_REPEAT : GX_CLAMP; }

// A shared texture of that name that the working chunk may use.
Texture* FindShared(const char* name) {
    // A match that is not available is passed over, so two records may carry the same name; the
    // newest available one wins.
    for (Texture* t = Texture_pTextures; t; t = t->pNext)
        if (strncasecmp(t->name, name, kNameChars) == 0 && t->IsResourceAvailable()) return t;
    return nullptr;
}

Texture* NewRecord(const char* name) {
    Texture* t = new (__FILE__, __LINE__) Texture();
    snprintf(t->name, sizeof t->name, "%.*s", kNameChars, name);
    t->InitialiseResource();
    t->referenceCount = 1;
    // Filling with 0xFF bytes makes each signed index -1, the end mark at which Use and FreeSlots
    // stop.
    memset(t->tlutIndices, -1, sizeof t->tlutIndices);
    t->pNext = Texture_pTextures;
    if (Texture_pTextures) Texture_pTextures->pPrev = t;
    Texture_pTextures = t;
    return t;
}

void Unlink(Texture* t) {
    // With no predecessor, the head moves only if this record really is the head; a record that is
    // not linked leaves the list alone.
    if (t->pPrev) t->pPrev->pNext = t->pNext;
    else if (Texture_pTextures == t) Texture_pTextures = t->pNext;
    if (t->pNext) t->pNext->pPrev = t->pPrev;
    t->pNext = t->pPrev = nullptr;
}

// Memory for textures is taken from the MEM2 partner of the current heap
// unless the current heap already lies in MEM2.
bool PushTextureHeap() {
    // The result tells the caller whether a heap was pushed, and so whether it must pop one;
    // popping without a push would upset the heap stack.
    QVHeap* cur = QVHeap::Current();
    if (!cur || cur->mem2 || !cur->pPartnerHeap) return false;
    cur->pPartnerHeap->Push();
    return true;
}

void FreeSlots(Texture* t) {
    // Stops at the first -1, which relies on indices being filled from entry 0 without gaps.
    for (int p = 0; p < 8 && t->tlutIndices[p] >= 0; p++) {
        int slot = t->tlutIndices[p];
        gtexLutStatus[slot] = -1;
        gTexTluts[slot] = GXTlutObj{};
        t->tlutIndices[p] = -1;
    }
}

// Gives palette p of the file the lowest free slot; false when none is free.
bool TakeSlot(Texture* t, int p, u8* palette) {
    for (int slot = 0; slot < TEXTURE_LUT_SLOTS; slot++) {
        // Free is exactly -1. Before InitModule the statuses are zero, which counts as taken here.
        if (gtexLutStatus[slot] != -1) continue;
        gtexLutStatus[slot] = 1;
        gTexTluts[slot] = GXTlutObj{};
        t->tlutIndices[p] = (s8)slot;
        // The table object refers to the palette in place, so the file buffer must outlive the
        // slot.
        GXInitTlutObj(&gTexTluts[slot], palette, GX_TL_RGB5A3, TEX_PALETTE_ENTRIES);
        return true;
    }
    return false;
}

void SetMipFiltering(GXTexObj* obj, int width, int height, float bias) {
    // Blends within and between levels. For 256 by 64 the last level is 3, which is 32 by 8
    // texels.
    GXInitTexObjLOD(obj, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, (f32)TexMaxLod((u32)width, (u32)height), bias, 0, 0,
                    GX_ANISO_1);
}

void Destroyed(Texture* t) {
    // The slots go first because their table objects point into the buffer freed next. Memory the
    // texture does not own, such as the shared capture and effect buffers, is left alone.
    FreeSlots(t);
    if (t->bOwnMemory && t->pSystemTexture) QVArchive_FreeBuffer(t->pSystemTexture);
    t->pSystemTexture = nullptr;
    Unlink(t);
    delete t;
}

// Fills a new record from the loaded file (already checked).
void SetUpFromFile(Texture* t, u8* file, const TexHeader& h, float mipBias) {
    // The whole file is kept, not just the image: palettes and alpha map are used in place, and
    // freeing this one pointer releases them all.
    t->pSystemTexture = file;
    t->bOwnMemory = true;
    t->format = (int)h.format;
    t->width = (int)h.width;
    t->height = (int)h.height;
    t->imageSize = (int)h.imageSize;
    t->numberOfPalettes = h.paletteCount;
    t->contentFlags = h.contentFlags;
    t->pPaletteData = h.paletteCount ? file + h.paletteOffset : nullptr;
    u32 wrap = Wrap(t->width, t->height);
    bool mips = h.mipmap != 0 && TexFormatHasMips(h.format);
    int gx = TexFileGXFormat(h.format);
    u8* image = file + TEX_IMAGE_OFFSET;
    if (h.format == TEXFMT_C8) {
        // The file check allows at most 8 palettes, which is what keeps p inside tlutIndices.
        for (int p = 0; p < h.paletteCount; p++) {
            if (!TakeSlot(t, p, file + h.paletteOffset + (size_t)p * TEX_PALETTE_BYTES)) {
                OSReport("Texture: no free lookup-table slot for palette %d of \"%s\"\n", p, t->name);
                // Stopping at the first failure keeps the indices free of gaps; palettes that
                // already have slots stay usable.
                break;
            }
        }
        // The object names the first palette's slot as its lookup table. Without that slot it is
        // left unset.
        if (t->tlutIndices[0] >= 0)
            GXInitTexObjCI(&t->textureObject, image, (u16)t->width, (u16)t->height, GX_TF_C8, wrap, wrap, 0,
                           (u32)t->tlutIndices[0]);
    } else if (gx >= 0) {
        // A code that TexFileGXFormat maps to -1, such as TEXFMT_RGB565, does not get here and
        // leaves the object empty.
        GXInitTexObj(&t->textureObject, image, (u16)t->width, (u16)t->height, (u32)gx, wrap, wrap, mips ? 1 : 0);
        if (mips) SetMipFiltering(&t->textureObject, t->width, t->height, mipBias);
    }
    if (h.contentFlags & TEX_CONTENT_ALPHA_MAP) {
        // An image of 0x800 bytes ends at file offset 0x820, so its alpha map starts at 0x840.
        u8* alpha = image + h.imageSize + TEX_ALPHA_MAP_GAP;
        GXInitTexObj(&t->textureObject2, alpha, (u16)t->width, (u16)t->height, GX_TF_CMPR, wrap, wrap,
                     mips ? 1 : 0);
        if (mips) SetMipFiltering(&t->textureObject2, t->width, t->height, mipBias);
    }
}

// Codes not listed count as one byte, in step with RawGXFormat, which samples them as I8.
int BytesPerTexel(int format) {
    if (format == TEXFMT_RGBA8) return 4;
    if (format == TEXFMT_RGB565 || format == TEXFMT_RGB5A3 || format == TEXFMT_IA8) return 2;
    return 1;
}

// Unlike TexFileGXFormat this has an answer for every code: RGB565 is accepted and unknown codes
// become I8.
u32 RawGXFormat(int format) {
    switch (format) {
        case TEXFMT_RGBA8:
            return GX_TF_RGBA8;
        case TEXFMT_RGB565:
            return GX_TF_RGB565;
        case TEXFMT_RGB5A3:
            return GX_TF_RGB5A3;
        case TEXFMT_IA8:
            return GX_TF_IA8;
        default:
            return GX_TF_I8;
    }
}

}  // namespace

// Marks every slot free. It forgets slots already handed out, so it belongs before any texture is
// loaded.
void Texture::InitModule() {
    memset(gTexTluts, 0, sizeof gTexTluts);
    for (int& s : gtexLutStatus) s = -1;
    initialised = true;
}

// Unlike the lookup used for sharing, this ignores whether the texture is available to the working
// chunk.
Texture* Texture::Find(const char* name) {
    if (!name) return nullptr;
    for (Texture* t = Texture_pTextures; t; t = t->pNext)
        if (strncasecmp(t->name, name, kNameChars) == 0) return t;
    return nullptr;
}

Texture* Texture::Create(const char* name, float mipBias) {
    if (!name) return nullptr;
    // A shared texture keeps the bias it was created with; mipBias has no effect on a hit.
    if (Texture* t = FindShared(name)) {
        t->referenceCount++;
        return t;
    }
    char fileName[256];
    // snprintf returns the length it needed, so 256 or more means the name was cut. With the
    // extension, 251 characters still fit.
    if (snprintf(fileName, sizeof fileName, "%s.tex", name) >= (int)sizeof fileName) {
        OSReport("Texture: the name \"%.40s...\" is too long\n", name);
        return nullptr;
    }
    // Keeps the bias within what the hardware's level-of-detail field can hold, about -4 to just
    // under 4.
    if (mipBias < -4.0f) mipBias = -4.0f;
    if (mipBias > 3.9f) mipBias = 3.9f;
    bool pushed = PushTextureHeap();
    int size = 0;
    u8* file = (u8*)QVArchive_Load(fileName, &size, nullptr, -1);
    // Popped before any early return, so a failed load leaves the heap stack balanced.
    if (pushed) QVHeap::Pop();
    if (!file) {
        OSReport("Texture: \"%s\" could not be loaded\n", fileName);
        return nullptr;
    }
    TexHeader h;
    // A negative size becomes 0 and is refused as too short, rather than turning into a huge
    // unsigned value.
    if (const char* why = TexCheck(file, (size_t)(size > 0 ? size : 0), &h)) {
        OSReport("Texture: \"%s\" refused: %s\n", fileName, why);
        QVArchive_FreeBuffer(file);
        return nullptr;
    }
    // The graphics processor reads main memory, not the processor's cache, so the file must be
    // written back before it is drawn.
    DCStoreRange(file, (u32)size);
    // The record is made after the checks, so a refused file leaves nothing on the list.
    Texture* t = NewRecord(name);
    SetUpFromFile(t, file, h, mipBias);
    return t;
}

Texture* Texture::CreateFromRawData(const char* name, void* data, int format, int width, int height, int) {
    if (!name) return nullptr;
    if (Texture* t = FindShared(name)) {
        t->referenceCount++;
        return t;
    }
    // The graphics calls take 16-bit sides; a larger value would be cut by the casts below.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        OSReport("Texture: \"%s\" has a bad size %d by %d\n", name, width, height);
        return nullptr;
    }
    bool own = data == nullptr;
    if (own) {
        // At least the tiled size, which rounds each side up to whole tiles.
        u32 bytes = (u32)BytesPerTexel(format) * (u32)width * (u32)height;
        // For 5 by 5 RGBA8 the plain size is 100 bytes, but four tiles of 64 bytes need 256, so
        // 256 is allocated.
        u32 tiled = GXGetTexBufferSize((u16)width, (u16)height, RawGXFormat(format), 0, 0);
        bool pushed = PushTextureHeap();
        data = QVArchive_AllocBuffer((int)(bytes > tiled ? bytes : tiled), false);
        if (pushed) QVHeap::Pop();
        if (!data) return nullptr;
    }
    Texture* t = NewRecord(name);
    t->format = format;
    t->width = width;
    t->height = height;
    t->imageSize = -1;
    // Records whether the buffer was allocated here, which decides whether Destroy frees it.
    t->bOwnMemory = own;
    t->pSystemTexture = data;
    u32 wrap = format == TEXFMT_RGBA8 ? Wrap(width, height) : (u32)GX_REPEAT;
    GXInitTexObj(&t->textureObject, data, (u16)width, (u16)height, RawGXFormat(format), wrap, wrap, 0);
    return t;
}

Texture* Texture::CreateRenderTarget(const char* name, int width, int height, int format, bool capture,
                                     bool effect, int offset) {
    if (!name) return nullptr;
    if (Texture* t = FindShared(name)) {
        t->referenceCount++;
        return t;
    }
    // Format 1 is taken as a request for RGBA8, so a render target cannot be made as I8 through
    // that code.
    if (format == 1) format = TEXFMT_RGBA8;
    Texture* t;
    // The effect buffer takes precedence over a capture request when both are asked for.
    if (effect) {
        // Summed in 64 bits so large sides cannot wrap past the limit test. Negative values count
        // as 0 here; CreateFromRawData then refuses sides that are not positive.
        u64 end = (u64)(offset < 0 ? 0 : offset) + (u64)BytesPerTexel(format) * (u64)(width > 0 ? width : 0) *
                                                         (u64)(height > 0 ? height : 0);
        if (!QVMat_QV2_EffectData || offset < 0 || end > QVMAT_EFFECT_BYTES) {
            OSReport("Texture: render target \"%s\" does not fit the effect buffer\n", name);
            return nullptr;
        }
        t = CreateFromRawData(name, QVMat_QV2_EffectData + offset, format, width, height, 0);
        if (t) t->captureTexture = true;
    } else if (capture || strcasecmp(name, "capture") == 0) {
        if (!QVMat_QV2_Standard_CaptureTextureData) return nullptr;
        // The requested width and height are ignored: the target gets half the display size, such
        // as 320 by 240 for 640 by 480.
        t = CreateFromRawData(name, QVMat_QV2_Standard_CaptureTextureData, format, gDisplay.displayWidth / 2,
                              gDisplay.displayHeight / 2, 0);
        if (t) t->captureTexture = true;
    } else {
        // Targets with their own memory are held to 128 rows, the same height CaptureDrawBuffer
        // asks QVMat_QV2_BackupFrameBuffer for.
        if (height > 128) height = 128;
        t = CreateFromRawData(name, nullptr, format, width, height, 0);
        if (t) t->captureTexture = false;
    }
    if (!t) return nullptr;
    t->bIsRenderTarget = true;
    t->numberOfPalettes = 0;
    t->format = format;
    return t;
}

Texture* Texture::CreateMpegTarget(const char* name, void*, int width, int height) {
    if (!name) return nullptr;
    if (Texture* t = FindShared(name)) {
        t->referenceCount++;
        return t;
    }
    // Sets up name, size and format but neither image memory nor a texture object. The Bink
    // pointers stay null until the movie player supplies them.
    Texture* t = NewRecord(name);
    t->width = width;
    t->height = height;
    t->bIsMpegTarget = true;
    t->format = TEXFMT_RGBA8;
    t->pBink = nullptr;
    t->pBinkFrameBuffers = nullptr;
    return t;
}

void Texture::Destroy() {
    // After two creations of one name the count is 2: the first call stops here, the second
    // deletes the object, and the pointer must not be used again.
    if (--referenceCount > 0) return;
    Destroyed(this);
}

void Texture::Use() {
    // Each palette is loaded under its slot number, the name the colour-index texture object
    // refers to, so the palettes go ahead of the texture.
    for (int p = 0; p < 8 && tlutIndices[p] >= 0; p++) GXLoadTlut(&gTexTluts[tlutIndices[p]], (u32)tlutIndices[p]);
    GXLoadTexObj(&textureObject, GX_TEXMAP0);
    if (contentFlags & TEX_CONTENT_ALPHA_MAP) {
        GXLoadTexObj(&textureObject2, GX_TEXMAP1);
        // The stage reading the alpha map takes alpha from its green channel.
        GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_GREEN);
    }
}

bool Texture::SetTextureAddress(char* image, int x, int y) {
    // Four bytes a texel: with a width of 320, x = 8 and y = 2 give (640 + 8) * 4 = 2592 bytes.
    char* at = image + ((ptrdiff_t)y * width + x) * 4;
    if (GXGetTexObjData(&textureObject) == at) return true;
    GXTexObj& o = textureObject;
    // The object's old size, format and wrap modes are read as arguments before the call rewrites
    // it, so just the address is meant to move.
    GXInitTexObj(&o, at, GXGetTexObjWidth(&o), GXGetTexObjHeight(&o), GXGetTexObjFmt(&o), GXGetTexObjWrapS(&o),
                 GXGetTexObjWrapT(&o), GXGetTexObjMipMap(&o));
    return true;
}

void Texture::SetAllPixels(const TexturePixel* pixels) {
    // Taken from the texture object, so after SetTextureAddress the pixels go to the address set
    // there.
    u8* image = (u8*)GXGetTexObjData(&textureObject);
    int w = GXGetTexObjWidth(&textureObject), h = GXGetTexObjHeight(&textureObject);
    if (!image || !pixels) return;
    // The image holds whole 4 by 4 tiles of 64 bytes, tile rows one after
    // another: A and R of texel k at bytes 2k and 2k + 1, G and B 32 bytes on.
    size_t bytes = (size_t)w * h * 4;
    memset(image, 0, bytes);
    int tilesPerRow = w / 4;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            // In an image 8 wide, the texel at x = 5, y = 6 lies in tile 3, at byte 192, as texel
            // 9. A and R go to bytes 210 and 211, G and B to 242 and 243.
            size_t tile = ((size_t)(y / 4) * tilesPerRow + (size_t)(x / 4)) * 64;
            size_t k = (size_t)((y % 4) * 4 + (x % 4));
            // The last byte written is tile + 33 + 2k, so texels whose tile would run past the
            // buffer are skipped.
            if (tile + 34 + 2 * k > bytes) continue;
            const TexturePixel& p = pixels[(size_t)y * w + x];
            image[tile + 2 * k] = p.a;
            image[tile + 2 * k + 1] = p.r;
            image[tile + 32 + 2 * k] = p.g;
            image[tile + 33 + 2 * k] = p.b;
        }
    }
    // Written back from the cache so the graphics processor sees the new pixels.
    DCStoreRange(image, (u32)bytes);
}

void Texture::CaptureDrawBuffer() {
    u8* image = (u8*)pSystemTexture;
    if (!image) return;
    const GXRenderModeObj* rm = GPGetRenderModeObj();
    u16 W = (u16)gDisplay.displayWidth, H = (u16)gDisplay.displayHeight;
    // At this size the halved copy of a 640 by 480 picture fits the texture exactly, so no scaling
    // pass is needed.
    if (width == 320 && height == 240) {
        // Turns off the display's copy filter, which would otherwise blend neighbouring rows into
        // the texture.
        GXSetCopyFilter(0, nullptr, 0, nullptr);
        GXSetTexCopySrc(0, 0, W, H);
        GXSetTexCopyDst((u16)(W / 2), (u16)(H / 2), GX_TF_RGBA8, 1);
        GXCopyTex(image, 0);
        // Makes later drawing wait until the copy has finished, so it cannot sample a half-written
        // image.
        GXPixModeSync();
    } else {
        int x = 0, y = 0;
        // The scaled picture is drawn in the frame buffer itself, so the strip it will cover is
        // saved first and its place returned in x and y.
        QVMat_QV2_BackupFrameBuffer(640, 128, &x, &y, false, false, false);
        GXSetCopyFilter(0, nullptr, 0, nullptr);
        GXSetTexCopySrc(0, 0, W, H);
        GXSetTexCopyDst((u16)(W / 2), (u16)(H / 2), GX_TF_RGBA8, 1);
        // The picture is copied before the quad is drawn, or the quad would appear in it. This
        // overwrites the shared capture buffer.
        GXCopyTex(QVMat_QV2_Standard_CaptureTextureData, 0);
        GXPixModeSync();
        QVView_Push();
        // The capture as a quad of this texture's size at the strip's place,
        // colour and alpha passed straight through.
        Mtx44 ortho;
        // One unit equals one pixel of the target, with y running downwards from the top.
        C_MTXOrtho(ortho, 0.0f, (f32)height, 0.0f, (f32)width, 0.0f, 1.0f);
        GPSetProjection(ortho, GX_ORTHOGRAPHIC);
        Mtx identity;
        MTXIdentity(identity);
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        GXSetCurrentMtx(GX_PNMTX0);
        GPSetViewport((f32)x, (f32)y, (f32)width, (f32)height, 0.0f, 1.0f);
        GPSetScissor((u32)x, (u32)y, (u32)width, (u32)height);
        GXSetCullMode(GX_CULL_NONE);
        GXSetZMode(0, GX_ALWAYS, 0);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetNumChans(0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXTexObj capture;
        GXInitTexObj(&capture, QVMat_QV2_Standard_CaptureTextureData, (u16)(W / 2), (u16)(H / 2), GX_TF_RGBA8,
                     GX_CLAMP, GX_CLAMP, 0);
        GXLoadTexObj(&capture, GX_TEXMAP0);
        QV_SetVDMode(QV_VD_POS_TEX);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT4, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        // Texture coordinates span 0 to 1 whatever the quad's size, which is what scales the
        // capture to width by height.
        GXBegin(GX_QUADS, GX_VTXFMT4, 4);
        GXPosition3f32(0.0f, 0.0f, 0.0f);
        GXTexCoord2f32(0.0f, 0.0f);
        GXPosition3f32((f32)width, 0.0f, 0.0f);
        GXTexCoord2f32(1.0f, 0.0f);
        GXPosition3f32((f32)width, (f32)height, 0.0f);
        GXTexCoord2f32(1.0f, 1.0f);
        GXPosition3f32(0.0f, (f32)height, 0.0f);
        GXTexCoord2f32(0.0f, 1.0f);
        GXEnd();
        GXSetTexCopySrc((u16)x, (u16)y, (u16)width, (u16)height);
        GXSetTexCopyDst((u16)width, (u16)height, GX_TF_RGBA8, 0);
        // Takes the finished quad at full size and clears the strip behind it; the saved contents
        // are put back further down.
        GXCopyTex(image, 1);
        GXPixModeSync();
        // Viewport, scissor, pixel format, dither, material and view are reset before the saved
        // strip is restored.
        GPSetViewport(0.0f, 0.0f, (f32)W, (f32)H, 0.0f, 1.0f);
        GPSetScissor(0, 0, W, H);
        GXSetPixelFmt((u32)gDisplay.eGXPixelFmt, GX_ZC_LINEAR);
        GXSetDither(gDisplay.bDither);
        QVMaterial_SetMaterial(nullptr);
        QVView_Pop();
        QVMat_QV2_RestoreFrameBuffer();
    }
    // Turns the vertical filter back on for display copies; without a render mode there are no
    // settings to restore.
    if (rm) GXSetCopyFilter(rm->aa, rm->sample_pattern, 1, gVerticalFilter);
    // Rebuilt on both paths because the image now holds RGBA8, whatever the object described
    // before; this also undoes an address set by SetTextureAddress.
    GXInitTexObj(&textureObject, image, (u16)width, (u16)height, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
}
