/*
 * Checks the display settings by their two effects: the values kept in globals such as gDisplay
 * and gVerticalFilter, and the GX commands that the emulated graphics host writes to its log. The
 * TV format, progressive setting, cable and aspect ratio are set on the host side before the call
 * that reads them. The fixture saves the globals and puts them back, while the last test, which
 * covers the pool of Z requests, restores by hand the one setting it changes.
 */
#include "qv/system/Display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "platform/GXHost.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/core/QVDefaults.h"
#include "qv/render/GP.h"

namespace {

class DisplaySetUp : public ::testing::Test {
protected:
    void SetUp() override {
        savedDisplay = gDisplay;
        memcpy(savedBase, baseFilterArray, sizeof savedBase);
        memcpy(savedFilter, gVerticalFilter, sizeof savedFilter);
        VIHostReset();
        SCHostReset();
        GXHostClearLog();
        GPInit(nullptr);
    }
    void TearDown() override {
        // Later tests (movies, the frame loop) read the display record.
        gDisplay = savedDisplay;
        memcpy(baseFilterArray, savedBase, sizeof savedBase);
        memcpy(gVerticalFilter, savedFilter, sizeof savedFilter);
        VIHostReset();
        SCHostReset();
        GPInit(nullptr);
        GXHostClearLog();
    }
    Display savedDisplay;
    u8 savedBase[7];
    u8 savedFilter[7];
    std::vector<u8> Taps() { return std::vector<u8>(gVerticalFilter, gVerticalFilter + 7); }
    // Reads the log backwards, so it returns the taps sent last, or an empty list, which matches
    // no expected filter, when none were sent.
    std::vector<u8> LastSentTaps() {
        for (auto it = GXHostLog().rbegin(); it != GXHostLog().rend(); ++it)
            if (it->type == GXCMD_SetCopyFilter) return std::vector<u8>(it->filter, it->filter + 7);
        return {};
    }
};

TEST_F(DisplaySetUp, CopyFilterPresetsCustomAndBrightness) {
    System_SetCopyFilter(COPYFILTER_None, nullptr);
    EXPECT_EQ(LastSentTaps(), (std::vector<u8>{0, 0, 21, 22, 21, 0, 0}));
    // Here 0.25 becomes 8 on the four outer taps and 0.5 becomes 10 on the inner three, 62 in all.
    // The 2 missing to 64 go to the middle tap, which becomes 12.
    float quarterHalfQuarter[3] = {0.25f, 0.5f, 0.25f};
    System_SetCopyFilter(COPYFILTER_Custom, quarterHalfQuarter);
    EXPECT_EQ(Taps(), (std::vector<u8>{8, 8, 10, 12, 10, 8, 8}));
    EXPECT_EQ(LastSentTaps(), Taps());
    // Weights too large to leave room: the middle tap gets nothing extra.
    float ones[3] = {1.0f, 1.0f, 1.0f};
    // The outer taps alone make 128, above 64, so the middle stays at 20 like its neighbours.
    System_SetCopyFilter(COPYFILTER_Custom, ones);
    EXPECT_EQ(Taps(), (std::vector<u8>{32, 32, 20, 20, 20, 32, 32}));
    // An unknown type keeps the filter chosen last.
    System_SetCopyFilter(COPYFILTER_Interlaced, nullptr);
    System_SetCopyFilter((CopyFilter)7, nullptr);
    EXPECT_EQ(Taps(), (std::vector<u8>{8, 8, 10, 12, 10, 8, 8}));
    System_SetBrightness(0.5f);
    EXPECT_EQ(Taps(), (std::vector<u8>{4, 4, 5, 6, 5, 4, 4}));
    EXPECT_EQ(LastSentTaps(), Taps());
    // Brightness scales the chosen filter, not the last brightness.
    System_SetBrightness(1.0f);
    // The middle tap was 6 a moment ago; getting 12 back needs the chosen filter to be kept apart
    // from the scaled one.
    EXPECT_EQ(Taps(), (std::vector<u8>{8, 8, 10, 12, 10, 8, 8}));
}

struct ModeCase {
    u32 tvFormat;
    bool progressive;
    int mode;
    float hz;
};

// GoogleTest finds this through the namespace of ModeCase and uses it to name a failing case
// instead of printing raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "format " << c.tvFormat << (c.progressive ? " progressive" : " interlaced");
}

