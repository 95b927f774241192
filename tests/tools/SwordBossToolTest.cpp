// `qvtool boss dump`: the sword bosses' records of the sample's global model.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SwordBossTool.h"
#include "support/TestIni.h"

namespace {

// QV_SOURCE_DIR has to be defined by the build. A file that cannot be opened gives an empty
// string, so a missing sample shows up as a failure in the test's own checks.
std::string SampleText(const char* name) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST(SwordBossTool, DumpsEachSwordBossTypeOfTheFileWithItsFightData) {
    TestIni ini(SampleText("global.model"));
    std::string out, error;
    ASSERT_TRUE(SwordBossTool_Dump(&ini.ini, &out, &error)) << error;
    for (const char* line : {"// The sword boss:\n// [TestSwordBoss] <- [CLS_Varkos] <- [TestHero]", "numHits = 3",
                             "maxHealth = 100\n", "        pAnimName = \"Biped_Swing1\"\n", "useLightning = 5"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    // A boss type is found through its chain of aliases: Third leads to CLS_Nyxa and then to
    // CLS_Actor, and the heading prints that chain. percentBladeHit is not set in any of the
    // sections, so its 0.3 is a default.
    TestIni third(R"([CLS_Actor]
[CLS_Nyxa]
alias = CLS_Actor
[Third]
alias = CLS_Nyxa
pSummonAnimName = Summon
bAttackable = 0
)");
    // Emptied so that a line left from the dump before cannot satisfy the checks that follow.
    out.clear();
    ASSERT_TRUE(SwordBossTool_Dump(&third.ini, &out, &error)) << error;
    for (const char* line : {"// The third boss:\n// [Third] <- [CLS_Nyxa] <- [CLS_Actor]", "pSummonAnimName = \"Summon\"",
                             "bAttackable = 0\n", "percentBladeHit = 0.3"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    TestIni none("[CLS_Actor]\n[Plain]\nalias = CLS_Actor\n");
    out.clear();
    // Finding no boss is not an error: the call succeeds and says so in its output.
    ASSERT_TRUE(SwordBossTool_Dump(&none.ini, &out, &error));
    EXPECT_TRUE(Has(out, "no sword boss types")) << out;
}

}  // namespace
