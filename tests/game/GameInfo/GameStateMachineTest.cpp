#include "game/GameInfo/GameStateMachine.h"

#include <gtest/gtest.h>

#include "qv/input/QVInput.h"

#include "platform/OS.h"

#include "platform/WPAD.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameSystems.h"
#include "game/GameUser/GameInput.h"
#include "game/LoadLevel/LoadLevel.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "platform/GXHost.h"
#include "qv/sound/Sound.h"
#include "game/LoadLevel/LevelListFixture.h"
#include "support/TestInputHosts.h"

namespace {

std::vector<std::string> gTrace;

// A table with the game's flags whose functions only say what ran.
template <int I>
struct Rec {
    static void Init() { gTrace.push_back("init" + std::to_string(I)); }
    static void Update() { gTrace.push_back("update" + std::to_string(I)); }
    static void Draw() { gTrace.push_back("draw" + std::to_string(I)); }
    static void Deinit() { gTrace.push_back("deinit" + std::to_string(I)); }
    static void PreDraw() { gTrace.push_back("predraw" + std::to_string(I)); }
};
#define ROW(i, pre) \
    {i, Rec<i>::Init, Rec<i>::Update, pre, Rec<i>::Draw, Rec<i>::Deinit, gameStates[i].flags, gameStates[i].pName}

class StateMachineTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64 * 1024;
    void SetUp() override {
        QVHeap::InitModule();
        mem1 = aligned_alloc(64, kSize);
        mem2 = aligned_alloc(64, kSize);
        main.Init(kSize, 0, "Main", mem1, false);
        gMem2Heap.Init(kSize, 0, "MainHeapMem2", mem2, true);
        main.Push();
        gTrace.clear();
        GXHostReset();
        // A cross-fade under way whose picture is not held: its draw clears
        // the screen to black, one clearing copy of its own.
        ScreenWipeFX& wipe = gameSystems.screenWipeFX;
        wipe.ResetState();
        wipe.iType = 2;
        wipe.iState = 2;
        wipe.fMaxWipeTime = wipe.fWipeTimer = 1.0f;
        gameSystems.gameCapture.bPersistLocked = false;
    }
    void TearDown() override {
        gameSystems.screenWipeFX.ResetState();
        gameSystems.gameCapture.DisablePS2PersistentTexture();
        GXHostReset();
        LoadLevel_Activate(false, false);
        while (QVHeap::Current()) QVHeap::Pop();
        main.DeInit();
        gMem2Heap.DeInit();
        gMem2Heap = QVHeap();
        QVHeap::InitModule();
        free(mem1);
        free(mem2);
    }
    GameStateMachineState table[8] = {ROW(0, nullptr), ROW(1, nullptr), ROW(2, nullptr), ROW(3, nullptr),
                                      ROW(4, nullptr), ROW(5, Rec<5>::PreDraw), ROW(6, nullptr), ROW(7, nullptr)};
    void* mem1 = nullptr;
    void* mem2 = nullptr;
    QVHeap main;
    GameStateMachine gsm{};

    // Draws a frame and adds to the trace the view clear (a clearing copy of
    // the view) and the screen wipe (a second clearing copy) when they were drawn.
    void Draw() {
        const size_t copies = GXHostCount(GXCMD_CopyTex);
        gsm.Draw();
        const size_t made = GXHostCount(GXCMD_CopyTex) - copies;
        if (made >= 1) gTrace.push_back("clear");
        if (made >= 2) gTrace.push_back("wipe");
    }
};

TEST_F(StateMachineTest, FrontEndToLevelLoadWaitsThreeFramesAndReleasesTheHeaps) {
    gsm.Init(table, 8, 2);  // front-end loading marks both heaps
    QVHeapPos mark1 = main.currMemPos, mark2 = gMem2Heap.currMemPos;
    main.Alloc(1000, __FILE__, __LINE__);
    gMem2Heap.Alloc(500, __FILE__, __LINE__);
    gsm.SwitchState(3);
    gsm.Update();
    EXPECT_EQ(gsm.GetCurrentStateIndex(), 3);  // no wait after a loading state, no release
    main.Alloc(1000, __FILE__, __LINE__);
    EXPECT_GT(main.currMemPos, mark1);

    gTrace.clear();
    gsm.SwitchState(4);
    gsm.Update();
    Draw();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"update3", "deinit3", "clear", "wipe"}));
    for (int frame = 1; frame <= 2; frame++) {
        gTrace.clear();
        gsm.Update();
        Draw();
        EXPECT_EQ(gTrace, (std::vector<std::string>{"clear", "wipe"})) << frame;
        EXPECT_GT(main.currMemPos, mark1);
    }
    gTrace.clear();
    gsm.Update();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"init4", "update4"}));
    EXPECT_EQ(main.currMemPos, mark1);
    EXPECT_EQ(gMem2Heap.currMemPos, mark2);
    EXPECT_EQ(gsm.heapMark, mark1);  // new marks taken where the old ones were
    EXPECT_EQ(gsm.mem2HeapMark, mark2);
}

TEST_F(StateMachineTest, LoadToGameIsImmediateAndTheLastRequestWins) {
    gsm.Init(table, 8, 4);
    QVHeapPos mark = gsm.heapMark;
    main.Alloc(64, __FILE__, __LINE__);
    QVHeapPos used = main.currMemPos;
    gTrace.clear();
    gsm.SwitchState(6);
    gsm.SwitchState(7);
    gsm.Update();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"update4", "deinit4", "init7"}));
    EXPECT_EQ(gsm.heapMark, mark);
    EXPECT_EQ(main.currMemPos, used);

    // A request made while waiting replaces the pending state; state 5's
    // pre-draw replaces the black screen.
    gsm.SwitchState(2);
    gsm.Update();
    gsm.SwitchState(5);
    gTrace.clear();
    Draw();
    EXPECT_EQ(gTrace, (std::vector<std::string>{"predraw5"}));
    gsm.Update();
    gsm.Update();
    EXPECT_EQ(gsm.GetCurrentStateIndex(), -1);
    gsm.Update();  // the third frame after the request
    EXPECT_EQ(gsm.GetCurrentStateIndex(), 5);
    gsm.Deinit();
    EXPECT_EQ(gsm.GetCurrentStateIndex(), -1);
}

