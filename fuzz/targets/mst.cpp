// String tables (.mst): the input is "Fuzz.mst" in the disc's data archive,
// opened by name as subtitles are, and every word of the input is looked up.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "qv/text/QVStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("Fuzz.mst", data, size)})) {
        QVStringTable* t = QVStringTable_Create("Fuzz", false);
        QVStringTable* again = QVStringTable_Create("fuzz", false);  // shared, counted
        QVStringTable_Destroy(&again);
        std::string text = Fuzz_Text(data, size), word;
        int lookups = 0;
        for (size_t i = 0; i <= text.size() && lookups < 256; i++) {
            char c = i < text.size() ? text[i] : ' ';
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == '\0') {
                if (!word.empty()) QVStringTable_Get(t, word.c_str()), lookups++;
                word.clear();
            } else {
                word += c;
            }
        }
        QVStringTable_Get(t, "absent");
        QVStringTable_Reload(t);
        QVStringTable_Get(t, "absent");
        QVStringTable_Destroy(&t);
    }
    Fuzz_DiscEnd();
    return 0;
}
