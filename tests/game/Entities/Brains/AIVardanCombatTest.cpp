// The sword fighter's combat: the defensive reactions and their thresholds,
// the per-frame dodge, the shield and its prop, taunts (never without taunt
// names), the sprint on the approach, resuming a fight, and the brain's path in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AIFighterFixture.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Brains/AIVardanCombat.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"

namespace vardancombat {
namespace {

using VC = AIAction_VardanCombat;

// A shield prop that records the animations it is told to play and where it is put.
struct ShieldProp : aifighter::Target {
    // Animation names in the order they were asked for, copied out of the messages, so back() is
    // the latest one. Messages of other types leave the list alone.
    std::vector<std::string> played;
    Matrix placed = Matrix::identity;
    int teleports = 0;
    void Message(QVMessage* m) override {
        if (m->eType == MSG_PlayAnimation) played.push_back(static_cast<MsgPlayAnimation*>(m)->pAnim);
    }
    void TeleportTransform(const Matrix& m) override {
        placed = m;
        teleports++;
    }
};

// A banter property that counts the lines it is asked to play.
struct Banter : Property {
    // Goes up by one for a MSG_Play and by nothing for other messages, because the comparison
    // itself is what gets added.
    int lines = 0;
    void Message(QVMessage* m) override { lines += m->eType == MSG_Play; }
};

// Fixture for one fighter, one combat record and the action under test. A test normally calls
// Make, then Start or StartInMelee, then Frame as often as it needs, and changes the fighter's
// health, state or floor flag between frames to provoke a reaction.
class AIVardanCombatTest : public AIFighterTest {
protected:
    void SetUp() override {
        AIFighterTest::SetUp();
        combat.Init();
        // The frame counts in these tests rest on this step: 20 frames make one second. The sprint
        // test sets a longer one for itself.
        gUpdateTimeDelta = 0.05f;
        fighter->m_health = 100.0f;
    }
    void TearDown() override {
        // The action was built on the fighter's brain and movement, so it goes first. The type
        // then lets go of the record, which belongs to this fixture and not to the type.
        action.reset();
        fighter->tmpl.pVardanCombat = nullptr;
        fighter->tmpl.iVardanCombatCount = 0;
        AIFighterTest::TearDown();
    }
    // Builds the action on the fighter's type, with or without the record.
    void Make(unsigned int flags, bool withRecord = true) {
        // The record and its count have to be in place before the action is built, because the
        // constructor looks the record up and draws the first taunt interval from it. Each call
        // gives a new action with no remembered target.
        combat.flags = flags;
        fighter->tmpl.pVardanCombat = withRecord ? &combat : nullptr;
        fighter->tmpl.iVardanCombatCount = withRecord ? 1 : 0;
        action = std::make_unique<VC>(&fighter->ai, fighter->move);
    }
    // Resets, sets the target and activates, as the brain's request does.
    void Start(float distance) {
        // The target is placed first so that Activate already sees the right distance. Reset does
        // not wipe lastTarget, so calling this again after a Deactivate against the same target
        // can resume the old fight instead of starting with the approach.
        Place(distance);
        action->Reset();
        action->SetParameters(target.get(), 0.0f, false, false);
        action->Activate(true);
    }
    AIAction::Status Frame() {
        // Cleared before each step, so the attack read afterwards is what this frame asked for and
        // not a leftover from an earlier one.
        fighter->ai.attack = AttackType_None;
        return action->Process();
    }
    // Into the melee band and its attack sub-state.
    void StartInMelee() {
        // A distance of 250 lies in the melee band, so a single frame takes a new action from the
        // approach into its attack. A failed ASSERT here leaves only this helper; the calling test
        // still runs on.
        Start(250.0f);
        Frame();
        ASSERT_EQ(action->GetState(), VC::STATE_MeleeAttack);
        ASSERT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
    }

