// The two sword bosses: the counted hits of the first (the beam's whole hits,
// the health bar they set, the flinches and the force blast, the lightning
// ball it takes first), the damage rules and summon events of the second.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/AI/TeamData.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Kinds/Nyxa.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimControl.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestActor.h"
#include "support/game/TestAnimSet.h"
#include "support/game/TestBrain.h"
#include "support/game/SwordBossRig.h"

namespace swordboss {


// A damage record of the type from the sender, of the amount.
MsgDamage Hit(unsigned int type, GameEntity* sender, float amount = 10.0f) {
    MsgDamage d(type, sender, nullptr, sender);
    d.fDamageValue = amount;
    return d;
}

// A player who set the beam off: its force points are its progress record's.
struct Player : public StateTestActor {
    PlayerInfo info{0};
    Player() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        pPlayerInfo = &info;
        uniqueID = 1;
        g_SaveGameData.playerProgressData[0].m_currentForcePoints = 0;
    }
    ~Player() override { pPlayerInfo = nullptr; }
    int Points() const { return g_SaveGameData.playerProgressData[0].m_currentForcePoints; }
};

}  // namespace swordboss

using namespace swordboss;

TEST(Varkos, EachBeamHitIsAThirdOfTheBarAndFlinchesTheLastOneBeatsItWithoutPoints) {
    TestVarkos boss;
    Player player;
    MsgDamage emp = Hit(DamageType_EMP, &player, 0.0f);
    boss.Message(&emp);  // the player sets the beam off
    boss.Enter(ACTORSTATE_Idle);

    MsgDamage beam = Hit(DamageType_VarkosBeam, nullptr, 1.0f);
    boss.Message(&beam);
    EXPECT_NEAR(boss.m_health, 100.0f * 2.0f / 3.0f - 0.5f, 1e-3f);  // 66.1667
    EXPECT_EQ(boss.State(), ACTORSTATE_Flinch);
    EXPECT_EQ(boss.Playing(), boss.anims.Find("FlinchLargeBack"));
    EXPECT_EQ(beam.responseType, (unsigned)DR_Damaged);
    EXPECT_EQ(player.Points(), 3);  // a third of 10, truncated

    // Still flinching: the beam counts again.
    MsgDamage second = Hit(DamageType_VarkosBeam, nullptr, 1.0f);
    boss.Message(&second);
    EXPECT_NEAR(boss.m_health, 100.0f / 3.0f - 0.5f, 1e-3f);
    EXPECT_EQ(player.Points(), 6);

    MsgDamage third = Hit(DamageType_VarkosBeam, nullptr, 1.0f);
    boss.Message(&third);
    EXPECT_EQ(boss.m_health, 0.0f);
    EXPECT_FLOAT_EQ(boss.m_numHits, 3.0f);
    EXPECT_EQ(player.Points(), 6) << "the beaten boss's last hit awards nothing";
}

TEST(Varkos, SwordHitsInItsBusyStatesChangeNothingButTheBeamStillCounts) {
    for (int state : {ACTORSTATE_Flinch, ACTORSTATE_ForceBlast, ACTORSTATE_Override, ACTORSTATE_MorrakLightning}) {
        TestVarkos boss;
        Player player;
        boss.Enter(state);
        MsgDamage blade = Hit(DamageType_Blade, &player, 30.0f);
        boss.Message(&blade);
        EXPECT_EQ(boss.m_health, 100.0f) << state;
        EXPECT_EQ(boss.m_numHits, 0.0f) << state;
        EXPECT_EQ(boss.State(), state);
        EXPECT_TRUE(boss.m_bAttacked) << "every damage message marks the boss attacked";

        MsgDamage beam = Hit(DamageType_VarkosBeam, nullptr, 1.0f);
        boss.Message(&beam);
        EXPECT_FLOAT_EQ(boss.m_numHits, 1.0f) << state;
        EXPECT_EQ(boss.State(), ACTORSTATE_Flinch) << state;
    }
}

TEST(Varkos, HugeUntypedDamageCountsAWholeHitAndSmallOneNothing) {
    TestVarkos boss;
    MsgDamage small = Hit(DamageType_None, nullptr, 500.0f);
    boss.Message(&small);
    EXPECT_EQ(boss.m_numHits, 0.0f);
    EXPECT_NEAR(boss.m_health, 99.5f, 1e-4f);  // the bar is redrawn from the count
    MsgDamage huge = Hit(DamageType_None, nullptr, 10000.0f);
    boss.Message(&huge);
    EXPECT_FLOAT_EQ(boss.m_numHits, 1.0f);
    EXPECT_NEAR(boss.m_health, 100.0f * 2.0f / 3.0f - 0.5f, 1e-3f);
}

