// Squads: the commander and 2IC choice, the slot pool, the oval formation
// between the leaders and the two columns along the commander's trail.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/AI/Squads/MekkanSquad.h"
#include "game/AI/Squads/VexanSquad.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestTeamMember.h"

namespace {

::testing::AssertionResult Near(const QVVector3& a, const QVVector3& b) {
    if ((a - b).Magnitude() < 0.05f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

class SquadTest : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<TestTeamMember>> members;
    float savedDelta = 0.0f;

    void SetUp() override {
        ResetSquadData();
        savedDelta = gUpdateTimeDelta;
    }
    void TearDown() override {
        ResetSquadData();
        gUpdateTimeDelta = savedDelta;
    }
    TestTeamMember* Member(const QVVector3& at = QVVector3::zero, bool player = false, bool commander = false) {
        members.push_back(std::make_unique<TestTeamMember>(at));
        members.back()->player = player;
        members.back()->settings.bCommander = commander;
        return members.back().get();
    }
    // The chain from the start, as member indices.
    std::vector<int> Chain(const Squad& s) {
        std::vector<int> out;
        for (TeamMember* m = s.m_pStart; m; m = Squad::Next(m))
            for (size_t i = 0; i < members.size(); i++)
                if (members[i].get() == m) out.push_back((int)i);
        return out;
    }
};

TEST_F(SquadTest, ThePlayerOrAMarkedLeaderTakesCommandAndPlayersComeFirstAsSecond) {
    enum { N, P, C };  // a plain member, a player, one marked bCommander
    const struct {
        const char* what;
        std::vector<int> joins;
        int commander, second;
    } cases[] = {
        {"first commands, second is 2IC", {N, N, N}, 0, 1},
        {"a marked third takes command", {N, N, C}, 2, 1},
        {"a player takes command from a non-player", {N, N, P}, 2, 1},
        {"a player under a player becomes 2IC", {P, N, P}, 0, 2},
        {"unless a player already is", {P, P, P}, 0, 1},
        {"a marked member under a player is plain", {P, N, C}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        members.clear();
        Squad s;
        s.Reset(4);
        for (int kind : c.joins) s.AddMember(Member(QVVector3::zero, kind == P, kind == C));
        EXPECT_EQ(s.m_pCommander, members[c.commander].get());
        EXPECT_EQ(s.m_p2IC, members[c.second].get());
        EXPECT_EQ(s.m_count, 3);
        EXPECT_EQ(Chain(s), (std::vector<int>{2, 1, 0}));
        EXPECT_EQ(s.GetPos(members[0].get()), QVVector3::zero);
    }
}

TEST_F(SquadTest, ALeaderWhoLeavesIsNotReplacedAndTheSlotGoesBack) {
    VexanSquad s;
    s.Reset(1);
    for (int i = 0; i < 3; i++) s.AddMember(Member());
    void* slot = Squad::DataOf(members[0].get()).pData;
    ASSERT_NE(slot, nullptr);
    s.RemoveMember(members[0].get(), members[1].get());  // chain 2, 1, 0
    EXPECT_EQ(s.m_pCommander, nullptr);
    EXPECT_EQ(s.m_p2IC, members[1].get());
    EXPECT_EQ(Squad::DataOf(members[0].get()).pData, nullptr);
    EXPECT_EQ(Chain(s), (std::vector<int>{2, 1}));
    EXPECT_EQ(GetSquadData(), slot) << "the record is free again";
    s.RemoveMember(members[2].get(), nullptr);
    EXPECT_EQ(Chain(s), (std::vector<int>{1}));
    EXPECT_EQ(s.m_count, 1);
}

TEST_F(SquadTest, AVexanSquadSpansItsLeadersAndASeventeenthSlotMemberHasNone) {
    VexanSquad s;
    s.Reset(1);
    s.AddMember(Member(QVVector3(0, 0, 0)));
    s.AddMember(Member(QVVector3(1000, 0, 0)));
    for (int i = 0; i < 3; i++) s.AddMember(Member(QVVector3(500, 0, 100)));
    s.UpdatePositions();
    EXPECT_NEAR(s.m_bounds.row[0].Magnitude(), 300.0f, 1e-2f) << "box = 100 x (5 - 2)";
    EXPECT_NEAR(s.m_bounds.row[1].Magnitude(), 200.0f, 1e-2f);
    EXPECT_NEAR(s.m_bounds.row[2].Magnitude(), 550.0f, 1e-2f) << "R = 0.55 x 1000";
    EXPECT_NEAR(s.m_radius, 626.5f, 0.05f);
    EXPECT_NEAR(s.m_bounds.Translation3().x, 500.0f, 1e-3f);
    EXPECT_FALSE(s.m_bResetPositions);
    for (size_t i = 2; i < members.size(); i++) {
        const auto* d = static_cast<VexanSquadData*>(Squad::DataOf(members[i].get()).pData);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->bValid);
        EXPECT_GE(d->scale, 0.5f);
        EXPECT_LT(d->scale, 1.0f);
        EXPECT_GE(std::fabs(d->normal.x * d->scale), 0.3f) << "clear of the leaders' axis";
        EXPECT_NEAR(d->normal.y, 0.0f, 1e-6f);
        // The slot inside the oval: within the leash of the centre.
        EXPECT_LE((s.GetPos(members[i].get()) - s.m_bounds.Translation3()).Magnitude(), s.m_radius);
    }

    // Both leaders moved: the slots follow; only one moved: nobody inside the
    // leash is moved.
    members[0]->moved = members[1]->moved = true;
    s.Update();
    EXPECT_TRUE(s.m_bResetPositions);
    members[1]->moved = false;
    const QVVector3 before = s.GetPos(members[2].get());
    s.Update();
    EXPECT_FALSE(s.m_bResetPositions);
    EXPECT_EQ(s.GetPos(members[2].get()), before);

    // Eleven more members use up the pool of 16; the seventeenth joins slotless.
    for (int i = 0; i < 11; i++) s.AddMember(Member(QVVector3(500, 0, 0)));
    TestTeamMember* last = Member(QVVector3(123, 4, 56));
    s.AddMember(last);
    EXPECT_EQ(s.m_count, 17);
    EXPECT_EQ(Squad::DataOf(last).pData, nullptr);
    EXPECT_EQ(s.GetPos(last), QVVector3(123, 4, 56));
    s.Update();
    EXPECT_EQ(s.GetPos(last), QVVector3(123, 4, 56));
}

// The commander at the origin walked from -x; the trail is a point every 200.
class MekkanTest : public SquadTest {
protected:
    MekkanSquad s;
    void Trail() {
        for (int i = 0; i < MEKKAN_TRAIL_POINTS; i++) s.m_point[i] = QVVector3(-200.0f * i, 0.0f, 0.0f);
    }
    void Join(int n) {
        s.Reset(3);
        for (int i = 0; i < n; i++) s.AddMember(Member(QVVector3(-50.0f * i, 0, 0)));
        Trail();
        s.UpdatePositions();
    }
    QVVector3 Slot(int i) { return s.GetPos(members[i].get()); }
};

TEST_F(MekkanTest, AnOddSquadFilesBehindItsCommanderInRowsOfTwo) {
    Join(5);
    EXPECT_EQ(Chain(s), (std::vector<int>{0, 4, 3, 2, 1})) << "the commander, then the newest first";
    EXPECT_EQ(Slot(0), QVVector3::zero) << "no slot for the commander";
    // The right of a walk toward -x is +z.
    EXPECT_TRUE(Near(Slot(4), QVVector3(-200, 0, 100)));
    EXPECT_TRUE(Near(Slot(3), QVVector3(-200, 0, -100)));
    EXPECT_TRUE(Near(Slot(2), QVVector3(-400, 0, 100)));
    EXPECT_TRUE(Near(Slot(1), QVVector3(-400, 0, -100)));
}

TEST_F(MekkanTest, AnEvenSquadPutsItsCommanderOnTheNewestPoint) {
    Join(4);
    EXPECT_TRUE(Near(Slot(0), QVVector3(0, 0, 0)));
    EXPECT_TRUE(Near(Slot(3), QVVector3(0, 0, -200)));
    EXPECT_TRUE(Near(Slot(2), QVVector3(-200, 0, 0)));
    EXPECT_TRUE(Near(Slot(1), QVVector3(-200, 0, -200)));
    // Slots never move back along the trail: the trail stepping back 100
    // leaves them; stepping forward moves them.
    for (int i = 0; i < MEKKAN_TRAIL_POINTS; i++) s.m_point[i].x -= 100.0f;
    s.UpdatePositions();
    EXPECT_TRUE(Near(Slot(2), QVVector3(-200, 0, 0)));
    for (int i = 0; i < MEKKAN_TRAIL_POINTS; i++) s.m_point[i].x += 300.0f;
    s.UpdatePositions();
    EXPECT_TRUE(Near(Slot(2), QVVector3(0, 0, 0)));
}

TEST_F(MekkanTest, ARowPastACornerStandsWhereTheSideLinesMeet) {
    Join(4);
    // The trail runs 100 toward -x from the commander, then turns toward -z.
    s.m_point[0] = QVVector3(0, 0, 0);
    for (int i = 1; i < MEKKAN_TRAIL_POINTS; i++) s.m_point[i] = QVVector3(-100.0f, 0.0f, -100.0f * (i - 1));
    for (auto& m : members) static_cast<MekkanSquadData*>(Squad::DataOf(m.get()).pData)->bPlaced = false;
    s.UpdatePositions();
    // The second row stands at the turn's far end, (-100, 0, -100); its right
    // member (offset 0) is there. Its left member, 200 to the left of the new
    // segment at (100, 0, -100), moves on to where that side's line of the
    // first segment (z = -200) meets its line on this one (x = 100).
    EXPECT_TRUE(Near(Slot(2), QVVector3(-100, 0, -100)));
    EXPECT_TRUE(Near(Slot(1), QVVector3(100, 0, -200)));
    EXPECT_TRUE(Near(Slot(3), QVVector3(0, 0, -200))) << "the first row is on one segment: no corner";
}

TEST_F(MekkanTest, TheCommanderLeavesAPointAtMostEveryFifteenHundredthsOfASecond) {
    Join(3);
    gUpdateTimeDelta = 0.06f;
    s.m_timer = 0.0f;
    const QVVector3 newest = s.m_point[0];
    // Standing within 22 of the newest point adds nothing.
    members[0]->At(QVVector3(20, 0, 0));
    for (int i = 0; i < 4; i++) s.Update();
    EXPECT_EQ(s.m_point[0], newest);
    // Walking 100 a frame of 0.06 s: a point in the first and the third frame.
    s.m_timer = 0.0f;
    for (int f = 1; f <= 4; f++) {
        members[0]->At(QVVector3(100.0f * f, 0, 0));
        s.Update();
    }
    EXPECT_EQ(s.m_point[0], QVVector3(300, 0, 0));
    EXPECT_EQ(s.m_point[1], QVVector3(100, 0, 0));
    EXPECT_EQ(s.m_point[2], newest);
    // Without a commander the timer still runs down.
    s.RemoveMember(members[0].get(), nullptr);
    const float timer = s.m_timer;
    s.Update();
    EXPECT_FLOAT_EQ(s.m_timer, timer - 0.06f);
}

}  // namespace
