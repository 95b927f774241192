// The big head: with the cheat on, the head takes the world matrix it has
// under a chest scaled by 1.5, dropped 5 along the neck's second axis, while
// the chest keeps its own; with the cheat off the head is left alone. And the
// shield's attacker, kept for one frame.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/render/Animation.h"
#include "qv/render/ModelFixture.h"
#include "support/game/StateTestActor.h"

namespace bighead {
namespace {

class BigHeadFixture : public ModelFixture {
protected:
    QVModel* model = nullptr;
    unsigned int savedCheats = 0;

    void SetUp() override {
        ModelFixture::SetUp();
        AddAnm("figure", R"(
frames 2
node root kind trsi
key 0 pos 0 0 0
key 1 pos 0 0 0
node z_Chest parent root kind trsi
key 0 pos 0 100 0
key 1 pos 0 100 0
node z_Neck parent z_Chest kind trsi
key 0 pos 0 40 0
key 1 pos 0 40 0
node z_Head parent z_Neck kind trsi
key 0 pos 0 20 0
key 1 pos 0 20 0
)");
        Add("figure", "v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n", "nodes 4\n");
        model = QVModel_Create("figure", "figure", 2, nullptr);
        ASSERT_TRUE(model);
        savedCheats = gb.m_cheatMask;
    }
    void TearDown() override {
        gb.m_cheatMask = savedCheats;
        if (model) {
            QVModel_GetAnimation(model)->EnableCustomMatrices(false, false);
            Release(model);
        }
        ModelFixture::TearDown();
    }
};

struct HeadActor : public StateTestActor {
    explicit HeadActor(QVModel* model) : StateTestActor(AA_Biped | AA_BigHead, {{"Idle", 40, {}, 1}}) {
        pModel = model;
        m.Translation3() = QVVector3(300, 0, -50);
    }
    ~HeadActor() override { pModel = nullptr; }
};

bool SameMatrix(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-3f) return false;
    return true;
}

TEST_F(BigHeadFixture, TheCheatEnlargesTheHeadAndLeavesTheChestAlone) {
    HeadActor a(model);
    Animation* anim = QVModel_GetAnimation(model);
    ASSERT_TRUE(anim->EnableCustomMatrices(true, false));
    const int chest = QVAnimation_GetNodeIndex(anim, "z_Chest");
    const int neck = QVAnimation_GetNodeIndex(anim, "z_Neck");
    const int head = QVAnimation_GetNodeIndex(anim, "z_Head");
    Matrix chest0, neck0, head0;
    anim->CalculateNodeMatrix(&chest0, chest, &a.m);
    anim->CalculateNodeMatrix(&neck0, neck, &a.m);
    anim->CalculateNodeMatrix(&head0, head, &a.m);
    ASSERT_NEAR(head0.Translation3().y, 160.0f, 1e-3f) << "the figure's rest pose";

    BigHeadAbility big(&a);
    gb.m_cheatMask = 0x1;
    big.Update();
    Matrix chest1, head1;
    anim->CalculateNodeMatrix(&chest1, chest, &a.m);
    anim->CalculateNodeMatrix(&head1, head, &a.m);
    EXPECT_TRUE(SameMatrix(chest1, chest0)) << "the chest keeps its normal matrix";
    // The chest's matrix scaled by 1.5 (after its own, so its place with it)
    // puts the head at 1.5 x 160; the neck's second axis is 1.5 long under
    // it, so the drop of 5 along it is 7.5.
    EXPECT_NEAR(head1.Translation3().x, 300.0f, 1e-3f);
    EXPECT_NEAR(head1.Translation3().y, 1.5f * 160.0f - 5.0f * 1.5f, 1e-3f);
    EXPECT_NEAR(head1.Translation3().z, -50.0f, 1e-3f);
    EXPECT_NEAR(head1.m[1][1], 1.5f, 1e-4f);

    gb.m_cheatMask = 0;
    big.Update();
    anim->CalculateNodeMatrix(&head1, head, &a.m);
    EXPECT_TRUE(SameMatrix(head1, head0)) << "the cheat off gives the head back";
}

TEST(ShieldAbility, KeepsTheAnnouncedAttackerForOneFrame) {
    HeadActor a(nullptr), attacker(nullptr);
    ShieldAbility shield(&a);
    EXPECT_FALSE(shield.m_hAttacker.IsValid());
    ShieldAbility_SetAttacker(&shield, &attacker);
    EXPECT_EQ(shield.m_hAttacker.pEntity, &attacker);
    ShieldAbility_Update(&shield);
    EXPECT_EQ(shield.m_hAttacker.pEntity, nullptr);
}

}  // namespace
}  // namespace bighead
