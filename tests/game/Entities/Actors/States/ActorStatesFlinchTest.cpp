// Hit reactions: the flinch's choice of animation, the player's flinch
// window, the stab flinch's hold, emotes, the stun and the reload.
#include <gtest/gtest.h>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Reflection/ForcePowersData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Properties/Properties.h"
#include "game/Properties/Property.h"
#include "qv/math/QVRand.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPropertyBlock.h"

namespace {

// The state tests' actor with every flinch and stun animation, and a flinch ability.
struct FlinchActor : public StateTestActor {
    FlinchAbility flinch;
    explicit FlinchActor(unsigned int abilities = AA_Biped | AA_Flinch)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"FlinchBack", 20}, {"FlinchForward", 20},
                                     {"FlinchLeft", 20}, {"FlinchRight", 20}, {"FlinchLargeBack", 60},
                                     {"FlinchLargeForward", 60}, {"KnockdownF", 30}, {"Shock", 20},
                                     {"Blaster1B", 10}, {"Blaster2B", 10}, {"Blaster1F", 10}, {"Blaster2F", 10},
                                     {"StabStart", 10}, {"StabHold", 10}, {"StabEnd", 10}, {"Stunned", 40},
                                     {"Wave", 30}, {"Dance", 30, {}, 1}}) {
        ActorAnims& a = desc.anims;
        a.pIdle = anims.Find("Idle");
        a.pFlinchBack = anims.Find("FlinchBack");
        a.pFlinchForward = anims.Find("FlinchForward");
        a.pFlinchLeft = anims.Find("FlinchLeft");
        a.pFlinchRight = anims.Find("FlinchRight");
        a.pFlinchLargeBack = anims.Find("FlinchLargeBack");
        a.pFlinchLargeForward = anims.Find("FlinchLargeForward");
        a.pFlinchKnockdownForward = anims.Find("KnockdownF");
        a.pFlinchShock = anims.Find("Shock");
        a.pFlinchBlaster1_Backward = anims.Find("Blaster1B");
        a.pFlinchBlaster2_Backward = anims.Find("Blaster2B");
        a.pFlinchBlaster1_Forward = anims.Find("Blaster1F");
        a.pFlinchBlaster2_Forward = anims.Find("Blaster2F");
        a.pForwardStabFlinchStart = anims.Find("StabStart");
        a.pForwardStabFlinchHold = anims.Find("StabHold");
        a.pForwardStabFlinchEnd = anims.Find("StabEnd");
        a.pStunned = anims.Find("Stunned");
        pFlinchAbility = &flinch;
        tmpl.fNormalFlinchTimeWindow = tmpl.fLargeFlinchTimeWindow = 2.0f;
        tmpl.fStunnedTime = 5.0f;
        tmpl.bSnapActorTowardsDamageSource = 1;
    }
    // The base class is torn down after the member flinch is gone, so the pointer to it is dropped
    // while it still exists.
    ~FlinchActor() override { pFlinchAbility = nullptr; }
    // A hit that asks for the reaction, from behind or in front.
    void Hit(unsigned int reaction, bool rear, unsigned int damageType = DamageType_Blade) {
        // Everything the flinch reads is set before Enter, because entry picks the animation.
        // Entering again while already flinching counts as a new hit, which the tests with several
        // hits rely on.
        eLastFlinchReaction = reaction;
        m_bRearAttack = rear;
        lastDamageType = damageType;
        m_bHitByWeaponProjectile = damageType == DamageType_Blaster;
        // With no direction, the reaction asked for and the side of the hit decide alone, and a
        // value left by an earlier hit cannot change the result.
        hitDirection = QVVector3::zero;
        Enter(ACTORSTATE_Flinch);
    }
};

// A component that keeps the kinds of the messages it hears.
struct RecordingProperty : public Property {
    std::vector<int> heard;
    void Message(QVMessage* msg) override { heard.push_back(msg->eType); }
};

// A weapon that counts its reloads.
struct ReloadingItem : public AttachedItem {
    int reloads = 0;
    void Reload(bool) override { reloads++; }
};

}  // namespace

