// The screens around the levels: the credits' pages and timing, the shop's
// prices, purchases and cheat switches, and the databank's lists kept inside
// their catalogue and buttons whatever the data.
#include <gtest/gtest.h>

#include <string>

#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Reflection/MenuDataReflect.h"
#include "game/Reflection/ShopItemsReflect.h"
#include "game/UserInterface/FrontEnd/CreditsLayer.h"
#include "game/UserInterface/FrontEnd/DatabankScreen.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/PauseMenu/StatusScreen.h"
#include "game/UserInterface/PauseMenu/VardanArchiveScreen.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "gameplay/TZSound.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "support/TestInputHosts.h"
#include "support/TestUIFiles.h"
#include "support/game/TestPlayers.h"

namespace menuscreenstest {
namespace {

// ---- credits -----------------------------------------------------------------------------------

const char* kCredits = R"([UICreditMetadata]
pStaticPage
{
    pHeadingTranslationToken = "TEXT_CREDITS_LINE1"
}
pStaticPage
{
    pTitleTranslationToken = "T"
}
pPage
{
    pHeadingTranslationToken = "H"
    pTitleTranslationToken = "T1"
    ppPerson = "One"
    pTitleTranslationToken = "T2"
    ppPerson = "Two"
    ppPerson = "Three"
}
)";

// Runs the credits on a fixed step of 1/60 s, so 60 updates make one second and the tests can give
// times as frame counts. A test makes its files first, then calls Init and Activate itself. Save
// data and frame time are globals, so TearDown resets them for the next test.
class CreditsTest : public ::testing::Test {
protected:
    TestUIFiles files;
    CreditsLayer credits;

