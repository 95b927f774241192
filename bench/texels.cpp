// Texture sampling of the software rasteriser: one span of pixels across a
// 256 by 256 RGBA8 texture (with its mip chain), sampled point, bilinear and
// trilinear, against a plain read of the same texels.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchGoal.h"
#include "platform/GXTexels.h"

namespace {

const int kSide = 256;
const int kSpan = 1024;

// A mip-mapped RGBA8 texture of noise, built through a texture object as the
// engine's textures are.
const GXTexels& Texture(u32 minFilter, u32 magFilter, u32 wrap) {
    static std::vector<u8> image;
    if (image.empty()) {
        u32 seed = 7;
        std::vector<u8> level((size_t)kSide * kSide * 4);
        for (u8& b : level) {
            seed = seed * 1103515245u + 12345u;
            b = (u8)(seed >> 16);
        }
        for (int side = kSide; side >= 1; side /= 2) {
            size_t at = image.size();
            image.resize(at + GXGetTexBufferSize((u16)side, (u16)side, GX_TF_RGBA8, 0, 0));
            GXTexels_Encode(level.data(), nullptr, (u16)side, (u16)side, GX_TF_RGBA8, &image[at]);
            std::vector<u8> half((size_t)(side > 1 ? side / 2 : 1) * (side > 1 ? side / 2 : 1) * 4);
            GXTexels_BoxHalve(level.data(), (u16)side, (u16)side, half.data());
            level.swap(half);
        }
    }
    static GXTexels texels;
    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), kSide, kSide, GX_TF_RGBA8, wrap, wrap, 1);
    GXInitTexObjLOD(&obj, minFilter, magFilter, 0.0f, 8.0f, 0.0f, 0, 0, GX_ANISO_1);
    GXTexels_Build(obj, nullptr, &texels);
    return texels;
}

// A span of pixels running diagonally over the texture a little more than
// once (so that repeat wraps).
template <class F>
void Span(benchmark::State& state, F sample) {
    const f32 step = 1.3f / kSpan;
    u32 sum = 0;
    for (auto _ : state) {
        f32 s = 0.01f, t = 0.02f;
        for (int i = 0; i < kSpan; i++) {
            sum += sample(s, t);
            s += step;
            t += step * 0.5f;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSpan);
}

u32 Sampled(const GXTexels& tex, f32 s, f32 t, f32 lod) {
    u8 c[4];
    GXTexels_Sample(tex, s, t, lod, c);
    return c[0] + c[3];
}

// The floor: the texel under each pixel read straight from the base level.
void BM_PlainTexelRead(benchmark::State& state) {
    const GXTexelLevel& l = Texture(GX_NEAR, GX_NEAR, GX_REPEAT).levels[0];
    const u8* texels = l.rgba.data();
    Span(state, [texels](f32 s, f32 t) {
        u32 x = (u32)(int)(s * kSide) & (kSide - 1), y = (u32)(int)(t * kSide) & (kSide - 1);
        const u8* p = texels + ((size_t)y * kSide + x) * 4;
        return (u32)(p[0] + p[3]);
    });
}

void BM_SampleNear(benchmark::State& state) {
    const GXTexels& tex = Texture(GX_NEAR, GX_NEAR, GX_REPEAT);
    Span(state, [&tex](f32 s, f32 t) { return Sampled(tex, s, t, 0.0f); });
}

void BM_SampleBilinear(benchmark::State& state) {
    const GXTexels& tex = Texture(GX_LINEAR, GX_LINEAR, GX_REPEAT);
    Span(state, [&tex](f32 s, f32 t) { return Sampled(tex, s, t, 0.0f); });
}

void BM_SampleBilinearClamped(benchmark::State& state) {
    const GXTexels& tex = Texture(GX_LINEAR, GX_LINEAR, GX_CLAMP);
    Span(state, [&tex](f32 s, f32 t) { return Sampled(tex, s, t, 0.0f); });
}

void BM_SampleTrilinear(benchmark::State& state) {
    const GXTexels& tex = Texture(GX_LIN_MIP_LIN, GX_LINEAR, GX_REPEAT);
    Span(state, [&tex](f32 s, f32 t) { return Sampled(tex, s, t, 1.5f); });
}

// Decoding a whole 256 by 256 RGBA8 level, as a texture copy target was each
// time it was drawn after a copy.
void BM_DecodeLevelRGBA8(benchmark::State& state) {
    std::vector<u8> pixels((size_t)kSide * kSide * 4, 0x5A), image(GXGetTexBufferSize(kSide, kSide, GX_TF_RGBA8, 0, 0));
    GXTexels_Encode(pixels.data(), nullptr, kSide, kSide, GX_TF_RGBA8, image.data());
    GXTexelLevel level;
    for (auto _ : state) {
        GXTexels_DecodeLevel(image.data(), GX_TF_RGBA8, kSide, kSide, nullptr, 0, 0, &level);
        benchmark::DoNotOptimize(level.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// The same level made straight from a copy's pixels, as a copy now fills the
// decoded textures it writes, for the 32-bit and an 8-bit copy format.
void BM_CopyDecoded(benchmark::State& state, u32 format) {
    std::vector<u8> pixels((size_t)kSide * kSide * 4, 0x5A);
    GXTexelLevel level;
    for (auto _ : state) {
        GXTexels_CopyDecoded(pixels.data(), nullptr, kSide, kSide, format, format, &level);
        benchmark::DoNotOptimize(level.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// Encoding a whole 256 by 256 level in the copy formats the game copies to.
void BM_Encode(benchmark::State& state, u32 format) {
    std::vector<u8> pixels((size_t)kSide * kSide * 4, 0x5A), image(GXGetTexBufferSize(kSide, kSide, format, 0, 0));
    std::vector<u32> depth((size_t)kSide * kSide, 0x123456);
    for (auto _ : state) {
        GXTexels_Encode(pixels.data(), depth.data(), kSide, kSide, format, image.data());
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

}  // namespace

BENCHMARK(BM_PlainTexelRead);
BENCHMARK(BM_SampleNear);
BENCHMARK(BM_SampleBilinear);
BENCHMARK(BM_SampleBilinearClamped);
BENCHMARK(BM_SampleTrilinear);
BENCHMARK(BM_DecodeLevelRGBA8);
BENCHMARK_CAPTURE(BM_CopyDecoded, RGBA8, (u32)GX_TF_RGBA8);
BENCHMARK_CAPTURE(BM_CopyDecoded, A8, (u32)GX_CTF_A8);
BENCHMARK_CAPTURE(BM_Encode, RGBA8, (u32)GX_TF_RGBA8);
BENCHMARK_CAPTURE(BM_Encode, Z24X8, (u32)GX_TF_Z24X8);
BENCHMARK_CAPTURE(BM_Encode, A8, (u32)GX_CTF_A8);
