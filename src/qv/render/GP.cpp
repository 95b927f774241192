/*
 * Starts the graphics processor, video output and the fixed buffers, and closes each drawn frame.
 * GPInit must run first, because it fills the module record gp with the render mode, display
 * buffer and FIFO that the other calls use. GPDoneRender waits for drawing and a retrace, copies
 * the picture to the display buffer and queues draw-sync token 0, which DrawSyncHandler answers by
 * counting the frame. The view setters record their values in gp.view before passing them to GX,
 * and QV_SetVDMode remembers the last preset to skip repeats.
 */
#include "qv/render/GP.h"

#include <cstdlib>
#include <cstring>

#include "platform/DVD.h"
#include "platform/OSCache.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/render/QVVisibilityTest.h"

QVRenderState gRenderState;
MEMHeapHandle gMainHeapHandle = nullptr;
MEMHeapHandle gMem2HeapHandle = nullptr;
u8 gVerticalFilter[7];
bool System_bFrameBufferCopyClear = true;
int gGPFrameCounter = 0;
int gFramesPerSecond = 0;
int gCPUFramesPerSecond = 0;
int gGPUFramesPerSecond = 0;
int gUserGPUFramesPerSecond = 0;
u8* QVMat_QV2_Standard_CaptureTextureData = nullptr;
u8* QVMat_QV2_EffectData = nullptr;
u8* QVMat_QV2_EffectDOFZData = nullptr;
u8* QVMat_QV2_Standard_RestoreTextureData = nullptr;
u8* QVMat_QV2_Standard_RestoreZTextureData = nullptr;

