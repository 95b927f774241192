#pragma once
// A display of 640 by 480 on a fresh graphics host for the test; after it the
// display is put back as it was and the graphics and system hosts are reset.
#include <gtest/gtest.h>

#include "platform/GXHost.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"

class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedDisplay = gDisplay;
        gDisplay.displayWidth = 640;
        gDisplay.displayHeight = 480;
        GXHostReset();
    }
    void TearDown() override {
        GXHostReset();
        gDisplay = savedDisplay;
        SCHostReset();
    }

private:
    Display savedDisplay;
};
