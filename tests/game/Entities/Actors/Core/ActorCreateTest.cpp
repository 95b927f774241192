/*
 * Checks how a section of text becomes an actor type and how actors made from that type are
 * loaded, enabled, despawned and torn down. Type() reads a section into a shared descriptor and
 * hands it a small animation set; Make() joins that descriptor with a placement section into an
 * actor that has finished loading. Data passed on in this way has an order: jump splines must
 * exist before the type is made, and attack data must be resolved before its states are looked up.
 * Animations belong to the test, while descriptors and actors are left to the fixture.
 */
#include <gtest/gtest.h>

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/EntityFixture.h"
#include "support/TestIni.h"
#include "support/game/TestAnimSet.h"
#include "support/game/TestJumpSplines.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/Entities/Placements/Spawner.h"
#include "game/GameUser/PlayerActor.h"
#include "game/Script/Language/ScriptManager.h"
#include "gameplay/TZMath.h"

namespace {

// The five animations of a plain biped, one jump and an attack.
TestAnimSet& BipedAnims() {
    // Built on first use and shared by the tests that follow, so no descriptor may free it;
    // TearDown takes it off them for that reason.
    static TestAnimSet set{{"Idle", 40, {}, 1},
                           {"Walk", 30, {0, 0, -150}, 1},
                           {"Run", 20, {0, 0, -300}, 1},
                           {"Jump_Up", 15},
                           {"Swing", 45, {0, 0, -50}},
                           {"Sprint", 20, {0, 0, -500}, 1},
                           {"Die", 60}};
    return set;
}

// Types come first and placements from [Placed] on, in one text. Names such as "Missing" and
// "Gone" are absent from the animation set, so their slots must come out null. [Placed] is empty,
// which gives an actor with nothing but defaults.
const char* const kTypes = R"([Biped]
defaultAbilities = "AA_Biped"
collisionRadius = 30
collisionHeight = 120
pAnimName_Idle = Idle
pAnimName_Walk = Walk
pAnimName_Run = Run
pAnimName_Sprint = Sprint
pAnimName_Jump = Jump_Up
pAnimName_Death = Missing
[Jumper]
defaultAbilities = "AA_Biped|AA_Jump|AA_Sprint|AA_BasicJump"
pAnimName_Sprint = Sprint
pAnimName_Jump = Jump_Up
[Ranged]
defaultAbilities = "AA_Biped|AA_RangedAttack"
[Trispindle]
defaultAbilities = "AA_Biped|AA_RangedAttack"
defaultAbilities2 = "AA2_TrispindleMekkan"
[Turret]
defaultAbilities = "AA_Biped|AA_Secondary"
[Hero]
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped|AA_AutoBlock"
[Dying]
pDeathAnimationOverride
{
    pDeathAnimationName = Die
    pDeathAnimationName = Gone
}
[Strafer]
defaultAbilities = "AA_Biped|AA_Strafe"
[Leaner]
defaultAbilities = "AA_Biped"
defaultAbilities2 = "AA2_Lean"
[Caster]
defaultAbilities = "AA_Biped"
forcePowers
{
    ability = "FP_ForcePush|FP_MorrakLightning|FP_ForceThrow"
}
[Forceful]
defaultAbilities = "AA_Biped"
pAnimName_ForceJumpKill = Swing
forcePowers
{
    ability = "FP_Force|FP_ForcePush"
    ForceMisc
    {
        pAnimName_Force_PushForwardHold = Idle
        pAnimName_Force_LiftHold = Walk
        pAnimName_Force_Drop = Missing
    }
}
[PushOnly]
defaultAbilities = "AA_Biped"
pAnimName_ForceJumpKill = Swing
forcePowers
{
    ability = "FP_ForcePush|FP_LightningBall"
    ForceMisc
    {
        pAnimName_Force_PushForwardHold = Idle
    }
    ForcePush
    {
        pAnimName_ForcePush = Walk
    }
    LightningBall
    {
        pAnimName_Start = Idle
        pAnimName_Loop = Swing
        pAnimName_End = Missing
    }
}
[Placed]
[Turned]
pos = 100 0 -50
rot = 0 3.1415927 0
[TurnedLeft]
rot = 0 -1.5707963 0
[PlacedPlayer]
gameEntityFlags = "GEFLAG_Player"
[Scripted]
brainData
{
    pStartGoal = Stop
    AIGoalData
    {
        pName = Stop
        pGoalScript = "abort"
        pConditionScript = "abort"
    }
}
[Spawned]
pTeamName = Red
spawnData
{
    bUseSpawner = 1
}
)";

