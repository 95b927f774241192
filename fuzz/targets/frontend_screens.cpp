// The front end's UI file: the input is a compiled "frontend.ui", then
// "\n--\n" and the bytes that drive the remotes. The file is packed on the
// disc beside the sample's save menus, level list and character lists, the
// front end's screen classes registered and its tree loaded as the front-end
// state does; the screen of the file that the first input byte picks is
// pushed, and 600 frames of random buttons, stick and pointer of both
// remotes press through the screens, each frame drawn.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "MenuHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    const std::vector<uint8_t> input = parts.size() > 1 ? parts[1] : std::vector<uint8_t>();
    Fuzz_PlayFrontEnd(parts[0], Fuzz_SampleIni("Data/levels.ini"), Fuzz_SampleIni("Data/CharSelectData.ini"), {},
                      input, input.empty() ? -1 : input[0], 600);
    return 0;
}