// The side of the hit can overrule the reaction asked for: a left or large back flinch from behind
// turns forward, and a knock-down from the front becomes a back flinch. In these rows the
// knock-down is kept just when both rear marks, the hit's and the force system's, are set.
TEST(ActorFlinchStates, ReactionIsRemappedByTheSideOfTheHitAndTheOverrides) {
    struct Case {
        const char* what;
        unsigned int reaction;
        bool rear, forceRear;
        unsigned int damageType, overrideTypes;
        int overrideReaction;
        const char* expect;
    } const cases[] = {
        {"a rear hit asking for left flinches forward", FR_Left, true, false, DamageType_Blade, 0, 0, "FlinchForward"},
        {"a front hit asking for left keeps it", FR_Left, false, false, DamageType_Blade, 0, 0, "FlinchLeft"},
        {"a front knock-down becomes a back flinch", FR_KnockdownForward, false, false, DamageType_Blade, 0, 0,
         "FlinchBack"},
        {"a rear knock-down flinches forward", FR_KnockdownForward, true, false, DamageType_Blade, 0, 0,
         "FlinchForward"},
        {"a rear knock-down the force marked as rear", FR_KnockdownForward, true, true, DamageType_Blade, 0, 0,
         "KnockdownF"},
        {"a large back flinch from behind turns forward", FR_LargeBack, true, false, DamageType_Blade, 0, 0,
         "FlinchLargeForward"},
        {"an override by damage type", FR_Back, false, false, DamageType_Blade, DamageTypeBit_Blade, FR_Shock,
         "Shock"},
        {"an override of the 'all' bit alone never applies", FR_Back, false, false, DamageType_Blade,
         DamageTypeBit_All, FR_Shock, "FlinchBack"},
        {"no override past the physical type", FR_Back, false, false, DamageType_VarkosBeam,
         DamageTypeBit_VarkosBeam, FR_Shock, "FlinchBack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlinchActor a;
        FlinchAnimationOverride o;
        // iDamageTypes is a mask of damage type bits, matched against the hit's own type: a Blade
        // hit with the Blade bit gives the shock, while the same hit with just the 'all' bit keeps
        // its back flinch.
        o.iDamageTypes = c.overrideTypes;
        o.iFlinchType = c.overrideReaction;
        if (c.overrideTypes) {
            a.tmpl.pFlinchAnimationOverride = &o;
            a.tmpl.iFlinchAnimationOverrideCount = 1;
        }
        a.m_ForceSystem_bRearAttack = c.forceRear;
        a.Hit(c.reaction, c.rear, c.damageType);
        ASSERT_NE(a.Playing(), nullptr);
        EXPECT_STREQ(a.Playing()->pName, c.expect);
        // Entry uses up the reaction, so a later hit that asks for none is not given this one
        // again.
        EXPECT_EQ(a.eLastFlinchReaction, (unsigned int)FR_None);
        EXPECT_EQ(a.m_numFlinches, 1);
        a.tmpl.pFlinchAnimationOverride = nullptr;
        a.tmpl.iFlinchAnimationOverrideCount = 0;
    }
}

TEST(ActorFlinchStates, BlasterBoltsAlternateTheirTwoFlinches) {
    FlinchActor a;
    const char* front[3];
    // Each entry takes the next of the two animations: 2, 1, 2. The hit from behind below then
    // gets 1, which shows that front and rear share one alternation.
    for (const char*& name : front) {
        a.Hit(FR_None, false, DamageType_Blaster);
        name = a.Playing()->pName;
    }
    EXPECT_STREQ(front[0], "Blaster2B");
    EXPECT_STREQ(front[1], "Blaster1B");
    EXPECT_STREQ(front[2], "Blaster2B");
    a.Hit(FR_None, true, DamageType_Blaster);
    EXPECT_STREQ(a.Playing()->pName, "Blaster1F") << "the alternation runs on from behind";

    FlinchActor noAbility;
    noAbility.pFlinchAbility = nullptr;
    for (int i = 0; i < 2; i++) {
        noAbility.Hit(FR_None, false, DamageType_Blaster);
        EXPECT_STREQ(noAbility.Playing()->pName, "Blaster2B") << "without the ability always the first choice";
    }
}

TEST(ActorFlinchStates, UnaskedReactionFollowsTheHitDirectionAndTheActorTurns) {
    FlinchActor a;  // faces -z
    a.eLastFlinchReaction = FR_None;
    // hitDirection is the way the actor is pushed, not where the attacker stands: a push to +z
    // moves an actor facing -z backwards, from an attacker in front of it.
    a.hitDirection = QVVector3(0.0f, 0.0f, 1.0f);  // pushed from the front
    a.Enter(ACTORSTATE_Flinch);
    EXPECT_STREQ(a.Playing()->pName, "FlinchBack");
    EXPECT_NEAR(a.GetFacing().z, -1.0f, 1e-4f) << "turned to face the attacker";
    a.hitDirection = QVVector3(-1.0f, 0.0f, 0.0f);  // pushed towards -x, the actor's left
    // With the snap on, the actor would first turn to face the attacker on its right and the push
    // would again come from the front; with it off, the actor keeps facing -z and the push to -x
    // is to its left.
    a.tmpl.bSnapActorTowardsDamageSource = 0;
    a.Enter(ACTORSTATE_Flinch);
    EXPECT_STREQ(a.Playing()->pName, "FlinchLeft");
}

TEST(ActorFlinchStates, PlayerWindowCoversTheAnimationAndItsWindow) {
    FlinchActor a;
    PlayerInfo info{0};
    a.pPlayerInfo = &info;
    // The timer is the animation's length plus the template's window of 2 s: 60 frames at 30 a
    // second are 2 s, so 4 s in all; the 20-frame flinch below gives 0.667 + 2 = 2.667 s.
    a.Hit(FR_LargeBack, false);  // a 60-frame large flinch
    EXPECT_EQ(a.m_eFlinchType, 1);
    EXPECT_FLOAT_EQ(a.m_fFlinchTimer, 4.0f);
    EXPECT_FLOAT_EQ(a.m_fCurrentFlinchTime, 4.0f);
    EXPECT_NE(a.body.flags & MOVE_Flinching, 0u) << "a large back flinch watches for an edge";
    a.Hit(FR_Left, false);  // a 20-frame normal one
    EXPECT_EQ(a.m_eFlinchType, 0);
    EXPECT_NEAR(a.m_fFlinchTimer, 2.0f + 20.0f / 30.0f, 1e-5f);
    a.pPlayerInfo = nullptr;
}

TEST(ActorFlinchStates, FlinchHandsOverToIdleOrToTheStun) {
    {
        FlinchActor a;
        a.Hit(FR_Left, false);
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Flinch);
        a.FinishAnim();
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
        EXPECT_EQ(a.body.flags & MOVE_Flinching, 0u);
    }
    {
        FlinchActor a(AA_Biped | AA_Flinch);  // no stun ability: readiness is dropped
        a.Hit(FR_Left, false);
        a.bAttackSystem_ReadyToStun = true;
        a.sm.Update();
        EXPECT_FALSE(a.bAttackSystem_ReadyToStun);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Flinch);
    }
}

