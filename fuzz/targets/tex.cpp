// Feeds arbitrary bytes to the texture loader as "fuzz.tex".
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "qv/file/QVArchive.h"
#include "qv/render/Texture.h"

namespace {

const uint8_t* gData = nullptr;
size_t gSize = 0;

// Serves the fuzz input as the only file of the archives.
void* Serve(const char* name, int* size, void*, int, int*) {
    if (strcmp(name, "fuzz.tex") != 0) return nullptr;
    void* copy = QVArchive_AllocBuffer((int)gSize + 1, false);
    if (!copy) return nullptr;
    if (gSize) memcpy(copy, gData, gSize);
    ((uint8_t*)copy)[gSize] = 0;
    if (size) *size = (int)gSize;
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        Texture::InitModule();
        started = true;
    }
    if (size > (1u << 24)) return 0;
    gData = data;
    gSize = size;
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(Serve);
    Texture* t = Texture::Create("fuzz", 0.0f);
    if (t) {
        t->Use();
        t->Destroy();
    }
    QVArchive_SetLoadInterceptHandler(old);
    return 0;
}
