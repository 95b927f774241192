// Jumps onto actors: the start, the flight, the landing on allies, the
// jumper's own team and enemy robots with the robot prompt, the prompt's
// answers (the stab, the slice kill, the dance) and the kill and drop states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UI/Hud/PZHud.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "support/game/JumpToActorFixture.h"
#include "support/game/TestPlayers.h"

namespace {

// Being non-zero, this value makes the later comparisons fail if the group is lost on its way and
// a plain 0 arrives in a reserve, mount or jump record.
constexpr int kMountGroup = 3;

// A robot that answers the dance broadcast.
struct DanceListener : public JumpTargetActor {
    // Stays -1 until the broadcast arrives. Slot 0 is a real answer, so 0 could not stand for "not
    // heard".
    int slot = -1;
    DanceListener() : JumpTargetActor(AA_Biped, 0) { desc.searchMask |= CDSM_Actor; }
    // Replaces the base handler without calling it, so a message of another type has no effect on
    // a listener.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_EveryBodyDanceNow) slot = static_cast<MsgInt*>(msg)->iValue;
    }
};

}  // namespace

// The HUD, player 1's record and two teams for a hero and its targets.
struct JumpToActorTest : public ::testing::Test {
    PZHud hud;
    // Holds the instance that was current before the test, so that TearDown can put it back.
    PZHud* oldHud = nullptr;
    PlayerInfo info{0};
    TwoTeams teams;
    // Makes the fixture's HUD the global instance, so that game code reaching it through pInstance
    // writes to the same object the tests read. The mount table has to exist before a test can
    // look up a set-up by name. The bought dances and the blaster setting are globals, so they are
    // put into a known state here.
    void SetUp() override {
        oldHud = PZHud::pInstance;
        PZHud::pInstance = &hud;
        hud.Init();
        hud.AddPlayerHud(0);
        Actor::CreateMountTable();
        g_SaveGameData.boughtData.dancesBought = 0;
        g_SaveGameData.settings.bWiiBlaster[0] = false;
    }
    // Undoes SetUp. The HUD is a member and dies with the fixture, so the global pointer must stop
    // naming it before that. The two save-data values are cleared again because the prompt and
    // dance tests change them, and a later test would otherwise inherit them.
    void TearDown() override {
        hud.Deinit();
        PZHud::pInstance = oldHud;
        Actor::DestroyMountTable();
        g_SaveGameData.boughtData.dancesBought = 0;
        g_SaveGameData.settings.bWiiBlaster[0] = false;
    }
    // Links the hero to the record for player index 0, the same index whose HUD panel SetUp adds
    // and the prompt test reads.
    void MakePlayer(JumpingHero& h) {
        h.pPlayerInfo = &info;
        h.pTeamData = &teams.dataA;
    }
    // An enemy robot of the grunt kind on the other team.
    static void MakeEnemyRobot(JumpTargetActor& r, JumpingHero& h, TwoTeams& t) {
        // Besides the robot, this also sets the hero's team and clears the alliance entry, so it
        // overrides team values assigned before the call. The shared teams object keeps these
        // values until something writes them again.
        r.tmpl.gameEntityFlags |= GEFLAG_Mekkan;
        r.tmpl.eGameActorType = GAT_GruntMekkan;
        // The prompt test expects this height back from the HUD as an offset of 150.
        r.tmpl.jumpTargetHudInfo.fMetersAbovePlayer = 1.5f;
        r.pTeamData = &t.dataB;
        h.pTeamData = &t.dataA;
        t.allianceA[1] = 0;
    }
    // Lands the hero on the target: the flight ends and the landing enters.
    static void Land(JumpingHero& h, GameEntity* target) {
        // FlyTo starts the flight without going through a jump request. A spline time of 1.0 is
        // the end of the path, so the single update finishes the flight and enters the landing.
        // The landing's own update has not run yet when this returns, which lets a caller press a
        // button first.
        h.FlyTo(target, kMountGroup, ACTORSTATE_JumpToActor);
        h.sj.fSplineTime = 1.0f;
        h.sm.Update();
    }
    // Steps the state machine for the given time but stops as soon as the hero leaves the landing
    // state, so later states are not advanced. The small tolerance keeps rounding in the summed
    // time from adding a step: asking for exactly one gUpdateTimeDelta gives one update, not two.
    static void RunFor(JumpingHero& h, float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f && h.sm.iState == ACTORSTATE_JumpToActorLand; t += gUpdateTimeDelta)
            h.sm.Update();
    }
};