TEST(ActorFlinchStates, HeldBladeTurnsABossesLightningIntoTheBallAndShocksTheCaster) {
    // The caster keeps the damage messages it is sent.
    struct Caster : FlinchActor {
        std::vector<MsgDamage> got;
        void Message(QVMessage* msg) override {
            // Damage messages are copied, because the checks read them after the update that sent
            // them has returned. Other kinds are ignored.
            if (msg->eType == MSG_Damage) got.push_back(*static_cast<MsgDamage*>(msg));
        }
    };
    struct Case {
        const char* what;
        unsigned int ability, damageType;
        bool held, bossFight;
        float time;
        bool ball;
    } const cases[] = {
        {"the blade held early in a boss's lightning", FP_LightningBall, DamageType_Electricity, true, true, 0.25f,
         true},
        {"too late: past the ball's time", FP_LightningBall, DamageType_Electricity, true, true, 0.75f, false},
        {"the blade not held", FP_LightningBall, DamageType_Electricity, false, true, 0.25f, false},
        {"no boss fight", FP_LightningBall, DamageType_Electricity, true, false, 0.25f, false},
        {"a blow, not lightning", FP_LightningBall, DamageType_Blade, true, true, 0.25f, false},
        {"a type without the ball", FP_Force, DamageType_Electricity, true, true, 0.25f, false},
    };
    // The first row meets all the conditions and each later one breaks a single one of them, so a
    // condition that is no longer checked shows up as its own failing row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Caster caster;
        FlinchActor a;
        LightningBall ball;  // 0.5 s by default
        a.tmpl.forcePowers.ability = c.ability;
        a.tmpl.forcePowers.pLightningBall = &ball;
        a.tmpl.forcePowers.iLightningBallCount = 1;
        a.m_hLastActorToDamageThisActor = &caster;
        a.brain.held = c.held ? 1ull << GIA_Melee : 0;
        gb.bBossFight = c.bossFight;
        a.Hit(FR_Back, false, c.damageType);
        // Written after the hit has entered the flinch, so the update sees this time: 0.25 s is
        // within the ball's 0.5 s, 0.75 s is past it.
        a.sm.fTimeInState = c.time;
        a.sm.Update();
        // Put back right after the update, before the checks: a failing ASSERT leaves the test at
        // once and would otherwise leave a boss fight on for the tests that follow.
        gb.bBossFight = false;
        EXPECT_EQ(a.sm.iState, c.ball ? ACTORSTATE_LightningBall : ACTORSTATE_Flinch);
        ASSERT_EQ(caster.got.size(), c.ball ? 1u : 0u);
        if (!c.ball) continue;
        const MsgDamage& d = caster.got[0];
        EXPECT_EQ(d.type, (unsigned int)DamageType_EMP);
        EXPECT_EQ(d.pSender, &a);
        EXPECT_EQ(d.fDamageValue, 0.0f);
        EXPECT_EQ(d.eFlinchReaction, (unsigned int)FR_Shock);
        EXPECT_NE(d.iAttackFlags & AttackActionFlags_HeavyAttack, 0);
        EXPECT_TRUE(d.bAlwaysTakeDamage);
        a.tmpl.forcePowers.pLightningBall = nullptr;
        a.tmpl.forcePowers.iLightningBallCount = 0;
    }
}

