// The menus walked from the boot without a level (data/input/ui_flow.txt):
// the strap reminder skipped with A, the legal notice, the publisher's movie,
// the save device check, A and B on the title screen, New Game and Normal on
// the main menu and the difficulty screen, the save menus making the save
// file, and the new game's level "t1", where remote 0's stick walks the player.
// Frames of each step are held against their recorded pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "game/GameSystems/GameSystems.h"
#include "support/WatchedLevel.h"

namespace frontendflow {
namespace {

constexpr int kFrames = 1700;

// The run writes every 30th frame; these are held against their pictures.
const WatchedGolden kGoldens[] = {
    {300, "fe_notice.png", 30},  {780, "fe_title.png", 30},   {870, "fe_mainmenu.png", 30},
    {930, "fe_difficulty.png", 30}, {1050, "fe_card.png", 30}, {1500, "fe_t1.png", 30},
};

int Failed(const char* what) { return gWatched.Failed("frontend", what); }

int Check() {
    if (!gWatched.InOrder({"FrontEnd: screen \"WiiStrapReminderScreen\"", "FrontEnd: screen \"Copyright\"",
                           "FrontEnd: screen \"PublisherVideo\"", "FrontEnd: screen \"SplashScreen\"",
                           "FrontEnd: screen \"MainMenuScreen\"", "FrontEnd: screen \"DifficultyScreen\"",
                           "FrontEnd: normal game mode", "FrontEnd: screen \"NewGameScreen\"",
                           "FrontEnd: screen \"MCSelectFile\"", "FrontEnd: screen \"AutosaveWarning\"",
                           "Game: state 4 (level loading)", "Level t1 start script"}))
        return Failed("the screens of the menus and the level");
    if (gWatched.PrintedStarting("Video: ") != 0) return Failed("the publisher's movie did not play");
    if (!std::filesystem::exists(gHostOptions.nand + "/Data0")) return Failed("no save file");
    const WorldInfo& world = gameSystems.worldInfo;
    if (!world.bIsPlayerControlled[0] || world.bIsPlayerControlled[1] || world.bReplayMode)
        return Failed("remote 0 does not control the only player, or the game is a replay");
    // The stick of remote 0 walked the player in t1.
    if (gWatched.seen.size() < 100) return Failed("no player character in t1");
    const WatchedFrame& first = gWatched.seen.front();
    const WatchedFrame& last = gWatched.seen.back();
    if (std::hypot(last.x - first.x, last.z - first.z) < 1.0f) return Failed("remote 0's stick did not move the player");
    for (const WatchedGolden& g : kGoldens)
        if (!WatchedFrameMatches("frontend", g)) return 1;
    return 0;
}

TEST(FrontEndFlow, TheMenusLeadFromTheNoticesIntoANewGameOfT1) {
    ExpectWatchedLevelPasses("frontend", "ui_flow.txt", kFrames, Check, "", nullptr, kGoldens[0]);
}

}  // namespace
}  // namespace frontendflow
