#include "game/GameSystems/ViewManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"

namespace {

std::vector<std::string> gCalls;
QVRect gViewport;
float gAspect;

class ViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDisplay = gDisplay;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        gCalls.clear();
        gShellNeighbours.ViewPush = [] { gCalls.push_back("push"); };
        gShellNeighbours.ViewPop = [] { gCalls.push_back("pop"); };
        gShellNeighbours.ViewSetViewport = [](const QVRect* r) {
            gViewport = *r;
            gCalls.push_back("viewport");
        };
        gShellNeighbours.ViewSetAspectRatio = [](float a) {
            gAspect = a;
            gCalls.push_back("aspect");
        };
        gShellNeighbours.ViewClear = [](int flags, const QVVector4&, float, unsigned int) {
            gCalls.push_back("clear" + std::to_string(flags));
        };
        view.Init();
    }
    void TearDown() override {
        gShellNeighbours = kShellNeighboursDefault;
        gDisplay = savedDisplay;
        SCHostReset();
    }
    Display savedDisplay;
    ViewManager view;
};

TEST_F(ViewManagerTest, FourByThreeDisplayGetsTheLetterbox) {
    SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
    EXPECT_EQ(view.GetNumValid(), 0);
    EXPECT_EQ(view.Add(nullptr, nullptr), 0);
    EXPECT_EQ(view.GetNumValid(), 1);
    view.Begin(0, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"push", "viewport", "aspect"}));
    EXPECT_FLOAT_EQ(gViewport.y, 0.1484375f * 480);
    EXPECT_FLOAT_EQ(gViewport.y + gViewport.height, 0.8515625f * 480);
    EXPECT_FLOAT_EQ(gViewport.width, 640.0f);
    EXPECT_FLOAT_EQ(gAspect, 16.0f / 9.0f);
    EXPECT_EQ(view.currView, 0);
    view.End(true);
    EXPECT_EQ(gCalls.back(), "pop");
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
    EXPECT_EQ(gCalls, (std::vector<std::string>{"push", "viewport", "aspect"}));
    gCalls.clear();
    view.Begin(1, 1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"push", "viewport", "aspect", "clear6"}));
    EXPECT_FLOAT_EQ(gViewport.x, 0.6f * 640);
    for (int i = 2; i < VIEWMANAGER_MAX_VIEWS; i++) EXPECT_EQ(view.Add(nullptr, nullptr), i);
    EXPECT_EQ(view.Add(nullptr, nullptr), -1);
}

}  // namespace
