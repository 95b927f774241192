#include "platform/Bink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/DVD.h"
#include "platform/OS.h"

struct BINKHost {
    DVDFileInfo file{};
    bool open = false;
    bool alpha = false;
    u32 chromaWidth = 0, chromaHeight = 0;
    u32 frameBytes = 0;
    u32 firstFrame = 0;
    u32 soundRate = 0, soundChannels = 0, soundBytes = 0;
    BINKFRAMEBUFFERS fb{};
    BINKFRAMEBUFFERS* userFb = nullptr;  // told which set holds the current frame
    bool registered = false;
    u32 nextSet = 0;
    OSTime start = 0;
    bool paused = false;
    OSTime pausedAt = 0;
    s32 volume = 32768;
    u8* window = nullptr;  // 32-byte aligned read buffer
    u32 windowSize = 0;
};

namespace {

BINKMEMALLOC sAlloc = nullptr;
BINKMEMFREE sFree = nullptr;
int sOpenCount = 0;

u32 GetLE32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
u16 GetLE16(const u8* p) { return (u16)(p[0] | p[1] << 8); }

OSTime FrameTime(const BINK* b, u32 frame) {
    if (frame < 1) frame = 1;
    return b->host->start + (OSTime)((double)(frame - 1) * b->FrameRateDiv * OS_TIMER_CLOCK / b->FrameRate);
}

OSTime Now(const BINK* b) { return b->host->paused ? b->host->pausedAt : OSGetTime(); }

// Reads [offset, offset + size) of the movie file through the drive, which
// moves aligned 32-byte units; returns where the bytes landed, or null.
const u8* ReadSpan(BINKHost* h, u64 offset, u32 size) {
    if (DVDGetDriveStatus() != DVD_STATE_END) return nullptr;
    u64 start = offset & ~(u64)31;
    u64 end = (offset + size + 31) & ~(u64)31;
    u32 length = (u32)(end - start);
    if (length > h->windowSize) {
        free(h->window);
        h->window = (u8*)aligned_alloc(32, length);
        h->windowSize = h->window ? length : 0;
        if (!h->window) return nullptr;
    }
    if (DVDReadPrio(&h->file, h->window, (s32)length, (s32)start, 2) < (s32)(offset + size - start)) return nullptr;
    return h->window + (offset - start);
}

// Copies one plane into a registered buffer.
void CopyPlane(const u8* src, u32 width, u32 height, const BINKPLANE& plane) {
    if (!plane.Allocate || !plane.Buffer) return;
    u32 n = plane.BufferPitch < width ? plane.BufferPitch : width;
    for (u32 y = 0; y < height; y++) memcpy((u8*)plane.Buffer + (size_t)y * plane.BufferPitch, src + (size_t)y * width, n);
}

}  // namespace

void BinkSetMemory(BINKMEMALLOC alloc, BINKMEMFREE free) {
    sAlloc = alloc;
    sFree = free;
}

s32 BinkOpenAX(u32) { return 1; }
s32 BinkSetSoundSystem(BINKSNDSYSOPEN open, u32 param) { return open ? open(param) : 0; }
void BinkSetSoundTrack(u32, u32*) {}

HBINK BinkOpen(const char* path, u32 flags) {
    sOpenCount++;
    BINKHost probe;
    if (!path || !DVDOpen(path, &probe.file)) return nullptr;
    u64 fileSize = probe.file.length;
    const u8* hd = fileSize >= BINK_HEADER_SIZE ? ReadSpan(&probe, 0, BINK_HEADER_SIZE) : nullptr;
    bool ok = hd && memcmp(hd, "QMOV", 4) == 0 && GetLE32(hd + 4) == 1;
    u32 w = 0, hgt = 0, frames = 0, rate = 0, div = 0, fl = 0, sRate = 0, sCh = 0, sOff = 0, sBytes = 0, first = 0;
    if (ok) {
        w = GetLE16(hd + 8), hgt = GetLE16(hd + 10), frames = GetLE32(hd + 12), rate = GetLE32(hd + 16);
        div = GetLE32(hd + 20), fl = GetLE32(hd + 24), sRate = GetLE32(hd + 28), sCh = GetLE32(hd + 32);
        sOff = GetLE32(hd + 36), sBytes = GetLE32(hd + 40), first = GetLE32(hd + 44);
    }
    ok = ok && w >= 1 && hgt >= 1 && w <= BINK_MAX_SIDE && hgt <= BINK_MAX_SIDE && frames >= 1 && rate >= 1 &&
         div >= 1 && (u64)rate <= (u64)div * 1000 && first >= BINK_HEADER_SIZE;
    u32 cw = (w + 1) / 2, ch = (hgt + 1) / 2;
    u32 frameBytes = w * hgt + 2 * cw * ch + ((fl & 1) ? w * hgt : 0);
    ok = ok && (u64)first + (u64)frames * frameBytes <= fileSize;
    if (ok && sRate) ok = sCh >= 1 && sCh <= 2 && (u64)sOff + sBytes <= fileSize;
    if (!ok) {
        if (hd) OSReport("movie %s is damaged\n", path);
        DVDClose(&probe.file);
        free(probe.window);
        return nullptr;
    }
    void* mem = sAlloc ? sAlloc(sizeof(BINK)) : malloc(sizeof(BINK));
    if (!mem) {
        DVDClose(&probe.file);
        free(probe.window);
        return nullptr;
    }
    BINK* b = new (mem) BINK{};
    b->host = new BINKHost;
    b->Width = w;
    b->Height = hgt;
    b->Frames = frames;
    b->FrameNum = 1;
    b->FrameRate = rate;
    b->FrameRateDiv = div;
    BINKHost* h = b->host;
    h->file = probe.file;
    h->open = true;
    h->window = probe.window;
    h->windowSize = probe.windowSize;
    h->alpha = (fl & 1) != 0;
    h->chromaWidth = cw;
    h->chromaHeight = ch;
    h->frameBytes = frameBytes;
    h->firstFrame = first;
    h->soundRate = sRate;
    h->soundChannels = sCh;
    h->soundBytes = sRate ? sBytes : 0;
    h->start = OSGetTime();
    return b;
}

