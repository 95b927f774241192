#include "qv/render/GP.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/GXHost.h"
#include "platform/MEM.h"
#include "platform/OS.h"
#include "platform/SC.h"
#include "platform/VI.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"

namespace {

// Thrown from the exit handler so that a stop of the console unwinds out of GPInit and the test
// can read the code.
struct Panic {
    int code;
};


// Leaves the process as the next test expects it: default settings, no shutdown flags, no exit
// handler and a working graphics start-up.
class GPFixture : public ::testing::Test {
protected:
    void SetUp() override {
        VIHostReset();
        SCHostReset();
        GXHostReset();
        savedSettings = gQVDefaults.sys;
    }
    void TearDown() override {
        gQVDefaults.sys = savedSettings;
        // These are globals that make GPDoneRender skip its copy, so a failure halfway through a
        // test must not leave them set.
        gSystemPowerOff = gSystemReset = false;
        OSHostSetExitHandler(nullptr);
        VIHostReset();
        SCHostReset();
        GPInit(nullptr);
        GXHostReset();
        OSHostReset();
    }
    SystemSettings savedSettings;
};

// One console set-up and the mode it should lead to; lines is the height expected for both the
// external buffer and the picture.
struct ModeCase {
    u32 tvFormat;
    u8 euRgb60;
    bool progressiveSetting, digitalCable;
    GXRenderModeObj* expected;
    u16 lines;
};

class RenderModes : public GPFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(RenderModes, ChosenFromTheConsoleSettings) {
    const ModeCase& c = GetParam();
    VIHostSetTvFormat(c.tvFormat);
    SCHostSetEuRgb60Mode(c.euRgb60);
    SCHostSetProgressiveMode(c.progressiveSetting ? 1 : 0);
    VIHostSetDTVStatus(c.digitalCable ? 1 : 0);
    GPInit(nullptr);
    GXRenderModeObj* rm = GPGetRenderModeObj();
    // Compares addresses: GPInit has to hand out the library's own mode object, with its fields
    // adjusted in place, not a copy.
    EXPECT_EQ(rm, c.expected);
    EXPECT_EQ(rm->fbWidth, 640);
    EXPECT_EQ(rm->efbHeight, 480);
    EXPECT_EQ(rm->viWidth, 660);
    // A margin of 30 on both sides of 660 adds up to a width of 720, so the picture is centred.
    EXPECT_EQ(rm->viXOrigin, 30);
    EXPECT_EQ(rm->xfbHeight, c.lines);
    EXPECT_EQ(rm->viHeight, c.lines);
    EXPECT_EQ(rm->xfbHeight % 2, 0);
    // Only PAL without the 60 Hz setting has the taller picture. In the cases listed the height
    // equals c.lines, so the vertical origin comes to 0.
    u16 tvHeight = c.tvFormat == VI_PAL && !c.euRgb60 ? 574 : 480;
    EXPECT_EQ(rm->viYOrigin, (tvHeight - c.lines) / 2);
    EXPECT_EQ(VIHostGetState()->pan[3], c.lines);
    EXPECT_EQ(VIGetCurrentFrameBuffer(), GPGetCurrentBuffer());
}

// Progressive scan needs both the setting and the digital cable: rows two and three each lack one
// and fall back to the interlaced mode. PAL at 50 Hz stays interlaced even with both.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderModes,
    ::testing::Values(ModeCase{VI_PAL, 1, true, true, &GXEurgb60Hz480Prog, 480},
                      ModeCase{VI_PAL, 1, false, true, &GXEurgb60Hz480IntDf, 480},
                      ModeCase{VI_PAL, 1, true, false, &GXEurgb60Hz480IntDf, 480},
                      ModeCase{VI_PAL, 0, true, true, &GXPal528IntDf, 574},
                      ModeCase{VI_NTSC, 0, true, true, &GXNtsc480Prog, 480},
                      ModeCase{VI_NTSC, 0, false, true, &GXNtsc480IntDf, 480},
                      ModeCase{VI_MPAL, 0, true, true, &GXMpal480Prog, 480},
                      ModeCase{VI_EURGB60, 0, false, false, &GXEurgb60Hz480IntDf, 480}));

