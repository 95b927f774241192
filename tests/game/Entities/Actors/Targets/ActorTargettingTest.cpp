// The actor's target finder: which searches run for AI and player actors, the
// lock rule, how rail and 2D-plane lines compete with the move answers, the
// attack record's target switch and the force-blast list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestLines.h"
#include "support/game/TestTargetFrustums.h"
#include "support/game/TestTeamManager.h"

namespace {

// A prop that answers one kind of query with itself, at a weight, when it
// beats the answer held; it counts the queries it saw.
struct TargettingAnswerer : public GameEntity {
    int query = MSG_None;
    int type = TMT_JumpPoint;
    float weight = 100.0f;
    QVVector3 at;
    // A silenced prop still counts queries, but hands them to GameEntity::Message without touching
    // the answer held.
    bool answering = true;
    int seen = 0;
    // Force searches: the entities listed beside the best one (props are
    // torn down without their destructors: no owning members).
    GameEntity* forceList[4] = {};

    void Message(QVMessage* m) override {
        // Counted before the kind and answering checks, so the tally covers the move, jump-lock,
        // slide and attack queries whether or not this prop answers them.
        if (m->eType == MSG_FindMoveTarget || m->eType == MSG_FindMoveTargetJumpLock || m->eType == MSG_FindSlideTarget ||
            m->eType == MSG_FindAttackTarget)
            seen++;
        if (m->eType != query || !answering) return GameEntity::Message(m);
        if (query == MSG_FindMoveTarget || query == MSG_FindMoveTargetJumpLock) {
            auto* q = static_cast<MsgFindMoveTarget*>(m);
            // Lower weight wins and a tie keeps the earlier answer: a prop at 50 replaces one at
            // 100 in whichever order they are asked.
            if (weight >= q->fBestWeight) return;
            q->pBestTarget = this;
            q->fBestWeight = weight;
            q->iTargetType = type;
            q->vTargetPos = at;
        } else if (query == MSG_FindAttackTarget) {
            // Unlike the move branch this ignores the weight held. Attack queries that are not
            // force searches leave the message as it was.
            auto* q = static_cast<MsgFindAttackTarget*>(m);
            if (!q->bForceTarget) return;
            q->pBestTarget = this;
            // The best target is not listed by itself; a test that wants it among the force
            // candidates must put it in forceList too.
            for (GameEntity* e : forceList)
                if (e) q->AddForceTarget(e);
        }
    }
};

// Gives each test a world and three entity types. The props answer the searches, while Plain
// entities serve as targets and candidates.
class TargettingTest : public EntityTest {
protected:
    World* world = nullptr;
    TargetFrustumManager frustums;

