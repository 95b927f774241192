/*
 * Checks how a ForcePowersData record is filled from ini text: its defaults, its ability flags,
 * its nested tuning blocks and its handling of bad values. Loaded does the work in its
 * constructor, so a test just builds one and then reads rec for the values and out for what was
 * printed while the lines were read. Its destructor calls Deinit on the record, so pointers taken
 * from rec must not outlive it.
 */
#include "game/Reflection/ForcePowersData.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestIni.h"

namespace {

// Offers the lines of the sections' "forcePowers" blocks to the record, as the
// template reads its nested record, then finishes it.
struct Loaded {
    TestIni ini;
    ForcePowersData rec;
    std::string out;
    Loaded(const std::string& text, std::initializer_list<const char*> sections) {
        rec.Init();
        // When the text does not load, the record keeps what Init gave it and LoadDone is skipped.
        // The destructor still runs Deinit. Returning before the capture starts also means that no
        // capture is left open for the next test.
        if (!ini.Load(text)) return;
        testing::internal::CaptureStdout();
        for (const char* s : sections)
            for (QVIniLine* l : ini.Lines(s))
                if (l->IsField("forcePowers"))
                    for (QVIniLine* sub = Reflect_FirstSubLine(l); sub; sub = Reflect_NextSubLine(sub))
                        rec.LoadLine(sub);
        // The capture ends before LoadDone, so out holds just the messages printed while the lines
        // were being read.
        out = testing::internal::GetCapturedStdout();
        rec.LoadDone();
    }
    ~Loaded() { rec.Deinit(); }
};

TEST(ForcePowersDataTest, WithoutABlockEveryValueIsItsDefault) {
    Loaded t("[T]\nhealth = 5\n", {"T"});
    const ForcePowersData& f = t.rec;
    EXPECT_EQ(f.ability, (unsigned)FP_None);
    EXPECT_EQ(f.iInitialForcePower, 500);
    EXPECT_EQ(f.iMaxForce, 1000);
    EXPECT_EQ(f.fForceRegenerationSpeed, 1.5f);
    EXPECT_EQ(f.fForceRegenerationPause, 5.0f);
    EXPECT_EQ(f.fForceAngle, 35.0f);
    EXPECT_EQ(f.fForceBlastRadius, 10.0f);
    for (int n : {f.iMiscForceCount, f.iForcePushCount, f.iForceBlastCount, f.iLightningCount, f.iForceThrowCount,
                  f.iLightningBallCount})
        EXPECT_EQ(n, 0);
    EXPECT_EQ(f.pForcePush, nullptr);
    EXPECT_EQ(f.pLightning, nullptr);
    // A record never read (the actor's fallback) holds the same values.
    const ForcePowersData fresh;
    EXPECT_EQ(fresh.ability, (unsigned)FP_None);
    EXPECT_EQ(fresh.iInitialForcePower, 500);
    EXPECT_EQ(fresh.iMaxForce, 1000);
}

// A second ability line starts from the bits the first one left: a minus sign clears the named bit
// and a plus sign adds it. ForcePush and ForceBlast followed by "-FP_ForceBlast" leaves ForcePush.
// The number 36 is 32 + 4, the two lightning flags together.
TEST(ForcePowersDataTest, LaterAbilityLinesChangeTheSameBits) {
    struct Case {
        const char* first;
        const char* second;
        unsigned expect;
    } cases[] = {
        {"FP_ForcePush|FP_ForceBlast", "-FP_ForceBlast", FP_ForcePush},
        {"FP_ForcePush", "+FP_MorrakLightning", FP_ForcePush | FP_MorrakLightning},
        {"FP_Force FP_ForceThrow", nullptr, FP_Force | FP_ForceThrow},
        {"36", nullptr, FP_MorrakLightning | FP_LightningBall},
    };
    for (const Case& c : cases) {
        std::string text = std::string("[T]\nforcePowers\n{\nability = \"") + c.first + "\"\n";
        if (c.second) text += std::string("ability = \"") + c.second + "\"\n";
        Loaded t(text + "}\n", {"T"});
        EXPECT_EQ(t.rec.ability, c.expect) << c.first << " then " << (c.second ? c.second : "-");
    }
}

TEST(ForcePowersDataTest, TuningBlocksOfEitherNameAreGatheredInOrder) {
    Loaded t(R"([T]
forcePowers
{
    ability = FP_ForcePush
    ForcePush
    {
        fForceDamage = 30
        bForceDamage_EnablePowerUp = True
        pAnimName_ForcePush = push_a
    }
    iMaxForce = 700
    pForcePush
    {
        fForceDamage = 40
    }
    pLightning
    {
        colour = 0.5 0.25 1 1
        maxDistance = 300
        pRefPointName = hand
    }
    ForceMisc
    {
        pAnimName_Force_PushRight = right
    }
    LightningBall
    {
        maxTime = 1.5
    }
    pForceThrow
    {
        numItems = 4
    }
    ForceBlast
    {
    }
    fForceAngle = 20
}
)",
             {"T"});
    const ForcePowersData& f = t.rec;
    EXPECT_EQ(f.ability, (unsigned)FP_ForcePush);
    EXPECT_EQ(f.iMaxForce, 700) << "plain keys after a block are still read";
    EXPECT_EQ(f.fForceAngle, 20.0f);
    // Both spellings fill one array in file order, even with iMaxForce between the blocks: the
    // "ForcePush" block is element 0 and the "pForcePush" block is element 1.
    ASSERT_EQ(f.iForcePushCount, 2);
    EXPECT_EQ(f.pForcePush[0].fForceDamage, 30.0f);
    EXPECT_EQ(f.pForcePush[0].bForceDamage_EnablePowerUp, 1);
    EXPECT_STREQ(f.pForcePush[0].pAnimName_ForcePush, "push_a");
    // A key missing from a block takes the default for that element. The same goes for element 1
    // below, which sets just fForceDamage and gets 80 for the powered-up damage.
    EXPECT_EQ(f.pForcePush[0].fForceDamage_AppliedToProps, 50.0f);
    EXPECT_EQ(f.pForcePush[1].fForceDamage, 40.0f) << "a \"pForcePush\" block reads like \"ForcePush\"";
    EXPECT_EQ(f.pForcePush[1].fForceDamage_WithPowerUp, 80.0f);
    ASSERT_EQ(f.iLightningCount, 1);
    EXPECT_EQ(f.pLightning[0].colour.y, 0.25f);
    EXPECT_EQ(f.pLightning[0].maxDistance, 300.0f);
    EXPECT_EQ(f.pLightning[0].maxTime, 2.0f);
    EXPECT_EQ(f.pLightning[0].rechargeTime, 15.0f);
    EXPECT_STREQ(f.pLightning[0].pRefPointName, "hand");
    ASSERT_EQ(f.iMiscForceCount, 1);
    EXPECT_STREQ(f.pMiscForce[0].pAnimName_Force_PushRight, "right");
    // An animation name that is not given stays a null pointer, not an empty string, so it has to
    // be tested before use.
    EXPECT_EQ(f.pMiscForce[0].pAnimName_Force_Lift, nullptr);
    ASSERT_EQ(f.iLightningBallCount, 1);
    EXPECT_EQ(f.pLightningBall[0].maxTime, 1.5f);
    EXPECT_EQ(f.pLightningBall[0].damage, 20.0f);
    ASSERT_EQ(f.iForceThrowCount, 1);
    EXPECT_EQ(f.pForceThrow[0].numItems, 4);
    ASSERT_EQ(f.iForceBlastCount, 1);
    EXPECT_EQ(f.pForceBlast[0].radius, 500.0f) << "an empty block: the record's defaults";
}