// An actor that counts its registrations as a player.
class RegisterCountingActor : public Actor {
public:
    int registered = 0;
    // Counts the call and does not pass it on to the base, so no player is really registered while
    // a test runs.
    void RegisterPlayer() override { registered++; }
};

// Keeps one text with its types and placements loaded for each test. Actors and descriptors are
// made on demand, so a test pays only for what it names.
class ActorCreateTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load(kTypes);
    }
    void TearDown() override {
        // The animation set is the test's, not the descriptors'.
        for (QVPropDescriptor* d : descs) d->pAnimScr = nullptr;
        EntityTest::TearDown();
    }
    ActorDescriptor* Type(const char* name) {
        // The script is set through a callback and not afterwards, because the descriptor comes
        // back with its animation slots already filled from the names.
        return Descriptor<ActorDescriptor, Actor>(name, [](ActorDescriptor* d) { d->pAnimScr = BipedAnims().Script(); });
    }
    Actor* Make(ActorDescriptor* d, const char* instance = "Placed") { return Entity<Actor>(d, instance); }
};

TEST_F(ActorCreateTest, DescriptorCapsuleAndSlotsByAbilityGroup) {
    ActorDescriptor* d = Type("Biped");
    // Radius and length are the 30 and 120 of the type's text. The offset has no line of its own
    // and comes out equal to the radius.
    EXPECT_EQ(d->colObjDesc.radius, 30.0f);
    EXPECT_EQ(d->colObjDesc.yOffset, 30.0f);
    EXPECT_EQ(d->colObjDesc.capsuleLength, 120.0f);
    EXPECT_EQ(d->colObjDesc.maxTries, 4);
    EXPECT_EQ(d->colObjDesc.floor.ratio, 0.5f);
    EXPECT_EQ(d->colObjDesc.wall.matID, 1u);
    EXPECT_EQ(d->colObjDesc.roof.ratio, -0.8f);
    EXPECT_EQ(d->collisionShape, (int)CS_Capsule);
    EXPECT_EQ(d->collisionObjectType, (int)COT_Vardan);
    EXPECT_NE(d->searchMask & 0x800, 0u);
    EXPECT_NE(d->materialID & 0x4000, 0);
    ASSERT_EQ(d->physicsDescriptor.physicsBodies.numberOfBodies, 1) << "one capsule";

    EXPECT_EQ(d->anims.pIdle, BipedAnims().Find("Idle")) << "always";
    EXPECT_EQ(d->anims.pWalk, BipedAnims().Find("Walk")) << "biped group";
    EXPECT_EQ(d->anims.pDeath, nullptr) << "a name the set lacks";
    // Both names exist in the set and the type has lines for them. The slots stay empty because
    // its abilities include neither sprinting nor jumping: abilities decide which names are looked
    // up.
    EXPECT_EQ(d->anims.pSprint, nullptr) << "named, but the type cannot sprint";
    EXPECT_EQ(d->anims.pJump, nullptr) << "named, but the type cannot jump";
    EXPECT_EQ(d->pJumpSplines, nullptr);
    EXPECT_EQ(d->pJumpBasicSplines, nullptr);

    // This type lists both the full jump and the basic one, and only the full jump's splines are
    // made.
    ActorDescriptor* j = Type("Jumper");
    EXPECT_EQ(j->anims.pSprint, BipedAnims().Find("Sprint"));
    EXPECT_EQ(j->anims.pJump, BipedAnims().Find("Jump_Up"));
    EXPECT_NE(j->pJumpSplines, nullptr) << "the full jump wins over the basic one";
    EXPECT_EQ(j->pJumpBasicSplines, nullptr);
}

