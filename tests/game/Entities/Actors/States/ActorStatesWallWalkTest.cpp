// Wall walking: the mounts face the wall and start the heading, the walk
// follows the AI's move target along the wall and probes for the wall's ends
// (a blocked way ahead steps off at the foot, a missing wall while climbing
// straight up goes over the top), and a player's actor on the wall stays put.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/QVPhysics/CollisionData.h"
#include "gameplay/TZMath.h"
#include "support/TestCollisionWorld.h"
#include "support/game/StateTestActor.h"

namespace wallwalk {
namespace {

// An action that always walks to one point (or has none).
struct MoveToPoint : AIAction {
    QVVector3 target;
    bool has = true;
    explicit MoveToPoint(AIBrain* b) : AIAction(AIACTION_Move, b) {}
    Status Process() override { return Active; }
    bool GetMovePos(QVVector3& out) const override {
        out = target;
        return has;
    }
};

// A wall walker under its AI brain, whose action walks to `target`. Its
// root motion is 10 a frame, whatever it plays.
struct WallWalker : StateTestActor {
    WallWalkAbility wall;
    AIBrain ai;
    MoveToPoint action{&ai};
    WallWalker()
        : StateTestActor(AA_Biped, {{"Idle", 30}, {"Run", 30, {}, 1}, {"Walk", 30, {}, 1}, {"MountIn", 20},
                                    {"MountOut", 20}}) {
        tmpl.defaultAbilities2 = AA2_WallWalk;
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pRun = anims.Find("Run");
        desc.anims.pWalk = anims.Find("Walk");
        desc.anims.pWallMountInternal = anims.Find("MountIn");
        desc.anims.pWallMountExternal = anims.Find("MountOut");
        pWallWalkAbility = &wall;
        pAIBrain = &ai;
        ai.pCurrentAction = &action;
        lve = QVVector3(0, 0, -10);
    }
    ~WallWalker() override {
        pWallWalkAbility = nullptr;
        pAIBrain = nullptr;
        pPlayerBrain = nullptr;
        ai.pCurrentAction = nullptr;
    }
    // Stands on the wall whose outward normal is n, at pos, walking along forward.
    void OnWall(const QVVector3& pos, const QVVector3& n, const QVVector3& forward) {
        wall.vWallNormal = n;
        wall.vWallHeading = forward;
        m.SetXAxis(Normalise(n.Cross(-forward)));
        m.SetYAxis(n);
        m.SetZAxis(-forward);
        m.SetTranslation(pos);
        body.vPos = pos;
    }
    QVVector3 Pos() { return body.vPos; }  // the matrix follows only through a model
};

// A wall whose face is the plane z = 0 (facing +z), from the floor to `top`,
// with the floor in front of it.
struct Wall {
    TestCollisionWorld world;
    explicit Wall(float top) {
        world.AddFloor(0, -2000, 0, 2000, 2000);
        world.AddBox(QVVector3(-1000, -100, -300), QVVector3(1000, top, 0));
        started = world.Start();
    }
    bool started = false;
};

const QVVector3 kOut(0, 0, 1);

TEST(WallWalk, MountingFromTheFloorFacesTheWallAndHeadsUpThenWalksWhenTheAnimationEnds) {
    WallWalker a;
    a.wall.vWallNormal = kOut;
    a.Enter(ACTORSTATE_WallMountInternal);
    EXPECT_EQ(a.Playing(), a.anims.Find("MountIn"));
    EXPECT_TRUE(a.wall.bMountInternal);
    EXPECT_NEAR(a.wall.vWallHeading.y, 1.0f, 1e-6f);
    EXPECT_NEAR(a.fYaw, TZMath_GetYaw(-kOut), 1e-5f) << "facing the wall";
    a.sm.Update();
    EXPECT_NEAR(a.body.vPos.Magnitude(), 10.0f, 1e-3f) << "carried by the root motion";
    EXPECT_NEAR(a.vVelocity.Magnitude(), 10.0f / 0.05f, 1e-2f);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WallWalk);
    EXPECT_EQ(a.Playing(), a.anims.Find("Run")) << "a walker that is no sabotage robot runs on the wall";

