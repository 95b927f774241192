// Animation files: the input is a 4-byte big-endian length, the .anm image of
// that length, and the .ang image after it. Both are served to the real
// loader through the archive load intercept; an animation that loads is
// sampled at ordinary and odd times (negative, huge, infinite, NaN) and
// weights, node by node and whole, its blend shapes evaluated and its node
// matrices built, with custom matrices on.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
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

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t anmSize = ReadBE32(data);
    if (anmSize > size - 4) return 0;
    sAnm.assign(data + 4, data + 4 + anmSize);
    sAng.assign(data + 4 + anmSize, data + size);
    QVArchive_SetLoadInterceptHandler(Serve);
    if (Animation* a = Animation::Create("fuzz", 1)) {
        const float times[] = {0.0f, 7.5f, 1000.0f, -3.0f, -0.001f, 1.0e30f, -1.0e30f, kInf, -kInf, kNaN, 0.9999999f};
        const float weights[] = {0.5f, 1.0f, 0.0f, -1.0f, 2.0f, kNaN};
        const int nodes = a->GetNmbrOfNodes();
        Matrix scratch[4];
        short some[4] = {0, (short)(nodes - 1), (short)(nodes / 2), 0};
        int k = 0;
        for (float t : times) {
            a->Tween(t, weights[k++ % 6]);
            a->CalculateMatrices(nullptr, 0, nullptr, nullptr);
            if (nodes > 0) a->CalculateMatrices(scratch, 3, some, &Matrix::identity);
            a->GetPositionalOffset(t);
            for (int n = 0; n < nodes && n < 64; n++) QVAnimation_TweenNode(a, t * 0.5f, 0.75f, n);
            a->CalculateMatrices(nullptr, -1, nullptr, &Matrix::identity);
        }
        if (a->EnableCustomMatrices(true, false)) {
            Matrix m = Matrix::identity;
            for (int n = 0; n < nodes && n < 64; n++) {
                a->SetCustomMatrix(n, &m, (AnimationMatrixPosition)(n % 6), n & 1);
                QVAnimation_OverrideNodeMatrix(a, n, &m);
            }
            a->Tween(kNaN, 1.0f);
            a->CalculateMatrices(nullptr, -1, nullptr, nullptr);
        }
        for (int b = 0; b < 64 && a->GetTemplate() && b < a->GetTemplate()->nmbrOfBlendShapes; b++)
            a->CalculateBlendShape(b, nullptr);
        a->Destroy();
    }
    QVArchive_SetLoadInterceptHandler(nullptr);
    return 0;
}
