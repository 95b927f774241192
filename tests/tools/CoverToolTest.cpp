// `qvtool cover dump` on a level file with a cover point entity and a cover
// region: what each point is, which of a region's points are searched, and
// records refused with the reason.
#include <gtest/gtest.h>

#include <string>

#include "CoverTool.h"
#include "support/TestIni.h"

namespace {

bool CoverDumpHolds(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

// Builds the text of a level with a crate, one cover point entity (11) and one region (40) of
// radius 800 that has the given number of points. The spoil lines go into entry 1 alone, so they
// have an effect only with two or more entries.
std::string CoverLevel(int regionEntries, const char* spoil = "") {
    std::string s = "[Crate]\npName = 2 Crate1\n"
                    "[CLS_CoverPointEntity]\npName = 11 Door\ncoverFlags = CT_Shoot|CT_Grenade\n"
                    "eTeamType = CTT_Enemy\nactorTypes = CAT_Vexan\nbEnabled = False\n"
                    "mWorld = 1 0 0 0  0 1 0 0  0 0 1 0  100 0 -50 1\n"
                    "[CLS_CoverRegion]\npName = 40\nregion\n{\n    pSphereData\n    {\n        vSphere = 0 0 0 800\n"
                    "    }\n}\n";
    for (int i = 0; i < regionEntries; i++) {
        s += "pCoverPoints\n{\n    pName = R" + std::to_string(i) + "\n";
        // The third row of the matrix sets the facing and the last row the place. The dump prints
        // the facing as the negated third row: 0 0 -1 here gives "-0 -0 1", and the entity's 0 0 1
        // gives "-0 -0 -1". Points stand 10 apart, so entry 24 is at x 240.
        s += "    mWorld = 1 0 0 0  0 1 0 0  0 0 -1 0  " + std::to_string(10 * i) + " 0 0 1\n";
        if (i == 1) s += spoil;
        s += "}\n";
    }
    return s;
}

// A region searches its first 24 points at most. With 26 entries, number 23 is the last one
// searched and number 24 the first to carry the note.
TEST(CoverTool, DumpsPointsAndTheRegionsSearchedPoints) {
    TestIni ini(CoverLevel(26));
    std::string out, error;
    ASSERT_TRUE(CoverTool_Dump(&ini.ini, &out, &error)) << error;
    // Neighbouring string literals join, so some of these items run over two source lines.
    for (const char* line : {
             "point 11: flags CT_Shoot|CT_Grenade team CTT_Enemy actors CAT_Vexan enabled no at 100 0 -50 facing -0 -0 "
             "-1\n",
             "region 40: 26 entries\n  sphere at 0 0 0 radius 800\n",
             "  entry 0 R0: flags CT_Shoot team CTT_Any actors any enabled yes at 0 0 0 facing -0 -0 1\n",
             "  entry 23 R23: ", "  entry 24 R24: flags CT_Shoot team CTT_Any actors any enabled yes at 240 0 0 facing "
             "-0 -0 1\n    (not searched: past the first 24)\n",
             "  searches 24 points\n"})
        EXPECT_TRUE(CoverDumpHolds(out, line)) << line << "\n" << out;
    // Guards the other side of the limit: entry 23 must be listed without the "not searched" note.
    EXPECT_FALSE(CoverDumpHolds(out, "entry 23 R23: flags CT_Shoot team CTT_Any actors any enabled yes at 230 0 0 facing -0 -0 "
                            "1\n    (not"))
        << out;
}

TEST(CoverTool, RefusesCorruptRecordsWithTheReason) {
    // The values are written in decimal, while the messages for the flag fields show hex: 768 is
    // 0x300 and 131073 is 0x20001.
    struct Case {
        const char* spoil;
        const char* says;
    } cases[] = {
        {"    coverFlags = 768\n", "coverFlags 0x300 has bits no CoverTypeFlags name"},
        {"    eTeamType = 5\n", "eTeamType 5 is not a CoverTeamType"},
        {"    actorTypes = 131073\n", "actorTypes 0x20001 has bits no CoverActorTypeFlags name"},
    };
    for (const Case& c : cases) {
        TestIni ini(CoverLevel(3, c.spoil));
        std::string out, error;
        // One refused record makes the whole dump fail, yet the text is still filled in to the
        // end. Of the three points only R1 is spoiled, which leaves two to search.
        EXPECT_FALSE(CoverTool_Dump(&ini.ini, &out, &error)) << c.spoil;
        EXPECT_TRUE(CoverDumpHolds(error, std::string("section [CLS_CoverRegion] entry 1: CoverPoint \"R1\": ") + c.says))
            << error;
        EXPECT_TRUE(CoverDumpHolds(out, "  entry 1 R1: refused: ")) << out;
        EXPECT_TRUE(CoverDumpHolds(out, "  searches 2 points\n")) << out;  // the good ones are still searched
    }
    // A level that has other sections but no cover at all is an error, not an empty dump.
    TestIni none("[Crate]\npName = 2\n");
    std::string out, error;
    EXPECT_FALSE(CoverTool_Dump(&none.ini, &out, &error));
    EXPECT_TRUE(CoverDumpHolds(error, "no cover point entity or cover region")) << error;
}

}  // namespace