TEST(ActorFlinchStates, StabFlinchHoldsWhileAnyAttackerHoldsAndKeepsItsDistance) {
    FlinchActor attacker;
    FlinchActor a(AA_Biped | AA_Flinch | AA_StabFlinch);
    a.m_health = 100.0f;
    a.tmpl.fStabAttack_LockDistance = 1.5f;
    a.tmpl.fStabAttack_MaxTime = -1.0f;
    // The gap of 1 m is shorter than the lock distance of 1.5 m, so the victim is pushed away, to
    // +z. One frame at 12 m/s is 12 * 0.05 = 0.6 m, or 60 units at 100 to the metre.
    attacker.m.SetTranslation(QVVector3(0.0f, 0.0f, -100.0f));  // 1 m away, no player
    a.m_hLastActorToDamageThisActor = &attacker;
    a.bAttackSystem_ForwardStabReaction = true;
    attacker.bAttackSystem_HoldCurrentAttackState = true;
    a.Enter(ACTORSTATE_StabFlinch);
    EXPECT_STREQ(a.Playing()->pName, "StabStart");
    EXPECT_TRUE(attacker.bLockRotationMovement);
    a.sm.Update();
    EXPECT_NEAR(a.body.GetPosition().z, 60.0f, 1e-3f) << "pushed back at 12 m/s for a 0.05 s frame";
    // The first pass goes from the start to the hold; the next two finish the hold itself, which
    // stays on as long as the attacker's hold flag is set.
    for (int i = 0; i < 3; i++) {
        a.FinishAnim();
        a.sm.Update();
        EXPECT_STREQ(a.Playing()->pName, "StabHold") << "held while the attacker holds";
    }
    attacker.bAttackSystem_HoldCurrentAttackState = false;
    a.FinishAnim();
    a.sm.Update();
    EXPECT_STREQ(a.Playing()->pName, "StabEnd");
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
    // The lock was set on another actor, so leaving the state has to release it there, or the
    // attacker would stay locked.
    EXPECT_FALSE(attacker.bLockRotationMovement);
}