// Three requests go to the same hero and target. The target's reserve list is never cleared
// between them, so its expected size grows from 0 to 1 to 2 and the newest entry is the one
// examined.
TEST_F(JumpToActorTest, TheJumpStartsOnlyWithATargetAndRunsTheMountSetUpWhenThereIsOne) {
    JumpingHero h;
    JumpTargetActor target(AA_Biped, 0);
    // The actor stands at height 0 while the aimed point is at height 50. The camera check below
    // can therefore tell the two apart: it expects the actor's position.
    target.m.SetTranslation(QVVector3(0, 0, -300));
    TargetDataMove td;
    td.vTargetPos = QVVector3(0, 50, -300);
    td.iTargetRefPointIndex = kMountGroup;

    // No target: the request is dropped.
    h.SetStateJumpToActor(td);
    // The point and group are already filled in, so the missing target alone accounts for the hero
    // staying idle.
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Idle);
    EXPECT_EQ(h.m_mount.pSetup, nullptr);
    EXPECT_TRUE(target.reserves.empty());

    // Without a set-up: a normal jump fitted to the point, the target reserved.
    td.hCurrentTarget = &target;
    h.SetStateJumpToActor(td);
    EXPECT_EQ(h.sm.iState, ACTORSTATE_Jump);
    EXPECT_TRUE(h.sj.bJumpingToTarget);
    EXPECT_EQ(h.sj.hTarget.pEntity, &target);
    ASSERT_EQ(target.reserves.size(), 1u);
    EXPECT_TRUE(target.reserves[0].bReserve);
    EXPECT_EQ(target.reserves[0].iRefPtId, kMountGroup);
    EXPECT_EQ(h.vFrustumTargetPos, QVVector3(0, 0, -300)) << "the camera keeps the target in view";

    // With a set-up: the set-up starts the jump of its kind (the platform's
    // set-up jumps onto it from where the hero stands) and reserves the point.
    h.Enter(ACTORSTATE_Idle);
    // The entry comes from the table that SetUp created. The assertion after it stops the test
    // early if the name is not found, since the request would then run the path without a set-up
    // again.
    td.pSetup = Actor::FindMountEntry("GLYDSetup");
    ASSERT_NE(td.pSetup, nullptr);
    h.SetStateJumpToActor(td);
    EXPECT_EQ(h.m_mount.pSetup, td.pSetup);
    EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToGlyd);
    EXPECT_EQ(h.sj.iJumpTargetGroup, kMountGroup);
    ASSERT_EQ(target.reserves.size(), 2u) << "the set-up reserves what it needs";
    EXPECT_TRUE(target.reserves[1].bReserve);
    EXPECT_EQ(target.reserves[1].iRefPtId, kMountGroup);
}

TEST_F(JumpToActorTest, TheFlightFallsWhenTheTargetIsLostAndTurnsTheTargetToTheJumper) {
    // Each row changes one condition of an otherwise identical flight and runs a single update.
    // The last two rows differ only in vertical speed: with melee pressed, +100 keeps the hero
    // flying and -100 turns the jump into the slam.
    struct Case {
        const char* what;
        bool gone, dead, cloaked, noGrappleTurn, launchedOverRollingRobot;
        float velocityY;
        int state;
        // Counts of messages recorded by the target. In the cloaked row the target still gets a
        // reserve message as the hero falls, while a dead target gets none. In the "target gone"
        // row the actor exists, but the hero was never sent to it, so both stay 0.
        size_t released, grapples;
    } const cases[] = {
        {"target gone", true, false, false, false, false, 0, ACTORSTATE_Fall, 0, 0},
        {"target dead", false, true, false, false, false, 0, ACTORSTATE_Fall, 0, 0},
        {"target cloaked", false, false, true, false, false, 0, ACTORSTATE_Fall, 1, 0},
        {"flying on", false, false, false, false, false, 0, ACTORSTATE_JumpToActor, 0, 1},
        {"a target that does not turn", false, false, false, true, false, 0, ACTORSTATE_JumpToActor, 0, 0},
        {"melee over the rolling robot going up", false, false, false, false, true, 100, ACTORSTATE_JumpToActor, 0, 1},
        {"melee over the rolling robot coming down", false, false, false, false, true, -100, ACTORSTATE_SlamRQ, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        JumpTargetActor target(c.launchedOverRollingRobot ? AA_BastionMekkan : AA_Biped, 0);
        // Built for every row but attached only in the cloaked one, so the other rows do not
        // depend on it.
        CloakingAbility cloak(&target);
        cloak.m_state = 0;
        if (c.cloaked) target.pCloakingAbility = &cloak;
        if (c.dead) target.m_health = 0.0f;
        target.tmpl.JumpTarget_DisableYawRotationFromJump = c.noGrappleTurn ? 1 : 0;
        h.FlyTo(c.gone ? nullptr : &target, kMountGroup, ACTORSTATE_JumpToActor);
        if (c.launchedOverRollingRobot) {
            // Launch flag, speed and button are set after FlyTo and before the update, so the
            // flight's first update sees all three together.
            h.bLaunch = true;
            h.vVelocity.y = c.velocityY;
            h.Press(GIA_Melee);
        }
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, c.state);
        EXPECT_EQ(target.reserves.size(), c.released);
        EXPECT_EQ(target.grapples.size(), c.grapples);
        // The cloak is declared after the target and so is destroyed first. Clearing the pointer
        // keeps the target from holding a dead ability during its own destruction.
        target.pCloakingAbility = nullptr;
    }
}

