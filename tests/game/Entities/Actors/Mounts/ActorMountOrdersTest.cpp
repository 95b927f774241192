// Mounts from the rider's side and the AI's orders: the driver brain, the
// robot-fighting test, leaving a driver state, the stomp and mounting.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "support/game/StateTestActor.h"

namespace {

// A rider or a mount: it keeps the damage it is sent and counts its placings
// on a mount, and a mount may name a driver.
struct MountActor : public StateTestActor {
    // Copies of the messages, not pointers to them, so a test can still read the fields once the
    // sender's own message object is gone.
    std::vector<MsgDamage> hits;
    std::vector<MsgMountActor> mounts;
    int placed = 0;
    GameEntity* driver = nullptr;
    // Storage that the descriptor points at once MakeSteppable has run. Until then the actor has
    // the step animations in its set but offers none to a rider.
    StepUpAnims stepUps{};
    // Only the forward step gets a reaction animation here; the jump test relies on the backward
    // step having none.
    explicit MountActor(unsigned int abilities = AA_Biped)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"StepFwd", 20}, {"StepFwdReact", 20}, {"StepBack", 20}}) {
        desc.anims.pIdle = anims.Find("Idle");
        stepUps.pForward = anims.Find("StepFwd");
        stepUps.pForwardReact = anims.Find("StepFwdReact");
        stepUps.pBackward = anims.Find("StepBack");
    }
    // stepUps is a member of this class and is gone before the base destructor runs, so the
    // descriptor's pointer to it is cleared first.
    ~MountActor() override { desc.m_pStepUpAnims = nullptr; }
    // The base handler is not called: messages are recorded and do nothing more, so a mount that
    // is hit does not react, and the tests see just what was sent.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(msg));
        if (msg->eType == MSG_MountActor) mounts.push_back(*static_cast<MsgMountActor*>(msg));
        if (msg->eType == MSG_MoveAttachedRider) placed++;
    }
    // Lets a test make the mount look occupied without running the whole mounting sequence.
    GameEntity* GetDriver() const override { return driver; }
    // A robot with the step-up animations a rider can stomp on.
    void MakeSteppable() {
        // The Mekkan bit is what marks an actor as a robot in these tests; it is or-ed in so that
        // the other template flags stay.
        tmpl.gameEntityFlags |= GEFLAG_Mekkan;
        desc.m_pStepUpAnims = &stepUps;
    }
};

// A prop that answers the actor's interaction and force messages as a test sets it.
struct AnsweringProp : public GameEntity {
    bool agree = false, pushable = false;
    QVVector3 pos;
    int asked = 0;
    float forceDamage = 0.0f;
    // The answer travels back inside the sender's own message object, so the sender has to read it
    // after the call returns. An agreeing prop also writes its position there; a refusing one
    // leaves m_targetPos untouched.
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Interacting) {
            MsgInteracting* ask = static_cast<MsgInteracting*>(m);
            asked++;
            ask->m_bSuccessful = agree;
            if (agree) ask->m_targetPos = pos;
        }
        if (m->eType == MSG_ForceApplied) {
            MsgForceApplied* push = static_cast<MsgForceApplied*>(m);
            // Kept whatever the answer is, so a prop that refuses to move still shows how much
            // force damage it was sent.
            forceDamage = push->fForceDamage;
            push->bCanForcePush = push->bSetForcePushState = pushable;
        }
    }
};

}  // namespace

