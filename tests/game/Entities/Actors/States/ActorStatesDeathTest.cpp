// Death: the choice of the death animation, the fade-out and removal of a
// computer-controlled actor, and the dead state of an actor killed outright.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "qv/math/QVRand.h"
#include "support/game/StateTestActor.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "support/game/TestPropertyBlock.h"

namespace {

// The state tests' actor with a one-second death and three others; it records
// being taken out of play instead of leaving the scene.
struct DyingActor : public StateTestActor {
    int disabled = 0;
    DyingActor()
        : StateTestActor(AA_Biped | AA_Flinch,
                         {{"Idle", 40, {}, 1}, {"Death", 30}, {"DeathA", 30}, {"DeathB", 30}, {"DeathC", 30}}) {
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pDeath = anims.Find("Death");
        // With -1 here the death state works with a delay of 3 s, as the first test checks; a
        // value such as 0.5 is taken as it is.
        tmpl.fDeathDelayTime = -1.0f;
        tmpl.fDeathRespawnTime = 2.0f;
        alpha = 1.0f;
        // The health is used up from the start, so a test can enter Death without dealing a hit
        // first.
        m_health = 0.0f;
    }
    // Counts the removal without calling the base class, so the actor stays usable and a test can
    // still send it to another state afterwards.
    void Disable() override { disabled++; }
};

}  // namespace

// The fade is linear over four seconds from fDeathDelay: alpha = 1 - (time - 3) / 4. At 3 s it is
// still 1, at 5 s it is 1 - 2/4 = 0.5 and at 6 s 1 - 3/4 = 0.25. At 7 s nothing would be left to
// see, and Disable is called.
TEST(ActorDeathStates, EnemyFadesFromItsDelayAndIsRemovedFourSecondsLater) {
    DyingActor a;
    AttachmentManager slots;
    AttachedItem sword;
    slots.AddItem(ItemLocation_Slot1, &sword, ItemType_Blade, ItemLocation_None);
    a.pAttachments = &slots;
    a.Enter(ACTORSTATE_Death);
    EXPECT_STREQ(a.Playing()->pName, "Death");
    EXPECT_FLOAT_EQ(a.fDeathDelay, 3.0f);
    // Writing fTimeInState does not move the animation on, so it has to be ended by hand. The fade
    // waits for the animation as well as for the delay.
    a.FinishAnim();  // the one-second animation has ended
    struct Step {
        float time, alpha;
    } const steps[] = {{1.0f, 1.0f}, {3.0f, 1.0f}, {5.0f, 0.5f}, {6.0f, 0.25f}};
    for (const Step& s : steps) {
        a.sm.fTimeInState = s.time;
        a.sm.Update();
        EXPECT_FLOAT_EQ(a.alpha, s.alpha) << "at " << s.time << " s";
        EXPECT_EQ(a.disabled, 0);
    }
    // An attached item takes on the fading actor's alpha, with overrideAlpha set for as long as
    // that holds. Going on to Idle must undo both, or the sword would stay faint.
    EXPECT_FLOAT_EQ(sword.alpha, 0.25f);
    EXPECT_TRUE(sword.overrideAlpha);
    a.sm.fTimeInState = 7.0f;
    a.sm.Update();
    EXPECT_EQ(a.disabled, 1) << "gone at 7 s";
    a.Enter(ACTORSTATE_Idle);
    EXPECT_FLOAT_EQ(a.alpha, 1.0f);
    EXPECT_FLOAT_EQ(sword.alpha, 1.0f);
    EXPECT_FALSE(sword.overrideAlpha);
    // The slots and the sword are destroyed before the actor, which must not keep a pointer to
    // them.
    a.pAttachments = nullptr;
}

TEST(ActorDeathStates, ShortDelayWaitsForTheAnimation) {
    DyingActor a;
    a.tmpl.fDeathDelayTime = 0.5f;
    a.Enter(ACTORSTATE_Death);
    EXPECT_FLOAT_EQ(a.fDeathDelay, 0.5f);
    a.sm.fTimeInState = 0.9f;
    a.sm.Update();
    EXPECT_FLOAT_EQ(a.alpha, 1.0f) << "the animation still plays";
    a.FinishAnim();
    // The fade counts from the 0.5 s delay and not from the end of the animation: (1.0 - 0.5) / 4
    // = 0.125 is already gone on the first frame that fades.
    a.sm.fTimeInState = 1.0f;
    a.sm.Update();
    EXPECT_FLOAT_EQ(a.alpha, 0.875f);
}