TEST_F(ActorCreateTest, LowGravitySplinesAndTheForceSpline) {
    // Only the double jump has a low-gravity variant. The boost and "ForceProp" are left out, to
    // show what a missing spline does.
    TestIni splines(TestJumpSplinesText({
        {"NormalJump", nullptr, {}, {"0 0 0", "0 150 -400"}},
        {"DoubleJump", nullptr, {}, {"0 0 0", "0 300 -400"}},
        {"DoubleJump_LowGravity", nullptr, {}, {"0 0 0", "0 600 -400"}},
    }));
    // Has to be filled before the type is made, since the descriptor picks up its splines at that
    // moment.
    JumpSplineManager manager;
    manager.LoadFromIni(&splines.ini);
    ActorDescriptor* d = Type("Jumper");
    EXPECT_EQ(d->pJumpSplines->pJump[0], manager.GetSpline("NormalJump"));
    // Slot 0 is for normal gravity and slot 1 for low gravity. Where no variant exists, slot 1
    // repeats the pointer of slot 0, so a reader of slot 1 still finds a spline.
    EXPECT_EQ(d->pJumpSplines->pJump[1], d->pJumpSplines->pJump[0]) << "no low-gravity variant: equal halves";
    EXPECT_EQ(d->pJumpSplines->pJumpDouble[1], manager.GetSpline("DoubleJump_LowGravity"));
    EXPECT_EQ(d->pJumpSplines->pJumpBoost[0], nullptr);
    EXPECT_EQ(d->m_ForceSystem_pLocalSpline, nullptr) << "no \"ForceProp\"";
    EXPECT_EQ(d->m_ForceSystem_fSplineLength, 0.0f);
    // The manager is a local and goes at the end of this test, while the descriptor lives until
    // TearDown, so the descriptor lets go of its splines here.
    d->FreeSplines();
}

// Four states with different fates: one with a known animation, one whose animation the set lacks,
// one without an animation line and one that asks for none. The transitions of the first lead to a
// state that is dropped, to one that is kept and back to itself.
const char* const kAttacks = R"([ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Swing1
        anim = Swing
        ActorTransition
        {
            TargetName = Lost
        }
        ActorTransition
        {
            TargetName = Rest
        }
        ActorTransition
        {
            TargetName = Swing1
        }
        ActorAttack
        {
            ActorEffect
            {
                windowBegin = 0.25
                windowEnd = 0.75
            }
        }
    }
    AttackState
    {
        name = Lost
        anim = NotInTheSet
    }
    AttackState
    {
        name = Nameless
    }
    AttackState
    {
        name = Rest
        anim = none
        globalStateLeft = swing1
    }
}
)";

TEST_F(ActorCreateTest, AttackStatesWithoutAnimationsAreDroppedWithTheirTransitions) {
    ActorDescriptor* d = Type("Biped");
    TestIni file(kAttacks);
    d->pAttackData = ActorAttackData_Read(&file.ini);
    ASSERT_NE(d->pAttackData, nullptr);
    // Looks up the animations, drops states and ties the names together as pointers. Until it has
    // run, the data is only what the text said.
    d->ResolveActorAttackDataDefinition();
    const AttackFSM& fsm = d->pAttackData->pAttackFSM[0];
    ASSERT_EQ(fsm.iStateCount, 2) << "the missing animation and the unnamed one are dropped";
    const AttackState& swing = fsm.pStates[0];
    // Rest was the fourth state in the text and is now the second, since the kept states close up.
    // Pointers between states must refer to these new places.
    const AttackState& rest = fsm.pStates[1];
    EXPECT_STREQ(swing.name, "Swing1");
    EXPECT_EQ(swing.pAnim, BipedAnims().Find("Swing"));
    EXPECT_STREQ(rest.name, "Rest");
    EXPECT_EQ(rest.pAnim, nullptr) << "\"None\" stays, without an animation";
    // The text says "swing1" and the state is called "Swing1", so the names are matched without
    // regard to case.
    EXPECT_EQ(rest.pGlobalLeft, &swing);
    ASSERT_EQ(swing.iTransitionCount, 2) << "the transition to the dropped state goes";
    // The remaining transitions keep their order: Lost, Rest, Swing1 becomes Rest, Swing1.
    EXPECT_EQ(swing.pTransitions[0].pTargetState, &rest);
    EXPECT_EQ(swing.pTransitions[1].pTargetState, &swing);
    // The swing has 45 frames, which at 30 a second last 1.5 s. The window from 0.25 to 0.75 takes
    // half of that, 0.75 s.
    EXPECT_FLOAT_EQ(swing.pAttacks[0].pEffects[0].time, 45.0f / 30.0f * 0.5f);
    EXPECT_EQ(d->AttackSystem_FindState("REST"), &rest);
    EXPECT_EQ(d->AttackSystem_FindState("Lost"), nullptr);
}

