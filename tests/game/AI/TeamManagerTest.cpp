// The team manager: teams from a level's "teamManager" block and the names
// file, members, the line-of-sight table and its time-sliced pass, and the
// squads' shared sightings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/AI/Squads/MekkanSquad.h"
#include "game/AI/Squads/VexanSquad.h"
#include "game/AI/TeamManager.h"
#include "platform/OS.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestCollisionManagers.h"
#include "support/TestIni.h"
#include "support/game/TestTeamManager.h"
#include "support/game/TestTeamMember.h"

namespace {

std::string TeamLines(const char* name, const char* extra = "") {
    return std::string("team\n{\nname = ") + name + "\n" + extra + "}\n";
}

const char* const kNames = "team = C\nteam = X\nteam = A\n";

TEST(TeamManager, LoadsIdsOneSidedAlliancesSquadPoolsAndPairTables) {
    TestTeamManager t("MaxVisDist = 30\n" + TeamLines("A", "pAllied = c Nobody\nsquadType = ST_None\n") +
                          TeamLines("B", "squadType = ST_Mekkan\nsquadType = ST_Unknown\n") +
                          TeamLines("C", "squadType = ST_Vexan\n"),
                      kNames);
    TeamManager* m = t.manager;
    ASSERT_EQ(m->GetNumTeams(), 3);
    EXPECT_FLOAT_EQ(m->maxVisDistSqr, 9000000.0f);
    EXPECT_EQ(m->GetTeamID("b"), 1);
    EXPECT_EQ(m->GetTeamID("Nobody"), -1);
    EXPECT_STREQ(m->GetTeam(2)->pName, "C");
    EXPECT_EQ(m->GetTeam(3), nullptr);

    // Ids are lines of the names file; B is not there and still has storage.
    EXPECT_EQ(m->GetTeam(0)->ID, 2u);
    EXPECT_EQ(m->GetTeam(1)->ID, (unsigned int)-1);
    EXPECT_EQ(m->GetTeam(2)->ID, 0u);
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(m->pTeam[i].pList, nullptr);
        EXPECT_EQ(m->pTeam[i].numberOfMembers, 70);
        EXPECT_EQ(m->pTeam[i].pAlliance[i], 1) << i;
    }
    // A lists C (and a name of no team); C lists nobody.
    EXPECT_EQ(m->pTeam[0].pAlliance[2], 1);
    EXPECT_EQ(m->pTeam[0].numberOfAllies, 2);
    EXPECT_EQ(m->pTeam[2].pAlliance[0], 0);
    EXPECT_EQ(m->pTeam[0].pAlliance[1], 0);

    // Ten squads of each team's kind (an unknown word keeps the one before).
    const char* kinds[] = {typeid(Squad).name(), typeid(MekkanSquad).name(), typeid(VexanSquad).name()};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(m->pTeam[i].numSquads, 10);
        EXPECT_EQ(m->pTeam[i].numIdleSquads, 10);
        for (int s = 0; s < 10; s++) EXPECT_STREQ(typeid(*m->pTeam[i].squadList[s]).name(), kinds[i]);
    }

    // Pairs (0,1), (0,2), (1,2), each a table of 70 x 70 cells.
    EXPECT_EQ(TeamManager::PairNumber(3, 0, 1), 0);
    EXPECT_EQ(TeamManager::PairNumber(3, 0, 2), 1);
    EXPECT_EQ(TeamManager::PairNumber(3, 1, 2), 2);
    EXPECT_EQ(TeamManager::PairNumber(5, 2, 4), 4 + 3 + 1);
    EXPECT_EQ(m->pLOS[1] - m->pLOS[0], 4900);
    EXPECT_EQ(m->pLOS[2] - m->pLOS[1], 4900);
}

TEST(TeamManager, ALevelWithoutALineOrKeyLoadsNothingOrKeepsTheRange) {
    TestTeamMember player;
    player.settings.squadID = 2;
    TestTeamManager t("MaxVisDist = 30\n" + TeamLines("A"));
    TeamManager* m = t.manager;
    ASSERT_EQ(t.Add("A", &player), 0);
    TestIni levels("level = other\n{\n    teamManager\n    {\n" + TeamLines("A") + TeamLines("B") + "    }\n}\nlevel = bare\n");
    char error[256];
    // No line for the level: no teams, nothing read past the end.
    EXPECT_TRUE(m->LoadLevelDataFrom(&levels.ini, nullptr, "missing", error, sizeof error));
    EXPECT_EQ(m->GetNumTeams(), 0);
    EXPECT_EQ(m->pLOS, nullptr);
    // A member that outlives its level (a player's actor) is left in no team.
    EXPECT_EQ(player.data.pTeam, nullptr);
    EXPECT_EQ(player.data.m_squadData.m_pSquad, nullptr);
    EXPECT_EQ(player.data.locationID, -1);
    m->RemoveFromTeam(&player);
    // A level without the key keeps the last range; one team or none: no pair tables.
    EXPECT_TRUE(m->LoadLevelDataFrom(&levels.ini, nullptr, "OTHER", error, sizeof error));
    EXPECT_EQ(m->GetNumTeams(), 2);
    EXPECT_FLOAT_EQ(m->maxVisDistSqr, 9000000.0f);
    EXPECT_NE(m->pLOS, nullptr);
    EXPECT_TRUE(m->LoadLevelDataFrom(&levels.ini, nullptr, "bare", error, sizeof error));
    EXPECT_EQ(m->GetNumTeams(), 0);
}

