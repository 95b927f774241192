// The button-mash meter: presses, the pause before the decay, the decay and
// the output range; the hover tank's part that owns one.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/HVKAbility.h"
#include "game/Entities/Actors/Abilities/SpamButtonAbility.h"
#include "support/game/StateTestActor.h"

// Its own namespace: the test files are compiled together.
namespace spambutton {
namespace {

struct Masher : public StateTestActor {
    SpamButtonData data;
    SpamButtonAbility meter;
    Masher() : StateTestActor(AA_Biped, {}) {
        data.Init();
        data.m_initValue = 2.0f;
        data.m_minValue = 0.0f;
        data.m_maxValue = 10.0f;
        data.m_clampedMin = 2.0f;
        data.m_clampedMax = 8.0f;
        data.m_incrementPerPress = 4.0f;
        data.m_delayAfterPressBeforeDecay = 0.2f;
        data.m_decayRate = 0.5f;
        data.m_paramAtMin = 0.25f;
        data.m_paramAtMax = 3.0f;
        meter.SetData(this, &data);
        meter.Reset();
    }
    void Press() { brain.pressed |= 1ull << GIA_Melee; }
};

}  // namespace

TEST(SpamButtonAbility, PressesBeyondTheMaximumAreLostAndTheValueDecaysAfterThePause) {
    Masher m;
    EXPECT_EQ(m.meter.m_fValue, 2.0f);
    EXPECT_EQ(m.meter.m_fTimer, 1.0f) << "no decay in the first second";
    for (int i = 0; i < 3; i++) {
        m.Press();
        m.meter.Update();
    }
    EXPECT_EQ(m.meter.m_fValue, 10.0f);
    // The sprint button does not count for a melee meter.
    m.brain.pressed |= 1ull << GIA_Sprint;
    m.meter.Update();
    EXPECT_EQ(m.meter.m_fValue, 10.0f);

    // After the pause it falls by the rate each frame, down to the minimum.
    int frames = 0;
    while (!m.meter.IsFinished() && frames < 100) {
        m.meter.Update();
        frames++;
    }
    EXPECT_TRUE(m.meter.IsFinished());
    EXPECT_EQ(m.meter.m_fValue, 0.0f);
    EXPECT_GE(frames, 2 + 20) << "the rest of the pause (0.2 s at 0.05 a frame), then 20 frames of decay";
    EXPECT_LE(frames, 4 + 20);

    // A press in the frame the pause has run out restarts it: no decay then.
    Masher p;
    p.meter.m_fTimer = 0.0f;
    p.Press();
    p.meter.Update();
    EXPECT_EQ(p.meter.m_fValue, 6.0f);
    EXPECT_FLOAT_EQ(p.meter.m_fTimer, 0.15f);

    // With no decay it never finishes once raised.
    Masher q;
    q.data.m_decayRate = 0.0f;
    q.Press();
    for (int i = 0; i < 100; i++) q.meter.Update();
    EXPECT_EQ(q.meter.m_fValue, 6.0f);
    EXPECT_FALSE(q.meter.IsFinished());
}

TEST(SpamButtonAbility, OutputIsExactAtAndBeyondTheClampedRange) {
    struct Case {
        float value, clampedMin, clampedMax, expect;
    } const cases[] = {
        {-5.0f, 2.0f, 8.0f, 0.25f}, {2.0f, 2.0f, 8.0f, 0.25f}, {8.0f, 2.0f, 8.0f, 3.0f},
        {9.5f, 2.0f, 8.0f, 3.0f},   {5.0f, 2.0f, 8.0f, 1.625f},
        // An empty range reads as the minimum's output, never 0/0.
        {5.0f, 4.0f, 4.0f, 0.25f},  {1.0f, 4.0f, 4.0f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Masher m;
        m.data.m_clampedMin = c.clampedMin;
        m.data.m_clampedMax = c.clampedMax;
        m.meter.m_fValue = c.value;
        const float out = m.meter.GetCurrent();
        EXPECT_FALSE(std::isnan(out));
        EXPECT_EQ(out, c.expect);
    }
}

TEST(SpamButtonAbility, TheHoverTanksPartTakesTheMeterOfItsRecord) {
    StateTestActor tank(AA_Biped | AA_HVK, {});
    HVKData hvk;
    hvk.Init();
    hvk.spamButtonData.m_initValue = 3.0f;
    tank.tmpl.pHVKAbility = &hvk;
    tank.tmpl.iHVKAbilityCount = 1;
    {
        HVKAbility part(&tank);
        ASSERT_NE(part.m_pSpamButton, nullptr);
        EXPECT_EQ(part.m_pSpamButton->m_pSpamParams, &hvk.spamButtonData);
        part.m_pSpamButton->Reset();
        EXPECT_EQ(part.m_pSpamButton->m_fValue, 3.0f);
        EXPECT_EQ(hvk.iInsideRefPointIndex, -1) << "no model: no ref point";
    }
    tank.tmpl.pHVKAbility = nullptr;
    tank.tmpl.iHVKAbilityCount = 0;
    hvk.Deinit();
}

}  // namespace spambutton
