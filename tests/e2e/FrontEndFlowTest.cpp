// The menus walked from the boot without a level (data/input/ui_flow.txt):
// the strap reminder skipped with A, the legal notice, the publisher's movie,
// the save device check, A and B on the title screen, New Game and Normal on
// the main menu and the difficulty screen, the save menus making the save
// file, and the new game's level "TS1_01", where remote 0's stick walks the player;
// then Plus opens the pause menu, Save Game writes the first file, Exit Game
// and Yes go back to the front end, Load Game reads that file again, and
// Continue on the main menu plays its level again, remote 0 walking the
// player. Frames of each step are held against their recorded pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>
#include <filesystem>
#include <string>

#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/sound/Sound.h"
#include "qv/memcard/SaveFormat.h"
#include "support/WatchedLevel.h"

namespace frontendflow {
namespace {

constexpr int kFrames = 4800;
// Between the load's notice and Continue: the main menu, the loaded save data untouched by play.
constexpr int kAfterLoadFrame = 2740;

// The run writes every 30th frame; these are held against their pictures.
const WatchedGolden kGoldens[] = {
    {300, "fe_notice.png", 30},  {780, "fe_title.png", 30},   {870, "fe_mainmenu.png", 30},
    {930, "fe_difficulty.png", 30}, {1050, "fe_card.png", 30}, {1500, "fe_t1.png", 30},
    {1830, "fe_pause.png", 30},  {2100, "fe_saved.png", 30},  {2460, "fe_quit_mainmenu.png", 30},
    {2580, "fe_load_files.png", 30}, {3570, "fe_t1_continued.png", 30},
};

// The save data as the load left it, and how many frames of the player were seen before Continue.
std::vector<unsigned char> sAfterLoad;
size_t sSeenBeforeContinue = 0;

void AtUpdate(int) {
    if (gFrameCounter + 1 != kAfterLoadFrame) return;
    sAfterLoad.assign(SGD_SIZE, 0);
    SaveGameData_Encode(g_SaveGameData, sAfterLoad.data());
    sSeenBeforeContinue = gWatched.seen.size();
}

// Whether the player moved at least a step over these frames of the watch.
bool Walked(size_t from, size_t to) {
    if (to <= from + 1 || to > gWatched.seen.size()) return false;
    const WatchedFrame& a = gWatched.seen[from];
    const WatchedFrame& b = gWatched.seen[to - 1];
    return std::hypot(b.x - a.x, b.z - a.z) >= 1.0f;
}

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
                           "FrontEnd: screen \"NewGameScreen\""}))
        return Failed("the screens of the menus");
    // The new game's level, and after the load and Continue the same level again.
    if (gWatched.Printed("Game: state 4 (level loading)") != 2 || gWatched.Printed("Level TS1_01 start script") != 2)
        return Failed("the level loaded twice, by the new game and by Continue");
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
    // The stick of remote 0 walked the player in TS1_01, on the new game's visit and after Continue.
    if (sSeenBeforeContinue < 100 || gWatched.seen.size() < sSeenBeforeContinue + 100)
        return Failed("no player character in TS1_01 on one of its two visits");
    if (!Walked(0, sSeenBeforeContinue) || !Walked(sSeenBeforeContinue, gWatched.seen.size()))
        return Failed("remote 0's stick did not move the player");
    // In TS1_01 the pause menu saved over the first file, quit to the front end, and Load Game read it back.
    if (!gWatched.InOrder({"PauseMenu: opened by controller 0", "PauseMenu: screen \"SaveGameScreen\"",
                           "PauseMenu: screen \"PauseMenuExitScreen\"", "PauseMenu: quit to the front end",
                           "FrontEnd: screen \"LoadGameScreen\""}))
        return Failed("the pause menu's save and quit, and the load");
    const auto at = [](const char* line) { return std::find(gWatched.out.begin(), gWatched.out.end(), line); };
    if (at("Level TS1_01 start script") > at("PauseMenu: opened by controller 0") ||
        std::find(at("FrontEnd: screen \"LoadGameScreen\""), gWatched.out.end(), "Level TS1_01 start script") ==
            gWatched.out.end())
        return Failed("the level's start before the pause and again after the load");
    SaveGameData saved;
    std::vector<unsigned char> payload;
    if (!SavedPayload(&saved, &payload)) return Failed("the save file is missing or refused");
    if (std::string(saved.header.levelName) != "TS1_01") return Failed("the save does not name TS1_01");
    // The player spent between 4 and 10 seconds in TS1_01 before saving (from its first frame to the save).
    if (!(saved.header.gameTime > 4.0f && saved.header.gameTime < 10.0f)) return Failed("the saved play time");
    if (sAfterLoad != payload) return Failed("the loaded save data differs from the file");
    // Continue played the level for remote 0's player, unpaused, with its music.
    PlayerManager* players = PlayerManager::Get();
    if (!players || !players->pPlayers[0] || !players->pPlayers[0]->IsHumanPlayer())
        return Failed("no human player in the continued level");
    if (bGamePaused) return Failed("the game stayed paused after the quit");
    if (!Sound_MusicIsPlaying(0)) return Failed("no music in the continued level");
    for (const WatchedGolden& g : kGoldens)
        if (!WatchedFrameMatches("frontend", g)) return 1;
    return 0;
}

TEST(FrontEndFlow, TheMenusLeadIntoANewGameWhosePauseMenuSavesQuitsLoadsAndContinues) {
    ExpectWatchedLevelPasses("frontend", "ui_flow.txt", kFrames, Check, "", AtUpdate, kGoldens[0]);
}

}  // namespace
}  // namespace frontendflow
