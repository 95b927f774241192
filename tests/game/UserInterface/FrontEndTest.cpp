// The front end's level choices: the level select screen built from the level
// list (its columns, its lists, a long list kept within its panel, the levels
// it leaves out, the level it starts, Left closing an open list), the save
// data's record of a level, which levels outside the list and the list's
// leading entries do not have, and the main menu's Replay and Continue rows
// and its Back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"
#include "game/UserInterface/UITools.h"
#include "support/TestInputHosts.h"
#include "support/TestUIFiles.h"
#include "ui/UIControls.h"

// Its own namespace: the test files are compiled together.
namespace frontendtest {
namespace {

// Fourteen categories, one level each, a second level of the first category
// written in other letters, and a level without a category.
std::string LevelList() {
    std::string text;
    for (int i = 1; i <= 14; i++)
        text += "level = L" + std::to_string(i) + "\n{\n    category = Cat" + std::to_string(i) + "\n}\n";
    text += "level = L15\n{\n    category = CAT1\n}\n";
    text += "level = Loose\n{\n    music = none\n}\n";
    return text;
}

class LevelSelectTest : public ::testing::Test {
protected:
    TestUIFiles files;
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    LevelSelectScreen* screen = nullptr;

    void SetUp() override { Build("", LevelList()); }
    // The level select screen with `panel` (UI file lines) among its children, over the level list `levels`.
    void Build(const std::string& panel, const std::string& levels) {
        TestInputHosts_Start();
        ASSERT_TRUE(files.Make({{"menu.ui", "Menu\n{\n    LevelSelectScreen\n    {\n        id = LevelSelect\n" + panel +
                                                "    }\n}\n"},
                                {"levels.ini", levels}}));
        strings.Init(9216);
        previous = UIStringTable_SetCurrent(&strings);
        FrontEnd_RegisterScreens();
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
        system->Resolve();
        screen = ui_cast<LevelSelectScreen*>(system->FindChild("LevelSelect"));
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->pButtons, nullptr);
    }
    void TearDown() override {
        if (system) system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestInputHosts_Stop();
    }
    bool HasButtonNamed(const char* name) {
        for (UIObject* g = screen->pChildList; g; g = g->pNext)
            if (UIContainer* c = ui_cast<UIButtonGroup*>(g))
                if (c->FindChild(name)) return true;
        return false;
    }
};

TEST_F(LevelSelectTest, ThirteenCategoriesFillAColumnAndTheFourteenthStartsTheNext) {
    UIButtonGroup* column = screen->pButtons;
    ASSERT_EQ(column->GetChildCount(), 14);
    for (int i = 0; i < 14; i++) {
        const QVVector3& p = column->GetChild(i)->attributes.position;
        const float x = i < 13 ? 50.0f : 300.0f, y = i < 13 ? 50.0f + 24.0f * i : 50.0f;
        EXPECT_EQ(p.x, x) << "row " << i;
        EXPECT_EQ(p.y, y) << "row " << i;
        UIButtonGroup* list = screen->GetCategoryGroup(column->GetChild(i)->GetName());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->attributes.position.x, x + 180.0f);
        EXPECT_EQ(list->attributes.position.y, y);
    }
    // The category written in other letters is the same list, its levels one row apart.
    UIButtonGroup* first = screen->GetCategoryGroup("cat1");
    ASSERT_EQ(first->GetChildCount(), 2);
    EXPECT_STREQ(first->GetChild(1)->GetName(), "L15");
    EXPECT_EQ(first->GetChild(1)->attributes.position.y, 74.0f);
    EXPECT_FALSE(HasButtonNamed("Loose"));
}

TEST_F(LevelSelectTest, ALevelOfTheOpenListIsHandedToTheLoaderWithTheReturnLevelCleared) {
    strcpy(gLevelSwitch.returnLevelName, "t2");
    gLevelSwitch.bShouldSwitch = false;
    screen->ChangeLevel();  // no list open: nothing
    EXPECT_FALSE(gLevelSwitch.bShouldSwitch);
    EXPECT_STREQ(gLevelSwitch.returnLevelName, "t2");

    screen->pCurrentLevelGroup = screen->GetCategoryGroup("Cat1");
    ASSERT_TRUE(screen->pCurrentLevelGroup->SetSelection(1));
    screen->ChangeLevel();
    EXPECT_TRUE(gLevelSwitch.bShouldSwitch);
    EXPECT_STREQ(gLevelSwitch.returnLevelName, "");
    EXPECT_STREQ(LoadLevel_GetLevel(), "L15");
    gLevelSwitch.bShouldSwitch = false;
}

