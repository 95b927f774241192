// The rasteriser's texture copies at every lane width: the image a copy
// writes, and the texels a texture read from there shows afterwards, are
// those of the texel module's box filter and encoder over the frame buffer's
// pixels, whatever width of lanes the copy takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/GXHost.h"
#include "platform/GXRaster.h"
#include "platform/GXTexels.h"
#include "support/GXSquareView.h"

namespace {

const u32 kCopyView = 96;

class RasterCopy : public ::testing::Test {
protected:
    void SetUp() override {
        GXHostReset();
        GXTest_SquareView((int)kCopyView);
        GXTest_VertexColourStage();
        GXTest_PosColourVertices();
        GXSetZMode(1, GX_LEQUAL, 1);
    }
    void TearDown() override { GXHostReset(); }

    // Triangles of random colours, alphas and depths over the view: every
    // pixel differs from its neighbours in most channels.
    static void Scene(u32 pixelFmt) {
        GXSetPixelFmt(pixelFmt, GX_ZC_LINEAR);
        u32 seed = 777;
        auto rnd = [&](u32 n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < 400; i++) {
            const f32 cx = (f32)rnd(kCopyView), cy = (f32)rnd(kCopyView), size = (f32)(2 + rnd(12));
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
            for (int k = 0; k < 3; k++) {
                GXPosition3f32(cx + (f32)rnd(100) / 100.0f * size * (k == 1 ? 1 : -1),
                               cy + (f32)rnd(100) / 100.0f * size * (k == 2 ? 1 : -1), -(f32)rnd(1000) / 1000.0f);
                GXColor4u8((u8)rnd(256), (u8)rnd(256), (u8)rnd(256), (u8)rnd(256));
            }
            GXEnd();
        }
    }

