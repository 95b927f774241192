// The animated and visual property kinds driven on entities loaded from ini:
// the animation player's states, draws and pause; the electricity effect's
// chained arcs and electrocution; the jet flame's fade; footstep effects.
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/PropertyKinds/HackImage.h"
#include "game/Properties/PropertyReflect_ConsoleHack.h"
#include "game/Entities/PropertyKinds/Property_AnimPlayer.h"
#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"
#include "game/Entities/PropertyKinds/Property_FootStepFX.h"
#include "game/Entities/PropertyKinds/Property_JetFlame.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Properties.h"
#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "support/game/TestAnimSet.h"

namespace animatedprops {
namespace {

// Every entity passed to Player shares the one animator here, so the tests read what a player did
// through Script(). A test that drives two entities in turn sees the same animation state for
// both.
class AnimatedPropertyTest : public EntityTest {
protected:
    PropertySystem* system = nullptr;
    GameMessageStrings* strings = nullptr;
    ScriptManager* manager = nullptr;
    GameScript* game = nullptr;
    TestAnimSet anims{{"idle", 30}, {"wave", 30}, {"rest", 30}};
    Animator animator;

    void SetUp() override {
        // The property, message and script systems are in place before EntityTest::SetUp, and
        // TearDown takes them away only after EntityTest::TearDown, so they outlast the entities
        // of the fixture.
        system = new PropertySystem;
        strings = new GameMessageStrings;
        manager = new ScriptManager;
        manager->Init();
        game = new GameScript;
        game->Init();
        EntityTest::SetUp();
        gUpdateTimeDelta = 1.0f / 60.0f;
        bGamePaused = false;
        animator.Init(anims.Script(), nullptr);
    }
    void TearDown() override {
        EntityTest::TearDown();
        game->Deinit();
        delete game;
        manager->Deinit();
        delete manager;
        delete strings;
        delete system;
    }
    // The entity's anim player, resolved over the test's animator.
    Property_AnimPlayer* Player(GameEntity* e) {
        e->pAnimator = &animator;
        auto* p = dynamic_cast<Property_AnimPlayer*>(e->FindProperty("Player"));
        // Clearing the flag makes Resolve do its work again, now that the entity has an animator
        // to resolve against.
        p->m_bIsResolved = false;
        p->Resolve();
        return p;
    }
    QVAnimScript* Script() { return anims.Script(); }
    // Marks the current play as ended by hand. Nothing in these tests advances the animation
    // itself, so a play lasts until this is called.
    void Finish() { Script()->currAnim.flags |= QVAnimScript_AnimInfo::AF_Finished; }
};

TEST_F(AnimatedPropertyTest, AStatePlaysItsCountThenWaitsThenTakesItsTransition) {
    Load(R"([Box]
*PropertyReflect_AnimPlayer = ppProperty
{
    pName = Player
    fPhaseMin = 0.25
    fPhaseMax = 0.25
    AnimPlayer_State
    {
        pAnimName = wave
        iPlayCount = 3
        fDelayTime = 0.5
        AnimPlayer_Transition
        {
            pToState = Resting
        }
    }
    AnimPlayer_State
    {
        pStateName = Resting
        pAnimName = rest
        bStopAtEnd = 1
    }
}
)");
    GameEntity* e = Entity(Type("Box"));
    Property_AnimPlayer* p = Player(e);
    ASSERT_EQ(p->m_pCurrentState, &p->Record()->pStates[0]);
    EXPECT_EQ(Script()->currAnim.pQVAnim, anims.Find("wave"));
    // Equal fPhaseMin and fPhaseMax leave the random start phase only one value, which makes it
    // testable.
    EXPECT_FLOAT_EQ(p->m_fLastAnimationPosition, 0.25f) << "the drawn start phase";
    // The counter runs 3, 2, 1 and drops only on an Update that follows Finish. The first Update
    // of the next pass also shows that the finished mark does not carry over into the new play.
    for (int play = 3; play >= 1; play--) {
        EXPECT_EQ(p->m_iCycleCounter, play);
        p->Update();
        EXPECT_EQ(p->m_iCycleCounter, play) << "nothing counts before the play ends";
        Finish();
        p->Update();
    }
    EXPECT_EQ(p->m_iCycleCounter, 0);
    // The delay of 0.5 s is 30 frames of 1/60 s. After 29 updates it is still running; three more
    // make 32, which passes the end with room for rounding in the summed frame times.
    for (int i = 0; i < 29; i++) p->Update();
    EXPECT_EQ(p->m_pCurrentState, &p->Record()->pStates[0]) << "the delay is not over";
    for (int i = 0; i < 3; i++) p->Update();
    EXPECT_EQ(p->m_pCurrentState, &p->Record()->pStates[1]);
    EXPECT_EQ(Script()->currAnim.pQVAnim, anims.Find("rest"));
    // bStopAtEnd: its play and delay run out and it stays.
    Finish();
    for (int i = 0; i < 10; i++) p->Update();
    EXPECT_EQ(p->m_pCurrentState, &p->Record()->pStates[1]);

    // MsgPlayAnimation by an animation's name; an unknown name changes nothing.
    MsgPlayAnimation none("nosuch", 0.0f, false);
    e->Message(&none);
    EXPECT_EQ(p->m_pCurrentState, &p->Record()->pStates[1]);
    // The ini spells the animation "wave", so this also checks that the name is matched without
    // regard to case. The state has no pStateName and is found by its animation.
    MsgPlayAnimation wave("WAVE", 0.0f, false);
    e->Message(&wave);
    EXPECT_EQ(p->m_pCurrentState, &p->Record()->pStates[0]);
    EXPECT_FLOAT_EQ(p->m_fTweenTime, 0.1f) << "fMessageTweenTime";
}

TEST_F(AnimatedPropertyTest, WeightsDrawTransitionsInProportionAndUnknownTargetsKeepTheFirstState) {
    Load(R"([Box]
*PropertyReflect_AnimPlayer = ppProperty
{
    pName = Player
    AnimPlayer_State
    {
        pAnimName = idle
    }
    AnimPlayer_Transition
    {
        pToState = idle
        fWeight = 1
    }
    AnimPlayer_Transition
    {
        pToState = wave
        fWeight = 3
    }
}
[Lost]
*PropertyReflect_AnimPlayer = ppProperty
{
    pName = Player
    AnimPlayer_State
    {
        pAnimName = rest
    }
    AnimPlayer_Transition
    {
        pToState = nowhere
    }
}
)");
    GameEntity* e = Entity(Type("Box"));
    Property_AnimPlayer* p = Player(e);
    PropertyReflect_AnimPlayer* r = p->Record();
    // The total is the sum of the weights, 1 + 3, and is what a draw is scaled by.
    EXPECT_FLOAT_EQ(r->fTransitionWeightTotal, 4.0f);
    int first = 0;
    const int draws = 4000;
    for (int i = 0; i < draws; i++)
        if (Property_AnimPlayer::SelectTransition(r->pTransitions, 2, 4.0f) == &r->pTransitions[0]) first++;
    // The first transition should win 1 draw in 4, about 1000 of 4000. The standard deviation of
    // that share is near 0.007, so a tolerance of 0.03 is more than four deviations and a chance
    // failure is very rare.
    EXPECT_NEAR(first / (double)draws, 0.25, 0.03);
    // With a count of 0 there is nothing to choose, whatever the total says, and the result is
    // null.
    EXPECT_EQ(Property_AnimPlayer::SelectTransition(r->pTransitions, 0, 4.0f), nullptr);

    // A draw whose state does not exist: the first state plays, and stays.
    GameEntity* lost = Entity(Type("Lost"));
    Property_AnimPlayer* q = Player(lost);
    ASSERT_EQ(q->m_pCurrentState, &q->Record()->pStates[0]);
    // Ending the play gives the player a reason to leave the state, and it must still hold on to
    // the first one.
    Finish();
    for (int i = 0; i < 5; i++) q->Update();
    EXPECT_EQ(q->m_pCurrentState, &q->Record()->pStates[0]);
}

TEST_F(AnimatedPropertyTest, OffPausesAndOnResumesFromThePausedPositionOrFromTheStart) {
    Load("[Last]\n*PropertyReflect_AnimPlayer = ppProperty\n{\n pName = Player\n"
         " AnimPlayer_State\n {\n  pAnimName = idle\n }\n}\n"
         "[Start]\n*PropertyReflect_AnimPlayer = ppProperty\n{\n pName = Player\n"
         " bPlayFromLastAnimationPosition = False\n AnimPlayer_State\n {\n  pAnimName = idle\n }\n}\n");
    // The two types differ only in bPlayFromLastAnimationPosition, so any difference in the
    // outcome comes from that field.
    for (bool fromLast : {true, false}) {
        GameEntity* e = Entity(Type(fromLast ? "Last" : "Start"));
        Property_AnimPlayer* p = Player(e);
        // Sets the position the pause must remember. The flags are cleared so that the following
        // Update does not take the play for finished.
        Script()->currAnim.relPos = 0.6f;
        Script()->currAnim.flags = 0;
        p->Update();
        QVMessage off{MSG_Off, nullptr};
        e->Message(&off);
        EXPECT_EQ(Script()->speedMultiplier, 0.0f) << "paused";
        EXPECT_FLOAT_EQ(p->m_fLastAnimationPosition, 0.6f);
        const int counter = p->m_iCycleCounter;
        // A finished play would normally lower the counter; while paused it must be ignored.
        Finish();
        p->Update();
        EXPECT_EQ(p->m_iCycleCounter, counter) << "a paused player counts nothing";
        // Moves the position away from 0.6 during the pause. On resuming, the player has to write
        // 0.6 or 0 itself; a leftover 0.9 would show that it did not.
        Script()->currAnim.relPos = 0.9f;
        Script()->currAnim.flags = 0;
        // Resumes with MSG_TrapOn although MSG_Off made the pause, so the two messages need not
        // come from the same pair.
        QVMessage on{MSG_TrapOn, nullptr};
        e->Message(&on);
        EXPECT_EQ(Script()->speedMultiplier, 1.0f);
        EXPECT_FLOAT_EQ(Script()->currAnim.relPos, fromLast ? 0.6f : 0.0f) << fromLast;
        // The animator belongs to the fixture and goes to the other entity in the next pass, so
        // this one lets go of it.
        e->pAnimator = nullptr;
    }
}

TEST_F(AnimatedPropertyTest, TwoEntitiesOfATypeOwnTheirStateScripts) {
    Load(R"ini([Box]
*PropertyReflect_AnimPlayer = ppProperty
{
    pName = Player
    AnimPlayer_State
    {
        pAnimName = idle
        pScriptOnEnter = "Wait(1)"
    }
}
)ini");
    GameEntityDescriptor* d = Type("Box");
    GameEntity* a = Entity(d);
    GameEntity* b = Entity(d);
    // Both entities come from one descriptor and so from the same script text in the ini. The
    // script objects built from it must still be separate, or the Deinit of one player would take
    // away the other's.
    Property_AnimPlayer* pa = Player(a);
    Property_AnimPlayer* pb = Player(b);
    ASSERT_NE(pa->m_ppScripts, nullptr);
    ASSERT_NE(pb->m_ppScripts, nullptr);
    EXPECT_NE(pa->m_ppScripts[0], pb->m_ppScripts[0]);
    pa->Deinit();  // one goes; the other's scripts still run
    MsgPlayAnimation again("idle", 0.0f, false);
    b->Message(&again);
    EXPECT_NE(pb->m_ppScripts[0], nullptr);
}

// ---------------------------------------------------------------------------
// Electricity

TEST_F(AnimatedPropertyTest, ChainedArcsFireEachPairAsTheLastDiesThenPause) {
    Load(R"([Pylons]
*PropertyReflect_ElectricityFX = ppProperty
{
    pName = Sparks
    iEmissionType = EFXET_Chained
    fMinRate = 1.0
    fMaxRate = 1.0
    ElectricityNodePair
    {
        pStartNodeName = R_Top
        pEndNodeName = R_Base
        bRefPt = 1
    }
    ElectricityNodePair
    {
        pStartNodeName = R_Base
        pEndNodeName = R_Top
        bRefPt = 1
    }
    ElectricityNodePair
    {
        pStartNodeName = R_Top
        pEndNodeName = R_Base
        bRefPt = 1
    }
    ElectricityNodePair
    {
        pStartNodeName = R_Nowhere
        pEndNodeName = R_Top
        bRefPt = 1
    }
}
)");
    // The model offers only R_Top and R_Base, so the pair that starts at R_Nowhere finds no point
    // and three of the four pairs remain.
    GameEntity* e = Entity(Type("Pylons", [](GameEntityDescriptor* d) {
        d->pModel = TestModel_Add("pylons", {"body"}, {"wood"}, {"R_Top", "R_Base"});
    }));
    ASSERT_NE(e->pDescriptor->pModel, nullptr);
    QVModel* own = e->pModel;
    e->pModel = e->pDescriptor->pModel;  // the type's model serves for the points
    auto* p = dynamic_cast<Property_ElectricityFX*>(e->FindProperty("Sparks"));
    p->Resolve();
    EXPECT_EQ(p->iNodePairsCount, 3) << "the unmatched pair is dropped";
    p->On();
    std::vector<int> fired;  // frames at which a pair was taken
    // The 121 updates reach just past the start of the second chain. Its second arc is due at
    // about frame 120 and may or may not be seen, which is why the count below is checked as at
    // least four.
    for (int frame = 0; frame <= 120; frame++) {
        const int before = p->iCurrPair;
        p->Update();
        // A change to 0 is the chain starting over rather than an arc, so it is not recorded.
        if (p->iCurrPair != before && p->iCurrPair > 0) fired.push_back(frame);
    }
    ASSERT_GE(fired.size(), 4u);
    EXPECT_EQ(fired[0], 0);
    // Each wait is a fresh timer counted down in whole frames: a frame's
    // rounding per wait at most.
    EXPECT_NEAR(fired[1], 15, 1);
    EXPECT_NEAR(fired[2], 30, 2);
    EXPECT_NEAR(fired[3], 105, 4) << "the next chain at 1.75 s";
    // The entity gets its own model back before teardown destroys it.
    e->pModel = own;
}

}  // namespace
}  // namespace animatedprops

