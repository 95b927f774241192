// The actor's health and its damage pipeline: what a hit changes, which
// rules drop or block it, the team rules, the answers written back into the
// record, and the state that follows (flinch or death).
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/FireRateController.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "qv/collision/QVCollisionTypes.h"
#include "support/game/TestTeams.h"

namespace {

// Each section is an actor type that isolates one rule. Fighter has no flinch ability and serves
// as the attacker, Dummy is the plain victim and the one with a regeneration pause, and Hero adds
// the player flag and a hard-mode maximum. The empty Placed section is the second name that Make
// passes for every actor.
const char* const kDamageActorTypes = R"([Dummy]
defaultAbilities = "AA_Biped AA_Flinch"
gameEntityFlags = "GEFLAG_TeamData"
maxHealth = 100
healthRegenPause = 4
[Fighter]
defaultAbilities = "AA_Biped"
gameEntityFlags = "GEFLAG_TeamData"
maxHealth = 100
[Harrier]
defaultAbilities = "AA_Biped AA_Flinch"
eGameActorType = "GAT_HarrierMekkan"
gameEntityFlags = "GEFLAG_Mekkan"
maxHealth = 100
[Hero]
defaultAbilities = "AA_Biped AA_Flinch"
gameEntityFlags = "GEFLAG_Player GEFLAG_TeamData"
maxHealth = 100
hardMaxHealth = 150
[Armoured]
defaultAbilities = "AA_Biped AA_Flinch"
bInvulnerableToBrandglows = true
maxHealth = 100
[Sabotage]
defaultAbilities = "AA_Biped AA_Flinch"
eGameActorType = "GAT_SabotageMekkan"
gameEntityFlags = "GEFLAG_Mekkan"
maxHealth = 100
[Placed]
)";

// Builds victims and attackers from the types above and sends them damage records. A test makes
// its actors, sets any sender power-up, builds the record with Hit and delivers it through
// Message, then reads the answer from the record and the effect from the victim. Power-ups and the
// game mode are global, so the fixture has to undo them.
class ActorDamageTest : public ActorPlayersFixture {
protected:
    void SetUp() override {
        SetUpWith(kDamageActorTypes);
        savedMode = gb.gameMode;
    }
    // Player infos, cloaks and attack states belong to the tests, often as locals that are gone by
    // now. Actors must let go of them before the base tears the actors down, which also covers a
    // test that left early on a failed ASSERT. The power-up timers sit in the global save data and
    // would otherwise leak into later tests.
    void TearDown() override {
        for (Actor* a : actors) {
            a->pPlayerInfo = nullptr;  // the tests' own records
            a->pCloakingAbility = nullptr;
            a->pCurrentAttackState = nullptr;
        }
        for (PowerUp& p : g_SaveGameData.playerProgressData[0].m_powerUpList) p.fTimer = 0.0f;
        gb.gameMode = savedMode;
        ActorPlayersFixture::TearDown();
    }
    // A full-health actor of the type at the position, facing -z.
    Actor* Make(const char* type, QVVector3 pos = QVVector3::zero) {
        Actor* a = ActorPlayersFixture::Make(type, "Placed");
        EXPECT_NE(a->pLocalToWorld, nullptr);
        // EXPECT does not stop the test, so the guard keeps a missing matrix from turning into a
        // crash.
        if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(pos);
        a->m_health = a->GetMaxHealth();
        // The meter starts full; the tests that want its shield fill it themselves.
        if (a->m_pForcePower) a->m_pForcePower->m_currentForcePower = 0.0f;
        return a;
    }
    // A hit of `amount` from the sender, set as senders set it.
    static MsgDamage Hit(GameEntity* sender, float amount, unsigned int type = DamageType_Blade, int flags = 0) {
        MsgDamage m(type, sender, nullptr, nullptr);
        m.iAttackFlags = flags;
        // The sender's double damage is applied here, when the amount is set, and not on arrival.
        // A test must therefore give the sender its power-up before it calls Hit.
        m.SetDamageAmount(amount);
        return m;
    }
    // Sends a fresh copy of the hit; the victim's health afterwards.
    static float HealthAfter(Actor* victim, MsgDamage m) {
        // The record is taken by value because the victim writes its answer into it. The caller's
        // record stays unanswered and can be sent again.
        victim->Message(&m);
        return victim->m_health;
    }
    // Gives the sender a player whose double-damage power-up runs.
    void GiveDoubleDamage(Actor* sender) {
        sender->pPlayerInfo = &senderInfo;
        // The timer goes into progress slot 0, matching the 0 that senderInfo is built with.
        // Heroes in the same test use PlayerInfo(1) to stay apart from this power-up.
        g_SaveGameData.playerProgressData[0].m_powerUpList[PUT_DoubleDamage].fTimer = 5.0f;
    }

