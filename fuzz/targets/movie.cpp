// Movies: the input is "video/fuzz.bik" on the disc, played as the game
// plays a movie (opened, decoded into the glue's planes frame by frame, kept
// at the display's pace, paused and resumed) for a few frames.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/DVD.h"
#include "platform/OS.h"
#include "qv/video/Video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    OSHostReset();
    Fuzz_DiscWrite("video/fuzz.bik", data, size);
    Video_InitModule();
    if (Video* v = Video_CreateStreaming("fuzz", (size & 1) != 0, 0, nullptr, 0)) {
        for (int frame = 0; frame < 12; frame++) {
            OSHostAdvanceTime(OS_TIMER_CLOCK / 60);
            if (frame == 4) Video_Pause(true);
            if (frame == 6) Video_Pause(false);
            if (!Video_Update(v)) break;
            Video_Draw(v, 0, 0, 640, 480, 0);
        }
        Video_GetRemainingTime(v);
        Video_GetCurrentFrame(v);
        Video_Destroy(v, nullptr);
    }
    Video_DeinitModule();
    OSHostReset();
    Fuzz_DiscEnd();
    return 0;
}
