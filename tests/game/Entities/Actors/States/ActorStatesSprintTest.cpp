// Sprinting (the tapped blend goal, its drift back, the stops) and dashing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/AI/TeamData.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "gameplay/TZMath.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPhysicsBodies.h"
#include "support/game/TestTeamManager.h"

namespace sprintstates {

// Two teams at war.
const char* const kOwnAndOther = "team\n{\nname = Own\n}\nteam\n{\nname = Other\n}\n";

// The state tests' actor with a sprint ability, the sprint animations and
// the type's sprint settings (the record's defaults until a test changes them).
struct SprintActor : public StateTestActor {
    SprintAbility sprint;
    SprintParams params;
    TeamData team;

    explicit SprintActor(unsigned int abilities = AA_Biped | AA_Sprint | AA_Jump)
        : StateTestActor(abilities, {{"Run", 20, {}, 1}, {"Sprint", 20, {}, 1}, {"SprintStart", 10},
                                     {"SprintStop", 12}, {"Dash", 15}, {"Force_Right2nd_Slice", 20},
                                     {"Force_Left2nd_Slice", 20}}) {
        desc.pAnimScr = anims.Script();
        params.Init();
        params.LoadDone();
        tmpl.pSprintParams = &params;
        tmpl.iSprintParamsCount = 1;
        sprint.m_pOwner = this;
        sprint.m_pRunSprintSequencer = Blank();
        pSprintAbility = &sprint;
        desc.anims.pSprintStop = anims.Find("SprintStop");
        desc.anims.pDash = anims.Find("Dash");
        brain.magnitude = 1.0f;
    }
    ~SprintActor() override {
        pSprintAbility = nullptr;
        desc.pAnimScr = nullptr;
    }

    // In the sprint with this blend, goal and delay left.
    void Sprinting(float blend, float goal, float delay) {
        Enter(ACTORSTATE_Sprint, 1.0f);
        fBlendWeight = blend;
        sprint.m_targetBlendRate = goal;
        sprint.m_fSprintDelayTimer = delay;
    }
    void Frame() { sm.Update(); }
};

}  // namespace sprintstates

using namespace sprintstates;

TEST(ActorSprintStates, StartPlaysItsAnimationThenSprintsFromTheRun) {
    SprintActor a;
    a.Enter(ACTORSTATE_SprintStart);
    EXPECT_EQ(a.Playing(), a.anims.Find("SprintStart"));
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SprintStart);
    a.FinishAnim();
    a.Frame();
    ASSERT_EQ(a.sm.iState, ACTORSTATE_Sprint);
    EXPECT_FLOAT_EQ(a.fBlendWeight, 1.0f);
    EXPECT_FLOAT_EQ(a.sprint.m_targetBlendRate, 0.2f);
    EXPECT_FLOAT_EQ(a.sprint.m_fSprintDelayTimer, 0.3f);
    EXPECT_FLOAT_EQ(a.fTurnSpeedOverride, 5.0f);
    EXPECT_EQ(a.animator.pCurrentSequencer, a.sprint.m_pRunSprintSequencer);
    // Leaving the sprint puts the animation speed back.
    a.animator.SetSpeedMultiplier(1.5f);
    a.Enter(ACTORSTATE_WalkRunStop);
    EXPECT_FLOAT_EQ(a.anims.Script()->speedMultiplier, 1.0f);
}

TEST(ActorSprintStates, TapsPushTheGoalToFullSprintAndTheBlendFollowsAtTenPerSecond) {
    SprintActor a;
    a.Enter(ACTORSTATE_Sprint);
    const float goals[] = {0.1f, 0.0f, 0.0f};
    const float blends[] = {0.5f, 0.0f, 0.0f};  // 10 a second over 0.05 s frames
    for (int i = 0; i < 3; i++) {
        a.brain.pressed = 1ull << GIA_Sprint;
        a.Frame();
        EXPECT_NEAR(a.sprint.m_targetBlendRate, goals[i], 1e-6f) << "tap " << i + 1;
        EXPECT_NEAR(a.fBlendWeight, blends[i], 1e-6f) << "tap " << i + 1;
        // A tap restarts the delay; the released button counts it down in the same frame.
        EXPECT_FLOAT_EQ(a.sprint.m_fSprintDelayTimer, 0.25f);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Sprint);
    }
}

