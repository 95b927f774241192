// Animation files: the input is a 4-byte big-endian length, the .anm image of
// that length, and the .ang image after it. Both are served to the real
// loader through the archive load intercept; an animation that loads is
// sampled and its node matrices built.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ByteOrder.h"
#include "qv/file/QVArchive.h"
#include "qv/render/Animation.h"

namespace {

std::vector<uint8_t> sAnm, sAng;

void* Serve(const char* name, int* size, void* buffer, int capacity, int* flags) {
    const std::vector<uint8_t>* f = strstr(name, ".anm") ? &sAnm : strstr(name, ".ang") ? &sAng : nullptr;
    if (!f || buffer) return nullptr;
    void* mem = malloc(f->size() + 1);  // with the zero byte the archive puts behind a file
    memcpy(mem, f->data(), f->size());
    ((uint8_t*)mem)[f->size()] = 0;
    if (size) *size = (int)f->size();
    return mem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t anmSize = ReadBE32(data);
    if (anmSize > size - 4) return 0;
    sAnm.assign(data + 4, data + 4 + anmSize);
    sAng.assign(data + 4 + anmSize, data + size);
    QVArchive_SetLoadInterceptHandler(Serve);
    if (Animation* a = Animation::Create("fuzz", 1)) {
        for (float t : {0.0f, 7.5f, 1000.0f}) {
            a->Tween(t, 0.5f);
            a->CalculateMatrices(nullptr, 0, nullptr, nullptr);
            a->GetPositionalOffset(-1.0f);
        }
        a->Destroy();
    }
    QVArchive_SetLoadInterceptHandler(nullptr);
    return 0;
}