// AddDriverBrain puts the rider's brain in charge, and RemoveDriverBrain gives control back only
// when handed the brain that is driving now. Which brain returns depends on the mount: the
// player's brain for a player's own actor, otherwise the AI brain.
TEST(ActorMounts, ADriverBrainIsHandedBackOnlyByItsOwnRemoval) {
    MountActor mount;
    AIBrain ai;
    mount.pAIBrain = &ai;
    mount.pBrain = &ai;
    TestBrain rider, foreign;
    mount.AddDriverBrain(&rider);
    EXPECT_EQ(mount.pBrain, &rider);
    mount.AddDriverBrain(nullptr);
    EXPECT_EQ(mount.pBrain, &rider) << "no brain given: the driver brain stays";
    mount.RemoveDriverBrain(&foreign);
    EXPECT_EQ(mount.pBrain, &rider) << "another brain than the driving one changes nothing";
    mount.RemoveDriverBrain(&rider);
    EXPECT_EQ(mount.pBrain, &ai) << "a mount without a player goes back to its AI";
    // A mount that is a player's own actor goes back to the player's brain.
    PlayerBrain own;
    PlayerInfo info{0};
    mount.pPlayerInfo = &info;
    mount.pPlayerBrain = &own;
    // The AI brain is still set at this point, so this round also shows that the player's brain
    // goes before the AI's when the mount has both.
    mount.AddDriverBrain(&rider);
    mount.RemoveDriverBrain(&rider);
    EXPECT_EQ(mount.pBrain, &own);
    // The mount is declared first and therefore destroyed last, after the brains and the player
    // record; these pointers are cleared while their targets still exist.
    mount.pPlayerInfo = nullptr;
    mount.pPlayerBrain = nullptr;
    mount.pAIBrain = nullptr;
}

