// The wall, edge and vault target search over a small collision world: the
// vault's distance window and scale, and the wall mode's targets across a gap.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "support/TestCollisionWorld.h"
#include "support/game/StateTestActor.h"

namespace {

// An actor on the floor at the origin, facing and steering along -z, with
// the template's search keys at their defaults.
struct WallSearchActor : StateTestActor {
    explicit WallSearchActor(unsigned int abilities) : StateTestActor(abilities, {}) {
        ActorTemplateReflect& t = tmpl;
        t.rayCast1HorizontalDistance = 460;
        t.rayCast1HorizontalHeightOffset = 90;
        t.rayCast1WallFacingCosAngle = 0.866f;
        t.raycast2VerticalHorizontalOffset = 20;
        t.raycast2VerticalHeightOffset = 300;
        t.edge2mHeightMin = 145;
        t.edge2mHeightMax = 210;
        t.edge2mGroundFacingCosAngle = 0.99f;
        t.wallTargetRangeMin = 210;
        t.raycast3HorizontalDistance = 460;
        t.rayCast3HorizontalHeightOffset = 170;
        t.wallOffset = 8;
        t.vaultHeightMin = 90;
        t.vaultHeightMax = 110;
        t.vaultMaxNormalUp = 0.01f;
        t.vaultMinNormalFacing = 0.99f;
        t.raycast4VerticalHorizontalOffset = 60;
        t.raycast5VerticalHorizontalOffset2 = 110;
        t.onWallUseMoveDirectionMaxMagnitude = 0.1f;
        t.onWallUseMoveDirectionCosAngle = -0.2f;
        t.onWallrayCast1HorizontalDistance = 460;
        t.onWallrayCast1HorizontalHeightOffset = 280;
        t.onWallrayCast1WallFacingCosAngle = 0.866f;
        t.onWallraycast2VerticalHorizontalOffset = 20;
        t.onWallraycast2VerticalHeightOffset = 50;
        t.onWallrayCast3HorizontalDistance = 460;
        t.onWallrayCast3HorizontalHeightOffset = 90;
        t.onWallraycast4VerticalHorizontalOffset = 20;
        t.onWallraycast4VerticalHeightOffset = 300;
        t.onWalledge2mHeightMax = 210;
        t.onWalledge2mGroundFacingCosAngle = 0.99f;
        body.Init(this, 40.0f, 80.0f);
        body.flags = MOVE_OnFloor;
        brain.magnitude = 1.0f;
        Enter(ACTORSTATE_Idle);
    }
};

// A box 100 high and 110 deep whose face (normal +z) lies `face` ahead of
// the actor: the vault needs the distance between vaultMinDist 40 and
// vaultMaxDist 80, and scales by vaultMaxDist over it.
TEST(WallTargets, AVaultNeedsTheDistanceFromTheFaceInsideItsWindow) {
    struct Case {
        float face, minDist, maxDist;
        bool found;
    } cases[] = {
        {60, 40, 80, true}, {30, 40, 80, false}, {90, 40, 80, false},
        // At the face: no distance to scale by, whatever the window.
        {0, 0, 0, false}, {0, 0, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "face " << c.face << " window " << c.minDist << ".." << c.maxDist);
        TestCollisionWorld world;
        world.AddFloor(0, -1000, -1000, 1000, 1000);
        world.AddBox(QVVector3(-300, 0, -c.face - 110), QVVector3(300, 100, -c.face));
        ASSERT_TRUE(world.Start());
        WallSearchActor a(AA_Biped | AA_Vault);
        a.tmpl.vaultMinDist = c.minDist;
        a.tmpl.vaultMaxDist = c.maxDist;
        TargetDataAutoMove vault;
        EXPECT_EQ(a.GetWallTargets(nullptr, &vault), c.found);
        if (c.found) {
            EXPECT_EQ(vault.iType, TMT_AutoVault) << "nothing beyond: a vault over";
            EXPECT_FLOAT_EQ(vault.fScale, c.maxDist / c.face);
            EXPECT_FLOAT_EQ(vault.vTargetPos.y, 100.0f);
            EXPECT_FLOAT_EQ(vault.vTargetPos.z, -c.face);
            EXPECT_FLOAT_EQ(vault.vTargetNormal.z, 1.0f);
        } else {
            EXPECT_EQ(vault.iType, TMT_None);
        }
        world.Stop();
    }
}

// The actor hangs on a wall it faces (-z); across the gap behind it (+z) a
// wall whose face lies 300 away, its top at a height the row gives.
TEST(WallTargets, TheWallModeFindsAWallALedgeOrTheSpringBack) {
    struct Case {
        const char* what;
        float top;
        unsigned int abilities;
        bool result;
        int type;
        QVVector3 pos;
    } cases[] = {
        {"the top 150 above the probe: a ledge 110 below it", 430, AA_Biped | AA_Jump, true, TMT_LedgeGrabWallTarget,
         {0, 320, 300}},
        {"the top 280 above the probe: a wall", 560, AA_Biped | AA_Jump, true, TMT_WallTarget, {0, 280, 292}},
        {"no top within reach: a wall", 900, AA_Biped | AA_Jump, true, TMT_WallTarget, {0, 280, 292}},
        {"a low wall: a 2-metre edge", 250, AA_Biped | AA_Jump, true, TMT_2MetreEdgeTarget, {0, 250, 320}},
        {"a low wall without the jump: the spring-back", 250, AA_Biped, false, TMT_WallJump180, {0, 90, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld world;
        world.AddBox(QVVector3(-300, -100, 300), QVVector3(300, c.top, 400));
        ASSERT_TRUE(world.Start());
        WallSearchActor a(c.abilities);
        a.tmpl.onWallraycast2VerticalHeightOffset = 300;
        a.Enter(ACTORSTATE_WallIdle);
        a.brain.magnitude = 0.0f;
        TargetDataMove move;
        EXPECT_EQ(a.GetWallTargets(&move, nullptr), c.result);
        EXPECT_EQ(move.iType, c.type);
        EXPECT_NEAR(move.vTargetPos.x, c.pos.x, 0.01f);
        EXPECT_NEAR(move.vTargetPos.y, c.pos.y, 0.01f);
        EXPECT_NEAR(move.vTargetPos.z, c.pos.z, 0.01f);
        EXPECT_FLOAT_EQ(move.vTargetNormal.z, -1.0f);
        world.Stop();
    }
}

// The actor faces a wall 30 ahead whose top lies at the row's height.
TEST(WallTargets, AFlipUpNeedsTheWallToEndJustAboveAndTheStickIntoIt) {
    struct Case {
        const char* what;
        float top, stickZ;
        int started;
    } cases[] = {
        {"a top 140 high", 140, -1, 1},
        {"the wall goes on above 150", 160, -1, 0},
        {"the stick pulled away", 140, 1, 0},
        {"no top within 100 below the probe", 50, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCollisionWorld world;
        world.AddBox(QVVector3(-300, -100, -200), QVVector3(300, c.top, -30));
        ASSERT_TRUE(world.Start());
        WallSearchActor a(AA_Biped | AA_Jump);
        a.Enter(ACTORSTATE_WallIdle);
        a.brain.move = QVVector3(0, 0, c.stickZ);
        EXPECT_EQ(a.CheckForWallFlipUpTransition(), c.started);
        EXPECT_EQ(a.sm.iState, c.started ? ACTORSTATE_JumpFromWallFlipUp : ACTORSTATE_WallIdle);
        world.Stop();
    }
}

}  // namespace
