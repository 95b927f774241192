#include "game/GameUser/FireRateController.h"

#include <gtest/gtest.h>

#include <string>

#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"

namespace {

class FireRateControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gUpdateTimeDelta;
        gb.gameMode = TGM_Normal;
        for (FireControlData& f : fire) f.Init();  // the ini defaults
        for (DamageControlData& d : damage) d.Init();
        frc.SetData(fire, 2, damage, 2);
    }
    void TearDown() override {
        gUpdateTimeDelta = saved;
        gb.gameMode = TGM_Normal;
    }
    // One shooter's request at that distance; its answer and accuracy.
    MsgFireControl Ask(float dist) {
        MsgFireControl m{};
        m.m_accuracyModifier = 1.0f;
        m.m_distToTargetSqr = dist * dist;
        frc.FireControlMessage(&m);
        return m;
    }
    void Frame(float dt) {
        gUpdateTimeDelta = dt;
        frc.Update();
    }

    float saved = 0.0f;
    FireControlData fire[2];
    DamageControlData damage[2];
    FireRateController frc;
};

TEST_F(FireRateControllerTest, ShootersAreGrantedWithinTheFramesBudget) {
    // Defaults: min 2, max 10, hits 2, 750 units.
    struct Case {
        int hits;
        float dist;
        const char* answers;  // one per request of a frame: y granted, n refused
    } cases[] = {
        {0, 2000.0f, "yyyyynnn"},  // three always; then step b stops at five counted
        {0, 100.0f, "yyynnnnn"},   // near shooters after the third are refused and not counted
        {2, 2000.0f, "yyyynnnn"},  // every recent hit lowers the limit
    };
    for (const Case& c : cases) {
        frc.Reset();
        frc.m_numHits = c.hits;
        Frame(0.0f);
        std::string got;
        for (size_t i = 0; c.answers[i]; i++) got += Ask(c.dist).m_bCanFire ? 'y' : 'n';
        EXPECT_EQ(got, c.answers) << "hits " << c.hits << ", distance " << c.dist;
    }
    Frame(0.0f);
    EXPECT_EQ(frc.m_numWantingToFire, 0) << "counts start again each frame";
    EXPECT_TRUE(Ask(100.0f).m_bCanFire);
}

TEST_F(FireRateControllerTest, CoolDownAbsorbsHitsAndAccuracyFollowsRecentHits) {
    float d = 10.0f;
    EXPECT_TRUE(frc.Hit(&d, DamageType_None));
    EXPECT_FLOAT_EQ(d, 10.0f);
    EXPECT_FLOAT_EQ(frc.m_damageControl.m_timer, 0.25f);
    d = 5.0f;
    EXPECT_FALSE(frc.Hit(&d, DamageType_None)) << "absorbed during the cool-down";
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_FLOAT_EQ(frc.m_damageControl.m_timer, 0.20f);
    EXPECT_EQ(frc.m_totalNumHits, 1);
    Frame(0.25f);
    for (int i = 0; i < 2; i++) {
        d = 1.0f;
        EXPECT_TRUE(frc.Hit(&d, DamageType_None));
        Frame(0.5f);  // ends each cool-down
    }
    EXPECT_EQ(frc.m_numHits, 3);
    EXPECT_FLOAT_EQ(Ask(2000.0f).m_accuracyModifier, 2.05f);
    Frame(0.5f);  // 1.5 s since the hits began to decay
    EXPECT_EQ(frc.m_numHits, 2);
    EXPECT_FLOAT_EQ(Ask(2000.0f).m_accuracyModifier, 1.0f) << "no more than minNumberOfHits";

    int immune[] = {(int)DamageType_Explosion};
    damage[0].pImmunityType = immune;
    damage[0].immunityCount = 1;
    d = 50.0f;
    EXPECT_FALSE(frc.Hit(&d, DamageType_Explosion));
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_EQ(frc.m_totalNumHits, 3) << "an immune hit is not counted";
    damage[0].pImmunityType = nullptr;
    damage[0].immunityCount = 0;
}

TEST_F(FireRateControllerTest, TheDifficultySelectsTheRecord) {
    fire[1].minAIThatCanShoot = -1;  // hard: every request past the budget's rules
    fire[1].maxAIThatCanShoot = 0;
    gb.gameMode = TGM_Hard;
    Frame(0.0f);
    EXPECT_FALSE(Ask(2000.0f).m_bCanFire);
    // A template with one record has nothing for hard: the control is off and
    // nothing past the array is read.
    frc.SetData(fire, 1, damage, 1);
    Frame(0.0f);
    EXPECT_TRUE(Ask(100.0f).m_bCanFire);
    float d = 3.0f;
    EXPECT_TRUE(frc.Hit(&d, DamageType_None));
    EXPECT_FLOAT_EQ(frc.m_damageControl.m_timer, 0.0f);
    frc.SetData(nullptr, 0, nullptr, 0);
    EXPECT_TRUE(Ask(100.0f).m_bCanFire);
}

}  // namespace
