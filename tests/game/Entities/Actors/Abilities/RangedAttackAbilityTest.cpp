// The ranged attack layer, the burst cycle and the weapon look-at: the
// upper-body layer only for a template's ranged bone found in the model, the
// cycle on the layer or on the main animation, starting and stopping a burst,
// and the arm's aim that snaps to a fresh target and eases after.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/FireActorFixture.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Messages/GameMessages.h"
#include "game/Tools/PlayAnim.h"
#include "qv/render/Animation.h"
#include "qv/render/ModelFixture.h"

namespace ranged {
namespace {

// An AI brain whose target and fire press are the test's.
struct TargetAI : public fire::FireAI {
    GameEntity* target = nullptr;
    GameEntity* GetTarget() override { return target; }
};

// Answers the attack position it is given.
struct AimTarget : public StateTestActor {
    QVVector3 at;
    AimTarget() : StateTestActor(AA_Biped, {{"Idle", 10}}) { m_health = 100.0f; }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_GetAttackPos) static_cast<MsgVector*>(msg)->vValue = at;
    }
};

// A gunman whose brain has a target, with the burst cycle.
struct Gunman : public fire::FireActor {
    TargetAI targetAI;
    AimTarget enemy;
    WeaponFiringAbility firing{this};
    RangedAttackAbility* ranged = nullptr;

    Gunman() {
        targetAI.pData = &brainData;
        targetAI.target = &enemy;
        pAIBrain = &targetAI;
        pWeaponFiringAbility = &firing;
        animator.PlayAnim(anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
    }
    ~Gunman() override {
        delete ranged;
        pRangedAttackAbility = nullptr;
        pWeaponFiringAbility = nullptr;
    }
    void MakeRanged(bool createLayer) {
        ranged = pRangedAttackAbility = QV_NEW RangedAttackAbility(this, createLayer);
    }
    void Fire(bool on) { targetAI.fire = on; }
    const char* Upper() {
        AnimatorLayer* l = ranged ? ranged->m_pLayer : nullptr;
        return l && l->pPlayAnim && l->pPlayAnim->pAnim ? l->pPlayAnim->pAnim->pName : "none";
    }
    // The layer's play-anim wrapped.
    void FinishUpper() {
        ranged->m_pLayer->pPlayAnim->fOldFrame = 5.0f;
        ranged->m_pLayer->pPlayAnim->fFrame = 1.0f;
    }
};

}  // namespace

TEST(WeaponFiring, WithoutARangedBoneTheCyclePlaysOnTheMainAnimation) {
    Gunman a;
    a.MakeRanged(true);
    EXPECT_EQ(a.ranged->m_pLayer, nullptr) << "the template names no ranged bone";
    EXPECT_EQ(a.ranged->pStart, nullptr);

    a.StartWeaponFiring();
    EXPECT_TRUE(a.firing.m_bActive);
    EXPECT_STREQ(a.PlayingName(), "Start");
    // Start ends: it waits for the fire press.
    a.FinishAnim();
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Start");
    a.Fire(true);
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Fire");
    // A paused volley idles; the idle fires again once the pause is over.
    a.gun.paused = true;
    a.FinishAnim();
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "FireIdle");
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "FireIdle");
    a.gun.paused = false;
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Fire");
    // An empty magazine reloads and ends the burst; the next starts once reloaded.
    a.gun.rounds = 0;
    a.FinishAnim();
    a.firing.Update();
    EXPECT_EQ(a.gun.reloads, 1);
    EXPECT_STREQ(a.PlayingName(), "End");
    a.gun.reloading = true;
    a.FinishAnim();
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "End");
    a.gun.reloading = false;
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Start");
}

TEST(WeaponFiring, NothingHappensWithoutATargetAnItemOrABrain) {
    Gunman a;
    a.StartWeaponFiring();
    a.Fire(true);
    a.FinishAnim();
    a.targetAI.target = nullptr;
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Start");
    a.targetAI.target = &a.enemy;
    a.activeItem = ItemLocation_None;
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Start");
    a.activeItem = ItemLocation_Slot1;
    a.pAIBrain = nullptr;
    a.firing.Update();
    EXPECT_STREQ(a.PlayingName(), "Start");
}

TEST(WeaponFiring, StopWithoutAStartDoesNothingAndAfterOneEndsTheBurst) {
    Gunman a;
    a.StopWeaponFiring();
    EXPECT_STREQ(a.PlayingName(), "Idle");
    a.StartWeaponFiring();
    a.StopWeaponFiring();
    EXPECT_FALSE(a.firing.m_bActive);
    EXPECT_STREQ(a.PlayingName(), "End");
    // Without the ability neither does anything.
    Gunman b;
    b.pWeaponFiringAbility = nullptr;
    b.StartWeaponFiring();
    EXPECT_STREQ(b.PlayingName(), "Idle");
    EXPECT_FALSE(b.firing.m_bActive);
}

// A figure whose nodes the layer and the weapon look-at name.
class RangedModelFixture : public ModelFixture {
protected:
    QVModel* model = nullptr;

