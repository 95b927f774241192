// The actor's services and pick-ups: health regeneration, the readers of
// animation event parameters, chatter, force crystals and other power-ups,
// the timed power-ups' frame and the HUD count of a collected weapon.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "game/UI/Hud/PZHud.h"

namespace {

// Drives an actor through its service calls and messages and compares the results with worked
// numbers. Time is faked: a test sets gUpdateTimeDelta and calls the update itself, so one call is
// one frame of known length. Pick-ups go in as messages, and their effect is read back from the
// player's progress data, the force meter or the HUD. Hero gives a registered player, while a
// Walker stands for an actor without player info. The time step, the cheat mask and the HUD
// instance are program-wide and are put back after each test.
const char* const kServiceTypes = R"([Walker]
defaultAbilities = "AA_Biped"
maxHealth = 40
[Hero]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
maxHealth = 100
[Tripod]
defaultAbilities2 = "AA2_TrispindleMekkan"
eGameActorType = "GAT_Trispindle"
maxHealth = 200
[Placed]
[PlacedPlayer]
gameEntityFlags = "GEFLAG_Player"
)";

// A picked-up gun with twelve rounds.
class TestGun : public AttachedItem {
public:
    int GetNumRounds() override { return 12; }
};

class ActorServicesTest : public ActorPlayersFixture {
protected:
    void SetUp() override {
        SetUpWith(kServiceTypes);
        oldDelta = gUpdateTimeDelta;
        oldCheats = gb.m_cheatMask;
        oldHud = PZHud::pInstance;
        PZHud::pInstance = &hud;
        hud.Init();
        // One HUD for slot 0, the slot a hero takes as the first player to register; the ammo text
        // is read from m_player[0].
        hud.AddPlayerHud(0);
    }
    void TearDown() override {
        // Tests hang managers from their own stack on the actors. Those are gone by now, so the
        // pointers are cleared before the base class does its teardown.
        for (Actor* a : actors) a->pAttachments = nullptr;  // the test's own
        gUpdateTimeDelta = oldDelta;
        gb.m_cheatMask = oldCheats;
        hud.Deinit();
        PZHud::pInstance = oldHud;
        ActorPlayersFixture::TearDown();
    }
    Actor* Make(const char* type, const char* instance = "Placed") { return ActorPlayersFixture::Make(type, instance); }
    Actor* Hero() {
        Actor* a = Make("Hero", "PlacedPlayer");
        a->Enable();
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns a pointer. A failure is noted but the caller goes on.
        EXPECT_NE(a->pPlayerInfo, nullptr);
        return a;
    }
    void PowerUp(Actor* a, PowerUpType type, int size, float time = 10.0f) {
        MsgCollectPowerUp msg{};
        msg.eType = MSG_CollectPowerUp;
        msg.m_powerUpType = type;
        msg.m_size = size;
        msg.m_time = time;
        msg.m_multiplier = 1.0f;
        a->Message(&msg);
    }

    float oldDelta = 0.0f;
    unsigned int oldCheats = 0;
    PZHud* oldHud = nullptr;
    PZHud hud;
};

TEST_F(ActorServicesTest, HealthGrowsAtTheRegenerationSpeedOnlyForAWoundedLivingPlayerOutOfItsPause) {
    Actor* hero = Hero();
    Actor* walker = Make("Walker");
    // Half-second frames: at 10 a second a call heals 5, so 50 becomes 55, and 99 would become 104
    // without the cap of 100.
    gUpdateTimeDelta = 0.5f;
    hero->m_health = 50.0f;
    hero->RegenerateHealth();
    EXPECT_FLOAT_EQ(hero->m_health, 55.0f) << "10 a second";
    hero->m_health = 99.0f;
    hero->RegenerateHealth();
    EXPECT_FLOAT_EQ(hero->m_health, 100.0f) << "capped at the maximum";
    hero->RegenerateHealth();
    EXPECT_FLOAT_EQ(hero->m_health, 100.0f);

    hero->m_health = 50.0f;
    // The pause is shorter than the frame, yet the frame heals nothing: the 0.2 seconds left over
    // are not used. The pause timer stops at 0, while the invincibility timer, counted down by the
    // same call, goes to 0.2 - 0.5 = -0.3.
    hero->m_healthRegenTimer = 0.3f;
    hero->m_fInvincibleTimer = 0.2f;
    hero->RegenerateHealth();
    EXPECT_FLOAT_EQ(hero->m_health, 50.0f) << "paused";
    EXPECT_EQ(hero->m_healthRegenTimer, 0.0f);
    EXPECT_FLOAT_EQ(hero->m_fInvincibleTimer, -0.3f) << "it may end below 0";

    hero->m_health = 0.0f;
    walker->m_health = 20.0f;
    hero->RegenerateHealth();
    walker->RegenerateHealth();
    EXPECT_EQ(hero->m_health, 0.0f);
    EXPECT_EQ(walker->m_health, 20.0f) << "no player info";
}