class DisplayMode : public DisplaySetUp, public ::testing::WithParamInterface<ModeCase> {};

// refreshPeriod is the inverse of the rate, 1/50 or 1/60 of a second. drawHeight is 512 in each
// case, although 480 is passed in.
TEST_P(DisplayMode, TvModeSetsRefreshAndMode) {
    GPInit(const_cast<GXRenderModeObj*>(GXHostRenderMode(GetParam().tvFormat, GetParam().progressive)));
    System_SetDisplayMode(1, 640, 480, 0, 24);
    EXPECT_EQ(gDisplay.mode, GetParam().mode);
    EXPECT_FLOAT_EQ(gDisplay.refreshHz, GetParam().hz);
    EXPECT_FLOAT_EQ(gDisplay.refreshPeriod, 1.0f / GetParam().hz);
    EXPECT_EQ(gDisplay.displayWidth, 640);
    EXPECT_EQ(gDisplay.drawHeight, 512);
}

// VI_EURGB60 shows that mode and rate are separate results: mode 0 as for VI_PAL, but 60 Hz as for
// VI_NTSC.
INSTANTIATE_TEST_SUITE_P(Cases, DisplayMode,
                         ::testing::Values(ModeCase{VI_NTSC, false, 1, 60.0f}, ModeCase{VI_NTSC, true, 1, 60.0f},
                                           ModeCase{VI_PAL, false, 0, 50.0f},
                                           ModeCase{VI_EURGB60, false, 0, 60.0f},
                                           ModeCase{VI_EURGB60, true, 0, 60.0f}));

// Pixel format and dithering change together: RGB8 keeps eight bits per colour and turns dithering
// off, while RGBA6 has only six and turns it on.
TEST_F(DisplaySetUp, PixelFormatAndQueries) {
    System_SetDisplayRGB8(true);
    EXPECT_EQ(gDisplay.eGXPixelFmt, 0);
    EXPECT_EQ(gDisplay.bDither, 0);
    ASSERT_NE(GXHostFindLast(GXCMD_SetPixelFmt), nullptr);
    EXPECT_EQ(GXHostFindLast(GXCMD_SetPixelFmt)->a, (u32)GX_PF_RGB8_Z24);
    EXPECT_EQ(GXHostFindLast(GXCMD_SetDither)->a, 0u);
    System_SetDisplayRGB8(false);
    EXPECT_EQ(gDisplay.eGXPixelFmt, 1);
    EXPECT_EQ(gDisplay.bDither, 1);
    EXPECT_EQ(GXHostFindLast(GXCMD_SetPixelFmt)->a, (u32)GX_PF_RGBA6_Z24);
    EXPECT_EQ(GXHostFindLast(GXCMD_SetDither)->a, 1u);

    EXPECT_FALSE(System_IsProgressive());
    SCHostSetProgressiveMode(1);
    EXPECT_FALSE(System_IsProgressive());  // no progressive cable
    VIHostSetDTVStatus(1);
    EXPECT_TRUE(System_IsProgressive());
    EXPECT_FALSE(System_IsWideScreenEnabled());
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    EXPECT_TRUE(System_IsWideScreenEnabled());
    EXPECT_TRUE(System_GetWideScreenPreference());
}