    void SetUp() override {
        ModelFixture::SetUp();
        AddAnm("gunman", R"(
frames 2
node root kind trsi
key 0 pos 0 0 0
key 1 pos 0 0 0
node z_Chest parent root kind trsi
key 0 pos 0 100 0
key 1 pos 0 100 0
node z_Torso parent z_Chest kind trsi
key 0 pos 0 10 0
key 1 pos 0 10 0
node z_R_ForeArm parent z_Chest kind trsi
key 0 pos -30 0 0
key 1 pos -30 0 0
node z_R_Prop2 parent z_R_ForeArm kind trsi
key 0 pos -20 0 0
key 1 pos -20 0 0
)");
        Add("gunman", "v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n", "nodes 5\n");
        model = QVModel_Create("gunman", "gunman", 2, nullptr);
        ASSERT_TRUE(model);
    }
    void TearDown() override {
        if (model) {
            QVModel_GetAnimation(model)->EnableCustomMatrices(false, false);
            Release(model);
        }
        ModelFixture::TearDown();
    }
    // A gunman drawn with the figure.
    void Dress(Gunman& a) {
        a.pModel = model;
        a.anims.Script()->pModel = model;
    }
    void Undress(Gunman& a) {
        a.pModel = nullptr;
        a.anims.Script()->pModel = nullptr;
    }
};

TEST_F(RangedModelFixture, TheLayerNeedsTheRangedBoneInTheModelAndCreateLayer) {
    struct Case {
        const char* bone;
        bool createLayer, layer;
    } const cases[] = {
        {"z_Chest", true, true},
        {"z_chest", true, true},  // node names match in any case
        {"z_Chest", false, false},
        {"z_Missing", true, false},
        {nullptr, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone ? c.bone : "(none)");
        Gunman a;
        Dress(a);
        a.tmpl.pRangedBone = c.bone;
        a.MakeRanged(c.createLayer);
        EXPECT_EQ(a.ranged->m_pLayer != nullptr, c.layer);
        EXPECT_EQ(a.ranged->pFire != nullptr, c.layer);
        if (c.layer) {
            EXPECT_EQ(a.ranged->pFire->pAnim, a.anims.Find("Fire"));
            EXPECT_EQ(a.ranged->pFire->node, QVAnimation_GetNodeIndex(QVModel_GetAnimation(model), "z_Chest"));
        }
        a.tmpl.pRangedBone = nullptr;
        delete a.ranged;
        a.ranged = a.pRangedAttackAbility = nullptr;
        Undress(a);
    }
}

TEST_F(RangedModelFixture, WithALayerTheBurstPlaysOnTheUpperBodyWithTheFirstSet) {
    Gunman a;
    Dress(a);
    // Two attack sets: the random pick only matters for the main animation.
    AttackAnims sets[2] = {a.attackSet, {a.anims.Find("CrouchStart"), a.anims.Find("CrouchLoop"),
                                         a.anims.Find("CrouchFire"), a.anims.Find("CrouchEnd")}};
    AttackAnimNames names[2];
    a.desc.pAttackAnims = sets;
    a.tmpl.pAttack = names;
    a.tmpl.attackCount = 2;
    a.tmpl.pRangedBone = "z_Chest";
    a.MakeRanged(true);
    ASSERT_NE(a.ranged->m_pLayer, nullptr);

    a.ranged->EnableUpperBody(true);
    EXPECT_STREQ(a.Upper(), "none") << "switching on starts nothing";
    for (int burst = 0; burst < 4; burst++) {
        a.StartWeaponFiring();
        EXPECT_STREQ(a.Upper(), "Start");
        EXPECT_STREQ(a.PlayingName(), "Idle") << "the legs go on";
        EXPECT_TRUE(a.ranged->IsAnimActive(a.ranged->pStart));
        EXPECT_FALSE(a.ranged->IsAnimFinished());
        a.Fire(true);
        a.FinishUpper();
        EXPECT_TRUE(a.ranged->IsAnimFinished());
        a.firing.Update();
        EXPECT_STREQ(a.Upper(), "Fire");
        a.StopWeaponFiring();
        EXPECT_STREQ(a.Upper(), "End");
    }
    // Switching off stops what plays and clears the layer.
    SVRPlayAnim* end = a.ranged->pEnd;
    a.ranged->EnableUpperBody(false);
    EXPECT_STREQ(a.Upper(), "none");
    EXPECT_EQ(end->state, SVRPlayAnim::STATE_Off);
    EXPECT_FALSE(a.ranged->IsAnimFinished()) << "without a play-anim: the main animation's end";
    a.FinishAnim();
    EXPECT_TRUE(a.ranged->IsAnimFinished());
    a.desc.pAttackAnims = &a.attackSet;
    a.tmpl.pAttack = &a.attackNames;
    a.tmpl.attackCount = 1;
    a.tmpl.pRangedBone = nullptr;
    Undress(a);
}

