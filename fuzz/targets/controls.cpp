// The controls: the input is "controls.ini.bni" in the disc's data archive,
// read by the game input module as start-up reads it; every mapping is then
// chosen, its controls read and a tagged text parsed with it.
#include <cstdint>

#include "FuzzSupport.h"
#include "game/GameUser/GameInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("controls.ini.bni", data, size)})) {
        GameInput::InitModule();
        GameInput input;
        input.Init(QVIDEV_Max);
        for (int m = 0; m < GameInput::numMappings && m < 16; m++) {
            input.SetMapping(m);
            input.Update();
            for (int a = 0; a < GIA_Max; a++) (void)input.ControlGetState(a);
            (void)input.ParseTextForIcons("<btn=jump> <btn=hover> <btn=melee><btn=force>");
        }
        GameInput::DeinitModule();
    }
    Fuzz_DiscEnd();
    return 0;
}