    void SetUp() override {
        EntityTest::SetUp();
        world = new World;
        world->Init();
        // The broadcast category decides which searches reach a prop: MoveProp sits with the move
        // targets and ForceProp with the force targets. Plain names no category, so it is only
        // found when a test hands it over.
        Load("[MoveProp]\niBroadcastCategories = \"MLT_MoveTargets\"\n"
             "[ForceProp]\niBroadcastCategories = \"MLT_ActorForceTargets\"\n"
             "[Plain]\n");
    }
    // The registered lines, the frustums and the gravity flag outlive a test body, so they are
    // reset here; otherwise one test's rail or low gravity would leak into the next. The world
    // goes before the base fixture is torn down.
    void TearDown() override {
        TestLines_Clear();
        TestFrustums_Clear();
        gb.bIsLowGravityEnabled = false;
        world->Deinit();
        delete world;
        EntityTest::TearDown();
    }
    TargettingAnswerer* Answerer(const char* type, int query, int moveType, float weight) {
        TargettingAnswerer* e = Entity<TargettingAnswerer>(Type<TargettingAnswerer>(type));
        e->query = query;
        e->type = moveType;
        e->weight = weight;
        return e;
    }
    GameEntity* Plain(const QVVector3& pos) {
        GameEntity* e = Entity<GameEntity>(Type<GameEntity>("Plain"));
        e->pLocalToWorld->SetTranslation(pos);
        return e;
    }
};

// A player actor at the origin facing and steering along -z.
struct TargettingActor : StateTestActor {
    RailAbility rail;
    // The mask picks the searches the actor may run. Only a player gets pPlayerBrain, though both
    // kinds share the same scripted brain, and the idle state is entered last, once the abilities
    // and the finder are in place.
    explicit TargettingActor(unsigned int mask, bool player = true) : StateTestActor(AA_Biped, {}) {
        brain.player = player;
        if (player) pPlayerBrain = &brain;
        brain.magnitude = 1.0f;
        pRailAbility = &rail;
        pTargetting = QV_NEW ActorTargetting(mask);
        Enter(ACTORSTATE_Idle);
    }
    // The finder is allocated in the constructor and owned here; the rail ability is a plain
    // member and needs no release.
    ~TargettingActor() override { delete pTargetting; }
    ActorTargetting& T() { return *pTargetting; }
};

TEST_F(TargettingTest, ASearchRunsOnlyForItsKindAndAnAIActorMirrorsItsBrainsTarget) {
    // This prop answers the move query only but counts the jump-lock query as well, which the
    // tally at the end relies on.
    TargettingAnswerer* mover = Answerer("MoveProp", MSG_FindMoveTarget, TMT_JumpPoint, 100.0f);
    GameEntity* enemy = Plain(QVVector3(0, 0, -300));
    struct Case {
        bool player;
        unsigned int mask;
        // An AI actor must find nothing even with mask 0x1FF, and a player nothing with mask 0, so
        // only the last row has both the kind and the bit.
        bool moveFound;
    } cases[] = {{false, 0, false}, {false, 0x1FF, false}, {true, 0, false}, {true, TTM_Move, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player << " mask " << c.mask);
        TargettingActor a(c.mask, c.player);
        // Set for the player rows too, to show that a player's attack record does not copy its
        // brain's target.
        a.brain.target = enemy;
        a.T().Update(&a);
        const ActorTargetting& t = a.T();
        EXPECT_EQ(t.targetDataMove.hCurrentTarget.pEntity, c.moveFound ? mover : nullptr);
        EXPECT_EQ(t.targetDataMove.iType, c.moveFound ? TMT_JumpPoint : TMT_None);
        for (const TargetData* r : {(const TargetData*)&t.targetDataMoveJumpLock, (const TargetData*)&t.targetDataSlide,
                                    (const TargetData*)&t.targetDataForce, (const TargetData*)&t.targetDataInteract,
                                    (const TargetData*)&t.targetDataSliceProp, (const TargetData*)&t.targetDataSlideEnemy,
                                    (const TargetData*)&t.targetDataRanged, (const TargetData*)&t.targetDataAutoMove})
            EXPECT_EQ(r->hCurrentTarget.pEntity, nullptr);
        EXPECT_EQ(t.targetDataAttack.hCurrentTarget.pEntity, nullptr);
        // The AI's attack record holds its brain's target as the locked one only.
        EXPECT_EQ(t.targetDataAttack.hLockedTarget.pEntity, c.player ? nullptr : enemy);
    }
    // The tally spans all four rows: the first three add nothing, and the last adds one move and
    // one jump-lock query.
    EXPECT_EQ(mover->seen, 2) << "only the player with the move bit asked (move and jump-lock queries)";
}

// Three updates: an unlocked one fills both copies, a locked one changes only the current target,
// and an unlocked one lets the locked copy catch up.
TEST_F(TargettingTest, ALockBitKeepsTheLockedTargetWhileTheCurrentOneFollows) {
    TargettingAnswerer* first = Answerer("MoveProp", MSG_FindMoveTarget, TMT_JumpPoint, 100.0f);
    TargettingAnswerer* second = Answerer("MoveProp", MSG_FindMoveTarget, TMT_JumpPoint, 50.0f);
    TargettingAnswerer* jumpLock = Answerer("MoveProp", MSG_FindMoveTargetJumpLock, TMT_StepupTarget, 80.0f);
    // Kept silent at first so that the prop at 100 is the one locked; once it answers, its 50 wins
    // the current slot.
    second->answering = false;
    TargettingActor a(TTM_Move);
    a.T().Update(&a);
    EXPECT_EQ(a.T().targetDataMove.hLockedTarget.pEntity, first);
    EXPECT_EQ(a.T().targetDataMoveJumpLock.hLockedTarget.pEntity, jumpLock);

    // The one move bit freezes the locked targets of both the move and the jump-lock record.
    a.T().lockMask = TTM_Move;
    second->answering = true;
    // With no answer the current jump-lock target empties, yet the locked one must survive that as
    // well as a change of target.
    jumpLock->answering = false;
    a.T().Update(&a);
    EXPECT_EQ(a.T().targetDataMove.hCurrentTarget.pEntity, second);
    EXPECT_EQ(a.T().targetDataMove.hLockedTarget.pEntity, first);
    EXPECT_EQ(a.T().targetDataMoveJumpLock.hCurrentTarget.pEntity, nullptr);
    EXPECT_EQ(a.T().targetDataMoveJumpLock.hLockedTarget.pEntity, jumpLock);

    // Once the bit is cleared the locked copy follows the current one again, even when that is
    // null.
    a.T().lockMask = 0;
    a.T().Update(&a);
    EXPECT_EQ(a.T().targetDataMove.hLockedTarget.pEntity, second);
    EXPECT_EQ(a.T().targetDataMoveJumpLock.hLockedTarget.pEntity, nullptr);
}

// A walk or plane line across the probe (the actor steers along -z from the
// origin) at a distance and height, against the move and jump-lock answers.
TEST_F(TargettingTest, RailAndPlaneLinesCompeteWithTheMoveAnswers) {
    // The largest float under 210, about 209.99998. The row using it expects no target, while
    // 209.99 is still accepted, so the two rows stand close around the limit.
    const float belowPlaneTol = std::nextafter(210.0f, 0.0f);
    struct Case {
        const char* what;
        LineType lineType;
        float dist, height;
        int moveType;  // -1: no move answer
        // Weighed against the line's distance: a line at 200 loses to a move answer of 150 and
        // beats one of 250.
        float moveWeight;
        int jumpLockType;
        int expect;
    } cases[] = {
        {"a rail crossing", LT_WalkLine, 200, 0, -1, 0, -1, TMT_RailTarget},
        {"under 50 along the probe", LT_WalkLine, 30, 0, -1, 0, -1, TMT_None},
        {"199 above", LT_WalkLine, 200, 199, -1, 0, -1, TMT_RailTarget},
        {"200 above", LT_WalkLine, 200, 200, -1, 0, -1, TMT_None},
        {"200 below", LT_WalkLine, 200, -200, -1, 0, -1, TMT_None},
        {"farther than the move answer", LT_WalkLine, 200, 0, TMT_JumpPoint, 150, -1, TMT_JumpPoint},
        {"nearer than the move answer", LT_WalkLine, 200, 0, TMT_JumpPoint, 250, -1, TMT_RailTarget},
        {"never over a swing target", LT_WalkLine, 200, 0, TMT_SwingTarget, 250, -1, TMT_SwingTarget},
        {"never while a driver target is found", LT_WalkLine, 200, 0, -1, 0, TMT_DriverTarget, TMT_None},
        {"a plane line 209.99 above", LT_PlaneLine, 200, 209.99f, -1, 0, -1, TMT_Plane2DTarget},
        {"a plane line 209.99998 below", LT_PlaneLine, 200, -belowPlaneTol, -1, 0, -1, TMT_None},
        {"a plane line never over a swing target", LT_PlaneLine, 200, 0, TMT_SwingTarget, 250, -1, TMT_SwingTarget},
        {"a plane line with a driver target", LT_PlaneLine, 200, 0, -1, 0, TMT_DriverTarget, TMT_Plane2DTarget},
    };
    // Both props are shared by all rows and set up afresh in each; the type and weight given here
    // are never used.
    TargettingAnswerer* mover = Answerer("MoveProp", MSG_FindMoveTarget, TMT_None, 0.0f);
    TargettingAnswerer* locker = Answerer("MoveProp", MSG_FindMoveTargetJumpLock, TMT_None, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The registry is given the address of a line that lives for one row only, so the previous
        // row's entry must go before anything searches again.
        TestLines_Clear();
        // The line runs from x -100 to 100, so it meets the probe at x 0, exactly dist ahead.
        TestLine line(c.lineType, {QVVector3(-100, c.height, -c.dist), QVVector3(100, c.height, -c.dist)});
        TestLines_Add(&line);
        mover->answering = c.moveType != -1;
        mover->type = c.moveType;
        mover->weight = c.moveWeight;
        locker->answering = c.jumpLockType != -1;
        locker->type = c.jumpLockType;
        locker->weight = 10.0f;
        TargettingActor a(TTM_Move);
        a.T().Update(&a);
        EXPECT_EQ(a.T().targetDataMove.iType, c.expect);
        // Only a line target takes its position from the crossing; a prop's answer carries its own
        // `at`, left at the default here.
        if (c.expect == TMT_RailTarget || c.expect == TMT_Plane2DTarget) {
            EXPECT_FLOAT_EQ(a.T().targetDataMove.vTargetPos.z, -c.dist);
        }
    }
}

// Past the crossing and the spheres, the rail's end point must lie in the
// "RailEndPoint" frustum, looked up under its low-gravity name in low gravity.
TEST_F(TargettingTest, ARailEndIsFoundInTheEndPointFrustumByItsGravityName) {
    // At x 300 and running parallel to the probe, this rail never crosses it, so only the end
    // point search can find it, and the nearer end at z -1000 is the one expected.
    TestLine line(LT_WalkLine, {QVVector3(300, 0, -1000), QVVector3(300, 0, -2000)});
    TestLines_Add(&line);
    // The rail end's x of 300 lies inside a bound of 250 and outside one of 350; the steps below
    // swap just these two bounds.
    TestFrustums_Set("RailEndPoint", TestFrustums_XAtLeast(250.0f), QVVector3());
    TargettingActor a(TTM_Move);
    LineFindResult found;
    EXPECT_TRUE(a.T().FindRailTarget(&a, found, 0, true));
    EXPECT_FLOAT_EQ(found.vPoint.z, -1000.0f);

    TestFrustums_Set("RailEndPoint", TestFrustums_XAtLeast(350.0f), QVVector3());
    EXPECT_FALSE(a.T().FindRailTarget(&a, found, 0, true)) << "the end lies outside the frustum";

    TestFrustums_Set("RailEndPoint", TestFrustums_XAtLeast(250.0f), QVVector3());
    // With the flag up, the plain frustum still holds the end but is not used as a fallback.
    gb.bIsLowGravityEnabled = true;
    EXPECT_FALSE(a.T().FindRailTarget(&a, found, 0, true)) << "no low-gravity frustum";
    // The plain frustum now holds the end and the low-gravity one does not:
    // only the low-gravity one is asked.
    TestFrustums_Set("RailEndPoint_LowGravity", TestFrustums_XAtLeast(350.0f), QVVector3());
    EXPECT_FALSE(a.T().FindRailTarget(&a, found, 0, true));
    // The bounds are now the other way round: only the low-gravity frustum holds the end, so
    // success proves which name was looked up.
    TestFrustums_Set("RailEndPoint_LowGravity", TestFrustums_XAtLeast(250.0f), QVVector3());
    TestFrustums_Set("RailEndPoint", TestFrustums_XAtLeast(350.0f), QVVector3());
    EXPECT_TRUE(a.T().FindRailTarget(&a, found, 0, true));

    a.pRailAbility = nullptr;
    EXPECT_FALSE(a.T().FindRailTarget(&a, found, 0, true)) << "no rail ability";
}

// Candidates seen from the origin looking along -z at angles in degrees.
TEST_F(TargettingTest, FindNewTargetTakesTheNearestOtherCandidateInsideTheAngle) {
    // Each candidate is 500 away, so only the angle can decide between them. Positive angles lie
    // towards +x.
    auto at = [&](float deg) {
        const float r = deg * 3.14159265f / 180.0f;
        return Plain(QVVector3(std::sin(r) * 500.0f, 0.0f, -std::cos(r) * 500.0f));
    };
    GameEntity* current = at(0.0f);
    GameEntity* c50 = at(50.0f);
    GameEntity* c30 = at(-30.0f);
    GameEntity* c60 = at(60.0f);
    QVVector3 pos, dir(0, 0, -1);
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "force list" : "melee list");
        TargetDataAttack rec;
        // The same checks run on either list. The result is read from hCurrentTarget in both
        // modes, so that handle is set even for the force list.
        GameEntityHandle* list = force ? rec.hForceTargetList : rec.hTargetList;
        (force ? rec.hCurrentForceTarget : rec.hCurrentTarget) = current;
        rec.hCurrentTarget = current;
        // The current target lies dead ahead with a dot product of 1 and would win every
        // comparison if it were not skipped.
        list[0] = current;
        list[1] = c60;
        list[2] = c50;
        list[3] = nullptr;
        // An override of -1 leaves the default threshold in force: 50 degrees gives a dot product
        // of 0.643 and passes, 60 degrees gives 0.5 and fails.
        EXPECT_TRUE(rec.FindNewTarget(pos, dir, -1.0f, force));
        EXPECT_EQ(rec.hCurrentTarget.pEntity, c50) << "60 degrees is past acos(0.5235988), about 58.4";
        // A successful search has replaced the current target, so it is put back before the next
        // one.
        rec.hCurrentTarget = current;
        // The side does not matter: -30 degrees gives 0.866 and beats the 0.643 at 50 degrees.
        list[3] = c30;
        EXPECT_TRUE(rec.FindNewTarget(pos, dir, -1.0f, force));
        EXPECT_EQ(rec.hCurrentTarget.pEntity, c30);
        rec.hCurrentTarget = current;
        // Even the best candidate's 0.866 is under 0.95, so the search fails and must leave the
        // current target as it was.
        EXPECT_FALSE(rec.FindNewTarget(pos, dir, 0.95f, force)) << "an override of cos 18 degrees";
        EXPECT_EQ(rec.hCurrentTarget.pEntity, current);
    }
    TargetDataAttack alone;
    alone.hCurrentTarget = current;
    alone.hTargetList[0] = current;
    EXPECT_FALSE(alone.FindNewTarget(pos, dir, -1.0f, false)) << "the current target is never picked";
}