    PlayerInfo senderInfo{0};
    TheGameMode savedMode = TGM_Normal;
};

TEST_F(ActorDamageTest, AlterHealthScalesClampsAndRespectsDeathAndInvulnerability) {
    // A lastAmount of 0 marks a call that is expected to do nothing. Otherwise it is the size of
    // the change without its sign, after scaling but before clamping: health 3 with -5 ends at 0
    // and records 5, while -10 from a blaster on the Harrier is scaled to 1 and records 1.
    struct Case {
        const char* type;
        float health;
        float amount;
        int damageType;
        unsigned long long flags;
        float invincibleTimer;
        float health2;  // afterwards
        float lastAmount;
    } const cases[] = {
        {"Harrier", 100, -10, DamageType_Blaster, 0, 0, 99, 1},    // a tenth of a bolt
        {"Harrier", 100, -10, DamageType_Blade, 0, 0, 90, 10},     // blades in full
        {"Dummy", 3, -5, DamageType_Blade, 0, 0, 0, 5},            // clamped at 0, the amount asked for
        {"Dummy", 0, 10, DamageType_None, 0, 0, 0, 0},             // the dead stay dead
        {"Dummy", 100, 20, DamageType_None, 0, 0, 100, 20},        // full health: healing still counts
        {"Dummy", 50, -10, DamageType_Blade, 0x40, 0, 50, 0},      // invulnerable flag
        {"Dummy", 50, 10, DamageType_None, 0x40, 0, 60, 10},       // ... still heals
        {"Dummy", 50, -10, DamageType_Blade, 0, 0.5f, 50, 0},      // invincible timer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.health << " " << c.amount << " flags " << c.flags);
        Actor* a = Make(c.type);
        a->m_health = c.health;
        a->iActorFlags |= c.flags;
        a->m_fInvincibleTimer = c.invincibleTimer;
        a->AlterHealth(c.amount, c.damageType);
        EXPECT_FLOAT_EQ(a->m_health, c.health2);
        EXPECT_FLOAT_EQ(a->m_lastDamageAmount, c.lastAmount);
        const bool changed = c.lastAmount != 0.0f;
        // Healing sets these timers as well as damage does, even at full health, where the health
        // itself does not move. The pause comes from the template, so it is 4 for Dummy.
        EXPECT_FLOAT_EQ(a->m_attacked, changed ? 2.0f : 0.0f);
        EXPECT_FLOAT_EQ(a->m_healthRegenTimer, changed ? a->GetTemplateReflect()->healthRegenPause : 0.0f);
        if (changed) {
            EXPECT_EQ(a->lastDamageType, (unsigned)c.damageType);
        }
    }
}

TEST_F(ActorDamageTest, HardModeCapsOnlyPlayersAtTheirHardMaximum) {
    gb.gameMode = TGM_Hard;
    Actor* hero = Make("Hero");
    Actor* other = Make("Hero");
    // Both actors share one template, so the player info is the only difference between them. 90 +
    // 100 = 190 is then cut to the hard maximum of 150 for the player and to the normal 100 for
    // the other.
    hero->pPlayerInfo = &senderInfo;
    hero->m_health = other->m_health = 90.0f;
    hero->AlterHealth(100.0f, DamageType_None);
    other->AlterHealth(100.0f, DamageType_None);
    EXPECT_FLOAT_EQ(hero->m_health, 150.0f);
    EXPECT_FLOAT_EQ(other->m_health, 100.0f);
}

