// The databank and the credits from the front end (data/input/screens.txt):
// the main menu's Databank button opens the databank, Vehicles lists its
// entries with their picture and description, the Credits button rolls the
// credits (their static pages, then the scroll) until Plus ends them, and B
// leaves the databank for the main menu. Frames of the vehicle entry, of the
// credits' first static page, of the title page with its notice (one line,
// measured for centring at its wrap of 1280) and of the scroll are held
// against their recorded pictures.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

namespace screensrun {
namespace {

constexpr int kFrames = 2040;

// The run writes every 30th frame; these are held against their pictures.
const WatchedGolden kGoldens[] = {
    {1200, "screens_databank.png", 30},
    {1380, "screens_credits_page.png", 30},
    {1620, "screens_credits_notice.png", 30},
    {1800, "screens_credits_scroll.png", 30},
};

int Failed(const char* what) { return gWatched.Failed("screens", what); }

int Check() {
    if (!gWatched.InOrder({"FrontEnd: screen \"DatabankScreen\"", "Databank: 2 entries in VEHICLES",
                           "Credits: rolling (2 static pages, 3 scrolling)", "Credits: ended"}))
        return Failed("the databank, its vehicles and the credits in turn");
    // B leaves the databank for the main menu again.
    if (gWatched.Printed("FrontEnd: screen \"MainMenuScreen\"") != 2) return Failed("the main menu after the databank");
    for (const WatchedGolden& g : kGoldens)
        if (!WatchedFrameMatches("screens", g)) return 1;
    return 0;
}

TEST(ScreensRun, TheDatabankListsItsEntriesAndRollsTheCredits) {
    ExpectWatchedLevelPasses("screens", "screens.txt", kFrames, Check, "", nullptr, kGoldens[0]);
}

}  // namespace
}  // namespace screensrun
