// Reading back images that frame-buffer copies made: the bounds of their
// non-black texels and whether a texel carries a mark in its alpha.
#include <gtest/gtest.h>

#include <vector>

#include "MaterialFixture.h"
#include "qv/render/QVTexelBounds.h"

namespace {

class TexelBounds : public MaterialFixture {
protected:
    // A black picture (alpha 63) with one rectangle of the colour and alpha
    // given, copied at the top left into a w by h RGBA8 image.
    std::vector<u8> Copy(int w, int h, int x0, int y0, int x1, int y1, u32 rgb, u8 alpha) {
        ScreenState();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetZMode(0, GX_ALWAYS, 0);
        Rect(0, 0, 640, 480, 0x000000, 63);
        if (x1 > x0) Rect((f32)x0, (f32)y0, (f32)x1, (f32)y1, rgb, alpha);
        std::vector<u8> image(GXGetTexBufferSize((u16)w, (u16)h, GX_TF_RGBA8, 0, 0));
        GXSetTexCopySrc(0, 0, (u16)w, (u16)h);
        GXSetTexCopyDst((u16)w, (u16)h, GX_TF_RGBA8, 0);
        GXCopyTex(image.data(), 0);
        GXPixModeSync();
        return image;
    }
    static void Rect(f32 x0, f32 y0, f32 x1, f32 y1, u32 rgb, u8 alpha) {
        GXSetDstAlpha(1, alpha);
        GXBegin(GX_QUADS, GX_VTXFMT7, 4);
        const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; i++) {
            GXPosition3f32(xs[i], ys[i], -0.5f);
            GXColor1u32(rgb << 8 | 0xFF);
        }
        GXEnd();
    }
};

TEST_F(TexelBounds, TheColouredTexelsLieInsideTheirWholeTiles) {
    struct Case {
        int w, h, x0, y0, x1, y1;  // the image and the rectangle drawn
        u32 rgb;
        bool found;
        int box[4];
    } cases[] = {
        {64, 32, 9, 5, 20, 11, 0xFFFFFF, true, {8, 4, 12, 8}},
        {64, 32, 0, 0, 1, 1, 0x040000, true, {0, 0, 4, 4}},      // one dark red texel in the corner
        {64, 32, 62, 30, 64, 32, 0x000004, true, {60, 28, 4, 4}},  // dark blue in the last tile
        {30, 18, 28, 16, 40, 40, 0x00FF00, true, {28, 16, 2, 2}},  // partial tiles end at the image's edge
        {64, 32, 70, 40, 90, 50, 0xFFFFFF, false, {0, 0, 0, 0}},  // drawn outside the copy
        {64, 32, 0, 0, 0, 0, 0, false, {0, 0, 0, 0}},            // black, whatever the alpha
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " rect " << c.x0 << "," << c.y0);
        std::vector<u8> image = Copy(c.w, c.h, c.x0, c.y0, c.x1, c.y1, c.rgb, 63);
        int box[4] = {-1, -1, -1, -1};
        EXPECT_EQ(QVTexelBounds_Colour(image.data(), c.w, c.h, box), c.found);
        EXPECT_EQ(std::vector<int>(box, box + 4), std::vector<int>(c.box, c.box + 4));
    }
}

TEST_F(TexelBounds, AnAlphaMarkIsFoundWhereverItIs) {
    // The mark on a few texels, on the last one, and nowhere while the red
    // bytes beside the alphas hold the mark's value.
    struct Case {
        int x0, y0, x1, y1;
        u8 alpha;
        bool found;
    } cases[] = {{40, 20, 42, 21, 4, true}, {63, 31, 64, 32, 4, true}, {0, 0, 64, 32, 8, false},
                 {0, 0, 64, 32, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << (int)c.alpha << " at " << c.x0 << "," << c.y0);
        std::vector<u8> image = Copy(64, 32, c.x0, c.y0, c.x1, c.y1, 0x040404, c.alpha);
        EXPECT_EQ(QVTexelBounds_HasAlpha(image.data(), 64, 32, 4), c.found);
    }
}

}  // namespace
