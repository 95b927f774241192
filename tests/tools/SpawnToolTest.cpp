// `qvtool spawn dump` on a level file with a spawner, a spawn point whose
// slots give ids and a two-stage boss fight: what the game reads of each, and
// an id that names no spawn entity.
#include <gtest/gtest.h>

#include <string>

#include "SpawnTool.h"
#include "support/TestIni.h"

namespace {

// The number that opens a pName is the unique id the tool is asked for. Guards has pInstanceName
// "300" and poolSize 3, so its actors take 300 to 302. GuardPoint starts at 9 and gets three slot
// ids, 9 to 11, which follows maxActiveItems = 3 and not maxSpawnItems = 2. The second stage of
// TestFight leaves out its flags and its point, so that the dump has to show the defaults and the
// empty case.
const char* const kLevel = R"([Crate]
pName = 2 Crate1
[CLS_Spawner]
pName = 410 Guards
pActorName = TestGuard
poolSize = 3
pInstanceName = "300"
[CLS_SpawnPoint]
pName = 411 GuardPoint
pInstanceName = "9"
data
{
    flags = "SPF_Enabled|SPF_SpawnSequentially|SPF_SnapToGround"
    maxSpawnItems = 2
    maxActiveItems = 3
    pSpawner = 410
    SpawnPointData
    {
        pos = 800 0 120
        rot = 0 -1.5708 0
    }
}
[TestFight]
pName = 20 TestFight
SpawnPointObjectData
{
    flags = "SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 1
    SpawnPointData
    {
        pos = 150 0 0
    }
}
SpawnPointObjectData
{
    maxActiveItems = 1
}
)";

bool Holds(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST(SpawnTool, DumpsPointsFightsAndSpawnersAsTheGameReadsThem) {
    TestIni ini(kLevel);
    struct Case {
        int uid;
        std::vector<std::string> lines;
    } cases[] = {
        {411,
         {"[CLS_SpawnPoint]\nspawn point\n", "  flags SPF_Enabled|SPF_SpawnSequentially|SPF_SnapToGround\n",
          "  limits: 2 in all, 3 at once, delay 0 s\n", "  spawner 410\n",
          "  point 0 at (800, 0, 120) turned (0, -1.5708, 0)\n", "  slot ids: 9, 10, 11\n"}},
        {20,
         {"boss fight: 2 stage records; its boss carries the id 3293294\n", "  stage 1\n    flags SPF_SpawnOnScreen|SPF_DisableCollisionTest\n",
          "    point 0 at (150, 0, 0)", "    spawner none\n", "  stage 2\n    flags SPF_Active|SPF_Enabled|SPF_SnapToGround\n",
          "    no point: nothing spawns\n"}},
        {410, {"spawner: pool of 3 TestGuard\n", "  actor ids: 300, 301, 302\n"}},
    };
    // Each expected line is looked for on its own, so the order of the lines is not checked,
    // except within one string that holds several lines.
    for (const Case& c : cases) {
        std::string out, error;
        ASSERT_TRUE(SpawnTool_Dump(&ini.ini, c.uid, &out, &error)) << c.uid << ": " << error;
        for (const std::string& line : c.lines) EXPECT_TRUE(Holds(out, line)) << line << "\n" << out;
    }
    // Id 2 is in the level but belongs to Crate1, and 999 belongs to nothing. Both must fail with
    // the same message, so the tool has to look at the kind of entity as well as its id.
    for (int uid : {2, 999}) {
        std::string out, error;
        EXPECT_FALSE(SpawnTool_Dump(&ini.ini, uid, &out, &error));
        EXPECT_EQ(error, "no spawn entity with the unique id " + std::to_string(uid));
    }
}

}  // namespace