// Landing on an ally, on the jumper's own team and on an enemy robot: who is
// mounted, and when the hero comes off without a press.
TEST_F(JumpToActorTest, AnAllyReleasesTheHeroTheSameTeamDropsItAndAnEnemyThrowsIt) {
    // The sides are told apart by player record, team and alliance entry. A player or the same
    // team lets the hero off on the first update, an allied team after 0.2 s and an enemy robot
    // after 1 s, while step-up set 2 keeps him on.
    struct Case {
        const char* what;
        int side;         // 0 a player, 1 an allied team, 2 the same team, 3 an enemy robot
        int stepUpSet;    // the robot's step-up set
        float staysFor;   // seconds on the target before it comes off (-1: stays)
        bool mounted;     // the target was sent MsgMountActor
        bool dropped;     // the target's riders were dropped
    } const cases[] = {
        {"a player", 0, 0, 0.0f, false, 1},
        {"an allied team", 1, 0, 0.2f, false, 0},
        {"the same team", 2, 0, 0.0f, true, 1},
        {"an enemy robot", 3, 0, 1.0f, true, 1},
        {"the three-legged robot", 3, 2, -1.0f, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        JumpTargetActor target(AA_Biped, 0);
        // Gives the target a rider of its own, so that dropping the riders shows as a count going
        // from 1 to 0. With no rider the two outcomes would look the same.
        target.SeatPassenger();
        PlayerInfo targetPlayer{1};
        h.pTeamData = &teams.dataA;
        if (c.side == 0) target.pPlayerInfo = &targetPlayer;
        target.pTeamData = c.side == 2 ? &teams.dataA : &teams.dataB;
        // Written for every row because the teams object is shared: the allied row sets the entry
        // to 1, and the next row would otherwise still count as allied.
        teams.allianceA[1] = c.side == 1 ? 1 : 0;
        if (c.side == 3) MakeEnemyRobot(target, h, teams);
        target.SetStepUpSet(c.stepUpSet);

        Land(h, &target);
        ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToActorLand);
        EXPECT_EQ(h.Playing(), h.Anim("JumpLand"));
        EXPECT_EQ(h.GetMount(), &target);
        EXPECT_EQ(target.Playing(), target.Anim("FlinchDown")) << "the target flinches under the hero";
        // Landing on a player or an allied team sends no mount message, although GetMount already
        // names the target in those rows too.
        ASSERT_EQ(target.mounts.size(), c.mounted ? 1u : 0u);
        if (c.mounted) {
            EXPECT_EQ(target.mounts[0].pRider, &h);
            EXPECT_EQ(target.mounts[0].iAttachRefPtIndex, kMountGroup);
            EXPECT_FLOAT_EQ(target.mounts[0].tweenTime, 0.15f);
            // Landing only boards the target. Taking control comes later, with the stab, which
            // sends a second mount message with this flag set.
            EXPECT_FALSE(target.mounts[0].m_bTakingControl);
            EXPECT_EQ(h.m_mount.stepupAnimSet, c.stepUpSet);
        }
        // Brackets the moment of release. For the enemy robot, 0.9 s must leave the hero on, and
        // the further 0.25 s below brings the total to about 1.15 s, past the 1 s limit. For the
        // allied team the totals are 0.1 s and 0.35 s around 0.2 s.
        if (c.staysFor > 0.0f) {
            RunFor(h, c.staysFor - 0.1f);
            EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToActorLand) << "still on before " << c.staysFor << " s";
        }
        // A row that stays is run for 2 s, twice the enemy's limit, and a row with 0 gets exactly
        // one update.
        RunFor(h, c.staysFor < 0.0f ? 2.0f : c.staysFor > 0.0f ? 0.25f : gUpdateTimeDelta);
        if (c.staysFor < 0.0f) {
            EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpToActorLand);
            EXPECT_EQ(h.GetMount(), &target);
            continue;
        }
        EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
        EXPECT_FALSE(h.m_mount.hActor.IsValid());
        ASSERT_FALSE(target.reserves.empty());
        // The last message is examined because the newest one tells whether the point is held or
        // free.
        EXPECT_FALSE(target.reserves.back().bReserve) << "the jump target is freed";
        EXPECT_EQ(h.sj.pCurSpline, h.splines.GetSpline("FallFromActorLandSpline"));
        EXPECT_EQ(target.RiderCount(), c.dropped ? 0 : 1);
    }
}