TEST_F(GPFixture, UnknownTVFormatStopsTheConsole) {
    // Throwing keeps GPInit from going on without a mode.
    OSHostSetExitHandler([](int code) { throw Panic{code}; });
    VIHostSetTvFormat(7);
    testing::internal::CaptureStderr();
    // Stays at -1 if GPInit returns normally, so a missing stop fails the check for 70.
    int code = -1;
    try {
        GPInit(nullptr);
    } catch (const Panic& p) {
        code = p.code;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 70);
    EXPECT_NE(err.find("GPInit.cpp at line 447"), std::string::npos);
    EXPECT_NE(err.find("GPInit: invalid TV format"), std::string::npos);
}

TEST_F(GPFixture, FixedBuffersComeFromTheArenasFilledAsTheirUsersExpect) {
    ASSERT_TRUE(MEMHostInitArenas(1));
    // Free space is read before GPInit; the difference afterwards is what start-up took from each
    // arena.
    u32 free2 = MEMGetTotalFreeSizeForExpHeap(MEMHostArena(2));
    u32 free1 = MEMGetTotalFreeSizeForExpHeap(MEMHostArena(1));
    GPInit(nullptr);
    // At least, not exactly: the heap may add headers and alignment to the sizes asked for.
    EXPECT_GE(free2 - MEMGetTotalFreeSizeForExpHeap(MEMHostArena(2)),
              QVMAT_CAPTURE_BYTES + QVMAT_DISPLAY_BUFFER_BYTES + QVMAT_EFFECT_BYTES + QVMAT_EFFECT_DOFZ_BYTES +
                  QVMAT_RESTORE_BYTES + QVMAT_RESTORE_Z_BYTES);
    EXPECT_GE(free1 - MEMGetTotalFreeSizeForExpHeap(MEMHostArena(1)), GP_FIFO_BYTES);
    u8* buffers[] = {QVMat_QV2_Standard_CaptureTextureData, (u8*)GPGetCurrentBuffer(), QVMat_QV2_EffectData,
                     QVMat_QV2_EffectDOFZData, QVMat_QV2_Standard_RestoreTextureData,
                     QVMat_QV2_Standard_RestoreZTextureData};
    // The graphics hardware copies to and from memory in 32-byte blocks, so each buffer has to
    // begin on one.
    for (u8* b : buffers) EXPECT_EQ((uintptr_t)b % 32, 0u);
    // Zeroed, then the start-up's display copies of the cleared frame put black
    // (luma 16) in its first 480 lines.
    const u8* display = (const u8*)GPGetCurrentBuffer();
    EXPECT_EQ(display[0], 16);
    EXPECT_EQ(display[QVMAT_DISPLAY_BUFFER_BYTES - 1], 0);
    EXPECT_EQ(QVMat_QV2_EffectDOFZData[QVMAT_EFFECT_DOFZ_BYTES - 1], 0xFF);
    EXPECT_EQ(QVMat_QV2_Standard_RestoreZTextureData[0], 0xFF);
    // A second start-up gives the first one's blocks back.
    u32 afterFirst = MEMGetTotalFreeSizeForExpHeap(MEMHostArena(2));
    // Equal free space afterwards shows that the old blocks were returned; otherwise each start-up
    // would use up more of the arena.
    GPInit(nullptr);
    EXPECT_EQ(MEMGetTotalFreeSizeForExpHeap(MEMHostArena(2)), afterFirst);
    // The next start-up (TearDown) takes its buffers from the C library again.
    MEMHostDeinitArenas();
}

TEST_F(GPFixture, GXSetUpAfterStartUp) {
    GPInit(nullptr);
    const GXHostState* s = GXHostGetState();
    EXPECT_FLOAT_EQ(s->viewport[3], 480.0f);
    EXPECT_EQ(s->scissor[3], 480u);
    EXPECT_EQ(s->pixelFmt, (u32)GX_PF_RGBA6_Z24);
    EXPECT_EQ(s->dither, 1);
    // The largest 24-bit depth, so a cleared pixel is as far away as possible.
    EXPECT_EQ(s->copyClearZ, 0xFFFFFFu);
    EXPECT_EQ(s->copyClamp, (u32)(GX_CLAMP_TOP | GX_CLAMP_BOTTOM));
    EXPECT_EQ(memcmp(gVerticalFilter, GPGetRenderModeObj()->vfilter, 7), 0);
    // The log has not been cleared since GPInit, so these are the two copies made by start-up
    // itself.
    EXPECT_EQ(GXHostCount(GXCMD_CopyDisp), 2u);
    EXPECT_FALSE(VIHostGetState()->black);
}