TEST(Varkos, TheFlinchAfterMaxFlinchesBecomesAForceBlastAndLightningFollowsWhenTheDrawSaysSo) {
    TestVarkos boss;
    boss.m_numFlinches = 2;
    boss.Enter(ACTORSTATE_Flinch);  // the third flinch
    EXPECT_EQ(boss.m_numFlinches, 3);
    // The boss is in its flinch when the blade's own handling ends: the
    // count reached maxFlinches, so the flinch turns into a blast at once.
    boss.tmpl.maxFlinches = 3;
    boss.Enter(ACTORSTATE_Idle);
    Player player;
    MsgDamage blade = Hit(DamageType_Blade, &player, 10.0f);
    blade.bAlwaysTakeDamage = true;
    boss.Message(&blade);
    EXPECT_EQ(boss.State(), ACTORSTATE_ForceBlast);

    // When the blast ends the count restarts; "useLightning" of 0 or 1
    // always leads to lightning, with no draw (no division by zero).
    for (int chance : {0, 1}) {
        boss.tmpl.useLightning = chance;
        boss.m_numFlinches = 3;
        boss.Enter(ACTORSTATE_ForceBlast);
        const int seed = QVUtil_gRandomSeed;
        boss.FinishAnim();
        boss.State_ForceBlast_Update();
        EXPECT_EQ(boss.State(), ACTORSTATE_MorrakLightning) << chance;
        EXPECT_EQ(boss.m_numFlinches, 0);
        EXPECT_EQ(QVUtil_gRandomSeed, seed) << "no number drawn";
    }
}

TEST(Varkos, WithAHintItTakesTheFirstLightningBallWhateverItsRangeOnlyUntilItReflected) {
    TestVarkos boss;
    boss.tmpl.bHint = 1;
    boss.m_bHitByLightning = boss.tmpl.bHint == 0;  // as LoadDone leaves it
    boss.m.SetTranslation(QVVector3(9000, 0, 0));  // far beyond any range
    MsgLightningBallTarget ask{};
    ask.eType = MSG_LightningBallTarget;
    ask.m_startPos = QVVector3::zero;
    ask.m_startDir = QVVector3(-1, 0, 0);  // and behind the thrower
    ask.m_curRangeSqr = 100.0f * 100.0f;
    ask.m_curAngle = 0.9f;
    ask.m_pTarget = nullptr;
    boss.Message(&ask);
    EXPECT_EQ(ask.m_pTarget, &boss);

    boss.Enter(ACTORSTATE_Override);
    boss.Enter(ACTORSTATE_Idle);  // the reflection's end
    EXPECT_TRUE(boss.m_bHitByLightning);
    ask.m_pTarget = nullptr;
    boss.Message(&ask);
    EXPECT_EQ(ask.m_pTarget, nullptr);
}

TEST(Varkos, NotAttackableItAnswersNoAttackAndIsNoAttackTarget) {
    TestVarkos boss;
    boss.tmpl.bAttackable = 0;
    MsgAreYouAttackable ask;
    ask.uAttackTypes = ~0u;
    boss.Message(&ask);
    EXPECT_EQ(ask.uAttackTypes, 0u);
    boss.tmpl.bAttackable = 1;
    boss.Enter(ACTORSTATE_ForceBlast);
    ask.uAttackTypes = ~0u;
    boss.Message(&ask);
    EXPECT_EQ(ask.uAttackTypes, 0u) << "not while blasting";
}

TEST(Nyxa, UntypedDamageTakesAQuarterAndARobotsBlowOnlyFlinches) {
    for (int attackable : {1, 0}) {
        TestNyxa boss;
        boss.tmpl.bAttackable = (unsigned char)attackable;
        MsgDamage none = Hit(DamageType_None, nullptr, 1.0f);
        boss.Message(&none);
        EXPECT_NEAR(boss.m_health, 100.0f - 25.1f, 1e-3f) << attackable;
    }

    TestNyxa boss;
    StateTestActor robot(AA_Biped, {{"Idle", 40, {}, 1}});
    robot.tmpl.gameEntityFlags = GEFLAG_Mekkan;
    robot.desc.pReflect = &robot.tmpl;
    MsgDamage blow = Hit(DamageType_Physical, &robot, 40.0f);
    boss.Message(&blow);
    EXPECT_EQ(boss.m_health, 100.0f);
    EXPECT_EQ(boss.State(), ACTORSTATE_Flinch);
    EXPECT_EQ(boss.eLastFlinchReaction, (unsigned)FR_None);
    robot.desc.pReflect = nullptr;
}

// The blade's own pass damages the boss; the boss's handler must not apply
// the same hit a second time, nor award its force points twice.
TEST(Nyxa, ASwordHitIsTakenOnceAndItsForcePointsAwardedOnce) {
    TestNyxa boss;
    Player player;
    TeamData team;
    player.pTeamData = &team;
    boss.Enter(ACTORSTATE_Idle);
    MsgDamage blade = Hit(DamageType_Blade, &player, 20.0f);
    boss.Message(&blade);
    EXPECT_NEAR(boss.m_health, 80.0f, 1e-3f);
    EXPECT_NEAR(boss.m_numHits, 0.3f, 1e-6f);
    EXPECT_EQ(player.Points(), 2);  // a fifth of 10
    player.pTeamData = nullptr;
}