TEST_F(JumpToActorTest, AJumpPressSpringsOffABoostingMountHigherAndMarksAJumpFromAnAlly) {
    // The two mounts differ in what the jump gives: the boosting enemy selects the higher spline
    // and leaves the jumped-from-player mark clear, while the ally gives the normal spline and
    // sets it.
    for (bool enemy : {false, true}) {
        SCOPED_TRACE(enemy ? "enemy with the boost jump" : "ally");
        JumpingHero h;
        JumpTargetActor target(AA_Biped, 0);
        PlayerInfo targetPlayer{1};
        if (enemy) {
            MakeEnemyRobot(target, h, teams);
            target.tmpl.bEnableBoostJump = 1;
        } else {
            target.pPlayerInfo = &targetPlayer;
        }
        Land(h, &target);
        // Pressed before the landing's first update. Without a press that same update would
        // release the hero from a player, as the landing test shows, so this also checks that the
        // jump wins over the release.
        h.Press(GIA_Jump);
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, ACTORSTATE_Jump);
        EXPECT_EQ(h.sj.pCurSpline, h.splines.GetSpline(enemy ? "BoostJump" : "NormalJump"));
        EXPECT_EQ(h.m_bJumpedFromPlayer, !enemy);
        EXPECT_FALSE(h.m_mount.hActor.IsValid());
        EXPECT_EQ(h.brain.pressed, 0u) << "the press is consumed";
    }
}

// The robot prompt: square, or circle on the blaster controller; triangle
// once the robot's dance is bought; nothing while the sword is disabled.
TEST_F(JumpToActorTest, ThePromptShowsTheMeleeButtonAndTheDanceButtonWhenBought) {
    // The button columns are the values expected in activeButtons: 1 for a shown button and -1 for
    // one left out. The last row's zeros are never compared, because that row leaves the loop body
    // before the button checks.
    struct Case {
        const char* what;
        bool blaster, bought, swordOff;
        int square, circle, triangle;
    } const cases[] = {
        {"square", false, false, false, 1, -1, -1},
        {"circle on the blaster", true, false, false, -1, 1, -1},
        {"the dance bought", false, true, false, 1, -1, 1},
        {"the sword disabled", false, true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The HUD outlives the rows, so the previous row's prompt has to be taken down. Otherwise
        // the sword-disabled row would find an old prompt instead of index -1.
        hud.m_player[0].ShowConsoleButtons(false, nullptr);
        g_SaveGameData.settings.bWiiBlaster[0] = c.blaster;
        g_SaveGameData.boughtData.dancesBought = c.bought ? 1u << 0 : 0u;  // the grunt's set is 0
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, 0);
        MakePlayer(h);
        MakeEnemyRobot(robot, h, teams);
        // Set before the landing because the prompt is decided as the landing enters; the checks
        // below read it without another update.
        if (c.swordOff) h.iActorFlags |= 0x80000;
        Land(h, &robot);
        if (c.swordOff) {
            EXPECT_EQ(hud.m_player[0].m_consoleButtons.consoleButtonsIndex, -1);
            // The missing prompt is not just visual: the press itself must have no effect either.
            h.Press(GIA_Melee);
            h.sm.Update();
            EXPECT_TRUE(robot.hits.empty()) << "melee does nothing without the sword";
            continue;
        }
        const ButtonInfo& b = hud.m_player[0].m_consoleButtons.buttonInfo;
        ASSERT_GE(hud.m_player[0].m_consoleButtons.consoleButtonsIndex, 0);
        EXPECT_EQ(b.fScaleFactor, 2.5f);
        EXPECT_EQ(b.fHeightOffset, 150.0f);
        EXPECT_EQ(b.fHeight, 0.0f);
        // The prompt hangs on the hero, not on the robot under him.
        EXPECT_EQ(b.pAttachedTo, &h);
        EXPECT_EQ(b.buttonToSpam, CB_None);
        EXPECT_TRUE(b.bDraw3D);
        EXPECT_FALSE(b.bShowBackground);
        EXPECT_EQ(b.activeButtons[CB_SquareOrX], c.square);
        EXPECT_EQ(b.activeButtons[CB_CircleOrB], c.circle);
        EXPECT_EQ(b.activeButtons[CB_TriangleOrY], c.triangle);
        EXPECT_EQ(robot.events.back(), "Player1Mounted");
    }
}

