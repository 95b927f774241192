// `qvtool script check`: each compile error with the line it stands on.
#include <gtest/gtest.h>

#include <string>

#include "ScriptTool.h"

TEST(ScriptTool, ChecksWithTheGameParserAndNamesLines) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(ScriptTool_Check("level.txt", "top: delay 1\nmsg Enable this\nnosuch\ngoto top\ngoto\n"), 2);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("level.txt:3: Command not found! in script level.txt\n"), std::string::npos) << out;
    EXPECT_NE(out.find("level.txt:5: Not enough params for command (goto label) in script level.txt\n"),
              std::string::npos)
        << out;
    testing::internal::CaptureStderr();
    // Two commands on one line, split by a semicolon.
    EXPECT_EQ(ScriptTool_Check("ok.txt", "PlayMusic theme; ChangeTargetedPriority Never Player1"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