    // The action keeps a pointer to this record and not a copy. A test can therefore change
    // chances, times or flags after Make and have them count from the next frame.
    VardanCombatData combat;
    std::unique_ptr<VC> action;
};

TEST_F(AIVardanCombatTest, TakesTheFirstRecordOfItsTypeAndFightsWithoutOne) {
    Make(VCF_Block);
    EXPECT_EQ(action->m_type, AIACTION_VardanCombat);
    EXPECT_EQ(action->m_pCombatData, &combat);
    EXPECT_FLOAT_EQ(combat.block.maxBlockTime, 3.0f) << "the record's defaults";
    EXPECT_FLOAT_EQ(combat.block.healthLost, 40.0f);
    EXPECT_FLOAT_EQ(action->m_health.last, 100.0f);
    // With the default record the first taunt interval is drawn when the action is built, from 10
    // up to but not including 20 seconds.
    EXPECT_GE(action->m_emoteTimerTarget, 10.0f);
    EXPECT_LT(action->m_emoteTimerTarget, 20.0f);

    // A type without the record fights as the plain attack action does.
    Make(VCF_Block, false);
    EXPECT_EQ(action->m_pCombatData, nullptr);
    StartInMelee();
    // A loss of 60 is well over the default threshold of 40, so with a record that allows blocking
    // this would raise a block.
    fighter->m_health -= 60.0f;
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
    EXPECT_EQ(fighter->ai.attack, AttackType_Melee);
}

TEST_F(AIVardanCombatTest, DamageThatAddsUpInTheWindowChoosesJumpBackThenSideStepThenBlockThenShield) {
    // A chance of 100 makes a reaction certain. A sure miss takes -1 for the jump back and the
    // side-step, while for the shield 0 is already enough.
    const struct {
        const char* name;
        unsigned int flags;
        int jumpBackChance, sideStepChance, shieldChance;
        float loss;
        int reaction;
    } cases[] = {
        {"below the threshold", VCF_Block, 10, 50, 40, 39.0f, VC::Sub_MeleeAttack},
        {"block", VCF_Block, 10, 50, 40, 40.0f, VC::Sub_Block},
        {"jump back first", VCF_JumpBack | VCF_Strafe | VCF_Block, 100, 100, 40, 40.0f, VC::Sub_JumpBack},
        {"jump back missed: side-step", VCF_JumpBack | VCF_Strafe | VCF_Block, -1, 100, 40, 40.0f, VC::Sub_Strafe},
        {"side-step missed: block", VCF_Strafe | VCF_Block, 10, -1, 40, 40.0f, VC::Sub_Block},
        {"shield", VCF_Shield, 10, 50, 100, 40.0f, VC::Sub_Shield},
        {"the shield's roll is strict", VCF_Shield, 10, 50, 0, 40.0f, VC::Sub_MeleeAttack},
        {"no reaction switched on", VCF_None, 100, 100, 100, 80.0f, VC::Sub_MeleeAttack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fighter->m_health = 100.0f;
        combat.jumpBack.enterChance = c.jumpBackChance;
        combat.sideStep.enterChance = c.sideStepChance;
        combat.Shield.enterChance = c.shieldChance;
        Make(c.flags);
        // Health is back at 100 before the action is built, so the loss of the previous case is
        // not counted here.
        StartInMelee();
        // Two hits within the window add up.
        fighter->m_health -= c.loss / 2;
        Frame();
        ASSERT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
        // A loss of 40 arrives as 20 and 20, so only the second hit reaches the threshold; 39
        // arrives as 19.5 and 19.5 and stays one short. These halves are exact in a float, which
        // lets the count below be compared with plain equality. In the last case each half is 40,
        // so either hit alone would be enough.
        fighter->m_health -= c.loss / 2;
        Frame();
        EXPECT_EQ(action->GetSubState(), c.reaction);
        EXPECT_EQ(action->m_health.lost, c.loss < 40.0f ? c.loss : 0.0f)
            << "a reaction, or none to choose, starts the count again";
    }
}

TEST_F(AIVardanCombatTest, AReactionNeedsTheActorOnTheFloorAndTheWindowOpen) {
    Make(VCF_Block);
    StartInMelee();
    fighter->body.flags = 0;  // in the air
    fighter->m_health -= 50.0f;
    // 61 frames of 0.05 s are 3.05 s, just past the window. The loss of 50 is over the threshold
    // the whole time, so it is the missing floor that holds the block back.
    for (int i = 0; i < 61; i++) Frame();  // over three seconds: the window closes
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
    EXPECT_LE(action->m_health.timer, 0.0f);
    fighter->body.flags = MOVE_OnFloor;
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack) << "the loss is old news";
    // The closed window did not clear the count: 50 and 1 make 51, over the threshold of 40, so
    // this small hit is enough.
    fighter->m_health -= 1.0f;  // a new hit opens the window with the loss still counted
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_Block);
}

TEST_F(AIVardanCombatTest, ASideStepRunsItsTimeFacingTheTarget) {
    combat.sideStep.enterChance = 100;
    // Equal limits take the chance out of the drawn time. 0.52 falls between two frame times (0.50
    // and 0.55), so rounding in the summed steps cannot shift the frame on which the step ends.
    combat.sideStep.minTime = combat.sideStep.maxTime = 0.52f;
    Make(VCF_Strafe);
    // The damage test reaches the strafe sub-state without this ability. Here the actor's own
    // side-step state is checked as well.
    fighter->tmpl.defaultAbilities2 |= AA2_SideStep;
    StartInMelee();
    fighter->m_health -= 40.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Strafe);
    EXPECT_EQ(fighter->sm.iState, ACTORSTATE_SideStep);
    EXPECT_TRUE(action->m_strafeDirection == SSA_Left || action->m_strafeDirection == SSA_Right);
    EXPECT_EQ(fighter->m_sideStepAnim, action->m_strafeDirection);
    // Starts at 1 because the frame that began the step counts too. Frame 11 starts 0.50 s after
    // it, too early to end the step; frame 12 starts at 0.55 s and ends it. The limit of 100 keeps
    // a step that never ends from hanging the test.
    int frames = 1;
    while (action->GetSubState() == VC::Sub_Strafe && frames < 100) {
        Frame();
        frames++;
    }
    // The step ends on the first frame that starts more than 0.52 s into it.
    EXPECT_EQ(frames, 12);
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
}