TEST(Nyxa, ItsSummonEventsAlternateTheirSecondNumber) {
    TestNyxa boss;
    boss.m_stage = 1;
    boss.raised.clear();  // the idle state's own event at set-up
    for (int i = 0; i < 3; i++) boss.RaiseSummonEvent();
    EXPECT_EQ(boss.raised, (std::vector<std::string>{"Stage2_Summon1", "Stage2_Summon2", "Stage2_Summon1"}));
}

TEST(Nyxa, DamageInTheAirIsDroppedWhole) {
    TestNyxa boss;
    boss.Enter(ACTORSTATE_Jump);  // a jumping, in-air state
    MsgDamage none = Hit(DamageType_None, nullptr, 1.0f);
    boss.Message(&none);
    EXPECT_EQ(boss.m_health, 100.0f);
    EXPECT_FALSE(boss.m_bAttacked);
}

// The fight goals, on the boss's own AI brain.

TEST(VarkosFight, TauntListsOfNoneOrOneAnimationDrawNoNumberAndNoListLeavesTheGoalRunning) {
    for (int count : {0, 1}) {
        TestVarkos boss;
        VarkosFightData data[1];
        if (count == 1) {
            static const char* one[1] = {"Biped_Swing1"};
            data[0].taunt.pAnimName = one;
            data[0].taunt.animCount = 1;
        }
        boss.tmpl.pVarkosFight = data;
        boss.tmpl.iVarkosFightCount = 1;
        Varkos_Fight fight(&boss.ai, boss.move);
        EXPECT_EQ(fight.m_pData, &data[0]);
        const int seed = QVUtil_gRandomSeed;
        fight.ActivateTaunt();
        fight.ActivateTaunt();
        EXPECT_EQ(QVUtil_gRandomSeed, seed) << count;
        EXPECT_EQ(fight.m_lastTaunt, 0);
        EXPECT_EQ(fight.m_pActiveAction, &fight.m_emote);
        boss.tmpl.pVarkosFight = nullptr;
        boss.tmpl.iVarkosFightCount = 0;
    }
    TestVarkos boss;  // no "pVarkosFight" at all
    Varkos_Fight fight(&boss.ai, boss.move);
    EXPECT_EQ(fight.m_pData, nullptr);
    fight.Activate(true);
    for (int i = 0; i < 400; i++) fight.Process();  // waits and skipped taunts
    EXPECT_EQ(fight.m_status, AIAction::Active);
}

TEST(VarkosFight, TheFightStateMovesToTheCentreThenBlastsThenCastsLightningThenHandsBack) {
    TestVarkos boss;
    Varkos_Fight fight(&boss.ai, boss.move);
    fight.m_stage = Varkos_Fight::Stage_2;
    fight.ActivateFightState();
    EXPECT_EQ(fight.m_pActiveAction, &fight.m_move);
    EXPECT_EQ(fight.m_FightState, Varkos_Fight::FIGHTSTATE_ForcePush);
    EXPECT_TRUE(fight.UpdateFightState());
    EXPECT_EQ(fight.m_pActiveAction, &fight.m_blast);
    EXPECT_TRUE(fight.UpdateFightState());
    EXPECT_EQ(fight.m_pActiveAction, &fight.m_lighting);
    EXPECT_FALSE(fight.UpdateFightState());
    EXPECT_EQ(fight.m_FightState, Varkos_Fight::FIGHTSTATE_None);
    EXPECT_FALSE(fight.UpdateFightState());
}

TEST(VarkosFight, InTheSecondStageAHitTakenWhileFlinchingIsAnsweredOnceTheFlinchIsOver) {
    TestVarkos boss;
    Varkos_Fight fight(&boss.ai, boss.move);
    fight.m_stage = Varkos_Fight::Stage_2;
    fight.Activate(true);
    fight.ActivateCombat();
    MsgDamage beam = Hit(DamageType_VarkosBeam, nullptr, 1.0f);
    boss.Message(&beam);
    ASSERT_EQ(boss.State(), ACTORSTATE_Flinch);
    fight.Process();
    EXPECT_EQ(fight.m_numHits, 0) << "not while flinching";
    EXPECT_NE(fight.m_pActiveAction, &fight.m_emote);
    boss.Enter(ACTORSTATE_Idle);
    fight.Process();
    EXPECT_EQ(fight.m_numHits, 1);
    EXPECT_EQ(fight.m_pActiveAction, &fight.m_emote) << "a taunt answers the hit";
}

TEST(NyxaFight, TheGoalKeepsTheBossStageAndACustomAttackEndsThePause) {
    TestNyxa boss;
    NyxaFight fight(&boss.ai, boss.move);
    fight.SetStage(1);
    EXPECT_EQ(boss.m_stage, 1);
    fight.m_bPause = true;
    fight.m_pauseTime = 4.0f;
    fight.DoCustomAttack();
    EXPECT_FALSE(fight.m_bPause);
    EXPECT_EQ(fight.m_pauseTime, 0.0f);
    // Without its stage spot the super jump has no target and ends at once.
    fight.ActivateSuperJump(NyxaFight::JL_Initial);
    EXPECT_EQ(fight.m_jump.m_status, AIAction::Finished);
}
