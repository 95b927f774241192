// The actor's effects: the boss hit flash and the outlines it queues, the
// electrocution timer, the reset of the flash, and the hero's respawn glow.
#include <gtest/gtest.h>

#include <vector>

#include "game/Effects/NQScreenEffectManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/StateTestActor.h"

namespace {

// Steps an actor's effects by hand and reads back the outline colours they queue in the screen
// effect manager. The fixture's Update empties the queue count, runs FXUpdate and copies the
// queued colours, so each result belongs to one step. Tests pick the step length through the
// global gUpdateTimeDelta, which outlives them and so has to go back to a sixtieth of a second.
// The last test needs no actor and drives a VardanRespawnFX through its states directly.
struct FXActor : public StateTestActor {
    bool boss = false;
    FXActor() : StateTestActor(0, {{"Idle", 30}}) {}
    bool IsBoss() const override { return boss; }
};

// Each update's queued outlines, and the queue emptied for the next.
class ActorFXTest : public ::testing::Test {
protected:
    NQScreenEffectManager screen;
    FXActor actor;
    alignas(16) unsigned char modelStorage[64] = {};  // only its address is queued
    void SetUp() override { actor.pModel = reinterpret_cast<QVModel*>(modelStorage); }
    // The storage holds no real model, so the actor lets go of it before it is destroyed.
    void TearDown() override {
        actor.pModel = nullptr;
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    std::vector<QVVector4> Update() {
        screen.outlineModelDrawSize = 0;
        actor.FXUpdate();
        std::vector<QVVector4> out;
        for (int i = 0; i < screen.outlineModelDrawSize; i++) out.push_back(screen.outlineModelDraw[i].colour);
        return out;
    }
};

TEST_F(ActorFXTest, ABossHitFlashesARedOutlineScaledByItsIntensityThatIsGoneAfterOneSecond) {
    struct Case {
        bool boss;
        // The outline takes the intensity from before that update's countdown: with 0.25 second
        // steps, 1.0 shows first, then 0.75, 0.5 and 0.25, and the fifth update finds 0 and queues
        // nothing.
        std::vector<float> scales;  // the outline's scale at each update, 0 for none
    } cases[] = {
        {true, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}},
        {false, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        actor.boss = c.boss;
        actor.FXReset();
        actor.actorFX.fHitFlashIntensity = 1.0f;
        gUpdateTimeDelta = 0.25f;
        for (size_t f = 0; f < c.scales.size(); f++) {
            const std::vector<QVVector4> got = Update();
            if (c.scales[f] == 0.0f) {
                EXPECT_TRUE(got.empty()) << "boss " << c.boss << " update " << f;
                continue;
            }
            ASSERT_EQ(got.size(), 1u) << "update " << f;
            EXPECT_FLOAT_EQ(got[0].x, 1.0f * c.scales[f]);
            EXPECT_FLOAT_EQ(got[0].y, 0.1f * c.scales[f]);
            EXPECT_FLOAT_EQ(got[0].z, 0.1f * c.scales[f]);
            EXPECT_FLOAT_EQ(got[0].w, 1.0f);
        }
        EXPECT_EQ(actor.actorFX.fHitFlashIntensity, 0.0f) << "counted down for any actor";
    }
}

TEST_F(ActorFXTest, TheAttentionFlagQueuesAnOrangeOutline) {
    actor.actorFX.bPayAttention = true;
    const std::vector<QVVector4> got = Update();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FLOAT_EQ(got[0].x, 1.0f);
    EXPECT_FLOAT_EQ(got[0].y, 0.7f);
    EXPECT_FLOAT_EQ(got[0].z, 0.0f);
}

TEST_F(ActorFXTest, TheResetRestoresTheRedFlash) {
    // White has a green of 1 and the red flash 0.1, so the y component alone shows whether the
    // colour came back.
    actor.actorFX.vHitFlashColor = QVVector4(1, 1, 1, 1);
    actor.actorFX.fHitFlashIntensity = 0.5f;
    actor.FXReset();
    EXPECT_FLOAT_EQ(actor.actorFX.vHitFlashColor.y, 0.1f);
    EXPECT_EQ(actor.actorFX.fHitFlashIntensity, 0.0f);
}

// The respawn glow's states, driven without its flares model.
TEST(VardanRespawnFX, EnterFadesInForOneSecondExitFadesOutAndEnableRestartsOrFadesOut) {
    VardanRespawnFX fx;
    fx.Enable(true);
    EXPECT_EQ(fx.state, VRFX_None) << "nothing before Init";
    fx.bInitialised = true;
    fx.Enable(false);
    EXPECT_EQ(fx.state, VRFX_None) << "switching off while resting does nothing";
    fx.Enable(true);
    EXPECT_EQ(fx.state, VRFX_Enter);
    // Two steps of 0.25 bring the alpha to 1, and four fill the one second of Enter, after which
    // Exit begins with its own timer of 2 seconds.
    gUpdateTimeDelta = 0.25f;
    fx.Update();
    fx.Update();
    EXPECT_FLOAT_EQ(fx.fFlaresAlpha, 1.0f) << "half a second to fade in";
    fx.Update();
    fx.Update();
    EXPECT_EQ(fx.state, VRFX_Exit);
    EXPECT_FLOAT_EQ(fx.fStateTimer, 2.0f);
    fx.Update();
    EXPECT_FLOAT_EQ(fx.fFlaresAlpha, 0.75f);
    fx.Enable(true);
    EXPECT_EQ(fx.state, VRFX_Enter) << "on during the fade-out starts over";
    EXPECT_EQ(fx.fFlaresAlpha, 0.0f);
    fx.Enable(false);
    EXPECT_EQ(fx.state, VRFX_Exit);
    // Eight steps of 0.25 use up the 2 seconds of Exit.
    for (int i = 0; i < 8; i++) fx.Update();
    EXPECT_EQ(fx.state, VRFX_None);
    // No fixture restores the global step for this test, so it does so itself.
    gUpdateTimeDelta = 1.0f / 60.0f;
}

}  // namespace
