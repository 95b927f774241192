// The rolling robot's ball: what it damages and how often, whom it may throw
// its rider for, and how its momentum builds and coasts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/AI/TeamData.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/BastionMekkanAbility.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "support/game/ScorchTrailNodes.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPhysicsBodies.h"

// Its own namespace: the test files are compiled together.
namespace bastion {

// Stands in for whatever the ball runs into. It keeps a copy of each damage message, so a test can
// read it after the handler has returned, and it passes nothing on to the base class, so the
// damage has no further effect on it.
struct Victim : public StateTestActor {
    std::vector<MsgDamage> hits;
    Victim() : StateTestActor(AA_Biped, {}) { desc.searchMask |= CDSM_Actor; }
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(m));
    }
};

// A robot at the origin rolling toward -z at full momentum: its hit sphere
// (radius 50) is centred 100 up and 60 ahead.
struct Roller : public StateTestActor {
    TumbleRush tumble;
    BastionMekkanAbility* ball = nullptr;
    // The template and its tumble record are filled before the ability is made, because the
    // constructor takes its hold time from that record. Direction and momentum are then set
    // directly, so the ball rolls without any run-up.
    Roller() : StateTestActor(AA_Biped | AA_BastionMekkan, {}) {
        tumble.Init();
        tumble.damage = 12.0f;
        tmpl.pTumble = &tumble;
        tmpl.iTumbleCount = 1;
        tmpl.collisionHeight = 100.0f;
        tmpl.collisionRadius = 50.0f;
        ball = new BastionMekkanAbility(this, tumble.timeBetweenHits);
        ball->currentDir = QVVector3(0, 0, -1);
        ball->currentAccel = 1.0f;
    }
    // The ability goes first, while the template still points to a valid record. The pointer is
    // cleared by hand because the record is a member, and members die before the base class
    // destructor runs.
    ~Roller() override {
        delete ball;
        tmpl.pTumble = nullptr;
        tmpl.iTumbleCount = 0;
        tumble.Deinit();
    }
};

class BastionTest : public PhysicsBodiesTest {};

TEST_F(BastionTest, EachEntityIsHitAtMostOncePerHoldTimeHoweverLongItStaysInContact) {
    Roller r;
    Victim v;
    // 20 units from the centre of the hit sphere at (0, 100, -60), well within its radius of 50.
    Body(&v, QVVector3(0, 100, -80));
    QVPhysics_UpdateCollisions();
    gUpdateTimeDelta = 0.05f;
    int hitsThrough = 0;
    for (int frame = 0; frame < 20; frame++) {  // one second in contact
        // The filter is aged before the hit test in each frame. With a hold of 0.25 s and frames
        // of 0.05 s an entity is free again every fifth frame, so 20 frames give hits in frames 0,
        // 5, 10 and 15.
        r.ball->m_damageFilter.Update();
        if (r.ball->ResolveCollisions(1.0f)) hitsThrough++;
    }
    EXPECT_EQ(v.hits.size(), 4u) << "once per 0.25 s";
    // ResolveCollisions returns true only in the frames that deal damage; contact with an entity
    // still on hold does not count.
    EXPECT_EQ(hitsThrough, 4);
    ASSERT_FALSE(v.hits.empty());
    EXPECT_EQ(v.hits[0].type, (unsigned int)DamageType_WorldCollision);
    EXPECT_EQ(v.hits[0].responseType, 3u);
    EXPECT_EQ(v.hits[0].pSender, &r);
    EXPECT_FLOAT_EQ(v.hits[0].fDamageValue, 12.0f) << "damage times the momentum";
    EXPECT_FALSE(v.hits[0].bDATDamage) << "nobody rides it";

    // A charge scale above 1 multiplies the damage instead.
    r.ball->m_damageFilter.m_damagedList.DestroyAll();
    // Half momentum tells the two rules apart: the charge scale takes the place of the momentum,
    // so 12 * 3 = 36 and not 12 * 0.5 * 3 = 18.
    r.ball->currentAccel = 0.5f;
    r.ball->ResolveCollisions(3.0f);
    EXPECT_FLOAT_EQ(v.hits.back().fDamageValue, 36.0f);
}