    void SetUp() override {
        TestInputHosts_Start();
        g_SaveGameData = SaveGameData();
        // The two volumes differ from each other and from zero, so the tests can tell muted from
        // restored and see that each setting goes back to its own channel.
        g_SaveGameData.settings.fSFXVolume = 0.7f;
        g_SaveGameData.settings.fDialogVolume = 0.6f;
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        credits.Deinit();
        TestInputHosts_Stop();
        gUpdateTimeDelta = 0.0f;
        g_SaveGameData = SaveGameData();
    }
    // Runs the credits frame by frame on a fresh remote script (its frames
    // counted from this call) with Plus pressed at the given frames; stops
    // early, when asked, on the update that finishes them.
    void Run(int frames, std::initializer_list<int> startPresses, bool stopWhenFinished = false) {
        // Restarting the input module and the remote puts the script back at frame 0. The credits
        // are left alone, so their time keeps adding up over several calls.
        QVInput_DeinitModule();
        WPADHostReset();
        QVInput_InitModule();
        std::string script = "1 0 connect\n";
        // A press is held for two frames: 30 gives "30 0 press Plus" and "32 0 release Plus".
        for (int f : startPresses)
            script += std::to_string(f) + " 0 press Plus\n" + std::to_string(f + 2) + " 0 release Plus\n";
        std::string error;
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;
        for (int f = 0; f < frames; f++) {
            // Input is read before the credits update, so a scripted press can act in its own
            // frame.
            QVInput_Update();
            credits.Update();
            // Returning at once keeps the moment between the finishing update and the one that
            // deactivates the credits, which the caller wants to look at.
            if (stopWhenFinished && gCredits.bFinished) return;
        }
    }
};

TEST_F(CreditsTest, TwoStaticPagesThenTheScrollFrom440At80PixelsASecond) {
    ASSERT_TRUE(files.Make({{"credits.ini", kCredits}}));
    credits.Init();
    ASSERT_NE(credits.m_pReflect, nullptr);
    // The counts follow the blocks in kCredits: two static pages and one scrolling page with the
    // titles T1 and T2 and the names One, Two and Three.
    EXPECT_EQ(credits.m_pReflect->iStaticPageCount, 2);
    ASSERT_EQ(credits.m_pReflect->iPageCount, 1);
    EXPECT_EQ(credits.m_pReflect->pPage[0].iTitleCount, 2);
    EXPECT_EQ(credits.m_pReflect->pPage[0].iItemsCount, 3);
    credits.Activate(false);
    EXPECT_EQ(TZSound_GetMasterSFXVolume(), 0.0f);
    // The runs add up: 170 updates are 2.83 s, 190 are 3.17 s, 350 are 5.83 s and 370 are 6.17 s.
    // Each pair brackets a page change at 3 s or 6 s without depending on the exact frame.
    Run(170, {});  // short of 3 s
    EXPECT_EQ(gCredits.iCurrentStaticPage, 0);
    Run(20, {});  // past 3 s
    EXPECT_EQ(gCredits.iCurrentStaticPage, 1);
    Run(160, {});  // short of 6 s
    EXPECT_EQ(gCredits.iCurrentStaticPage, 1);
    EXPECT_EQ(gCredits.fCreditTimer, 0.0f);
    Run(20, {});  // past 6 s: scrolling, the first page starting from 440
    EXPECT_EQ(gCredits.iCurrentStaticPage, -1);
    const float start = gCredits.fCreditTimer;
    EXPECT_GT(start, 0.0f);
    // Twenty frames of scrolling would give 80 / 60 * 20 = 26.7 pixels. Part of that run still
    // belonged to the second static page, so the value must stay below this.
    EXPECT_LT(start, 80.0f / 60.0f * 20.0f);
    EXPECT_FLOAT_EQ(gCredits.fStartOffset, 440.0f);
    Run(60, {});
    // While scrolling, fCreditTimer counts pixels, not seconds: 60 updates of 80 / 60 add 80. The
    // tolerance absorbs the rounding of 60 float additions.
    EXPECT_NEAR(gCredits.fCreditTimer - start, 80.0f, 0.01f);
    EXPECT_TRUE(credits.m_bActive);
    // Measuring a page walks its heading, the titles with their names beside them, and the gap.
    float y = 0.0f;
    // y goes in as 0 and comes back moved down by the page, so its final value is the page's
    // height, 90.
    credits.DrawPage(&credits.m_pReflect->pPage[0], y, true, true);
    EXPECT_FLOAT_EQ(y, 30.0f + 60.0f);
}

TEST_F(CreditsTest, StartInTheFirstSecondIsIgnoredAfterItEndsThemOnTheNextUpdate) {
    ASSERT_TRUE(files.Make({{"credits.ini", kCredits}}));
    credits.Init();
    credits.Activate(false);
    Run(60, {30});  // Plus at 0.5 s
    EXPECT_FALSE(gCredits.bFinished);
    EXPECT_TRUE(credits.m_bActive);
    // Frame 30 of this second script is the 90th update overall, because the first run already
    // used 60. The same script frame is therefore ignored in one run and accepted in the other.
    Run(60, {30}, true);  // Plus at 1.5 s
    EXPECT_TRUE(gCredits.bFinished);
    EXPECT_TRUE(credits.m_bActive);  // still rolling until the next update
    EXPECT_EQ(TZSound_GetMasterDialogueVolume(), 0.0f);
    credits.Update();
    EXPECT_FALSE(credits.m_bActive);
    // The update that deactivates the credits also brings back both volumes from the saved
    // settings.
    EXPECT_FLOAT_EQ(TZSound_GetMasterSFXVolume(), 0.7f);
    EXPECT_FLOAT_EQ(TZSound_GetMasterDialogueVolume(), 0.6f);
}

TEST_F(CreditsTest, WithoutTheFileThereAreNoPagesAndOnlyAPressEndsThem) {
    ASSERT_TRUE(files.Make({{"other.ini", "[X]\n"}}));
    credits.Init();
    EXPECT_EQ(credits.m_pReflect, nullptr);
    credits.Activate(false);
    credits.Draw();
    // Ten seconds is well past the 6 s that two static pages would take, which shows that a
    // missing file does not count as credits that have run out.
    Run(600, {});
    EXPECT_TRUE(credits.m_bActive);
    Run(100, {80});
    credits.Update();
    EXPECT_FALSE(credits.m_bActive);
}

// ---- the shop ----------------------------------------------------------------------------------

std::string ShopLayout(int buttons) {
    // Builds the menu text around the widgets the tests reach through the screen: the category
    // group, the scroller of items and the points text. The order of the children matters, since
    // the tests address buttons by index.
    std::string s = "Menu\n{\n    VardanArchiveScreen\n    {\n        id = Shop\n        UIButtonGroup\n        {\n"
                    "            id = Buttons\n";
    for (int i = 0; i < 5; i++) s += "            UIButton\n            {\n                id = C" + std::to_string(i) + "\n            }\n";
    s += "        }\n        UIScroller\n        {\n            id = ShopButtons\n            height = 400\n";
    // Button i sits at y = i * 40 and is 30 high. With eight buttons the last one ends at 7 * 40 +
    // 30 = 310, inside the scroller's height of 400.
    for (int i = 0; i < buttons; i++)
        s += "            PZShopButton\n            {\n                id = B" + std::to_string(i) +
             "\n                position = 0 " + std::to_string(i * 40) + " 0\n                height = 30\n"
             "                UIText\n                {\n                    id = T\n                }\n            }\n";
    s += "        }\n        UIText\n        {\n            id = PointsText\n        }\n    }\n}\n";
    return s;
}

// The prices lie on either side of the fixture's 1000 points: one can just be paid, the other is a
// single point too dear.
const char* kCombat = R"([ShopItemsReflect]
ShopItemReflect
{
    pName = "A"
    iCost = 1000
}
ShopItemReflect
{
    pName = "B"
    iCost = 1001
}
)";