TEST_F(ActorCreateTest, LoadDoneEndsInIdleWithTheAIBrainActive) {
    Actor* a = Make(Type("Biped"));
    ASSERT_NE(a->pSM, nullptr);
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Idle);
    // The brain is compared as the interface type, because the active brain is stored as a pointer
    // to that base.
    EXPECT_EQ(a->pBrain, static_cast<IBrain*>(a->pAIBrain));
    EXPECT_EQ(a->pPlayerBrain, nullptr);
    EXPECT_EQ(a->m_pSafePoint, nullptr);
    ASSERT_NE(a->pTargetting, nullptr);
    EXPECT_EQ(a->pTargetting->targetTypeMask, 0u);
    EXPECT_NE(a->pMovementObject, nullptr);
    EXPECT_NE(a->pBipedAbility, nullptr);
    EXPECT_EQ(a->pJumpAbility, nullptr);
    // The type's text says nothing of health, so 20 is the default.
    EXPECT_EQ(a->m_health, 20.0f);
    EXPECT_EQ(a->requestedState, -1);
    EXPECT_EQ(a->m_pForcePower, nullptr);
    ASSERT_NE(a->m_p2DPlaneConstraint, nullptr) << "every actor can be held to a plane";
    EXPECT_EQ(a->m_p2DPlaneConstraint->m_pAttachedTo2DPlane, nullptr);
    EXPECT_FALSE(a->IsAttachedTo2DPlane());
    EXPECT_EQ(a->pLeanAbility, nullptr);
    // Differs from the plain biped only by the lean ability, so that one flag decides whether the
    // object is made.
    EXPECT_NE(Make(Type("Leaner"))->pLeanAbility, nullptr);

    // Leaving the current state sets the number to -1, which stands for no state.
    a->Unresolve();
    EXPECT_EQ(a->pSM->iState, -1) << "left without entering another";
}

// The records an actor's frame reads come from the heap it is loaded on, in
// one stretch: the body is made between the collision record and the target
// finder and brain, not in memory of its own elsewhere.
TEST_F(ActorCreateTest, TheFramesRecordsLieSideBySideOnTheActorsHeap) {
    // The second type carries the player flag, so the layout is checked for an actor that also
    // gets a force meter.
    for (const char* type : {"Biped", "Hero"}) {
        Actor* a = Make(Type(type));
        // Taken as plain byte addresses, because the order of unrelated objects in memory is what
        // is compared.
        const char* body = reinterpret_cast<const char*>(a->pMovementObject);
        const char* finder = reinterpret_cast<const char*>(a->pTargetting);
        const char* brain = reinterpret_cast<const char*>(a->pAIBrain);
        EXPECT_TRUE(heap.ExistsInHeap(body)) << type;
        EXPECT_TRUE(heap.ExistsInHeap(finder)) << type;
        EXPECT_TRUE(heap.ExistsInHeap(brain)) << type;
        EXPECT_LT(body, finder) << type;
        EXPECT_LT(finder, brain) << type;
        // Not every actor need have a collision record. Where there is one, the order is actor,
        // collision record, body, target finder, brain.
        if (a->pCollisionData) {
            EXPECT_LT(reinterpret_cast<const char*>(a->pCollisionData), body) << type;
        }
        EXPECT_GT(body, reinterpret_cast<const char*>(a)) << type;
    }
}

