// Button tags in text: the input is any text, its "<btn=...>" tags replaced
// by icon markup for the default controls and for a mapping where every
// action is driven by every button, with icons for every button.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "game/GameUser/GameInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = Fuzz_Text(data, size);
    static Mapping every;
    for (int a = 0; a < GIA_Max; a++) every.button[a] = -1;
    memset(GameInput::buttonIconFont, 'p', sizeof GameInput::buttonIconFont);
    GameInput input;
    input.Init(QVIDEV_Max);
    const char* out = input.ParseTextForIcons(text.c_str());
    volatile size_t n = out ? strlen(out) : 0;
    for (int b = 0; b < (int)sizeof GameInput::buttonIconFont; b++) GameInput::buttonIconFont[b] = (char)('A' + b % 26);
    input.pCurrMapping = &every;
    out = input.ParseTextForIcons(text.c_str());
    n = out ? strlen(out) : 0;
    (void)n;
    return 0;
}
