// Force energy: balls drift out, turn to home on their collector, are
// collected within 100 units of it (starting an arrival), and are removed
// when they have no collector; the pool holds 32 balls. The emit-force
// effect starts a ball flying to the closest player.
#include <gtest/gtest.h>

#include <optional>

#include "game/Effects/ForceCollectableFX.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPlayers.h"
#include "support/game/VISFXFixture.h"

namespace {

int Live(const ForceCollectableFX& fx) {
    int n = 0;
    for (ForceMist** it = fx.mistList.Begin(); *it; it++) n++;
    return n;
}

class ForceCollectableFXTest : public ::testing::Test {
protected:
    ForceCollectableFX fx;
    void SetUp() override {
        fx.Init();
        gUpdateTimeDelta = 0.125f;  // four updates make the half second of drift exactly
    }
    void TearDown() override {
        fx.Deinit();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
};

TEST_F(ForceCollectableFXTest, ABallWithoutCollectorDriftsHalfASecondTurnsToAttractAndGoesOnTheNextUpdate) {
    ForceCollectableFX::Spawn(QVVector3(0, 100, 0), nullptr, false);
    ASSERT_EQ(Live(fx), 1);
    ForceMist* m = *fx.mistList.Begin();
    EXPECT_EQ(m->state, FMS_Spawning);
    const QVVector3 start = m->vPos;
    for (int i = 0; i < 3; i++) fx.Update();
    EXPECT_EQ(m->state, FMS_Spawning);
    EXPECT_NE(m->vPos.x, start.x) << "it drifts";
    fx.Update();
    ASSERT_EQ(Live(fx), 1) << "the turn ends that update's state step";
    EXPECT_EQ(m->state, FMS_Attracting);
    EXPECT_FLOAT_EQ(m->fStateTime, 2.0f);
    fx.Update();
    EXPECT_EQ(Live(fx), 0);
    EXPECT_EQ(*fx.forceCollectingList.Begin(), nullptr) << "no arrival without a collector";
}

TEST_F(ForceCollectableFXTest, ABallNearItsCollectorIsCollectedAndStartsAnArrivalOfTwoSeconds) {
    StateTestActor hero(0, {{"Idle", 30}});
    hero.AssignUID();
    gUpdateTimeDelta = 0.125f;  // the actor sets its own frame time
    ForceCollectableFX::Spawn(QVVector3(0, 100, 0), &hero, false);
    ForceMist* m = *fx.mistList.Begin();
    for (int i = 0; i < 4; i++) fx.Update();
    ASSERT_EQ(m->state, FMS_Attracting);
    // The collector steps right under the ball: within 100 units of its aim point.
    hero.m.Translation3() = m->vPos - QVVector3(0, 150, 0);
    const QVVector3 at = m->vPos;
    fx.Update();
    EXPECT_EQ(Live(fx), 0);
    ForceCollecting* c = *fx.forceCollectingList.Begin();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->iState, 1);
    EXPECT_FLOAT_EQ(c->fStateTimer, 2.0f);
    EXPECT_FLOAT_EQ(c->vMistPos.y, at.y);
    // Updated and drawn, the arrival's two seconds last one second of frames.
    for (int i = 0; i < 8; i++) {
        fx.Update();
        fx.Draw();
    }
    EXPECT_NE(*fx.forceCollectingList.Begin(), nullptr);
    fx.Update();
    EXPECT_EQ(*fx.forceCollectingList.Begin(), nullptr) << "finished and free";
}

TEST_F(ForceCollectableFXTest, AFarCollectorIsHomedOnAndOneThatGoesAwayLeavesTheBallToBeRemoved) {
    StateTestActor hero(0, {{"Idle", 30}});
    hero.AssignUID();
    gUpdateTimeDelta = 0.125f;  // the actor sets its own frame time
    hero.m.Translation3() = QVVector3(100000, 0, 0);
    ForceCollectableFX::Spawn(QVVector3(0, 100, 0), &hero, false);
    ForceMist* m = *fx.mistList.Begin();
    for (int i = 0; i < 4; i++) fx.Update();
    const float before = m->vVelocity.x;
    fx.Update();
    ASSERT_EQ(Live(fx), 1);
    EXPECT_GT(m->vVelocity.x, before) << "it turns towards the collector";
    hero.AssignUID();  // the collector's life ends: the handle goes stale
    fx.Update();
    EXPECT_EQ(Live(fx), 0);
}

TEST_F(ForceCollectableFXTest, AThirtyThirdBallIsNotMade) {
    for (int i = 0; i < 33; i++) ForceCollectableFX::Spawn(QVVector3(0, 0, 0), nullptr, false);
    EXPECT_EQ(Live(fx), 32);
}

// The effect record of the database, played as gameplay plays it: a ball at
// the effect's spot whose collector is the player of slot 0; nothing at all
// while there is no player manager, or its slot holds no actor.
TEST(EmitForceEffectTest, ABallStartsAtTheSpotFlyingToTheClosestPlayer) {
    VISFXManager vis;
    VISFXFixture effects;
    effects.Start(vis, "VISFXEffectType\n{\n pClassName = EffectEmitForce\n pEffectName = Emit\n}\n");
    ForceCollectableFX fx;
    fx.Init();
    const int id = vis.ResolveEffectID("Emit");
    ASSERT_GE(id, 0);
    EffectData d;
    d.mLTW.Translation3() = QVVector3(100, 50, -300);

    vis.DoEffect(id, d);
    EXPECT_EQ(*fx.mistList.Begin(), nullptr) << "no player manager";
    {
        std::optional<PlayerManager> players(std::in_place);
        TestPlayers_SetActor(0, nullptr);
        vis.DoEffect(id, d);
        EXPECT_EQ(*fx.mistList.Begin(), nullptr) << "slot 0 holds no actor";

        TestActor* hero = TestPlayers_StandIn(0);
        TestPlayers_SetActor(0, hero);
        vis.DoEffect(id, d);
        ForceMist* m = *fx.mistList.Begin();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->vPos, QVVector3(100, 50, -300));
        EXPECT_EQ(m->state, FMS_Spawning);
        EXPECT_TRUE(m->hCollector.IsValid());
        EXPECT_EQ(m->hCollector.pEntity, static_cast<GameEntity*>(hero));
        TestPlayers_SetActor(0, nullptr);
        TestPlayers_Reset();
    }
    fx.Deinit();
    effects.Stop();
}

}  // namespace