// The slice kill: one sure blow, and on the three-legged robot the hero is lifted clear.
TEST_F(JumpToActorTest, TheSliceKillSendsOneSureBlowAndLiftsTheHeroOffTheThreeLeggedRobot) {
    // Both sets run the same kill, so the differences checked at the end belong to set 2 alone:
    // the move type, the lift and the gunner's cleared flag.
    for (int set : {1, 2}) {
        SCOPED_TRACE(set);
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, set == 2 ? static_cast<unsigned>(AA2_TrispindleMekkan) : 0u);
        robot.SeatPassenger();
        TrispindleMekkanAbility gunner(&robot);
        // Starts set, with the gunner attached for both sets. The kill must clear it on the
        // three-legged robot and leave it as it was on the other.
        gunner.m_bBanterGunFlicked = true;
        gunner.m_fTimeGunFlicked = 4.0f;
        robot.pTrispindleMekkanAbility = &gunner;
        MakeEnemyRobot(robot, h, teams);
        robot.SetStepUpSet(set);
        // Lists six step-ups, numbered 0 to 5, because the slice uses death type 5 and plays
        // Step5. A shorter list would leave that animation out.
        h.StepUpList(set, 6);
        // The physics body and the actor's matrix are moved to the same place, so the two agree
        // before the landing. The height of 100 is the base for the lift check.
        h.body.Teleport(QVVector3(0, 100, 0), 0x1ff);
        h.m.SetTranslation(QVVector3(0, 100, 0));
        Land(h, &robot);
        // Forgets anything recorded during the landing, so the count of one below belongs to the
        // press.
        robot.hits.clear();
        h.Press(GIA_Melee);
        h.sm.Update();

        ASSERT_EQ(robot.hits.size(), 1u);
        const MsgDamage& blow = robot.hits[0];
        EXPECT_EQ(blow.type, (unsigned)DamageType_Blade);
        EXPECT_FLOAT_EQ(blow.fDamageValue, 100000.0f);
        EXPECT_EQ(blow.responseType, 5u);
        EXPECT_STREQ(blow.pAttackStateName, "JumpSlice");
        EXPECT_TRUE(blow.bAlwaysTakeDamage);
        EXPECT_EQ(blow.pSender, &h);
        EXPECT_EQ(blow.pOwner, &h);
        EXPECT_EQ(robot.events.back(), "DATActivated");
        EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpKill);
        EXPECT_EQ(h.m_mount.deathType, 5);
        EXPECT_FALSE(h.m_mount.hActor.IsValid());
        EXPECT_EQ(robot.RiderCount(), 0) << "the robot's riders are dropped";
        EXPECT_EQ(h.Playing(), h.Anim("Step5"));
        EXPECT_EQ(h.m_iMoveTypeOverride, set == 2 ? 16 : 3) << "the kill follows the three-legged robot";
        // The hero started at 100, so on set 2 the kill raises him by 220 to 320. On set 1 the
        // height does not change.
        EXPECT_FLOAT_EQ(h.body.GetPosition().y, set == 2 ? 320.0f : 100.0f);
        EXPECT_EQ(gunner.m_bBanterGunFlicked, set != 2);
        robot.pTrispindleMekkanAbility = nullptr;
    }
}