// The force jump kill counts by its state alone, with no mount at all. Driving counts only on a
// mount with the Mekkan flag, and a rider who merely stands idle on a robot does not count.
TEST(ActorMounts, FightingFromARobotNeedsARobotMountOrTheForceJumpKill) {
    struct Case {
        const char* what;
        int state;
        bool mounted, robotMount, dating;
    } const cases[] = {
        {"the force jump kill", ACTORSTATE_ForceJumpKill, false, false, true},
        {"landing on a robot", ACTORSTATE_JumpToActorLand, true, true, true},
        {"driving a robot", ACTORSTATE_Driver, true, true, true},
        {"driving something else", ACTORSTATE_Driver, true, false, false},
        {"driving with no mount", ACTORSTATE_Driver, false, false, false},
        {"standing by on a robot", ACTORSTATE_Idle, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MountActor rider, mount;
        if (c.robotMount) mount.tmpl.gameEntityFlags |= GEFLAG_Mekkan;
        // Without this the mount handle stays empty, which is how the rows with no mount are made.
        if (c.mounted) rider.m_mount.hActor = &mount;
        // Written straight into the state machine instead of through Enter, so the state's own
        // entry code does not run and the row needs no setup for it.
        rider.sm.iState = c.state;
        EXPECT_EQ(rider.IsDATing(), c.dating);
    }
}

// ExitDriverMountState answers whether the rider may leave. It says no when the mount has step-up
// animations and the rider is on set 1, or has the rolling robot's ability; with set 2 and no such
// ability, or with a mount that has no step-up animations, the rider may go.
TEST(ActorMounts, ADriverStaysOnAStepUpRobotOnlyWithSetOneOrAsARollingRobot) {
    struct Case {
        const char* what;
        bool mount, steppable;
        unsigned short set;
        bool rolling, mayLeave;
    } const cases[] = {
        {"no mount", false, false, 1, false, true},
        {"a mount without step-up animations", true, false, 1, false, true},
        {"step-up set 1", true, true, 1, false, false},
        {"step-up set 2", true, true, 2, false, true},
        {"a rolling robot on set 2", true, true, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rolling ability belongs to the rider, not to the mount, and is passed at
        // construction as one more bit beside AA_Biped.
        MountActor rider(AA_Biped | (c.rolling ? static_cast<unsigned>(AA_BastionMekkan) : 0u)), mount;
        if (c.steppable) mount.MakeSteppable();
        rider.m_mount.stepupAnimSet = c.set;
        // The mount is passed as an argument and the rider's own handle stays empty, so the answer
        // comes from the argument together with the rider's set and abilities.
        EXPECT_EQ(rider.ExitDriverMountState(c.mount ? &mount : nullptr), c.mayLeave);
    }
}

// The stomp passes three gates: a melee press, a step-up set that the rider's list has an entry
// for, and at least three names in that entry. If one fails, the rider stays idle, the press is
// left for other code, and no damage message goes out.
TEST(ActorMounts, TheStompNeedsAMeleePressAndAStepUpListOfThree) {
    const char* names[] = {"A", "B", "C", "D"};
    StepUpNames sets[3];
    sets[2].pAnimName = names;
    sets[2].count = 3;
    struct Case {
        const char* what;
        unsigned short set;
        int listed;  // names in the rider's list of set 2
        bool press, struck;
    } const cases[] = {
        {"no melee press", 2, 3, false, false},
        {"a list of two", 2, 2, true, false},
        {"a set the rider's list has no entry for", 3, 3, true, false},
        {"a list of three", 2, 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MountActor rider, robot;
        robot.MakeSteppable();
        sets[2].count = c.listed;
        rider.tmpl.pStepupData = sets;
        // Three entries make 0 to 2 the valid set numbers, so the row with set 3 asks for one past
        // the end and must be turned down without reading it.
        rider.tmpl.iStepupDataCount = 3;
        rider.m_mount.stepupAnimSet = c.set;
        rider.m_mount.hActor = &robot;
        // GIA_Melee is a bit position, not a mask; the 1ull makes the shift in 64 bits.
        rider.brain.pressed = c.press ? 1ull << GIA_Melee : 0;
        rider.Enter(ACTORSTATE_Idle);
        EXPECT_EQ(rider.AttemptToDamageTarget(&robot), c.struck);
        EXPECT_EQ(rider.brain.PeekPressed(GIA_Melee), c.press && !c.struck) << "the press goes only with a stomp";
        EXPECT_TRUE(rider.m_mount.hActor.IsValid()) << "a stomp with a step-up set keeps the mount";
        EXPECT_EQ(rider.sm.iState, c.struck ? ACTORSTATE_JumpKill : ACTORSTATE_Idle);
        // An ASSERT, because the lines below read the first hit and must not run on an empty list.
        ASSERT_EQ(robot.hits.size(), c.struck ? 1u : 0u);
        if (!c.struck) continue;
        const MsgDamage& hit = robot.hits[0];
        EXPECT_EQ(hit.type, (unsigned int)DamageType_Blade);
        EXPECT_EQ(hit.responseType, 3u);
        // The same death number is sent to the robot as the response type and kept in the rider's
        // mount data, so both sides play matching halves of the kill. With exactly three names it
        // can only be 3.
        EXPECT_EQ(rider.m_mount.deathType, 3);
        EXPECT_FLOAT_EQ(hit.fDamageValue, 100000.0f);
        EXPECT_EQ(hit.pSender, &rider);
        EXPECT_EQ(hit.pOwner, &rider);
        EXPECT_FLOAT_EQ(hit.fExplosionForce, -1.0f);
        EXPECT_EQ(hit.iMekkanType, -1);
        rider.tmpl.pStepupData = nullptr;
    }
}

// A list of exactly three names gives death 3 each time, while a list of four gives 3 or 4 by
// chance. Twenty stomps from a fixed seed make both outcomes show up in the longer list, and the
// result is the same on each run.
TEST(ActorMounts, AStompsDeathComesFromTheListsLength) {
    const char* names[] = {"A", "B", "C", "D"};
    StepUpNames sets[2];
    sets[1].pAnimName = names;
    // The random seed is global, so it is saved here and put back at the end to leave other tests'
    // random numbers unchanged.
    const int seed = QVUtil_gRandomSeed;
    for (int listed : {3, 4}) {
        sets[1].count = listed;
        // Indexed by death number; six places also leave room for 5, the death of a stomp from the
        // mount's top.
        bool seen[6] = {};
        QVUtil_gRandomSeed = 5;
        for (int stomp = 0; stomp < 20; stomp++) {
            // A new pair for each stomp, since a stomp uses up the press and moves the rider into
            // the kill state.
            MountActor rider, robot;
            robot.MakeSteppable();
            rider.tmpl.pStepupData = sets;
            rider.tmpl.iStepupDataCount = 2;
            rider.m_mount.stepupAnimSet = 1;
            rider.brain.pressed = 1ull << GIA_Melee;
            ASSERT_TRUE(rider.AttemptToDamageTarget(&robot));
            seen[rider.m_mount.deathType] = true;
            rider.tmpl.pStepupData = nullptr;
        }
        EXPECT_TRUE(seen[3]) << listed;
        EXPECT_EQ(seen[4], listed == 4) << "only a list of four or more gives the other death";
    }
    QVUtil_gRandomSeed = seed;
}

// With no step-up list on the rider the other form of the stomp is taken: the rider lets go of the
// mount, death 5 is chosen and no damage message is sent. Contrast the stomp with a step-up set,
// which keeps the mount and does send one.
TEST(ActorMounts, TheStompFromAMountsTopDropsTheRiders) {
    MountActor rider, robot;
    robot.MakeSteppable();
    MountableAbility carrier(&robot);
    robot.pMountableAbility = &carrier;
    MountActor passenger;
    // A second actor aboard, known to the carrier, so that the drop is seen on someone other than
    // the actor who stomps.
    carrier.AddRider(&passenger, ARMT_Passenger, 0, 0.0f, false);
    rider.m_mount.hActor = &robot;
    rider.brain.pressed = 1ull << GIA_Melee;
    EXPECT_TRUE(rider.AttemptToDamageTarget(&robot));
    EXPECT_FALSE(rider.m_mount.hActor.IsValid());
    EXPECT_EQ(rider.m_mount.deathType, 5);
    EXPECT_EQ(rider.sm.iState, ACTORSTATE_JumpKill);
    EXPECT_TRUE(robot.hits.empty()) << "the robot dies by the kill state, not by a message";
    EXPECT_EQ(carrier.RiderCount(), 0) << "the robot's riders are dropped";
    // The carrier is declared after the robot and destroyed before it, so the robot's pointer to
    // it is cleared first.
    robot.pMountableAbility = nullptr;
}

// JumpReact takes the jump press and then looks at the list length and at the step the robot is
// playing. One name means jumping down with no answer from the robot; two names and a forward step
// mean the robot plays its reaction and the rider springs off. A backward step has no reaction to
// play, so nothing happens although the press is gone.
TEST(ActorMounts, AJumpPressOnARobotJumpsDownOrSpringsOffItsStep) {
    const char* names[] = {"A", "B"};
    StepUpNames sets[2];
    sets[1].pAnimName = names;
    struct Case {
        const char* what;
        bool press, steppable;
        int listed;
        const char* robotPlays;
        bool acted;
        int state;
        const char* robotAfter;
    } const cases[] = {
        {"no jump press", false, true, 2, "StepFwd", false, ACTORSTATE_Idle, "StepFwd"},
        {"a list of one: down off the robot", true, true, 1, "StepFwd", true, ACTORSTATE_Idle, "StepFwd"},
        {"the forward step answered", true, true, 2, "StepFwd", true, ACTORSTATE_JumpReaction, "StepFwdReact"},
        {"a backward step without its reaction", true, true, 2, "StepBack", false, ACTORSTATE_Idle, "StepBack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MountActor rider, robot;
        if (c.steppable) robot.MakeSteppable();
        sets[1].count = c.listed;
        rider.tmpl.pStepupData = sets;
        rider.tmpl.iStepupDataCount = 2;
        rider.m_mount.stepupAnimSet = 1;
        JumpAbility jump;
        rider.pJumpAbility = &jump;
        rider.brain.pressed = c.press ? 1ull << GIA_Jump : 0;
        rider.Enter(ACTORSTATE_Idle);
        robot.Enter(ACTORSTATE_Idle);
        // The reaction is picked by the animation the robot is playing, so this has to come after
        // Enter, which could otherwise start the idle animation over it.
        GroundPlay(&robot, robot.anims.Find(c.robotPlays), 1.0f, 0.0f);
        EXPECT_EQ(rider.JumpReact(&robot), c.acted);
        EXPECT_FALSE(rider.brain.PeekPressed(GIA_Jump)) << "a press is taken whatever follows";
        // The state is compared only where it must have changed; for the row that jumps down, the
        // Idle in the table says nothing about the state the rider ends in.
        if (c.state != ACTORSTATE_Idle) {
            EXPECT_EQ(rider.sm.iState, c.state);
        }
        EXPECT_STREQ(robot.Playing()->pName, c.robotAfter);
        const bool sprang = c.state == ACTORSTATE_JumpReaction;
        // Only springing off sends the robot a mount message; jumping down sends none. The ASSERT
        // guards the read of the first message below.
        ASSERT_EQ(robot.mounts.size(), sprang ? 1u : 0u);
        if (sprang) {
            EXPECT_EQ(robot.mounts[0].pRider, &rider);
            // The group of the rider's spline jump as the reaction state left it.
            EXPECT_EQ(robot.mounts[0].iAttachRefPtIndex, jump.pSplineJump->iJumpTargetGroup);
            EXPECT_FALSE(robot.mounts[0].m_bTakingControl);
            EXPECT_EQ(rider.GetMount(), &robot);
        }
        rider.tmpl.pStepupData = nullptr;
        rider.pJumpAbility = nullptr;
    }
}

// AIMount is tried on one vehicle in three conditions: without jump targets, with a driver point
// but occupied, and free. Only the last succeeds, and a null mount is refused.
TEST(ActorMounts, TheAIMountsOnlyAFreeMountWithADriverPoint) {
    ActorJumpTarget points[2];
    // The driver point comes second, so the search must go past an entry of another type to find
    // it.
    points[0].iType = TMT_None;
    points[1].iType = TMT_DriverTarget;
    points[1].iAttachRefPtIndex = 4;
    MountActor ai, vehicle, driver;
    EXPECT_FALSE(ai.AIMount(&vehicle)) << "no driver point";
    vehicle.tmpl.pJumpTarget = points;
    vehicle.tmpl.iJumpTargetCount = 2;
    vehicle.driver = &driver;
    EXPECT_FALSE(ai.AIMount(&vehicle)) << "a driver already drives it";
    vehicle.driver = nullptr;
    EXPECT_TRUE(ai.AIMount(&vehicle));
    EXPECT_FALSE(ai.AIMount(nullptr));
    vehicle.tmpl.pJumpTarget = nullptr;
}

// UpdateRiders on a mountable actor sends its rider MSG_MoveAttachedRider, which MountActor
// counts. On an actor without the ability it does nothing, so the count stays at 1.
TEST(ActorMounts, AMountCarriesItsRidersEachFrame) {
    MountActor mount, walker, gunner;
    MountableAbility carrier(&mount);
    mount.pMountableAbility = &carrier;
    carrier.AddRider(&gunner, ARMT_Gunner, 0, 0.0f, false);
    mount.UpdateRiders();
    EXPECT_EQ(gunner.placed, 1) << "the mount places its rider";
    walker.UpdateRiders();
    EXPECT_EQ(gunner.placed, 1) << "only a mountable actor carries riders";
    mount.pMountableAbility = nullptr;
}

// AIInteract locks the target first, then checks that it is in the world's interact list, and only
// then asks it. An unregistered prop is therefore locked but never asked, and a refusing one is
// asked once and leaves the actor idle.
TEST(ActorMounts, TheAIInteractsOnlyWithARegisteredTargetThatAgrees) {
    struct Case {
        const char* what;
        bool registered, agree;
    } const cases[] = {
        {"not an interact target", false, true},
        {"a target that refuses", true, false},
        {"a target that agrees", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each row, so a prop registered by one row is not found in the next.
        World world;
        world.propRegistry.Init();
        MountActor a;
        ActorTargetting targets{0};
        a.pTargetting = &targets;
        AnsweringProp prop;
        prop.uniqueID = 70;
        prop.agree = c.agree;
        prop.pos = QVVector3(100, 0, 50);
        if (c.registered) world.BroadcastListAdd(&prop, MLT_InteractTargets);
        a.Enter(ACTORSTATE_Idle);
        const bool started = c.registered && c.agree;
        EXPECT_EQ(a.AIInteract(&prop), started);
        EXPECT_EQ(targets.targetDataInteract.hLockedTarget.pEntity, &prop) << "locked even when refused";
        EXPECT_EQ(prop.asked, c.registered ? 1 : 0);
        EXPECT_EQ(a.sm.iState, started ? ACTORSTATE_Interact : ACTORSTATE_Idle);
        if (started) {
            // The position the prop wrote into its answer ends up in the actor, where the interact
            // state can use it.
            EXPECT_FLOAT_EQ(a.vInteractPos.z, 50.0f);
        }
        // The actor leaves the interact state while the prop, the targeting record and the world
        // still exist; clearing pTargetting comes after, so leaving the state can still reach it.
        a.sm.SetState(ACTORSTATE_Idle, true);
        a.pTargetting = nullptr;
        world.propRegistry.Deinit();
    }
}

// The return value tells whether the push was used, not whether the prop moved: a prop that will
// not move still gives true and receives the 35 of damage, but the actor stays idle. Without
// FP_ForcePush or without a target, nothing is sent.
TEST(ActorMounts, TheAIsForcePushOnAPropNeedsThePowerAndTheAnswer) {
    ForcePush push;
    push.fForceDamage = 35.0f;
    struct Case {
        const char* what;
        unsigned int powers;
        bool target, pushable, used;
        int state;
    } const cases[] = {
        {"without the push power", FP_Force, true, true, false, ACTORSTATE_Idle},
        {"no target", FP_ForcePush, false, true, false, ACTORSTATE_Idle},
        {"a prop that will not move", FP_ForcePush, true, false, true, ACTORSTATE_Idle},
        {"a prop that goes", FP_ForcePush, true, true, true, ACTORSTATE_ForcePush},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MountActor a;
        a.tmpl.forcePowers.ability = c.powers;
        a.tmpl.forcePowers.pForcePush = &push;
        a.tmpl.forcePowers.iForcePushCount = 1;
        AnsweringProp prop;
        prop.uniqueID = 71;
        prop.pushable = c.pushable;
        a.Enter(ACTORSTATE_Idle);
        EXPECT_EQ(a.AIUseForce(c.target ? &prop : nullptr), c.used);
        // Zero is the prop's starting value, so it shows here that no force message reached it.
        EXPECT_FLOAT_EQ(prop.forceDamage, c.used ? 35.0f : 0.0f);
        EXPECT_EQ(a.sm.iState, c.state);
        if (c.state == ACTORSTATE_ForcePush) {
            EXPECT_EQ(a.m_hForcePushTarget.pEntity, &prop);
        }
        a.sm.SetState(ACTORSTATE_Idle, true);
        // Pointer and count are reset together, so the template never claims an entry it has no
        // array for.
        a.tmpl.forcePowers.pForcePush = nullptr;
        a.tmpl.forcePowers.iForcePushCount = 0;
    }
}

// The power is ready at a recharge time of zero or below: 0.5 refuses, while 0.0 and -0.1 allow
// it. An actor with no lightning power is refused as well.
TEST(ActorMounts, LightningWaitsForItsRecharge) {
    MountActor a;
    EXPECT_FALSE(a.AICanUseLightning()) << "no lightning power";
    MorrakLightningPower lightning(&a);
    a.pMorrakLightningPower = &lightning;
    for (float recharge : {0.5f, 0.0f, -0.1f}) {
        lightning.m_rechargeTime = recharge;
        EXPECT_EQ(a.AICanUseLightning(), recharge <= 0.0f) << recharge;
    }
    // The power is declared after the actor and destroyed before it, so the actor's pointer to it
    // is cleared first.
    a.pMorrakLightningPower = nullptr;
}