TEST(ActorDeathStates, OverrideAnimationsNeverRepeatInARow) {
    DyingActor a;
    QVAnim* three[3] = {a.anims.Find("DeathA"), a.anims.Find("DeathB"), a.anims.Find("DeathC")};
    const char* names[3] = {"DeathA", "DeathB", "DeathC"};
    DeathAnimationOverride o;
    o.iDamageTypes = 0;
    // No damage type is set above, yet the blade hit below finds this override, because it is
    // marked for the standard death.
    o.bStandardDeath = 1;
    o.pDeathAnimationName = names;
    o.iDeathAnimationCount = 3;
    // The pick is made from these resolved animations; the next test gets its override without
    // giving names at all.
    o.ppDeathAnimation = three;
    a.tmpl.pDeathAnimationOverride = &o;
    a.tmpl.iDeathAnimationOverrideCount = 1;
    // The seed is global, so it is put back after the loop for the tests that follow. A fixed
    // start makes the twenty picks the same on each run.
    const int seed = QVUtil_gRandomSeed;
    QVUtil_gRandomSeed = 77;
    MsgDamage hit(DamageType_Blade, nullptr, nullptr, nullptr);
    void* previous = nullptr;
    std::set<void*> seen;
    for (int death = 0; death < 20; death++) {
        a.CheckForDeathAnimationOverride(&hit);
        ASSERT_NE(a.pDeathAnimationOverride, nullptr);
        EXPECT_NE(a.pDeathAnimationOverride, previous) << "death " << death;
        previous = a.pDeathAnimationOverride;
        seen.insert(previous);
    }
    EXPECT_EQ(seen.size(), 3u);
    QVUtil_gRandomSeed = seed;
    // The chosen animation plays once, then the plain death again.
    a.Enter(ACTORSTATE_Death);
    // Entering Death uses the override up: it plays the last pick and clears the pointer, so a
    // later death without a new check does not repeat it.
    EXPECT_EQ(a.Playing(), previous);
    EXPECT_EQ(a.pDeathAnimationOverride, nullptr);
    // The override and its arrays are locals that go before the actor does, so the template gives
    // up both the pointer and the count.
    a.tmpl.pDeathAnimationOverride = nullptr;
    a.tmpl.iDeathAnimationOverrideCount = 0;
}

TEST(ActorDeathStates, OverrideMatchesByAttackStateOrDamageType) {
    struct Case {
        const char* what;
        unsigned int types;
        const char* state;
        unsigned int hitType;
        const char* hitState;
        bool matches;
    } const cases[] = {
        {"the 'all' bit matches every type", DamageTypeBit_All, nullptr, DamageType_None, nullptr, true},
        {"a type in the set", DamageTypeBit_Explosion, nullptr, DamageType_Explosion, nullptr, true},
        {"a type outside the set", DamageTypeBit_Explosion, nullptr, DamageType_Blade, nullptr, false},
        {"the attack state, any case", 0, "Slash_1A", DamageType_Blade, "slash_1a", true},
        {"another attack state", 0, "Slash_1A", DamageType_Blade, "Slash_2A", false},
    };
    // An override holds a set of DamageTypeBit flags, while a hit carries a single DamageType
    // value. With an empty set only the attack state's name can match. Without a match the actor's
    // override stays null, which leaves the plain death animation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DyingActor a;
        QVAnim* one = a.anims.Find("DeathA");
        DeathAnimationOverride o;
        o.iDamageTypes = c.types;
        o.pAttackStateName = c.state;
        o.iDeathAnimationCount = 1;
        o.ppDeathAnimation = &one;
        a.tmpl.pDeathAnimationOverride = &o;
        a.tmpl.iDeathAnimationOverrideCount = 1;
        MsgDamage hit(c.hitType, nullptr, nullptr, nullptr);
        hit.pAttackStateName = c.hitState;
        a.CheckForDeathAnimationOverride(&hit);
        EXPECT_EQ(a.pDeathAnimationOverride, c.matches ? one : nullptr);
        a.tmpl.pDeathAnimationOverride = nullptr;
        a.tmpl.iDeathAnimationOverrideCount = 0;
    }
}