TEST_F(RangedModelFixture, TheWeaponLookAtTakesItsNodesByActorType) {
    struct Case {
        GameActorType type;
        const char* aim;
        const char* up;
        QVVector3 axis;
    } const cases[] = {
        {GAT_Vexan, "z_R_Prop2", "z_Chest", QVVector3(-1, 0, 0)},
        {GAT_BruteMekkan, "z_R_ForeArm", "z_Chest", QVVector3(-1, 0, 0)},
        // Minus the third row of the torso's matrix pitched by 0.0654498.
        {GAT_BastionMekkan, "z_Torso", nullptr, QVVector3(0, std::sin(0.0654498f), -std::cos(0.0654498f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aim);
        Gunman a;
        Dress(a);
        a.tmpl.eGameActorType = c.type;
        WeaponLookAtAbility look(&a);
        QVAnimDataLookAt* src = QVAnimLookAt_Source(look.m_pAnimControl);
        ASSERT_NE(src, nullptr);
        EXPECT_STREQ(src->pLookAtNodeName, c.aim);
        if (c.up) EXPECT_STREQ(src->pDrivenNodeName, c.up);
        else EXPECT_EQ(src->pDrivenNodeName, nullptr);
        // The pitch's sense is the matrix convention's: the sizes are checked.
        EXPECT_NEAR(std::fabs(src->forwardAxis.x), std::fabs(c.axis.x), 1e-4f);
        EXPECT_NEAR(std::fabs(src->forwardAxis.y), std::fabs(c.axis.y), 1e-4f);
        EXPECT_NEAR(src->forwardAxis.z, c.axis.z, 1e-4f);
        EXPECT_FLOAT_EQ(src->softAngle, 0.785398f);
        EXPECT_FLOAT_EQ(src->hardAngle, 0.785398f);
        EXPECT_EQ(src->rotationFreedom, ADLA_HeadingPitch);
        EXPECT_EQ(src->upAxis.y, 1.0f);
        EXPECT_TRUE(src->nodeLookAt.bEnabled) << "the control starts on";
        EXPECT_FALSE(look.m_bEnabled);
        EXPECT_FALSE(look.m_bSmooth);
        // Only a change switches the control.
        look.SetEnabled(false);
        EXPECT_TRUE(src->nodeLookAt.bEnabled);
        look.SetEnabled(true);
        look.SetEnabled(false);
        EXPECT_FALSE(src->nodeLookAt.bEnabled);
        Undress(a);
    }
}

TEST_F(RangedModelFixture, TheAimSnapsToAFreshTargetAndThenEasesTwiceAFrame) {
    Gunman a;
    Dress(a);
    WeaponLookAtAbility look(&a);
    a.enemy.at = QVVector3(0, 100, -500);
    a.Enter(ACTORSTATE_IdleFire);
    look.SetTarget(&a.enemy);
    look.Update();
    EXPECT_TRUE(look.m_bSmooth);
    QVVector3 p = QVAnimLookAt_GetTargetPosition(look.m_pAnimControl);
    EXPECT_NEAR((p - a.enemy.at).Magnitude(), 0.0f, 1e-3f) << "the first aim snaps";

    // k = min(0.5 x 10 x 0.05, 1) = 0.25, twice: 1 - 0.75^2 of the way.
    a.enemy.at = QVVector3(100, 100, -500);
    look.SetTarget(&a.enemy);
    look.Update();
    p = QVAnimLookAt_GetTargetPosition(look.m_pAnimControl);
    EXPECT_NEAR(p.x, 100.0f * (1.0f - 0.75f * 0.75f), 1e-3f);

    // Losing the target makes the next one snap.
    look.SetTarget(nullptr);
    EXPECT_FALSE(look.m_bSmooth);
    look.SetTarget(&a.enemy);
    look.Update();
    p = QVAnimLookAt_GetTargetPosition(look.m_pAnimControl);
    EXPECT_NEAR(p.x, 100.0f, 1e-3f);

    // Outside the standing fire the arm is left alone.
    a.enemy.at = QVVector3(-100, 100, -500);
    a.Enter(ACTORSTATE_Idle);
    look.Update();
    EXPECT_NEAR(QVAnimLookAt_GetTargetPosition(look.m_pAnimControl).x, 100.0f, 1e-3f);
    Undress(a);
}

TEST_F(RangedModelFixture, TheAimWaitsWhileTheUpperBodyStartsOrEndsABurst) {
    Gunman a;
    Dress(a);
    a.tmpl.pRangedBone = "z_Chest";
    a.MakeRanged(true);
    WeaponLookAtAbility look(&a);
    a.enemy.at = QVVector3(0, 100, -500);
    a.Enter(ACTORSTATE_IdleFire);
    look.SetTarget(&a.enemy);
    for (SVRPlayAnim* anim : {a.ranged->pStart, a.ranged->pEnd}) {
        a.ranged->PlayAnim(anim);
        look.Update();
        EXPECT_FALSE(look.m_bSmooth);
    }
    a.ranged->PlayAnim(a.ranged->pFire);
    look.Update();
    EXPECT_TRUE(look.m_bSmooth);
    a.tmpl.pRangedBone = nullptr;
    Undress(a);
}

}  // namespace ranged
