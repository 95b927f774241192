// The AI attack action: the strict melee band and the press it gives, the
// ranged band with its slack, and the time limit that ranged fire does not use.
#include <gtest/gtest.h>

#include "AIFighterFixture.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "support/game/TestTeamManager.h"

namespace attack {
namespace {

class AIAttackActionTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        action = std::make_unique<AIAction_Attack>(&fighter->ai, fighter->move);
    }
    void TearDown() override {
        action.reset();
        AIFighterTest::TearDown();
    }
    // Resets, sets the target and the limit and activates, as the brain does.
    void Start(float distance, float time = 0.0f) {
        Place(distance);
        action->Reset();
        action->SetParameters(target.get(), time, false, false);
        action->Activate(true);
    }
    // One frame of the brain as the action sees it: the press cleared, then the action.
    AIAction::Status Frame() {
        fighter->ai.attack = AttackType_None;
        return action->Process();
    }

    std::unique_ptr<AIAction_Attack> action;
};

TEST_F(AIAttackActionTest, OnlyATargetStrictlyInsideTheMeleeBandStartsMeleeInProcess) {
    // Defaults: the band is (200, 300); the switch presses melee in the same frame.
    const struct {
        float distance;
        bool melee;
    } cases[] = {{150, false}, {200, false}, {201, true}, {250, true}, {299, true}, {300, false}, {400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        Start(c.distance);
        ASSERT_EQ(action->GetState(), AIAction_Attack::STATE_MoveToTarget);
        EXPECT_EQ(Frame(), AIAction::Active);
        EXPECT_EQ(fighter->ai.attack, c.melee ? AttackType_Melee : AttackType_None);
        if (c.melee) {
            EXPECT_EQ(action->GetState(), AIAction_Attack::STATE_MeleeAttack);
            EXPECT_EQ(action->m_requestedState, -1);
        }
    }
}

TEST_F(AIAttackActionTest, MeleePressesOnlyWhileTheTargetKeepsItsMeleeBit) {
    const struct {
        unsigned int allowed;
        AttackType press;
        int state;
    } cases[] = {
        {AttackType_All, AttackType_Melee, AIAction_Attack::STATE_MeleeAttack},
        {AttackType_Melee, AttackType_Melee, AIAction_Attack::STATE_MeleeAttack},
        // Ranged only: no press, the fight goes on.
        {AttackType_Shoot, AttackType_None, AIAction_Attack::STATE_MeleeAttack},
        // Nothing allowed: it retreats, and with no team mate closes in again.
        {0, AttackType_None, AIAction_Attack::STATE_MoveToTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allowed);
        target->allowed = c.allowed;
        Start(250.0f);
        Frame();
        EXPECT_EQ(fighter->ai.attack, c.press);
        EXPECT_EQ(action->GetState(), c.state);
        // The press is held frame after frame.
        Frame();
        if (c.state == AIAction_Attack::STATE_MeleeAttack) {
            EXPECT_EQ(fighter->ai.attack, c.press);
        }
    }
}

TEST_F(AIAttackActionTest, RangedFireStartsWithinHalfTheRangeAndStopsOnlyBeyondTheSlack) {
    fighter->Arm();
    const struct {
        float start;
        int first;
    } starts[] = {{2500.0f, AIAction_Attack::STATE_RangedAttack}, {2501.0f, AIAction_Attack::STATE_MoveToTarget}};
    for (const auto& s : starts) {
        Start(s.start);
        EXPECT_EQ(action->GetState(), s.first) << s.start;
    }
    Start(1000.0f);
    ASSERT_EQ(action->GetState(), AIAction_Attack::STATE_RangedAttack);
    for (float d : {2500.0f, 2524.0f, 2525.0f}) {
        Place(d);
        Frame();
        EXPECT_EQ(action->GetState(), AIAction_Attack::STATE_RangedAttack) << d;
    }
    Place(2526.0f);
    Frame();
    EXPECT_EQ(action->GetState(), AIAction_Attack::STATE_MoveToTarget);
}

TEST_F(AIAttackActionTest, TheTimeLimitCountsApproachAndMeleeButNotRangedFire) {
    gUpdateTimeDelta = 0.25f;
    fighter->Arm();
    Start(1000.0f, 3.0f);
    ASSERT_EQ(action->GetState(), AIAction_Attack::STATE_RangedAttack);
    for (int i = 0; i < 8; i++) ASSERT_EQ(Frame(), AIAction::Active) << "two seconds of fire";
    EXPECT_EQ(action->m_fTime, 3.0f);
    // Into the melee band: the frame that leaves the fire is not counted; then
    // twelve frames of a quarter second use the three seconds.
    Place(250.0f);
    for (int i = 0; i < 12; i++) ASSERT_EQ(Frame(), AIAction::Active) << i;
    EXPECT_EQ(action->GetState(), AIAction_Attack::STATE_MeleeAttack);
    EXPECT_EQ(Frame(), AIAction::Finished);
    EXPECT_EQ(action->m_fTime, 0.0f);
}

TEST_F(AIAttackActionTest, ARetreatHoldsTheTimeLimitOffUntilTheFrameAfterIt) {
    // A team mate to run to, so the retreat lasts.
    aifighter::Target mate;
    TestTeamManager teams("team\n{\nname = Enemy\n}\n");
    ASSERT_EQ(teams.Add("Enemy", fighter.get()), 0);
    ASSERT_EQ(teams.Add("Enemy", &mate), 1);
    gUpdateTimeDelta = 0.25f;
    target->allowed = 0;  // nothing to attack: it retreats
    Start(250.0f, 0.5f);
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(Frame(), AIAction::Active) << i;
        ASSERT_EQ(action->GetState(), AIAction_Attack::STATE_Retreat) << i;
    }
    target->allowed = AttackType_All;
    EXPECT_EQ(Frame(), AIAction::Active) << "the frame that leaves the retreat";
    EXPECT_EQ(action->GetState(), AIAction_Attack::STATE_MeleeAttack);
    EXPECT_EQ(Frame(), AIAction::Finished);
}