TEST(ActorSprintStates, TheGoalDriftsBackCappedWhileTheButtonIsHeld) {
    struct Case {
        const char* what;
        bool held;
        float blend, goal, delay;
        float expectGoal, expectDelay;
    } const cases[] = {
        {"held below half blend drifts, capped at 0.6", true, 0.4f, 0.58f, -1.0f, 0.6f, -1.05f},
        {"held at half blend does not drift (nor count down)", true, 0.5f, 0.3f, -1.0f, 0.3f, -1.0f},
        {"held within the delay only counts down", true, 0.4f, 0.3f, 0.3f, 0.3f, 0.25f},
        {"released drifts by the frame time, capped at 1", false, 0.4f, 0.98f, -1.0f, 1.0f, -1.05f},
        {"released drifts 0.05 in a 0.05 s frame", false, 0.4f, 0.3f, 0.0f, 0.35f, -0.05f},
        {"released within the delay only counts down", false, 0.4f, 0.3f, 0.1f, 0.3f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SprintActor a;
        a.Sprinting(c.blend, c.goal, c.delay);
        if (c.held) a.brain.held = 1ull << GIA_Sprint;
        a.Frame();
        EXPECT_NEAR(a.sprint.m_targetBlendRate, c.expectGoal, 1e-5f);
        EXPECT_NEAR(a.sprint.m_fSprintDelayTimer, c.expectDelay, 1e-5f);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Sprint);
    }
}

TEST(ActorSprintStates, ReleasedTheSprintRunsOutIntoTheRun) {
    SprintActor a;
    a.Sprinting(0.0f, 0.0f, 0.0f);
    int frames = 0;
    while (a.sm.iState == ACTORSTATE_Sprint && frames < 100) {
        a.Frame();
        frames++;
    }
    EXPECT_EQ(a.sm.iState, ACTORSTATE_WalkRun);
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.0f) << "the run starts from the walk/run blend 0";
    // The goal takes 1 s (20 frames of 0.05 s) to drift back; the blend keeps up with it.
    EXPECT_GE(frames, 20);
    EXPECT_LE(frames, 21);
}

TEST(ActorSprintStates, StopsOnAReleasedStickOrAnObstacle) {
    struct Case {
        const char* what;
        float stick, blend, slowDownTimer, damage;
        int expect;
    } const cases[] = {
        {"released deep in the sprint plays the sprint stop", 0.0f, 0.1f, 0.0f, 0.0f, ACTORSTATE_SprintStop},
        {"released near the run stops as a run", 0.0f, 0.2f, 0.0f, 0.0f, ACTORSTATE_WalkRunStop},
        {"blocked without sprint damage stops as a run", 1.0f, 0.1f, 0.5f, 0.0f, ACTORSTATE_WalkRunStop},
        {"blocked with sprint damage keeps sprinting", 1.0f, 0.6f, 0.5f, 5.0f, ACTORSTATE_Sprint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The smooth-transition actor keeps a requested run stop (others take the fallback).
        SprintActor a(AA_Biped | AA_Sprint | AA_SmoothTransitions);
        a.pSmoothTransitionsAbility = &a.smooth;
        a.params.fDamage = c.damage;
        a.Sprinting(c.blend, c.blend, 1.0f);
        a.brain.magnitude = c.stick;
        a.body.fSlowDownTimer = c.slowDownTimer;
        a.Frame();
        EXPECT_EQ(a.sm.iState, c.expect);
    }
}

TEST(ActorSprintStates, ZeroRatesMoveTheBlendAtOnceEvenInAZeroFrame) {
    SprintActor a;
    a.params.fTargetBlendRate = 0.0f;
    a.params.fSlowDownRate = 0.0f;
    a.Sprinting(0.9f, 0.2f, 1.0f);
    a.Frame();
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.2f);
    // A paused frame: no time passes, yet a zero rate still means "at once", never 0 / 0.
    gUpdateTimeDelta = 0.0f;
    a.sprint.m_targetBlendRate = 0.3f;
    a.Frame();
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.3f);
    // The drift back reaches its cap at once too.
    gUpdateTimeDelta = 0.05f;
    a.sprint.m_fSprintDelayTimer = -1.0f;
    a.brain.held = 1ull << GIA_Sprint;
    a.Frame();
    EXPECT_FLOAT_EQ(a.sprint.m_targetBlendRate, 0.6f);
    EXPECT_FLOAT_EQ(a.fBlendWeight, 0.6f);
}

