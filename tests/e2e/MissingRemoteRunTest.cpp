// A run without an input script has no remote: the game says it waits for
// remote 0 and draws the missing-remote box (a dark veil and the message)
// over the level's loading screen until the power button ends the run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/GoldenFrames.h"
#include "support/TempFolders.h"

namespace missingremote {
namespace {

TEST(MissingRemoteRun, TheBoxStandsOverTheLoadingScreen) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("noremote");
    const std::string dir = folder.Path();
    const std::string cmd = std::string(QV_BINARY_DIR) + "/game --disc=" + QV_BINARY_DIR + "/disc --nand=" + dir +
                            "/nand --frames=300 --draw-kept --screenshot-every=300 --screenshot=" + dir + " level=TS1_01 >" + dir +
                            "/out.txt 2>/dev/null";
    std::filesystem::create_directories(dir + "/nand");
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> out;
    std::ifstream f(dir + "/out.txt");
    for (std::string l; std::getline(f, l);) out.push_back(l);
    EXPECT_EQ(std::count(out.begin(), out.end(), "Game: waiting for remote 0 to be connected"), 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "OS: shutdown (exit code 0)");
    // After a deliberate change of the box or the loading screen, replace the
    // golden picture with a new run's frame 300.
    EXPECT_LT(DifferentShare(dir + "/frame000300.png",
                             std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/t1_noremote_frame300.png", 24),
              0.01);
}

}  // namespace
}  // namespace missingremote