// A placement that gives its brain goals of its own: their scripts are
// compiled as the actor is made, so the brain's goal runs them, and freed
// with the actor.
class ActorPlacedGoalsTest : public ActorCreateTest {
protected:
    ScriptManager scripts;  // made before the test's heap, to outlive the actor's goals
    void SetUp() override {
        // The scripts have to be ready before an actor is made, because making it compiles its
        // goals. TearDown goes the other way round, so the actors free their scripts while the
        // manager still runs.
        scripts.Init();
        ActorCreateTest::SetUp();
    }
    void TearDown() override {
        ActorCreateTest::TearDown();
        scripts.Deinit();
    }
};

TEST_F(ActorPlacedGoalsTest, ThePlacementsGoalsAreCompiledWithTheActorAndFreedWithIt) {
    Actor* a = Make(Type("Biped"), "Scripted");
    ActorReflect* inst = static_cast<ActorReflect*>(a->pReflect);
    ASSERT_EQ(inst->brainData.iGoalCount, 1);
    AIGoalData& goal = inst->brainData.pGoals[0];
    EXPECT_NE(goal.pCompiledGoalScript, nullptr);
    EXPECT_NE(goal.pCompiledConditionScript, nullptr);
    // The goal belongs to the placement's record and not to the actor, so it can still be read
    // afterwards. The cleared pointers show that the record does not keep scripts that have been
    // freed.
    a->Deinit();
    EXPECT_EQ(goal.pCompiledGoalScript, nullptr);
    EXPECT_EQ(goal.pCompiledConditionScript, nullptr);
}