// The blast threshold is the angle in radians compared with a dot product:
// 35 degrees give 0.6109, and a candidate at right angles never joins.
TEST_F(TargettingTest, AForceBlastListsCandidatesByTheRadianThreshold) {
    TargettingAnswerer* best = Answerer("ForceProp", MSG_FindAttackTarget, TMT_None, 0.0f);
    best->pLocalToWorld->SetTranslation(QVVector3(0, 0, -500));
    // Places a candidate 500 away whose direction has exactly this dot product with the actor's -z
    // facing, so the threshold can be bracketed without going through angles.
    auto at = [&](float dot) {
        return Plain(QVVector3(std::sqrt(1.0f - dot * dot) * 500.0f, 0.0f, -dot * 500.0f));
    };
    // 0.62 and 0.60 lie on either side of 35 * pi / 180 = 0.6109.
    GameEntity* in = at(0.62f);
    GameEntity* out = at(0.60f);
    GameEntity* across = at(0.0f);
    GameEntity* listed[4] = {best, in, out, across};
    std::copy(listed, listed + 4, best->forceList);
    TargettingActor a(TTM_Attack);
    a.T().UpdateAttackTarget(&a, false, true, -1.0f, false);
    const TargetDataAttack& rec = a.T().targetDataAttack;
    EXPECT_EQ(rec.hCurrentForceTarget.pEntity, best);
    // An assertion that stops the test, since the entries read next mean nothing if the count is
    // wrong.
    ASSERT_EQ(rec.iTotalForceTargets, 2);
    EXPECT_EQ(rec.hForceTargetList[0].pEntity, best);
    EXPECT_EQ(rec.hForceTargetList[1].pEntity, in);

    a.T().lockMask = TTM_Attack;
    // The prop now offers nothing, so the current force target empties and only the lock can keep
    // the old one.
    best->answering = false;
    a.T().UpdateAttackTarget(&a, false, true, -1.0f, false);
    EXPECT_EQ(rec.hCurrentForceTarget.pEntity, nullptr);
    EXPECT_EQ(rec.hLockedForceTarget.pEntity, best) << "the attack lock bit holds the force target too";
}