std::string Cheats() {
    // Each cheat's index equals its place in the list, so button i stands for bit i of the masks.
    // The cost of 10 would show up in the points if switching a bought cheat were charged.
    std::string s = "[CheatItemsReflect]\n";
    for (int i = 0; i < 6; i++)
        s += "CheatItemReflect\n{\n    pName = \"C" + std::to_string(i) + "\"\n    iCheatIndex = " +
             std::to_string(i) + "\n    iCheatCost = 10\n}\n";
    return s;
}

// Loads a shop from generated files for one active player with 1000 points. The current string
// table, the cheat mask and the save data are global, so they are set before the screen is entered
// and put back in TearDown.
class ShopTest : public ::testing::Test {
protected:
    TestUIFiles files;
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    VardanArchiveScreen* shop = nullptr;
    PlayerManager players;
    PlayerInfo* player = nullptr;

    void SetUp() override {
        TestInputHosts_Start();
        TestPlayers_Reset();
        g_SaveGameData = SaveGameData();
        gb.m_cheatMask = 0;
        PauseController = 0;
        ASSERT_TRUE(files.Make({{"menu.ui", ShopLayout(8)},
                                {"Combat_Shop.ini", kCombat},
                                {"Cheats.ini", Cheats()}}));
        strings.Init(8192);
        previous = UIStringTable_SetCurrent(&strings);
        // The classes must be registered before Load, which creates the objects from the class
        // names in the file.
        UITools_RegisterAll();
        VardanArchiveScreen::descriptor.Register();
        TestPlayers_SetActive(0, true);
        player = players.CreatePlayer();
        ASSERT_NE(player, nullptr);
        player->GetPlayerProgressData()->m_currentForcePoints = 1000;
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
        system->Resolve();
        shop = ui_cast<VardanArchiveScreen*>(system->FindChild("Shop"));
        ASSERT_NE(shop, nullptr);
        // PushScreen only places the screen; the update that follows enters it, and the tests
        // expect an entered shop.
        system->PushScreen("Shop");
        system->Update();
    }
    void TearDown() override {
        // TearDown also runs after a failed ASSERT in SetUp, when the system may not exist yet.
        // The objects go before the string table that was current while they were loaded.
        if (system) system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestPlayers_Reset();
        TestInputHosts_Stop();
        g_SaveGameData = SaveGameData();
        gb.m_cheatMask = 0;
    }
    void Open(ShopCategory c) {
        // Buttons count from 0 and categories from 1, so category c is on button c - 1.
        shop->pCategories->SetSelection(c - 1);
        shop->OnSelect();
        ASSERT_EQ(shop->eShopCategory, c);
    }
    ButtonState State(int i) { return ui_cast<PZShopButton*>(shop->pShopItems->GetChild(i))->state; }
    // Works on items only after Open. With no category open, OnSelect acts on the category list
    // instead.
    void Choose(int i) {
        shop->pShopItems->SetSelection(i);
        shop->OnSelect();
    }
};