TEST_F(LevelSelectTest, LeftInAnOpenListClosesItAndGivesTheCategoriesBackAsBDoes) {
    UIButtonGroup* list = screen->GetCategoryGroup("Cat2");
    screen->pCurrentLevelGroup = list;  // as A on the category opened it
    list->SendScriptMessage(UIMSG_Show, 0);
    screen->pButtons->SendScriptMessage(UIMSG_Disable, 0);
    UIInputTracker* tracker = UITracker(-1);
    tracker->pressed[FC_Left - FC_Up] = true;
    screen->Update();
    tracker->pressed[FC_Left - FC_Up] = false;
    EXPECT_EQ(screen->pCurrentLevelGroup, nullptr);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_TRUE(screen->pButtons->IsEnabled());
    EXPECT_FALSE(gLevelSwitch.bShouldSwitch);
}

// Two short categories, then one of twenty levels: its list hangs beside the
// third category row (y 98 + 50 in the screen) and runs far past the panel's
// bottom (84 + 260).
class LevelSelectPanelTest : public LevelSelectTest {
protected:
    void SetUp() override {
        std::string levels = "level = A1\n{\n    category = A\n}\nlevel = B1\n{\n    category = B\n}\n";
        for (int i = 0; i < 20; i++) levels += "level = R" + std::to_string(i) + "\n{\n    category = Long\n}\n";
        Build("        UIContainer\n        {\n            id = Panel\n            position = 80 84 0\n"
              "            width = 320\n            height = 260\n        }\n",
              levels);
    }
    void Press(int direction) {
        UIInputTracker* tracker = UITracker(-1);
        tracker->pressed[direction - FC_Up] = true;
        screen->Update();
        tracker->pressed[direction - FC_Up] = false;
    }
    // Rows show only wholly inside the panel, and the selected row is one of them.
    void ExpectInsideWithSelection(UIButtonGroup* list, int* shown) {
        *shown = 0;
        for (int i = 0; i < list->GetChildCount(); i++) {
            UIObject* row = list->GetChild(i);
            const float y = list->attributes.position.y + row->attributes.position.y;
            const bool inside = y - 12.0f >= 84.0f && y + 12.0f <= 344.0f;
            EXPECT_EQ(row->IsVisible(), inside) << "row " << i << " at y " << y;
            *shown += row->IsVisible();
        }
        ASSERT_NE(list->GetChild(list->selection), nullptr);
        EXPECT_TRUE(list->GetChild(list->selection)->IsVisible()) << "selection " << list->selection;
    }
};

TEST_F(LevelSelectPanelTest, AListLongerThanThePanelShowsOnlyWhatFitsAndFollowsTheSelection) {
    screen->OnEnter();
    Press(FC_Down);
    Press(FC_Down);
    Press(FC_Right);
    UIButtonGroup* list = screen->pCurrentLevelGroup;
    ASSERT_EQ(list, screen->GetCategoryGroup("Long"));
    // Opened beside its category: rows 0 to 7 (y 148 to 316) fit, the rest wait below.
    int shown = 0;
    EXPECT_EQ(list->attributes.position.y, 98.0f);
    ExpectInsideWithSelection(list, &shown);
    EXPECT_EQ(shown, 8);
    EXPECT_FALSE(list->GetChild(8)->IsVisible());

    // Down to the last row: the list moves up a row at a time once the selection reaches the bottom.
    for (int i = 1; i < 20; i++) {
        Press(FC_Down);
        ASSERT_EQ(list->selection, i);
        ExpectInsideWithSelection(list, &shown);
        EXPECT_GE(shown, 8);
    }
    EXPECT_TRUE(list->GetChild(19)->IsVisible());
    EXPECT_FALSE(list->GetChild(0)->IsVisible());
    // Up within the window does not move it; past its top it follows.
    const float scrolled = list->attributes.position.y;
    Press(FC_Up);
    EXPECT_EQ(list->attributes.position.y, scrolled);
    for (int i = 0; i < 18; i++) Press(FC_Up);
    ASSERT_EQ(list->selection, 0);
    ExpectInsideWithSelection(list, &shown);
    // Down from the last row comes round to the first, which shows again.
    Press(FC_Up);
    ASSERT_EQ(list->selection, 19);
    Press(FC_Down);
    ASSERT_EQ(list->selection, 0);
    ExpectInsideWithSelection(list, &shown);

    // Closed and entered again, the list is back beside its category.
    Press(FC_Left);
    screen->OnEnter();
    EXPECT_EQ(list->attributes.position.y, 98.0f);
    ExpectInsideWithSelection(list, &shown);
    EXPECT_EQ(shown, 8);
}

