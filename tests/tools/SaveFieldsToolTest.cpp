// `qvtool save build` from the save data's named fields and `save dump` by field.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "game/GameUser/SaveGameData.h"
#include "support/TempFolders.h"

namespace {

// A missing command gives -100, which can't be mistaken for the 0 or 1 the tests expect from the
// tool.
int RunSaveTool(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    const QVToolCommand* c = QVToolCommand::Find("save");
    return c ? c->main((int)argv.size(), argv.data()) : -100;
}

// A missing file reads as an empty vector, which the refusal test uses to show that no output was
// written.
std::vector<uint8_t> ReadSaveFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

TEST(SaveFieldsTool, BuildsFromNamedFieldsAndDumpsThemBack) {
    TempFolder temp("savefields");
    // The level name has six characters, the longest accepted; the seven of "TOOLONG" are refused
    // in the next test.
    temp.WriteText("in.ini",
                   "[Header]\nlevelName = \"TS3_11\"\ngameTime = 3725\n"
                   "[Player1]\nm_currentForcePoints = 40\n[Settings]\nbWiiBlaster = 0 1\n");
    ASSERT_EQ(RunSaveTool({"build", temp.At("in.ini"), temp.At("Data0")}), 0);
    const std::vector<uint8_t> file = ReadSaveFile(temp.At("Data0"));
    ASSERT_EQ(file.size(), 4544u);
    SaveGameData d;
    // The save data starts 12 bytes into the file.
    ASSERT_TRUE(SaveGameData_Decode(file.data() + 12, &d, nullptr, 0));
    EXPECT_STREQ(d.header.levelName, "TS3_11");
    // The number in the section name is the array index, so [Player1] fills element 1.
    EXPECT_EQ(d.playerProgressData[1].m_currentForcePoints, 40);
    // Values on one line fill the array in order: 0 goes to element 0 and 1 to element 1.
    EXPECT_TRUE(d.settings.bWiiBlaster[1]);
    EXPECT_TRUE(d.settings.bRumble) << "fields left out keep a new game's values";

    testing::internal::CaptureStdout();
    ASSERT_EQ(RunSaveTool({"dump", temp.At("Data0")}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t fields = out.find("[Header]");
    // Has to stop the test on failure, because substr below throws when given npos.
    ASSERT_NE(fields, std::string::npos) << out;
    EXPECT_NE(out.find("m_currentForcePoints = 40"), std::string::npos);
    // Text from [Header] onwards is itself valid build input; whatever the dump prints before it
    // is dropped.
    temp.WriteText("back.ini", out.substr(fields));
    ASSERT_EQ(RunSaveTool({"build", temp.At("back.ini"), temp.At("Data1")}), 0);
    // Compares the files byte for byte, so a field lost or altered by the dump would show even if
    // it isn't named in this test.
    EXPECT_EQ(ReadSaveFile(temp.At("Data1")), file) << "dump and build round-trip";
}

TEST(SaveFieldsTool, RefusesUnknownFieldsBadValuesAndOutOfRangeData) {
    TempFolder temp("savefieldsbad");
    // Each text has one fault, so a result of 1 can be put down to that fault.
    const char* cases[] = {
        "[Header]\nlevelPlayerID = 7\n",          // enumeration out of range
        "[Player0]\nm_jumpCount = 1x\n",          // not a number
        "[Player0]\nm_numDATKills = 1 2\n",       // too few values
        "[Settings]\nbRumble = 2\n",              // not a bool
        "[Header]\nlevelName = \"TOOLONG\"\n",    // more than six characters
        "[Header]\nnoSuchField = 1\n",
        "[Collective]\nm_numCollectedArtefacts = 51\n",
    };
    for (const char* text : cases) {
        temp.WriteText("bad.ini", text);
        EXPECT_EQ(RunSaveTool({"build", temp.At("bad.ini"), temp.At("out")}), 1) << text;
    }
    // The cases share one output path, so a file left by any of them would be found here.
    EXPECT_TRUE(ReadSaveFile(temp.At("out")).empty()) << "nothing is written";
}

}  // namespace
