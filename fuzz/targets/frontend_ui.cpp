// The front end's menus on the game's data: the input is a compiled
// "levels.ini", then "\n--\n", a compiled "CharSelectData.ini", "\n--\n", a
// save payload and "\n--\n" and the bytes that drive the remotes. The sample
// disc's "frontend.ui" (compiled from its source) is packed on the disc with
// the two ini files, the level list is read as the game reads it, the
// payload is decoded into the save data when it is whole, and the front end's
// screens are registered and its tree loaded as the front-end state does;
// from the strap reminder on, 1,800 frames of random buttons, stick and
// pointer of both remotes run it, each frame drawn.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "MenuHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 4);
    const std::vector<uint8_t> none;
    Fuzz_PlayFrontEnd(Fuzz_SampleIni("Data/frontend.ui"), parts[0], parts.size() > 1 ? parts[1] : none,
                      parts.size() > 2 ? parts[2] : none, parts.size() > 3 ? parts[3] : none, -1, 1800);
    return 0;
}