// A fighter without a force meter that ran to a team mate because its target
// could not be attacked goes back to the fight once it can be, wherever the
// target stands, and its time limit then ends the attack.
TEST_F(AIAttackActionTest, AFighterWithoutForceReturnsFromARetreatOnceTheTargetCanBeAttacked) {
    aifighter::Target mate;
    TestTeamManager teams("team\n{\nname = Enemy\n}\n");
    ASSERT_EQ(teams.Add("Enemy", fighter.get()), 0);
    ASSERT_EQ(teams.Add("Enemy", &mate), 1);
    mate.m.SetTranslation(QVVector3(0, 0, 600));
    gUpdateTimeDelta = 0.25f;
    target->allowed = 0;  // blocking, say: nothing to attack
    Start(1000.0f, 0.5f);
    ASSERT_EQ(Frame(), AIAction::Active);
    ASSERT_EQ(action->GetState(), AIAction_Attack::STATE_Retreat);
    for (int i = 0; i < 4; i++) ASSERT_EQ(Frame(), AIAction::Active) << "the limit waits for the retreat";
    target->allowed = AttackType_All;
    EXPECT_EQ(Frame(), AIAction::Active);
    EXPECT_EQ(action->GetState(), AIAction_Attack::STATE_MoveToTarget) << "back to the fight, outside the melee band";
    EXPECT_EQ(Frame(), AIAction::Finished) << "the limit held off by the retreat ends the attack";
}

TEST_F(AIAttackActionTest, OnlyABossHitsAreDodgedAtOnceForAreaHitsOrOnceTheDamageAddsUp) {
    fighter->tmpl.defaultAbilities |= AA_Strafe;
    fighter->m_health = 100.0f;
    const struct {
        bool boss, area;
        float loss;    // health lost before the first frame
        int dodgedOn;  // frame of the dodge (0 to 2), -1 for none
        bool diveRoll;
    } cases[] = {
        {false, true, 40, -1, false},  // a plain attacker is never dodged
        {true, true, 0, 0, false},     // a boss's area hit at once, no roll
        {true, false, 30, 0, true},    // the threshold at once: a dive roll
        // Below it the reference stays where it was, so the loss counts again
        // each frame until it adds up.
        {true, false, 10, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loss);
        fighter->m_health = 100.0f;
        target->boss = c.boss;
        Place(1000.0f);
        action->Reset();
        action->SetParameters(target.get(), 0.0f, true, false);  // holds its ground: ranged fire
        action->Activate(true);
        ASSERT_EQ(action->GetState(), AIAction_Attack::STATE_RangedAttack);
        fighter->ai.fMoveMagnitude = 0.0f;
        fighter->move->m_bDiveRolling = false;
        fighter->m_health -= c.loss;
        int dodged = -1;
        for (int frame = 0; frame < 3 && dodged < 0; frame++) {
            fighter->ai.attacker.hAttacker = target.get();
            fighter->ai.attacker.bAreaEffect = c.area;
            Frame();
            if (action->GetState() == AIAction_Attack::STATE_Avoid) dodged = frame;
        }
        EXPECT_EQ(dodged, c.dodgedOn);
        EXPECT_EQ(fighter->move->m_bDiveRolling, c.diveRoll);
        EXPECT_EQ(fighter->ai.fMoveMagnitude, c.diveRoll ? 1.0f : 0.0f);
    }
}

TEST_F(AIAttackActionTest, ATargetThatIsGoneHeldOrDeadEndsTheAction) {
    Start(250.0f);
    target->sm.iState = ACTORSTATE_Dead;
    EXPECT_EQ(Frame(), AIAction::Finished);
    EXPECT_EQ(fighter->ai.GetTarget(), nullptr) << "a dead target is let go";
    Start(250.0f);
    target->sm.iState = ACTORSTATE_ForceControlled;
    EXPECT_EQ(Frame(), AIAction::Failed);
}

}  // namespace
}  // namespace attack
