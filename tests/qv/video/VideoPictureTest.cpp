// A movie frame drawn through its material: the colour conversion reads the
// codec's row-ordered planes through their offset textures and gives each
// pixel the colour of its Y, cR and cB samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/GXHost.h"
#include "platform/OS.h"
#include "qv/render/MaterialFixture.h"
#include "qv/video/Video.h"
#include "support/MovieFixture.h"

namespace {

class VideoPicture : public MaterialFixture {
protected:
    void SetUp() override {
        MaterialFixture::SetUp();
        OSHostReset();
        Video_InitModule();
    }
    void TearDown() override {
        Video_DeinitModule();
        MaterialFixture::TearDown();
    }
};

int Clamp(double v) { return std::clamp((int)std::lround(v), 0, 255); }

// A picture whose width and chroma width are no multiple of the planes'
// 32-byte rows: the luma a diagonal ramp, cR rising across, cB down.
TEST_F(VideoPicture, EachPixelHasTheColourOfItsPlanesSamples) {
    TestMovie movie;
    movie.width = 40;
    movie.height = 12;
    movie.frames = 2;
    movie.chromaRamps = true;
    ASSERT_TRUE(Test_WriteMovie(disc + "/video/ramps.bik", movie));
    Video* v = Video_CreateStreaming("ramps", false, 0, nullptr, 0);
    ASSERT_NE(v, nullptr);

    ScreenState();
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_NOOP);
    GXSetZMode(0, GX_ALWAYS, 0);
    // The full-screen view is 640 by 512 over the 480 lines: one picture row
    // a line.
    Video_Draw(v, 0, 0, 40, 12 * 512.0f / 480.0f, 0);

    int worst = 0;
    for (int y = 0; y < movie.height; y++)
        for (int x = 0; x < movie.width; x++) {
            const double luma = (x == 0 && y == 0) ? 0 : x + y;
            const double cr = 64 + 4 * (x / 2) - 128, cb = 64 + 8 * (y / 2) - 128;
            const double l = 1.164 * (luma - 16);
            const int want[3] = {Clamp(l + 1.596 * cr), Clamp(l - 0.391 * cb - 0.813 * cr), Clamp(l + 2.018 * cb)};
            u8 c[4];
            ASSERT_TRUE(GXHostReadEfb((u32)x, (u32)y, c, nullptr));
            for (int i = 0; i < 3; i++) {
                worst = std::max(worst, std::abs(c[i] - want[i]));
                ASSERT_NEAR(c[i], want[i], 4) << "pixel " << x << "," << y << " channel " << i;
            }
        }
    RecordProperty("worst", worst);
    Video_Destroy(v, nullptr);
}

}  // namespace