// A placed actor faces the way its placement turns it, and keeps that facing
// once its own turn drives its matrix.
TEST_F(ActorCreateTest, APlacedActorFacesTheWayItsPlacementTurnsIt) {
    // Without a rotation an actor faces down negative z. Half a turn about y makes it face
    // positive z, and a quarter turn of -1.57 makes it face negative x.
    const struct {
        const char* instance;
        QVVector3 facing;
    } cases[] = {{"Placed", QVVector3(0, 0, -1)}, {"Turned", QVVector3(0, 0, 1)}, {"TurnedLeft", QVVector3(-1, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        Actor* a = Make(Type("Biped"), c.instance);
        // Two unit vectors have a product of 1 only when they point the same way. Comparing
        // directions also avoids the trouble that pi and -pi are the same heading.
        EXPECT_NEAR(TZMath_GetDirection(a->fYaw).Dot(c.facing), 1.0f, 1e-5f);
        EXPECT_EQ(a->fTargetYaw, a->fYaw) << "it does not turn away at once";
        // From here on the matrix is built from the actor's own turn. The facing must match the
        // one before, or the actor would jump round on its first update.
        a->UpdateTransform();
        EXPECT_NEAR(a->GetFacing().Dot(c.facing), 1.0f, 1e-5f);
    }
}

// What an actor gets depends on the type and the placement together. A placement with the player
// flag brings a player brain and a safe point, while the flag on the type brings the force meter.
// The target mask depends on both: the turret has 0x80 when placed as AI and 0x194, which contains
// that bit, when placed as a player.
TEST_F(ActorCreateTest, AbilityObjectsTargetMasksAndPlayerBrains) {
    struct Case {
        const char* type;
        const char* instance;
        bool ranged;
        unsigned int mask;
        bool playerBrain;
        bool forceMeter;
    } const cases[] = {
        {"Ranged", "Placed", true, 0, false, false},
        {"Trispindle", "Placed", false, 0, false, false},
        {"Biped", "PlacedPlayer", false, 0x1FF, true, false},
        {"Turret", "PlacedPlayer", false, 0x194, true, false},
        {"Turret", "Placed", false, 0x80, false, false},
        {"Hero", "Placed", false, 0, false, true},  // a player type placed as AI: a force meter, no player brain
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.instance);
        Actor* a = Make(Type(c.type), c.instance);
        // The Trispindle lists the same ranged attack as the plain ranged type, yet its second
        // ability word keeps this object from being made.
        EXPECT_EQ(a->pRangedAttackAbility != nullptr, c.ranged);
        EXPECT_EQ(a->pTargetting->targetTypeMask, c.mask);
        EXPECT_EQ(a->pPlayerBrain != nullptr, c.playerBrain);
        EXPECT_EQ(a->m_pSafePoint != nullptr, c.playerBrain);
        EXPECT_EQ(a->m_pForcePower != nullptr, c.forceMeter);
        EXPECT_EQ(a->pBrain, static_cast<IBrain*>(a->pAIBrain)) << "the AI brain is active until the player registers";
        if (a->pPlayerBrain) {
            EXPECT_FALSE(a->pPlayerBrain->pInput->m_bEnabled) << "its controller stays off until the player registers";
            // True when at least one of the two bits is set; it does not ask for both.
            EXPECT_NE(a->pMovementObject->flags & 0x81000u, 0u);
        }
    }
    // This type lists two kinds of jump, and both use the same pointer, so one object has to
    // serve.
    Actor* j = Make(Type("Jumper"));
    EXPECT_NE(j->pJumpAbility, nullptr) << "the basic jump's ability takes the pointer";
    EXPECT_NE(j->pSprintAbility, nullptr);
    EXPECT_EQ(j->pSprintAbility->m_pOwner, j);
    EXPECT_FLOAT_EQ(j->pSprintAbility->m_damageFilter.m_time, 0.25f);
}

// Each power is made because the type's ability line names it, and each one points back to the
// actor that owns it. A type without a block of force powers gets none of them.
TEST_F(ActorCreateTest, TheForcePowersNamedByTheTypeAreMade) {
    Actor* c = Make(Type("Caster"));
    ASSERT_NE(c->pForcePushPower, nullptr);
    EXPECT_EQ(c->pForcePushPower->m_pOwner, c);
    ASSERT_NE(c->pMorrakLightningPower, nullptr);
    // The type names the lightning but has no block for it, so the range is the default 800 and
    // the data pointer is still usable.
    EXPECT_EQ(c->pMorrakLightningPower->m_pData->maxDistance, 800.0f) << "no lightning block: its defaults";
    ASSERT_NE(c->pForceThrowPower, nullptr);
    EXPECT_EQ(c->pForceThrowPower->m_pOwner, c);
    Actor* b = Make(Type("Biped"));
    EXPECT_EQ(b->pForcePushPower, nullptr);
    EXPECT_EQ(b->pMorrakLightningPower, nullptr);
    EXPECT_EQ(b->pForceThrowPower, nullptr);
}

TEST_F(ActorCreateTest, TheForcePowersNameTheirMovesAndTheForceKill) {
    // Has the force ability itself, so the moves in its ForceMisc block are looked up. The type
    // further down names some of the same moves without that ability.
    ActorDescriptor* f = Type("Forceful");
    EXPECT_EQ(f->anims.pForce_PushForwardHold, BipedAnims().Find("Idle"));
    EXPECT_EQ(f->anims.pForce_LiftHold, BipedAnims().Find("Walk"));
    EXPECT_EQ(f->anims.pForce_Drop, nullptr) << "a name the set lacks";
    EXPECT_EQ(f->anims.pForce_Lift, nullptr) << "not named";
    EXPECT_EQ(f->anims.pForceJumpKill, BipedAnims().Find("Swing"));
    // Without the force itself the same names fill nothing.
    ActorDescriptor* p = Type("PushOnly");
    EXPECT_EQ(p->anims.pForce_PushForwardHold, nullptr);
    EXPECT_EQ(p->anims.pForceJumpKill, nullptr);
    // The push's own move and the lightning ball's moves come with their powers.
    ASSERT_NE(p->m_pForcePushAbilityAnims, nullptr);
    // This type has a ForcePush block and therefore a set of moves. The other one has the push but
    // no such block, and its pointer stays null.
    EXPECT_EQ(p->m_pForcePushAbilityAnims->pForcePush, BipedAnims().Find("Walk"));
    EXPECT_EQ(f->m_pForcePushAbilityAnims, nullptr) << "the push without a record of its own";
    // The ball's moves are stored in the type's own record and not in the descriptor's animation
    // slots, so they are read through the template.
    const LightningBall& ball = p->ActorTemplate()->forcePowers.pLightningBall[0];
    EXPECT_EQ(ball.pStart, BipedAnims().Find("Idle"));
    EXPECT_EQ(ball.pLoop, BipedAnims().Find("Swing"));
    EXPECT_EQ(ball.pEnd, nullptr) << "a name the set lacks";
}

// The animations found for an override are kept in the record of the type, which both actors
// share. The second actor must find the same array, and the first one's end must not free it.
TEST_F(ActorCreateTest, DeathAnimationsBelongToTheType) {
    ActorDescriptor* d = Type("Dying");
    Actor* a = Make(d);
    Actor* b = Make(d);
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    ASSERT_EQ(t->iDeathAnimationOverrideCount, 1);
    QVAnim** made = t->pDeathAnimationOverride[0].ppDeathAnimation;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made[0], BipedAnims().Find("Die"));
    // A name the set lacks leaves a null in its place, so entries still line up with the names in
    // the text, and a reader has to expect null here.
    EXPECT_EQ(made[1], nullptr);
    EXPECT_EQ(b->GetTemplateReflect()->pDeathAnimationOverride[0].ppDeathAnimation, made) << "made once per type";
    a->Deinit();
    // The actor has already been torn down by hand; taken off the list, it is not torn down a
    // second time by the fixture.
    props.erase(std::find(props.begin(), props.end(), a));
    EXPECT_EQ(t->pDeathAnimationOverride[0].ppDeathAnimation, made) << "the other actor still reads them";
}