TEST_F(ActorServicesTest, ShakeCameraParametersGiveTheNameAndUpToThreeScales) {
    // Longer than the 128-character buffer: the name is cut to 127 plus the terminator, but the
    // number is still found after the full 200, so the cut must not move the reading position.
    const std::string longName(200, 'x'), longNameAndTime = longName + " 2";
    // The words after the name are read as duration, magnitude and rotation. A missing one counts
    // as 1, a fourth is dropped, and a null text gives ShortSmall with 1 for the three.
    struct Case {
        const char* param;
        std::string name;
        float duration, magnitude, rotation;
    } const cases[] = {
        {"Name 2 0.5", "Name", 2.0f, 0.5f, 1.0f},
        {nullptr, "ShortSmall", 1.0f, 1.0f, 1.0f},
        {"Big", "Big", 1.0f, 1.0f, 1.0f},
        {"Big 3 4 5 6", "Big", 3.0f, 4.0f, 5.0f},
        {longName.c_str(), std::string(127, 'x'), 1.0f, 1.0f, 1.0f},
        {longNameAndTime.c_str(), std::string(127, 'x'), 2.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param ? std::string(c.param).substr(0, 20) : "null");
        char name[128];
        float d, m, r;
        Actor::ReadShakeCameraParameter(c.param, name, &d, &m, &r);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(d, c.duration);
        EXPECT_EQ(m, c.magnitude);
        EXPECT_EQ(r, c.rotation);
    }
}

// The match takes in the whole word and its case; 0 stands for no weapon kind, which is also the
// answer to null and empty text.
TEST_F(ActorServicesTest, ToggleParametersNameThePrimaryOrSecondaryWeapons) {
    EXPECT_EQ(Actor::ReadToggleParameter("Primary"), (unsigned)ItemType_AnyProjectile);
    EXPECT_EQ(Actor::ReadToggleParameter("Secondary"), (unsigned)ItemType_AnySecondary);
    EXPECT_EQ(Actor::ReadToggleParameter("primary"), 0u) << "case counts";
    EXPECT_EQ(Actor::ReadToggleParameter("Primary2"), 0u);
    EXPECT_EQ(Actor::ReadToggleParameter(""), 0u);
    EXPECT_EQ(Actor::ReadToggleParameter(nullptr), 0u);
}

TEST_F(ActorServicesTest, DisableAttachmentReadsWholeItemsOnly) {
    Actor* a = Make("Walker");
    AttachmentManager slots;
    a->pAttachments = &slots;
    // Two items follow each other with no separator. Digit n means slot index n - 1, so 2 and 5
    // disable indices 1 and 4.
    a->DisableAttachmentEvent("DisableAttachment2DisableAttachment5");
    for (int i = 0; i < AttachmentManager::kSlots; i++) EXPECT_EQ(slots.m_slot[i].bTempDisable, i == 1 || i == 4) << i;

    // The mask has bit n - 1 for digit n: 6 gives 1 << 5 = 0x20 and 3 gives 0x4. Bad digits and
    // cut items add no bit, and a good item before a cut one still counts.
    struct Case {
        const char* param;
        unsigned int slots;
    } const cases[] = {
        {"DisableAttachment7DisableAttachment0", 0},  // digits outside 1 to 6
        {"DisableAttachment6", 0x20},
        {"DisableAttachment3DisableAttach", 0x4},      // the cut item has no digit
        {"DisableAttachmen", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Actor::ReadDisableAttachmentParameter(c.param), c.slots) << (c.param ? c.param : "null");

    // A cut item at the end of an exactly sized text is not read past its end.
    const char text[] = "DisableAttachment1DisableAttachmen";
    // The block ends right at the terminator, so a reader that compared or skipped a full item
    // length would leave the allocation, where a memory checker can notice it.
    std::unique_ptr<char[]> exact(new char[sizeof text]);
    std::memcpy(exact.get(), text, sizeof text);
    EXPECT_EQ(Actor::ReadDisableAttachmentParameter(exact.get()), 0x1u);
}

TEST_F(ActorServicesTest, ChatterPlaysOnlyThePhraseKindsOfTheTemplate) {
    Actor* a = Make("Walker");
    PhrasePlayer player;
    player.Init();
    // Kinds outside the template's table say nothing; the template's own
    // kinds (without masks here) reach the phrase player and load nothing.
    for (int kind : {-1, 7, 100, 0, 6}) a->PlayChatter(kind);
    EXPECT_EQ(player.m_state, 0);
    EXPECT_TRUE(player.queue.IsEmpty());
    player.Deinit();
}

TEST_F(ActorServicesTest, AForceCrystalFillsThePlayersMeterUpToItsMaximum) {
    Actor* hero = Hero();
    ForcePower* force = hero->pPlayerInfo->m_pForcePower;
    ASSERT_NE(force, nullptr);
    // Sizes 1 and 2 add 10 and 30, size 4 adds nothing. Size 3 under the multiplier adds 200, and
    // from 950 it stops at the maximum of 1000.
    struct Case {
        int size;
        bool multiplier;
        float before, after;
    } const cases[] = {
        {3, false, 950.0f, 1000.0f}, {1, false, 500.0f, 510.0f}, {2, false, 500.0f, 530.0f},
        {4, false, 500.0f, 500.0f},  {3, true, 500.0f, 700.0f},  {3, true, 950.0f, 1000.0f},
    };
    PlayerProgressData* progress = hero->pPlayerInfo->GetPlayerProgressData();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.multiplier << " " << c.before);
        progress->CollectPowerUp(PUT_DoubleDamage, 0.0f);  // no timed power-up runs
        if (c.multiplier) progress->CollectPowerUp(PUT_ForceMultiplier, 10.0f);
        force->m_currentForcePower = c.before;
        // Cleared so that the 5 seconds read below come from this crystal; size 4 sets them too,
        // though it adds no force.
        force->m_lastAdjustmentTimer = 0.0f;
        PowerUp(hero, PUT_ForceCrystal, c.size);
        EXPECT_FLOAT_EQ(force->m_currentForcePower, c.after);
        EXPECT_FLOAT_EQ(force->m_lastAdjustmentTimer, 5.0f) << "the regeneration pause";
    }
}

