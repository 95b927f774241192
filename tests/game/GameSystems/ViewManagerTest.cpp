/*
 * Exercises ViewManager against a host display: views are added, begun and ended, and the result
 * is read from the QVView stack and the recorded GX commands. Begin pushes a view and End pops it,
 * so the two must pair up; TearDown pops what a failed test leaves above the starting depth.
 */
#include "game/GameSystems/ViewManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GXHost.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVView.h"
#include "support/DisplayFixture.h"

namespace {

class ViewManagerTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        depth = QVView_GetDepth();
        view.Init();
    }
    void TearDown() override {
        while (QVView_GetDepth() > depth) QVView_Pop();
        DisplayFixture::TearDown();
    }
    int depth = 0;
    ViewManager view;
    // The view clears: clearing copies of the view.
    size_t Clears() { return GXHostCount(GXCMD_CopyTex); }
};

TEST_F(ViewManagerTest, FourByThreeDisplayGetsTheLetterbox) {
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    EXPECT_EQ(view.GetNumValid(), 0);
    EXPECT_EQ(view.Add(nullptr, nullptr), 0);
    EXPECT_EQ(view.GetNumValid(), 1);
    view.Begin(0, 0);
    EXPECT_EQ(QVView_GetDepth(), depth + 1) << "a view of its own";
    const QVRect* v = QVView_GetViewport();
    // The bars take 71.25 lines at the top and end the picture at 408.75, leaving 337.5 of 480.
    // The aspect ratio is checked apart from this, since 640 / 337.5 is about 1.9, not 16:9.
    EXPECT_FLOAT_EQ(v->y, 0.1484375f * 480);
    EXPECT_FLOAT_EQ(v->y + v->height, 0.8515625f * 480);
    EXPECT_FLOAT_EQ(v->width, 640.0f);
    EXPECT_FLOAT_EQ(QVView_GetAspectRatio(), 16.0f / 9.0f);
    EXPECT_EQ(Clears(), 0u);
    EXPECT_EQ(view.currView, 0);
    view.End(true);
    EXPECT_EQ(QVView_GetDepth(), depth);
    view.Clear();
    EXPECT_EQ(view.GetNumValid(), 0);
    EXPECT_EQ(view.currView, -1);
}

TEST_F(ViewManagerTest, WideScreenFillsTheDisplayAndSkippedClearFlagsClearNothing) {
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    view.Add(nullptr, nullptr);
    EXPECT_EQ(view.views[0].pInfo, &preDefinedView[0]);
    EXPECT_EQ(view.Add(nullptr, nullptr), 1);
    view.views[1].pInfo = &preDefinedView[9];  // the inset clears 7
    view.Begin(1, 7);
    EXPECT_EQ(Clears(), 0u) << "every clear flag skipped";
    view.End(true);
    // The second argument names flags to skip: 7 without 1 leaves 6, so one clear is issued, where
    // skipping 7 left nothing.
    view.Begin(1, 1);
    EXPECT_EQ(Clears(), 1u);
    const GXHostCommand* colour = GXHostFindLast(GXCMD_SetZMode);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->c, 1u) << "flags 6 clear the depth";
    EXPECT_FLOAT_EQ(QVView_GetViewport()->x, 0.6f * 640);
    view.End(true);
    for (int i = 2; i < VIEWMANAGER_MAX_VIEWS; i++) EXPECT_EQ(view.Add(nullptr, nullptr), i);
    // Slots 0 and 1 were taken above and the loop filled the rest, so a full table answers -1.
    EXPECT_EQ(view.Add(nullptr, nullptr), -1);
}

}  // namespace
