// The dance (intro, loop dances until the time runs out or the dancer dies,
// outro; short sets), the side-step, the disabled pose, the cutscene messages
// and the attack state names.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/States/ActorStatesDance.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Properties.h"
#include "game/Properties/Property.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPropertyBlock.h"

namespace dancestates {
namespace {

struct RecordingRails : public Property {
    std::vector<int> heard;
    void Message(QVMessage* msg) override { heard.push_back(msg->eType); }
};

// A dancer whose one dance set holds the first `count` of Intro, Middle,
// Outro (its last entry is the outro), danced for just under a second.
struct DanceActor : public StateTestActor {
    DanceAnimSet set{};
    DanceAnims danceAnims{};
    std::vector<QVAnim*> list;
    DanceAbility* dance = nullptr;

    explicit DanceActor(std::vector<const char*> names)
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Intro", 20}, {"Middle", 20}, {"Outro", 20},
                                    {"SSLeft", 10}, {"SSRight", 10}, {"DisabledThree", 30}}) {
        for (const char* n : names) list.push_back(anims.Find(n));
        set.danceTime = 0.98f;  // just under twenty frames
        set.animCount = (int)list.size();
        tmpl.pDanceSet = &set;
        tmpl.danceSetCount = 1;
        danceAnims = {list.data(), (int)list.size(), 0};
        desc.m_pDanceAnims = &danceAnims;
        desc.anims.pSSLeft = anims.Find("SSLeft");
        desc.anims.pSSRight = anims.Find("SSRight");
        desc.anims.pDisabledThree = anims.Find("DisabledThree");
        dance = pDanceAbility = QV_NEW DanceAbility;
        m_health = 100.0f;
    }
    ~DanceActor() override {
        delete dance;
        pDanceAbility = nullptr;
        desc.m_pDanceAnims = nullptr;
        tmpl.pDanceSet = nullptr;
        tmpl.danceSetCount = 0;
    }
    // One frame with the playing animation at its end.
    void FinishedFrame() {
        FinishAnim();
        sm.Update();
    }
};

TEST(ActorDanceState, ThreeAnimsPlayTheIntroThenOnlyTheMiddleUntilTheTimeRunsOutThenTheOutro) {
    DanceActor a({"Intro", "Middle", "Outro"});
    a.Enter(ACTORSTATE_Dance);
    EXPECT_EQ(a.Playing(), a.anims.Find("Intro"));
    a.sm.Update();
    EXPECT_EQ(a.Playing(), a.anims.Find("Intro")) << "nothing changes before the intro has finished";

    // Twenty frames at 0.05 s: the middle dance alone while time is left.
    for (int frame = 2; frame < 20; frame++) {
        a.FinishedFrame();
        ASSERT_EQ(a.sm.iState, ACTORSTATE_Dance);
        ASSERT_EQ(a.Playing(), a.anims.Find("Middle")) << "frame " << frame;
    }
    a.FinishedFrame();
    EXPECT_EQ(a.Playing(), a.anims.Find("Outro")) << "the time has run out";
    EXPECT_TRUE(a.dance->m_bQuit);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Dance) << "the outro plays to its end";
    a.FinishedFrame();
    EXPECT_NE(a.sm.iState, ACTORSTATE_Dance);
    EXPECT_EQ(a.dance->m_discoMode, -1);
}

TEST(ActorDanceState, AKilledDancerPlaysTheOutroAndLeaves) {
    DanceActor a({"Intro", "Middle", "Outro"});
    a.Enter(ACTORSTATE_Dance);
    a.m_health = 0.0f;
    a.FinishedFrame();
    EXPECT_EQ(a.Playing(), a.anims.Find("Outro"));
    a.FinishedFrame();
    EXPECT_NE(a.sm.iState, ACTORSTATE_Dance);
}