TEST_F(GPFixture, FrameEndWaitsCopiesAndCounts) {
    // The counters read the console's clock, which (headless) moves only as
    // the test moves it and by a field at each retrace waited for.
    constexpr OSTime kSecond = OS_TIMER_CLOCK, kField = OS_TIMER_CLOCK / 60;
    GPInit(nullptr);
    gQVDefaults.sys.vsync = true;
    gQVDefaults.sys.lockTo30 = false;
    // The sums below count one retrace as a 60th of a second, so a different period would make
    // them meaningless.
    ASSERT_EQ(VIHostRetracePeriod(), kField);
    GXHostClearLog();
    u32 r0 = VIGetRetraceCount();
    int frames = gGPFrameCounter;
    OSHostAdvanceTime(1000);
    GPDoneRender();
    EXPECT_EQ(VIGetRetraceCount() - r0, 1u);
    EXPECT_EQ(gGPFrameCounter, frames + 1);
    const GXHostCommand* copy = GXHostFindLast(GXCMD_CopyDisp);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ptr, GPGetCurrentBuffer());
    EXPECT_EQ(copy->a, 1u);
    // The next frame's work takes a 60th of a second, its retrace another:
    // the frame ends a 30th after the last, 31 frames a second by the
    // counters' rounding, the work alone 61; the processor reaches token 1 a
    // 60th after 0.
    OSHostAdvanceTime(kSecond / 30 - kField);
    GPDoneRender();
    EXPECT_EQ(gFramesPerSecond, 31);
    EXPECT_EQ(gCPUFramesPerSecond, 61);
    OSHostAdvanceTime(kSecond / 60);
    GXSetDrawSync(1);
    EXPECT_EQ(gGPUFramesPerSecond, 61);
    // Time spent before token 0x202 must not count; only the 120th of a second between 0x202 and
    // 0x203 does, giving 120 and one more by rounding.
    OSHostAdvanceTime(100);
    GXSetDrawSync(0x202);
    OSHostAdvanceTime(kSecond / 120);
    GXSetDrawSync(0x203);
    EXPECT_EQ(gUserGPUFramesPerSecond, 121);
    // No time between a frame's end and the next frame's wait leaves the
    // work's counter alone (no division by nothing).
    GPDoneRender();
    // Read after one further frame, because the time advanced above still counted as that frame's
    // work. The next frame has none.
    const int cpu = gCPUFramesPerSecond;
    GPDoneRender();
    EXPECT_EQ(gCPUFramesPerSecond, cpu);
    EXPECT_EQ(gFramesPerSecond, 61) << "a frame of one field";
}

TEST_F(GPFixture, LockedTo30AFastFrameEndsOnTheSecondRetrace) {
    GPInit(nullptr);
    gQVDefaults.sys.vsync = true;
    gQVDefaults.sys.lockTo30 = true;
    // Ends a first frame so that the measured one begins right at a retrace and does no work.
    GPDoneRender();
    u32 r0 = VIGetRetraceCount();
    GPDoneRender();
    EXPECT_EQ(VIGetRetraceCount() - r0, 2u);
    // The same fast frame without the lock ends on the next retrace, so the second wait comes from
    // the lock alone.
    gQVDefaults.sys.lockTo30 = false;
    r0 = VIGetRetraceCount();
    GPDoneRender();
    EXPECT_EQ(VIGetRetraceCount() - r0, 1u);
}

TEST_F(GPFixture, PowerOffOrResetKeepsTheLastPicture) {
    GPInit(nullptr);
    for (bool* flag : {&gSystemPowerOff, &gSystemReset}) {
        *flag = true;
        GXHostClearLog();
        GPDoneRender();
        // With a flag set no new picture is copied out, yet the frame end still sends its sync
        // token.
        EXPECT_EQ(GXHostCount(GXCMD_CopyDisp), 0u);
        EXPECT_EQ(GXHostCount(GXCMD_SetDrawSync), 1u);
        *flag = false;
    }
}

