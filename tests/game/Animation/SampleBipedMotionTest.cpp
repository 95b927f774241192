// The sample actor's animations as the disc holds them: the walk and the run
// carry the root motion that drives the actor's ground speed.
#include <gtest/gtest.h>

#include "game/Animation/Animator.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/SampleDiscModels.h"

namespace {

class SampleBipedMotion : public ::testing::Test {
protected:
    QVAnimScript* script = nullptr;
    Animator animator;
    QVVector3 lve;

    void SetUp() override {
        ASSERT_TRUE(StartSampleDiscModels());
        script = QVAnimScript::Create("TestBiped", 0, true);
        ASSERT_NE(script, nullptr);
        ASSERT_NE(QVModel_GetAnimation(script->pModel), nullptr) << "the script names its skeleton";
        animator.Init(script, &lve);
    }
    void TearDown() override {
        if (script) script->Destroy();
        StopSampleDiscModels();
        gUpdateTimeDelta = 0.0f;
    }
    // The travel of one second of frames at 30 a second.
    QVVector3 OneSecond() {
        gUpdateTimeDelta = 1.0f / 30.0f;
        QVVector3 sum = QVVector3::zero;
        for (int f = 0; f < 30; f++) {
            animator.Update(gUpdateTimeDelta);
            sum = sum + lve;
        }
        return sum;
    }
};

TEST_F(SampleBipedMotion, WalkAndRunTravelForwardAtTheirSpeeds) {
    const struct {
        const char* anim;
        float speed;  // units a second along -z, the actor's forward
    } cases[] = {{"Biped_Idle", 0.0f}, {"Biped_Walk", 150.0f}, {"Biped_Run", 400.0f}, {"Biped_Jump", 0.0f},
                 {"Biped_Swing1", 0.0f}};
    for (const auto& c : cases) {
        QVAnim* anim = animator.FindAnim(c.anim);
        ASSERT_NE(anim, nullptr) << c.anim;
        animator.PlayAnim(anim, 0.0f, 1.0f, 1.0f, 0.0f);
        const QVVector3 d = OneSecond();
        EXPECT_NEAR(d.z, -c.speed, 0.5f) << c.anim;
        EXPECT_NEAR(d.x, 0.0f, 0.01f) << c.anim;
        EXPECT_NEAR(d.y, 0.0f, 0.01f) << c.anim;
    }

    // Half way between walk and run: half way between their speeds.
    QVAnimSequencer* blend = animator.CreateSynchedBlend(animator.FindAnim("Biped_Walk"), animator.FindAnim("Biped_Run"));
    animator.PlayAnim(blend, 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(OneSecond().z, -275.0f, 0.5f);
    animator.SetBlend(blend, 1.0f);
    EXPECT_NEAR(OneSecond().z, -150.0f, 0.5f) << "all walk";
    animator.DestroySynchedBlend(&blend);
}

}  // namespace
