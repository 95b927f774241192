// The ridden robots' states on the real riding module: wild fire and its end,
// the mine layer's rhythm, the whirlwind, the homing bomb, the earthquake
// machine and the rolling ride.
#include <gtest/gtest.h>

#include <limits>

#include "game/Entities/Actors/States/ActorRiddenRobots.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/BastionMekkanAbility.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/QVPhysics/CollisionData.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestCollisionManagers.h"
#include "support/game/JumpToActorFixture.h"

namespace ridden_robot {

// A robot that the hero rides, with the animations of every toy. It lets its
// rider go when it goes, so the rider is made before it.
struct RiddenRobot : public StateTestActor {
    MountableAbility mountable{this};
    // Copies of the damage messages, filled by Message. The tests read the robot's decision to
    // destroy itself from here.
    std::vector<MsgDamage> hits;  // sent to itself

    RiddenRobot()
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1},
                                    {"AttackIdle", 40, {}, 1},
                                    {"Run", 20, {}, 1},
                                    {"ToyStart", 10},
                                    {"Wild", 20, {}, 1},
                                    {"QuakeStart", 10},
                                    {"QuakeLoop", 20, {}, 1},
                                    {"QuakeEnd", 10},
                                    {"Spin", 20, {}, 1},
                                    {"Roll", 20, {}, 1},
                                    {"Collide", 10},
                                    {"RollStart", 10}}) {
        desc.pAnimScr = anims.Script();
        ActorAnims& an = desc.anims;
        an.pIdle = anims.Find("Idle");
        an.pAttackIdle = anims.Find("AttackIdle");
        an.pRun = anims.Find("Run");
        an.pToyStart = anims.Find("ToyStart");
        an.pJWWild = anims.Find("Wild");
        an.pRQ_RunRoll = anims.Find("Roll");
        an.pRQ_Start = anims.Find("RollStart");
        an.pSprintCollide = anims.Find("Collide");
        tmpl.wildFireTimer = 5.0f;
        tmpl.maxHealth = 100.0f;
        m_health = 100.0f;
        pMountableAbility = &mountable;
        // Entered last, once the animations, the template values and the mountable ability are in
        // place, so that the state's entry runs on a complete robot.
        Enter(ACTORSTATE_Idle);
    }
    // The riders are let go while the ability is still whole. The pointer to it is then cleared
    // because members are destroyed before the base class destructor runs, which would otherwise
    // find it dangling.
    ~RiddenRobot() override {
        mountable.RemoveRiders();
        pMountableAbility = nullptr;
        // The toy records are the tests' own.
        tmpl.pMachineGunToy = nullptr;
        // A toy may already be gone at this point: in MineLayerRobot it is a member of the derived
        // struct, and in some tests a local declared after the robot. Pointers and counts are
        // therefore reset together before the base destructor runs.
        tmpl.pMineLayerToy = nullptr;
        tmpl.pWhirlWind = nullptr;
        tmpl.pHomingBomb = nullptr;
        tmpl.pEarthQuakeToy = nullptr;
        tmpl.iMachineGunToyCount = tmpl.iMineLayerToyCount = tmpl.iWhirlWindCount = tmpl.iHomingCount =
            tmpl.iEarthQuakeToyCount = 0;
    }
    // Damage is recorded but not applied, and the base is not called for any message. A robot that
    // sends itself a deadly blow keeps its health and its state, so such tests must look at `hits`
    // and not for the death state.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(msg));
    }
    // Makes both halves of the link: the robot's rider record and the hero's pointer to its mount.
    // AddRider comes first, and the hero's own state is left alone, so tests that need it in the
    // driver state enter that themselves.
    void Ride(JumpingHero& h) {
        mountable.AddRider(&h, ARMT_Driver, 0, 0.0f, false);
        h.m_mount.hActor = this;
    }
    // Plays `frames` updates of the current state.
    void Run(int frames) {
        // Stops as soon as the robot is in the death state, so the updates of that state are not
        // run and the tests see the robot as it was when it died.
        for (int i = 0; i < frames && sm.iState != ACTORSTATE_Death; i++) sm.Update();
    }
    bool SelfDestructed() const {
        // The limit parts a self-destruction from the toys' ordinary blows: the whirlwind's 10000
        // and the homing bomb's 140 stay below it, while the largest float is far above.
        for (const MsgDamage& m : hits)
            if (m.fDamageValue >= 1000000.0f) return true;
        return false;
    }
};

