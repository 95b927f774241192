// The character select screen: what it reads of "CharSelectData.ini" (at most
// ten characters a list, names cut to their fields) and its entry into a
// trooper mission over a layout that lacks some of the list's buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/UserInterface/FrontEnd/CharSelectScreen.h"
#include "game/UserInterface/UITools.h"
#include "support/TestIni.h"
#include "support/TestInputHosts.h"
#include "support/TestUIFiles.h"

// Its own namespace: the test files are compiled together.
namespace charselecttest {
namespace {

std::string Button(const std::string& character, const std::string& name) {
    return "        Button\n        {\n            character = " + character + "\n            name = " + name +
           "\n            width = 32\n            height = 16\n            topleft = 8 4 0\n        }\n";
}

std::string Data(int heroes, int troopers, const std::string& heroName = "CHAR_HERO") {
    std::string text = "CharSelect\n{\n    NormalImage = Normal\n    NormalImage = Other\n    Heroes\n    {\n";
    for (int i = 0; i < heroes; i++) text += Button("Hero" + std::to_string(i), heroName);
    text += "    }\n    Vexans\n    {\n";
    for (int i = 0; i < troopers; i++) text += Button("Trooper" + std::to_string(i), "CHAR_TROOPER");
    return text + "    }\n}\n";
}

TEST(CharSelectData, EachListKeepsItsFirstTenCharacters) {
    TestIni ini(Data(12, 3, std::string(40, 'N')));
    static CharSelectData data;
    CharSelect_Read(&ini.ini, &data);
    EXPECT_EQ(data.vardanCount, 10);
    EXPECT_EQ(data.vexanCount, 3);
    EXPECT_EQ(data.dropped, 2);
    EXPECT_STREQ(data.normalImage, "Normal");  // the first one counts
    EXPECT_STREQ(data.selectedImage, "");
    EXPECT_STREQ(data.vardans[9].pCharName, "Hero9");
    EXPECT_STREQ(data.vexans[2].pCharName, "Trooper2");
    EXPECT_EQ(data.vardans[0].width, 32.0f);
    EXPECT_EQ(data.vardans[0].topleft.y, 4.0f);
    // An overlong name is cut, and its second line keeps its suffix.
    EXPECT_EQ(strlen(data.vardans[0].pCharDispName), sizeof data.vardans[0].pCharDispName - 1);
    const std::string second = data.vardans[0].pCharDispName2;
    EXPECT_EQ(second.substr(second.size() - 3), "_02");
    EXPECT_LT(second.size(), sizeof data.vardans[0].pCharDispName2);
}

const char* kLayout = R"(Menu
{
    CharSelectScreen
    {
        id = CharacterScreen
        UIContainer
        {
            id = VardanPanels
            UIImage
            {
                id = Hero0
            }
        }
        UIContainer
        {
            id = VexansPanels
            UIImage
            {
                id = Trooper0
            }
            UIImage
            {
                id = Trooper1
            }
        }
        UIButtonGroup
        {
            id = Buttons
            UIButton
            {
                id = B0
            }
            UIButton
            {
                id = B1
            }
        }
        UIText
        {
            id = P1ReadyText
        }
        UIText
        {
            id = P2ReadyText
        }
        UIContainer
        {
            id = GoImages
        }
    }
}
)";

TEST(CharSelectScreenEntry, ATrooperMissionOverFewerButtonsSelectsTheLevelsCharacters) {
    TestInputHosts_Start();
    TestUIFiles files;
    ASSERT_TRUE(files.Make({{"menu.ui", kLayout}, {"CharSelectData.ini", Data(1, 2)}}));
    UIStringTable strings;
    strings.Init(9216);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UITools_RegisterAll();
    UISystem* system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    ASSERT_TRUE(system && system->Load("menu.ui", nullptr));
    system->Resolve();
    CharSelectScreen* screen = ui_cast<CharSelectScreen*>(system->FindChild("CharacterScreen"));
    ASSERT_NE(screen, nullptr);

    LevelInfo level{};
    level.pName = "TS3_01";
    level.bVexanLevel = true;
    level.ppVexanNames[0] = "trooper1";  // case ignored
    level.ppVexanNames[1] = "Nobody";    // not in the list: the first character
    WorldInfo world{};
    world.pLevelInfo = &level;
    world.levelInfoCount = 1;
    WorldInfo* saved = WorldInfo::pInstance;
    WorldInfo::pInstance = &world;
    LoadLevel_SetLevel("TS3_01");

    system->PushScreen("CharacterScreen");
    system->Update();  // entered (buttons 5 and 8 of a full layout are not there)
    EXPECT_FALSE(screen->bVardanMode);
    EXPECT_EQ(screen->iPlayerDefaults[0], 1);
    EXPECT_EQ(screen->iPlayerDefaults[1], 0);
    EXPECT_STREQ(world.overrideCharNames[0], "trooper1");
    EXPECT_TRUE(screen->pVexansPanel->bVisible);
    EXPECT_FALSE(screen->pVardansPanel->bVisible);
    EXPECT_TRUE(system->bAllowAnyInputControl);
    // Player 1 joins on the first update without a press.
    EXPECT_TRUE(screen->bPlayerJoined[0]);
    EXPECT_FALSE(screen->bPlayerJoined[1]);
    // A player cannot take the other's character.
    EXPECT_FALSE(screen->pButtons->GetChild(1)->bEnabled);

    WorldInfo::pInstance = saved;
    system->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
    TestInputHosts_Stop();
}

}  // namespace
}  // namespace charselecttest