TEST_F(AIVardanCombatTest, TheShieldHoldsItsTimeThenComesDownWithItsProp) {
    combat.Shield.enterChance = 100;
    combat.Shield.fMinTime = combat.Shield.fMaxTime = 1.0f;
    Make(VCF_Shield);
    ShieldProp prop;
    action->m_pShield = &prop;
    StartInMelee();
    EXPECT_NE(prop.gameEntityFlags & GEFLAG_DisableDraw, 0u) << "hidden while no shield is up";
    fighter->m_health -= 40.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Shield);
    EXPECT_TRUE(fighter->m_bVardanCombat_ShieldActive);
    EXPECT_EQ(prop.gameEntityFlags & GEFLAG_DisableDraw, 0u);
    ASSERT_FALSE(prop.played.empty());
    EXPECT_EQ(prop.played.back(), "ScaleUp");
    // The prop rides on the actor: up 120, forward 50, left 20.
    EXPECT_FLOAT_EQ(prop.placed.Translation3().x, -20.0f);
    EXPECT_FLOAT_EQ(prop.placed.Translation3().y, 120.0f);
    // The actor faces along -z, so 50 forward comes out as -50 here, and its left is -x.
    EXPECT_FLOAT_EQ(prop.placed.Translation3().z, -50.0f);
    int frames = 1;
    while (action->GetSubState() == VC::Sub_Shield && frames < 100) {
        Frame();
        frames++;
    }
    // One second is 20 frames; the few frames allowed above that cover the entering frame and
    // rounding in the timer.
    EXPECT_GE(frames, 20) << "a second of shield";
    EXPECT_LE(frames, 23);
    EXPECT_FALSE(fighter->m_bVardanCombat_ShieldActive);
    EXPECT_EQ(prop.played.back(), "ScaleDown");

    // A target beyond the shield's reach drops it at once.
    combat.Shield.maxDistance = 280.0f;
    // The first shield started the count again, so a full 40 has to be lost once more to raise the
    // second. That leaves the fighter at 20 health.
    fighter->m_health -= 40.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Shield);
    // The shield went up at 250, inside its reach of 280, and 290 is just outside it. Its second
    // is far from over, so the distance brings it down and not the timer.
    Place(290.0f);
    Frame();
    Frame();
    EXPECT_NE(action->GetSubState(), VC::Sub_Shield);
    EXPECT_FALSE(fighter->m_bVardanCombat_ShieldActive);
}

