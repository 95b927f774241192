// Processor skinning: a 2,000-vertex mesh chunk whose vertices each blend two
// bones, transformed and sent to the graphics FIFO once per iteration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/GXHost.h"
#include "qv/math/Matrix.h"
#include "qv/render/GP.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVMeshChunk.h"
#include "qv/render/QVModel.h"

namespace {

const int kVertices = 2000;
const int kStrips = 20;  // 100 vertices each

// A skinned chunk as the model files hold it: 9-byte vertices indexing
// 20-byte skinning records, two bones per vertex.
std::vector<u8> SkinnedChunk() {
    // Lays out the buffer in the order header, display list, colour, skinning records, texture
    // coordinate; the sizes written to the header must match these blocks.
    const int perStrip = kVertices / kStrips;
    // The display list is rounded up to 32 bytes: 20 strips of 3 + 9 * 100 bytes make 18,060,
    // which becomes 18,080. The zero-filled vector supplies the padding.
    const u32 dl = (u32)((kStrips * (3 + MDG_VERTEX9 * perStrip) + 31) / 32 * 32);
    const u32 pos = kVertices * MDG_SKIN_POSITION;
    std::vector<u8> c(MDG_CHUNK_HEADER_SIZE + dl + MDG_COLOUR_SIZE + pos + MDG_TEXCOORD_SIZE, 0);
    WriteBE16(&c[MDG_C_STRIPS], kStrips);
    WriteBE32(&c[MDG_C_DLSIZE], dl);
    WriteBE32(&c[MDG_C_COLOURSIZE], MDG_COLOUR_SIZE);
    WriteBE32(&c[MDG_C_POSITIONSIZE], pos);
    WriteBE32(&c[MDG_C_TEXSIZE], MDG_TEXCOORD_SIZE);
    u8* p = &c[MDG_CHUNK_HEADER_SIZE];
    // Runs on across strips, so strip 3 starts at index 300 and every vertex has a skinning record
    // to itself.
    int v = 0;
    for (int s = 0; s < kStrips; s++) {
        *p++ = MDG_CMD_STRIP9;
        WriteBE16(p, (u16)perStrip);
        p += 2;
        for (int i = 0; i < perStrip; i++, v++, p += MDG_VERTEX9) {
            WriteBE16(p, (u16)v);
            p[2] = 0;
            p[3] = 64;  // normal (0, 1, 0)
            p[4] = 0;
        }
    }
    u8* r = &c[MDG_CHUNK_HEADER_SIZE + dl + MDG_COLOUR_SIZE];
    for (int i = 0; i < kVertices; i++, r += MDG_SKIN_POSITION) {
        // Positions form a flat grid 50 wide and 40 high: vertex 123 is at (23, 2, 0).
        WriteBEF32(r, (float)(i % 50));
        WriteBEF32(r + 4, (float)(i / 50));
        WriteBEF32(r + 8, 0.0f);
        // The two weights always add up to 255 while the split varies: vertex 100 gets 700 % 256 =
        // 188 for bone 0 and 67 for bone 1.
        const u8 w0 = (u8)(i * 7 % 256);
        r[MDG_SK_BONE0] = 0;
        r[MDG_SK_BONE1] = 1;
        r[MDG_SK_WEIGHT0] = w0;
        r[MDG_SK_WEIGHT1] = (u8)(255 - w0);
    }
    return c;
}

void BM_SkinTwoBones(benchmark::State& state) {
    GXHostReset();
    QV_SetVDMode(QV_VD_POS_CLR_TEX);
    // Model geometry's vertex formats, as start-up sets them.
    QVModel_InitModulePlatformSpecific();
    const std::vector<u8> chunk = SkinnedChunk();
    Matrix bones[2] = {Matrix::identity, Matrix::identity};
    // Bone 1 is turned and moved away from the identity of bone 0, so the weights affect where a
    // vertex ends up.
    bones[1].SetRotationYaw(0.5f);
    bones[1].SetTranslation(QVVector3(0, 10, 0));
    QVMaterial_SetAnimationMatrices(bones, 2);
    GeometryTransformationInfo skinned = {{2, 0}};
    QVMaterial_SetGeometryTransformInfo(&skinned);
    for (auto _ : state) {
        QVMaterial_RenderMeshChunk(chunk.data());
        // Makes the compiler treat memory as read here, so the render's writes are not optimised
        // away.
        benchmark::ClobberMemory();
    }
    // The library multiplies the count by the iterations and divides by the time: 1,000 iterations
    // in 0.05 s show as 40 million vertices per second.
    state.counters["vertices/s"] =
        benchmark::Counter((double)kVertices, benchmark::Counter::kIsIterationInvariantRate);
    // The bones array is local, so the material code is given null in its place before this
    // function returns.
    QVMaterial_SetAnimationMatrices(nullptr, 0);
    GeometryTransformationInfo none = {{0, 0}};
    QVMaterial_SetGeometryTransformInfo(&none);
}
BENCHMARK(BM_SkinTwoBones)->Unit(benchmark::kMicrosecond);

}  // namespace