TEST_F(ActorServicesTest, PowerUpsAndWeaponCountsOfAnActorWithoutPlayerInfoAreIgnored) {
    Actor* walker = Make("Walker");
    for (PowerUpType t : {PUT_DoubleDamage, PUT_Invincibility, PUT_ForceCrystal, PUT_ForceEnergy, PUT_Speed})
        PowerUp(walker, t, 3);
    EXPECT_EQ(walker->m_sprintSpeedMultiplier, 1.0f);
    walker->UpdatePowerUps();

    AttachmentManager walkerSlots, heroSlots;
    TestGun gun;
    MsgCollectWeapon msg{};
    msg.eType = MSG_CollectWeapon;
    msg.m_pEntity = &gun;
    msg.m_location = ItemLocation_Slot3;
    msg.m_type = ItemType_Rocket;
    // The walker gets slots like the hero's, so the same message differs in one respect: whether
    // there is a player whose HUD can show the count.
    walker->pAttachments = &walkerSlots;
    walker->Message(&msg);
    EXPECT_STREQ(hud.m_player[0].m_pAmmoTextBuffer, "") << "no HUD for an actor without a player";

    Actor* hero = Hero();
    hero->pAttachments = &heroSlots;
    hero->Message(&msg);
    EXPECT_STREQ(hud.m_player[0].m_pAmmoTextBuffer, "12");
}

TEST_F(ActorServicesTest, ACheatHoldsItsTimedPowerUpAndTimersOtherwiseRunOut) {
    Actor* hero = Hero();
    ASSERT_TRUE(hero->IsPlayerBrainActive());
    PlayerProgressData* progress = hero->pPlayerInfo->GetPlayerProgressData();
    gUpdateTimeDelta = 0.25f;
    gb.m_cheatMask = 0x8;  // double damage
    // Eight frames make 2 seconds, but the timer reads exactly 1 afterwards: the cheat keeps
    // setting it anew instead of letting it run down.
    for (int i = 0; i < 8; i++) hero->UpdatePowerUps();
    EXPECT_EQ(progress->GetPowerUp(PUT_DoubleDamage)->fTimer, 1.0f);

    gb.m_cheatMask = 0;
    hero->eActorType = AT_Vardan;
    MsgCollectPowerUp speed{};
    speed.eType = MSG_CollectPowerUp;
    speed.m_powerUpType = PUT_Speed;
    // Not a multiple of the 0.25 frame: the first update leaves 0.15, and the second would go to
    // -0.1 but stops at 0 and puts the sprint multiplier back to 1.
    speed.m_time = 0.4f;
    speed.m_multiplier = 1.5f;
    hero->Message(&speed);
    EXPECT_EQ(hero->m_sprintSpeedMultiplier, 1.5f);
    hero->UpdatePowerUps();
    EXPECT_FLOAT_EQ(progress->GetPowerUp(PUT_Speed)->fTimer, 0.15f);
    hero->UpdatePowerUps();
    EXPECT_EQ(progress->GetPowerUp(PUT_Speed)->fTimer, 0.0f);
    EXPECT_EQ(hero->m_sprintSpeedMultiplier, 1.0f) << "the speed ends with its timer";
}

