#include "SoundHarness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/AX.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/sound/Sound.h"
#include "qv/sound/SoundFile.h"

namespace {

const int kMem2 = 12 << 20;
const int kMain = 4 << 20;

struct Heaps {
    void* mem2Block = aligned_alloc(64, kMem2 + 4096);
    void* mainBlock = aligned_alloc(64, kMain);
    QVHeap mem2, main;
};

Heaps& TheHeaps() {
    static Heaps h;
    return h;
}

std::string sName;
const uint8_t* sData = nullptr;
u32 sSize = 0;
bool sOpen = false;
u32 sPos = 0;

bool Is(const char* name) { return name && Str_CompareIgnoreCase(name, sName.c_str()) == 0; }

void* Load(const char* name, u32* size) {
    if (!Is(name)) return nullptr;
    void* p = malloc(sSize ? sSize : 1);
    if (sSize) memcpy(p, sData, sSize);
    *size = sSize;
    return p;
}
void Unload(void* p) { free(p); }
bool Exists(const char* name) { return Is(name); }
s32 Open(const char* name, u32* size) {
    if (!Is(name) || sOpen) return -1;
    sOpen = true;
    sPos = 0;
    *size = sSize;
    return 1;
}
void Close(s32 file) {
    if (file == 1) sOpen = false;
}
// Bytes past the end of the file read as zero, as the drive gives them.
void Read(s32 file, void* buffer, u32 size) {
    if (file != 1 || !sOpen) abort();  // a read on a file the module does not hold
    u32 n = sPos < sSize ? sSize - sPos : 0;
    if (n > size) n = size;
    memcpy(buffer, sData + sPos, n);
    memset((u8*)buffer + n, 0, size - n);
    sPos += size;
}
void Seek(s32 file, s32 offset) {
    if (file != 1 || !sOpen) abort();
    sPos = (u32)((s64)sPos + offset);
}
bool IsBusy(s32) { return false; }

const SoundFileOps kOps = {Load, Unload, Exists, Open, Close, Read, Seek, IsBusy};

}  // namespace

void SoundHarness_Begin(const char* name, const uint8_t* data, size_t size) {
    Heaps& h = TheHeaps();
    OSHostReset();
    WPADHostReset();
    QVHeap::InitModule();
    h.mem2.Init(kMem2, 32, "MainHeapMem2", h.mem2Block, true);
    h.main.Init(kMain, 0, "Main", h.mainBlock, false);
    h.main.Push();
    sName = name;
    sData = data;
    sSize = (u32)size;
    sOpen = false;
    SoundFile_SetOps(&kOps);
    Sound_InitModule();
}

void SoundHarness_End() {
    Sound_StopAll(false);
    for (s32 s = 0; s < SOUND_MUSIC_STREAMS; s++) Sound_MusicStop(s);
    for (int i = 0; i < 8; i++) SoundHarness_Frame();
    Sound_DeinitModule();
    SoundFile_SetOps(nullptr);
    Heaps& h = TheHeaps();
    while (QVHeap::Current()) QVHeap::Pop();
    h.main.DeInit();
    h.mem2.DeInit();
    QVHeap::InitModule();
    OSHostReset();
    sData = nullptr;
}

void SoundHarness_Frame() {
    OSHostAdvanceTime(OSMillisecondsToTicks(16));
    Sound_Update();
}