TEST_F(ActorCreateTest, PlayerRecordsReadTheActor) {
    ActorDescriptor* d = Type("Biped");
    TestIni file(kAttacks);
    d->pAttackData = ActorAttackData_Read(&file.ini);
    d->ResolveActorAttackDataDefinition();
    Actor* a = Make(d);
    EXPECT_EQ(a->FindAttackState("swing1"), d->AttackSystem_FindState("Swing1"));
    // Without this the comparison above would also hold if both lookups had found nothing.
    EXPECT_NE(a->FindAttackState("swing1"), nullptr);
    EXPECT_EQ(a->FindAttackState("Lost"), nullptr);
    EXPECT_EQ(a->CurrentAttackState(), nullptr);
    EXPECT_FALSE(a->IsAttacking());
    // Puts the state machine into the attack state directly, with no attack state chosen. That
    // alone makes the actor count as attacking.
    a->pSM->SetState(ACTORSTATE_Attack, false);
    EXPECT_TRUE(a->IsAttacking());
    EXPECT_FALSE(a->HasStrafe());
    EXPECT_TRUE(Make(Type("Strafer"))->HasStrafe());
}

TEST_F(ActorCreateTest, EnableDisableAndDespawn) {
    Actor* a = Make(Type("Biped"));
    a->pAIBrain->Resolve();  // the brain's goal queue, without which it cannot be enabled
    // Moves the actor out of Idle and the next line switches its brain off, so that Enable has
    // something to bring back in both places.
    a->pSM->SetState(ACTORSTATE_Alert, false);
    a->pAIBrain->Disable();
    a->Enable();
    EXPECT_EQ(a->pSM->iState, ACTORSTATE_Idle);
    EXPECT_TRUE(a->pAIBrain->IsEnabled()) << "the active brain is enabled";
    a->m_isSpawned = true;
    // Remembered before the despawn, because the number is changed there. A handle that still
    // carries the old one no longer matches.
    const int id = a->uniqueID;
    a->Despawn(false);
    EXPECT_FALSE(a->m_isSpawned);
    EXPECT_NE(a->uniqueID, id) << "old handles to the actor go stale";
    EXPECT_NE(a->pSM, nullptr) << "the objects stay for the next spawn";
}

