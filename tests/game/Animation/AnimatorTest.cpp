#include "game/Animation/Animator.h"

#include "game/Tools/PlayAnim.h"
#include "gameplay/TZProp.h"
#include "qv/render/AnimFixture.h"

namespace {

const char* kSkeleton = R"(
frames 31
node root kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
)";

const char* kScript = R"(
skeleton = layer
anim = once
10-20
event = Hit, 12
)";

// An animator bound to a prop, with overlay layers playing partial anims.
class AnimatorTest : public AnimFixture {
protected:
    QVAnimScript script;
    TZProp owner;
    Matrix ownerMatrix = Matrix::identity;
    Animator animator;
    SVRPlayAnim played, idle;

    void SetUp() override {
        AnimFixture::SetUp();
        AddAnm("layer", kSkeleton);
        AddBad("layer", kScript);
        Mount();
        script.Init("layer", nullptr);
        ASSERT_NE(script.pTemplate, nullptr);
        const char* names[] = {"Hit", nullptr};
        script.InitEvents(names);
        ownerMatrix.SetTranslation(1.0f, 2.0f, 3.0f, 1.0f);
        owner.pLocalToWorld = &ownerMatrix;
        owner.pAnimScr = &script;
        played.Init(script.GetAnim("once"), -1);
        played.Start(0.0f, 0.0f);
        idle.Init(script.GetAnim("once"), -1);  // never started: off
    }
    void TearDown() override {
        animator.DestroyLayers();
        script.Deinit();
        AnimFixture::TearDown();
    }
};

TEST_F(AnimatorTest, InitTakesTheOwnersScriptAndMotionOutput) {
    animator.Init(&owner, nullptr);
    EXPECT_EQ(animator.pOwner, &owner);
    EXPECT_EQ(animator.pAnimScr, &script);
    EXPECT_EQ(animator.pLVE, &owner.lve);
    EXPECT_EQ(animator.pLayers, nullptr);
    QVAnimScript other;
    animator.Init(&owner, &other);
    EXPECT_EQ(animator.pAnimScr, &other) << "a script of its own";
    animator.Init(&script, nullptr);
    EXPECT_EQ(animator.pOwner, nullptr);
}

TEST_F(AnimatorTest, UpdateLayersAdvancesEachLayersPlayAnimOnTheControllersOwnTime) {
    animator.Init(&owner, nullptr);
    AnimatorLayer* first = animator.CreateLayer("first");
    AnimatorLayer* empty = animator.CreateLayer("empty");
    AnimatorLayer* off = animator.CreateLayer("off");
    EXPECT_EQ(animator.pLayers, off) << "newest first";
    EXPECT_EQ(off->pNext, empty);
    EXPECT_EQ(first->pAnimator, &animator);
    first->pPlayAnim = &played;
    off->pPlayAnim = &idle;

    gUpdateTimeDelta = 0.1f;
    animator.UpdateLayers(99.0f, &owner);  // the time given is not used
    EXPECT_FLOAT_EQ(played.fFrame, 13.0f) << "three frames at 30 per second";
    EXPECT_TRUE(played.CheckEvent(0)) << "the layer's events of that update";
    EXPECT_EQ(idle.state, SVRPlayAnim::STATE_Off);
    EXPECT_EQ(idle.fFrame, 0.0f) << "an off player stays where it is";

    // Without an owner nothing advances.
    Animator unbound;
    unbound.Init(&script, &owner.lve);
    AnimatorLayer* layer = unbound.CreateLayer("layer");
    layer->pPlayAnim = &played;
    unbound.UpdateLayers(0.1f, &owner);
    EXPECT_FLOAT_EQ(played.fFrame, 13.0f);
    unbound.DestroyLayers();
    gUpdateTimeDelta = 0.0f;
}

TEST_F(AnimatorTest, DestroyingLayersKeepsTheOthersInOrder) {
    animator.Init(&owner, nullptr);
    AnimatorLayer* a = animator.CreateLayer("a");
    AnimatorLayer* b = animator.CreateLayer("b");
    AnimatorLayer* c = animator.CreateLayer("c");
    animator.DestroyLayer(b);
    EXPECT_EQ(animator.pLayers, c);
    EXPECT_EQ(c->pNext, a);
    animator.DestroyLayer(c);
    animator.DestroyLayer(a);
    EXPECT_EQ(animator.pLayers, nullptr);
}

}  // namespace