TEST_F(BastionTest, AlliesAndGruntRobotsAreDamagedWithoutThrowingTheRider) {
    // The teams are declared outside the loop and so outlive the actors that point to them.
    TeamData mine, theirs;
    mine.teamID = 1;
    theirs.teamID = 2;
    struct Case {
        const char* what;
        TeamData* team;
        unsigned int flags;
        bool dismount;
    } const cases[] = {
        {"an enemy", &theirs, 0, true},
        {"a team mate", &mine, 0, false},
        {"an enemy grunt robot", &theirs, GEFLAG_GruntMekkan, false},
        {"a teamless actor", nullptr, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roller r;
        r.pTeamData = &mine;
        Victim v;
        v.pTeamData = c.team;
        v.gameEntityFlags = c.flags;
        Body(&v, QVVector3(0, 100, -80));
        QVPhysics_UpdateCollisions();
        EXPECT_TRUE(r.ball->ResolveCollisions(1.0f));
        EXPECT_EQ(v.hits.size(), 1u) << "damaged all the same";
        // Whether the rider is thrown is decided apart from the damage: a team mate or the grunt
        // flag prevents it, while an actor without a team counts like an enemy.
        EXPECT_EQ(r.ball->bDismount, c.dismount);
        r.pTeamData = nullptr;
        v.pTeamData = nullptr;
        // Every case puts its victim in the same place, so the physics starts afresh to keep the
        // last body out of the next contact.
        Restart();
    }
}

TEST_F(BastionTest, MomentumBuildsWithTheThrottleAndASuperChargedBallCoasts) {
    Roller r;
    gUpdateTimeDelta = 0.05f;
    r.brain.magnitude = 1.0f;
    r.ball->currentAccel = 0.0f;
    float accel = 0.0f;
    // 400 frames of 0.05 s are 20 s of full throttle, time enough to reach the cap. The throttle
    // is set anew for each call, so nothing left in the variable carries over.
    for (int i = 0; i < 400; i++) {
        accel = 1.0f;
        r.ball->UpdateMovement(accel, QVVector3(0, 0, -1), 0.0f, true);
    }
    EXPECT_NEAR(r.ball->currentAccel, r.tumble.runMultiplier, 1e-4f) << "running caps at runMultiplier";

    r.ball->bSuperCharge = true;
    const float before = r.ball->currentAccel;
    accel = 1.0f;
    r.ball->UpdateMovement(accel, QVVector3(0, 0, -1), 0.0f, true);
    EXPECT_LT(r.ball->currentAccel, before) << "the throttle is ignored";
    // The modifier is the share of momentum kept after one second, so a frame applies it raised to
    // 0.05. A modifier of 0.5, for example, would keep about 0.966 per frame.
    EXPECT_NEAR(r.ball->currentAccel, before * std::pow(r.tumble.deccelModifier, 0.05f), 1e-4f);
    for (int i = 0; i < 2000 && r.ball->currentAccel > 0.0f; i++) r.ball->UpdateMovement(accel, r.ball->currentDir, 0.0f, false);
    // Multiplying by a share only comes nearer to 0, so the exact comparison needs the last small
    // rest to be cut off. The loop has a limit so that a ball that never stops fails the test and
    // does not hang it.
    EXPECT_EQ(r.ball->currentAccel, 0.0f) << "it coasts to a stop";
}

TEST(BastionMekkanAbility, ASuperChargedRiderlessBallLaysAScorchTrailAndGivesItBackAfter) {
    ScorchTrailPool scorch;
    scorch.Init();
    {
        // The robot lives in an inner scope, so it and its ability are gone before the trail pool
        // is shut down.
        Roller r;
        r.m.SetTranslation(QVVector3(50, 0, -20));
        r.ball->Update();
        EXPECT_EQ(ScorchTrailNodes(), 0) << "no super charge, no trail";
        r.ball->bSuperCharge = true;
        r.ball->Update();
        // The robot has not moved between the two updates, yet each lays a node.
        r.ball->Update();
        ASSERT_EQ(ScorchTrailNodes(), 2);
        ScorchTrail* trail = ScorchTrailPool::GetTrail(r.ball->hScorchTrail);
        ASSERT_NE(trail, nullptr);
        const ScorchTrailNode& n = *trail->trailNodes.Get(1);  // the first laid
        // The node lies 10 above the robot's own height of 0 and straight at its x of 50. The
        // width is only held to a range.
        EXPECT_EQ(n.vPos.y, 10.0f);
        EXPECT_EQ(n.vPos.x, 50.0f);
        EXPECT_GE(n.fWidth, 60.0f);
        EXPECT_LE(n.fWidth, 300.0f);
        EXPECT_EQ(n.fMaxAge, 2.5f);
        EXPECT_EQ(ScorchTrailsInUse(), 1) << "one trail, kept";
        r.ball->bSuperCharge = false;
        r.ball->Update();
        EXPECT_EQ(ScorchTrailsInUse(), 0) << "given back";
        // The ability may still hold the old handle, but the handle no longer finds a trail once
        // that trail is given back.
        EXPECT_EQ(ScorchTrailPool::GetTrail(r.ball->hScorchTrail), nullptr);
    }
    scorch.Deinit();
}

TEST(BastionMekkanAbility, TheLeggedRunStartsLoopsAndWindsDown) {
    StateTestActor robot(AA_Biped | AA_BastionMekkan,
                         {{"Walk", 30, {}, 1}, {"RunStart", 10}, {"Run", 20, {}, 1}, {"RunEnd", 10}, {"Idle", 40, {}, 1}});
    robot.desc.anims.pWalk = robot.anims.Find("Walk");
    robot.desc.anims.pRunStart = robot.anims.Find("RunStart");
    robot.desc.anims.pRun = robot.anims.Find("Run");
    robot.desc.anims.pRunEnd = robot.anims.Find("RunEnd");
    robot.desc.anims.pIdle = robot.anims.Find("Idle");
    robot.brain.magnitude = 1.0f;
    robot.Enter(ACTORSTATE_RQWalk);
    EXPECT_STREQ(robot.Playing()->pName, "Walk");
    // Full stick alone does not start the run; the state changes only on an update after the walk
    // animation has finished.
    robot.sm.Update();
    EXPECT_EQ(robot.sm.iState, ACTORSTATE_RQWalk) << "the walk plays out first";
    robot.FinishAnim();
    robot.sm.Update();
    ASSERT_EQ(robot.sm.iState, ACTORSTATE_RQRun);
    EXPECT_STREQ(robot.Playing()->pName, "RunStart");
    robot.FinishAnim();
    robot.sm.Update();
    EXPECT_STREQ(robot.Playing()->pName, "Run");
    EXPECT_EQ(robot.m_iMoveTypeOverride, 0);
    // In the air it falls with the run's gravity and keeps most of its speed.
    robot.body.flags = 0;
    // The floor flag is off, so the next update takes the airborne path. The expected values use
    // the global frame time, which earlier tests may have changed; at 1/60 s they are about -24.7
    // for y and -590 for z.
    robot.vVelocity = QVVector3(0, 0, -600);
    robot.sm.Update();
    EXPECT_FLOAT_EQ(robot.vVelocity.y, -1480.0f * gUpdateTimeDelta);
    EXPECT_FLOAT_EQ(robot.vVelocity.z, -600.0f * (1.0f - gUpdateTimeDelta));
    robot.body.flags = MOVE_OnFloor;
    // Half stick is too little to keep running but is not rest, so the run winds down through
    // RunEnd and then goes back to the walk.
    robot.brain.magnitude = 0.5f;
    robot.sm.Update();
    EXPECT_STREQ(robot.Playing()->pName, "RunEnd");
    EXPECT_EQ(robot.m_iMoveTypeOverride, 2);
    robot.FinishAnim();
    robot.sm.Update();
    EXPECT_EQ(robot.sm.iState, ACTORSTATE_RQWalk) << "still some stick";
}

}  // namespace bastion