TEST(ActorFlinchStates, EmoteWaitsForAStateThatAllowsIt) {
    FlinchActor a;
    a.Enter(ACTORSTATE_Reload);
    // The reload state takes no emote, so the request is kept; UpdateEmote tries it again later
    // and starts it once idle allows it.
    a.SetStateEmote("Wave", nullptr, 0.0f);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Reload) << "pending in a state without emotes";
    a.Enter(ACTORSTATE_Idle);
    a.UpdateEmote();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Emote);
    EXPECT_STREQ(a.Playing()->pName, "Wave");
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);

    // A looping emote runs for its duration.
    a.AIEmote("Dance", nullptr, 1.0f);
    // For a looping emote, reaching the end of the animation does not end the state; the duration
    // does, and it is over at exactly 1.0 s.
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Emote);
    a.sm.fTimeInState = 1.0f;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST(ActorStunnedStates, StunLastsItsTimeAtADrawnSpeedWithStarsOnAndOff) {
    RecordingProperty stars;
    TestPropertyBlock block({{"StunStars", &stars}});
    const int seed = gViewSeed;
    // A fixed seed makes the drawn speeds the same in each run. It is not set again between the
    // two stuns, so the second draws on from the first; the old seed is restored at the end for
    // other tests.
    gViewSeed = 1234;
    float speeds[2];
    for (float& speed : speeds) {
        FlinchActor a(AA_Biped | AA_Flinch | AA_Stun);
        a.pProperties = block.Get();
        stars.heard.clear();
        a.Enter(ACTORSTATE_Stunned);
        speed = a.m_fStunAnimationSpeed;
        EXPECT_GE(speed, 1.0f);
        EXPECT_LT(speed, 1.4f);
        EXPECT_FLOAT_EQ(a.m_fStunTime, 5.0f);
        EXPECT_TRUE(a.actorFX.bStunFXEnabled);
        EXPECT_EQ(stars.heard, std::vector<int>{MSG_On});
        a.sm.fTimeInState = 5.0f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Stunned) << "not yet past its time";
        // The comparison is strict: at exactly 5.0 s the stun still holds, at 5.01 s it ends and
        // turns the effect and the stars off.
        a.sm.fTimeInState = 5.01f;
        a.sm.Update();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
        EXPECT_FALSE(a.actorFX.bStunFXEnabled);
        EXPECT_EQ(stars.heard, (std::vector<int>{MSG_On, MSG_Off}));
        a.pProperties = nullptr;
    }
    EXPECT_NE(speeds[0], speeds[1]) << "two stuns draw two speeds";
    gViewSeed = seed;
}

TEST(ActorStunnedStates, StunInTheFlinchAtItsEventAndTheAnimationRestarts) {
    FlinchActor a(AA_Biped | AA_Flinch | AA_Stun);
    a.Enter(ACTORSTATE_Stunned);
    a.anims.Script()->currAnim.relPos = 1.0f;
    // The stun animation is 40 frames, about 1.3 s, and the stun lasts 5 s, so the state has to
    // start it again.
    a.FinishAnim();
    a.sm.Update();
    EXPECT_EQ(a.Playing(), a.desc.anims.pStunned);
    // The playing pointer is the same before and after a restart; the cleared finished flag is
    // what tells them apart.
    EXPECT_EQ(a.anims.Script()->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished, 0u) << "started again";
}

TEST(ActorReloadStates, LeavingReloadRefillsTheActiveWeaponAndItsRing) {
    for (bool strafer : {false, true}) {
        SCOPED_TRACE(strafer ? "a strafer waits for its animation" : "passes through at once");
        FlinchActor a(AA_Biped | (strafer ? AA_Strafe : 0u));
        // Zeroed, so the reload is the one strafe animation in the set; "Wave" merely stands in as
        // an animation to wait for.
        StrafeIdleAnims set{};
        set.pReload = a.anims.Find("Wave");
        a.desc.pStrafeIdleAnims = &set;
        AttachmentManager slots;
        ReloadingItem pistol, linked, other;
        // The last argument links an item to another slot: linked hangs on the pistol's slot and
        // so belongs to its ring, while other stands alone. Leaving the state must reload the
        // active weapon and that ring, once each.
        slots.AddItem(ItemLocation_Slot1, &pistol, ItemType_Blaster, ItemLocation_None);
        slots.AddItem(ItemLocation_Slot2, &linked, ItemType_Blaster, ItemLocation_Slot1);
        slots.AddItem(ItemLocation_Slot3, &other, ItemType_Blaster, ItemLocation_None);
        a.pAttachments = &slots;
        a.activeItem = ItemLocation_Slot1;
        // An attack asked for beforehand is dropped by the reload, which resets the request to -1,
        // so it cannot start when the reload ends.
        a.requestedState = ACTORSTATE_Attack;
        a.Enter(ACTORSTATE_Reload);
        a.sm.Update();
        EXPECT_EQ(a.requestedState, -1);
        if (strafer) {
            EXPECT_EQ(a.sm.iState, ACTORSTATE_Reload);
            EXPECT_STREQ(a.Playing()->pName, "Wave");
            a.FinishAnim();
            a.sm.Update();
        }
        EXPECT_EQ(a.sm.iState, strafer ? ACTORSTATE_StrafeIdle : ACTORSTATE_Idle) << "a strafer's idle is the strafe one";
        EXPECT_EQ(pistol.reloads, 1);
        EXPECT_EQ(linked.reloads, 1);
        EXPECT_EQ(other.reloads, 0);
        a.pAttachments = nullptr;
        a.desc.pStrafeIdleAnims = nullptr;
    }
}
