// The pause menu's UI file: the input is a compiled "pausemenu.ui", then
// "\n--\n" and the bytes that drive the remotes. The file is packed on the
// disc beside the sample's save menus and loaded by the pause menu as a
// level loads it (its screen classes registered); with two players, the menu
// is opened by a controller (now and then through the save screen,
// autosave's two messages or the cutscene movie instead) and opened again
// whenever it closes, while 600 frames of random buttons, stick and pointer
// of both remotes press through its screens, each frame drawn.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "MenuHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    Fuzz_PlayPauseMenu(parts[0], parts.size() > 1 ? parts[1] : std::vector<uint8_t>(), 600);
    return 0;
}
