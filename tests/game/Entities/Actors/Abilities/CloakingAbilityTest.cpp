// The cloak's five states: cloaking in, cloaked, disrupted (a second of
// flicker), decloaking over fDecloakTime and visible; the lock that keeps a
// visible actor visible; a fade turned round where it stands; the shimmer's
// visibility and the actor's own drawing.
#include <gtest/gtest.h>

#include "game/Effects/NQScreenEffectManager.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "support/game/StateTestActor.h"

namespace cloaking {
namespace {

// Frames of 1/16 s (exact in binary); cloaking in over 1 s and out over 2 s.
struct CloakActor : public StateTestActor {
    NQScreenEffectManager fx;
    CloakingAbility* cloak = nullptr;
    explicit CloakActor(bool startCloaked) : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        tmpl.defaultAbilities2 = AA2_Cloaking;
        tmpl.cloakAbilityData.fCloakTime = 1.0f;
        tmpl.cloakAbilityData.fDecloakTime = 2.0f;
        tmpl.cloakAbilityData.bStartCloaked = startCloaked ? 1 : 0;
        tmpl.cloakAbilityData.bDamageDisruptsCloak = 1;
        gUpdateTimeDelta = 0.0625f;
        cloak = pCloakingAbility = QV_NEW CloakingAbility(this);
    }
    ~CloakActor() override {
        delete cloak;
        pCloakingAbility = nullptr;
    }
    // Frames until the state changes (at most `limit`); the number run.
    int RunWhile(int state, int limit = 200) {
        int n = 0;
        while (cloak->m_state == state && n < limit) {
            cloak->Update();
            n++;
        }
        return n;
    }
    bool Hidden() const { return (gameEntityFlags & GEFLAG_DisableDraw) != 0; }
};

TEST(CloakingAbility, StartsCloakedHiddenWithItsShimmerOnTheEffectList) {
    CloakActor a(true);
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Cloaked);
    EXPECT_EQ(a.cloak->m_fCloakLevel, 1.0f);
    EXPECT_TRUE(a.cloak->m_bEffectedByDamage);
    ASSERT_NE(a.cloak->pCloakEffect, nullptr);
    EXPECT_EQ(a.fx.pCloakEffect, a.cloak->pCloakEffect);
    EXPECT_EQ(a.cloak->pCloakEffect->fAlpha, 0.0f);
    EXPECT_TRUE(a.Hidden());
    a.cloak->Update();
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Cloaked) << "cloaked stays cloaked";
}

TEST(CloakingAbility, DisruptedFlickersForOneSecondThenFadesOutOverTheDecloakTimeAndStaysVisibleWhileLocked) {
    CloakActor a(true);
    a.cloak->DeActivate();
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Disrupted);
    int frames = 0;
    while (a.cloak->m_state == CloakingAbility::Disrupted && frames < 100) {
        a.cloak->Update();
        frames++;
        if (a.cloak->m_state == CloakingAbility::Disrupted) {
            const float level = a.cloak->m_fCloakLevel;
            EXPECT_TRUE(level == 0.5f || level == 1.0f) << level;
            EXPECT_TRUE(a.Hidden());
        }
    }
    EXPECT_EQ(frames, 16) << "one second";
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Decloaking);
    EXPECT_EQ(a.cloak->m_fCloakLevel, 1.0f);

    // Two seconds of fade: the level reaches 0 on the 32nd frame and passes below it on the next.
    EXPECT_EQ(a.RunWhile(CloakingAbility::Decloaking), 33);
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Visible);
    EXPECT_EQ(a.cloak->m_fCloakLevel, 0.0f);
    EXPECT_FALSE(a.Hidden());
    EXPECT_EQ(a.cloak->pCloakEffect->fAlpha, 1.0f);
    EXPECT_EQ(a.RunWhile(CloakingAbility::Visible, 50), 50) << "locked: stays visible";

    a.cloak->m_bLockDecloaked = false;
    a.cloak->Update();
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Cloaking);
    EXPECT_EQ(a.RunWhile(CloakingAbility::Cloaking), 16) << "one second to cloak";
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Cloaked);
    EXPECT_EQ(a.cloak->m_fCloakLevel, 1.0f);
}

TEST(CloakingAbility, ActivateWhileDecloakingTurnsTheFadeRoundWhereItIs) {
    CloakActor a(true);
    a.cloak->DeActivate();
    a.RunWhile(CloakingAbility::Disrupted);
    for (int i = 0; i < 8; i++) a.cloak->Update();  // half a second
    const float level = a.cloak->m_fCloakLevel;
    EXPECT_EQ(level, 0.75f);
    a.cloak->Activate();
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Cloaking);
    EXPECT_EQ(a.cloak->m_fCloakLevel, level) << "not restarted from 0";
    a.cloak->Update();
    EXPECT_EQ(a.cloak->m_fCloakLevel, level + 0.0625f);
}

TEST(CloakingAbility, DeActivateAndActivateByState) {
    struct Case {
        int state;
        int afterDeActivate, afterActivate;
    } const cases[] = {
        {CloakingAbility::Cloaked, CloakingAbility::Disrupted, CloakingAbility::Cloaked},
        {CloakingAbility::Visible, CloakingAbility::Visible, CloakingAbility::Cloaking},
        {CloakingAbility::Cloaking, CloakingAbility::Disrupted, CloakingAbility::Cloaking},
        {CloakingAbility::Decloaking, CloakingAbility::Decloaking, CloakingAbility::Cloaking},
        {CloakingAbility::Disrupted, CloakingAbility::Disrupted, CloakingAbility::Cloaking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        CloakActor a(true);
        a.cloak->m_state = c.state;
        a.cloak->m_fCloakLevel = 0.5f;
        a.cloak->DeActivate();
        EXPECT_EQ(a.cloak->m_state, c.afterDeActivate);
        if (c.afterDeActivate == CloakingAbility::Disrupted) {
            EXPECT_EQ(a.cloak->fStateTimer, 1.0f);
        }
        a.cloak->m_state = c.state;
        a.cloak->m_fCloakLevel = 0.5f;
        a.cloak->Activate();
        EXPECT_EQ(a.cloak->m_state, c.afterActivate);
    }
}

TEST(CloakingAbility, ATypeThatDoesNotStartCloakedIsDisruptedAtOnce) {
    CloakActor a(false);
    EXPECT_EQ(a.cloak->m_state, CloakingAbility::Disrupted);
    EXPECT_TRUE(a.cloak->m_bLockDecloaked);
}

}  // namespace
}  // namespace cloaking

namespace cloaking {
namespace {

// An actor takes a new id when it is spawned after its abilities were made
// (a boss its fight's stage brings in): its cloak still answers to it, so the
// actor shows itself again when the cloak is dropped.
TEST(CloakingAbility, AnActorSpawnedUnderANewIdIsShownWhenItsCloakIsDropped) {
    CloakActor a(true);
    ASSERT_TRUE(a.Hidden());
    a.uniqueID = 3293344;
    a.cloak->m_bLockDecloaked = true;
    a.cloak->m_state = CloakingAbility::Visible;
    a.cloak->m_fCloakLevel = 0.0f;
    a.cloak->Update();
    EXPECT_FALSE(a.Hidden()) << "the actor's own drawing comes back";
    EXPECT_EQ(a.cloak->pCloakEffect->fAlpha, 1.0f);
    a.cloak->m_bLockDecloaked = false;
    a.cloak->Update();
    EXPECT_EQ(a.RunWhile(CloakingAbility::Cloaking), 16) << "one second of fade under the new id";
    EXPECT_TRUE(a.Hidden());
}

}  // namespace
}  // namespace cloaking