// A spawned actor goes back to its spawner when it leaves play: a dead one
// for good unless recycling is asked for, a living one always to be used
// again; either way it forgets spawner and spawn point, and a spawner's
// actor drops the team name of its instance.
TEST_F(ActorCreateTest, DespawnHandsTheActorBackToItsSpawner) {
    // An actor counts as recycled when it has health left or when recycling is asked for. Only the
    // third case, no health and no recycling, uses it up for good.
    struct Case {
        float health;
        bool recycle;
        bool recycled;
    } const cases[] = {{10.0f, false, true}, {10.0f, true, true}, {0.0f, false, false}, {-5.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "health " << c.health << " recycle " << c.recycle);
        Actor* a = Make(Type("Biped"), "Spawned");
        const ActorReflect* inst = static_cast<const ActorReflect*>(a->pReflect);
        // Makes sure that there is a team name to lose; otherwise the check at the end of the pass
        // would prove nothing.
        ASSERT_NE(inst->pTeamName, nullptr);
        // The point counts the actor in play: a spent one stays counted as
        // spawned, a recycled one is taken off its total.
        Spawner spawner;
        SpawnPointObjectData data;
        // Room for one and one in play: the point is full until the actor comes back.
        data.maxActiveItems = 1;
        Actor* list[1] = {a};
        SpawnPointObject point;
        point.pData = &data;
        point.pSpawnedList = list;
        point.numCurrentlySpawned = 1;
        point.totalSpawned = 1;
        a->spawner = &spawner;
        a->pSpawnPoint = &point;
        a->m_health = c.health;
        a->Despawn(c.recycle);
        // The actor leaves play in each case, so this count goes from 1 to 0. The total below goes
        // back only for a recycled actor, which lets the point spawn it again.
        EXPECT_EQ(point.numCurrentlySpawned, 0);
        EXPECT_EQ(point.totalSpawned, c.recycled ? 0 : 1);
        EXPECT_EQ(data.flags & SPF_Active, (unsigned)SPF_Active) << "the point may spawn again";
        EXPECT_FALSE(a->spawner.IsValid());
        // Spawner and point are locals of this pass, while the actor lives on until TearDown, so
        // it must not keep hold of either.
        EXPECT_EQ(a->pSpawnPoint, nullptr);
        EXPECT_EQ(inst->pTeamName, nullptr);
    }
    // Without a spawner nothing is handed back, and a placed actor keeps its team.
    Actor* a = Make(Type("Biped"));
    a->Despawn(false);
    EXPECT_FALSE(a->spawner.IsValid());
    // Torn down while it came from a spawner, the actor lets go of it.
    Actor* b = Make(Type("Biped"));
    Spawner spawner;
    b->spawner = &spawner;
    // A teardown without a despawn before it has to clear the spawner handle too.
    b->Deinit();
    props.erase(std::find(props.begin(), props.end(), b));
    EXPECT_FALSE(b->spawner.IsValid());
    EXPECT_EQ(b->m_p2DPlaneConstraint, nullptr);
}

// An actor spawned through a spawn point registers as a player only when the
// point says so; a placed one always does.
TEST_F(ActorCreateTest, EnableRegistersThePlayerByTheSpawnPoint) {
    SpawnPointObjectData plain, players;
    players.flags = SPF_RegisterPlayers;
    // A point can exist without any data. That case counts as one that does not ask for
    // registration.
    SpawnPointObject noData, plainPoint, playersPoint;
    plainPoint.pData = &plain;
    playersPoint.pData = &players;
    // A null point stands for an actor placed directly; it registers without any flag.
    struct Case {
        SpawnPointObject* point;
        int registered;
    } const cases[] = {{nullptr, 1}, {&noData, 0}, {&plainPoint, 0}, {&playersPoint, 1}};
    for (const Case& c : cases) {
        // A new actor for each case, so its count starts from 0 and earlier cases cannot add to
        // it.
        RegisterCountingActor* a = Entity<RegisterCountingActor>(Type("Biped"), "PlacedPlayer");
        a->pSpawnPoint = c.point;
        a->m_bDisableDraw = true;
        a->Enable();
        EXPECT_EQ(a->registered, c.registered);
        EXPECT_FALSE(a->m_bDisableDraw) << "enabling shows the actor again";
        // The points are locals and end with this test, before the fixture tears the actors down,
        // so the pointer is taken back here.
        a->pSpawnPoint = nullptr;
    }
}

}  // namespace
