// The AI brain's target choice: the enemy search over the line-of-sight
// records with its weights, the attacker counts kept by SetTarget, the search
// timer, the promotion of the possible target, and the presses of a rider.
#include <gtest/gtest.h>

#include "game/AI/AIData.h"
#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/EntityFixture.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestTeamManager.h"

#include <memory>

namespace {

struct BrainTestActor : StateTestActor {
    bool boss = false;
    BrainTestActor() : StateTestActor(AA_Biped, {}) {}
    bool IsBoss() const override { return boss; }
};

// Team 0 ("Enemy") holds the guard (the searching actor) and a mate standing
// right by it; team 1 ("Player") holds the enemies A (1000 ahead) and B (1100
// ahead), each seen by the guard and in its view until a test says otherwise.
class AIBrainTargetTest : public EntityTest {
protected:
    static constexpr float kDistA = 1000.0f, kDistB = 1100.0f;

    void SetUp() override {
        EntityTest::SetUp();
        guard.tmpl.fAI_TargetSelectPeriodNoTarget = 0.5f;
        guard.tmpl.fAI_TargetSelectPeriodHaveTarget = 2.5f;
        guard.tmpl.losFOV = 0.9f;
        brain.hActor = &guard;
        brain.pData = &brainData;
        brainData.flags = AIBF_Active;
        mateActor.m.SetTranslation(QVVector3(0, 0, -100));
        aActor.m.SetTranslation(QVVector3(0, 0, -kDistA));
        bActor.m.SetTranslation(QVVector3(0, 0, -kDistB));
        teams = std::make_unique<TestTeamManager>("team\n{\nname = Enemy\n}\nteam\n{\nname = Player\n}\n");
        ASSERT_EQ(teams->Add("Enemy", &guard), 0);
        ASSERT_EQ(teams->Add("Enemy", &mateActor), 1);
        ASSERT_EQ(teams->Add("Player", &aActor), 0);
        ASSERT_EQ(teams->Add("Player", &bActor), 1);
        See(0, true, true);
        See(1, true, true);
    }
    void TearDown() override {
        teams.reset();
        EntityTest::TearDown();
    }
    // What the guard's line-of-sight cell says of enemy k (0 is A, 1 is B).
    void See(int k, bool visible, bool inView, bool bySquad = false) {
        teams->SetCell(0, 0, 1, k,
                       (visible ? LOS_ClearLOSToTarget : 0) | (inView ? LOS_InFOV_AtoB : 0) |
                           (bySquad ? LOS_SeenBySquadMember : 0));
    }
    Team& Players() { return *teams->manager->GetTeam(1); }