TEST(ActorSprintStates, SprintStopEndsInTheFallback) {
    SprintActor a;
    a.Enter(ACTORSTATE_SprintStop);
    EXPECT_EQ(a.Playing(), a.anims.Find("SprintStop"));
    a.brain.magnitude = 0.0f;
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_SprintStop);
    a.FinishAnim();
    a.Frame();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}

TEST(ActorDashState, SnapsToTheStickAndGoesOnOnlyAgainstASlicingHarrierNearby) {
    struct Case {
        const char* what;
        GameActorType type;
        const char* enemyAnim;
        float distance;
        int expect;
        bool replayed;
    } const cases[] = {
        {"a slicing harrier close by: dash again", GAT_HarrierMekkan, "Force_Right2nd_Slice", 200.0f,
         ACTORSTATE_Dash, true},
        {"a slicing harrier far off: the pose holds", GAT_HarrierMekkan, "Force_Left2nd_Slice", 300.0f,
         ACTORSTATE_Dash, false},
        {"a harrier not slicing: the fallback", GAT_HarrierMekkan, "Run", 200.0f, ACTORSTATE_Idle, false},
        {"another robot: the fallback", GAT_GruntMekkan, "Force_Right2nd_Slice", 200.0f, ACTORSTATE_Idle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SprintActor a, enemy;
        a.pTeamData = &a.team;
        enemy.tmpl.eGameActorType = c.type;
        enemy.m.SetTranslation(QVVector3(0.0f, 0.0f, -c.distance));
        enemy.anims.Script()->SetAnim(enemy.anims.Find(c.enemyAnim), 1.0f, 0.0f, 0, -1);
        TestTeamManager teams(kOwnAndOther);
        teams.Add("Own", &a);
        enemy.pTeamData = &enemy.team;
        teams.Add("Other", &enemy);

        a.brain.move = QVVector3(1, 0, 0);
        a.Enter(ACTORSTATE_Dash);
        EXPECT_NEAR(a.fYaw, TZMath_GetYaw(QVVector3(1, 0, 0)), 1e-5f);
        EXPECT_FLOAT_EQ(a.fTargetYaw, a.fYaw);
        EXPECT_EQ(a.Playing(), a.anims.Find("Dash"));
        a.brain.magnitude = 0.0f;
        a.FinishAnim();
        a.Frame();
        EXPECT_EQ(a.sm.iState, c.expect);
        const bool restarted = !(a.anims.Script()->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished);
        EXPECT_EQ(restarted, c.replayed);
    }
}

// The dash turns its wanted yaw toward the nearest enemy only while its
// animation's "SetTargetYaw" event fires; the current yaw is left to the
// state's turn.
TEST(ActorDashState, ReAimsAtTheNearestEnemyWhileItsEventFires) {
    struct Case {
        const char* what;
        bool eventFires, enemy;
        bool reAimed;
    } const cases[] = {
        {"the event fires with an enemy about", true, true, true},
        {"no event", false, true, false},
        {"the event fires with no enemy", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SprintActor a, enemy;
        a.pTeamData = &a.team;
        enemy.m.SetTranslation(QVVector3(300.0f, 0.0f, 0.0f));
        TestTeamManager teams(kOwnAndOther);
        teams.Add("Own", &a);
        enemy.pTeamData = &enemy.team;
        if (c.enemy) teams.Add("Other", &enemy);
        a.AddEvent("Dash", "SetTargetYaw", 3, 5);

        a.brain.move = QVVector3(0, 0, -1);
        a.Enter(ACTORSTATE_Dash);
        const float yaw = a.fYaw;
        a.EventWindow(c.eventFires ? 2 : 0, c.eventFires ? 4 : 1);
        a.Frame();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Dash);
        EXPECT_FLOAT_EQ(a.fYaw, yaw);
        EXPECT_NEAR(a.fTargetYaw, c.reAimed ? TZMath_GetYaw(QVVector3(1, 0, 0)) : yaw, 1e-5f);
    }
}

namespace sprintstates {

// An actor that keeps the damage messages it receives.
struct RamVictim : public StateTestActor {
    std::vector<MsgDamage> hits;
    RamVictim() : StateTestActor(AA_Biped, {}) { desc.searchMask |= CDSM_Actor; }
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(m));
    }
};