TEST_F(GPFixture, VertexPresetsAreSentOnlyOnChange) {
    GPInit(nullptr);
    GXHostClearLog();
    QV_SetVDMode(QV_VD_IPOS_NRM_ICLR_ITEX);
    QV_SetVDMode(QV_VD_IPOS_NRM_ICLR_ITEX);
    // Two equal calls leave one clear and one flush, so the second call was dropped.
    EXPECT_EQ(GXHostCount(GXCMD_ClearVtxDesc), 1u);
    EXPECT_EQ(GXHostCount(GXCMD_Flush), 1u);
    // Points at the live state, so the checks after later mode changes read the new descriptors
    // through it.
    const GXHostState* s = GXHostGetState();
    EXPECT_EQ(s->vtxDesc[GX_VA_POS], (u32)GX_INDEX16);
    EXPECT_EQ(s->vtxDesc[GX_VA_NRM], (u32)GX_DIRECT);
    EXPECT_EQ(s->vtxDesc[GX_VA_CLR0], (u32)GX_INDEX16);
    EXPECT_EQ(s->vtxDesc[GX_VA_TEX0], (u32)GX_INDEX16);
    QV_SetVDMode(QV_VD_POS_CLR_TEX3);
    EXPECT_EQ(s->vtxDesc[GX_VA_POS], (u32)GX_DIRECT);
    EXPECT_EQ(s->vtxDesc[GX_VA_NRM], (u32)GX_NONE);
    EXPECT_EQ(s->vtxDesc[GX_VA_TEX2], (u32)GX_DIRECT);
    // A number without a preset of its own falls back to direct positions and nothing else.
    QV_SetVDMode((QV_VertexDescriptorMode)20);
    EXPECT_EQ(s->vtxDesc[GX_VA_POS], (u32)GX_DIRECT);
    EXPECT_EQ(s->vtxDesc[GX_VA_CLR0], (u32)GX_NONE);
    EXPECT_EQ(s->vtxDesc[GX_VA_TEX0], (u32)GX_NONE);
    // After a new start-up the first call always sends.
    GPInit(nullptr);
    GXHostClearLog();
    // The same mode as the last one sent before the restart; it goes out again only because GPInit
    // forgot the remembered mode.
    QV_SetVDMode((QV_VertexDescriptorMode)20);
    EXPECT_EQ(GXHostCount(GXCMD_ClearVtxDesc), 1u);
}

TEST_F(GPFixture, TriangleStripInAPresetDecodesItsVertices) {
    GPInit(nullptr);
    QV_SetVDMode(QV_VD_POS_CLR);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXHostClearLog();
    const f32 pos[3][3] = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}};
    // The colours differ in each channel and in alpha, so swapped or dropped components would
    // show.
    const GXColor col[3] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}};
    // The count has to match the three vertices sent before GXEnd, each with a position and then a
    // colour as the preset lays down.
    GXBegin(GX_TRIANGLESTRIP, GX_VTXFMT0, 3);
    for (int i = 0; i < 3; i++) {
        GXPosition3f32(pos[i][0], pos[i][1], pos[i][2]);
        GXColor4u8(col[i].r, col[i].g, col[i].b, col[i].a);
    }
    GXEnd();
    ASSERT_EQ(GXHostDraws().size(), 1u);
    const GXHostDraw& d = GXHostDraws().back();
    EXPECT_EQ(d.primitive, (u32)GX_TRIANGLESTRIP);
    ASSERT_EQ(d.vertices.size(), 3u);
    for (int i = 0; i < 3; i++) {
        for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(d.vertices[i].pos[k], pos[i][k]);
        EXPECT_EQ(d.vertices[i].clr[0].r, col[i].r);
        EXPECT_EQ(d.vertices[i].clr[0].g, col[i].g);
        EXPECT_EQ(d.vertices[i].clr[0].b, col[i].b);
        EXPECT_EQ(d.vertices[i].clr[0].a, col[i].a);
    }
}

}  // namespace