TEST_F(JumpToActorTest, TheStabRidesTheRobotAndADancePressMakesItDanceWithItsNeighbours) {
    // Set 0: the stab puts the hero in control.
    {
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, 0);
        MakeEnemyRobot(robot, h, teams);
        Land(h, &robot);
        // The landing has already sent a mount message without control. Clearing both lists lets
        // the checks below demand exactly what the stab adds, including the order of the two
        // events.
        robot.events.clear();
        robot.mounts.clear();
        h.Press(GIA_Melee);
        h.sm.Update();
        // The hero starts riding the robot from its group: it takes control.
        EXPECT_EQ(h.GetMount(), &robot);
        EXPECT_EQ(h.m_mount.refPoint, kMountGroup);
        ASSERT_EQ(robot.mounts.size(), 1u);
        EXPECT_EQ(robot.mounts[0].pRider, &h);
        EXPECT_EQ(robot.mounts[0].iAttachRefPtIndex, kMountGroup);
        EXPECT_TRUE(robot.mounts[0].m_bTakingControl);
        EXPECT_EQ(h.sm.iState, ACTORSTATE_DriverStart);
        EXPECT_EQ(robot.events, (std::vector<std::string>{"DATActivated", "JumpStab"}));
        EXPECT_EQ(h.brain.pressed, 0u);
    }
    // The dance: only a bought dance; it spreads to the robots within 1500.
    for (bool bought : {false, true}) {
        SCOPED_TRACE(bought);
        World world;
        world.propRegistry.Init();
        DanceListener near, far;
        // At 1000 and 2000 from the origin, the listeners stand on either side of the 1500 limit,
        // so one must hear the broadcast and the other must not.
        near.m.SetTranslation(QVVector3(1000, 0, 0));
        far.m.SetTranslation(QVVector3(0, 0, 2000));
        // The broadcast reaches its listeners through the world's list, so both have to be
        // registered before the press.
        for (DanceListener* l : {&near, &far}) world.BroadcastListAdd(l, 16);
        JumpingHero h;
        // The hero and the robot both carry the dance ability in both passes, which leaves the
        // purchase as the only thing that differs.
        h.tmpl.defaultAbilities2 = AA2_Dance;
        JumpTargetActor robot(AA_Biped, AA2_Dance);
        DanceAbility dance;
        robot.pDanceAbility = &dance;
        // The hero is player 1, in slot 0.
        PlayerManager players;
        // The actor is put into the slot before the record is fetched, so that the hero and the
        // record for slot 0 refer to each other.
        TestPlayers_SetActor(0, &h);
        h.pPlayerInfo = players.GetPlayerBySlot(0);
        g_SaveGameData.boughtData.dancesBought = bought ? 1u << 0 : 0u;
        MakeEnemyRobot(robot, h, teams);
        Land(h, &robot);
        h.Press(GIA_Dance);
        h.sm.Update();
        // With the dance bought, the robot starts dancing and the hero comes off it. Without it
        // the press changes nothing and he remains in the landing.
        EXPECT_EQ(h.sm.iState, bought ? ACTORSTATE_FallFromActorLand : ACTORSTATE_JumpToActorLand);
        EXPECT_EQ(robot.sm.iState, bought ? ACTORSTATE_Dance : ACTORSTATE_Idle);
        EXPECT_EQ(dance.m_discoMode, bought ? 0 : -1);
        // The listener receives the hero's player slot, 0; -1 means that no broadcast was heard.
        EXPECT_EQ(near.slot, bought ? 0 : -1);
        EXPECT_EQ(far.slot, -1) << "beyond 1500";
        EXPECT_EQ(h.m_mount.hActor.IsValid(), !bought);
        robot.pDanceAbility = nullptr;
        // Empties the player slots while the hero still exists, so that no slot is left naming a
        // destroyed actor in the next pass.
        TestPlayers_Reset();
    }
}