TEST_F(TargettingTest, AnOverrideTargetIsTheRangedTargetWhateverItIs) {
    TargettingActor a(TTM_Ranged), other(0);
    // Far beyond any likely weapon range: the override has to be accepted without a distance
    // check.
    other.pLocalToWorld->SetTranslation(QVVector3(0, 0, -100000));
    a.m_hOverrideTarget = &other;
    a.pTeamData = nullptr;  // the test actor is not initialised as an entity
    // The override is already set, so an empty result shows that the team data check comes before
    // it.
    a.T().UpdateRangedTarget(&a);
    EXPECT_EQ(a.T().targetDataRanged.hCurrentTarget.pEntity, nullptr) << "without team data nothing is searched";

    Team team;
    TeamData data;
    data.pTeam = &team;
    a.pTeamData = &data;
    a.T().UpdateRangedTarget(&a);
    EXPECT_EQ(a.T().targetDataRanged.hCurrentTarget.pEntity, &other);
    EXPECT_EQ(a.T().targetDataRanged.hLockedTarget.pEntity, &other);
    EXPECT_EQ(a.T().targetDataRanged.iTotalTargetsInRadius, 1);
    // The team data is destroyed before the actor, being declared later, so the pointer is dropped
    // first.
    a.pTeamData = nullptr;
}