namespace {

const OSTime kTicksPerSecond = 60750000;

// A block of the start-up allocations and the heap it came from (null: the C
// library, when the host runs without the console arenas).
struct Block {
    void* p;
    MEMHeapHandle heap;
};

// What the graphics processor holds after GXInit: an identity orthographic
// projection, a 640 by 480 viewport and scissor.
GPLoadedView DefaultView() {
    GPLoadedView v = {};
    for (int i = 0; i < 4; i++) v.projection[i][i] = 1.0f;
    v.projectionType = GX_ORTHOGRAPHIC;
    const f32 vp[6] = {0, 0, 640, 480, 0, 1};
    memcpy(v.viewport, vp, sizeof vp);
    v.scissor[2] = 640;
    v.scissor[3] = 480;
    return v;
}

struct GPModule {
    GXRenderModeObj* rmode = nullptr;
    u8* pBuffer = nullptr;
    u8* pDefaultFifo = nullptr;
    GXFifoObj* DefaultFifoObj = nullptr;
    // The seven slots match the seven Take calls of one start-up, six in InitMem and one in
    // GPInit; a further Take needs a larger array.
    Block blocks[7] = {};  // the six fixed buffers and the FIFO
    int blockCount = 0;
    bool firstDone = true;
    u32 lastRetrace = 0;
    OSTime frameEndTick = 0;
    OSTime syncTick = 0;      // the draw-sync handler's last tick (token 0)
    OSTime userStartTick = 0; // token 0x202
    int lastVDMode = -1;
    GPLoadedView view = DefaultView();
};

GPModule gp;

// Allocates on a 32-byte boundary and records the block with its heap, so that ReleaseBlocks can
// return it to the same source. aligned_alloc wants a size that is a multiple of the alignment,
// hence the rounding: 33 bytes become 64.
void* Take(MEMHeapHandle heap, u32 bytes) {
    void* p = heap ? MEMAllocFromExpHeapEx(heap, bytes, 32) : aligned_alloc(32, (bytes + 31) & ~31u);
    gp.blocks[gp.blockCount++] = {p, heap};
    return p;
}

// A second start-up (tests) gives the previous blocks back first.
void ReleaseBlocks() {
    for (int i = 0; i < gp.blockCount; i++) {
        Block& b = gp.blocks[i];
        if (!b.p) continue;
        if (b.heap) {
            // A block from a heap that is no longer one of the two host arenas is only forgotten,
            // since freeing it would write into a heap that may be gone.
            if (b.heap == MEMHostArena(1) || b.heap == MEMHostArena(2)) MEMFreeToExpHeap(b.heap, b.p);
        } else {
            free(b.p);
        }
    }
    gp.blockCount = 0;
}

// Per second from a tick difference; a difference of 0 leaves the counter.
void Rate(int* counter, OSTime elapsed) {
    // The division drops the fraction before 1 is added: 2000000 ticks give 30 + 1 = 31. For more
    // than a second the quotient is 0 and the counter reads 1.
    if (elapsed > 0) *counter = (int)(kTicksPerSecond / elapsed) + 1;
}

void InitMem() {
    OSReport("Simulated Mem1 Size = %dMB\nPhysical Mem1 Size = %dMB\nSimulated Mem2 Size = %dMB\nPhysical Mem2 "
             "Size = %dMB\n",
             (int)(OSGetConsoleSimulatedMem1Size() >> 20), (int)(OSGetPhysicalMem1Size() >> 20),
             (int)(OSGetConsoleSimulatedMem2Size() >> 20), (int)(OSGetPhysicalMem2Size() >> 20));
    // The host's arenas are already expanded heaps over the whole of each
    // memory.
    gMainHeapHandle = MEMHostArena(1);
    gMem2HeapHandle = MEMHostArena(2);
    int mem1 = (int)MEMGetTotalFreeSizeForExpHeap(gMainHeapHandle);
    int mem2 = (int)MEMGetTotalFreeSizeForExpHeap(gMem2HeapHandle);
    OSReport("Mem1 Size = %d Bytes, %f MB\nMem2 Size = %d Bytes, %f MB\n", mem1, mem1 / 1048576.0, mem2,
             mem2 / 1048576.0);
    QVMat_QV2_Standard_CaptureTextureData = (u8*)Take(gMem2HeapHandle, QVMAT_CAPTURE_BYTES);
    gp.pBuffer = (u8*)Take(gMem2HeapHandle, QVMAT_DISPLAY_BUFFER_BYTES);
    // These zeros are written through the data cache, while the video and graphics hardware read
    // main memory, so the store must follow the fill. The 0xFF fills below are flushed for the
    // same reason.
    memset(gp.pBuffer, 0, QVMAT_DISPLAY_BUFFER_BYTES);
    DCStoreRange(gp.pBuffer, QVMAT_DISPLAY_BUFFER_BYTES);
    QVMat_QV2_EffectData = (u8*)Take(gMem2HeapHandle, QVMAT_EFFECT_BYTES);
    QVMat_QV2_EffectDOFZData = (u8*)Take(gMem2HeapHandle, QVMAT_EFFECT_DOFZ_BYTES);
    memset(QVMat_QV2_EffectDOFZData, 0xFF, QVMAT_EFFECT_DOFZ_BYTES);
    DCFlushRange(QVMat_QV2_EffectDOFZData, QVMAT_EFFECT_DOFZ_BYTES);
    QVMat_QV2_Standard_RestoreTextureData = (u8*)Take(gMem2HeapHandle, QVMAT_RESTORE_BYTES);
    memset(QVMat_QV2_Standard_RestoreTextureData, 0xFF, QVMAT_RESTORE_BYTES);
    DCFlushRange(QVMat_QV2_Standard_RestoreTextureData, QVMAT_RESTORE_BYTES);
    QVMat_QV2_Standard_RestoreZTextureData = (u8*)Take(gMem2HeapHandle, QVMAT_RESTORE_Z_BYTES);
    memset(QVMat_QV2_Standard_RestoreZTextureData, 0xFF, QVMAT_RESTORE_Z_BYTES);
    DCFlushRange(QVMat_QV2_Standard_RestoreZTextureData, QVMAT_RESTORE_Z_BYTES);
}

// Chooses the video mode and sizes the display copy to it. A mode passed in is taken unchanged:
// the function returns before the copy source, scale and destination calls, so the caller's mode
// must already suit the display buffer.
void InitRenderMode(GXRenderModeObj* mode) {
    if (mode) {
        gp.rmode = mode;
        return;
    }
    bool progressive = SCGetProgressiveMode() == SC_PROGRESSIVE_MODE_ON && VIGetDTVStatus() == 1;
    u32 format = VIGetTvFormat();
    // Done before the switch, so that a PAL console set to 60 Hz gets a 480-line mode and not the
    // 574-line one.
    if (format == VI_PAL && SCGetEuRgb60Mode() == 1) format = VI_EURGB60;
    u16 tvHeight = 480;
    switch (format) {
        case VI_NTSC:
            gp.rmode = progressive ? &GXNtsc480Prog : &GXNtsc480IntDf;
            break;
        case VI_PAL:
            gp.rmode = &GXPal528IntDf;
            tvHeight = 574;
            break;
        case VI_MPAL:
            gp.rmode = progressive ? &GXMpal480Prog : &GXMpal480IntDf;
            break;
        case VI_EURGB60:
            gp.rmode = progressive ? &GXEurgb60Hz480Prog : &GXEurgb60Hz480IntDf;
            break;
        default:
            OSPanic("GPInit.cpp", 447, "GPInit: invalid TV format\n");
    }
    GXRenderModeObj* r = gp.rmode;
    // A 640-pixel picture stretched over 660 video pixels, centred.
    r->fbWidth = 640;
    r->efbHeight = 480;
    r->viWidth = 640 + 20;
    r->viXOrigin = (720 - 640) / 2 - 10;
    GXSetDispCopySrc(0, 0, 640, 480);
    // The scale call returns the number of lines the copy produces, and clearing the low bit keeps
    // it even: 573 becomes 572, and the origin below (574 - 572) / 2 = 1. More than 574 lines
    // would not fit, because 640 pixels of 2 bytes by 574 lines fill exactly the 734720 bytes of
    // the display buffer.
    u32 lines = GXSetDispCopyYScale(GXGetYScaleFactor(480, tvHeight)) & ~1u;
    r->xfbHeight = (u16)lines;
    r->viHeight = (u16)lines;
    GXSetDispCopyDst(640, (u16)lines);
    r->viYOrigin = (u16)((tvHeight - lines) / 2);
}

void InitGX() {
    GXRenderModeObj* r = gp.rmode;
    GPSetViewport(0.0f, 0.0f, 640.0f, (f32)r->efbHeight, 0.0f, 1.0f);
    GPSetScissor(0, 0, 640, r->efbHeight);
    memcpy(gVerticalFilter, r->vfilter, sizeof gVerticalFilter);
    GXSetCopyFilter(r->aa, r->sample_pattern, 1, r->vfilter);
    // Anti-aliasing works only with the 16-bit colour and depth format. Without it the frame
    // buffer has 6 bits a channel, whose visible steps the dithering softens, and 24-bit depth.
    if (r->aa) {
        GXSetPixelFmt(GX_PF_RGB565_Z16, GX_ZC_LINEAR);
    } else {
        GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        GXSetDither(1);
    }
    // The clear comes after the copy, so the first call may carry leftover contents to the display
    // buffer; the second replaces them with the cleared picture.
    GXCopyDisp(gp.pBuffer, 1);
    GXCopyDisp(gp.pBuffer, 1);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetCopyClamp(GX_CLAMP_TOP | GX_CLAMP_BOTTOM);
    GXSetDrawSyncCallback(DrawSyncHandler);
}

struct VDPreset {
    u8 posIndexed;
    u8 normal;  // 0 none, 1 normal, 2 normal, binormal and tangent
    u8 colour;  // 0 none, GX_DIRECT or GX_INDEX16
    u8 texCoords;
    u8 texType;
};

// Indexed by QV_VertexDescriptorMode, so the rows must keep the enum's order: row 9,
// QV_VD_POS_CLR_TEX3, has direct position, direct colour and three direct texture coordinates.
const VDPreset kVDPresets[16] = {
    {0, 0, GX_DIRECT, 1, GX_DIRECT},  {0, 0, GX_DIRECT, 0, 0},          {0, 0, 0, 1, GX_DIRECT},
    {1, 1, GX_INDEX16, 1, GX_INDEX16}, {0, 1, GX_INDEX16, 1, GX_INDEX16}, {0, 0, GX_INDEX16, 1, GX_INDEX16},
    {0, 1, GX_DIRECT, 1, GX_DIRECT},  {0, 1, GX_INDEX16, 1, GX_INDEX16}, {0, 2, GX_INDEX16, 1, GX_INDEX16},
    {0, 0, GX_DIRECT, 3, GX_DIRECT},  {0, 0, GX_INDEX16, 1, GX_INDEX16}, {1, 2, GX_INDEX16, 1, GX_INDEX16},
    {0, 2, GX_INDEX16, 1, GX_INDEX16}, {0, 2, GX_DIRECT, 1, GX_DIRECT},   {0, 2, GX_DIRECT, 1, GX_DIRECT},
    {1, 0, GX_INDEX16, 1, GX_INDEX16},
};

// frac counts the fraction bits of an integer component: with 12, a 16-bit texture coordinate of
// 4096 means 4096 / 4096 = 1.0.
struct VertexAttr {
    u32 attr, count, type;
    u8 frac;
};

// Vertex formats 0, 1, 2, 4 and 5 of the renderer.
struct VertexFormat {
    u32 format;
    VertexAttr attrs[6];
    int n;
};

const VertexFormat kVertexFormats[] = {
    {GX_VTXFMT0,
     {{GX_VA_POS, GX_POS_XYZ, GX_F32, 0},
      {GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0},
      {GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0},
      {GX_VA_TEX0, GX_TEX_ST, GX_S16, 12}},
     4},
    {GX_VTXFMT1,
     {{GX_VA_POS, GX_POS_XYZ, GX_F32, 0},
      {GX_VA_NRM, GX_NRM_XYZ, GX_S16, 14},
      {GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0},
      {GX_VA_TEX0, GX_TEX_ST, GX_S16, 12},
      {GX_VA_TEX1, GX_TEX_ST, GX_F32, 0},
      {GX_VA_TEX2, GX_TEX_ST, GX_F32, 0}},
     6},
    {GX_VTXFMT2,
     {{GX_VA_POS, GX_POS_XYZ, GX_F32, 0},
      {GX_VA_NBT, GX_NRM_NBT, GX_S8, 0},
      {GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0},
      {GX_VA_TEX0, GX_TEX_ST, GX_S16, 12}},
     4},
    {GX_VTXFMT4,
     {{GX_VA_POS, GX_POS_XYZ, GX_F32, 0},
      {GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0},
      {GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0},
      {GX_VA_TEX0, GX_TEX_ST, GX_F32, 0}},
     4},
    {GX_VTXFMT5,
     {{GX_VA_POS, GX_POS_XYZ, GX_F32, 0},
      {GX_VA_NBT, GX_NRM_NBT, GX_S16, 14},
      {GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0},
      {GX_VA_TEX0, GX_TEX_ST, GX_S16, 12}},
     4},
};

}  // namespace