    BrainTestActor guard, mateActor, aActor, bActor;
    GameEntity *mate = &mateActor, *a = &aActor, *b = &bActor;
    AIBrain brain;
    AIBrainData brainData;
    std::unique_ptr<TestTeamManager> teams;  // gone before the actors
};

TEST_F(AIBrainTargetTest, SearchWeighsViewPriorityCurrentTargetAndOverride) {
    enum Who { None, A, B };
    struct Case {
        const char* what;
        bool aVisible, aInView, aActive;
        unsigned int aPriority, bPriority;
        float aAttackers;
        Who current;
        bool currentBlocked, currentInView;
        Who override;
        Who expected;
    } cases[] = {
        {"the nearer wins", true, true, true, TPT_Normal, TPT_Normal, 0, None, false, true, None, A},
        {"out of view weighs three times", true, false, true, TPT_Normal, TPT_Normal, 0, None, false, true, None, B},
        {"an unseen enemy is passed over", false, true, true, TPT_Normal, TPT_Normal, 0, None, false, true, None, B},
        {"an inactive enemy is passed over", true, true, false, TPT_Normal, TPT_Normal, 0, None, false, true, None, B},
        {"TPT_Always scores 0", true, true, true, TPT_Normal, TPT_Always, 0, None, false, true, None, B},
        {"TPT_Never is chosen when nothing else is", false, true, true, TPT_Normal, TPT_Never, 0, None, false, true,
         None, B},
        {"below average with an attacker weighs 5", true, true, true, TPT_BelowAverage, TPT_Normal, 1, None, false,
         true, None, B},
        {"a clear current target is kept", true, true, true, TPT_Normal, TPT_Normal, 0, B, false, true, None, B},
        {"a blocked current target is dropped", true, true, true, TPT_Normal, TPT_Normal, 0, A, true, true, None, B},
        {"the override target scores 0", true, true, true, TPT_Normal, TPT_Normal, 0, None, false, true, B, B},
        {"a later candidate in view beats the override while the target is out of view", true, true, true,
         TPT_Normal, TPT_Normal, 0, None, false, false, A, B},
    };
    GameEntity* who[] = {nullptr, a, b};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        See(0, c.aVisible, c.aInView);
        Players().pList[0].bActive = c.aActive;
        a->pTeamData->m_targetingData = {c.aAttackers, 1.0f, c.aPriority};
        b->pTeamData->m_targetingData = {0.0f, 1.0f, c.bPriority};
        brain.target = AIBrain::TargetData();
        brain.target.hTarget = who[c.current];
        brain.target.bBlocked = c.currentBlocked;
        brain.target.bInFOV = c.currentInView;
        guard.m_hOverrideTarget = static_cast<HandleTarget*>(who[c.override]);
        GameEntity* found = brain.FindClosestEnemy(1.0e6f);
        EXPECT_EQ(found, who[c.expected]);
        EXPECT_NE(found, mate) << "a team mate is never an enemy";
    }
}

TEST_F(AIBrainTargetTest, SearchWritesThePossibleTargetsFlagsAndKeepsToRange) {
    See(0, false, false, true);  // only a squad mate sees A
    bActor.m.SetTranslation(QVVector3(0, 0, -5000));
    EXPECT_EQ(brain.FindClosestEnemy(2000.0f), a);  // B is out of range
    EXPECT_FALSE(brain.possibleTarget.bVisible);
    EXPECT_FALSE(brain.possibleTarget.bInFOV);
    EXPECT_TRUE(brain.possibleTarget.bSquadSpotted);
    EXPECT_FALSE(brain.possibleTarget.bFound);
    // The current target seen again is found.
    See(0, true, true);
    brain.target.hTarget = a;
    EXPECT_EQ(brain.FindClosestEnemy(2000.0f), a);
    EXPECT_TRUE(brain.possibleTarget.bFound);
    EXPECT_FALSE(brain.possibleTarget.bSquadSpotted);
    // Without team data nothing is searched.
    TeamData* own = guard.pTeamData;
    guard.pTeamData = nullptr;
    EXPECT_EQ(brain.FindClosestEnemy(2000.0f), nullptr);
    guard.pTeamData = own;
}

// A boss weighs enemies it does not see; but a searcher without a member index
// (its team's list was full) has no line-of-sight records, and a boss then
// finds no one rather than reading a record that is not there.
TEST_F(AIBrainTargetTest, ABossSkipsCandidatesWithoutALineOfSightRecord) {
    guard.boss = true;
    See(0, false, false);
    See(1, false, false);
    b->pTeamData->m_targetingData = {0.0f, 1.0f, TPT_Always};
    EXPECT_EQ(brain.FindClosestEnemy(1.0e6f), b);
    guard.pTeamData->locationID = -1;
    EXPECT_EQ(brain.FindClosestEnemy(1.0e6f), nullptr);
    guard.pTeamData->locationID = 0;
    guard.boss = false;
    EXPECT_EQ(brain.FindClosestEnemy(1.0e6f), nullptr);  // others see no one unseen
}

