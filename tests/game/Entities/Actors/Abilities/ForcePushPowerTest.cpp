// The force push's ability object: the push animation on the main script,
// its layer made with the power and gone with it.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "support/game/StateTestActor.h"

namespace {

struct PushActor : public StateTestActor {
    ForcePushAbilityAnims set{};
    PushActor() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Push", 10}}) {
        set.pForcePush = anims.Find("Push");
        animator.PlayAnim(anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
    }
    ~PushActor() override { desc.m_pForcePushAbilityAnims = nullptr; }
};

}  // namespace

TEST(ForcePushPower, PlaysThePushOnTheMainScriptAndOwnsItsLayer) {
    PushActor a;
    a.desc.m_pForcePushAbilityAnims = &a.set;
    ForcePushPower* p = QV_NEW ForcePushPower(&a);
    EXPECT_EQ(p->m_pOwner, &a);
    EXPECT_EQ(p->m_anims, a.anims.Find("Push"));
    ASSERT_NE(p->m_pLayer, nullptr);
    EXPECT_EQ(a.animator.pLayers, p->m_pLayer);

    a.animator.pCurrentSequencer = a.Blank();
    ForcePushPower_ForcePush(p);
    EXPECT_EQ(a.Playing(), a.anims.Find("Push"));
    EXPECT_EQ(a.animator.pCurrentSequencer, nullptr) << "the walk/run blend is let go";
    EXPECT_EQ(p->m_pLayer->pPlayAnim, nullptr) << "the layer is never played";

    delete p;
    EXPECT_EQ(a.animator.pLayers, nullptr);
}

TEST(ForcePushPower, WithoutAPushAnimationOrAnimatorNothingPlays) {
    PushActor a;  // the descriptor has no push set
    ForcePushPower p(&a);
    EXPECT_EQ(p.m_anims, nullptr);
    ForcePushPower_ForcePush(&p);
    EXPECT_EQ(a.Playing(), a.anims.Find("Idle"));

    PushActor b;
    b.desc.m_pForcePushAbilityAnims = &b.set;
    b.pAnimator = nullptr;
    ForcePushPower q(&b);
    EXPECT_EQ(q.m_pLayer, nullptr);
    q.ForcePush();  // no animator: nothing to play on, no fault
    EXPECT_EQ(b.Playing(), b.anims.Find("Idle"));
}