    // Over an edge: facing away from the wall, heading down.
    WallWalker b;
    b.wall.vWallNormal = kOut;
    b.Enter(ACTORSTATE_WallMountExternal);
    EXPECT_FALSE(b.wall.bMountInternal);
    EXPECT_NEAR(b.wall.vWallHeading.y, -1.0f, 1e-6f);
    EXPECT_NEAR(b.fYaw, TZMath_GetYaw(kOut), 1e-5f);
}

TEST(WallWalk, TheWalkTurnsTowardTheTargetWithinTheWallAndMovesAtTheAnimationsSpeed) {
    Wall w(2000);
    ASSERT_TRUE(w.started);
    WallWalker a;
    a.OnWall(QVVector3(0, 500, 40), kOut, QVVector3(0, 1, 0));
    a.action.target = QVVector3(1000, 500, 500);  // off the wall: only its part along the wall counts
    a.Enter(ACTORSTATE_WallWalk);
    a.sm.Update();
    const QVVector3 h = a.wall.vWallHeading;
    EXPECT_NEAR(h.z, 0.0f, 1e-5f) << "the heading stays in the wall's plane";
    EXPECT_NEAR(h.Magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(std::acos(h.y), 3.14159265f * 0.05f, 1e-3f) << "it turns at most pi a second";
    EXPECT_GT(h.x, 0.0f);
    const QVVector3 moved = a.Pos() - QVVector3(0, 500, 40);
    EXPECT_NEAR(moved.Magnitude(), 10.0f, 1e-3f);
    EXPECT_NEAR(moved.Dot(h), 10.0f, 1e-3f);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WallWalk);

    // An action without a move target leaves it where it is.
    WallWalker b;
    b.OnWall(QVVector3(0, 500, 40), kOut, QVVector3(0, 1, 0));
    b.action.has = false;
    b.Enter(ACTORSTATE_WallWalk);
    b.sm.Update();
    EXPECT_NEAR((b.Pos() - QVVector3(0, 500, 40)).Magnitude(), 0.0f, 1e-6f);
    EXPECT_EQ(b.sm.iState, ACTORSTATE_WallWalk);
}

// The walker at 500 up the wall: the top-edge probe ends 125 out and 225
// ahead (185 for a weaver robot), then looks 200 back toward the wall.
TEST(WallWalk, OnlyAWalkAlmostStraightUpPastTheWallsTopGoesOverIt) {
    struct Case {
        const char* what;
        float top;
        float degreesFromUp;  // the walk's direction, turned from up toward +x
        int type;
        bool over;
    } const cases[] = {
        {"the wall goes on past the probe", 2000, 0, GAT_Unknown, false},
        {"the wall ends 200 ahead", 700, 0, GAT_Unknown, true},
        {"a weaver's shorter probe still finds it", 700, 0, GAT_WeaverMekkan, false},
        {"the weaver's probe passes a top 150 ahead", 650, 0, GAT_WeaverMekkan, true},
        {"5 degrees off up", 600, 5, GAT_Unknown, true},
        {"15 degrees off up", 600, 15, GAT_Unknown, false},
        {"sideways along the top", 600, 90, GAT_Unknown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Wall w(c.top);
        ASSERT_TRUE(w.started);
        WallWalker a;
        a.tmpl.eGameActorType = c.type;
        const float r = c.degreesFromUp * 3.14159265f / 180.0f;
        a.OnWall(QVVector3(0, 500, 40), kOut, QVVector3(std::sin(r), std::cos(r), 0));
        a.action.target = QVVector3(0, 3000, 40);
        a.Enter(ACTORSTATE_WallWalk);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, c.over ? ACTORSTATE_WallDismountExternal : ACTORSTATE_WallWalk);
    }
}

TEST(WallWalk, AWayBlockedAheadStepsOffAtTheFoot) {
    Wall w(2000);
    ASSERT_TRUE(w.started);
    WallWalker a;
    a.OnWall(QVVector3(0, 150, 40), kOut, QVVector3(0, -1, 0));  // walking down, the floor 150 below
    a.action.target = QVVector3(0, 0, 500);
    a.Enter(ACTORSTATE_WallWalk);
    a.sm.Update();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_WallDismountInternal);
    EXPECT_EQ(a.Playing(), a.anims.Find("MountIn")) << "the inside mount plays backwards off the wall";
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
}

TEST(WallWalk, APlayersActorOnTheWallNeitherMovesNorProbes) {
    Wall w(600);
    ASSERT_TRUE(w.started);
    for (int state : {ACTORSTATE_WallWalk, ACTORSTATE_WallIdle}) {
        SCOPED_TRACE(state);
        WallWalker a;
        a.brain.player = true;
        a.pPlayerBrain = &a.brain;  // the active brain is the player's
        a.brain.magnitude = 1.0f;
        a.OnWall(QVVector3(0, 500, 40), kOut, QVVector3(0, 1, 0));  // where an AI walker would go over the top
        a.action.target = QVVector3(0, 3000, 40);
        a.Enter(state);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, state);
        EXPECT_NEAR((a.Pos() - QVVector3(0, 500, 40)).Magnitude(), 0.0f, 1e-6f);
    }
}

TEST(WallWalk, StandingOnTheWallStepsTowardTheTargetAndWalksOnceTheStickMoves) {
    WallWalker a;
    a.OnWall(QVVector3(0, 500, 40), kOut, QVVector3(0, 1, 0));
    a.action.target = QVVector3(0, 3000, 40);
    a.Enter(ACTORSTATE_WallIdle);
    EXPECT_EQ(a.Playing(), a.anims.Find("Idle"));
    a.brain.magnitude = 0.0f;
    a.sm.Update();
    EXPECT_NEAR(a.Pos().y, 510.0f, 1e-3f);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WallIdle);
    a.brain.magnitude = 0.5f;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WallWalk);
}

// Over the top the actor does not collide; it collides again however the
// state ends, by its animation or by another state taking over.
TEST(WallWalk, OverTheTopSwitchesCollisionOffUntilTheStateIsLeftEitherWay) {
    for (bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "the animation ends" : "another state takes over");
        WallWalker a;
        CollisionData data;
        data.colInfo.bEnabled = true;
        a.pCollisionData = &data;
        a.Enter(ACTORSTATE_WallDismountExternal);
        EXPECT_EQ(a.Playing(), a.anims.Find("MountOut"));
        EXPECT_FALSE(data.colInfo.bEnabled);
        if (finished) {
            a.pCollisionData = nullptr;  // the frame's move goes through the body alone
            a.sm.Update();
            EXPECT_TRUE(a.body.flags & MOVE_EdgeTestOff);
            a.pCollisionData = &data;
            a.FinishAnim();
            a.sm.Update();
            EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
        } else {
            a.Enter(ACTORSTATE_Idle);
        }
        EXPECT_TRUE(data.colInfo.bEnabled);
        a.pCollisionData = nullptr;
    }
}

}  // namespace
}  // namespace wallwalk
