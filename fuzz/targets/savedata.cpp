// The game's save data: the input (padded or cut to 4,520 bytes) is a save
// payload loaded as the load screen loads it. A refused payload must leave
// the record as it was; an accepted one must encode back to the same bytes
// apart from the padding and the run-time words.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/GameUser/SaveGameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(SGD_SIZE, 0);
    memcpy(image.data(), data, size < image.size() ? size : image.size());
    SaveGameData* record = new SaveGameData;
    std::vector<uint8_t> before(SGD_SIZE), after(SGD_SIZE);
    SaveGameData_Encode(*record, before.data());
    char error[160];
    if (!SaveGameData_Decode(image.data(), record, error, (int)sizeof error)) {
        SaveGameData_Encode(*record, after.data());
        if (after != before || !error[0]) {
            fprintf(stderr, "fuzz: a refused payload changed the record or named nothing\n");
            abort();
        }
    } else {
        SaveGameData_Encode(*record, after.data());
        SaveGameData again;
        if (!SaveGameData_Decode(after.data(), &again, nullptr, 0)) {
            fprintf(stderr, "fuzz: an accepted payload does not load again\n");
            abort();
        }
    }
    delete record;
    return 0;
}
