// The off-screen strip at the bottom of the frame buffer: the visible lines a
// render target borrows come back with their colour and their depth.
#include <gtest/gtest.h>

#include <vector>

#include "MaterialFixture.h"
#include "platform/MTX.h"

namespace {

class FrameBufferStrip : public MaterialFixture {
protected:
    // The whole picture, vertex colour straight through, depth tested and
    // written.
    static void ScreenState() {
        MaterialFixture::ScreenState();
        GXSetCullMode(GX_CULL_NONE);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        GXSetZMode(1, GX_LEQUAL, 1);
    }
    // z from 0 (near) to -1 (far).
    static void Rect(f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 rgba) {
        GXBegin(GX_QUADS, GX_VTXFMT7, 4);
        const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; i++) {
            GXPosition3f32(xs[i], ys[i], z);
            GXColor1u32(rgba);
        }
        GXEnd();
    }
    static std::vector<u8> Pixel(u32 x, u32 y) {
        u8 c[4];
        EXPECT_TRUE(GXHostReadEfb(x, y, c, nullptr));
        return {c[0], c[1], c[2]};
    }
};

TEST_F(FrameBufferStrip, RenderTargetSwitchKeepsTheDepthOfTheLinesItBorrowed) {
    Texture* target = Texture::CreateRenderTarget("strip", 64, 64, 0, false, false, 0);
    ASSERT_NE(target, nullptr);
    const u32 top = 528 - (u32)target->height;  // the strip's first line
    ASSERT_LT(top, 470u);
    ScreenState();
    // A near green quad across the strip's first visible lines.
    Rect(0, (f32)top - 10, 30, 480, -0.25f, 0x00FF00FFu);

    QVMat_QV2_SetRenderTarget_480p(target, nullptr);
    ScreenState();
    Rect(0, (f32)top, 64, (f32)top + 64, -0.5f, 0xFFFFFFFFu);  // drawn into the target
    QVMat_QV2_SetRenderTarget_480p(nullptr, nullptr);

    // A farther red quad over it and beyond: hidden where the green one is,
    // inside the borrowed lines as above them, and drawn everywhere else,
    // the borrowed lines included.
    ScreenState();
    Rect(10, (f32)top - 20, 200, 480, -0.75f, 0xFF0000FFu);
    EXPECT_EQ(Pixel(20, top - 5), (std::vector<u8>{0, 255, 0}));
    EXPECT_EQ(Pixel(20, top + 5), (std::vector<u8>{0, 255, 0}));
    EXPECT_EQ(Pixel(20, 478), (std::vector<u8>{0, 255, 0}));
    EXPECT_EQ(Pixel(45, top + 5), (std::vector<u8>{255, 0, 0}));
    EXPECT_EQ(Pixel(45, 478), (std::vector<u8>{255, 0, 0}));
    EXPECT_EQ(Pixel(150, top + 5), (std::vector<u8>{255, 0, 0}));
    // The restore leaves depth texturing off.
    EXPECT_EQ(GXHostGetState()->zTexOp, (u32)GX_ZT_DISABLE);
    target->Destroy();
}

}  // namespace
