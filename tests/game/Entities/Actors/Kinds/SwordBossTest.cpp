// The two sword bosses: the counted hits of the first (the beam's whole hits,
// the health bar they set, the flinches and the force blast, the lightning
// ball it takes first), the damage rules and summon events of the second.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Kinds/Nyxa.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/GameEntityFlags.h"
#include "game/Entities/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimControl.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestActor.h"
#include "support/game/TestAnimSet.h"
#include "support/game/TestBrain.h"

namespace swordboss {

// A boss of the class on the floor facing -z with its own record and type,
// state machine, animations (idle, the flinches, reflect, blast, summon),
// animator and movement body, at full health of 100.
template <class Boss, class Tmpl, class Desc>
struct BossRig : public Boss {
    StateMachine sm;
    Matrix m = Matrix::identity;
    Animator animator;
    QVVector3 lve;
    BipedAbility biped;
    MovementObject body;
    TestAnimSet anims;
    TestBrain brain;
    Tmpl tmpl;
    Desc desc;
    std::map<QVAnim*, std::vector<QVAnimScriptedEvent>> events;
    std::vector<std::string> raised;  // the events the boss raised on itself

    BossRig()
        : anims({{"Idle", 40, {}, 1}, {"FlinchBack", 20}, {"FlinchForward", 20}, {"FlinchLeft", 20},
                 {"FlinchRight", 20}, {"FlinchLargeBack", 60}, {"Reflect", 30}, {"Blast", 30}, {"Summon", 30}}) {
        tmpl.maxHealth = 100.0f;
        tmpl.iForceAwardedFromDeath = 10;
        tmpl.defaultAbilities = AA_Biped | AA_Flinch;
        TestActor_StandAlone(this, &m, &desc, &brain);
        animator.Init(anims.Script(), &lve);
        this->pAnimator = &animator;
        body.flags = MOVE_OnFloor;
        this->pMovementObject = &body;
        this->pBipedAbility = &biped;
        ActorAnims& a = desc.anims;
        a.pIdle = anims.Find("Idle");
        a.pFlinchBack = anims.Find("FlinchBack");
        a.pFlinchForward = anims.Find("FlinchForward");
        a.pFlinchLeft = anims.Find("FlinchLeft");
        a.pFlinchRight = anims.Find("FlinchRight");
        a.pFlinchLargeBack = anims.Find("FlinchLargeBack");
        sm.Reset();
        sm.pStates = Actor::actorStates;
        sm.pInstance = this;
        this->pSM = &sm;
        this->m_health = 100.0f;
        gUpdateTimeDelta = 0.05f;
        sm.SetState(ACTORSTATE_Idle, true);
    }
    ~BossRig() override {
        this->pDescriptor = nullptr;
        this->pPlayerInfo = nullptr;
        gUpdateTimeDelta = 0.0f;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) raised.push_back(static_cast<MsgEvent*>(msg)->pName);
        Boss::Message(msg);
    }
    int State() const { return sm.iState; }
    QVAnim* Playing() { return anims.Script()->currAnim.pQVAnim; }
    void Enter(int state) { sm.SetState(state, true); }
    void FinishAnim() { anims.Script()->currAnim.flags |= QVAnimScript_AnimInfo::AF_Finished; }
    // A code event over the frames of the named animation, firing in the window 0..2.
    void AddEvent(const char* anim, const char* name) {
        QVAnim* a = anims.Find(anim);
        std::vector<QVAnimScriptedEvent>& list = events[a];
        QVAnimScriptedEvent e{};
        e.pName = name;
        e.eventType = QVAnimScriptedEvent::ET_Code;
        e.frameNo = 1;
        e.to = 1;
        e.index = -1;
        e.soundId = -1;
        list.push_back(e);
        a->pCodeEvents = list.data();
        a->noOfCodeEvents = (s16)list.size();
        anims.Script()->startEventFrame = 0;
        anims.Script()->endEventFrame = 2;
    }
};

using TestVarkos = BossRig<Varkos, VarkosTemplateReflect, VarkosDescriptor>;
using TestNyxa = BossRig<Nyxa, NyxaTemplateReflect, NyxaDescriptor>;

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
    boss.m(3, 0) = 9000.0f;                        // far beyond any range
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

TEST(Nyxa, ItsSummonEventsAlternateTheirSecondNumber) {
    TestNyxa boss;
    boss.m_stage = 1;
    boss.AddEvent("Summon", "Summon");
    boss.animator.PlayAnim(boss.anims.Find("Summon"), 0.0f, 1.0f, 1.0f, 0.0f);
    boss.Enter(ACTORSTATE_Emote);
    for (int i = 0; i < 3; i++) boss.State_Emote_Update();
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
