// The rasteriser's vertex stage across draws: a vertex sent again with the
// same bytes is transformed once while nothing the vertex stage reads has
// changed, and again whenever something has.
#include <gtest/gtest.h>

#include <vector>

#include "platform/GXHost.h"
#include "platform/MTX.h"
#include "support/GXSquareView.h"

namespace {

const u32 kViewSide = 64;

class RasterVertices : public ::testing::Test {
protected:
    void SetUp() override {
        GXHostReset();
        GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
        GXTest_SquareView((int)kViewSide);
        GXTest_VertexColourStage();
        GXTest_PosColourVertices();
        GXSetZMode(0, GX_ALWAYS, 0);
        Clear();
    }
    void TearDown() override { GXHostReset(); }

    // Black everywhere, through a clearing copy (which sets nothing the
    // vertex stage reads).
    static void Clear() {
        GXSetCopyClear({0, 0, 0, 255}, 0xFFFFFF);
        GXSetTexCopySrc(0, 0, kViewSide, kViewSide);
        GXSetTexCopyDst(kViewSide, kViewSide, GX_TF_RGBA8, 0);
        static std::vector<u8> scratch(kViewSide * kViewSide * 4);
        GXCopyTex(scratch.data(), 1);
    }

    // An axis-aligned quad of one colour, as a draw of its own.
    static void Quad(f32 x0, f32 y0, f32 x1, f32 y1, GXColor c) {
        const f32 xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (int i = 0; i < 4; i++) {
            GXPosition3f32(xs[i], ys[i], 0);
            GXColor4u8(c.r, c.g, c.b, c.a);
        }
        GXEnd();
    }

