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
    damage[1].coolDownTime = 0.5f;
    gb.gameMode = TGM_Hard;
    Frame(0.0f);
    EXPECT_FALSE(Ask(2000.0f).m_bCanFire);
    // Fewer records than difficulties: the last record serves the rest, and
    // nothing past the array is read.
    struct Case {
        int fireFrom, damageFrom, count;  // the records given: [from, from + count)
        bool granted;
        float coolDown;
    } cases[] = {
        {1, 1, 1, false, 0.5f},  // hard's record alone, for hard
        {0, 0, 1, true, 0.25f},  // normal's record alone, for hard
        {0, 0, 0, true, 0.25f},  // none: the ini defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "records from " << c.fireFrom << ", count " << c.count);
        frc.SetData(c.count ? &fire[c.fireFrom] : nullptr, c.count, c.count ? &damage[c.damageFrom] : nullptr,
                    c.count);
        frc.Reset();
        frc.m_damageControl.m_timer = 0.0f;
        Frame(0.0f);
        EXPECT_EQ(Ask(100.0f).m_bCanFire, c.granted);
        float d = 3.0f;
        EXPECT_TRUE(frc.Hit(&d, DamageType_None));
        EXPECT_FLOAT_EQ(frc.m_damageControl.m_timer, c.coolDown);
    }
}

}  // namespace