// Without a loop dance between intro and outro the set goes to its outro
// (no random pick over an empty range).
TEST(ActorDanceState, ASetOfFewerThanThreeAnimsGoesToItsOutro) {
    struct Case {
        std::vector<const char*> names;
        std::vector<const char*> played;  // after the intro, one per finished frame
    } const cases[] = {
        {{"Intro", "Outro"}, {"Outro"}},
        {{"Intro"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        DanceActor a(c.names);
        a.Enter(ACTORSTATE_Dance);
        EXPECT_EQ(a.Playing(), a.anims.Find("Intro"));
        for (const char* anim : c.played) {
            a.FinishedFrame();
            ASSERT_EQ(a.sm.iState, ACTORSTATE_Dance);
            EXPECT_EQ(a.Playing(), a.anims.Find(anim));
        }
        a.FinishedFrame();
        EXPECT_NE(a.sm.iState, ACTORSTATE_Dance);
    }
}

TEST(ActorSideStepState, PlaysTheChosenSideAndWaitsForAnimationEvenAMissingOne) {
    {
        DanceActor a({});
        a.m_sideStepAnim = 1;
        a.Enter(ACTORSTATE_SideStep);
        EXPECT_EQ(a.Playing(), a.anims.Find("SSRight"));
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_SideStep);
        a.FinishedFrame();
        EXPECT_NE(a.sm.iState, ACTORSTATE_SideStep);
    }
    {
        // The back step is missing: what played before goes on, and is waited for.
        DanceActor a({});
        GroundPlay(&a, a.anims.Find("Idle"), 1.0f, 0.0f);
        a.m_sideStepAnim = 2;
        a.Enter(ACTORSTATE_SideStep);
        EXPECT_EQ(a.Playing(), a.anims.Find("Idle"));
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_SideStep);
        a.FinishedFrame();
        EXPECT_NE(a.sm.iState, ACTORSTATE_SideStep);
    }
}

TEST(ActorDisabledState, TheThirdPoseLetsTheLegRailsOutOnceAndLoops) {
    RecordingRails rails;
    TestPropertyBlock block({{"LegRails", &rails}});
    {
        DanceActor a({});
        a.pProperties = block.Get();
        a.m_bDisabledState_iAnimationIndex = 2;
        a.m_bRailsActivated = true;
        a.Enter(ACTORSTATE_Disabled);
        EXPECT_FALSE(a.m_bRailsActivated) << "cleared on entry";
        a.FinishedFrame();
        EXPECT_EQ(a.Playing(), a.anims.Find("DisabledThree"));
        a.FinishedFrame();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Disabled) << "the pose loops";
        EXPECT_EQ(rails.heard, std::vector<int>{MSG_RailOn});
        a.pProperties = nullptr;
    }
}

TEST(ActorCutscene, StartEntersTheStateStopShowsTheActorAndReturnsToIdle) {
    DanceActor a({});
    a.Enter(ACTORSTATE_Idle);
    a.MessageHandler_CutsceneStart();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Cutscene);
    a.gameEntityFlags |= GEFLAG_DisableDraw;
    a.iActorFlags |= 0x800 | 0x1;
    a.MessageHandler_CutsceneStop();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(a.gameEntityFlags & GEFLAG_DisableDraw, 0u);
    EXPECT_EQ(a.iActorFlags, 0x1u) << "only bit 0x800 is cleared";
}

TEST(AttackStateNames, MapWithoutRegardToCase) {
    struct Case {
        const char* name;
        int value;
    } const cases[] = {
        {"None", 0},           {"Blade_Attack_1A", 1}, {"Blade_Attack_3B", 4},  {"Blade_Attack_4B", 5},
        {"blade_attack_4b", 5}, {"Blade_Attack_4A", 0}, {"Slide_Attack_1B", 12}, {"JUMPKILL", 9},
        {"", 0},               {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertASNToEnum(c.name), c.value) << (c.name ? c.name : "null");
}

}  // namespace
}  // namespace dancestates