// The order matters: old blocks go back before new ones are taken, the FIFO memory must exist
// before GXInit, and InitRenderMode and InitGX make GX calls that need GXInit done.
void GPInit(GXRenderModeObj* mode) {
    LCEnable();
    DVDInit();
    VIInit();
    ReleaseBlocks();
    InitMem();
    gp.pDefaultFifo = (u8*)Take(gMainHeapHandle, GP_FIFO_BYTES);
    memset(gp.pDefaultFifo, 0, GP_FIFO_BYTES);
    DCFlushRange(gp.pDefaultFifo, GP_FIFO_BYTES);
    gp.DefaultFifoObj = GXInit(gp.pDefaultFifo, GP_FIFO_SIZE);
    // GXInit has reset the processor, so the records of what was last sent start over as well. A
    // stale lastVDMode would make QV_SetVDMode skip descriptors the hardware no longer holds.
    gp.lastVDMode = -1;
    gp.view = DefaultView();
    gp.firstDone = true;
    InitRenderMode(mode);
    VIWaitForRetrace();
    VIConfigure(gp.rmode);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    VIConfigurePan(0, 0, 640, gp.rmode->viHeight);
    InitGX();
    VISetBlack(TRUE);
    VISetNextFrameBuffer(gp.pBuffer);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    VISetBlack(FALSE);
    VIFlush();
    GXDrawDone();
    VIWaitForRetrace();
}

