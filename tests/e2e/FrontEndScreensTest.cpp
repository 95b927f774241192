// The front end played from the boot without a level, as the game runs it,
// each run with its own remote-0 script of data/input: the notices and the
// save device check before the title, Continue on the main menu starting the
// level, the title screen's A and B, the legal notice's fixed time, and the
// game mode that the difficulty screen's Confirm chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/Music.h"
#include "game/GameSystems/GameSystems.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "qv/sound/SoundInternal.h"
#include "support/WatchedLevel.h"

namespace frontendscreens {
namespace {

// A screen that came on top, and the update before which it was first seen there.
struct Top {
    int update;
    std::string name;
};
std::vector<Top> sTops;
// Voices of the sound that GS_MenuStart plays, each counted once.
std::vector<s32> sStartVoices;
// The game mode as each difficulty screen's Confirm left it, in order.
std::vector<int> sModes;

void RecordTop(int update) {
    UIScreen* top = pFrontEndSystem ? pFrontEndSystem->GetCurrentScreen() : nullptr;
    if (!top) return;
    if (sTops.empty() || sTops.back().name != top->GetName()) sTops.push_back({update, top->GetName()});
}

// The voices playing the bank sound of the front end's "MenuStart" event, as
// the sound module reports them.
void RecordStartVoices() {
    if (GS_MenuStart < 0 || !soundList) return;
    const s32 id = Sound_GetID("menu_start");
    for (const VoiceInfo& v : voiceList) {
        if (v.soundId != id || v.handle == -1 || !Sound_IsVoicePlaying(v.handle)) continue;
        if (std::find(sStartVoices.begin(), sStartVoices.end(), v.handle) == sStartVoices.end())
            sStartVoices.push_back(v.handle);
    }
}

// The names of the screens that came on top, in order.
std::vector<std::string> TopNames() {
    std::vector<std::string> r;
    for (const Top& t : sTops) r.push_back(t.name);
    return r;
}

// The update at which the screen first came on top (-1 when it never did).
int FirstOnTop(const std::string& name) {
    for (const Top& t : sTops)
        if (t.name == name) return t.update;
    return -1;
}

int Failed(const char* what) {
    fprintf(stderr, "frontend screens: %s\n  screens on top:", what);
    for (const Top& t : sTops) fprintf(stderr, " %s@%d", t.name.c_str(), t.update);
    fprintf(stderr, "\n  menu start voices: %zu\n", sStartVoices.size());
    return 1;
}

// ---- Continue on the main menu, from the first visit ----------------------------------------

void ContinueStep(int update) {
    // The loader's level as a level code, before the front end starts.
    if (update == 0) LoadLevel_SetLevel("QM0_01");
    RecordTop(update);
}

int ContinueCheck() {
    const std::vector<std::string> expected = {
        "WiiStrapReminderScreen", "Copyright",   "PublisherVideo", "CheckingScreen", "MCLoadCheck",
        "CheckingScreen",         "IntroScreen", "SplashScreen",   "MainMenuScreen"};
    if (TopNames() != expected) return Failed("the screens from the first visit to the main menu");
    // Continue asked once for the level, without a screen capture.
    if (gWatched.Printed("Game: state 4 (level loading)") != 1 || gWatched.Printed("Game: state 5 (level loading)") != 0)
        return Failed("Continue did not start the level's loading once");
    const WorldInfo& world = gameSystems.worldInfo;
    if (!world.bIsPlayerControlled[0] || world.bIsPlayerControlled[1] || world.bReplayMode)
        return Failed("remote 0 does not control the player, or the game is a replay");
    if (frontEndState != FES_TitleScreen) return Failed("the next visit does not open on the title screen");
    return 0;
}

TEST(FrontEndScreens, TheFirstVisitShowsTheNoticesAndTheCheckAndContinueStartsTheLevel) {
    ExpectWatchedLevelPasses("continue", "fe_continue.txt", 1500, ContinueCheck, "", ContinueStep);
}

// ---- the title screen's A and B, and the legal notice's time --------------------------------

// Frames of data/input/fe_title.txt: A pressed alone, then B with A still held.
constexpr int kTitleA = 700, kTitleB = 770;

void TitleStep(int update) {
    RecordTop(update);
    RecordStartVoices();
}

int TitleCheck() {
    // The legal notice takes 0.25 s in, 4.5 s held and 0.25 s out whatever is pressed.
    const int notice = FirstOnTop("Copyright"), movie = FirstOnTop("PublisherVideo");
    if (notice < 0 || movie - notice < 295 || movie - notice > 310)
        return Failed("the legal notice did not give way to the movie 5 s after it appeared");
    const int title = FirstOnTop("SplashScreen"), menu = FirstOnTop("MainMenuScreen");
    if (title < 0 || title >= kTitleA) return Failed("the title screen was not up before A");
    // The title fades out before the main menu comes on top.
    if (menu <= kTitleB || menu > kTitleB + 30) return Failed("A alone opened the main menu, or B with A did not");
    if (sStartVoices.size() != 1) return Failed("the start chime did not play once");
    return 0;
}

TEST(FrontEndScreens, TheTitleWantsBWithAAndTheLegalNoticeIgnoresInputForFiveSeconds) {
    ExpectWatchedLevelPasses("title", "fe_title.txt", kTitleB + 60, TitleCheck, "", TitleStep);
}

// ---- the difficulty screen's Confirm ----------------------------------------------------------

// The game mode each time the new game's save screen came on top.
void DifficultyStep(int update) {
    const size_t before = sTops.size();
    RecordTop(update);
    if (sTops.size() != before && sTops.back().name == "NewGameScreen") sModes.push_back((int)gb.gameMode);
}

int DifficultyCheck() {
    // Hard (the second entry) first, then back and Normal: each Confirm sets the mode it names.
    if (sModes != std::vector<int>{TGM_Hard, TGM_Normal}) return Failed("the game modes of Hard and then Normal");
    if (!gWatched.InOrder({"FrontEnd: hard game mode", "FrontEnd: normal game mode"}))
        return Failed("the front end's word on the modes");
    return 0;
}

TEST(FrontEndScreens, ConfirmOnTheDifficultyScreenSetsTheModeOfTheSelectedEntry) {
    ExpectWatchedLevelPasses("difficulty", "fe_difficulty.txt", 1200, DifficultyCheck, "", DifficultyStep);
}

}  // namespace
}  // namespace frontendscreens