namespace hackimages {
namespace {

TEST(HackImagesTest, TheTimeRingShrinksFromTheStartAndTheTargetTakesTheOneHotQuadrant) {
    WiiTimerImage timer("Wii_OuterCircle_Link");
    timer.m_time = 0.5f;
    HackQuad q[WIITIMER_SEGMENTS];
    int first = -1;
    // The ring has 18 segments of 20 degrees. At 0.5 half of them are used up, so 9 remain and the
    // first of these is number 9.
    ASSERT_EQ(timer.Segments(q, &first), 9);
    EXPECT_EQ(first, 9);
    for (int i = 0; i < 9; i++) {
        EXPECT_FLOAT_EQ(q[i].colour.x, 0.75f);
        EXPECT_FLOAT_EQ(q[i].colour.y, 0.75f);
        EXPECT_FLOAT_EQ(q[i].colour.z, 0.0f);
        EXPECT_FLOAT_EQ(q[i].colour.w, 1.0f) << "segment " << 9 + i;
        // Segment 0 sits at 90 degrees and each later one 20 degrees lower, so segment 9 is at
        // -90. The divisor turns degrees into radians.
        EXPECT_NEAR(q[i].fRotationZ, (90.0f - 20.0f * (9 + i)) / 57.295776f, 1e-5f);
    }
    // The time in segments is (0.5 + 0.5/18) * 18 = 9.5. Segment 9 is still the first one drawn,
    // but its alpha falls to the unused half. q[0] holds that segment, since the output starts at
    // the first one left.
    timer.m_time = 0.5f + 0.5f / 18.0f;  // half of segment 9 used
    timer.Segments(q, &first);
    EXPECT_EQ(first, 9);
    EXPECT_NEAR(q[0].colour.w, 0.5f, 1e-4f);

    WinSector target("OuterSegment01");
    // Starts on a quadrant other than the expected one, so that the result can only come from the
    // call.
    target.m_quadrant = HS_TopRight;
    target.SetQuadrant(QVVector4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(target.m_quadrant, HS_BottomLeft);
    target.SetQuadrant(QVVector4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(target.m_quadrant, HS_BottomLeft) << "no component of 1: unchanged";
}

TEST(HackImagesTest, ALockedRingTurnsItsGreenQuadrantToTheRemote) {
    HackImage ring("0-25_Segment01");
    ring.Init();
    ring.m_numRings = 1;
    ring.m_ringData[0] = RingData{};
    // The colours have to be set before ResetQuadrants, which takes the primary quadrant from
    // them; the green one is number 2.
    ring.m_ringData[0].ringColours[2] = SC_Green;
    ring.ResetQuadrants(0);
    ASSERT_EQ(ring.m_ringData[0].primary, 2);
    ring.m_selectionLockedToWiiMote = true;
    ring.m_wiiMoteRotation = 1.0f;
    HackQuad q[4];
    ASSERT_EQ(ring.Quads(q, 4), 4);
    // Quadrant 2 sits at 3π/4 unturned: its offset brings it to the remote's roll.
    EXPECT_NEAR(q[2].fRotationZ + kHackSectorAngle[HS_BottomLeft], 1.0f, 1e-5f);
    EXPECT_EQ(q[0].u1, 0.0f);
    EXPECT_EQ(q[3].v1, 1.0f);
}

}  // namespace
}  // namespace hackimages