TEST(ForcePowersDataTest, BadValuesAreReportedAndKeepTheDefaults) {
    // Has to be in place before Loaded is built, because the lines are read in that constructor
    // and the messages take the owner's name from this scope.
    ReflectOwnerScope owner("TestHero");
    Loaded t("[T]\nforcePowers\n{\niMaxForce = lots\nability = \"FP_ForcePush|FP_Bogus\"\nForcePush\n{\n"
             "fForceDamage = strong\nbForceDamage_EnablePowerUp = Maybe\n}\n}\n",
             {"T"});
    // A bad value costs only its own key. Reading goes on after "lots", so the ability line and
    // the ForcePush block further down still take effect.
    EXPECT_EQ(t.rec.iMaxForce, 1000);
    EXPECT_EQ(t.rec.ability, (unsigned)FP_ForcePush) << "the known name still applies";
    ASSERT_EQ(t.rec.iForcePushCount, 1);
    EXPECT_EQ(t.rec.pForcePush[0].fForceDamage, 20.0f);
    EXPECT_EQ(t.rec.pForcePush[0].bForceDamage_EnablePowerUp, 0);
    // The messages must give the owner, the key for the two bad numbers, and the text that could
    // not be read, so that the faulty line can be found in the ini.
    for (const char* s : {"TestHero", "\"iMaxForce\"", "lots", "FP_Bogus", "\"fForceDamage\"", "strong", "Maybe"})
        EXPECT_NE(t.out.find(s), std::string::npos) << s << " missing from:\n" << t.out;
}

}  // namespace