TEST_F(ActorDamageTest, ABlowDamagesFlinchesAndRecordsWhoHit) {
    Actor* dummy = Make("Dummy");
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));  // in front of the dummy
    // The second blow lands while the first flinch still runs and must flinch again, as this
    // victim has no player and so no flinch window. Two flinches also stay under the three in a
    // row that suppress further ones.
    for (float expected : {75.0f, 50.0f}) {
        MsgDamage m = Hit(fighter, 25.0f);
        dummy->Message(&m);
        EXPECT_FLOAT_EQ(dummy->m_health, expected);
        EXPECT_EQ(m.responseType, (unsigned)DR_Damaged);
        EXPECT_EQ(dummy->pSM->iState, ACTORSTATE_Flinch);
    }
    // The victim stands at z 0 and the attacker at -300, so the direction from one to the other is
    // +300 along z, or 1 when normalised.
    EXPECT_NEAR(dummy->hitDirection.z, 1.0f, 1e-6f) << "from the attacker to the victim";
    EXPECT_TRUE(dummy->m_hLastActorToDamageThisActor.IsValid());
    EXPECT_EQ(dummy->m_hLastActorToDamageThisActor.pActor, fighter);
    EXPECT_FLOAT_EQ(dummy->actorFX.fHitFlashIntensity, 1.0f);

    // 60 against the remaining 50 clamps at 0 and leads to death instead of another flinch. The
    // blade type is what sets bWasBladeDeath; the explosion below leaves it false.
    MsgDamage kill = Hit(fighter, 60.0f);
    dummy->Message(&kill);
    EXPECT_FLOAT_EQ(dummy->m_health, 0.0f);
    EXPECT_EQ(dummy->pSM->iState, ACTORSTATE_Death);
    EXPECT_TRUE(dummy->bWasBladeDeath);

    Actor* saboteur = Make("Sabotage");
    MsgDamage blast = Hit(fighter, 500.0f, DamageType_Explosion);
    saboteur->Message(&blast);
    EXPECT_EQ(saboteur->pSM->iState, ACTORSTATE_Dead) << "through the death into the dead state";
    EXPECT_TRUE(saboteur->iActorFlags & 0x40000) << "a sabotage robot vanishes";
    EXPECT_FALSE(saboteur->bWasBladeDeath);
}

TEST_F(ActorDamageTest, TeamsIgnoreTheirOwnUnlessTheSenderSaysOtherwise) {
    TestTeam player("Player"), enemy("Enemy");
    struct Case {
        // Null leaves the victim without a team, and such a victim can be hurt by any team tested
        // here.
        TestTeam* dummyTeam;
        TestTeam* fighterTeam;
        bool ignoreTeams;
        float health;
        bool flinch;
    } const cases[] = {
        {&enemy, &enemy, false, 100, false},   // same team: ignored
        {&player, &player, false, 100, false},
        {&player, &player, true, 100, false},  // players' teams never hurt their own
        {&enemy, &enemy, true, 75, true},      // any other team does when told to
        {&enemy, &player, false, 75, true},
        {nullptr, &enemy, false, 75, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.dummyTeam ? c.dummyTeam->team.pName : "none") << " / "
                                        << c.fighterTeam->team.pName << " ignore " << c.ignoreTeams);
        Actor* dummy = Make("Dummy");
        Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
        ASSERT_NE(dummy->pTeamData, nullptr);
        if (c.dummyTeam) c.dummyTeam->Join(dummy);
        c.fighterTeam->Join(fighter);
        MsgDamage m = Hit(fighter, 25.0f);
        // The answer field also carries a request: the sender presets it before sending, and the
        // victim reads it before writing its own answer. It must be set after Hit and before
        // Message.
        if (c.ignoreTeams) m.responseType = DR_IgnoreTeams;
        dummy->Message(&m);
        EXPECT_FLOAT_EQ(dummy->m_health, c.health);
        EXPECT_EQ(dummy->pSM->iState == ACTORSTATE_Flinch, c.flinch);
    }
}

TEST_F(ActorDamageTest, ReceiversDoNotDoubleTheAmountASenderDoubledAlready) {
    // The dance bonus is added to the doubled amount: 2 × 25 + 30.
    Actor* dummy = Make("Dummy");
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    // Must come before Hit, which doubles 25 to 50. With the dance bonus the victim loses 80 and
    // keeps 20; a second doubling on arrival would make it 130 and kill it.
    GiveDoubleDamage(fighter);
    dummy->SetState(ACTORSTATE_Dance, false, false);
    MsgDamage m = Hit(fighter, 25.0f);
    ASSERT_FLOAT_EQ(m.fDamageValue, 50.0f);
    dummy->Message(&m);
    EXPECT_FLOAT_EQ(dummy->m_health, 20.0f);
    EXPECT_EQ(dummy->pSM->iState, ACTORSTATE_Dance) << "a dancer does not flinch";

    // A player's fire-rate controller hands back the amount it lets through.
    Actor* hero = Make("Hero");
    PlayerInfo heroInfo(1);
    hero->pPlayerInfo = &heroInfo;
    // The sender is still doubled, so 20 becomes 40 and leaves 60. If the amount passed back by
    // the controller were doubled again, the hero would lose 80 and keep 20.
    MsgDamage shot = Hit(fighter, 20.0f, DamageType_Blaster);
    hero->Message(&shot);
    EXPECT_FLOAT_EQ(hero->m_health, 60.0f);
    hero->pPlayerInfo = nullptr;
}