TEST_F(ShopTest, AnItemCostingAllThePointsCanBeBoughtOneMoreCannot) {
    Open(SC_COMBAT);
    EXPECT_EQ(State(0), PZSBS_Normal);
    EXPECT_EQ(State(1), PZSBS_Disabled);
    EXPECT_FALSE(shop->pShopItems->GetChild(2)->bEnabled);  // past the catalogue
    // Selecting the disabled button must leave the bought mask at 0. The purchase of item 0 then
    // sets bit 0 and takes 1000 - 1000 = 0 points.
    Choose(1);
    EXPECT_EQ(g_SaveGameData.boughtData.combatBought, 0u);
    Choose(0);
    EXPECT_EQ(player->GetPlayerProgressData()->m_currentForcePoints, 0);
    EXPECT_EQ(g_SaveGameData.boughtData.combatBought, 1u);
    EXPECT_EQ(State(0), PZSBS_Bought);
    EXPECT_TRUE(shop->bShouldSave);
    // Cancel returns to the category list; the other shops' files are missing and list nothing.
    shop->OnCancel();
    EXPECT_EQ(shop->eShopCategory, SC_NONE);
    Open(SC_DANCE);
    Choose(0);
    EXPECT_EQ(g_SaveGameData.boughtData.dancesBought, 0u);
}

TEST_F(ShopTest, EnablingABoughtCheatSwitchesOffOnlyItsExclusiveNeighbours) {
    // 0x3F sets bits 0 to 5, so all six cheats are already bought and choosing one switches it
    // instead of buying it.
    g_SaveGameData.boughtData.cheatsBought = 0x3F;
    gb.m_cheatMask = 1u << 5;
    Open(SC_CHEATS);
    EXPECT_EQ(State(5), PZSBS_InUse);
    EXPECT_EQ(State(4), PZSBS_Usable);
    // Cheat 4 replaces cheat 5, so the mask goes from 0x20 to 0x10. Cheat 1 is outside that
    // exclusive pair and joins it as 0x12; choosing it again clears its bit and leaves 0x10.
    Choose(4);
    EXPECT_EQ(gb.m_cheatMask, 1u << 4);
    Choose(1);
    EXPECT_EQ(gb.m_cheatMask, (1u << 4) | (1u << 1));
    Choose(1);
    EXPECT_EQ(gb.m_cheatMask, 1u << 4);
    EXPECT_EQ(player->GetPlayerProgressData()->m_currentForcePoints, 1000);
}

TEST_F(ShopTest, CheatIndicesOutsideTheMaskHaveNoBit) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined in C++, so such
    // indices must give 0 before any shift. Index 31 is the last valid one and gives the top bit.
    for (int i : {-1, 32, 40}) EXPECT_EQ(VardanArchiveScreen::CheatBit(i), 0u) << i;
    EXPECT_EQ(VardanArchiveScreen::CheatBit(31), 0x80000000u);
}

// ---- the databank ------------------------------------------------------------------------------

std::string DatabankLayout(int entryButtons) {
    std::string s = "Menu\n{\n    DatabankScreen\n    {\n        id = Databank\n        UIText\n        {\n"
                    "            id = CategoryText\n        }\n        UIButtonGroup\n        {\n            id = CategoryButtons\n";
    // The tests select categories by this order: 1 is VEHICLES, 3 is WEAPONS and 4 is CREDITS.
    for (const char* n : {"CHARACTERS", "VEHICLES", "STARSHIPS", "WEAPONS", "CREDITS", "TRAILER"})
        s += std::string("            UIButton\n            {\n                id = ") + n + "\n            }\n";
    s += "        }\n        UIButtonGroup\n        {\n            id = CategoryButtons2\n";
    for (const char* n : {"VEXANS", "VARDAN", "MEKKANS", "VILLIANS"})
        s += std::string("            UIButton\n            {\n                id = ") + n + "\n            }\n";
    s += "        }\n        UIScroller\n        {\n            id = DatabankItems\n            height = 1000\n";
    for (int i = 0; i < entryButtons; i++)
        s += "            UIButton\n            {\n                id = E" + std::to_string(i) +
             "\n                position = 0 " + std::to_string(i * 40) + " 0\n                height = 30\n"
             "                UIText\n                {\n                    id = T\n                }\n            }\n";
    s += "        }\n        UIText\n        {\n            id = Databank_DescText\n        }\n    }\n}\n";
    return s;
}