TEST_F(AIBrainTargetTest, SetTargetKeepsTheAttackerCounts) {
    TargetingData& ta = a->pTeamData->m_targetingData;
    TargetingData& tb = b->pTeamData->m_targetingData;
    EXPECT_FLOAT_EQ(ta.GetTargetMofifier(), 1.0f);
    brain.possibleTarget.hTarget = a;
    brain.possibleTarget.bVisible = brain.possibleTarget.bInFOV = true;
    brain.SetTarget(a);
    EXPECT_FLOAT_EQ(ta.m_attackers, 1.0f);
    EXPECT_FLOAT_EQ(ta.GetTargetMofifier(), 1.2f);  // the cached value was dropped
    EXPECT_TRUE(brain.target.bVisible && brain.target.bInFOV);
    brain.SetTarget(a);  // the same target counts once
    EXPECT_FLOAT_EQ(ta.m_attackers, 1.0f);
    brain.SetTarget(b);
    EXPECT_FLOAT_EQ(ta.m_attackers, 0.0f);
    EXPECT_FLOAT_EQ(tb.m_attackers, 1.0f);
    EXPECT_EQ(brain.GetTarget(), b);
    brain.SetTarget(nullptr);
    EXPECT_FLOAT_EQ(tb.m_attackers, 0.0f);
    EXPECT_EQ(brain.GetTarget(), nullptr);
}

// A target whose entity is gone (its memory taken by another life) is no
// target: the actor's attack code reads nothing through it.
TEST_F(AIBrainTargetTest, ATargetThatDiedIsNoLongerTheTarget) {
    brain.SetTarget(a);
    ASSERT_EQ(brain.GetTarget(), a);
    const int life = aActor.uniqueID;
    aActor.uniqueID = life + 1000;
    EXPECT_EQ(brain.GetTarget(), nullptr);
    aActor.uniqueID = life;
    brain.SetTarget(nullptr);
}

TEST_F(AIBrainTargetTest, TheSearchRunsEveryPeriodAndANonAlertBrainTakesOnlyWhatItFaces) {
    gUpdateTimeDelta = 0.125f;
    brain.m_fTargetSelectTimeRemaining = 9.0f;  // clipped to 0.5 s without a possible target
    int frames = 0;
    while (!brain.possibleTarget.hTarget.IsValid() && frames < 100) brain.UpdateTargetOption(), frames++;
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(brain.GetTarget(), nullptr);  // only the possible target is set
    // With no target in view, the last enemy in view wins whatever its distance.
    EXPECT_EQ(brain.possibleTarget.hTarget.pEntity, b);
    EXPECT_FLOAT_EQ(brain.m_fTargetSelectTimeRemaining, 2.5f);
    // B turns out of view: the next search, 2.5 s later, takes A.
    See(1, true, false);
    for (frames = 0; brain.possibleTarget.hTarget.pEntity == b && frames < 100; frames++) brain.UpdateTargetOption();
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(brain.possibleTarget.hTarget.pEntity, a);
    // Flag 0x80 holds the timer.
    brainData.flags |= 0x80;
    for (int i = 0; i < 40; i++) brain.UpdateTargetOption();
    EXPECT_FLOAT_EQ(brain.m_fTargetSelectTimeRemaining, 2.5f);

    // Enemies out of view: only an alert brain takes one.
    brainData.flags = AIBF_Active;
    See(0, true, false);
    See(1, true, false);
    for (bool alert : {false, true}) {
        brain.possibleTarget = AIBrain::TargetData();
        brain.m_fTargetSelectTimeRemaining = 0.0f;
        if (alert) brainData.flags |= AIBF_Alert;
        brain.UpdateTargetOption();
        EXPECT_EQ(brain.possibleTarget.hTarget.IsValid() ? brain.possibleTarget.hTarget.pEntity : nullptr,
                  alert ? a : nullptr)
            << "alert " << alert;
    }
}

