// The glow: a bloom of the bright parts of glow surfaces (or of the whole
// picture) added over the frame, run, as the in-game draw runs it, with the
// state the last material draw left behind.
#include <gtest/gtest.h>

#include <vector>

#include "MaterialFixture.h"
#include "platform/MTX.h"

namespace {

class Glow : public MaterialFixture {
protected:
    void TearDown() override {
        QV_HDR_IgnoreGlowMaterial = false;
        MaterialFixture::TearDown();
    }
    // The whole picture, vertex colour straight into the frame buffer with
    // no depth test and no blending.
    static void ScreenState() {
        MaterialFixture::ScreenState();
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
        GXSetZMode(0, GX_ALWAYS, 0);
    }
    // A rectangle of one colour whose destination alpha is dstAlpha (4 marks
    // a glow surface, 63 an ordinary one).
    static void Rect(f32 x0, f32 y0, f32 x1, f32 y1, u32 rgb, u8 dstAlpha) {
        GXSetDstAlpha(1, dstAlpha);
        GXBegin(GX_QUADS, GX_VTXFMT7, 4);
        const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; i++) {
            GXPosition3f32(xs[i], ys[i], -0.5f);
            GXColor1u32(rgb << 8 | 0xFF);
        }
        GXEnd();
    }
    static std::vector<int> Pixel(u32 x, u32 y) {
        u8 c[4];
        EXPECT_TRUE(GXHostReadEfb(x, y, c, nullptr));
        return {c[0], c[1], c[2]};
    }
    // The glow as the in-game draw runs it: after the world's materials,
    // whose last selection is the null material.
    static void ApplyGlowAfterTheScene(float threshold, QVMat_Glow_Viewport viewport) {
        QVMaterial_SetMaterial(nullptr);
        QVMat_QV2_ApplyGlow(threshold, viewport);
    }
};

TEST_F(Glow, AGlowSurfaceBloomsOverThePictureAndNothingElseDoes) {
    QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
    ScreenState();
    // A dim ordinary background, a bright ordinary square and a bright glow
    // square; the bright ordinary one also covers the lines the glow borrows
    // for its scratch strip.
    Rect(0, 0, 640, 480, 0x202020, 63);
    Rect(40, 300, 240, 480, 0xFFFFFF, 63);
    Rect(400, 100, 520, 220, 0xFFFFFF, 4);
    const std::vector<int> dim = Pixel(20, 20);
    ApplyGlowAfterTheScene(0.25f, QVGV_Whole);

    // Around the glow square the background brightens; inside it stays white.
    const std::vector<int> near = Pixel(530, 160);
    EXPECT_GT(near[0], dim[0] + 16);
    EXPECT_EQ(near[0], near[1]);
    EXPECT_EQ(Pixel(460, 160), (std::vector<int>{255, 255, 255}));
    // Far from it, and around the bright ordinary square, nothing is added.
    EXPECT_EQ(Pixel(20, 20), dim);
    EXPECT_EQ(Pixel(250, 400), dim);
    EXPECT_EQ(Pixel(300, 470), dim);
    EXPECT_EQ(Pixel(100, 400), (std::vector<int>{255, 255, 255}));
}

TEST_F(Glow, WhereNothingPassesTheBrightPassThePictureStaysAsItWas) {
    // No glow surface on screen, or one darker than the threshold: the glow
    // is black, and adding it leaves every visible pixel as it was.
    struct Case {
        const char* what;
        u32 squareRgb;
        u8 squareAlpha;
    } cases[] = {{"no glow surface", 0xFFFFFF, 63}, {"a glow surface below the threshold", 0x303030, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
        ScreenState();
        Rect(0, 0, 640, 480, 0x202020, 63);
        Rect(400, 100, 520, 220, c.squareRgb, c.squareAlpha);
        const std::vector<u8> before = GXHostReadEfbRect(0, 0, 640, 480);
        ApplyGlowAfterTheScene(0.25f, QVGV_Whole);
        EXPECT_TRUE(GXHostReadEfbRect(0, 0, 640, 480) == before);
    }
}

TEST_F(Glow, FullScreenGlowAddsTheWeightedBlurLevelsTwice) {
    // An even picture c above a threshold of 0 blurs to about c at every
    // level (each blur tap's 8-bit weight truncates a little), so the
    // composite adds about 2 · (weight64 + weight128) · c.
    struct Case {
        float w64, w128;
    } cases[] = {{0.2f, 0.2f}, {0.0f, 0.5f}, {0.25f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w64 * 100 + c.w128);
        QVMat_QV2_SetGlowWeights(c.w64, c.w128);
        ScreenState();
        Rect(0, 0, 640, 480, 0x404040, 63);
        const int base = Pixel(320, 240)[0];
        const float added = 2.0f * (c.w64 + c.w128) * base;
        QV_HDR_IgnoreGlowMaterial = true;
        ApplyGlowAfterTheScene(0.0f, QVGV_Whole);
        QV_HDR_IgnoreGlowMaterial = false;
        for (u32 y : {20u, 240u, 470u}) {
            const std::vector<int> p = Pixel(320, y);
            EXPECT_NEAR(p[0] - base, added * 0.8f, added * 0.2f + 2.0f) << "line " << y;
            EXPECT_EQ(p[0], p[2]);
        }
    }
}

TEST_F(Glow, ItsLevelsFillTheStripBelowThePictureToo) {
    // The strip is the frame buffer's last 128 lines, 48 of them below the
    // 480 the display shows; the last level drawn there, the combined
    // 128 by 128 glow, fills it to its last line.
    QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
    ScreenState();
    Rect(0, 0, 640, 480, 0x404040, 63);
    const int base = Pixel(320, 240)[0];
    QV_HDR_IgnoreGlowMaterial = true;
    ApplyGlowAfterTheScene(0.0f, QVGV_Whole);
    for (u32 y : {481u, 503u, 504u, 527u}) EXPECT_NEAR(Pixel(64, y)[0], 0.4f * base, 0.2f * base) << "line " << y;
}

TEST_F(Glow, ViewportTwoLightsOnlyTheLowerHalf) {
    QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
    ScreenState();
    Rect(0, 0, 640, 480, 0x404040, 63);
    const std::vector<int> base = Pixel(320, 100);
    QV_HDR_IgnoreGlowMaterial = true;
    ApplyGlowAfterTheScene(0.0f, QVGV_Bottom);
    EXPECT_EQ(Pixel(320, 100), base);
    EXPECT_GT(Pixel(320, 360)[0], base[0] + 30);
}

TEST_F(Glow, ItsScratchImagesStayInsideTheEffectBuffer) {
    // The test build's address checks stop at any write past the buffer (a
    // level placed beyond it would overwrite the depth-of-field data that
    // follows it in memory); the glow still comes out.
    QVMat_QV2_SetGlowWeights(0.2f, 0.2f);
    ScreenState();
    Rect(0, 0, 640, 480, 0x404040, 4);
    const int base = Pixel(320, 240)[0];
    ApplyGlowAfterTheScene(0.0f, QVGV_Whole);
    EXPECT_GT(Pixel(320, 240)[0], base + 30);
}

}  // namespace
