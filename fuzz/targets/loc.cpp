// Translation tables (.loc): the input is "English.loc" in the disc's
// language archive; the module starts as the game starts it, the language is
// chosen and every word of the input is looked up as a text id.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "qv/text/Translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Lang_WI.rkv", {Fuzz_File("English.loc", data, size)})) {
        Translation_InitModule();
        Translation_SetLanguage(LANGUAGE_ENGLISH);
        Translation_GetLanguageCode(LANGUAGE_NONE);
        std::string word;
        int lookups = 0;
        for (size_t i = 0; i <= size && lookups < 256; i++) {
            char c = i < size ? (char)data[i] : '\0';
            if ((unsigned char)c > ' ' && c < 127) {
                word += c;
            } else {
                if (!word.empty()) Translation_GetString(word.c_str()), lookups++;
                word.clear();
            }
        }
        Translation_GetString("TEXT_ABSENT");
        Translation_DeinitModule();
    }
    Fuzz_DiscEnd();
    return 0;
}