TEST_F(AIBrainTargetTest, APossibleTargetOutOfViewIsNotAcquiredByANonAlertBrain) {
    for (bool inView : {false, true}) {
        SCOPED_TRACE(inView ? "in view" : "out of view");
        brain.possibleTarget.hTarget = a;
        brain.possibleTarget.bInFOV = inView;
        EXPECT_EQ(brain.AcquireTarget(), inView ? a : nullptr);
        EXPECT_EQ(brain.GetTarget(), inView ? a : nullptr);
        EXPECT_FLOAT_EQ(a->pTeamData->m_targetingData.m_attackers, inView ? 1.0f : 0.0f);
    }
    brain.SetTarget(nullptr);
    brain.possibleTarget = AIBrain::TargetData();
    EXPECT_EQ(brain.AcquireTarget(), nullptr);
}

// An actor that has died is not taken, as the possible target nor kept as
// the target: a gunner whose target fell does not take it again and again.
TEST_F(AIBrainTargetTest, ADeadActorIsNotAcquired) {
    brain.possibleTarget.hTarget = a;
    brain.possibleTarget.bInFOV = true;
    aActor.sm.iState = ACTORSTATE_Dead;
    EXPECT_EQ(brain.AcquireTarget(), nullptr);
    EXPECT_FALSE(brain.possibleTarget.hTarget.IsValid());
    aActor.sm.iState = ACTORSTATE_Idle;
    brain.possibleTarget.hTarget = a;
    ASSERT_EQ(brain.AcquireTarget(), a);
    aActor.sm.iState = ACTORSTATE_Dead;
    EXPECT_EQ(brain.AcquireTarget(), nullptr);
    EXPECT_EQ(brain.GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(a->pTeamData->m_targetingData.m_attackers, 0.0f);  // let go through SetTarget
    aActor.sm.iState = ACTORSTATE_Idle;
}

// A rider presses every 0.2 s: melee on most mounts, even without a target;
// on the hover platform and the walker it shoots, and only at a target whose
// team has not made the rider's its ally.
TEST_F(AIBrainTargetTest, ARiderPressesEveryFifthOfASecond) {
    BrainTestActor mount;
    gUpdateTimeDelta = 0.125f;
    guard.m_mount.hActor = &mount;
    struct Case {
        int mountType;
        GameEntity* target;
        unsigned char targetsAlliance;
        AttackType press;
    } cases[] = {
        {GAT_WeaverMekkan, nullptr, 0, AttackType_Melee}, {GAT_Glyd, a, 0, AttackType_Shoot},
        {GAT_RWLK, a, 1, AttackType_None},                {GAT_Glyd, nullptr, 0, AttackType_None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mount type " << c.mountType);
        mount.tmpl.eGameActorType = (GameActorType)c.mountType;
        Players().pAlliance[0] = c.targetsAlliance;
        brain.target.hTarget = c.target;
        brain.m_fButtonPressTimer = 0.0f;
        std::vector<int> pressed;
        for (int frame = 0; frame < 6; frame++) {
            brain.attack = AttackType_None;
            brain.ChooseAttack();
            pressed.push_back(brain.attack);
        }
        const int p = c.press;
        EXPECT_EQ(pressed, (std::vector<int>{p, 0, p, 0, p, 0}));
    }
    guard.m_mount.hActor = static_cast<HandleTarget*>(nullptr);
}

TEST_F(AIBrainTargetTest, WithoutATargetNothingIsChosen) {
    EXPECT_EQ(brain.SelectBestWeapon(), ItemLocation_None);
    EXPECT_EQ(brain.SelectBestRangedWeapon(), ItemLocation_None);
    brain.attack = AttackType_Melee;
    brain.ChooseAttack();
    EXPECT_EQ(brain.attack, AttackType_Melee);  // left as it was
    AIAttackBehaviour hold;
    AttackType out = AttackType_Melee;
    EXPECT_FALSE(hold.EvaluateBehaviour(&guard, &out));
    hold.StartBehaviour(BT_SECONDARY_CHARGE_AND_HOLD, 1.0f, ItemLocation_Slot1);
    EXPECT_FALSE(hold.EvaluateBehaviour(&guard, &out));  // no weapon to charge: the hold ends
    EXPECT_EQ(hold.m_eBehaviourType, BT_NONE);
    EXPECT_EQ(out, AttackType_Melee);
}

}  // namespace
