// The remote input script (--input=FILE): the input is the script file,
// loaded as the host loads it at start-up; then every remote is read for a
// number of frames as the game reads it.
#include <cstdint>

#include "FuzzSupport.h"
#include "platform/Host.h"
#include "platform/KPAD.h"
#include "platform/WPAD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Fuzz_ScratchDir() + "/input.txt";
    if (!Fuzz_WriteFile(path, data, size)) return 0;
    WPADHostReset();
    gHostOptions.input = path;
    if (WPADHostLoadScriptFromOptions()) {
        KPADStatus samples[16];
        for (int frame = 0; frame < 48; frame++)
            for (s32 chan = 0; chan < WPAD_MAX_CONTROLLERS; chan++) KPADRead(chan, samples, 16);
    }
    WPADHostReset();
    gHostOptions = HostOptions();
    return 0;
}