// The kill's animation comes from the hero's step-up set; a set the type does
// not list counts as empty and the kill moves on at once.
TEST_F(JumpToActorTest, TheKillPlaysItsStepUpAnimationAndAnUnlistedSetMovesOnAtOnce) {
    struct Case {
        const char* what;
        // The death type is an index into the listed step-ups, so it needs a list longer than
        // itself. Type 3 plays Step3 from a list of 4 (0 to 3), but finds nothing in a list of 3
        // (0 to 2).
        int set, listed, deathType;
        bool onFloor;
        const char* playing;  // null: nothing played, the kill ends at once
        int next;
    } const cases[] = {
        {"a stomp", 1, 4, 3, true, "Step3", ACTORSTATE_FallFromActorLand},
        {"a stomp with a short list", 1, 3, 3, true, nullptr, ACTORSTATE_FallFromActorLand},
        {"an unlisted set", 2, 0, 4, true, nullptr, ACTORSTATE_FallFromActorLand},
        {"a set beyond the table", 7, 0, 3, true, nullptr, ACTORSTATE_FallFromActorLand},
        {"a slice on the ground", 1, 6, 5, true, "Step5", ACTORSTATE_Idle},
        {"a slice in the air", 1, 6, 5, false, "Step5", ACTORSTATE_Fall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        if (c.listed) h.StepUpList(c.set, c.listed);
        else h.StepUpList(0, 6);  // another set is listed
        // Written by hand because this test enters the kill directly. In play the landing stores
        // the set and the melee press stores the death type.
        h.m_mount.stepupAnimSet = (unsigned short)c.set;
        h.m_mount.deathType = (unsigned short)c.deathType;
        h.Enter(ACTORSTATE_JumpKill);
        // Takes the hero off the floor after the kill has begun, so both slice rows start alike
        // and differ only in how they end: idle on the ground, falling in the air.
        if (!c.onFloor) h.body.flags = 0;
        // When no step-up is found, the animation that was playing before stays on.
        EXPECT_EQ(h.Playing(), c.playing ? h.Anim(c.playing) : h.Anim("Idle"));
        if (c.playing) {
            h.sm.Update();
            EXPECT_EQ(h.sm.iState, ACTORSTATE_JumpKill) << "while the kill plays";
            h.FinishAnim();
        }
        // For a row with an animation this is the update after it has finished. For the others it
        // is the first update, which must already leave the kill.
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, c.next);
    }
}

TEST_F(JumpToActorTest, TheDropOffTheActorTakesTheBigDismountAfterTheBigStepUps) {
    struct Case {
        const char* what;
        const char* playing;
        const char* spline;
        // Picks the animation within the big dismount: step-up 3 gives 0 and step-up 4 gives 1.
        // The plain fall uses 0.
        unsigned int index;
    } const cases[] = {
        {"after a landing", "JumpLand", "FallFromActorLandSpline", 0},
        {"after step-up 3", "Step3", "BigDismountSpline", 0},
        {"after step-up 4", "Step4", "BigDismountSpline", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        h.StepUpList(1, 6);
        // The hero must hold the set that was listed, or Step3 and Step4 would not be recognised
        // as belonging to it.
        h.m_mount.stepupAnimSet = 1;
        // Set beforehand so that the check after entering shows the drop clearing it.
        h.bLaunch = true;
        // Must come before the state is entered, because the drop chooses its spline from the
        // animation playing at that moment.
        GroundPlay(&h, h.Anim(c.playing), 1.0f, 0.0f);
        h.Enter(ACTORSTATE_FallFromActorLand);
        EXPECT_EQ(h.sj.pCurSpline, h.splines.GetSpline(c.spline));
        EXPECT_EQ(h.sj.animIndex, c.index);
        EXPECT_FALSE(h.bLaunch);
        h.sj.fSplineTime = 1.0f;
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, ACTORSTATE_Idle);
    }
}

