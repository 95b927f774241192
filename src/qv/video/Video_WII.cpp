// Movie playback over the movie codec.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/GX.h"
#include "platform/OS.h"
#include "platform/OSCache.h"
#include "platform/VI.h"
#include "qv/core/Debug.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/file/File.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/sound/Sound.h"
#include "qv/video/Video.h"

// ReadErrorSteps sets VIDEO_DISC_READ_ERROR as it closes the movie; Video_Update then idles until
// this becomes VIDEO_DISC_BACK and restores VIDEO_DISC_OK once a frame has decoded again.
int Video_BinkDiscErrorState = VIDEO_DISC_OK;

namespace {

// The module's own state: the one movie that plays at a time.
struct VideoState {
    Video currentVideo;
    // Frame to reopen at after a read error; with -1 Video_Update would start at frame 1.
    int resumeFrame = -1;
    int drawBlackFrames = 0;
    char path[VIDEO_PATH_SIZE];
};
VideoState sVideo;

// Index order of fb.textures and of the arrays in CreateBinkTextures. Memory order within a frame
// set differs: Y, A, cR, cB.
enum { PLANE_Y, PLANE_CR, PLANE_CB, PLANE_A };

// ---- neighbours ------------------------------------------------------------

// Length of a disc file, 0 when missing.
int DiscFileLength(const char* path) { return File_Length(path); }

// The game's video volume, 0 to 127.
int GameVideoVolume() { return GetVideoVolume(); }

// The display's refresh rate in Hz.
float DisplayRefreshRate() { return gDisplay.refreshHz; }

void WaitRetrace() { VIWaitForRetrace(); }

// Creates the movie texture and its material, owned by the record.
void CreateMovieMaterial(Video* v, const char* name) {
    // The size comes from the open movie, so v->bink must not be null here.
    v->texture = Texture::CreateMpegTarget(name, nullptr, (int)v->bink->Width, (int)v->bink->Height);
    v->material = QVMaterial_Create(name);
    if (v->texture) {
        v->texture->Destroy();  // the material holds it now
        if (!v->material) v->texture = nullptr;  // without one it is gone
    }
    v->ownsMaterial = true;
    if (v->material) {
        QVMaterial_SetParameter(v->material, (QVMaterialParameter)1, 1);
        QVMaterial_SetParameter(v->material, (QVMaterialParameter)2, 1);
    }
}

// The texture pointer is only cleared: CreateMovieMaterial already gave up its own hold, so
// destroying the texture here would release it twice.
void DestroyMovieMaterial(Video* v) {
    if (v->material) QVMaterial_Destroy(v->material);
    v->material = nullptr;
    v->texture = nullptr;
    v->ownsMaterial = false;
}

// Hands the texture the codec's movie and frame buffers (null: none), which
// its colour conversion (ConfigureTevBink) draws from.
void SetTextureMovie(Video* v, HBINK bink) {
    if (!v->texture) return;
    v->texture->pBink = bink;
    v->texture->pBinkFrameBuffers = bink ? &v->fb : nullptr;
}

// Draws the current frame as a screen quad with the movie material.
void DrawMovieQuad(Video* v, float x0, float y0, float x1, float y1, float z) {
    QVMaterial_SetMaterial(v->material);
    QVView_Push();
    QVView_SetOrtho(nullptr);
    QVPrimitive(4, 0);
    QVBegin(4);
    QVSetColorV(QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    QVSetTexCoord1F(0.0f, 0.0f);
    QVSetPositionF(x0, y0, z);
    QVSetTexCoord1F(1.0f, 0.0f);
    QVSetPositionF(x1, y0, z);
    QVSetTexCoord1F(0.0f, 1.0f);
    QVSetPositionF(x0, y1, z);
    QVSetTexCoord1F(1.0f, 1.0f);
    QVSetPositionF(x1, y1, z);
    QVEnd();
    QVEndPrimitive();
    QVView_Pop();
}

// Resets every colour stage's constant selections and swap modes to 0,
// undoing the movie's colour conversion.
void ResetColourStages() {
    for (u32 stage = GX_TEVSTAGE0; stage < GX_MAX_TEVSTAGE; stage++) {
        GXSetTevKColorSel(stage, GX_TEV_KCSEL_1);
        GXSetTevKAlphaSel(stage, GX_TEV_KASEL_1);
        GXSetTevSwapMode(stage, GX_TEV_SWAP0, GX_TEV_SWAP0);
    }
}

// ---- memory --------------------------------------------------------------

void* BinkAlloc(u32 bytes) { return QVH_TALLOC((int)bytes, __FILE__, __LINE__, true); }

void BinkFree(void* p) {
    if (!p) return;
    if (QVHeap::Current())
        QVHeap::Main()->TFree(p, __FILE__, __LINE__);
    else
        QVH_FREE(p, __FILE__, __LINE__);
}

u32 Round128(u32 v) { return (v + 127) & ~127u; }

// Texels across for an offset texture: one per 8-byte column, rounded up to a whole tile of 4,
// then to a power of two, which GX_REPEAT needs. A 640-byte plane has 80 columns and gets 128.
u32 OffsetTextureWidth(u32 planeWidth) {
    u32 w = (planeWidth / 8 + 3) & ~3u;
    u32 p = 1;
    while (p < w) p <<= 1;
    return p;
}

// A plane's texture: 8-bit intensity, clamped, nearest filtering.
void InitPlaneTexture(VideoPlaneTexture* p, u8* data, u32 pitch, u32 height) {
    p->data = data;
    p->width = pitch;
    p->height = height;
    GXInitTexObj(&p->obj, data, (u16)pitch, (u16)height, GX_TF_I8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjLOD(&p->obj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, 0, 0, GX_ANISO_1);
}

// The offset texture of a plane `planeWidth` bytes wide: `width` by 4 texels
// of two 8-bit channels in the console's tiles of 4 by 4, repeating, nearest
// filtering. The codec writes a plane row after row while the plane's
// texture reads it in tiles of 8 by 4 bytes: texel (c, r) holds the move, in
// tiles across and rows down, from the tile column c and row r (mod 4) where
// a row's bytes are read to where the tiles hold them.
void MakeOffsetTexture(VideoPlaneTexture* p, u8* data, u32 width, u32 planeWidth) {
    const u32 n = planeWidth / 8;
    for (u32 r = 0; r < 4; r++) {
        for (u32 c = 0; c < width; c++) {
            // 128 means no move; columns beyond the plane's width keep it.
            u8 first = 128, second = 128;
            if (c < n) {
                // g numbers the 8-byte pieces of four rows in the order the codec writes them; the
                // tiles hold piece g in column g / 4, row g % 4. With n = 8, c = 2, r = 1, g is
                // 10: column 2, row 2, so the move is 0 across and 1 down, stored as 128 and 129.
                const u32 g = r * n + c;
                first = (u8)((int)(g / 4) - (int)c + 128);
                second = (u8)((int)(g % 4) - (int)r + 128);
            }
            // A tile is 32 bytes, 4 by 4 texels of 2 bytes: c = 6, r = 1 lands in tile 1 at 32 +
            // (4 + 2) * 2 = 44.
            u8* texel = data + (size_t)(c / 4) * 32 + (size_t)(r * 4 + c % 4) * 2;
            texel[0] = first;
            texel[1] = second;
        }
    }
    // The graphics chip reads main memory, not the CPU cache, so the texels must be written back
    // before use.
    DCFlushRange(data, width * 8);
    p->data = data;
    p->width = width;
    p->height = 4;
    GXInitTexObj(&p->obj, data, (u16)width, 4, GX_TF_IA8, GX_REPEAT, GX_REPEAT, 0);
    GXInitTexObjLOD(&p->obj, GX_NEAR, GX_NEAR, 0.0f, 0.0f, 0.0f, 0, 0, GX_ANISO_1);
}

// Frees the block as allocated, not the aligned address inside it, and clears the texture records
// that point into it. Calling it with nothing allocated is harmless.
void FreePlanes(Video* v) {
    if (v->fb.block) {
        QVH_FREE(v->fb.block, __FILE__, __LINE__);
        v->fb.block = nullptr;
    }
    memset(v->fb.textures, 0, sizeof v->fb.textures);
    memset(v->fb.offsetTextures, 0, sizeof v->fb.offsetTextures);
}

// Lays out and allocates the planes of every frame set.
bool CreateBinkTextures(Video* v) {
    BINKFRAMEBUFFERS& fb = v->fb.bink;
    // Frame set 0 decides for all sets which planes exist; an absent plane takes no space.
    const BINKFRAMEPLANESET& first = fb.Frames[0];
    bool present[4] = {first.YPlane.Allocate != 0, first.cRPlane.Allocate != 0, first.cBPlane.Allocate != 0,
                       first.APlane.Allocate != 0};
    u32 lumaPitch = fb.YABufferWidth, chromaPitch = fb.cRcBBufferWidth;
    // A plane's pitch becomes its texture width, and GX textures are at most 1024 texels wide.
    if (lumaPitch > VIDEO_MAX_LUMA_PITCH) return false;
    u32 ySize = present[PLANE_Y] ? Round128(lumaPitch * fb.YABufferHeight) : 0;
    u32 aSize = present[PLANE_A] ? Round128(lumaPitch * fb.YABufferHeight) : 0;
    u32 crSize = present[PLANE_CR] ? Round128(chromaPitch * fb.cRcBBufferHeight) : 0;
    u32 cbSize = present[PLANE_CB] ? Round128(chromaPitch * fb.cRcBBufferHeight) : 0;
    u32 offsets[4] = {0, ySize + aSize, ySize + aSize + crSize, ySize};  // Y, cR, cB, A
    // With luma 640 by 448, chroma 320 by 224 and no alpha, Y takes 286720 bytes, cB starts at
    // 358400 and a set is 430080. Two sets and offset textures of 1024 and 512 bytes need 861696;
    // the 127 added below leave room to align the start.
    u32 setSize = ySize + aSize + crSize + cbSize;
    u32 offW[2] = {OffsetTextureWidth(fb.YABufferWidth), OffsetTextureWidth(fb.cRcBBufferWidth)};
    u32 offSize = Round128(offW[0] * 8) + Round128(offW[1] * 8);
    int sets = fb.TotalFrames < BINKFRAMEBUFFERS_MAX ? fb.TotalFrames : BINKFRAMEBUFFERS_MAX;
    if (sets < 1) return false;

    FreePlanes(v);
    QVHeap::ActivateTempMemOverride();
    void* block = QVH_ALLOC((int)(setSize * (u32)sets + offSize + 127), __FILE__, __LINE__);
    // Switched off before the null check, so a failed allocation does not leave the override on.
    QVHeap::DeactivateTempMemOverride();
    if (!block) return false;
    v->fb.block = block;
    v->fb.frameSetSize = setSize;
    u8* base = (u8*)(((uintptr_t)block + 127) & ~(uintptr_t)127);
    for (int s = 0; s < sets; s++) {
        BINKPLANE* planes[4] = {&fb.Frames[s].YPlane, &fb.Frames[s].cRPlane, &fb.Frames[s].cBPlane,
                                &fb.Frames[s].APlane};
        for (int k = 0; k < 4; k++) {
            if (!present[k]) continue;
            bool luma = k == PLANE_Y || k == PLANE_A;
            planes[k]->Buffer = base + (u32)s * setSize + offsets[k];
            planes[k]->BufferPitch = luma ? lumaPitch : chromaPitch;
            InitPlaneTexture(&v->fb.textures[s][k], (u8*)planes[k]->Buffer, planes[k]->BufferPitch,
                             luma ? fb.YABufferHeight : fb.cRcBBufferHeight);
        }
    }
    u8* off = base + (u32)sets * setSize;
    MakeOffsetTexture(&v->fb.offsetTextures[0], off, offW[0], lumaPitch);
    MakeOffsetTexture(&v->fb.offsetTextures[1], off + Round128(offW[0] * 8), offW[1], chromaPitch);
    return true;
}

// Runs at opening and before a due frame is decoded, so a changed game volume is picked up during
// play.
void SetVolume(Video* v) {
    if (v->bink) BinkSetVolume(v->bink, v->track, Video_KitVolume(GameVideoVolume()));
}

// After a failed read: close the movie and remember where it was.
void ReadErrorSteps(Video* v) {
    Video_BinkDiscErrorState = VIDEO_DISC_READ_ERROR;
    // FrameNum has to be read before BinkClose releases the movie.
    sVideo.resumeFrame = v->bink ? (int)v->bink->FrameNum : sVideo.resumeFrame;
    FreePlanes(v);
    if (v->bink) BinkClose(v->bink);
    v->bink = nullptr;
    SetTextureMovie(v, nullptr);
    sVideo.drawBlackFrames = 3;
}

// True when a read error has just closed the movie. v->bink is then null, and callers must stop
// using any copy of the handle.
bool ReadErrorCheck(Video* v) {
    if (v->bink && v->bink->ReadError) {
        ReadErrorSteps(v);
        return true;
    }
    return false;
}

// Opens the movie at sVideo.path and sets up its planes; null on failure.
HBINK OpenMovie(Video* v, u32 flags) {
    // The track choice applies to the next BinkOpen, so it comes first.
    BinkSetSoundTrack(1, &v->track);
    HBINK bink = BinkOpen(sVideo.path, flags);
    if (!bink) return nullptr;
    v->bink = bink;
    // BINKNOFRAMEBUFFERS leaves frame memory to us: ask for the sizes, fill in the plane
    // addresses, then register them, all before the first BinkDoFrame.
    BinkGetFrameBuffersInfo(bink, &v->fb.bink);
    if (!CreateBinkTextures(v)) {
        OSReport("Video: %s cannot be shown (%u bytes a row)\n", sVideo.path, v->fb.bink.YABufferWidth);
        BinkClose(bink);
        v->bink = nullptr;
        return nullptr;
    }
    BinkRegisterFrameBuffers(bink, &v->fb.bink);
    SetVolume(v);
    return bink;
}

}  // namespace

int Video_GetDiscErrorState() { return Video_BinkDiscErrorState; }
void Video_SetDiscErrorState(int state) { Video_BinkDiscErrorState = state; }

// Linear: 0 gives 0, 64 gives 16513 and 127 gives 32768.
s32 Video_KitVolume(int videoVolume) { return (s32)(32768.0f * ((float)videoVolume / 127.0f)); }
const char* Video_GetPath() { return sVideo.path; }
int Video_GetBlackFramesToDraw() { return sVideo.drawBlackFrames; }

void Video_InitModule() {
    memset(&sVideo.currentVideo, 0, sizeof sVideo.currentVideo);
    // The allocators and the sound system must be set before the first BinkOpen.
    BinkSetMemory(BinkAlloc, BinkFree);
    BinkSetSoundSystem(BinkOpenAX, 0);
    Video_BinkDiscErrorState = VIDEO_DISC_OK;
    sVideo.resumeFrame = -1;
    sVideo.drawBlackFrames = 0;
}

void Video_DeinitModule() { sVideo.currentVideo.playing = false; }

// Returns the one shared record, or null on failure. A movie still playing is destroyed first, so
// a pointer kept from it now refers to the new movie.
Video* Video_CreateStreaming(const char* name, bool, int track, void*, int) {
    Video* v = &sVideo.currentVideo;
    if (v->playing) Video_Destroy(v, nullptr);
    int n = snprintf(sVideo.path, sizeof sVideo.path, "video/%s.bik", name ? name : "");
    // snprintf returns the length it wanted, so a result of 256 or more means the path was cut
    // short.
    if (n < 0 || n >= (int)sizeof sVideo.path) {
        OSReport("Video: movie name too long\n");
        sVideo.path[0] = 0;
        return nullptr;
    }
    if (char* p = strstr(sVideo.path, "_50")) {
        // A missing "_50" movie falls back to its "_60" name: "video/a_50.bik" becomes
        // "video/a_60.bik".
        if (DiscFileLength(sVideo.path) == 0) p[1] = '6';
    }
    v->track = (u32)track;
    Video_BinkDiscErrorState = VIDEO_DISC_OK;
    sVideo.resumeFrame = -1;

    bool opened = false;
    // Each failed attempt waits for a retrace; 180 waits are about 3 seconds at 60 Hz.
    for (int attempt = 0; attempt < VIDEO_OPEN_ATTEMPTS && !opened; attempt++) {
        if (!OpenMovie(v, BINKFROMMEMORY | BINKSNDTRACK | BINKNOFRAMEBUFFERS)) {
            WaitRetrace();
            continue;
        }
        // The first frame is decoded here so that a read error counts as a failed attempt and the
        // first draw has a picture.
        BinkDoFrame(v->bink);
        if (ReadErrorCheck(v)) {
            WaitRetrace();
            continue;
        }
        opened = true;
    }
    if (!opened) {
        OSReport("Video: cannot open %s\n", sVideo.path);
        Video_BinkDiscErrorState = VIDEO_DISC_OK;
        sVideo.drawBlackFrames = 0;
        return nullptr;
    }
    // An earlier attempt may have gone through ReadErrorSteps, leaving an error state and three
    // black frames.
    Video_BinkDiscErrorState = VIDEO_DISC_OK;
    sVideo.drawBlackFrames = 0;
    v->playing = true;
    QVHeap::ActivateTempMemOverride();
    CreateMovieMaterial(v, name);
    QVHeap::DeactivateTempMemOverride();
    // Comes after CreateMovieMaterial, which makes the texture; with no texture it does nothing.
    SetTextureMovie(v, v->bink);
    return v;
}

// Returns true while the movie should go on, including while it waits for the disc, and false when
// it is over, not playing or cannot be reopened.
bool Video_Update(Video* v) {
    if (!v || !v->playing) return false;
    if (!v->bink) {
        if (Video_BinkDiscErrorState != VIDEO_DISC_BACK) return true;  // waiting for the disc
        if (!OpenMovie(v, BINKSNDTRACK | BINKNOFRAMEBUFFERS)) return false;
        BinkGoto(v->bink, (u32)(sVideo.resumeFrame > 0 ? sVideo.resumeFrame : 1), 0);
        if (ReadErrorCheck(v)) return true;
        BinkDoFrame(v->bink);
        if (ReadErrorCheck(v)) return true;
        // Reached only after a frame has decoded; a read error above sets the error state again
        // and the wait starts over.
        Video_BinkDiscErrorState = VIDEO_DISC_OK;
        SetTextureMovie(v, v->bink);
        return true;
    }
    HBINK b = v->bink;
    // Not yet time for the next frame: keep the current one and report only whether it is the
    // last.
    if (BinkWait(b)) return b->FrameNum != b->Frames;
    SetVolume(v);
    BinkDoFrame(b);
    if (ReadErrorCheck(v)) return true;
    // The last frame is decoded but not stepped past, so it remains the current one.
    if (b->FrameNum == b->Frames) return false;
    // Below 55 Hz one frame in six is decoded without being shown: frame 5 gives way to 6, frame
    // 11 to 12. Six movie frames then fit in five updates, as 60 frames a second on a 50 Hz
    // display require.
    if (DisplayRefreshRate() < 55.0f && b->FrameNum % 6 == 5) {
        BinkNextFrame(b);
        if (ReadErrorCheck(v)) return true;
        BinkDoFrame(b);
        if (ReadErrorCheck(v)) return true;
    }
    // Skipped frames are still decoded, because later frames build on them.
    while (BinkShouldSkip(b)) {
        BinkNextFrame(b);
        if (ReadErrorCheck(v)) return true;
        BinkDoFrame(b);
        if (ReadErrorCheck(v)) return true;
    }
    BinkNextFrame(b);
    // The result is not needed: after an error v->bink is null and the next call waits for the
    // disc.
    ReadErrorCheck(v);
    return true;
}

void Video_Draw(Video* v, float x0, float y0, float x1, float y1, float z) {
    if (v) {
        if (sVideo.drawBlackFrames > 0) {
            sVideo.drawBlackFrames--;
        } else if (v->playing && v->bink) {
            DrawMovieQuad(v, x0, y0, x1, y1, z);
        }
    }
    // Runs even when no quad was drawn, so later drawing can rely on the reset stages.
    ResetColourStages();
}

void Video_Destroy(Video* v, int*) {
    if (!v || !v->playing) return;
    FreePlanes(v);
    if (v->bink) BinkClose(v->bink);
    v->bink = nullptr;
    // The texture must let go of the closed movie before DestroyMovieMaterial clears v->texture.
    SetTextureMovie(v, nullptr);
    if (v->ownsMaterial) DestroyMovieMaterial(v);
    v->playing = false;
}

void Video_Pause(bool pause) {
    if (sVideo.currentVideo.playing && sVideo.currentVideo.bink) BinkPause(sVideo.currentVideo.bink, pause ? 1 : 0);
}

float Video_GetRemainingTime(Video* v) {
    if (!v || !v->bink || v->bink->FrameRate == 0) return 0.0f;
    HBINK b = v->bink;
    // FrameRate / FrameRateDiv is frames per second: at frame 300 of 900 with 30000 / 1001, 600
    // frames at 29.97 leave about 20.02 seconds.
    return (float)((double)((s64)b->Frames - (s64)b->FrameNum) /
                   ((double)b->FrameRate / (double)b->FrameRateDiv));
}

// Frames count from 1, so 0 means no open movie.
int Video_GetCurrentFrame(Video* v) { return v && v->bink ? (int)v->bink->FrameNum : 0; }

void VideMute(bool mute) {
    Video* v = &sVideo.currentVideo;
    if (v->playing && v->bink) BinkSetVolume(v->bink, v->track, mute ? 0 : Video_KitVolume(GameVideoVolume()));
}