    static std::vector<u8> Pixel(u32 x, u32 y) {
        u8 c[4] = {};
        EXPECT_TRUE(GXHostReadEfb(x, y, c, nullptr));
        return {c[0], c[1], c[2]};
    }
};

// A matrix moving by (x, y).
void Moved(Mtx m, f32 x, f32 y) {
    MTXIdentity(m);
    m[0][3] = x;
    m[1][3] = y;
}

TEST_F(RasterVertices, AVertexSentAgainFollowsWhatWasSetBetweenTheDraws) {
    struct Case {
        const char* what;
        void (*before)();   // set before the first draw
        void (*between)();  // the one call between the two draws of the same quad
        u32 x, y;           // a pixel only the second draw can cover as expected
        u8 expect[3];
    } cases[] = {
        {"position matrix loaded", [] {},
         [] {
             Mtx m;
             Moved(m, 32, 0);
             GXLoadPosMtxImm(m, GX_PNMTX0);
         },
         40, 8, {255, 255, 255}},
        {"current matrix chosen",
         [] {
             Mtx m;
             Moved(m, 0, 32);
             GXLoadPosMtxImm(m, GX_PNMTX1);
         },
         [] { GXSetCurrentMtx(GX_PNMTX1); }, 8, 40, {255, 255, 255}},
        {"viewport moved", [] {}, [] { GXSetViewport(32, 32, (f32)kViewSide, (f32)kViewSide, 0, 1); }, 40, 40,
         {255, 255, 255}},
        {"material colour from its register",
         [] {
             GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_REG, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
             GXSetChanMatColor(GX_COLOR0A0, {200, 0, 0, 255});
         },
         [] { GXSetChanMatColor(GX_COLOR0A0, {0, 200, 0, 255}); }, 8, 8, {0, 200, 0}},
        {"ambient colour of a lit channel",
         [] {
             GXSetChanCtrl(GX_COLOR0A0, 1, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT_NULL, GX_DF_NONE, GX_AF_NONE);
             GXSetChanAmbColor(GX_COLOR0A0, {30, 30, 30, 255});
         },
         [] { GXSetChanAmbColor(GX_COLOR0A0, {0, 0, 150, 255}); }, 8, 8, {0, 0, 150}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.before();
        Quad(0, 0, 16, 16, {255, 255, 255, 255});
        const std::vector<u8> first = Pixel(c.x, c.y);
        c.between();
        Quad(0, 0, 16, 16, {255, 255, 255, 255});
        const std::vector<u8> second = Pixel(c.x, c.y);
        EXPECT_NE(first, second) << c.what << ": the pixel was already as expected after the first draw";
        EXPECT_EQ(second, std::vector<u8>(c.expect, c.expect + 3)) << c.what;
    }
}

// More distinct vertices in one state than are kept from draw to draw: the
// quads drawn after the keeping starts over land where and as they should,
// and drawing them all again gives the same picture.
TEST_F(RasterVertices, MoreDistinctVerticesThanAreKeptStillLandWhereTheyShould) {
    const u32 kQuads = 5000;  // 20000 vertices, each quad one pixel
    auto colour = [](u32 k) { return GXColor{(u8)(1 + k / 4096 * 100), (u8)(k & 255), (u8)(k >> 8 & 15), 255}; };
    auto drawAll = [&] {
        for (u32 k = 0; k < kQuads; k++) {
            const f32 x = (f32)(k % kViewSide), y = (f32)(k / kViewSide % kViewSide);
            Quad(x, y, x + 1, y + 1, colour(k));
        }
    };
    drawAll();
    const std::vector<u8> once = GXHostReadEfbRect(0, 0, kViewSide, kViewSide);
    for (u32 p = 0; p < kViewSide * kViewSide; p++) {
        // The last quad on each pixel shows.
        const u32 k = p + 4096 < kQuads ? p + 4096 : p;
        const GXColor c = colour(k);
        ASSERT_EQ(std::vector<u8>(&once[p * 4], &once[p * 4 + 3]), (std::vector<u8>{c.r, c.g, c.b}))
            << "pixel " << p;
    }
    Clear();
    drawAll();
    EXPECT_EQ(GXHostReadEfbRect(0, 0, kViewSide, kViewSide), once);
}

}  // namespace

// A channel's colour and alpha parts set apart are lit each as its own set-up
// says, whether the other is lit, unlit or lit by other lights.
TEST_F(RasterVertices, ColourAndAlphaPartsSetApartAreLitEachByItsOwn) {
    struct Case {
        const char* what;
        u8 colourLit, alphaLit;
        u32 colourLights, alphaLights;
        u8 expect[4];  // as the RGBA6 frame buffer keeps it
    } cases[] = {
        // Ambient (20, 20, 20, 40), material register (200, 160, 120, 128), vertex white.
        {"colour lit by its ambient, alpha unlit", 1, 0, GX_LIGHT_NULL, GX_LIGHT_NULL, {20, 20, 20, 130}},
        {"colour unlit, alpha lit by its ambient", 0, 1, GX_LIGHT_NULL, GX_LIGHT_NULL, {203, 162, 121, 40}},
        {"colour lit by a light, alpha by its ambient", 1, 1, GX_LIGHT0, GX_LIGHT_NULL, {121, 20, 20, 40}},
        {"colour by its ambient, alpha lit by a light", 1, 1, GX_LIGHT_NULL, GX_LIGHT0, {20, 20, 20, 142}},
    };
    for (const Case& c : cases) {
        SetUp();
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
        GXLightObj red;
        GXInitLightPos(&red, 0, 0, 100);
        GXInitLightColor(&red, {100, 0, 0, 100});
        GXLoadLightObjImm(&red, GX_LIGHT0);
        GXSetChanAmbColor(GX_COLOR0A0, {20, 20, 20, 40});
        GXSetChanMatColor(GX_COLOR0A0, {200, 160, 120, 128});
        // A lit part takes its material from the vertex, an unlit one from the register.
        GXSetChanCtrl(GX_COLOR0, c.colourLit, GX_SRC_REG, c.colourLit ? GX_SRC_VTX : GX_SRC_REG, c.colourLights,
                      GX_DF_NONE, GX_AF_NONE);
        GXSetChanCtrl(GX_ALPHA0, c.alphaLit, GX_SRC_REG, c.alphaLit ? GX_SRC_VTX : GX_SRC_REG, c.alphaLights,
                      GX_DF_NONE, GX_AF_NONE);
        Quad(0, 0, 16, 16, {255, 255, 255, 255});
        u8 px[4] = {};
        ASSERT_TRUE(GXHostReadEfb(8, 8, px, nullptr));
        for (int i = 0; i < 4; i++) EXPECT_NEAR(px[i], c.expect[i], 1) << c.what << " component " << i;
    }
}