TEST_F(ActorServicesTest, TheSecondGunDestroyedKillsTheThreeLeggedRobotAndAllGunsGoneEndTheEvents) {
    Actor* tripod = Make("Tripod");
    ASSERT_NE(tripod->pTrispindleMekkanAbility, nullptr);
    tripod->m_health = 200.0f;
    TrispindleMekkanAbility* guns = tripod->pTrispindleMekkanAbility;
    // Set by hand so that the first lost gun can be seen to clear it.
    guns->m_bCameraAttached = true;
    auto event = [&](const char* name) {
        MsgString msg(MSG_Event, name);
        tripod->Message(&msg);
    };
    event("gun1destroyed");  // names ignore case
    EXPECT_TRUE(guns->m_GunsDestroyed[0]);
    EXPECT_FALSE(guns->m_bCameraAttached);
    EXPECT_EQ(guns->m_iGunsDestroyed, 1);
    EXPECT_GT(tripod->m_health, 0.0f);
    // Two of the three guns are enough: health goes to 0 and the state to Death with gun 3 still
    // there.
    event("Gun2Destroyed");
    EXPECT_EQ(guns->m_iGunsDestroyed, 2);
    EXPECT_EQ(tripod->m_health, 0.0f);
    EXPECT_EQ(tripod->pSM->iState, ACTORSTATE_Death);
    // Gun 3 still counts after death; once the three are gone, a repeated gun or an unknown name
    // adds nothing.
    event("Gun3Destroyed");
    event("Gun1Destroyed");
    EXPECT_EQ(guns->m_iGunsDestroyed, 3) << "no more guns to lose";
    event("Other");
    EXPECT_EQ(guns->m_iGunsDestroyed, 3);
}

TEST_F(ActorServicesTest, BossesPushButAreNeverPushedAndTheDeadDoNeither) {
    Actor* a = Make("Walker");
    // Push answers depend on the state's flags as well as the actor's switches, so the test starts
    // in a state that carries both flags.
    a->SetState(ACTORSTATE_Idle, false, false);
    ASSERT_TRUE(a->TestStateFlagsAny(ASF_Pushable) && a->TestStateFlagsAny(ASF_CanPush));
    EXPECT_TRUE(a->IsPushable());
    EXPECT_TRUE(a->CanPush());
    a->bDisablePushOut = true;
    EXPECT_FALSE(a->IsPushable());
    EXPECT_FALSE(a->CanPush());
    // Set while bDisablePushOut is still on: for being pushed, the enabling switch wins.
    a->bEnablePushOut = true;
    EXPECT_TRUE(a->IsPushable()) << "the push-out override";
    a->bDisablePushOut = a->bEnablePushOut = false;
    a->m_bBoss = true;
    EXPECT_FALSE(a->IsPushable());
    // Death takes CanPush away from an ordinary actor, as the check after m_bBoss is cleared
    // shows; the boss mark outweighs the state.
    a->SetState(ACTORSTATE_Death, false, false);
    EXPECT_TRUE(a->CanPush()) << "a boss pushes even dead";
    a->m_bBoss = false;
    EXPECT_FALSE(a->CanPush());
    EXPECT_FALSE(a->IsPushable());
}

}  // namespace

namespace {

// The weapons' and abilities' way to the ranged target record, and the
// base's answer to a force push from an attack: no push (only the hero
// pushes).
TEST_F(ActorServicesTest, RangedTargetRecordAndNoForcePushOfAnActor) {
    Actor* a = Make("Walker");
    ASSERT_NE(a->pTargetting, nullptr);
    // The address is compared, not the contents: the caller gets the live record, so a target
    // written through it is the one the targetting holds.
    EXPECT_EQ(a->GetRangedTargetData(), &a->pTargetting->targetDataRanged);
    Actor* b = Make("Tripod");
    a->GetRangedTargetData()->hCurrentTarget = b;
    EXPECT_EQ(a->pTargetting->targetDataRanged.hCurrentTarget.pEntity, b);
    for (bool fromAttack : {false, true})
        for (bool powered : {false, true}) EXPECT_FALSE(a->CheckForcePush(fromAttack, powered));

    // Taken away to show the null answer, which callers must be ready for, then put back so the
    // teardown finds the actor whole.
    ActorTargetting* kept = a->pTargetting;
    a->pTargetting = nullptr;
    EXPECT_EQ(a->GetRangedTargetData(), nullptr);
    a->pTargetting = kept;
}

}  // namespace