// One enemy 100 ahead of the actor; the actor's weapon range is the
// template's attack range (it holds no item).
TEST_F(TargettingTest, ARangedTargetMustBeSeenHostileAndWithinAPositiveRange) {
    // The template's range is in metres and the positions are in hundredths of one: 1.0 reaches
    // exactly 100 and counts as in range, 0.99 reaches 99 and does not.
    GameEntity* enemy = Plain(QVVector3(0, 0, -100));
    struct Case {
        const char* what;
        float rangeMetres;
        bool visible, allied;
        bool found;
    } cases[] = {
        {"in range", 5.0f, true, false, true},
        {"exactly at range", 1.0f, true, false, true},
        {"just out of range", 0.99f, true, false, false},
        {"unseen", 5.0f, false, false, false},
        {"allied", 5.0f, true, true, false},
        {"a range of 0", 0.0f, true, false, false},
        {"a negative range", -5.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TargettingActor a(TTM_Ranged);
        a.pTeamData = nullptr;
        // The allied row differs only in Own naming Other as its ally; everything else about the
        // enemy stays the same.
        TestTeamManager teams(std::string("team\n{\nname = Own\n") + (c.allied ? "pAllied = Other\n" : "") +
                              "}\nteam\n{\nname = Other\n}\n");
        ASSERT_EQ(teams.Add("Own", &a), 0);
        ASSERT_EQ(teams.Add("Other", enemy), 0);
        // Only the clear-line bit varies. The field-of-view bit is set in every row, so the unseen
        // row fails on line of sight alone.
        teams.SetCell(0, 0, 1, 0, (c.visible ? LOS_ClearLOSToTarget : 0) | LOS_InFOV_AtoB);
        a.tmpl.fAttackTargetRange = c.rangeMetres;
        a.T().UpdateRangedTarget(&a);
        EXPECT_EQ(a.T().targetDataRanged.hCurrentTarget.pEntity, c.found ? enemy : nullptr);
    }
}

}  // namespace