void GPDoneRender() {
    GXSetDrawDone();
    if (gp.firstDone) {
        gp.lastRetrace = VIGetRetraceCount();
        gp.firstDone = false;
    }
    u32 retraces = VIGetRetraceCount() - gp.lastRetrace;
    // Taken before the waits, so it measures the main thread's time since the last frame end
    // without the idle part.
    Rate(&gCPUFramesPerSecond, OSGetTime() - gp.frameEndTick);
    // Locked to 30: a frame done within one field waits for the second.
    if (gQVDefaults.sys.vsync && gQVDefaults.sys.lockTo30 && retraces == 0) VIWaitForRetrace();
    GXWaitDrawDone();
    // The copy overwrites the buffer on show, so it starts just after a retrace, and after
    // GXWaitDrawDone so that the picture is complete.
    VIWaitForRetrace();
    if (!gSystemPowerOff && !gSystemReset) GXCopyDisp(gp.pBuffer, System_bFrameBufferCopyClear ? 1 : 0);
    GXSetDrawSync(0);
    OSTime now = OSGetTime();
    Rate(&gFramesPerSecond, now - gp.frameEndTick);
    gp.frameEndTick = now;
    gp.lastRetrace = VIGetRetraceCount();
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
}

void GPSetProjection(const Mtx44 m, u32 type) {
    memcpy(gp.view.projection, m, sizeof gp.view.projection);
    gp.view.projectionType = type;
    GXSetProjection(m, type);
}

void GPSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ) {
    const f32 v[6] = {left, top, width, height, nearZ, farZ};
    memcpy(gp.view.viewport, v, sizeof v);
    GXSetViewport(left, top, width, height, nearZ, farZ);
}

void GPSetScissor(u32 left, u32 top, u32 width, u32 height) {
    const u32 v[4] = {left, top, width, height};
    memcpy(gp.view.scissor, v, sizeof v);
    GXSetScissor(left, top, width, height);
}

// The reference is to the live record, which the next setter call changes. Code that alters the
// view through the setters must copy the old values first to put them back.
const GPLoadedView& GPGetLoadedView() { return gp.view; }

GXRenderModeObj* GPGetRenderModeObj() { return gp.rmode; }
void* GPGetCurrentBuffer() { return gp.pBuffer; }

// The comparison is with the recorded mode, not the hardware: if descriptors were changed directly
// through GX, asking for the same preset again sends nothing.
QV_VertexDescriptorMode QV_SetVDMode(QV_VertexDescriptorMode mode) {
    if ((int)mode == gp.lastVDMode) return mode;
    gp.lastVDMode = (int)mode;
    GXClearVtxDesc();
    if ((unsigned)mode >= 16) {
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    } else {
        const VDPreset& p = kVDPresets[mode];
        GXSetVtxDesc(GX_VA_POS, p.posIndexed ? GX_INDEX16 : GX_DIRECT);
        if (p.normal) GXSetVtxDesc(p.normal == 2 ? GX_VA_NBT : GX_VA_NRM, GX_DIRECT);
        if (p.colour) GXSetVtxDesc(GX_VA_CLR0, p.colour);
        for (int t = 0; t < p.texCoords; t++) GXSetVtxDesc(GX_VA_TEX0 + t, p.texType);
    }
    GXFlush();
    return mode;
}

void GPSetVertexFormat(u32 format) {
    for (const VertexFormat& f : kVertexFormats) {
        if (f.format != format) continue;
        for (int i = 0; i < f.n; i++)
            GXSetVtxAttrFmt(f.format, f.attrs[i].attr, f.attrs[i].count, f.attrs[i].type, f.attrs[i].frac);
    }
}

// Tokens arrive in the order they were queued, so a pair brackets the work between them: 0 to 1
// gives the processor's rate, 0x202 to 0x203 the user's. GX calls this from an interrupt, so it
// must stay short and must not wait.
void DrawSyncHandler(unsigned short token) {
    OSTime now = OSGetTime();
    if (token == 0) {
        gp.syncTick = now;
        gGPFrameCounter++;
    } else if (token == 1) {
        Rate(&gGPUFramesPerSecond, now - gp.syncTick);
    } else if (token == 0x202) {
        gp.userStartTick = now;
    } else if (token == 0x203) {
        Rate(&gUserGPUFramesPerSecond, now - gp.userStartTick);
    } else if (token >= 0x8000 && token <= 0xA710) {
        // The range is 32768 to 42768, so 10001 tokens belong to the visibility test; tokens
        // outside the cases here are ignored.
        QVVisibilityTest_HandleDrawSync(token);
    }
}