struct RiddenRobotTest : public ::testing::Test {
    PlayerInfo info{0};
    unsigned int savedBought = 0;
    void SetUp() override {
        // The bought upgrades are global, so they are saved, cleared so that each test starts at
        // level 0, and put back in TearDown for the tests that follow.
        savedBought = g_SaveGameData.boughtData.mekkansBought;
        g_SaveGameData.boughtData.mekkansBought = 0;
    }
    void TearDown() override { g_SaveGameData.boughtData.mekkansBought = savedBought; }
    // The hero as the first player's character.
    void MakePlayer(JumpingHero& h) {
        // The player info is what makes a bought upgrade count; a hero without it gets level 0
        // like an AI driver.
        h.pPlayerInfo = &info;
        h.pPlayerBrain = &h.brain;
        h.brain.player = true;
    }
};

}  // namespace ridden_robot

using namespace ridden_robot;

TEST(RobotToyLevel, ABoughtUpgradeTakesLevelOneAndAShortArrayItsLastEntry) {
    JumpingHero h;
    PlayerInfo info{0};
    const unsigned int saved = g_SaveGameData.boughtData.mekkansBought;
    const int mines[] = {4, 6};
    // The wanted level is 1 only for a player who bought the upgrade, and is then held to count -
    // 1. With one entry, level 1 becomes 0 and the value is 4; with none the level is -1, and the
    // count must come out as 0 without the array being read.
    struct Case {
        bool player, bought;
        int count, level, value;
    } const cases[] = {
        {false, false, 2, 0, 4}, {true, false, 2, 0, 4}, {true, true, 2, 1, 6},
        {true, true, 1, 0, 4},   // past the array: its last entry
        {true, true, 0, -1, 0},  // no entries: no toy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.player << c.bought << c.count);
        h.pPlayerInfo = c.player ? &info : nullptr;
        // Each toy has its own bit in the bought mask, numbered by its toy constant.
        g_SaveGameData.boughtData.mekkansBought = c.bought ? 1u << kToyMineLayer : 0u;
        EXPECT_EQ(RobotToyLevel(&h, kToyMineLayer, c.count), c.level);
        EXPECT_EQ(RobotToyCount(mines, c.count, &h, kToyMineLayer), c.value);
    }
    h.pPlayerInfo = nullptr;
    g_SaveGameData.boughtData.mekkansBought = saved;
}

TEST_F(RiddenRobotTest, AGruntRobotWhoseDriverJumpsOffDiesAtItsWildFireTime) {
    struct Case {
        float timer;
        bool dies;
    } const cases[] = {{4.9f, false}, {4.96f, true}};
    // An update adds 0.05 s: 4.9 becomes 4.95 and stays under the wild fire time of 5, while 4.96
    // becomes 5.01 and passes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        JumpingHero h;
        RiddenRobot robot;
        robot.Ride(h);
        robot.Enter(ACTORSTATE_MountedDriver);
        EXPECT_EQ(robot.Playing(), robot.anims.Find("Wild"));
        EXPECT_EQ(robot.m_aTimer, 0.0f);
        robot.mountable.RemoveRiders();
        // Set after entering and after the driver has left, because entering the state starts the
        // timer at zero.
        robot.m_aTimer = c.timer;
        robot.Run(1);
        EXPECT_EQ(robot.sm.iState == ACTORSTATE_Death, c.dies);
        EXPECT_EQ(robot.m_health <= 0.0f, c.dies);
    }
}