TEST_F(ActorDamageTest, APlayersFlinchWindowHoldsOffFlinchesButAHeavyBlowRestartsANormalOne) {
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    // A timer above 0 means a window is open, and -1 means none. An open window holds off an
    // ordinary blow; a heavy one breaks through a normal window but not a large one. In the last
    // case no window is open, yet having an interaction target is enough to stop the flinch. The
    // damage of 10 lands in every case.
    struct Case {
        float timer;  // the flinch window still running
        int type;     // 0 normal, 1 large
        bool heavy;
        bool interacting;
        bool flinch;
    } const cases[] = {
        {-1.0f, 0, false, false, true},  {0.5f, 0, false, false, false}, {0.5f, 0, true, false, true},
        {0.5f, 1, true, false, false},   {-1.0f, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer << " type " << c.type << " heavy " << c.heavy
                                        << " interacting " << c.interacting);
        Actor* hero = Make("Hero");
        PlayerInfo heroInfo(1);
        hero->pPlayerInfo = &heroInfo;
        hero->m_fFlinchTimer = c.timer;
        hero->m_eFlinchType = c.type;
        hero->m_fCurrentFlinchTime = 0.8f;
        if (c.interacting) {
            ASSERT_NE(hero->pTargetting, nullptr);
            hero->pTargetting->targetDataInteract.hCurrentTarget = fighter;
        }
        MsgDamage m = Hit(fighter, 10.0f, DamageType_Blade, c.heavy ? static_cast<int>(AttackActionFlags_HeavyAttack) : 0);
        hero->Message(&m);
        EXPECT_FLOAT_EQ(hero->m_health, 90.0f);
        EXPECT_EQ(hero->pSM->iState == ACTORSTATE_Flinch, c.flinch);
        // Restarted: the new flinch opens a whole window (the hero has no flinch animation to add).
        if (c.timer > 0.0f && c.type == 0 && c.heavy) {
            // The timer stood at 0.5 before the blow, so finding the template's full window shows
            // that a new flinch began and the old one did not merely carry on.
            EXPECT_FLOAT_EQ(hero->m_fFlinchTimer, hero->GetTemplateReflect()->fNormalFlinchTimeWindow);
        }
        // heroInfo is local to this pass of the loop, so the actor, which lives until TearDown,
        // must drop it here.
        hero->pPlayerInfo = nullptr;
    }
}

