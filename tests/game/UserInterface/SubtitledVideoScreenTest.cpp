// Movie subtitles: the ranges a subtitle file gives, the bounds on what it
// declares, and the subtitle the screen picks for a frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/SubtitledVideoScreen.h"
#include "support/TestIni.h"

// Its own namespace: the test files are compiled together.
namespace subtitlestest {
namespace {

// The indent and braces match one level inside a "Subtitles" block, so the result can be joined
// straight onto a body string, before or after the count line.
std::string Subtitle(int start, int end, const char* id) {
    return "    Subtitle\n    {\n        startFrame = " + std::to_string(start) + "\n        endFrame = " +
           std::to_string(end) + "\n        subtitleID = " + id + "\n    }\n";
}

TEST(Subtitles, TheFileIsReadUpToWhatItDeclares) {
    struct Case {
        const char* what;
        std::string body;
        int count;
    };
    // Where a list is expected, its first entry is id A ending at frame 10, so the loop can check
    // list[0] the same way for each case. Reading goes in file order: the same count line that
    // admits a subtitle after it does nothing for one before it.
    const Case cases[] = {
        {"two of two", "    numSubtitles = 2\n" + Subtitle(0, 10, "A") + Subtitle(10, 20, "B"), 2},
        {"more than declared", "    numSubtitles = 1\n" + Subtitle(0, 10, "A") + Subtitle(10, 20, "B"), 1},
        {"a count below 1", "    numSubtitles = 0\n" + Subtitle(0, 10, "A"), 0},
        {"a subtitle before the count", Subtitle(0, 10, "A") + "    numSubtitles = 1\n", 0},
        {"no count", Subtitle(0, 10, "A"), 0},
    };
    for (const Case& c : cases) {
        TestIni ini("Subtitles\n{\n" + c.body + "}\n");
        // Starting at -1 catches a read that returns without setting the count, even in the cases
        // that expect 0.
        int count = -1;
        SubtitleInfo* list = Subtitles_Read(&ini.ini, &count);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(list != nullptr, c.count > 0) << c.what;
        if (list) {
            EXPECT_EQ(list[0].endFrame, 10) << c.what;
            EXPECT_STREQ(list[0].subtitleID, "A") << c.what;
        }
        // The list belongs to the caller and goes back through free, which accepts the null of the
        // empty cases.
        free(list);
    }
}

TEST(Subtitles, AnOverlongIdIsCutToItsField) {
    const std::string id(300, 'x');
    TestIni ini("Subtitles\n{\n    numSubtitles = 1\n" + Subtitle(0, 10, id.c_str()) + "}\n");
    int count = 0;
    SubtitleInfo* list = Subtitles_Read(&ini.ini, &count);
    // This must stop the test on failure, since the next line reads list[0]. A length of the
    // field's size less one means the terminator still fits.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(strlen(list[0].subtitleID), sizeof list[0].subtitleID - 1);
    free(list);
}

TEST(Subtitles, AFrameShowsTheFirstRangeThatCoversItWhileSubtitlesAreOn) {
    // The ranges overlap from frame 5 to 9, so frame 7 shows that the earlier entry wins. Frame 10
    // is left to the second range alone, and 20 lies past both.
    SubtitleInfo list[2] = {{0, 10, "FIRST"}, {5, 20, "SECOND"}};
    SubtitledVideoScreen screen;
    screen.pSubtitles = list;
    screen.subtitleCount = 2;
    g_SaveGameData = SaveGameData();
    g_SaveGameData.settings.bSubtitles = true;
    // No cutscene table: the id itself is the text.
    EXPECT_STREQ(screen.GetSubtitleForFrame(7), "FIRST");
    EXPECT_STREQ(screen.GetSubtitleForFrame(10), "SECOND");  // an end frame is not covered
    EXPECT_EQ(screen.GetSubtitleForFrame(20), nullptr);
    g_SaveGameData.settings.bSubtitles = false;
    EXPECT_EQ(screen.GetSubtitleForFrame(7), nullptr);
    // The list is a local array, so the screen is detached from it before its destructor runs.
    screen.pSubtitles = nullptr;
    screen.subtitleCount = 0;
    g_SaveGameData = SaveGameData();
}

}  // namespace
}  // namespace subtitlestest