void BinkClose(HBINK b) {
    if (!b) return;
    if (b->host->open) DVDClose(&b->host->file);
    free(b->host->window);
    delete b->host;
    b->~BINK();
    if (sAlloc && sFree)
        sFree(b);
    else if (!sAlloc)
        free(b);
}

void BinkGetFrameBuffersInfo(HBINK b, BINKFRAMEBUFFERS* fb) {
    memset(fb, 0, sizeof *fb);
    if (!b) return;
    fb->TotalFrames = BINKFRAMEBUFFERS_MAX;
    fb->YABufferWidth = b->Width;
    fb->YABufferHeight = b->Height;
    fb->cRcBBufferWidth = b->host->chromaWidth;
    fb->cRcBBufferHeight = b->host->chromaHeight;
    for (int i = 0; i < BINKFRAMEBUFFERS_MAX; i++) {
        fb->Frames[i].YPlane.Allocate = 1;
        fb->Frames[i].cRPlane.Allocate = 1;
        fb->Frames[i].cBPlane.Allocate = 1;
        fb->Frames[i].APlane.Allocate = b->host->alpha ? 1 : 0;
    }
}

void BinkRegisterFrameBuffers(HBINK b, BINKFRAMEBUFFERS* fb) {
    if (!b || !fb) return;
    b->host->fb = *fb;
    b->host->userFb = fb;
    b->host->registered = true;
    b->host->nextSet = 0;
}

s32 BinkDoFrame(HBINK b) {
    if (!b) return 0;
    BINKHost* h = b->host;
    const u8* frame = ReadSpan(h, h->firstFrame + (u64)(b->FrameNum - 1) * h->frameBytes, h->frameBytes);
    if (!frame) {
        b->ReadError = 1;
        return 0;
    }
    if (!h->registered || h->fb.TotalFrames < 1) return 1;
    u32 set = h->nextSet % (u32)h->fb.TotalFrames;
    const BINKFRAMEPLANESET& planes = h->fb.Frames[set];
    size_t ySize = (size_t)b->Width * b->Height, cSize = (size_t)h->chromaWidth * h->chromaHeight;
    CopyPlane(frame, b->Width, b->Height, planes.YPlane);
    CopyPlane(frame + ySize, h->chromaWidth, h->chromaHeight, planes.cRPlane);
    CopyPlane(frame + ySize + cSize, h->chromaWidth, h->chromaHeight, planes.cBPlane);
    if (h->alpha) CopyPlane(frame + ySize + 2 * cSize, b->Width, b->Height, planes.APlane);
    h->fb.FrameNum = set;
    if (h->userFb) h->userFb->FrameNum = set;
    h->nextSet = set + 1;
    return 1;
}

void BinkNextFrame(HBINK b) {
    if (b && b->FrameNum < b->Frames) b->FrameNum++;
}

s32 BinkWait(HBINK b) {
    if (!b) return 0;
    if (b->host->paused) return 1;
    return OSGetTime() < FrameTime(b, b->FrameNum) ? 1 : 0;
}

s32 BinkShouldSkip(HBINK b) {
    if (!b || b->host->paused || b->FrameNum >= b->Frames) return 0;
    return OSGetTime() >= FrameTime(b, b->FrameNum + 1) ? 1 : 0;
}

void BinkGoto(HBINK b, u32 frame, s32) {
    if (!b) return;
    if (frame < 1) frame = 1;
    if (frame > b->Frames) frame = b->Frames;
    b->FrameNum = frame;
    OSTime now = Now(b);
    b->host->start = 0;
    b->host->start = now - FrameTime(b, frame);
}

s32 BinkPause(HBINK b, s32 pause) {
    if (!b) return 0;
    BINKHost* h = b->host;
    if (pause && !h->paused) {
        h->paused = true;
        h->pausedAt = OSGetTime();
    } else if (!pause && h->paused) {
        h->paused = false;
        h->start += OSGetTime() - h->pausedAt;
    }
    return h->paused ? 1 : 0;
}

void BinkSetVolume(HBINK b, u32, s32 volume) {
    if (b) b->host->volume = volume;
}

int BinkHostOpenCount() { return sOpenCount; }
s32 BinkHostGetVolume(HBINK b) { return b ? b->host->volume : 0; }
bool BinkHostIsPaused(HBINK b) { return b && b->host->paused; }

double BinkHostSoundSeconds(HBINK b) {
    if (!b || !b->host->soundRate) return 0.0;
    BINKHost* h = b->host;
    double length = (double)h->soundBytes / (2.0 * h->soundChannels * h->soundRate);
    double t = (double)(Now(b) - h->start) / OS_TIMER_CLOCK;
    return t < 0 ? 0 : t > length ? length : t;
}
