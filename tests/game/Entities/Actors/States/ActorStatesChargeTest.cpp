// The shield's side toward its attacker and its end, the rolling robot's
// ordinary charge through its four animations, and the super charge's
// animation, its damage past 20 s and its speed lines.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "qv/math/QVRand.h"
#include "support/game/StateTestActor.h"
#include "support/game/ScorchTrailNodes.h"

namespace {

// Gives the shield and charge states what they read from an actor: named animations in the
// descriptor and ability objects reached through pointers. The tests enter a state, end animations
// with FinishAnim and write sm.fTimeInState by hand, so that one Update can stand for seconds of
// play.
struct ChargeActor : public StateTestActor {
    ShieldAnims shieldAnims{};
    BastionMekkanAbility bastion{this, 0.25f};
    ChargeActor()
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Front", 20}, {"Back", 20}, {"Start", 10}, {"Roll", 40, {}, 1},
                                    {"Impact", 10}, {"End", 10}, {"Super", 60, {}, 1}}) {
        desc.anims.pIdle = anims.Find("Idle");
        shieldAnims.pFrontStart = anims.Find("Front");
        shieldAnims.pBackStart = anims.Find("Back");
        desc.m_pShieldAnims = &shieldAnims;
        desc.anims.pChargeStart = anims.Find("Start");
        desc.anims.pCharge = anims.Find("Roll");
        desc.anims.pChargeImpact = anims.Find("Impact");
        desc.anims.pChargeEnd = anims.Find("End");
        bastion.pSuperChargeAnim = anims.Find("Super");
        pBastionMekkanAbility = &bastion;
    }
    // The descriptor and ability pointers are emptied before the members they point at, and then
    // the base, are destroyed. pShieldAbility points at a test's local declared after the actor,
    // which is already gone by now.
    ~ChargeActor() override {
        desc.m_pShieldAnims = nullptr;
        pBastionMekkanAbility = nullptr;
        pShieldAbility = nullptr;
    }
    const char* PlayingName() { return Playing() ? Playing()->pName : "none"; }
};

}  // namespace

TEST(ActorChargeStates, ShieldRaisesTowardItsAttackerUntilTheAttackerIsGone) {
    struct Case {
        const char* what;
        QVVector3 attacker;  // the actor stands at the origin facing -z
        // The side depends on where the attacker lies along the facing, -z: (0, 0, -300) is 300
        // ahead and (20, 0, 300) is 300 behind. (300, 0, 0) is neither, at exactly 0, and that
        // counts as the front.
        const char* anim;
    } const cases[] = {
        {"in front", QVVector3(0, 0, -300), "Front"},
        {"exactly beside", QVVector3(300, 0, 0), "Front"},
        {"behind", QVVector3(20, 0, 300), "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChargeActor a;
        ChargeActor attacker;
        attacker.m.SetTranslation(c.attacker);
        ShieldAbility shield(&a);
        shield.m_hAttacker = &attacker;
        a.pShieldAbility = &shield;
        a.Enter(ACTORSTATE_Shield);
        EXPECT_STREQ(a.PlayingName(), c.anim);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Shield) << "held while the attacker exists";
        // An emptied handle stands for an attacker that has gone. The shield drops on the very
        // next update, without waiting for its animation to end.
        shield.m_hAttacker = nullptr;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    }
    ChargeActor a;
    ShieldAbility shield(&a);
    a.pShieldAbility = &shield;
    a.Enter(ACTORSTATE_Shield);
    EXPECT_STREQ(a.PlayingName(), "none") << "no attacker: nothing raised";
}

TEST(ActorChargeStates, OrdinaryChargeStartsRollsAndEndsAfterTwoSeconds) {
    ChargeActor a;
    a.Enter(ACTORSTATE_Charge);
    EXPECT_STREQ(a.PlayingName(), "Start");
    EXPECT_TRUE(a.body.flags & 0x800);
    a.FinishAnim();
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "Roll");
    EXPECT_FLOAT_EQ(a.m_attacked, 2.0f);
    // The state has to see the time just as written here. The limit is a strict comparison, so the
    // roll goes on at 2.0 and ends at 2.05.
    a.sm.fTimeInState = 2.0f;
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "Roll") << "2 s is not past 2 s";
    a.sm.fTimeInState = 2.05f;
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "End");
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Charge) << "the end plays out";
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_FALSE(a.body.flags & 0x800);
}

TEST(ActorChargeStates, OrdinaryChargeIntoAWallPlaysTheImpact) {
    ChargeActor a;
    a.Enter(ACTORSTATE_Charge);
    a.FinishAnim();
    a.sm.Update();
    a.body.flags |= 0x8;  // against a wall
    // Half a second is well short of the 2 s limit, so only the wall can end the roll. The impact
    // then leads to Idle directly, without the End animation.
    a.sm.fTimeInState = 0.5f;
    a.sm.Update();
    EXPECT_STREQ(a.PlayingName(), "Impact");
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST(ActorChargeStates, SuperChargeHurtsEveryFramePastTwentySecondsAndDiesAtZero) {
    ScorchTrailPool scorch;
    scorch.Init();
    ChargeActor a;
    // Past 20 s each update takes collisionDamage, 10, off the health: 25 becomes 15, then 5, and
    // the third hit uses up the rest and brings on Death in the same update.
    a.tmpl.maxHealth = 25.0f;
    a.m_health = 25.0f;
    a.Enter(ACTORSTATE_RQTumbleRush);  // a fresh ride: its entry resets the ball
    a.bastion.bSuperCharge = true;     // charged by the rider's shaking
    a.Enter(ACTORSTATE_Charge);
    EXPECT_STREQ(a.PlayingName(), "Super");
    EXPECT_FLOAT_EQ(a.bastion.collisionDamage, 10.0f) << "a robot without a player rider";

    // Three speed lines a frame, seven draws from the view seed each, after
    // the width of the riderless ball's scorch-trail node (when it got a trail).
    const int nodes = ScorchTrailNodes();
    int seed = gViewSeed, expected = seed;
    a.sm.fTimeInState = 20.0f;
    a.sm.Update();
    // The nodes gained during the update tell how many widths were drawn: with one new node the
    // seed must have advanced 21 + 1 = 22 times. Only the number of draws matters, so the drawn
    // values are dropped.
    const int ballDraws = ScorchTrailNodes() - nodes;
    for (int i = 0; i < 21 + ballDraws; i++) QVRand_Float(&expected, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(a.m_health, 25.0f) << "not yet past 20 s";
    EXPECT_EQ(gViewSeed, expected);
    a.sm.fTimeInState = 20.05f;
    a.sm.Update();
    EXPECT_FLOAT_EQ(a.m_health, 15.0f);
    a.sm.Update();
    EXPECT_FLOAT_EQ(a.m_health, 5.0f);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Charge);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Death);
    EXPECT_FALSE(a.bastion.bSuperCharge) << "the exit ends the super charge";
    scorch.Deinit();
}