TEST(FrontEndLevelRecord, OnlyLevelsOfTheListPastItsLeadingEntriesHaveARecord) {
    LevelInfo levels[5] = {};
    const char* names[5] = {"global", "player", "fe", "QM0_01", "t1"};
    for (int i = 0; i < 5; i++) levels[i].pName = names[i];
    WorldInfo world{};
    world.pLevelInfo = levels;
    world.levelInfoCount = 5;
    WorldInfo* saved = WorldInfo::pInstance;
    WorldInfo::pInstance = &world;
    g_SaveGameData = SaveGameData();
    g_SaveGameData.playerCollectiveData.m_completedLevelData[1].unlocked = 1;

    EXPECT_EQ(FrontEnd_GetLevelRecord("QM0_01"), &g_SaveGameData.playerCollectiveData.m_completedLevelData[0]);
    EXPECT_TRUE(FrontEnd_IsLevelUnlocked("T1"));
    EXPECT_FALSE(FrontEnd_IsLevelUnlocked("QM0_01"));
    for (const char* outside : {"fe", "global", "missing", ""}) {
        EXPECT_EQ(FrontEnd_GetLevelRecord(outside), nullptr) << outside;
        EXPECT_FALSE(FrontEnd_IsLevelUnlocked(outside)) << outside;
    }
    WorldInfo::pInstance = saved;
    g_SaveGameData = SaveGameData();
}

// The main menu over a level list of "QM0_01" and "t1_01" and fresh save data.
class MainMenuTest : public ::testing::Test {
protected:
    TestUIFiles files;
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    UIButtonGroup* buttons = nullptr;
    LevelInfo levels[5] = {};
    const char* names[5] = {"global", "player", "fe", "QM0_01", "t1_01"};
    WorldInfo world{};
    WorldInfo* savedWorld = nullptr;
    std::string savedLevel;

    void SetUp() override {
        TestInputHosts_Start();
        ASSERT_TRUE(files.Make({{"menu.ui", R"(Menu
{
    MainMenuScreen
    {
        id = MainMenuScreen
        UIButtonGroup
        {
            id = Buttons
            AVButton
            {
                id = NewGameSelectButton
            }
            AVButton
            {
                id = ContinueGameSelectButton
            }
            AVButton
            {
                id = ReplayButton
            }
        }
    }
}
)"}}));
        strings.Init(4096);
        previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        FrontEnd_RegisterScreens();
        for (int i = 0; i < 5; i++) levels[i].pName = names[i];
        world.pLevelInfo = levels;
        world.levelInfoCount = 5;
        savedWorld = WorldInfo::pInstance;
        WorldInfo::pInstance = &world;
        g_SaveGameData = SaveGameData();
        savedLevel = LoadLevel_GetLevel() ? LoadLevel_GetLevel() : "";
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
        system->Resolve();
        UIObject* menu = system->FindChild("MainMenuScreen");
        ASSERT_NE(ui_cast<MainMenuScreen*>(menu), nullptr);
        buttons = ui_cast<UIButtonGroup*>(ui_cast<UIContainer*>(menu)->FindChild("Buttons"));
        ASSERT_NE(buttons, nullptr);
    }
    void TearDown() override {
        if (system) system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestInputHosts_Stop();
        WorldInfo::pInstance = savedWorld;
        g_SaveGameData = SaveGameData();
        LoadLevel_SetLevel(savedLevel.c_str());
    }
    bool Enabled(const char* button) { return buttons->FindChild(button)->IsEnabled(); }
    void Open() {
        system->PushScreen("MainMenuScreen");
        system->Update();
    }
};

TEST_F(MainMenuTest, ContinueNeedsASixLetterLevelAndReplayTheFirstMissionDone) {
    // The save data's latest level (its first not unlocked) becomes the
    // loader's level unless that is "none".
    const struct {
        bool firstDone;
        const char* loader;
        const char* level;
        bool continues;
    } cases[] = {
        {false, "TS1_01", "QM0_01", true},
        {true, "TS1_01", "t1_01", false},  // five letters
        {false, "none", "none", false},
    };
    Open();
    UIScreen* menu = system->GetCurrentScreen();
    ASSERT_NE(menu, nullptr);
    for (const auto& c : cases) {
        g_SaveGameData.playerCollectiveData.m_completedLevelData[0].unlocked = c.firstDone;  // "QM0_01"'s record
        LoadLevel_SetLevel(c.loader);
        menu->OnEnter();  // as each visit of the menu does
        EXPECT_STREQ(LoadLevel_GetLevel(), c.level) << c.loader;
        EXPECT_EQ(Enabled("ContinueGameSelectButton"), c.continues) << c.level;
        EXPECT_EQ(Enabled("ReplayButton"), c.firstDone) << c.level;
    }
}

TEST_F(MainMenuTest, BackLeavesTheMainMenuOnTop) {
    LoadLevel_SetLevel("TS1_01");
    Open();
    UIScreen* menu = system->GetCurrentScreen();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->OnCancel(), 0);
    system->Update();
    EXPECT_EQ(system->GetCurrentScreen(), menu);
}

}  // namespace
}  // namespace frontendtest