// The landing animation: on the rolling robot its own (and it does not flinch);
// onto an enemy the attack landing that matches the jump; onto an ally the plain one.
TEST_F(JumpToActorTest, TheLandingAnimationMatchesTheJumpAndTheTarget) {
    // Neighbouring rows differ in one input where they can. The two ground jumps at an enemy
    // differ in facing, and the two backward attack jumps differ in the hero's ability, without
    // which the plain landing is used.
    struct Case {
        const char* what;
        bool enemy, rolling, attackJumper, facesAway;
        const char* flying;   // the animation playing in flight
        const char* landing;
        bool flinches;
    } const cases[] = {
        {"on the rolling robot", true, true, false, false, "Jump", "RQJumpLand", false},
        {"from the ground, face to face", true, false, false, false, "FromGround", "AttackJump180Land", true},
        {"from the ground, from behind", true, false, false, true, "FromGround", "AttackJumpLand", true},
        {"an attack jump backwards", true, false, true, false, "AttackJumpBack", "AttackJumpBackLand", true},
        {"an attack jump without the ability", true, false, false, false, "AttackJumpBack", "JumpLand", true},
        {"onto an ally from the ground", false, false, false, false, "FromGround", "JumpLand", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JumpingHero h;
        if (c.attackJumper) h.tmpl.defaultAbilities2 = AA2_AttackJump;
        JumpTargetActor target(c.rolling ? AA_BastionMekkan : AA_Biped, 0);
        PlayerInfo targetPlayer{1};
        if (c.enemy) MakeEnemyRobot(target, h, teams);
        else target.pPlayerInfo = &targetPlayer;
        // The hero faces -z; the target faces +z (toward it) unless it faces away.
        if (!c.facesAway) target.m.SetRotationYaw(3.14159265f);
        // Has to play before Land, since the landing reads which animation the flight was using.
        GroundPlay(&h, h.Anim(c.flying), 1.0f, 0.0f);
        Land(h, &target);
        ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToActorLand);
        EXPECT_EQ(h.Playing(), h.Anim(c.landing));
        // Compares two truth values, so a flinch that should not happen fails just as a missing
        // one does.
        EXPECT_EQ(target.Playing() == target.Anim("FlinchDown"), c.flinches);
    }
}

// A mount that dies or leaves the working chunk drops the hero.
TEST_F(JumpToActorTest, TheHeroFallsOffAMountThatDiesOrIsDisabled) {
    for (bool dies : {true, false}) {
        SCOPED_TRACE(dies ? "dies" : "disabled");
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, 0);
        robot.SeatPassenger();
        MakeEnemyRobot(robot, h, teams);
        Land(h, &robot);
        // One ordinary update first, to show that the healthy mount keeps the hero on and that the
        // fall below comes from the change made next.
        h.sm.Update();
        ASSERT_EQ(h.sm.iState, ACTORSTATE_JumpToActorLand);
        if (dies) robot.m_health = 0.0f;
        else robot.groupMask |= QVPROP_DISABLED;
        h.sm.Update();
        EXPECT_EQ(h.sm.iState, ACTORSTATE_FallFromActorLand);
        EXPECT_FALSE(h.m_mount.hActor.IsValid());
        EXPECT_EQ(robot.RiderCount(), 0) << "the robot's riders are dropped";
        // A dead mount no longer counts as the target: its point is not freed.
        ASSERT_EQ(robot.reserves.size(), dies ? 0u : 1u);
        if (!dies) {
            EXPECT_FALSE(robot.reserves.back().bReserve);
        }
        // Takes the disabled bit off again before the robot is destroyed; in the pass where it
        // died this changes nothing.
        robot.groupMask &= ~QVPROP_DISABLED;
    }
}

TEST_F(JumpToActorTest, AJumpOnToTheNextMountLeavesOnlyTheMountBehind) {
    // The next jump's set-up either names the next mount itself (the hover
    // tank's hatch) or leaves the mount to the landing (a robot's head).
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "the set-up named the next mount" : "the mount is left to the landing");
        JumpingHero h;
        JumpTargetActor robot(AA_Biped, 0), next(AA_Biped, 0);
        robot.SeatPassenger();
        next.SeatPassenger();
        MakeEnemyRobot(robot, h, teams);
        Land(h, &robot);
        ASSERT_EQ(h.GetMount(), &robot);
        if (named) h.m_mount.hActor = &next;

        // Called directly, without a jump request, so the checks see the effect of this step
        // alone.
        h.JumpDismountToNextActor(&robot, kMountGroup, false);
        EXPECT_EQ(robot.RiderCount(), 0) << "the robot left behind drops its riders";
        EXPECT_EQ(next.RiderCount(), 1) << "the next mount keeps its own";
        // A mount already named must survive the dismount. Otherwise the field is emptied, so that
        // the robot left behind no longer counts as the mount.
        EXPECT_EQ(h.GetMount(), named ? &next : nullptr);
        ASSERT_FALSE(robot.reserves.empty());
        EXPECT_FALSE(robot.reserves.back().bReserve) << "the robot's jump target is freed";
    }
}