TEST_F(AIVardanCombatTest, TheShieldComesDownWhenTheActionCannotRunOrStops) {
    combat.Shield.enterChance = 100;
    // Ten seconds is far longer than the few frames run here, so a shield found down was lowered
    // by the stop being tested and not by its own timer.
    combat.Shield.fMinTime = combat.Shield.fMaxTime = 10.0f;
    Make(VCF_Shield);
    // The lambdas capture nothing, so they convert to plain function pointers and take the action
    // and the fighter as arguments. The flinch and the health case put the fighter back as it was,
    // which lets the next round start from a fighter that can fight.
    const struct {
        const char* name;
        void (*stop)(VC*, aifighter::Fighter*);
    } ways[] = {
        {"a flinch", [](VC* a, aifighter::Fighter* f) {
             f->sm.iState = ACTORSTATE_Flinch;
             a->Process();
             f->sm.iState = ACTORSTATE_Idle;
         }},
        {"no health left", [](VC* a, aifighter::Fighter* f) {
             const float h = f->m_health;
             f->m_health = 0.0f;
             a->Process();
             f->m_health = h;
         }},
        {"ridden as a mount", [](VC* a, aifighter::Fighter*) { a->UpdateShield(); }},
        {"deactivated", [](VC* a, aifighter::Fighter*) { a->Deactivate(); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        // Set before the restart, so the health lost in the round before is neither carried over
        // nor counted.
        fighter->m_health = 100.0f;
        StartInMelee();
        fighter->m_health -= 40.0f;
        Frame();
        ASSERT_EQ(action->GetSubState(), VC::Sub_Shield);
        ASSERT_TRUE(fighter->m_bVardanCombat_ShieldActive);
        w.stop(action.get(), fighter.get());
        EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
        EXPECT_FALSE(fighter->m_bVardanCombat_ShieldActive);
    }
}

TEST_F(AIVardanCombatTest, AFightResumesAgainstTheSameTargetButNeverInAShield) {
    combat.sideStep.enterChance = 100;
    combat.sideStep.minTime = combat.sideStep.maxTime = 5.0f;
    combat.Shield.enterChance = 100;
    combat.Shield.fMinTime = combat.Shield.fMaxTime = 10.0f;
    Make(VCF_Strafe);
    StartInMelee();
    fighter->m_health -= 40.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Strafe);
    action->Deactivate();
    // Deactivate remembers where the fight stood, and the next Activate compares its target with
    // the remembered one.
    EXPECT_EQ(action->lastTarget.state, VC::STATE_MeleeAttack);
    EXPECT_EQ(action->lastTarget.subState, VC::Sub_Strafe);

    // The same target: melee and the side-step go on, even from far away.
    Start(1000.0f);
    EXPECT_EQ(action->m_status, AIAction::Active);
    EXPECT_EQ(action->GetState(), VC::STATE_MeleeAttack);
    EXPECT_EQ(action->GetSubState(), VC::Sub_Strafe);

    // Another target starts from the approach.
    action->Deactivate();
    aifighter::Target other;
    // As far away as the resumed target was, so the new target is the one thing that can explain
    // the different starting state.
    other.m.SetTranslation(QVVector3(0, 0, -1000));
    action->Reset();
    action->SetParameters(&other, 0.0f, false, false);
    action->Activate(true);
    EXPECT_EQ(action->GetState(), VC::STATE_MoveToTarget);

    // A shield is not picked up again.
    Make(VCF_Shield);
    StartInMelee();
    fighter->m_health -= 40.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Shield);
    action->Deactivate();
    // The shield is remembered like any other sub-state; it is the next Activate that declines to
    // restore it.
    EXPECT_EQ(action->lastTarget.subState, VC::Sub_Shield);
    Start(250.0f);
    // No frame has run since Activate, so melee was resumed and not reached by the approach. Just
    // the shield was exchanged for the plain attack.
    EXPECT_EQ(action->GetState(), VC::STATE_MeleeAttack);
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
    EXPECT_FALSE(fighter->m_bVardanCombat_ShieldActive);
}

