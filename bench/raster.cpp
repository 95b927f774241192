// The software rasteriser on one core: a 640 by 480 frame tiled by 10,000 lit,
// textured triangles (a 100 by 50 grid of cell pairs, each pixel covered
// once), drawn with depth test, one light and a modulating texture stage.
// Reports megapixels and frames per second and the ratio to the goal of
// 100 megapixels per second, for the widest path and each narrower one.
// The same frame blended over what is there (half-transparent vertex colour,
// source alpha over its inverse) is measured beside it: its time against the
// unblended frame's (goal: at most three times as long), and against a
// general-purpose software renderer drawing the same frame in the same
// process: Mesa's llvmpipe on one thread, through an off-screen context, with
// the same lighting, texture, depth test and blending (goal: at most half its
// time, at sixteen lanes as at eight).
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchGoal.h"
#include "support/LitTevStages.h"
#include "platform/GXHost.h"
#include "platform/GXRaster.h"
#include "platform/GXTexels.h"
#include "platform/MTX.h"

namespace {

const int kCols = 100, kRows = 50;
const double kGoalMpix = 100.0;

// A 64 by 64 RGB565 checker in the console's 4 by 4 tiles (big-endian texels).
std::vector<u8> Checker() {
    std::vector<u8> img(64 * 64 * 2);
    size_t o = 0;
    for (int ty = 0; ty < 64; ty += 4)
        for (int tx = 0; tx < 64; tx += 4)
            for (int y = ty; y < ty + 4; y++)
                for (int x = tx; x < tx + 4; x++, o += 2) {
                    u16 v = ((x / 8 + y / 8) & 1) ? 0xFFFF : 0x39E7;
                    img[o] = (u8)(v >> 8);
                    img[o + 1] = (u8)v;
                }
    return img;
}

void SetUpState(std::vector<u8>* texture) {
    GXHostReset();
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 p;
    C_MTXOrtho(p, 0, 480, 0, 640, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    Mtx id;
    MTXIdentity(id);
    GXLoadPosMtxImm(id, GX_PNMTX0);
    GXLoadNrmMtxImm(id, GX_PNMTX0);
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(1, GX_LEQUAL, 1);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, 1, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanAmbColor(GX_COLOR0A0, {40, 40, 40, 255});
    GXLightObj light;
    GXInitLightPos(&light, 320, 240, 400);
    GXInitLightColor(&light, {255, 240, 200, 255});
    GXInitLightDir(&light, 0, 0, -1);
    GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
    GXLoadLightObjImm(&light, GX_LIGHT0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    *texture = Checker();
    GXTexObj obj;
    GXInitTexObj(&obj, texture->data(), 64, 64, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, 0);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
}

// The frame's triangles as the decoder hands them to the rasteriser.
GXHostDraw Frame(u8 alpha = 255) {
    GXHostDraw d;
    d.primitive = GX_TRIANGLES;
    d.vtxFmt = 0;
    d.fromDisplayList = false;
    const f32 cw = 640.0f / kCols, ch = 480.0f / kRows;
    auto vertex = [&](int cx, int cy) {
        GXHostVertex v = {};
        v.pos[0] = cx * cw;
        v.pos[1] = cy * ch;
        v.pos[2] = -0.5f;
        v.nrm[2] = 1.0f;
        v.clr[0] = {255, 255, 255, alpha};
        v.tex[0][0] = cx / 10.0f;
        v.tex[0][1] = cy / 10.0f;
        return v;
    };
    for (int y = 0; y < kRows; y++)
        for (int x = 0; x < kCols; x++) {
            GXHostVertex a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1), e = vertex(x, y + 1);
            for (const GXHostVertex& v : {a, b, c, a, c, e}) d.vertices.push_back(v);
        }
    return d;
}

// Draws the frame once per iteration (depth back to far each time, as the
// game's clear does) with `lanes` pixels at a time at most, and reports the
// rates per second of the one core's time.
void DrawFrames(benchmark::State& state, const GXHostDraw& frame) {
    GXHostSetRasterLanes((int)state.range(0));
    const double pixels = 640.0 * 480.0;
    for (auto _ : state) {
        GXSetCopyClear({0, 0, 0, 0}, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, 640, 480);
        GXRaster_Draw(*GXHostGetState(), frame);
        GXSetDispCopySrc(0, 0, 640, 480);
        GXRaster_CopyDisp(*GXHostGetState(), nullptr, 1);
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    // Above 1.0 the goal of 100 megapixels per second is met.
    state.counters["goal_ratio"] =
        benchmark::Counter(pixels * 1e-6 / kGoalMpix, benchmark::Counter::kIsIterationInvariantRate);
}

// The argument is how many pixels the fast paths take at a time (16, the
// default, is the widest the processor has; 0 is the general path alone).
void BM_RasterLitTexturedFrame(benchmark::State& state) {
    std::vector<u8> texture;
    SetUpState(&texture);
    DrawFrames(state, Frame());
}
// The goal is the default (16); the narrower paths show what each width brings.
BENCHMARK(BM_RasterLitTexturedFrame)->Arg(16)->Arg(8)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RasterBlendedFrame(benchmark::State& state) {
    std::vector<u8> texture;
    SetUpState(&texture);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_NOOP);
    DrawFrames(state, Frame(128));
}
BENCHMARK(BM_RasterBlendedFrame)->Arg(16)->Arg(8)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);
// Blended Mpix/s at least a third of the unblended: its frame at most three times as long.
BENCH_GOAL("raster blended/unblended frame time", "BM_RasterBlendedFrame/16", "BM_RasterLitTexturedFrame/16", 3.0);

// The blended frame drawn by llvmpipe on one thread (LP_NUM_THREADS=0, set
// before the renderer starts): a 640 by 480 RGBA colour buffer with a 24-bit
// depth buffer in memory, an orthographic view of the same pixels, the same
// light (its position, colour and the ambient colour, material colour from
// the vertices), the same checker as a bilinear, repeating RGB565 texture
// modulating the lit colour, depth test less-or-equal with writes, source
// alpha over its inverse. The triangles are handed over once as a vertex
// buffer (the renderer's best case); each frame clears colour and depth,
// draws the 10,000 triangles and waits for them to be finished.
class Llvmpipe {
public:
    bool Start() {
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        const int attribs[] = {OSMESA_FORMAT, OSMESA_RGBA, OSMESA_DEPTH_BITS, 24, OSMESA_STENCIL_BITS, 0,
                               OSMESA_ACCUM_BITS, 0, 0};
        context = OSMesaCreateContextAttribs(attribs, nullptr);
        colour.assign(640 * 480 * 4, 0);
        if (!context || !OSMesaMakeCurrent(context, colour.data(), GL_UNSIGNED_BYTE, 640, 480)) return false;
        renderer = (const char*)glGetString(GL_RENDERER);
        return renderer && strstr(renderer, "llvmpipe");
    }
    ~Llvmpipe() {
        if (buffer) glDeleteBuffers(1, &buffer);
        if (texture) glDeleteTextures(1, &texture);
        if (context) OSMesaDestroyContext(context);
    }
    // The state of the blended frame and its triangles, as SetUpState and Frame(128) give them.
    void SetUp(const GXHostDraw& frame) {
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 640, 480, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glEnable(GL_LIGHTING);
        const GLfloat ambient[] = {40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1};
        const GLfloat none[] = {0, 0, 0, 1};
        const GLfloat lightColour[] = {1, 240 / 255.0f, 200 / 255.0f, 1};
        const GLfloat lightPos[] = {320, 240, 400, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_SPECULAR, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, lightColour);
        glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        // The checker, its texels out of the console's tiles.
        const std::vector<u8> tiled = Checker();
        std::vector<u16> texels(64 * 64);
        size_t o = 0;
        for (int ty = 0; ty < 64; ty += 4)
            for (int tx = 0; tx < 64; tx += 4)
                for (int y = ty; y < ty + 4; y++)
                    for (int x = tx; x < tx + 4; x++, o += 2) texels[y * 64 + x] = (u16)(tiled[o] << 8 | tiled[o + 1]);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Position, normal, texture coordinate and colour of each vertex.
        struct Vertex {
            GLfloat pos[3], nrm[3], tex[2];
            GLubyte clr[4];
        };
        std::vector<Vertex> vertices;
        for (const GXHostVertex& v : frame.vertices)
            vertices.push_back({{v.pos[0], v.pos[1], v.pos[2]},
                                {v.nrm[0], v.nrm[1], v.nrm[2]},
                                {v.tex[0][0], v.tex[0][1]},
                                {v.clr[0].r, v.clr[0].g, v.clr[0].b, v.clr[0].a}});
        count = (GLsizei)vertices.size();
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), (const void*)offsetof(Vertex, pos));
        glNormalPointer(GL_FLOAT, sizeof(Vertex), (const void*)offsetof(Vertex, nrm));
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), (const void*)offsetof(Vertex, tex));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), (const void*)offsetof(Vertex, clr));
    }
    void Draw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glFinish();
    }
    // The colour the middle of the screen was given, to show the frame was drawn.
    const u8* Middle() const { return &colour[(240 * 640 + 320) * 4]; }
    const char* renderer = nullptr;

