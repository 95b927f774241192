#pragma once
// The graphics back end under the renderer: start-up of the graphics
// processor, video and the console heaps, the fixed frame-sized buffers, the
// end of each frame with its frame-rate counters, and the vertex-layout
// presets.
#include "platform/GX.h"
#include "platform/MEM.h"
#include "platform/OS.h"

struct QVMaterial;

// The renderer's current-state record. Its first word holds the override
// material (null: none), which replaces every model material of its type
// while set; a host pointer does not fit that word, so it has a field of its
// own and words[0] stays unused. words[k] is the record's 32-bit word k
// (word 1: the debug display value).
struct QVRenderState {
    QVMaterial* pOverrideMaterial;
    s32 words[32];
};
extern QVRenderState gRenderState;

// Expanded heaps over the whole MEM1 and MEM2 arenas.
extern MEMHeapHandle gMainHeapHandle;
extern MEMHeapHandle gMem2HeapHandle;

// The render mode's seven vertical copy-filter taps, kept so that code which
// changes the copy filter can put it back.
extern u8 gVerticalFilter[7];

// True: the frame end's display copy also clears the embedded frame buffer.
extern bool System_bFrameBufferCopyClear;

// Frame counters: frames the processor finished, and frames per second of the
// whole frame, of the main thread, of the processor and of a measurement
// between draw-sync tokens 0x202 and 0x203.
extern int gGPFrameCounter;
extern int gFramesPerSecond;
extern int gCPUFramesPerSecond;
extern int gGPUFramesPerSecond;
extern int gUserGPUFramesPerSecond;

// The fixed buffers, 32-byte aligned, taken once at start-up from MEM2.
#define QVMAT_CAPTURE_BYTES 307200u      // half-size RGBA8 capture
#define QVMAT_DISPLAY_BUFFER_BYTES 734720u  // 640 by 574 YUV display frame
#define QVMAT_EFFECT_BYTES 403200u       // 320x240, 160x120 and 80x60 RGBA8 images
#define QVMAT_EFFECT_DOFZ_BYTES 307200u  // 320 by 240 depth capture
#define QVMAT_RESTORE_BYTES 327680u      // frame-buffer backup
#define QVMAT_RESTORE_Z_BYTES 327680u    // depth backup
#define GP_FIFO_BYTES 0x100020u          // one megabyte and 32 from MEM1
#define GP_FIFO_SIZE 0x100000u           // the part handed to the processor
extern u8* QVMat_QV2_Standard_CaptureTextureData;
extern u8* QVMat_QV2_EffectData;
extern u8* QVMat_QV2_EffectDOFZData;
extern u8* QVMat_QV2_Standard_RestoreTextureData;
extern u8* QVMat_QV2_Standard_RestoreZTextureData;

// Vertex-layout presets: position always, "I" 16-bit indices into arrays,
// otherwise values in the stream.
enum QV_VertexDescriptorMode {
    QV_VD_POS_CLR_TEX = 0,
    QV_VD_POS_CLR = 1,
    QV_VD_POS_TEX = 2,
    QV_VD_IPOS_NRM_ICLR_ITEX = 3,
    QV_VD_POS_NRM_ICLR_ITEX = 4,
    QV_VD_POS_ICLR_ITEX = 5,
    QV_VD_POS_NRM_CLR_TEX = 6,
    QV_VD_POS_NRM_ICLR_ITEX_B = 7,
    QV_VD_POS_NBT_ICLR_ITEX = 8,
    QV_VD_POS_CLR_TEX3 = 9,
    QV_VD_POS_ICLR_ITEX_B = 10,
    QV_VD_IPOS_NBT_ICLR_ITEX = 11,
    QV_VD_POS_NBT_ICLR_ITEX_B = 12,
    QV_VD_POS_NBT_CLR_TEX = 13,
    QV_VD_POS_NBT_CLR_TEX_B = 14,
    QV_VD_IPOS_ICLR_ITEX = 15,
};

// Start-up; null chooses the render mode from the console's settings. An
// unknown TV format stops the console.
void GPInit(GXRenderModeObj* mode);
// Ends the frame that was drawn: waits for drawing and the retrace, copies the
// picture to the display buffer and updates the frame-rate counters.
void GPDoneRender();
GXRenderModeObj* GPGetRenderModeObj();
// The display buffer the video interface shows.
void* GPGetCurrentBuffer();
// Sets a vertex-layout preset unless it is the one sent last; returns it.
QV_VertexDescriptorMode QV_SetVDMode(QV_VertexDescriptorMode mode);
// Loads one of the renderer's vertex formats (0, 1, 2, 4 and 5) as start-up
// sets it; other formats are left alone. Start-up loads them all; code that
// lets foreign code change them loads them again.
void GPSetVertexFormat(u32 format);
// The graphics processor's draw-sync callback.
void DrawSyncHandler(unsigned short token);

// The projection, viewport and scissor the renderer last loaded, kept in this
// module's record so that code which changes them for a moment (the
// frame-buffer restore, the shadow tint) can put them back. The renderer
// loads them through the three calls below, which pass them on to GX.
struct GPLoadedView {
    Mtx44 projection;
    u32 projectionType;
    f32 viewport[6];  // left, top, width, height, near, far
    u32 scissor[4];   // left, top, width, height
};
void GPSetProjection(const Mtx44 m, u32 type);
void GPSetViewport(f32 left, f32 top, f32 width, f32 height, f32 nearZ, f32 farZ);
void GPSetScissor(u32 left, u32 top, u32 width, u32 height);
const GPLoadedView& GPGetLoadedView();

