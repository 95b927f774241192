// The slide ramp of the sample level "TS1_01" (data/input/slides.txt): the player
// character runs into the second area, walks up the ramp's 20 degree slope
// without sliding, and slides down its 50 degree side to stand on the floor
// beyond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace slides {
namespace {

// The ramp (t1_b.lv3): up from x = 700 to its top, 150 high, from 1112 to
// 1176, down its steep side to x = 1302; z from -500 to -300.
constexpr float kSteepTop = 1176.0f, kSteepFoot = 1302.0f, kTop = 150.0f;

int Failed(const char* what) { return gWatched.Failed("slides", what); }

int Check() {
    const std::vector<WatchedFrame>& seen = gWatched.seen;
    // Up the ramp's top without a slide: jump-lock was never pressed.
    const bool onTop = std::any_of(seen.begin(), seen.end(),
                                   [](const WatchedFrame& s) { return s.y > kTop - 2.0f && s.x < kSteepTop + 10.0f; });
    if (!onTop) return Failed("never on the ramp's top");
    if (!gWatched.In(ACTORSTATE_SlopeSlide).empty()) return Failed("a shallow slide without jump-lock");
    // Down the steep side, downhill (east) all the way, to its foot.
    const std::vector<WatchedFrame> steep = gWatched.In(ACTORSTATE_SteepSlopeSlide);
    if (steep.size() < 3) return Failed("no steep slide");
    for (size_t i = 1; i < steep.size(); i++)
        if (steep[i].x < steep[i - 1].x || steep[i].y > steep[i - 1].y + 0.5f) return Failed("the slide went uphill");
    if (steep.front().x < kSteepTop - 50.0f || steep.front().z < -500.0f || steep.front().z > -300.0f)
        return Failed("the slide did not start on the steep side");
    if (steep.back().x < kSteepFoot - 60.0f || steep.back().y > 40.0f) return Failed("the slide did not reach the foot");
    if (gWatched.In(ACTORSTATE_SteepSlopeSlideEnd).empty()) return Failed("the slide did not end with its end");
    if (seen.back().state != ACTORSTATE_Idle || std::fabs(seen.back().y) > 1.0f || seen.back().x < kSteepFoot)
        return Failed("not standing on the floor beyond the ramp at the end");
    if (gWatched.Printed("Actor: the player's first steep slide") != 1)
        return Failed("the steep slide was not reported once");
    return 0;
}

TEST(SampleLevelSlides, TheSlidesScriptWalksUpTheRampAndSlidesDownItsSteepSide) {
    ExpectWatchedLevelPasses("slides", "slides.txt", 520, Check);
}

}  // namespace
}  // namespace slides
