// `qvtool teams dump`: a level's teams as the game loads them.
#include <gtest/gtest.h>

#include <string>

#include "TeamsTool.h"
#include "support/TestIni.h"

namespace {

const char* const kLevels = R"(
global
{
    startLevel = t1
}
level = fe
level = T1
{
    chunk = t1_a
    teamManager
    {
        MaxVisDist = 30
        team
        {
            name = Player
            pAllied = Rebels
        }
        team
        {
            name = Enemy
            squadType = ST_Mekkan
        }
        team
        {
            name = Rebels
            squadType = ST_Vexan
        }
    }
}
)";

// A team's ID is its place in the names file, not in the level: Enemy is 0 and Player is 1 there,
// although the level lists Player first. Rebels is not in the names file, so it keeps ID -1 and is
// mentioned in the note. The range is scaled by 100 and squared: 30 gives 3000 * 3000 = 9000000.
TEST(TeamsTool, DumpsIdsAlliancesSquadTypesAndTheRange) {
    TestIni levels(kLevels), names("team = Enemy\nteam = Player\n");
    std::string out, error, note;
    // The level is written T1 in the file, so its name is matched without regard to case.
    ASSERT_TRUE(TeamsTool_Dump(&levels.ini, &names.ini, "t1", &out, &error, &note)) << error;
    EXPECT_EQ(out,
              "level = t1\nmaxVisDistSqr = 9000000\nteams = 3\n"
              "team 0 = Player\n    ID = 1\n    allied = Rebels\n    squadType = ST_None\n    squads = 10\n"
              "team 1 = Enemy\n    ID = 0\n    allied = none\n    squadType = ST_Mekkan\n    squads = 10\n"
              "team 2 = Rebels\n    ID = -1\n    allied = none\n    squadType = ST_Vexan\n    squads = 10\n");
    EXPECT_EQ(note, "no team \"Rebels\"; it is loaded without a name id");

    // A level without a teamManager block still succeeds, with no teams and the default range of
    // 5000 * 5000.
    out.clear();
    EXPECT_TRUE(TeamsTool_Dump(&levels.ini, &names.ini, "fe", &out, &error, &note));
    EXPECT_EQ(out, "level = fe\nmaxVisDistSqr = 25000000\nteams = 0\n");

    TestIni bad("level = t1\n{\n    teamManager\n    {\n        team\n    }\n}\n");
    // One nameless team fails the whole load. The message counts teams from 1, while the dump
    // counts from 0.
    EXPECT_FALSE(TeamsTool_Dump(&bad.ini, &names.ini, "t1", &out, &error, &note));
    EXPECT_EQ(error, "level \"t1\": teamManager: team 1 has no \"name\"; no teams");
}

}  // namespace