private:
    OSMesaContext context = nullptr;
    std::vector<u8> colour;
    GLuint texture = 0, buffer = 0;
    GLsizei count = 0;
};

void BM_LlvmpipeBlendedFrame(benchmark::State& state) {
    Llvmpipe gl;
    if (!gl.Start()) {
        state.SkipWithError(gl.renderer ? gl.renderer : "no off-screen context");
        return;
    }
    gl.SetUp(Frame(128));
    gl.Draw();  // the renderer compiles its shaders on the first draw
    if (gl.Middle()[3] == 0) {
        state.SkipWithError("llvmpipe drew nothing");
        return;
    }
    for (auto _ : state) gl.Draw();
    state.counters["Mpix/s"] = benchmark::Counter(640.0 * 480.0 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(gl.renderer);
}
BENCHMARK(BM_LlvmpipeBlendedFrame)->Unit(benchmark::kMillisecond);
// The blended frame in at most half llvmpipe's time, at each width.
BENCH_GOAL("raster blended frame/llvmpipe, 16 lanes", "BM_RasterBlendedFrame/16", "BM_LlvmpipeBlendedFrame", 0.5);
BENCH_GOAL("raster blended frame/llvmpipe, 8 lanes", "BM_RasterBlendedFrame/8", "BM_LlvmpipeBlendedFrame", 0.5);
BENCH_GOAL("raster blended frame/llvmpipe, 4 lanes", "BM_RasterBlendedFrame/4", "BM_LlvmpipeBlendedFrame", 0.5);

// The lit set-up of the sample levels' bodies and places: three stages
// (the texture by colour 0, doubled, into a register; that brightened by
// colour 1; the texture by colour 1 added as a highlight), the alpha test
// passing alpha above zero, blending one and zero.
void BM_RasterThreeStageLitFrame(benchmark::State& state) {
    std::vector<u8> texture;
    SetUpState(&texture);
    GXSetNumChans(2);
    GXSetChanCtrl(GX_COLOR1A1, 1, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, GX_AF_SPOT);
    GXSetChanAmbColor(GX_COLOR1A1, {20, 30, 40, 255});
    GXSetChanMatColor(GX_COLOR1A1, {200, 180, 160, 255});
    SetLitTevStages();
    GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    DrawFrames(state, Frame());
}
BENCHMARK(BM_RasterThreeStageLitFrame)->Arg(16)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

// The screen covered by two triangles, textured and added onto what is
// there (blending one and one, no depth), four layers a frame: the glow
// passes of the sample levels, whose rows are the screen's width.
GXHostDraw ScreenQuad() {
    GXHostDraw d;
    d.primitive = GX_TRIANGLES;
    d.vtxFmt = 0;
    d.fromDisplayList = false;
    auto vertex = [](f32 x, f32 y) {
        GXHostVertex v = {};
        v.pos[0] = x;
        v.pos[1] = y;
        v.pos[2] = -0.5f;
        v.nrm[2] = 1.0f;
        v.clr[0] = {96, 80, 64, 255};
        v.tex[0][0] = x / 200.0f;
        v.tex[0][1] = y / 150.0f;
        return v;
    };
    const GXHostVertex a = vertex(0, 0), b = vertex(640, 0), c = vertex(640, 480), e = vertex(0, 480);
    for (const GXHostVertex& v : {a, b, c, a, c, e}) d.vertices.push_back(v);
    return d;
}

void BM_RasterAdditiveScreenLayers(benchmark::State& state) {
    std::vector<u8> texture;
    SetUpState(&texture);
    GXSetZMode(0, GX_ALWAYS, 0);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_NOOP);
    const GXHostDraw quad = ScreenQuad();
    GXHostSetRasterLanes((int)state.range(0));
    for (auto _ : state) {
        GXSetCopyClear({0, 0, 0, 0}, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, 640, 480);
        for (int layer = 0; layer < 4; layer++) GXRaster_Draw(*GXHostGetState(), quad);
        GXSetDispCopySrc(0, 0, 640, 480);
        GXRaster_CopyDisp(*GXHostGetState(), nullptr, 1);
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(4 * 640.0 * 480.0 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RasterAdditiveScreenLayers)->Arg(16)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

// A saved picture drawn back over the screen at its own size, colour and
// depth (a texel a pixel): the frame buffer's restore after the passes drawn
// off screen. Two nearest-sampled maps, the colour as it is from the first
// stage, the second's texel the pixel's depth, every pixel written.
void BM_RasterScreenDrawnBack(benchmark::State& state) {
    std::vector<u8> unused;
    SetUpState(&unused);
    std::vector<u8> rgba(640 * 480 * 4);
    std::vector<u32> depth(640 * 480);
    for (size_t i = 0; i < depth.size(); i++) {
        const u32 x = (u32)(i % 640), y = (u32)(i / 640);
        const u32 c = (x * 7) ^ (y * 13);
        memcpy(&rgba[i * 4], &c, 4);
        depth[i] = (x * 4099 + y * 8191) & 0xFFFFFF;
    }
    std::vector<u8> colourImage(640 * 480 * 4), depthImage(640 * 480 * 4);
    GXTexels_Encode(rgba.data(), depth.data(), 640, 480, GX_TF_RGBA8, colourImage.data());
    GXTexels_Encode(rgba.data(), depth.data(), 640, 480, GX_TF_Z24X8, depthImage.data());
    GXTexObj colour, z;
    GXInitTexObj(&colour, colourImage.data(), 640, 480, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjFilter(&colour, GX_NEAR, GX_NEAR);
    GXInitTexObj(&z, depthImage.data(), 640, 480, GX_TF_Z24X8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjFilter(&z, GX_NEAR, GX_NEAR);
    GXLoadTexObj(&colour, GX_TEXMAP0);
    GXLoadTexObj(&z, GX_TEXMAP1);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
    GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
    GXSetZMode(1, GX_ALWAYS, 1);
    GXHostDraw quad = ScreenQuad();
    for (GXHostVertex& v : quad.vertices) {
        v.tex[0][0] = v.pos[0] / 640.0f;
        v.tex[0][1] = v.pos[1] / 480.0f;
    }
    GXHostSetRasterLanes((int)state.range(0));
    for (auto _ : state) GXRaster_Draw(*GXHostGetState(), quad);
    state.counters["Mpix/s"] = benchmark::Counter(640.0 * 480.0 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RasterScreenDrawnBack)->Arg(16)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

// The display copy of a whole frame with the interlaced vertical filter, as
// every frame ends: eight pixels at a time (lanes 16 and 8) and four (lanes 4).
void BM_RasterDisplayCopy(benchmark::State& state) {
    std::vector<u8> texture;
    SetUpState(&texture);
    const GXHostDraw quad = ScreenQuad();
    GXRaster_Draw(*GXHostGetState(), quad);
    const u8 taps[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(0, nullptr, 1, taps);
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    GXSetDispCopyYScale(1.0f);
    std::vector<u8> xfb(640 * 480 * 2);
    GXHostSetRasterLanes((int)state.range(0));
    for (auto _ : state) GXRaster_CopyDisp(*GXHostGetState(), xfb.data(), 0);
    benchmark::DoNotOptimize(xfb.data());
    state.counters["Mpix/s"] = benchmark::Counter(640.0 * 480.0 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RasterDisplayCopy)->Arg(16)->Arg(8)->Arg(4)->Unit(benchmark::kMillisecond);
