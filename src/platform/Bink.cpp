#include "platform/Bink.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "platform/OS.h"

struct BINKHost {
    FILE* file = nullptr;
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
    std::vector<u8> row;
};

namespace {

BINKMEMALLOC sAlloc = nullptr;
BINKMEMFREE sFree = nullptr;
bool sReadFailure = false;
int sOpenCount = 0;

u32 GetLE32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
u16 GetLE16(const u8* p) { return (u16)(p[0] | p[1] << 8); }

// A path on the disc: relative, without "." or ".." parts.
bool SafeDiscPath(const char* path) {
    if (!path || !*path || path[0] == '/' || strchr(path, '\\')) return false;
    const char* p = path;
    while (*p) {
        const char* e = strchr(p, '/');
        size_t n = e ? (size_t)(e - p) : strlen(p);
        if (n == 0 || (n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.')) return false;
        p += n;
        if (*p == '/') p++;
    }
    return true;
}

OSTime FrameTime(const BINK* b, u32 frame) {
    if (frame < 1) frame = 1;
    return b->host->start + (OSTime)((double)(frame - 1) * b->FrameRateDiv * OS_TIMER_CLOCK / b->FrameRate);
}

OSTime Now(const BINK* b) { return b->host->paused ? b->host->pausedAt : OSGetTime(); }

// Reads one plane of the current frame into a registered buffer.
bool ReadPlane(BINK* b, u64 offset, u32 width, u32 height, const BINKPLANE& plane) {
    BINKHost* h = b->host;
    if (!plane.Allocate || !plane.Buffer) return true;
    u32 pitch = plane.BufferPitch < width ? plane.BufferPitch : width;
    h->row.resize(width);
    if (fseek(h->file, (long)offset, SEEK_SET) != 0) return false;
    for (u32 y = 0; y < height; y++) {
        if (fread(h->row.data(), 1, width, h->file) != width) return false;
        memcpy((u8*)plane.Buffer + (size_t)y * plane.BufferPitch, h->row.data(), pitch);
    }
    return true;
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
    if (sReadFailure || !SafeDiscPath(path)) return nullptr;
    std::string full = gHostOptions.disc + "/" + path;
    FILE* f = fopen(full.c_str(), "rb");
    if (!f) return nullptr;
    u8 hd[BINK_HEADER_SIZE];
    bool ok = fread(hd, 1, sizeof hd, f) == sizeof hd && memcmp(hd, "QMOV", 4) == 0 && GetLE32(hd + 4) == 1;
    fseek(f, 0, SEEK_END);
    u64 fileSize = (u64)ftell(f);
    u32 w = ok ? GetLE16(hd + 8) : 0, hgt = ok ? GetLE16(hd + 10) : 0;
    u32 frames = GetLE32(hd + 12), rate = GetLE32(hd + 16), div = GetLE32(hd + 20), fl = GetLE32(hd + 24);
    u32 sRate = GetLE32(hd + 28), sCh = GetLE32(hd + 32), sOff = GetLE32(hd + 36), sBytes = GetLE32(hd + 40);
    u32 first = GetLE32(hd + 44);
    ok = ok && w >= 1 && hgt >= 1 && w <= BINK_MAX_SIDE && hgt <= BINK_MAX_SIDE && frames >= 1 && rate >= 1 &&
         div >= 1 && (u64)rate <= (u64)div * 1000 && first >= BINK_HEADER_SIZE;
    u32 cw = (w + 1) / 2, ch = (hgt + 1) / 2;
    u32 frameBytes = w * hgt + 2 * cw * ch + ((fl & 1) ? w * hgt : 0);
    ok = ok && (u64)first + (u64)frames * frameBytes <= fileSize;
    if (ok && sRate) ok = sCh >= 1 && sCh <= 2 && (u64)sOff + sBytes <= fileSize;
    if (!ok) {
        fprintf(stderr, "movie %s is damaged\n", path);
        fclose(f);
        return nullptr;
    }
    void* mem = sAlloc ? sAlloc(sizeof(BINK)) : malloc(sizeof(BINK));
    if (!mem) {
        fclose(f);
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
    h->file = f;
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
    if (b->host->file) fclose(b->host->file);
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
    if (sReadFailure) {
        b->ReadError = 1;
        return 0;
    }
    if (!h->registered || h->fb.TotalFrames < 1) return 1;
    u32 set = h->nextSet % (u32)h->fb.TotalFrames;
    const BINKFRAMEPLANESET& planes = h->fb.Frames[set];
    u64 at = h->firstFrame + (u64)(b->FrameNum - 1) * h->frameBytes;
    u64 ySize = (u64)b->Width * b->Height, cSize = (u64)h->chromaWidth * h->chromaHeight;
    bool ok = ReadPlane(b, at, b->Width, b->Height, planes.YPlane) &&
              ReadPlane(b, at + ySize, h->chromaWidth, h->chromaHeight, planes.cRPlane) &&
              ReadPlane(b, at + ySize + cSize, h->chromaWidth, h->chromaHeight, planes.cBPlane) &&
              (!h->alpha || ReadPlane(b, at + ySize + 2 * cSize, b->Width, b->Height, planes.APlane));
    if (!ok) {
        b->ReadError = 1;
        return 0;
    }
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

void BinkHostSetReadFailure(bool fail) { sReadFailure = fail; }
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