TEST_F(StateMachineTest, GameUpdateRoutesLevelSwitches) {
    for (int i = 0; i < 8; i++) table[i].flags = 0;
    struct Case {
        const char* level;
        bool capture;
        int state;
    };
    const std::string tooLong(64, 'a');
    // Levels outside the list, "none" and a name too long to take are
    // refused: the game stays in the front end.
    const Case cases[] = {{"PL", false, 6}, {"pl", true, 5}, {"x1", false, 4}, {"CV", false, 6},
                          {"none", false, 3}, {"zz9", false, 3}, {tooLong.c_str(), false, 3}};
    LoadGameLevelList("level = pl\n{\n}\nlevel = x1\n{\n}\nlevel = CV\n{\n}\n");
    for (const Case& c : cases) {
        gameSystems.GSM.Init(table, 8, 3);
        LoadLevel_SetLevel(c.level);
        LoadLevel_Activate(true, c.capture);
        EXPECT_EQ(Game_Update(), 0);
        EXPECT_FALSE(LoadLevel_ShouldSwitch());  // the request is cleared once made
        Game_Update();
        EXPECT_EQ(gameSystems.GSM.GetCurrentStateIndex(), c.state) << c.level;
        gameSystems.GSM.Deinit();
    }
    EXPECT_STREQ(LoadLevel_GetLevel(), "zz9") << "the long name was not taken";
    gameSystems.worldInfo.Deinit();
}

TEST_F(StateMachineTest, BrokenControllerHoldsTheMachineAndShowsItsNumber) {
    for (int i = 0; i < 8; i++) table[i].flags = 0;
    gameSystems.GSM.Init(table, 8, 3);
    // Two remotes in use, each with its nunchuk; the second one is not there yet.
    TestInputHosts_Start();
    std::string error;
    ASSERT_TRUE(WPADHostLoadScript("1 0 connect\n1 0 extension nunchuk\n30 1 connect\n30 1 extension nunchuk\n",
                                   &error))
        << error;
    for (int f = 0; f < 25; f++) QVInput_Update();  // a remote without reads for 20 frames is missing
    GameInput::activeDevices = 3;
    GameInput::brokenDevices = 0;
    gTrace.clear();
    Game_Update();
    EXPECT_EQ(GameInput::brokenDevices, 2u);
    EXPECT_TRUE(gTrace.empty());
    EXPECT_TRUE(bDrawControllerRemoved);
    Game_Draw();  // the box needs the menus' font, which this test does not load: nothing is drawn
    for (int f = 0; f < 8; f++) QVInput_Update();  // the second remote is connected
    Game_Update();
    EXPECT_EQ(GameInput::brokenDevices, 0u) << "back in the frame it is seen working";
    EXPECT_EQ(gTrace, (std::vector<std::string>{"draw3", "update3"}));
    EXPECT_FALSE(bDrawControllerRemoved);
    GameInput::activeDevices = GameInput::brokenDevices = GameInput::validAttachments = 0;
    TestInputHosts_Stop();
    gameSystems.GSM.Deinit();
}

TEST_F(StateMachineTest, NunchukMessageFromTheSecondFrameOn) {
    for (int i = 0; i < 8; i++) table[i].flags = 0;
    gameSystems.GSM.Init(table, 8, 3);
    GameInput::activeDevices = 3;
    GameInput::validAttachments = 1;  // device 1 lacks its nunchuk
    testing::internal::CaptureStdout();
    Game_Draw();
    Game_Draw();
    Game_Draw();
    GameInput::validAttachments = 3;
    Game_Draw();
    GameInput::validAttachments = 1;
    Game_Draw();  // a new absence starts over
    const std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = 0; (at = out.find("Game: waiting for a nunchuk on remote 1", at)) != std::string::npos; at++) lines++;
    EXPECT_EQ(lines, 2u) << out;
    GameInput::activeDevices = GameInput::validAttachments = 0;
    Game_Draw();
    gameSystems.GSM.Deinit();
}

// Each frame the sound effects play at their master volume lowered by the
// music's duck (the gameplay sound facade's own state).
TEST_F(StateMachineTest, SoundEffectsFollowTheMusicDuckEachFrame) {
    for (int i = 0; i < 8; i++) table[i].flags = 0;
    float volume = -1.0f, dialogue, music;
    const TZSoundState saved = kdsState;
    kdsState.masterSFXVolume = 0.8f;
    kdsState.masterDialogueVolume = 1.0f;
    TZMusic_Init();
    gameSystems.GSM.Init(table, 8, 3);
    Game_Update();
    Sound_GetMasterVolume(&volume, &dialogue, &music);
    EXPECT_FLOAT_EQ(volume, 0.8f);
    TZMusic_Duck(0.5f, 0.0f);
    Game_Update();
    Sound_GetMasterVolume(&volume, &dialogue, &music);
    EXPECT_FLOAT_EQ(volume, 0.4f);
    gameSystems.GSM.Deinit();
    pTzmState = nullptr;  // it lived on the test's heap
    kdsState = saved;
}

}  // namespace