    // The image a copy of `rect` writes, and the texels a texture of its
    // size read from there shows after it (drawn 1:1 into the view's
    // corner in eight bits a channel and read back).
    struct Result {
        std::vector<u8> image, shown;
    };
    static Result Copy(const u16 rect[4], u32 format, bool mip, bool drawBefore) {
        const u16 w = mip ? (u16)std::max(1, rect[2] / 2) : rect[2], h = mip ? (u16)std::max(1, rect[3] / 2) : rect[3];
        static std::vector<u8> dest;
        dest.assign(GXGetTexBufferSize(w, h, format, 0, 0), 0xEE);
        GXTexObj obj;
        GXInitTexObj(&obj, dest.data(), w, h, format, GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjFilter(&obj, GX_NEAR, GX_NEAR);
        // A texture read from there before the copy (a draw that writes
        // nothing) is decoded already, and takes the copy's texels straight
        // from its pixels.
        if (drawBefore) Show(&obj, w, h, false);
        GXSetTexCopySrc(rect[0], rect[1], rect[2], rect[3]);
        GXSetTexCopyDst(w, h, format, mip ? 1 : 0);
        GXCopyTex(dest.data(), 0);
        Result r;
        r.image = dest;
        r.shown = Show(&obj, w, h, true);
        return r;
    }
    static std::vector<u8> Show(GXTexObj* obj, u16 w, u16 h, bool write) {
        const u32 pixelFmt = GXHostGetState()->pixelFmt;
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXSetColorUpdate(write ? 1 : 0);
        GXSetAlphaUpdate(write ? 1 : 0);
        GXLoadTexObj(obj, GX_TEXMAP0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetZMode(0, GX_ALWAYS, 0);
        const u16 sw = std::min<u16>(w, (u16)kCopyView), sh = std::min<u16>(h, (u16)kCopyView);
        const f32 x[4] = {0, (f32)sw, (f32)sw, 0}, y[4] = {0, 0, (f32)sh, (f32)sh};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (int k = 0; k < 4; k++) {
            GXPosition3f32(x[k], y[k], 0);
            GXColor4u8(255, 255, 255, 255);
            GXTexCoord2f32(x[k] / (f32)w, y[k] / (f32)h);
        }
        GXEnd();
        GXSetVtxDesc(GX_VA_TEX0, GX_NONE);
        GXTest_VertexColourStage();
        GXSetZMode(1, GX_LEQUAL, 1);
        GXSetColorUpdate(1);
        GXSetAlphaUpdate(1);
        std::vector<u8> shown = GXHostReadEfbRect(0, 0, sw, sh);
        GXSetPixelFmt(pixelFmt, GX_ZC_LINEAR);
        return shown;
    }
};

// Copies of odd and even sizes, whole lines and parts of them, halved or
// not, from frame buffers with and without alpha, in the formats the wide
// paths take (RGBA8 tiles, and depth as RGBA8 tiles) and one they leave:
// the same image and the same texels at every lane width, and those of the
// texel module's box filter and encoder.
TEST_F(RasterCopy, CopiesAreTheSameAtEveryLaneWidth) {
    const u16 rects[][4] = {{0, 0, 96, 96}, {3, 5, 40, 24}, {1, 2, 33, 17}, {0, 0, 640, 8},  {7, 1, 64, 12},
                            {0, 9, 2, 4},   {5, 0, 1, 7},   {2, 3, 48, 8},  {0, 4, 640, 5}, {6, 6, 72, 40}};
    for (u32 pixelFmt : {(u32)GX_PF_RGBA6_Z24, (u32)GX_PF_RGB8_Z24})
        for (u32 format : {(u32)GX_TF_RGBA8, (u32)GX_TF_Z24X8, (u32)GX_TF_RGB565})
            for (bool mip : {false, true})
                for (bool drawBefore : {false, true})
                    for (const auto& rect : rects) {
                        if (format == GX_TF_Z24X8 && mip) continue;
                        const std::string trace = "pixel format " + std::to_string(pixelFmt) + ", format " +
                                                  std::to_string(format) + ", mip " + std::to_string(mip) +
                                                  ", decoded before " + std::to_string(drawBefore) + ", " +
                                                  std::to_string(rect[0]) + "," + std::to_string(rect[1]) + " " +
                                                  std::to_string(rect[2]) + "x" + std::to_string(rect[3]);
                        SCOPED_TRACE(trace);
                        Result at[3];
                        const int lanes[3] = {4, 8, 16};
                        for (int i = 0; i < 3; i++) {
                            GXHostReset();
                            SetUp();
                            GXHostSetRasterLanes(lanes[i]);
                            Scene(pixelFmt);
                            at[i] = Copy(rect, format, mip, drawBefore);
                        }
                        // The four-lane copy against the texel module's own steps.
                        GXHostReset();
                        SetUp();
                        Scene(pixelFmt);
                        std::vector<u8> pixels = GXHostReadEfbRect(rect[0], rect[1], rect[2], rect[3]);
                        std::vector<u32> depth(pixels.size() / 4);
                        for (size_t k = 0; k < depth.size(); k++) {
                            u8 c[4];
                            GXHostReadEfb(rect[0] + (u32)(k % rect[2]), rect[1] + (u32)(k / rect[2]), c, &depth[k]);
                            if (pixelFmt != GX_PF_RGBA6_Z24) pixels[k * 4 + 3] = 255;
                        }
                        u16 w = rect[2], h = rect[3];
                        if (mip) {
                            std::vector<u8> half((size_t)std::max(1, w / 2) * std::max(1, h / 2) * 4);
                            GXTexels_BoxHalve(pixels.data(), w, h, half.data());
                            pixels.swap(half);
                            w = (u16)std::max(1, w / 2);
                            h = (u16)std::max(1, h / 2);
                        }
                        std::vector<u8> expect(GXGetTexBufferSize(w, h, format, 0, 0));
                        GXTexels_Encode(pixels.data(), depth.data(), w, h, format, expect.data());
                        EXPECT_TRUE(at[0].image == expect);
                        GXTexelLevel level;
                        ASSERT_TRUE(GXTexels_DecodeLevel(expect.data(), format, w, h, nullptr, 0, 0, &level));
                        const u16 sw = std::min<u16>(w, (u16)kCopyView), sh = std::min<u16>(h, (u16)kCopyView);
                        bool shownRight = true;
                        for (u32 y = 0; y < sh; y++)
                            for (u32 x = 0; x < sw; x++)
                                for (int c = 0; c < 3; c++)
                                    shownRight &= at[0].shown[(y * sw + x) * 4 + c] == level.rgba[(y * w + x) * 4 + c];
                        EXPECT_TRUE(shownRight);
                        for (int i = 1; i < 3; i++) {
                            EXPECT_TRUE(at[i].image == at[0].image) << lanes[i] << " lanes";
                            EXPECT_TRUE(at[i].shown == at[0].shown) << lanes[i] << " lanes";
                        }
                    }
}

}  // namespace
