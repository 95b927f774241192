// The options menus walked from the boot without a level
// (data/input/options.txt): the main menu's Options, beside the hero with its
// sword; the controls screen with the legend of the hero's layouts and the
// layout row switched to the blaster layout and back; the sound screen with
// the music and the effects turned down a step and the reset row. Frames of
// the options hub and the controls legend are held against their pictures.
#include <gtest/gtest.h>

#include "support/WatchedLevel.h"

namespace optionsrun {
namespace {

constexpr int kFrames = 2100;

const WatchedGolden kGoldens[] = {
    {1050, "fe_options.png", 30},
    {1200, "fe_controls.png", 30},
};

int Check() {
    // The main menu and the options hub are each shown more than once; the screens below once.
    if (!gWatched.InOrder({"FrontEnd: screen \"SplashScreen\"", "FrontEnd: screen \"ControlOptionsScreen\"",
                           "Options: remote layout blaster", "Options: remote layout standard",
                           "FrontEnd: screen \"SoundOptionsScreen\"", "Options: music volume 0.9",
                           "Options: effects volume 0.9", "Options: volumes reset"}))
        return gWatched.Failed("options", "the screens and the settings changed on them");
    for (const WatchedGolden& g : kGoldens)
        if (!WatchedFrameMatches("options", g)) return 1;
    return 0;
}

TEST(OptionsRun, TheControlsAndSoundOptionsChangeTheSettings) {
    ExpectWatchedLevelPasses("options", "options.txt", kFrames, Check, "", nullptr, kGoldens[0]);
}

}  // namespace
}  // namespace optionsrun
