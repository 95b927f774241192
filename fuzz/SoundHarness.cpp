#include "SoundHarness.h"

#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/AX.h"
#include "platform/DVD.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/QVHeap.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/sound/Sound.h"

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

// Drive files open before the input, and the archive holding it.
int sFilesOpenBefore = 0;
const char* const kArchive = "SoundFuzz.rkv";

// Files the drive holds open beyond those it held before the input and those
// the archives keep for themselves (each one's own file, and its streaming
// file while no one reads it).
int FilesLeftOpen() {
    File_Settle();
    return DVDHostGetStats().filesOpen - sFilesOpenBefore - QVArchive_HostOwnOpenFiles();
}

}  // namespace

void SoundHarness_Begin(const char* name, const uint8_t* data, size_t size) {
    SoundHarness_Begin({Fuzz_File(name, data, size)});
}

void SoundHarness_Begin(const std::vector<RkvInputFile>& files) {
    Heaps& h = TheHeaps();
    OSHostReset();
    WPADHostReset();
    QVHeap::InitModule();
    h.mem2.Init(kMem2, 32, "MainHeapMem2", h.mem2Block, true);
    h.main.Init(kMain, 0, "Main", h.mainBlock, false);
    h.main.Push();
    Fuzz_DiscBegin();
    File_SetLockstep(true);
    sFilesOpenBefore = DVDHostGetStats().filesOpen;
    if (!Fuzz_DiscArchive(kArchive, files)) {
        fprintf(stderr, "sound harness: the archive holding %s is refused\n", files.empty() ? "nothing" : files[0].name.c_str());
        abort();
    }
    Sound_InitModule();
}

void SoundHarness_End() {
    Sound_StopAll(false);
    for (s32 s = 0; s < SOUND_MUSIC_STREAMS; s++) Sound_MusicStop(s);
    for (int i = 0; i < 8; i++) SoundHarness_Frame();
    Sound_DeinitModule();
    if (int left = FilesLeftOpen()) {
        fprintf(stderr, "sound harness: the sound module left %d file(s) open\n", left);
        abort();
    }
    Fuzz_DiscEnd();
    File_SetLockstep(false);
    Heaps& h = TheHeaps();
    while (QVHeap::Current()) QVHeap::Pop();
    h.main.DeInit();
    h.mem2.DeInit();
    QVHeap::InitModule();
    OSHostReset();
}

void SoundHarness_Frame() {
    OSHostAdvanceTime(OSMillisecondsToTicks(16));
    Sound_Update();
}