TEST_F(AIVardanCombatTest, AJumpDodgeLeapsAheadAndItsTimerSpacesTheNext) {
    // A sure miss while the fight gets into melee, so that the first dodge comes on the frame the
    // test chooses.
    combat.jumpDodge.enterChance = -1;
    combat.jumpDodge.reEnterTime = 1.0f;
    Make(VCF_JumpDodge);
    StartInMelee();
    combat.jumpDodge.enterChance = 1000;  // every frame
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_JumpDodge);
    const QVVector3 jump = fighter->ai.vJumpPos;
    EXPECT_NEAR(jump.Magnitude(), 500.0f, 0.5f);
    // The leap's direction is random within the half circle ahead, so the test checks its length
    // and its side but no exact point.
    EXPECT_GE(jump.Dot(fighter->GetFacing()), 0.0f) << "never backwards";
    EXPECT_EQ(fighter->ai.attack, AttackType_Jump);
    EXPECT_EQ(fighter->m_iRotateTypeOverride, 4);
    EXPECT_FLOAT_EQ(fighter->ai.fMoveMagnitude, 1.0f);
    // Landed from the jump: back to the attack.
    fighter->sm.iState = ACTORSTATE_Jump;
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
    // Leaving the dodge clears the jump position, so no old leap is left in the brain.
    EXPECT_EQ(fighter->ai.vJumpPos.MagSquared(), 0.0f);
    fighter->sm.iState = ACTORSTATE_Idle;
    int frames = 0;
    // The chance still wins on every frame, so the re-enter time alone delays the next dodge: 1 s
    // at 0.05 s a frame is 20 frames, give or take one.
    while (action->GetSubState() != VC::Sub_JumpDodge && frames < 100) {
        Frame();
        frames++;
    }
    EXPECT_GE(frames, 19) << "the jump timer holds the next dodge off for a second";
    EXPECT_LE(frames, 21);

    // Not in the air.
    Make(VCF_JumpDodge);
    fighter->body.flags = 0;
    // The chance is still 1000 and a new action would dodge almost at once, so five frames are
    // enough to show that the missing floor prevents it.
    Start(250.0f);
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
}

TEST_F(AIVardanCombatTest, LightningIsCastAtANearTargetUntilTheActorCastsItOrTimeRunsOut) {
    combat.lightning.enterChance = -1;
    combat.lightning.maxDistance = 700.0f;
    Make(VCF_Lightning);
    MorrakLightningPower power(fighter.get());
    fighter->pMorrakLightningPower = &power;
    StartInMelee();
    combat.lightning.enterChance = 1000;  // every frame
    // The chance is certain and the target is near, so the recharge time is the one condition that
    // fails on this frame.
    power.m_rechargeTime = 1.0f;
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack) << "not while the power recharges";
    power.m_rechargeTime = 0.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Lightning);
    EXPECT_EQ(fighter->ai.attack, AttackType_Lightning);
    // The actor starts casting: the press ends.
    fighter->sm.iState = ACTORSTATE_MorrakLightning;
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
    EXPECT_EQ(fighter->ai.attack, AttackType_None);
    // It never casts: the press gives up after 1.5 s.
    fighter->sm.iState = ACTORSTATE_Idle;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Lightning);
    // The frame that began the press is counted. 1.5 s are 30 more frames, so the press ends at 31
    // or a frame or two later.
    int frames = 1;
    while (action->GetSubState() == VC::Sub_Lightning && frames < 100) {
        Frame();
        frames++;
    }
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 33);
    // Beyond its reach none is cast.
    combat.lightning.enterChance = -1;
    Place(290.0f);
    combat.lightning.maxDistance = 280.0f;
    combat.lightning.enterChance = 1000;
    // The power is ready and the chance certain, so the target at 290, past the reach of 280, is
    // what stops the cast.
    for (int i = 0; i < 5; i++) Frame();
    EXPECT_NE(action->GetSubState(), VC::Sub_Lightning);
    // The power is a local of this test, so the fighter must let go of it before it is destroyed,
    // ahead of TearDown.
    fighter->pMorrakLightningPower = nullptr;
}