TEST(ActorDeathStates, IgnoredKillingHitPlaysNoDeathAnimation) {
    DyingActor a;
    a.iAttackSystem_LastAttackFlagsApplied = AttackActionFlags_Ignore;
    a.Enter(ACTORSTATE_Death);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Death);
    // Nothing was playing before the state was entered, so null shows that the entry itself
    // started nothing.
    EXPECT_EQ(a.Playing(), nullptr);
}

TEST(ActorDeathStates, PlayerKilledOutrightGoesStraightToDeadHidden) {
    DyingActor a;
    PlayerInfo info{0};
    a.pPlayerInfo = &info;
    a.iActorFlags |= 0x400;
    // For a player with this flag, Enter alone passes through Death into Dead; no update is needed
    // in between.
    a.Enter(ACTORSTATE_Death);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Dead);
    EXPECT_NE(a.gameEntityFlags & GEFLAG_DisableDraw, 0u);
    EXPECT_EQ(a.Playing(), nullptr) << "no death animation";
    a.pPlayerInfo = nullptr;
}

TEST(ActorDeathStates, DeathCapabilitiesComeFromTheTemplateBits) {
    DyingActor a;
    // These two bits fill slots 0 and 3 of the arrays, and the total is the number of bits set, 2.
    // The ragdoll is allowed but has weight 0, so the animated death holds all the weight between
    // the two.
    a.tmpl.iDeathCapabilities = eActorDeathCapability_Animated | eActorDeathCapability_RagdollFromWorld;
    a.ObtainDeathCapabilities();
    EXPECT_EQ(a.iTotalDeathCapabilities, 2);
    EXPECT_TRUE(a.bDeathCapabilities[0]);
    EXPECT_FALSE(a.bDeathCapabilities[1]);
    EXPECT_TRUE(a.bDeathCapabilities[3]);
    EXPECT_EQ(a.iDeathTypeRandomWeights[0], 100);
    EXPECT_EQ(a.iDeathTypeRandomWeights[3], 0);
}

// A particle component that notes the bursts asked of it.
struct BurstLog : Property_ParticleSystem {
    struct Burst_ {
        int count;
        bool hasOffset;
        QVVector3 offset;
    };
    std::vector<Burst_> bursts;
    // The offset is copied because the caller's pointer need not outlive the call. A null pointer
    // is noted as zero with hasOffset false, which keeps it apart from a real offset.
    bool Burst(int count, const char*, QVVector3* offset) override {
        bursts.push_back({count, offset != nullptr, offset ? *offset : QVVector3::zero});
        return true;
    }
};

TEST(ActorDeathStates, DeathBurstsTheTemplatesParticleComponents) {
    DyingActor a;
    BurstLog smoke, sparks;
    Property light;  // not a particle component
    TestPropertyBlock block({{"Smoke", &smoke}, {"Sparks", &sparks}, {"Light", &light}});
    a.pProperties = block.Get();
    // Names are found without regard to case, so "smoke" reaches "Smoke". An unknown name and a
    // component of another kind are passed over, and smoke still gets the full 12 particles, not a
    // third of them.
    const char* first[] = {"smoke", "Missing", "Light"};
    const char* second[] = {"Sparks"};
    ActorParticleEvent events[2];
    events[0].ParticlePropertyName = first;
    events[0].iParticlePropertyNameCount = 3;
    events[0].iTotalParticlesToEmit = 12;
    events[1].ParticlePropertyName = second;
    events[1].iParticlePropertyNameCount = 1;
    events[1].iTotalParticlesToEmit = 5;
    // Only this event has an offset and so hands Burst a pointer; the first keeps its default of
    // zero and passes null.
    events[1].vOffset = QVVector3(0.0f, 50.0f, 0.0f);
    a.tmpl.ParticleEvent = events;
    a.tmpl.iTotalParticleEvents = 2;
    a.Enter(ACTORSTATE_Death);
    ASSERT_EQ(smoke.bursts.size(), 1u) << "one burst per particle component found";
    EXPECT_EQ(smoke.bursts[0].count, 12);
    EXPECT_FALSE(smoke.bursts[0].hasOffset) << "a zero offset is no offset";
    ASSERT_EQ(sparks.bursts.size(), 1u);
    EXPECT_EQ(sparks.bursts[0].count, 5);
    EXPECT_TRUE(sparks.bursts[0].hasOffset);
    EXPECT_FLOAT_EQ(sparks.bursts[0].offset.y, 50.0f);
    a.tmpl.ParticleEvent = nullptr;
    a.tmpl.iTotalParticleEvents = 0;
    a.pProperties = nullptr;
}