TEST_F(RiddenRobotTest, AMachineGunRobotEndsAtItsLevelTimeForAPlayerAndAtFiveSecondsForAnAI) {
    // The level times lie on either side of the AI's 5 s, so no case can pass by using the wrong
    // limit: a player at level 0 ends before it, and one at level 1 is still going after it.
    ShamblingMachineGunLevel levels[2];
    levels[0].turnRate = 2.0f;
    levels[0].time = 2.0f;
    levels[1].turnRate = 4.0f;
    levels[1].time = 8.0f;
    ShamblingMachineGun gun;
    gun.pLevel = levels;
    gun.levelCount = 2;
    struct Case {
        const char* what;
        bool player, bought;
        float time;
        bool destroyed;
    } const cases[] = {
        {"AI driver before 5 s", false, false, 4.9f, false},
        {"AI driver after 5 s", false, false, 5.05f, true},
        {"player, level 0, before its 2 s", true, false, 1.9f, false},
        {"player, level 0, after its 2 s", true, false, 2.05f, true},
        {"player, level 1, past 5 s", true, true, 5.05f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_SaveGameData.boughtData.mekkansBought = c.bought ? 1u << kToyMachineGun : 0u;
        JumpingHero h;
        RiddenRobot robot;
        robot.tmpl.pMachineGunToy = &gun;
        // This counts the toys on the template, not the levels; the gun carries its own levelCount
        // of 2.
        robot.tmpl.iMachineGunToyCount = 1;
        if (c.player) MakePlayer(h);
        robot.Ride(h);
        // The second argument starts the state's clock at the case's time, so a single update is
        // enough to judge the limit instead of playing several seconds.
        robot.Enter(ACTORSTATE_MountedDriver, c.time);
        robot.Run(1);
        EXPECT_EQ(robot.SelfDestructed(), c.destroyed);
        if (c.destroyed) {
            EXPECT_TRUE(robot.hits.back().bAlwaysTakeDamage);
        }
        // The turn rate of the level in use becomes the robot's turn speed override, which shows
        // that the level was chosen for more than its time. Nothing is asserted about it for an AI
        // driver.
        if (c.player) {
            EXPECT_EQ(robot.fTurnSpeedOverride, c.bought ? 4.0f : 2.0f);
        }
        h.pPlayerInfo = nullptr;
    }
}

namespace ridden_robot {

// A mine layer whose toy lays `n` mines at every level.
struct MineLayerRobot : public RiddenRobot {
    // One entry serves every level, since a level past the end takes the last entry. The toy
    // points into this same object, so a copy of the struct would still refer to the original's
    // array.
    int mines[1];
    MineLayingMachine toy;
    explicit MineLayerRobot(int n) : mines{n} {
        toy.pNumMines = mines;
        toy.levelCount = 1;
        tmpl.pMineLayerToy = &toy;
        tmpl.iMineLayerToyCount = 1;
    }
};

}  // namespace ridden_robot

TEST_F(RiddenRobotTest, TheMineLayerLaysHalfASecondApartThenThrowsItsDriverOff) {
    JumpingHero h;
    MineLayerRobot robot(2);
    MakePlayer(h);
    robot.Ride(h);
    // A sixteenth is exact in binary, so eight steps add up to precisely 0.5 without rounding.
    // That lets the test tell "past half a second" from "at half a second".
    gUpdateTimeDelta = 1.0f / 16.0f;  // half a second is eight frames exactly
    robot.Enter(ACTORSTATE_MineLayer);
    EXPECT_EQ(robot.fireButton, GIA_Melee);
    EXPECT_EQ(robot.Playing(), robot.anims.Find("ToyStart"));
    // Nothing while the start animation plays.
    h.Press(GIA_Melee);
    robot.Run(1);
    EXPECT_EQ(robot.m_shotCounter, 0);
    // The state waits for its start animation before it looks at the fire button, so the animation
    // is ended by hand.
    robot.FinishAnim();
    robot.Run(1);
    EXPECT_EQ(robot.m_shotCounter, 1) << "the first press lays a mine at once";
    // Presses within half a second of it wait.
    int frames = 0;
    // The limit of 40 frames keeps the test from hanging if the second mine is never laid.
    while (robot.m_shotCounter == 1 && frames < 40) {
        h.Press(GIA_Melee);
        robot.Run(1);
        frames++;
    }
    EXPECT_EQ(robot.m_shotCounter, 2);
    // Eight frames give exactly 0.5 s, which is not yet enough; the ninth makes it 0.5625 and lays
    // the mine.
    EXPECT_EQ(frames, 9) << "the first frame past 0.5 s";
    // The last mine laid: the driver falls off once the timer passes 0.5 s.
    h.Enter(ACTORSTATE_Driver);
    // The second mine restarted the timer, so the same rule applies again: after eight frames it
    // stands at exactly 0.5 and the driver stays, and the ninth throws it off.
    robot.Run(8);
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Driver);
    robot.Run(1);
    EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
    // From here the timer measures the time without a driver, so it has to start again at zero;
    // otherwise the wait after the last mine would count towards the wild fire time.
    EXPECT_EQ(robot.m_aTimer, 0.0f);
    EXPECT_EQ(robot.m_shotCounter, 2) << "no third mine";
    h.pPlayerInfo = nullptr;
}