TEST_F(AIVardanCombatTest, TauntsOnlyWithNamesAtADistantTargetAndDrawsANewInterval) {
    static const char* names[] = {"taunt"};
    // Equal limits fix the interval at one second. They are set before Make because the action
    // draws its first interval while it is being built.
    combat.emote.minTime = combat.emote.maxTime = 1.0f;
    combat.emote.distance = 800.0f;
    const struct {
        const char* name;
        int count;
        float distance;
        bool taunts;
    } cases[] = {
        {"a distant target", 1, 900.0f, true},
        {"exactly at the distance", 1, 800.0f, true},
        {"a nearer target", 1, 799.0f, false},
        {"no names", 0, 900.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        combat.emote.pName = c.count ? names : nullptr;
        combat.emote.emoteCount = c.count;
        Make(VCF_Emote);
        Start(c.distance);
        bool taunted = false;
        // 30 frames are 1.5 s, enough for the one-second interval to run out, so a case without a
        // taunt was refused and not merely cut short.
        for (int i = 0; i < 30 && !taunted; i++) {
            Frame();
            taunted = action->GetSubState() == VC::Sub_Emote;
            if (taunted) {
                // A taunt takes the action out of the approach into the melee state, even with the
                // target still 900 away.
                EXPECT_EQ(action->GetState(), VC::STATE_MeleeAttack);
            }
        }
        EXPECT_EQ(taunted, c.taunts);
        if (c.taunts) {
            EXPECT_EQ(action->m_emoteTimer, 0.0f);
            EXPECT_EQ(fighter->fEmoteDuration, 1.0f) << "the taunt was played on the actor";
        }
    }
    combat.emote.pName = nullptr;
    combat.emote.emoteCount = 0;
}

TEST_F(AIVardanCombatTest, SprintsOnlyOnTheApproachToADistantTargetThenCoolsDown) {
    // A quarter of a second is exact in binary, so four steps sum to exactly 1 s and eight to 2 s.
    // That is what allows the pattern below to be compared frame by frame.
    gUpdateTimeDelta = 0.25f;
    combat.sprint.enterChance = 100;
    combat.sprint.maxTime = 1.0f;
    combat.sprint.coolDownTime = 2.0f;
    combat.sprint.minDistance = 500.0f;
    Make(VCF_Sprint);
    // The target stays at 2000 ahead; the fighter's own position does not change.
    Start(2000.0f);
    std::string sprinting;
    for (int i = 0; i < 16; i++) {
        Frame();
        sprinting += fighter->move->m_bSprint ? 'S' : '.';
    }
    // Rolled on the first frame, held for a second (four frames), then two
    // seconds of cool-down before the next.
    EXPECT_EQ(sprinting, ".SSSS........SSS");
    EXPECT_EQ(action->GetState(), VC::STATE_MoveToTarget);

    // Within the minimum distance it never sprints.
    Make(VCF_Sprint);
    Start(450.0f);
    for (int i = 0; i < 8; i++) {
        Frame();
        EXPECT_FALSE(fighter->move->m_bSprint) << i;
    }
    // A sprint ends with the approach.
    Make(VCF_Sprint);
    Start(2000.0f);
    // The first frame makes the roll and the sprint shows from the second, as in the pattern
    // above.
    Frame();
    Frame();
    ASSERT_TRUE(fighter->move->m_bSprint);
    Place(250.0f);
    Frame();
    Frame();
    EXPECT_EQ(action->GetState(), VC::STATE_MeleeAttack);
    EXPECT_FALSE(fighter->move->m_bSprint);
}

TEST_F(AIVardanCombatTest, AgainstAnUnhittableTargetAnAreaAttackSendsItRunningToTheSide) {
    Make(VCF_None);
    StartInMelee();
    // Takes away what the target can be hit by, so the fighter's own attack is pointless. Being
    // hit by an area attack from that same target is then what sends it running.
    target->allowed = 0;
    fighter->ai.attacker.hAttacker = target.get();
    fighter->ai.attacker.bAreaEffect = true;
    Frame();
    EXPECT_EQ(action->GetState(), VC::STATE_MeleeAttack);
    EXPECT_EQ(action->GetSubState(), VC::Sub_AvoidAttack);
    // The run goes 1000 to one side of the attacker.
    const QVVector3 dest = fighter->move->GetMovePos();
    // Either side will do, hence the absolute value. The attacker stands straight ahead along -z,
    // so a run to the side leaves z at 0.
    EXPECT_NEAR(std::fabs(dest.x), 1000.0f, 1.0f);
    EXPECT_NEAR(dest.z, 0.0f, 1.0f);
    // The attacker gone: back to the attack.
    fighter->ai.attacker.hAttacker = nullptr;
    Frame();
    EXPECT_EQ(action->GetSubState(), VC::Sub_MeleeAttack);
}

TEST_F(AIVardanCombatTest, BanterPlaysALineEachIntervalFromItsProperty) {
    combat.banter.minTime = combat.banter.maxTime = 1.0f;
    Make(VCF_Banter);
    EXPECT_EQ(action->m_pBanter, nullptr) << "the actor has no such property";
    Banter banter;
    // The constructor found no property on the actor, so the counting one is put in by hand
    // afterwards.
    action->m_pBanter = &banter;
    Start(250.0f);
    // Lines fall due after about 1 s and 2 s; the extra quarter second keeps the second one clear
    // of rounding and stays well short of a third.
    for (int i = 0; i < 45; i++) Frame();  // two and a quarter seconds
    EXPECT_EQ(banter.lines, 2);
    // Switched off, the type stays quiet.
    combat.flags = VCF_None;
    // The same stretch of time would have brought two more lines. The flag was changed in the
    // record alone, so the action must read it as it runs.
    for (int i = 0; i < 45; i++) Frame();
    EXPECT_EQ(banter.lines, 2);
}

TEST_F(AIVardanCombatTest, TheBrainStartsTheFightFromItsExtraActionAndLowersTheShieldWhileRidden) {
    combat.Shield.enterChance = 100;
    combat.Shield.fMinTime = combat.Shield.fMaxTime = 10.0f;
    Make(VCF_Shield);
    fighter->ai.pAction_Extra = action.get();
    Place(250.0f);
    // This one call does the work of Start: it sets the target and the time, makes the extra
    // action the current one and activates it.
    fighter->ai.VardanAttack(target.get(), 2.0f, false);
    EXPECT_EQ(fighter->ai.pCurrentAction, action.get());
    EXPECT_EQ(fighter->ai.GetTarget(), target.get());
    EXPECT_EQ(action->m_fTime, 2.0f);
    EXPECT_EQ(action->m_status, AIAction::Active);
    Frame();
    fighter->m_health -= 40.0f;
    Frame();
    ASSERT_EQ(action->GetSubState(), VC::Sub_Shield);
    // Ridden, the brain takes this path and the action's Process is not called by the test, so the
    // shield has to come down from here.
    fighter->ai.UpdateWhileMounted();
    EXPECT_FALSE(fighter->m_bVardanCombat_ShieldActive);
    // The brain only borrows the action. Both pointers are cleared before TearDown destroys it, so
    // none is left pointing at a dead action.
    fighter->ai.pAction_Extra = nullptr;
    fighter->ai.pCurrentAction = nullptr;
}

}  // namespace
}  // namespace vardancombat