// A physics world of still spheres (each the body of an entity with its
// collision record) and a sprinter (facing -z from the origin, its ram
// sphere of radius 50 centred 100 up and 60 ahead) among them.
class SprintRamTest : public PhysicsBodiesTest {};

}  // namespace sprintstates

// Three bodies in the ram sphere get one Mount damage message each from the
// sprinter's driver; one beyond it none; the sprinter's own body is never
// struck (and is switched back on afterwards), and an actor without a body
// still rams. The filter keeps them from being struck again until its hold
// time has passed.
TEST_F(SprintRamTest, EachBodyInTheRamSphereIsStruckOnceUntilTheFilterLetsItGo) {
    for (bool ownBody : {true, false}) {
        SCOPED_TRACE(ownBody ? "with its own body" : "without a body");
        SprintActor a;
        a.tmpl.collisionHeight = 100.0f;
        a.tmpl.collisionRadius = 50.0f;
        RamVictim near[3], far;
        const QVVector3 at[3] = {{0, 100, -100}, {30, 100, -60}, {-30, 100, -30}};
        for (int i = 0; i < 3; i++) Body(&near[i], at[i]);
        Body(&far, QVVector3(0, 100, -300));
        // The sprinter's body is its collision record's physics actor, as the
        // game gives it; its movement body names none.
        QVPhysicsActor* own = ownBody ? Body(&a, QVVector3(0, 100, 0)) : nullptr;
        if (own) a.pCollisionData->PhysicsData = own;
        a.body.pActor = nullptr;
        QVPhysics_UpdateCollisions();

        a.sprint.ResolveCollisions(7.0f);
        for (RamVictim& v : near) {
            ASSERT_EQ(v.hits.size(), 1u);
            const MsgDamage& hit = v.hits[0];
            EXPECT_EQ(hit.type, (unsigned int)DamageType_Mount);
            EXPECT_FLOAT_EQ(hit.fDamageValue, 7.0f);
            EXPECT_EQ(hit.pSender, nullptr) << "no driver: the sprinter rides nobody's orders";
            EXPECT_EQ(hit.fExplosionForce, -1.0f);
            EXPECT_EQ(hit.iMekkanType, -1);
        }
        EXPECT_TRUE(far.hits.empty());
        EXPECT_FALSE(a.sprint.m_damageFilter.HasEntityBeenHit(&a)) << "the sprinter struck itself";
        if (own) {
            EXPECT_TRUE(QVPhysicsActor_IsEnabled(own));
            EXPECT_TRUE(a.colInfo.bEnabled);
        }

        // The next frames: still in the filter.
        gUpdateTimeDelta = 0.1f;
        a.sprint.m_damageFilter.Update();
        a.sprint.ResolveCollisions(7.0f);
        for (RamVictim& v : near) EXPECT_EQ(v.hits.size(), 1u);
        // Past the hold time they are struck again.
        a.sprint.m_damageFilter.Update();
        a.sprint.m_damageFilter.Update();
        a.sprint.ResolveCollisions(7.0f);
        for (RamVictim& v : near) EXPECT_EQ(v.hits.size(), 2u);
        Restart();
    }
}

// The sprint rams only with a nonzero damage and only deep in the sprint
// (blend below 0.5).
TEST_F(SprintRamTest, TheSprintRamsOnlyWithDamageAndDeepInTheSprint) {
    struct Case {
        float damage, blend;
        bool struck;
    } const cases[] = {{0.0f, 0.2f, false}, {5.0f, 0.2f, true}, {5.0f, 0.6f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage << ", blend " << c.blend);
        SprintActor a;
        a.tmpl.collisionHeight = 100.0f;
        a.tmpl.collisionRadius = 50.0f;
        a.params.fDamage = c.damage;
        RamVictim v;
        Body(&v, QVVector3(0, 100, -80));
        QVPhysics_UpdateCollisions();
        a.Sprinting(c.blend, c.blend, 1.0f);
        a.Frame();
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Sprint);
        EXPECT_EQ(v.hits.size(), c.struck ? 1u : 0u);
        Restart();
    }
}
