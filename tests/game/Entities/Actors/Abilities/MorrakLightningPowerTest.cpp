// The lightning power: its cast cycle and recharge, and the bolts of the loop
// (one or two, damage per second, straight ahead when nothing is in reach).
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Reflection/ForcePowersData.h"
#include "support/game/StateTestActor.h"

namespace {

// A caster at the origin facing -z, with start, loop and end animations named by its record.
struct LightningCaster : public StateTestActor {
    MorrakLightning rec;
    ActorTargetting targets{0};
    MorrakLightningPower* power = nullptr;
    explicit LightningCaster(bool withLoop = true)
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"ZapStart", 10}, {"ZapLoop", 20, {}, 1}, {"ZapEnd", 10}}) {
        rec.pAnimName_Start = "ZapStart";
        rec.pAnimName_Loop = withLoop ? "ZapLoop" : nullptr;
        rec.pAnimName_End = "ZapEnd";
        tmpl.forcePowers.pLightning = &rec;
        tmpl.forcePowers.iLightningCount = 1;
        pTargetting = &targets;
        animator.PlayAnim(anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
        // Made last: the power has its record (m_pData) as soon as it is constructed, so the
        // template must point at it by then.
        power = QV_NEW MorrakLightningPower(this);
    }
    // The power goes while its record is still whole. The names are string literals, cleared
    // before rec is destroyed, and the template drops its pointer to rec before the base class is
    // torn down.
    ~LightningCaster() override {
        delete power;
        rec.pAnimName_Start = rec.pAnimName_Loop = rec.pAnimName_End = nullptr;
        tmpl.forcePowers.pLightning = nullptr;
        tmpl.forcePowers.iLightningCount = 0;
        pTargetting = nullptr;
    }
    // Starts the cast and brings it into its loop.
    void Loop() {
        // The StateUpdate that finds the start animation finished begins the loop and already
        // strikes once, so a target in reach has one hit when this returns.
        power->Enter();
        FinishAnim();
        ASSERT_FALSE(power->StateUpdate());
        ASSERT_EQ(Playing(), anims.Find("ZapLoop"));
    }
};

// Something to strike, at a place; it counts the damage it is sent.
struct LightningTarget : public StateTestActor {
    Matrix at = Matrix::identity;
    std::vector<MsgDamage> zaps;
    explicit LightningTarget(const QVVector3& pos) : StateTestActor(AA_Biped, {{"Idle", 40}}) {
        at.Translation3() = pos;
        pLocalToWorld = &at;
    }
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) zaps.push_back(*static_cast<MsgDamage*>(m));
    }
};

}  // namespace

TEST(MorrakLightningPower, WithoutATargetInReachOneBoltShootsAheadAndHarmsNothing) {
    // At 900 it is beyond the default reach of 800, so it must give the same result as no target
    // at all.
    LightningTarget far(QVVector3(0, 0, -900));
    for (LightningTarget* target : {(LightningTarget*)nullptr, &far}) {
        LightningCaster c;
        c.brain.target = target;
        c.Loop();
        EXPECT_EQ(c.power->m_end[0], QVVector3(0, 0, -800)) << "the full reach straight ahead";
        EXPECT_EQ(c.power->m_end[1], QVVector3::zero) << "no second bolt";
        EXPECT_TRUE(far.zaps.empty());
    }
}

TEST(MorrakLightningPower, ExtraForceTargetsMakeASecondBoltButNeverAThird) {
    // All three are in reach: the outer two are about 316 away (100 to the side, 300 ahead)
    // against 800.
    LightningTarget first(QVVector3(0, 0, -300)), second(QVVector3(100, 0, -300)), third(QVVector3(-100, 0, -300));
    struct Case {
        std::vector<LightningTarget*> listed;
        std::vector<size_t> zaps;  // of first, second, third
    } cases[] = {
        {{}, {1, 0, 0}},
        {{&second}, {1, 1, 0}},
        {{&second, &third}, {1, 1, 0}},
    };
    for (const Case& k : cases) {
        // The targets outlive the casters, so the previous row's hits are cleared; after the loop
        // they hold those of the last row only.
        first.zaps.clear(), second.zaps.clear(), third.zaps.clear();
        LightningCaster c;
        c.brain.target = &first;
        c.targets.targetDataAttack.iTotalForceTargets = (int)k.listed.size();
        for (size_t i = 0; i < k.listed.size(); i++) c.targets.targetDataAttack.hForceTargetList[i] = k.listed[i];
        c.Loop();
        EXPECT_EQ((std::vector<size_t>{first.zaps.size(), second.zaps.size(), third.zaps.size()}), k.zaps);
    }
    // Damage per second, as an electric hit that is always taken.
    ASSERT_EQ(first.zaps.size(), 1u);
    const MsgDamage& zap = first.zaps[0];
    // 5 a second over one frame of 0.05 s is 0.25 for the single strike made so far.
    EXPECT_FLOAT_EQ(zap.fDamageValue, 5.0f * 0.05f);
    EXPECT_EQ(zap.type, (unsigned)DamageType_Electricity);
    EXPECT_EQ(zap.iAttackFlags, 0x8000);
    EXPECT_TRUE(zap.bAlwaysTakeDamage);
}

TEST(MorrakLightningPower, ACastRunsStartLoopEndThenRecharges) {
    LightningCaster c;
    c.Loop();
    EXPECT_FLOAT_EQ(c.power->m_activeTime, 2.0f);
    c.power->Update();
    // While the loop is active an Update holds the recharge at its full 15; the Update after the
    // cast has ended takes off the first 0.05.
    EXPECT_FLOAT_EQ(c.power->m_rechargeTime, 15.0f);
    // Cuts the 2 s short; run by frames of 0.05 s they would take 40.
    c.power->m_activeTime = 0.0f;
    EXPECT_FALSE(c.power->StateUpdate());
    EXPECT_EQ(c.Playing(), c.anims.Find("ZapEnd"));
    c.FinishAnim();
    EXPECT_TRUE(c.power->StateUpdate());

    // Recharging, a new cast does not start.
    c.power->Update();
    EXPECT_FLOAT_EQ(c.power->m_rechargeTime, 15.0f - 0.05f);
    c.animator.PlayAnim(c.anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
    c.power->Enter();
    EXPECT_EQ(c.Playing(), c.anims.Find("Idle"));
}

TEST(MorrakLightningPower, WithoutALoopAnimationTheCastEnds) {
    LightningCaster c(false);
    c.power->Enter();
    c.FinishAnim();
    // False although there is no loop: the cast goes from the start animation straight to the end
    // one and is over only when that has finished.
    EXPECT_FALSE(c.power->StateUpdate());
    EXPECT_EQ(c.Playing(), c.anims.Find("ZapEnd"));
    c.FinishAnim();
    EXPECT_TRUE(c.power->StateUpdate());
}

TEST(MorrakLightningPower, WithoutALightningBlockTheRecordsDefaultsServe) {
    StateTestActor a(AA_Biped, {{"Idle", 40}});
    MorrakLightningPower p(&a);
    // m_pData points at a record even though this actor was given none. With no animation named in
    // it, pStartAnim is null and the first StateUpdate after Enter ends the state.
    ASSERT_NE(p.m_pData, nullptr);
    EXPECT_EQ(p.m_pData->maxDistance, 800.0f);
    EXPECT_EQ(p.m_pData->rechargeTime, 15.0f);
    EXPECT_EQ(p.pStartAnim, nullptr);
    p.Enter();
    EXPECT_TRUE(p.StateUpdate()) << "nothing to cast: the state ends";
}