std::string Entries(int vehicles, int lockedBy7) {
    // The vehicles carry no unlock id and are listed from the start, while the weapons wait for
    // artefact 7. The group is written "vehicles" but the button's id is VEHICLES, so the match
    // has to ignore case.
    std::string s = "[DatabankItemsReflect]\n";
    for (int i = 0; i < vehicles; i++)
        s += "DatabankItemReflect\n{\n    pName = \"V" + std::to_string(i) + "\"\n    pDesc = \"D" + std::to_string(i) +
             "\"\n    pGroup = \"vehicles\"\n}\n";
    for (int i = 0; i < lockedBy7; i++)
        s += "DatabankItemReflect\n{\n    pName = \"W\"\n    pGroup = \"WEAPONS\"\n    iUnlockId = 7\n}\n";
    return s;
}

// The files differ from test to test, so each test calls Open with its own button count and
// databank text, and SetUp prepares only input and save data.
class DatabankTest : public ::testing::Test {
protected:
    std::optional<TestUIFiles> files;
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    DatabankScreen* bank = nullptr;

    void Open(int entryButtons, const char* databank) {
        files.emplace();
        std::map<std::string, std::string> texts = {{"menu.ui", DatabankLayout(entryButtons)}};
        // A null databank leaves the file out altogether. Otherwise the text is copied here, so a
        // caller may pass c_str() of a temporary string.
        if (databank) texts["Databank.ini"] = databank;
        ASSERT_TRUE(files->Make(texts));
        strings.Init(8192);
        previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        DatabankScreen::descriptor.Register();
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
        system->Resolve();
        bank = ui_cast<DatabankScreen*>(system->FindChild("Databank"));
        ASSERT_NE(bank, nullptr);
        system->PushScreen("Databank");
        system->Update();
    }
    void SetUp() override {
        TestInputHosts_Start();
        g_SaveGameData = SaveGameData();
    }
    void TearDown() override {
        if (system) system->Destroy();
        if (previous || system) UIStringTable_SetCurrent(previous);
        strings.Deinit();
        files.reset();
        TestInputHosts_Stop();
        g_SaveGameData = SaveGameData();
    }
    bool Enabled(const char* category) { return bank->pCategories->FindChild(category)->bEnabled; }
};

TEST_F(DatabankTest, WithoutTheFileOnlyTheCreditsAreOfferedAndNothingIsRead) {
    Open(13, nullptr);
    EXPECT_EQ(bank->pItemsReflect, nullptr);
    // CREDITS is the one category that needs no entries, so the selection starts there when the
    // others are disabled.
    EXPECT_EQ(bank->pCategories->selection, 4);
    for (const char* c : {"CHARACTERS", "VEHICLES", "STARSHIPS", "WEAPONS", "TRAILER"}) EXPECT_FALSE(Enabled(c)) << c;
    // Category mode, no selection anywhere: moving and describing read nothing.
    bank->pCategories->SetSelection(1);
    bank->OnSelect();
    bank->OnDown();
    bank->OnUp();
    bank->UpdateDescText();
    EXPECT_EQ(bank->SelectedEntry(), -1);
    bank->OnCancel();
    bank->Update();
}

