// The slide-attack yard, the sample level "t73" (data/input/moves8_slides.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace slideattackyard {
namespace {

WatchedActor sTank(81, "hover tank");

void Record(int) { sTank.Record(); }

int CheckSlides() {
    for (const std::string& line : gWatched.out) fprintf(stderr, "  %s\n", line.c_str());
    return sTank.Failed("slides", "dump");
}

TEST(SampleLevelSlideAttackYard, TheHeroSlidesIntoTheTanksHatchAndIsSlidBackFromTheSteepSlope) {
    ExpectWatchedLevelPasses("slides", "moves8_slides.txt", 300, CheckSlides, "t73", Record);
}

}  // namespace
}  // namespace slideattackyard