TEST(ActorDeathStates, ADyingSabotageRobotGivesUpItsSwarmPosition) {
    struct Case {
        // The position picks the hero's flag to clear: 0 the first, 1 the second, 2 the third. The
        // count drops by one with it, so {0, 3} leaves the first flag false and 2 swarming. A
        // count of 0 stays 0 and leaves the flags alone.
        int position, swarming;
        bool left[3];  // the hero's position flags after the death
        int swarmingAfter;
    } const cases[] = {
        {0, 3, {false, true, true}, 2},
        {1, 3, {true, false, true}, 2},
        {2, 1, {true, true, false}, 0},
        {1, 0, {true, true, true}, 0},  // the hero counts none: nothing to give back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Vardan hero;
        hero.uniqueID = 31;
        hero.m_iTotalSabotageMekkansSwarming = c.swarming;
        hero.m_bSwarmLevelRadius1Active = hero.m_bSwarmLevelRadius2Active = hero.m_bSwarmLevelRadius3Active = true;
        DyingActor robot;
        // The actor is made a sabotage robot by both the ability bit and the ability object set
        // below.
        robot.tmpl.defaultAbilities |= AA_SabotageMekkan;
        SabotageMekkanAbility swarm(&robot);
        swarm.m_iSwarmTargetPosition = c.position;
        swarm.m_hTargetActor = &hero;
        robot.pSabotageMekkanAbility = &swarm;
        robot.Enter(ACTORSTATE_Death);
        EXPECT_EQ(hero.m_iTotalSabotageMekkansSwarming, c.swarmingAfter);
        EXPECT_EQ(hero.m_bSwarmLevelRadius1Active, c.left[0]);
        EXPECT_EQ(hero.m_bSwarmLevelRadius2Active, c.left[1]);
        EXPECT_EQ(hero.m_bSwarmLevelRadius3Active, c.left[2]);
        // The robot forgets its position and its hero in each case, even when the hero had nothing
        // to give back.
        EXPECT_EQ(swarm.m_iSwarmTargetPosition, -1);
        EXPECT_FALSE(swarm.m_hTargetActor.IsValid());
        robot.pSabotageMekkanAbility = nullptr;
    }
}

TEST(ActorDeathStates, AKillerFightingFromARobotCountsAComboAction) {
    const char* names[] = {"Slash1"};
    PlayerAttackCombo combo;
    combo.pAttackStateName = names;
    combo.iComboCount = 1;
    for (bool fromRobot : {false, true}) {
        SCOPED_TRACE(fromRobot);
        DyingActor victim;
        DyingActor killer;
        killer.uniqueID = 12;
        PlayerInfo info{0};
        ForcePower power;
        info.m_pForcePower = &power;
        killer.pPlayerInfo = &info;
        killer.tmpl.pComboList = &combo;
        killer.tmpl.iComboListCount = 1;
        // No combo attack is under way, so an active combo afterwards can only come from this
        // kill.
        killer.m_AttackSystem_iCurrentComboAttack = -1;
        // The state number is written directly instead of entered, so none of the state's entry
        // code runs on the killer. ACTORSTATE_ForceJumpKill stands for fighting from a robot, and
        // Idle is the case that must count nothing.
        killer.sm.iState = fromRobot ? ACTORSTATE_ForceJumpKill : ACTORSTATE_Idle;
        // The dying actor finds its killer through this handle; no damage message is sent.
        victim.m_hLastActorToDamageThisActor = &killer;
        victim.Enter(ACTORSTATE_Death);
        EXPECT_EQ(killer.m_AttackSystem_bComboActive, fromRobot);
        EXPECT_EQ(info.m_gameData.comboPoints > 0, fromRobot) << "the action counts in the player's points";
        killer.tmpl.pComboList = nullptr;
        killer.tmpl.iComboListCount = 0;
        killer.pPlayerInfo = nullptr;
        // power is destroyed before info, and info before the killer, so each pointer is cleared
        // while its target still exists.
        info.m_pForcePower = nullptr;
    }
    combo.pAttackStateName = nullptr;
}