namespace ridden_robot {

// A laid mine with a body the physics queries see: a sphere of radius 10 in
// the dynamic collision of a table of its own, at `centre`.
struct LaidMine {
    AttachedItemTemplateReflect type;
    AttachedItemDescriptor desc;
    AttachedItem item;
    QVCollisionManager table;
    QVCollisionInfo info;
    // The sphere is given the address of this member and not of the constructor's argument, which
    // may not outlive the call.
    QVVector3 centre;

    explicit LaidMine(const QVVector3& at) : centre(at) {
        type.attachedType = AIT_Mine;
        desc.pReflect = &type;
        desc.searchMask = CDSM_GameEntity;
        item.pDescriptor = &desc;
        item.gameEntityFlags |= GEFLAG_AttachedItem;
        TestCollisionManagers_Start(table);
        info.Init(&item);
        table.AddSphere(&centre, 10.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &info, 0, nullptr);
    }
    ~LaidMine() {
        // The table is stopped first, while the item, the info and the centre it was given still
        // exist. Only then are the descriptor links cut, so that the item's destructor does not
        // follow them.
        TestCollisionManagers_Stop(table);
        item.pDescriptor = nullptr;
        desc.pReflect = nullptr;
    }
};

}  // namespace ridden_robot

// The mine layer (at the origin) lays no mine while the body of another
// reaches within 100 of it, however long the press and the wait; a mine
// farther off does not hold the mines back.
TEST_F(RiddenRobotTest, TheMineLayerLaysNoMineWithinAHundredOfAnother) {
    // The distance is measured to the mine's body, whose radius is 10. A centre 95 away has its
    // edge at 85, and 115 gives 105. On the diagonal, 67.2 along both axes is about 95 from the
    // origin, so again 85.
    struct Case {
        const char* what;
        QVVector3 at;
        bool lays;
    } const cases[] = {
        {"its body's edge 85 ahead", QVVector3(0, 0, -95), false},
        {"its body's edge 85 off on the diagonal", QVVector3(67.2f, 0, 67.2f), false},
        {"its body's edge 105 behind", QVVector3(0, 0, 115), true},
        {"its body's edge 105 to the side", QVVector3(-115, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        MineLayerRobot robot(2);
        MakePlayer(h);
        robot.Ride(h);
        LaidMine mine(c.at);
        robot.Enter(ACTORSTATE_MineLayer);
        robot.FinishAnim();
        // Thirty updates of 0.05 s make 1.5 s. The first mine needs no wait and the second a
        // little over 0.5 s, so both fit easily when nothing is in the way.
        for (int i = 0; i < 30; i++) {
            h.Press(GIA_Melee);
            robot.Run(1);
        }
        EXPECT_EQ(robot.m_shotCounter, c.lays ? 2 : 0) << "1.5 s of presses: both mines, or none";
        if (!c.lays) {
            // Rules out the interval as the reason for the refusal: the timer has run past 0.5 s,
            // so only the nearby mine can be holding the robot back.
            EXPECT_GT(robot.m_aTimer, 0.5f) << "the interval alone would let it lay";
        }
        h.pPlayerInfo = nullptr;
    }
}

TEST_F(RiddenRobotTest, AMineLayerWithoutADriverDiesAtItsWildFireTime) {
    MineLayerRobot robot(3);
    robot.Enter(ACTORSTATE_MineLayer);
    robot.FinishAnim();
    // One step of 0.05 s takes this to 5.01, past the wild fire time of 5. None of the three mines
    // has been laid, so mines left over do not keep a driverless robot alive.
    robot.m_aTimer = 4.96f;
    robot.Run(1);
    EXPECT_EQ(robot.sm.iState, ACTORSTATE_Death);
}

TEST(WhirlWindAnimSpeed, ShakingWithinTheRateKeepsFullSpeedAndAPauseDropsIt) {
    WhirlWindData L;
    L.spamRate = 0.5f;
    L.maxAnimSpeed = 3.0f;
    // Up to and including the spam rate of 0.5 the speed is the full 3. A pause of 0.75 gives 2.5,
    // and by 1.0 without a press it is down to the normal 1. A press as late as 1.2 does not bring
    // the speed back.
    struct Case {
        float timer;
        bool pressed;
        float speed;
    } const cases[] = {{0.3f, true, 3.0f}, {0.5f, true, 3.0f}, {0.75f, true, 2.5f}, {1.0f, false, 1.0f}, {1.2f, true, 1.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WhirlWindAnimSpeed(L, c.timer, c.pressed), c.speed) << c.timer;
}

TEST_F(RiddenRobotTest, AWhirlwindWithoutADriverDiesAfterOneSecondCreditedToItsLastDriver) {
    WhirlWindData level;
    level.time = 2.0f;
    level.spamRate = 0.5f;
    level.maxAnimSpeed = 2.0f;
    WhirlWind toy;
    toy.pLevel = &level;
    toy.whirlCount = 1;
    // The toy has no attack animation of its own, so the state has to run without one.
    toy.pAnim_Attack = nullptr;
    JumpingHero h;
    RiddenRobot robot;
    robot.tmpl.pWhirlWind = &toy;
    robot.tmpl.iWhirlWindCount = 1;
    MakePlayer(h);
    robot.Ride(h);
    h.Enter(ACTORSTATE_Driver);
    robot.Enter(ACTORSTATE_WhirlWind);
    // The ride's time: the driver is thrown off and remembered.
    robot.Run(40);
    // Forty steps of 0.05 s bring the ride to its 2 s but not past them, so the driver is thrown
    // off only by the next update.
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Driver);
    robot.Run(1);
    EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
    EXPECT_EQ(robot.GetDriver(), nullptr);
    // The robot keeps its former driver as the last one to damage it. With the rider record gone,
    // this is what lets the later kill name the hero as its sender.
    EXPECT_EQ(robot.m_hLastActorToDamageThisActor.pActor, &h);
    // Spinning by itself at double time: alive at 0.95 s, dead by 1.05 s.
    robot.Run(19);
    // Without a driver the time runs twice as fast against the same 2 s, which leaves one second
    // of life; 19 frames are 0.95 s of it.
    EXPECT_TRUE(robot.hits.empty());
    robot.Run(2);
    ASSERT_FALSE(robot.hits.empty());
    // The first blow is read, not the last: the robot only records damage and so lives on, and a
    // further update may send another.
    const MsgDamage& kill = robot.hits.front();
    EXPECT_EQ(kill.type, (unsigned)DamageType_Mount);
    EXPECT_EQ(kill.pSender, &h);
    EXPECT_FLOAT_EQ(kill.fDamageValue, 10000.0f);
    EXPECT_EQ(kill.responseType, (unsigned)DR_IgnoreTeams);
    h.pPlayerInfo = nullptr;
}

namespace ridden_robot {

struct HomingBombRobot : public RiddenRobot {
    HomingBombData level;
    HomingBomb bomb;
    HomingBombRobot() {
        level.fExplosionDamage = 40.0f;
        level.explosionRadius = 300.0f;
        // The bomb points at the level inside the same object, and the template at the bomb, so
        // the struct must stay where it was made.
        bomb.pLevel = &level;
        bomb.numLevels = 1;
        bomb.attackSpeed = 500.0f;
        bomb.maxAttackDist = 1000.0f;
        bomb.fBladeSpeed = -15.0f;
        bomb.boneIndex = -1;
        bomb.pAttackIdle = anims.Find("Spin");
        tmpl.pHomingBomb = &bomb;
        tmpl.iHomingCount = 1;
        desc.maxUpdateDist = 1000.0f;
    }
};

}  // namespace ridden_robot

TEST_F(RiddenRobotTest, ThreeSecondsOfShakingLaunchTheHomingBomb) {
    JumpingHero h;
    HomingBombRobot robot;
    MakePlayer(h);
    robot.Ride(h);
    h.Enter(ACTORSTATE_Driver);
    robot.Enter(ACTORSTATE_HomingBomb);
    EXPECT_EQ(robot.pTempDriver, &h);
    // A shake every fourth frame holds the charge rising.
    int frame = 0;
    // In this state m_bSuperQuake marks the bomb as launched. The limit of 100 frames ends the
    // loop if the charge never gets there.
    for (; frame < 100 && !robot.m_bSuperQuake; frame++) {
        // pressedNow keeps its value until it is written again, so the frames between shakes must
        // clear it; otherwise every frame would count as a shake. One shake in four frames is one
        // every 0.2 s.
        h.brain.pressedNow = frame % 4 == 0 ? 1ull << GIA_WiiMoteSwingLeft : 0;
        robot.Run(1);
    }
    h.brain.pressedNow = 0;
    EXPECT_TRUE(robot.m_bSuperQuake) << "launched";
    // Sixty updates of 0.05 s reach three seconds and the next one passes them. `frame` has been
    // raised once more by the time the loop ends, so it equals the number of updates made; the
    // upper limit allows for rounding.
    EXPECT_GE(frame, 61) << "not before three seconds of charge";
    EXPECT_LE(frame, 63);
    EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
    EXPECT_EQ(robot.GetDriver(), nullptr);
    // The launch itself takes the driver away, and a carried bomb without a driver destroys
    // itself. The launched flag is what tells the two apart.
    EXPECT_TRUE(robot.hits.empty()) << "a launched bomb does not destroy itself for want of a driver";
    h.pPlayerInfo = nullptr;
}

TEST_F(RiddenRobotTest, APauseInTheShakingRunsTheChargeBackDown) {
    JumpingHero h;
    HomingBombRobot robot;
    MakePlayer(h);
    robot.Ride(h);
    robot.Enter(ACTORSTATE_HomingBomb);
    for (int frame = 0; frame < 40; frame++) {
        h.brain.pressedNow = frame % 4 == 0 ? 1ull << GIA_WiiMoteSwingLeft : 0;
        robot.Run(1);
    }
    const float charged = robot.m_aTimer;
    h.brain.pressedNow = 0;
    robot.Run(20);
    // The twenty frames without a shake are one second. The charge must fall by more than 0.5 in
    // that time, so merely standing still is not enough.
    EXPECT_LT(robot.m_aTimer, charged - 0.5f);
    EXPECT_FALSE(robot.m_bSuperQuake);
    h.pPlayerInfo = nullptr;
}

TEST_F(RiddenRobotTest, AFlyingBombBeyondFourFifthsOfItsRangeExplodesAtOnce) {
    // The four fifths apply to the squared range: 0.8 * 1000 * 1000 is 0.8e6, between the two
    // cases. As a plain distance that is about 894, not 800.
    struct Case {
        float distSquared;
        bool explodes;
    } const cases[] = {{0.79e6f, false}, {0.81e6f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distSquared);
        HomingBombRobot robot;
        robot.Enter(ACTORSTATE_HomingBomb);
        // Puts the bomb in flight without the charge. The flag also keeps the robot, which has no
        // driver here, from destroying itself, so the near case can expect no hit at all.
        robot.m_bSuperQuake = true;
        robot.m_vStartFacing = QVVector3(0, 0, -1);
        robot.distSquared = c.distSquared;
        robot.Run(1);
        ASSERT_EQ(robot.hits.size(), c.explodes ? 1u : 0u);
        if (c.explodes) {
            EXPECT_EQ(robot.hits[0].type, (unsigned)DamageType_Explosion);
            // The blow is the level's 40 plus 100 from the robot's health. Its current and its
            // maximum health are both 100 here, so the sum does not tell which of them is added.
            EXPECT_FLOAT_EQ(robot.hits[0].fDamageValue, 40.0f + 100.0f);
        }
        EXPECT_TRUE(Actor::actorStates[ACTORSTATE_HomingBomb].stateData.iFlags & ASF_IgnoreDamage);
    }
}

TEST_F(RiddenRobotTest, ACarriedBombThatLosesItsDriverDestroysItself) {
    HomingBombRobot robot;
    // The robot never had a rider, which the state treats like one that was lost: the first update
    // already sends the blow.
    robot.Enter(ACTORSTATE_HomingBomb);
    robot.Run(1);
    ASSERT_EQ(robot.hits.size(), 1u);
    EXPECT_EQ(robot.hits[0].fDamageValue, std::numeric_limits<float>::max());
    EXPECT_TRUE(robot.hits[0].bAlwaysTakeDamage);
}

TEST(EarthQuakeSlamStrength, TheTimedWindowScalesTheShock) {
    EXPECT_NEAR(EarthQuakeSlamStrength(0.526f), 0.0f, 1e-6f);
    // An argument of 1.0 still falls short of full strength. The 1.0 that the next test expects
    // comes from a slam that was not timed.
    EXPECT_NEAR(EarthQuakeSlamStrength(1.0f), 0.901f, 0.001f);
}

TEST_F(RiddenRobotTest, AfterAPlayersLastSlamTheRiderFallsOffAndTheMachineRests) {
    // With a single slam allowed, the first one is also the last and brings on the fall and the
    // rest.
    int slams[] = {1};
    JumpingHero h;
    RiddenRobot robot;
    EarthQuakeMachine toy;
    toy.pAttackCount = slams;
    toy.levelCount = 1;
    toy.pAnim_Start = robot.anims.Find("QuakeStart");
    toy.pAnim_Loop = robot.anims.Find("QuakeLoop");
    toy.pAnim_End = robot.anims.Find("QuakeEnd");
    robot.tmpl.pEarthQuakeToy = &toy;
    robot.tmpl.iEarthQuakeToyCount = 1;
    MakePlayer(h);
    robot.Ride(h);
    // The rider stays on the robot's records while it falls (its driving
    // state, which would let go of them, is not entered here).
    robot.Enter(ACTORSTATE_EarthQuakeMachine);
    // Entering the state plays no toy animation yet; the machine stands idle until the rider
    // swings upward.
    EXPECT_EQ(robot.Playing(), robot.anims.Find("Idle"));
    // Raised by an upward swing, looped, slammed by a downward one.
    h.brain.pressedNow = 1ull << GIA_WiiMoteSwingUp;
    robot.Run(1);
    EXPECT_EQ(robot.Playing(), toy.pAnim_Start);
    h.brain.pressedNow = 0;
    robot.FinishAnim();
    // Once the start animation has ended, the raised machine loops with no further input and waits
    // there for the downward swing.
    robot.Run(1);
    EXPECT_EQ(robot.Playing(), toy.pAnim_Loop);
    h.brain.pressedNow = 1ull << GIA_WiiMoteSwingDown;
    robot.Run(1);
    h.brain.pressedNow = 0;
    EXPECT_EQ(robot.Playing(), toy.pAnim_End);
    EXPECT_EQ(robot.m_shotCounter, 1);
    EXPECT_FLOAT_EQ(robot.m_damagePercent, 1.0f) << "an untimed slam at full strength";
    // The rider falls in the same update as the last slam, while the end animation is only
    // starting.
    EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
    EXPECT_FALSE(robot.m_bLockShatter);
    robot.FinishAnim();
    robot.Run(1);
    // The rest of 4 s is set when the end animation is over, not at the slam.
    EXPECT_FLOAT_EQ(robot.m_aTimer, 4.0f);
    h.pPlayerInfo = nullptr;
}

TEST_F(RiddenRobotTest, ARollingRobotHurtsItselfOnAWallOnlyAboveSpeedOneAndAHalf) {
    // The limit itself does no harm: 1.5 against a wall costs nothing and 2.0 costs 20. The last
    // case has the higher speed without a wall, so speed alone is not enough either.
    struct Case {
        float speed;
        bool wall;
        float loss;
    } const cases[] = {{1.5f, true, 0.0f}, {2.0f, true, 20.0f}, {2.0f, false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << c.wall);
        JumpingHero h;
        RiddenRobot robot;
        BastionMekkanAbility ball(&robot, 0.0f);
        ball.currentAccel = c.speed;
        robot.pBastionMekkanAbility = &ball;
        robot.Ride(h);
        h.Enter(ACTORSTATE_Driver);
        robot.Enter(ACTORSTATE_RQTumbleRush);
        // Written after the state is entered and just before the check, so the contacts are
        // exactly those of the case.
        robot.body.flags = MOVE_OnFloor | (c.wall ? static_cast<unsigned>(MOVE_AgainstWall) : 0u);
        const bool hit = RollingRobotWallHit(&robot, c.speed);
        EXPECT_EQ(hit, c.loss > 0.0f);
        // The loss shows in m_health although this robot only records damage messages, so the wall
        // hit takes it off directly and not by a message.
        EXPECT_FLOAT_EQ(100.0f - robot.m_health, c.loss);
        EXPECT_EQ(h.sm.iState, hit ? ACTORSTATE_FallFromActorLand : ACTORSTATE_Driver);
        if (hit) {
            EXPECT_EQ(robot.m_iMoveTypeOverride, 2);
            // The stored speed is cleared by the hit, so the robot does not go on rolling into the
            // wall at the speed that hurt it.
            EXPECT_EQ(ball.currentAccel, 0.0f);
            EXPECT_EQ(robot.Playing(), robot.anims.Find("Collide"));
        }
        // The ability is declared after the robot and so is destroyed before it. The robot's
        // destructor does not clear this link, so the test has to.
        robot.pBastionMekkanAbility = nullptr;
    }
}

TEST_F(RiddenRobotTest, ARollingRobotThatLosesItsDriverChargesEvenDuringItsStart) {
    RiddenRobot robot;
    BastionMekkanAbility ball(&robot, 0.0f);
    robot.pBastionMekkanAbility = &ball;
    robot.Enter(ACTORSTATE_RQTumbleRush);
    EXPECT_EQ(robot.Playing(), robot.anims.Find("RollStart"));
    // The start animation is deliberately not finished: a single update leads to the charge, so
    // the missing driver is noticed without waiting for the animation to end.
    robot.Run(1);
    EXPECT_EQ(robot.sm.iState, ACTORSTATE_Charge);
    robot.pBastionMekkanAbility = nullptr;
}
