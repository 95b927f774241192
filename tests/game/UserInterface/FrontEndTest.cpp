// The front end's level choices: the level select screen built from the level
// list (its columns, its lists, the levels it leaves out, the level it starts)
// and the save data's record of a level, which levels outside the list and
// the list's leading entries do not have.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"
#include "support/TestInputHosts.h"
#include "support/TestUIFiles.h"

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

    void SetUp() override {
        TestInputHosts_Start();
        ASSERT_TRUE(files.Make({{"menu.ui", "Menu\n{\n    LevelSelectScreen\n    {\n        id = LevelSelect\n    }\n}\n"},
                                {"levels.ini", LevelList()}}));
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

}  // namespace
}  // namespace frontendtest