// Corruptions of a good block: each is refused whole, with a message.
TEST(TeamManager, RefusesABadBlockWithAMessage) {
    std::string many;
    for (int i = 0; i <= TEAM_MAX_TEAMS; i++) many += TeamLines(("T" + std::to_string(i)).c_str());
    const struct {
        const char* what;
        std::string block;
        const char* message;
    } cases[] = {
        {"a team without a name", TeamLines("A") + "team\n{\nsquadType = ST_Vexan\n}\n", "team 2 has no \"name\""},
        {"an empty name", TeamLines("A") + "team\n{\nname = \"\"\n}\n", "team 2 has no \"name\""},
        {"a name line without a value", "team\n{\nname\n}\n", "team 1 has no \"name\""},
        {"a range that is no number", "MaxVisDist = far\n" + TeamLines("A"), "MaxVisDist"},
        {"a negative range", "MaxVisDist = -5\n" + TeamLines("A"), "MaxVisDist"},
        {"a range past the floats", "MaxVisDist = 1e30\n" + TeamLines("A"), "MaxVisDist"},
        {"too many teams", many, "at most"},
    };
    TestIni names(kNames);
    TestTeamManager t(TeamLines("A") + TeamLines("B"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestIni levels("level = t\n{\n    teamManager\n    {\n" + c.block + "    }\n}\n");
        char error[256] = "";
        EXPECT_FALSE(t.manager->LoadLevelDataFrom(&levels.ini, &names.ini, "t", error, sizeof error));
        EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
        EXPECT_NE(std::string(error).find("level \"t\": teamManager: "), std::string::npos) << error;
        EXPECT_EQ(t.manager->GetNumTeams(), 0);
        EXPECT_EQ(t.manager->pLOS, nullptr);
    }
}

TEST(TeamManager, AQueryReadsTheLowerTeamsTableWithTheAskersOwnViewBit) {
    std::vector<std::unique_ptr<TestTeamMember>> zero, two;
    TestTeamManager t(TeamLines("T0") + TeamLines("T1") + TeamLines("T2"));
    TeamManager* m = t.manager;
    for (int i = 0; i < 3; i++) zero.push_back(std::make_unique<TestTeamMember>(QVVector3(0, 0, 0)));
    for (int i = 0; i < 5; i++) two.push_back(std::make_unique<TestTeamMember>(QVVector3(300, 0, 400)));
    for (auto& e : zero) t.Add("T0", e.get());
    for (auto& e : two) t.Add("T2", e.get());
    // Member 2 of team 0 and member 4 of team 2: cell 2 x 70 + 4 of pair 1.
    m->pLOS[1][2 * 70 + 4] = LOS_ClearLOSToTarget | LOS_InFOV_BtoA | LOS_SeenBySquadMember;

    const LOSReadable* fromTwo = m->GetLosDataForTarget(2, 4, 0, 2);
    ASSERT_NE(fromTwo, nullptr);
    EXPECT_TRUE(fromTwo->bVisible);
    EXPECT_TRUE(fromTwo->bInFOV);
    EXPECT_TRUE(fromTwo->bVisibleBySquadMember);
    EXPECT_FLOAT_EQ(fromTwo->distSqr, 250000.0f);
    const LOSReadable* fromZero = m->GetLosDataForTarget(0, 2, 2, 4);
    ASSERT_NE(fromZero, nullptr);
    EXPECT_TRUE(fromZero->bVisible);
    EXPECT_FALSE(fromZero->bInFOV) << "team 0 asks with the A-to-B bit";

    EXPECT_EQ(m->GetLosDataForTarget(0, 1, 0, 2), nullptr);
    EXPECT_EQ(m->GetLosDataForTarget(-1, 1, 2, 2), nullptr);
    EXPECT_EQ(m->GetLosDataForTarget(0, -1, 2, 2), nullptr);
    EXPECT_EQ(m->GetLosDataForTarget(0, 1, 2, 5), nullptr) << "no member 5 in team 2";
    EXPECT_EQ(m->GetLosDataForTarget(1, 0, 2, 0), nullptr) << "team 1 has no member 0";

    m->SeenBySquadMember(2, 1, 0, 0);
    EXPECT_EQ(m->pLOS[1][0 * 70 + 1], LOS_SeenBySquadMember);
    m->ClearSeenBySquadMember(0, 0, 2, 1);
    EXPECT_EQ(m->pLOS[1][0 * 70 + 1], 0);

    // Clearing a member's active flag clears all four bits of its cells.
    m->pTeam[2].SetActiveFlag(4, false);
    EXPECT_FALSE(m->pTeam[2].pList[4].bActive);
    EXPECT_EQ(m->pLOS[1][2 * 70 + 4], 0);
}

TEST(TeamManager, TheSeventyFirstMemberIsRefusedAndARemovalMovesTheLast) {
    std::vector<std::unique_ptr<TestTeamMember>> red(71);
    TestTeamMember stray;
    TestTeamManager t(TeamLines("Red") + TeamLines("Blue"));
    TeamManager* m = t.manager;
    for (int i = 0; i < 71; i++) {
        red[i] = std::make_unique<TestTeamMember>();
        red[i]->settings.squadID = 1;
        EXPECT_EQ(t.Add("Red", red[i].get()), i < 70 ? i : -1) << i;
    }
    const TeamData& refused = red[70]->data;
    EXPECT_EQ(refused.locationID, -1);
    EXPECT_EQ(refused.m_squadData.m_pSquad, nullptr) << "nor in a squad";
    EXPECT_EQ(m->pTeam[0].numActivteMembers, 70);
    EXPECT_EQ(m->GetLosDataForTarget(0, refused.locationID, 1, 0), nullptr);
    m->pTeam[0].SetActiveFlag(refused.locationID, true);  // what its spawn does: nothing

    // Removing member 3 moves the last into its place.
    m->RemoveFromTeam(red[3].get());
    EXPECT_EQ(red[3]->data.locationID, -1);
    EXPECT_EQ(red[3]->data.pTeam, nullptr);
    EXPECT_EQ(red[3]->data.m_squadData.m_pSquad, nullptr);
    EXPECT_EQ(m->pTeam[0].numActivteMembers, 69);
    EXPECT_EQ(red[69]->data.locationID, 3);
    EXPECT_EQ(m->pTeam[0].pList[3].pMember, red[69].get());
    EXPECT_EQ(m->pTeam[0].pList[69].pMember, nullptr);
    EXPECT_EQ(m->pTeam[0].ActiveSquads()[0]->m_count, 69);
    // A name of no team, and no name: nothing.
    EXPECT_EQ(m->AddToTeam("Green", &stray), -1);
    EXPECT_EQ(m->AddToTeam(nullptr, &stray), -1);
    EXPECT_EQ(stray.data.pTeam, nullptr);
}

TEST(TeamManager, TheNearestEnemyIsOfATeamThatDoesNotCountTheAskerAnAlly) {
    TestTeamMember friendly(QVVector3(10, 0, 0)), foe(QVVector3(500, 0, 0)), mate(QVVector3(1, 0, 0)),
        fan(QVVector3(50, 0, 0));
    TestTeamManager t(TeamLines("Own") + TeamLines("Friend", "pAllied = Own\n") + TeamLines("Foe") + TeamLines("Fan"));
    t.Add("Own", &mate);
    t.Add("Friend", &friendly);
    t.Add("Foe", &foe);
    // Own lists Fan as allied; Fan does not return it, so it is Own's enemy.
    t.manager->pTeam[0].pAlliance[3] = 1;
    t.Add("Fan", &fan);
    EXPECT_EQ(t.manager->GetNearestEnemyTarget(0, QVVector3::zero), fan.TeamEntity());
    t.manager->RemoveFromTeam(&fan);
    EXPECT_EQ(t.manager->GetNearestEnemyTarget(0, QVVector3::zero), foe.TeamEntity());
    EXPECT_EQ(t.manager->GetNearestEnemyTarget(2, QVVector3::zero), mate.TeamEntity());
}

// A slow clock: each read of it is 80,000 ticks after the one before, more
// than the pass's budget, so one ray is cast a frame.
const OSTime kSlowClockStep = 80000;

class TeamLOSTest : public ::testing::Test {
protected:
    QVCollisionManager man;
    QVVector3 wallCentre;
    QVCollisionInfo wallInfo;

    void SetUp() override {
        TestCollisionManagers_Start(man);
        OSHostSetReadStep(kSlowClockStep);
    }
    void TearDown() override {
        OSHostSetReadStep(0);
        TestCollisionManagers_Stop(man);
    }
};

TEST_F(TeamLOSTest, OneRayAFrameOnASlowClockResumingAtTheNextMember) {
    // a0 at the origin faces -z; b0 ahead of it faces away, b1 is out of
    // range, b2 beside a0 faces it, b3 is inactive, b4 stands behind a wall.
    TestTeamMember a0(QVVector3(0, 0, 0)), b0(QVVector3(0, 0, -1000)), b1(QVVector3(0, 0, -3001)),
        b2(QVVector3(1000, 0, 0)), b3(QVVector3(0, 0, -100)), b4(QVVector3(-1000, 0, 0));
    TestTeamManager t("MaxVisDist = 30\n" + TeamLines("A") + TeamLines("B"));
    TeamManager* m = t.manager;
    m->cTeamA = 0, m->cTeamB = 1, m->cTeamAMember = m->cTeamBMember = m->currentLos = 0;
    b0.facing = QVVector3(0, 0, -1);
    b2.facing = QVVector3(-1, 0, 0);
    t.Add("A", &a0);
    for (TestTeamMember* b : {&b0, &b1, &b2, &b3, &b4}) t.Add("B", b);
    m->pTeam[1].SetActiveFlag(3, false);
    wallCentre = QVVector3(-500, 150, 0);
    wallInfo.Init(nullptr);
    man.AddSphere(&wallCentre, 50.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Static, &wallInfo, 0, nullptr);
    // Stale bits the pass must overwrite or clear.
    LOSStruct* row = m->pLOS[0];
    row[1] = row[3] = row[4] = LOS_ClearLOSToTarget | LOS_SeenBySquadMember;

    m->Update();
    EXPECT_EQ(row[0], LOS_ClearLOSToTarget | LOS_InFOV_AtoB) << "b0: seen, a0 faces it, it faces away";
    EXPECT_EQ(m->cTeamBMember, 1);
    EXPECT_EQ(row[1], LOS_ClearLOSToTarget | LOS_SeenBySquadMember) << "not reached in the first frame";

    // The next frame skips b1 (out of range: no ray, no time check) and tests b2.
    m->Update();
    EXPECT_EQ(row[1], LOS_SeenBySquadMember);
    EXPECT_EQ(row[2], LOS_ClearLOSToTarget | LOS_InFOV_BtoA);
    EXPECT_EQ(m->cTeamBMember, 3);

    // Then b3 (inactive, cleared by its flag and skipped) and b4's ray, which the wall stops.
    m->Update();
    EXPECT_EQ(row[3], LOS_SeenBySquadMember);
    EXPECT_EQ(row[4], LOS_SeenBySquadMember);
    EXPECT_EQ(m->cTeamBMember, 5);
    // The last row is done; the next frame ends the pass: the cursors go back to the start.
    m->Update();
    EXPECT_EQ(m->cTeamA, 0);
    EXPECT_EQ(m->cTeamB, 1);
    EXPECT_EQ(m->cTeamAMember, 0);
    EXPECT_EQ(m->cTeamBMember, 0);
}

TEST_F(TeamLOSTest, AFullPassWalksEveryPairAndSharesSightingsInSquads) {
    OSHostSetReadStep(0);  // the clock stands still: one frame does it all
    TestTeamMember a0(QVVector3(0, 0, 0)), a1(QVVector3(0, 0, 8000)), a2(QVVector3(0, 0, 9000));
    TestTeamMember b0(QVVector3(0, 0, -500)), c0(QVVector3(100, 0, 100));
    TestTeamManager t("MaxVisDist = 50\n" + TeamLines("A") + TeamLines("B") + TeamLines("C"));
    TeamManager* m = t.manager;
    a0.settings.squadID = a1.settings.squadID = 7;
    t.Add("A", &a0);
    t.Add("A", &a1);
    t.Add("A", &a2);
    t.Add("B", &b0);
    t.Add("C", &c0);
    m->Update();
    EXPECT_EQ(m->cTeamA, 0);
    // a0 sees b0 and c0; a1 (its squad mate, out of range) learns of both, a2 (no squad) does not.
    for (int team : {1, 2}) {
        SCOPED_TRACE(team);
        const LOSReadable* a1Sees = m->GetLosDataForTarget(0, 1, team, 0);
        ASSERT_NE(a1Sees, nullptr);
        EXPECT_FALSE(a1Sees->bVisible);
        EXPECT_TRUE(a1Sees->bVisibleBySquadMember);
        EXPECT_FALSE(m->GetLosDataForTarget(0, 2, team, 0)->bVisibleBySquadMember);
        EXPECT_TRUE(m->GetLosDataForTarget(0, 0, team, 0)->bVisible);
    }
    EXPECT_TRUE(m->GetLosDataForTarget(1, 0, 2, 0)->bVisible) << "the pair (1, 2)";
    // Once a0 stops seeing them the next pass takes the shared sightings back.
    a0.At(QVVector3(0, 0, 9500));
    m->Update();
    EXPECT_FALSE(m->GetLosDataForTarget(0, 1, 1, 0)->bVisibleBySquadMember);
}

}  // namespace