TEST_F(ActorDamageTest, AnAttackStatesDirectionalShieldBlocksItsSideUnlessTheBlowIsHeavy) {
    struct Case {
        unsigned int shield;
        // Facing -z, the victim has a sender at -300 in front of it and one at 300 behind. With
        // both shield flags set, a blow from behind is blocked, so the flags add up.
        float senderZ;  // the victim faces -z
        int flags;
        bool blocked;
    } const cases[] = {
        {AttackStateFlags_ShieldFront, -300, 0, true},
        {AttackStateFlags_ShieldFront, 300, 0, false},
        {AttackStateFlags_ShieldFront, -300, AttackActionFlags_HeavyAttack, false},
        {AttackStateFlags_ShieldRear, 300, 0, true},
        {AttackStateFlags_ShieldRear, -300, 0, false},
        {AttackStateFlags_ShieldFront | AttackStateFlags_ShieldRear, 300, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shield " << c.shield << " sender z " << c.senderZ << " flags " << c.flags);
        Actor* dummy = Make("Dummy");
        Actor* fighter = Make("Fighter", QVVector3(0, 0, c.senderZ));
        AttackState state;
        state.flags = c.shield;
        // The actor keeps only a pointer to this local state, so it has to be cleared before the
        // pass of the loop ends.
        dummy->pCurrentAttackState = &state;
        MsgDamage m = Hit(fighter, 25.0f, DamageType_Blade, c.flags);
        dummy->Message(&m);
        EXPECT_FLOAT_EQ(dummy->m_health, c.blocked ? 100.0f : 75.0f);
        EXPECT_EQ(m.responseType, c.blocked ? (unsigned)DR_Blocked : (unsigned)DR_Damaged);
        dummy->pCurrentAttackState = nullptr;
    }
    // The beam goes through a block all the same.
    Actor* dummy = Make("Dummy");
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    AttackState state;
    state.flags = AttackStateFlags_ShieldFront;
    dummy->pCurrentAttackState = &state;
    // Damage and flinch are judged separately here: the beam takes its 25 through the front
    // shield, yet the block still suppresses the flinch.
    MsgDamage beam = Hit(fighter, 25.0f, DamageType_VarkosBeam);
    dummy->Message(&beam);
    EXPECT_FLOAT_EQ(dummy->m_health, 75.0f);
    EXPECT_NE(dummy->pSM->iState, ACTORSTATE_Flinch) << "blocked: no flinch";
}

TEST_F(ActorDamageTest, DroppedMessagesAndTheOnesThatAlwaysGetThrough) {
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    MsgDamage plain = Hit(fighter, 25.0f), always = Hit(fighter, 25.0f), over = Hit(fighter, 25.0f);
    always.bAlwaysTakeDamage = true;
    over.bInvulnerabilityOverride = true;

    Actor* dummy = Make("Dummy");
    // The same timer covers both sends. The plain hit is dropped at 100, and the one marked
    // bAlwaysTakeDamage then takes 25.
    dummy->m_ignoreDamageTimer = 0.5f;
    EXPECT_FLOAT_EQ(HealthAfter(dummy, plain), 100.0f);
    EXPECT_FLOAT_EQ(HealthAfter(dummy, always), 75.0f);

    // Under the invincibility power-up even those are dropped.
    Actor* hero = Make("Hero");
    hero->pPlayerInfo = &senderInfo;
    g_SaveGameData.playerProgressData[0].m_powerUpList[PUT_Invincibility].fTimer = 5.0f;
    // Copied by hand instead of going through HealthAfter, because the answer is read too. A
    // dropped message keeps DR_None, unlike a blocked one, which reports DR_Blocked.
    MsgDamage toHero = always;
    hero->Message(&toHero);
    EXPECT_FLOAT_EQ(hero->m_health, 100.0f);
    EXPECT_EQ(toHero.responseType, (unsigned)DR_None);

    Actor* tired = Make("Dummy");
    // Three flinches in a row suppress the next flinch but not the damage, which still takes 25.
    tired->m_numFlinches = 3;  // flinched three times in a row
    EXPECT_FLOAT_EQ(HealthAfter(tired, plain), 75.0f);
    EXPECT_NE(tired->pSM->iState, ACTORSTATE_Flinch);

    // Invulnerable to blades: unchanged unless overridden; other kinds hurt.
    Actor* armoured = Make("Armoured");
    // Health carries over between these three hits on one actor: 100 after the plain blade, 75
    // after the override, 50 after the blaster.
    EXPECT_FLOAT_EQ(HealthAfter(armoured, plain), 100.0f);
    EXPECT_FLOAT_EQ(HealthAfter(armoured, over), 75.0f);
    MsgDamage shot = Hit(fighter, 25.0f, DamageType_Blaster);
    EXPECT_FLOAT_EQ(HealthAfter(armoured, shot), 50.0f);
}

TEST_F(ActorDamageTest, ACloakAbsorbsHitsButNotTheDisruptingKinds) {
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    Actor* dummy = Make("Dummy");
    CloakingAbility cloak(dummy);
    cloak.m_state = 0;
    // With this flag set the cloak answers the blade with DR_Cloaked and no health is lost, while
    // the EMP still takes 25. Once it is cleared below, a blade hurts as usual, from 75 down to
    // 50.
    cloak.m_bEffectedByDamage = true;
    dummy->pCloakingAbility = &cloak;
    MsgDamage blade = Hit(fighter, 25.0f);
    dummy->Message(&blade);
    EXPECT_EQ(blade.responseType, (unsigned)DR_Cloaked);
    EXPECT_FLOAT_EQ(dummy->m_health, 100.0f);
    MsgDamage emp = Hit(fighter, 25.0f, DamageType_EMP);
    dummy->Message(&emp);
    EXPECT_FLOAT_EQ(dummy->m_health, 75.0f);
    cloak.m_bEffectedByDamage = false;
    MsgDamage unaffected = Hit(fighter, 25.0f);
    dummy->Message(&unaffected);
    EXPECT_FLOAT_EQ(dummy->m_health, 50.0f);
}

TEST_F(ActorDamageTest, EMPReadiesARobotForTheStun) {
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    Actor* robot = Make("Harrier");
    // A Harrier takes only a tenth of a blaster bolt, but EMP counts in full: 100 - 10 = 90.
    MsgDamage m = Hit(fighter, 10.0f, DamageType_EMP);
    robot->Message(&m);
    EXPECT_TRUE(robot->bAttackSystem_ReadyToStun);
    EXPECT_EQ(robot->pSM->iState, ACTORSTATE_Flinch);
    EXPECT_FLOAT_EQ(robot->m_health, 90.0f);
}

TEST_F(ActorDamageTest, ASwordFightersShieldReflectsWhatHitsItsFrontQuarter) {
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    struct Case {
        float degrees;  // of the contact off the victim's facing
        unsigned int type;
        bool reflected;
    } const cases[] = {{30, DamageType_Blaster, true},   {-30, DamageType_Blaster, true},
                       {60, DamageType_Blaster, false},  {-60, DamageType_Blaster, false},
                       {0, DamageType_Blade, false},     {180, DamageType_Blaster, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " type " << c.type);
        Actor* dummy = Make("Dummy");
        dummy->m_bVardanCombat_ShieldActive = true;
        const float r = c.degrees * (float)M_PI / 180.0f;
        QVCollisionResult contact{};
        // The victim faces -z, so 0 degrees puts the contact at z -50 and positive angles move it
        // towards +x. 30 degrees gives x 25 and z about -43.3, inside the front quarter of 45
        // degrees to each side; 60 degrees gives x about 43.3 and z -25, outside it.
        contact.pos = QVVector3(std::sin(r) * 50.0f, 100.0f, -std::cos(r) * 50.0f);
        // Built directly because Hit passes no contact, and the angle under test comes from the
        // contact position, not from where the fighter stands.
        MsgDamage m(c.type, fighter, &contact, nullptr);
        m.SetDamageAmount(25.0f);
        m.m_damageVel = QVVector3(0, 0, 500);
        dummy->Message(&m);
        // The active shield blocks every case here without loss of health, even a contact at 180
        // degrees. The angle and the type decide only whether a reflected velocity is written
        // back, so a blade straight ahead is blocked but not reflected.
        EXPECT_EQ(m.responseType, (unsigned)DR_Blocked);
        EXPECT_EQ(m.vReflectVel.MagSquared() > 1.0f, c.reflected);
        EXPECT_FLOAT_EQ(dummy->m_health, 100.0f);
    }
}

TEST_F(ActorDamageTest, TheForcePoolSoaksDamageFirst) {
    Actor* fighter = Make("Fighter", QVVector3(0, 0, -300));
    Actor* hero = Make("Hero");
    ASSERT_NE(hero->m_pForcePower, nullptr);
    PlayerInfo heroInfo(1);
    hero->pPlayerInfo = &heroInfo;
    // Make empties the pool, so the test fills it after creation. It takes 40 of the 100, and the
    // other 60 bring the hero from 100 to 40.
    hero->m_pForcePower->m_currentForcePower = 40.0f;
    MsgDamage m = Hit(fighter, 100.0f);
    hero->Message(&m);
    EXPECT_FLOAT_EQ(hero->m_health, 40.0f) << "60 of the 100 get through";
    MsgDamage shieldBreaker = Hit(fighter, 50.0f, DamageType_Blade, AttackActionFlags_IgnoreForceShield);
    hero->m_health = 100.0f;
    heroInfo.m_gameData.pFireRateController->m_damageControl.m_timer = 0.0f;  // the first hit's cool-down is over
    hero->Message(&shieldBreaker);
    EXPECT_FLOAT_EQ(hero->m_health, 50.0f);
    hero->pPlayerInfo = nullptr;
}

}  // namespace