TEST_F(DisplaySetUp, DefaultGraphicsStateAndVertexFormats) {
    GXHostClearLog();
    System_SetDefaultGraphicsState();
    const GXHostCommandLog& log = GXHostLog();
    // Gives the first command of a type, where GXHostFindLast gives the last. The log was cleared
    // above, so it holds only what the default state sent.
    auto find = [&](GXHostCommandType t) -> const GXHostCommand* {
        for (const GXHostCommand& c : log)
            if (c.type == t) return &c;
        return nullptr;
    };
    const GXHostCommand* pos = find(GXCMD_LoadPosMtx);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->a, (u32)GX_PNMTX1);
    EXPECT_EQ(pos->mtx[1][1], 1.0f);
    EXPECT_EQ(pos->mtx[0][3], 0.0f);
    ASSERT_NE(find(GXCMD_SetLineWidth), nullptr);
    EXPECT_EQ(find(GXCMD_SetLineWidth)->a, 6u);
    EXPECT_EQ(find(GXCMD_SetPointSize)->a, 4u);
    EXPECT_EQ(find(GXCMD_SetCullMode)->a, (u32)GX_CULL_NONE);
    EXPECT_EQ(find(GXCMD_SetDstAlpha)->b, 63u);
    EXPECT_EQ(find(GXCMD_PokeZMode)->b, (u32)GX_ALWAYS);
    EXPECT_EQ(find(GXCMD_PokeBlendMode)->b, (u32)GX_BL_ONE);
    EXPECT_EQ(find(GXCMD_SetTevOp)->b, (u32)GX_MODULATE);
    // Vertex formats: format 1 has six attributes, its normal signed 16-bit
    // with 14 fraction bits; format 5 a signed 16-bit normal-binormal-tangent.
    int format1 = 0;
    bool nbt5 = false;
    for (const GXHostCommand& c : log) {
        if (c.type != GXCMD_SetVtxAttrFmt) continue;
        if (c.a == GX_VTXFMT1) format1++;
        if (c.a == GX_VTXFMT1 && c.b == GX_VA_NRM) {
            // With 14 fraction bits a signed 16-bit value of 16384 is 1.0, so the components of a
            // unit normal fit, with the range reaching almost 2.
            EXPECT_EQ(c.e, 14u);
        }
        if (c.a == GX_VTXFMT5 && c.b == GX_VA_NBT) nbt5 = c.d == GX_S16 && c.e == 14;
        EXPECT_NE(c.a, (u32)GX_VTXFMT3);
    }
    EXPECT_EQ(format1, 6);
    EXPECT_TRUE(nbt5);
}

TEST(ZRequests, PoolOfZeroedRecordsEachWithItsOwnBuffer) {
    const int saved = gQVDefaults.effects.maxZRequests;
    // The pool is sized when the module starts, so the setting must change before
    // QVZRequest_InitModule.
    gQVDefaults.effects.maxZRequests = 4;
    QVZRequest_InitModule();
    ASSERT_NE(pQVZRequest_RequestList, nullptr);
    for (int i = 0; i < 4; i++) {
        const QVZRequest& r = pQVZRequest_RequestList[i];
        EXPECT_EQ(r.position[0], 0.0f);
        EXPECT_EQ(r.value, 0.0f);
        EXPECT_EQ(r.flag, 0);
        ASSERT_NE(r.pBuffer, nullptr);
        for (int b = 0; b < QVZREQUEST_BUFFER_SIZE; b++) ASSERT_EQ(r.pBuffer[b], 0);
        if (i) {
            EXPECT_NE(r.pBuffer, pQVZRequest_RequestList[i - 1].pBuffer);
        }
    }
    QVZRequest_DeinitModule();
    EXPECT_EQ(pQVZRequest_RequestList, nullptr);
    QVZRequest_DeinitModule();  // a second shut-down does nothing
    // A maximum of 0 makes no pool, and the list stays null.
    gQVDefaults.effects.maxZRequests = 0;
    QVZRequest_InitModule();
    EXPECT_EQ(pQVZRequest_RequestList, nullptr);
    gQVDefaults.effects.maxZRequests = saved;
}

}  // namespace
