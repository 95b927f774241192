/*
 * Steps an SVRPlayAnim through two short script animations on a two-node skeleton and checks its
 * frame, weight, state and events after each step. SetUp needs its order: both files are added
 * before Mount, and the script is loaded before its event names are bound and its animations
 * looked up. Each test then calls Init and Start, and moves time on through Update, which sets the
 * global frame time that the player runs on.
 */
#include "game/Tools/PlayAnim.h"
#include "qv/render/AnimFixture.h"

namespace {

const char* kSkeleton = R"(
frames 31
node root kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
node arm parent root kind ri
key 0 rot 0 0 0 1
key 30 rot 0 0 0 1
)";

const char* kScript = R"(
skeleton = layer
anim = loop
0-30
cycle = loop
event = Hit, 5
event = Swing, 10-20
event = heavy, 0
anim = once
10-20
event = Hit, 12
)";

class PlayAnimTest : public AnimFixture {
protected:
    QVAnimScript script;
    Animation* anim = nullptr;
    SVRPlayAnim player;

    void SetUp() override {
        AnimFixture::SetUp();
        AddAnm("layer", kSkeleton);
        AddBad("layer", kScript);
        Mount();
        script.Init("layer", nullptr);
        ASSERT_NE(script.pTemplate, nullptr);
        // A name's place here is the number the tests pass to CheckEvent: 0 is Hit, 1 is Swing.
        // "heavy" is not listed and comes back as Swing's parameter.
        const char* names[] = {"Hit", "Swing", nullptr};
        script.InitEvents(names);
        anim = Animation::Create("layer", 0);
        ASSERT_NE(anim, nullptr);
    }
    void TearDown() override {
        // A failed ASSERT in SetUp still leads here, so anim may be null.
        if (anim) anim->Destroy();
        script.Deinit();
        AnimFixture::TearDown();
    }
    void Update(float dt, bool loop = false) {
        gUpdateTimeDelta = dt;
        QVVector3 at(0, 0, 0);
        player.Update(anim, &at, 0, loop, nullptr);
    }
};

TEST_F(PlayAnimTest, PlaysOnceAtFullWeightAndSwitchesOffAtTheEnd) {
    player.Init(script.GetAnim("once"), -1);
    player.Start(0.0f, 0.0f);
    EXPECT_EQ(player.fFrame, 10.0f);
    EXPECT_EQ(player.fMix, 1.0f);
    Update(0.1f);  // frames (10, 13]
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_MixIn);
    EXPECT_EQ(anim->frames[0].targetFrame, 13.0f);
    EXPECT_EQ(anim->frames[0].targetWeight, 1.0f);
    EXPECT_TRUE(player.CheckEvent(0));
    EXPECT_STREQ(player.CheckEvent("hit"), "Hit");
    Update(0.1f);
    EXPECT_FALSE(player.CheckEvent(0)) << "only in the update that passed it";
    // 1 s is 30 frames; from 16 that would be 46, but the frame stops at the clip's last, 20.
    Update(1.0f);
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_Off);
    EXPECT_EQ(player.fFrame, 20.0f);
    Update(0.1f);
    EXPECT_EQ(anim->frames[0].targetFrame, 20.0f) << "an off player poses nothing";
}

TEST_F(PlayAnimTest, LoopsRestartAtTheFirstFrameAndHoldKeepsTheLastOne) {
    player.Init(script.GetAnim("loop"), 1);
    player.Start(0.0f, 0.0f);
    // The 3 frames beyond 30 are dropped: the loop restarts at 0, not at 3.
    Update(1.1f, true);  // 33 frames: past the end once
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_Loop);
    EXPECT_EQ(player.fFrame, 0.0f);
    Update(0.4f, true);  // (0, 12]
    EXPECT_EQ(player.fFrame, 12.0f);
    EXPECT_EQ(anim->frames[1].targetFrame, 12.0f);
    EXPECT_EQ(anim->frames[0].targetFrame, 0.0f) << "only the subtree of the given node";
    EXPECT_TRUE(player.CheckEvent(1));
    EXPECT_STREQ(player.GetEventParameter(1, 0), "heavy");
    EXPECT_EQ(player.GetEventParameter(1, 1), nullptr);
    Update(0.4f, true);  // (12, 24]: the update that steps past the swing's end
    EXPECT_EQ(player.fFrame, 24.0f);
    EXPECT_TRUE(player.CheckEvent(1));
    EXPECT_STREQ(player.GetEventParameter(1, 0), "heavy") << "the event fired: its parameter goes with it";

    player.Init(script.GetAnim("once"), -1);
    player.Start(0.5f, 0.5f);
    player.bHoldOnEnd = true;
    Update(0.1f);
    // 0.1 s of a 0.5 s fade-in gives 0.2.
    EXPECT_FLOAT_EQ(player.fMix, 0.2f);
    Update(1.0f);
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_Hold);
    for (int i = 0; i < 5; i++) Update(0.2f);
    EXPECT_EQ(player.fFrame, 20.0f);
    EXPECT_EQ(player.fMix, 1.0f);
    EXPECT_EQ(anim->frames[0].targetFrame, 20.0f);
    player.Stop(true);
    EXPECT_EQ(player.pAnim, nullptr);
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_Off);
}

TEST_F(PlayAnimTest, FadesOutAfterTheEnd) {
    player.Init(script.GetAnim("once"), -1);
    player.Start(0.0f, 0.5f);
    Update(0.5f);  // reaches the end: fading out
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_MixOut);
    Update(0.25f);
    // The update that reached the end took nothing off the weight, so 0.25 s of the 0.5 s fade
    // leaves half.
    EXPECT_FLOAT_EQ(player.fMix, 0.5f);
    EXPECT_FLOAT_EQ(anim->frames[0].targetWeight, 0.5f);
    Update(0.3f);
    EXPECT_EQ(player.state, SVRPlayAnim::STATE_Off);
}

}  // namespace