TEST_F(DatabankTest, ListsNoMoreThanThirteenEntriesWhateverTheButtons) {
    // Both the 20 entries and the 16 buttons exceed the limit, so the 13 listed can come only from
    // DATABANK_MAX_ENTRIES. Buttons 0 to 12 are used and 13 to 15 stay disabled.
    Open(16, Entries(20, 0).c_str());
    bank->pCategories->SetSelection(1);  // vehicles
    bank->OnSelect();
    ASSERT_TRUE(bank->bDisplayItem);
    EXPECT_EQ(bank->listedCount, DATABANK_MAX_ENTRIES);
    EXPECT_TRUE(bank->pItems->GetChild(12)->bEnabled);
    EXPECT_FALSE(bank->pItems->GetChild(13)->bEnabled);
    bank->pItems->SetSelection(12);
    EXPECT_EQ(bank->SelectedEntry(), 12);
    // Written straight to the field to force a state outside the list: button 14 exists, but only
    // 13 entries are listed, so no entry may be reported for it.
    bank->pItems->selection = 14;  // a button past the list
    EXPECT_EQ(bank->SelectedEntry(), -1);
    bank->UpdateDescText();
    bank->pItems->selection = -1;
    bank->Update();
    EXPECT_EQ(bank->SelectedEntry(), -1);
    bank->OnCancel();
    EXPECT_FALSE(bank->bDisplayItem);
}

TEST_F(DatabankTest, AnEntryLockedByArtefact7ShowsOnceTheArtefactIsFound) {
    Open(13, Entries(1, 1).c_str());
    EXPECT_FALSE(Enabled("WEAPONS"));
    EXPECT_TRUE(Enabled("VEHICLES"));
    g_SaveGameData.playerCollectiveData.m_artefacts[0].eArtefactID = 7;
    // The artefact in slot 0 needs the count raised as well; the ASSERT below confirms that the
    // save data now reports it.
    g_SaveGameData.playerCollectiveData.m_numCollectedArtefacts = 1;
    ASSERT_TRUE(g_SaveGameData.playerCollectiveData.HasArtefact(7));
    // Entering again works out the categories anew from the save data, so WEAPONS becomes
    // available without reloading the menu.
    bank->OnEnter();
    EXPECT_TRUE(Enabled("WEAPONS"));
    bank->pCategories->SetSelection(3);
    bank->OnSelect();
    EXPECT_EQ(bank->listedCount, 1);
}


// ---- the status screen -------------------------------------------------------------------------

const char* kStatus = R"(Menu
{
    StatusScreen
    {
        id = Status
        UIContainer
        {
            id = MissionStats
        }
        UIContainer
        {
            id = Feats
        }
        UIContainer
        {
            id = OverallStats
        }
        UIImage
        {
            id = UpArrow
        }
        UIImage
        {
            id = DownArrow
        }
    }
}
)";

// Works without a fixture, so it sets up and takes down input, strings and menu itself. The string
// table is a local, so the previous one must be current again before the test returns.
TEST(StatusScreenTest, FeatsScrollToRow10StatisticsTo47AndTheArrowsFollow) {
    TestInputHosts_Start();
    TestUIFiles files;
    ASSERT_TRUE(files.Make({{"menu.ui", kStatus}}));
    UIStringTable strings;
    strings.Init(4096);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UITools_RegisterAll();
    UISystem* system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
    system->Resolve();
    StatusScreen* status = ui_cast<StatusScreen*>(system->FindChild("Status"));
    ASSERT_NE(status, nullptr);
    status->OnEnter();
    status->OnDown();  // the mission page does not scroll
    EXPECT_EQ(status->iTopStat, 0);
    struct Page {
        UIContainer* shown;
        int last;
    };
    for (const Page& page : {Page{status->pFeats, 10}, Page{status->pOverallStats, 47}}) {
        status->iTopStat = 0;
        // Exactly one container is made visible, since the screen takes its current page, and with
        // it the scroll limit, from their visibility.
        for (UIContainer* c : {status->pMissionStats, status->pFeats, status->pOverallStats}) c->bVisible = c == page.shown;
        status->OnUp();
        EXPECT_EQ(status->iTopStat, 0);
        EXPECT_FALSE(status->pUpArrow->bVisible);
        // Sixty steps are more than either limit of 10 or 47, so the row must stop at the last
        // one. There the up arrow shows and the down arrow is hidden.
        for (int i = 0; i < 60; i++) status->OnDown();
        EXPECT_EQ(status->iTopStat, page.last);
        EXPECT_TRUE(status->pUpArrow->bVisible);
        EXPECT_FALSE(status->pDownArrow->bVisible);
        status->Update();  // no players, no rows: nothing to fill, nothing read
    }
    system->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
    TestInputHosts_Stop();
}

}  // namespace
}  // namespace menuscreenstest
