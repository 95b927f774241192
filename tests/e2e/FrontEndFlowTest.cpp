// The menus walked from the boot without a level (data/input/ui_flow.txt):
// the strap reminder skipped with A, the legal notice, the publisher's movie,
// the save device check, A and B on the title screen, New Game and Normal on
// the main menu and the difficulty screen, the save menus making the save
// file, and the new game's level "t1", where remote 0's stick walks the player;
// then Plus opens the pause menu, Save Game writes the first file, Exit Game
// and Yes go back to the front end, and Load Game reads that file again.
// Frames of each step are held against their recorded pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>

#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/memcard/SaveFormat.h"
#include "support/WatchedLevel.h"

namespace frontendflow {
namespace {

constexpr int kFrames = 3300;

// The run writes every 30th frame; these are held against their pictures.
const WatchedGolden kGoldens[] = {
    {300, "fe_notice.png", 30},  {780, "fe_title.png", 30},   {870, "fe_mainmenu.png", 30},
    {930, "fe_difficulty.png", 30}, {1050, "fe_card.png", 30}, {1500, "fe_t1.png", 30},
    {1830, "fe_pause.png", 30},  {2100, "fe_saved.png", 30},  {2460, "fe_quit_mainmenu.png", 30},
    {2580, "fe_load_files.png", 30},
};

// The save file's payload, decoded; false when the file is missing or refused.
bool SavedPayload(SaveGameData* out, std::vector<unsigned char>* image) {
    std::ifstream in(gHostOptions.nand + "/Data0", std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < QVMC_HEADER_SIZE + (size_t)SGD_SIZE) return false;
    image->assign(file.begin() + QVMC_HEADER_SIZE, file.begin() + QVMC_HEADER_SIZE + SGD_SIZE);
    char error[128];
    return SaveGameData_Decode(image->data(), out, error, sizeof error);
}

int Failed(const char* what) { return gWatched.Failed("frontend", what); }

int Check() {
    if (!gWatched.InOrder({"FrontEnd: screen \"WiiStrapReminderScreen\"", "FrontEnd: screen \"Copyright\"",
                           "FrontEnd: screen \"PublisherVideo\"", "FrontEnd: screen \"SplashScreen\"",
                           "FrontEnd: screen \"DifficultyScreen\"", "FrontEnd: normal game mode",
                           "FrontEnd: screen \"NewGameScreen\"", "Game: state 4 (level loading)",
                           "Level t1 start script"}))
        return Failed("the screens of the menus and the level");
    // The main menu after the title, after the quit and after the load's notice; the file
    // list and the notice for the new game's save and for the load.
    if (gWatched.Printed("FrontEnd: screen \"MainMenuScreen\"") != 3 ||
        gWatched.Printed("FrontEnd: screen \"MCSelectFile\"") != 2 ||
        gWatched.Printed("FrontEnd: screen \"AutosaveWarning\"") != 2)
        return Failed("the main menu, the file list and the notice, each as often as the run shows them");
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
    // In t1 the pause menu saved over the first file, quit to the front end, and Load Game read it back.
    if (!gWatched.InOrder({"Level t1 start script", "PauseMenu: opened by controller 0",
                           "PauseMenu: screen \"SaveGameScreen\"", "PauseMenu: screen \"PauseMenuExitScreen\"",
                           "PauseMenu: quit to the front end", "FrontEnd: screen \"LoadGameScreen\""}))
        return Failed("the pause menu's save and quit, and the load");
    SaveGameData saved;
    std::vector<unsigned char> payload;
    if (!SavedPayload(&saved, &payload)) return Failed("the save file is missing or refused");
    if (std::string(saved.header.levelName) != "t1") return Failed("the save does not name t1");
    // The player spent between 4 and 10 seconds in t1 before saving (from its first frame to the save).
    if (!(saved.header.gameTime > 4.0f && saved.header.gameTime < 10.0f)) return Failed("the saved play time");
    std::vector<unsigned char> loaded(SGD_SIZE);
    SaveGameData_Encode(g_SaveGameData, loaded.data());
    if (loaded != payload) return Failed("the loaded save data differs from the file");
    if (bGamePaused) return Failed("the game stayed paused after the quit");
    for (const WatchedGolden& g : kGoldens)
        if (!WatchedFrameMatches("frontend", g)) return 1;
    return 0;
}

TEST(FrontEndFlow, TheMenusLeadIntoANewGameOfT1WhosePauseMenuSavesQuitsAndLoads) {
    ExpectWatchedLevelPasses("frontend", "ui_flow.txt", kFrames, Check, "", nullptr, kGoldens[0]);
}

}  // namespace
}  // namespace frontendflow
