/*
 * Checks how PlayerBrain turns action values into button answers, a move direction and a facing.
 * Most tests write straight into the action states of the brain's input mapper and then query the
 * brain or call Update, so they need no device; the controller tests also bind devices and drive a
 * scripted remote. The mapper exists between Init and Deinit, so a test that calls Deinit calls
 * Init again before going on. Camera, scroll direction, mappings and settings are globals, which
 * the fixtures save and put back.
 */
#include "game/Entities/Brains/PlayerBrain.h"

#include <gtest/gtest.h>

#include <string>

#include "game/Camera/Camera.h"
#include "game/Camera/ViewInfo.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/SaveGameData.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestInputHosts.h"
#include "support/game/TestActor.h"
#include "support/game/TestPlayers.h"

namespace {

class PlayerBrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCamera = gGlobalCameraMatrix;
        savedUp = gb.vGlydScrollUpDirection;
        gb.vGlydScrollUpDirection = QVVector3(0.0f, 1.0f, 0.0f);
        gGlobalCameraMatrix.SetIdentity();
        // The brain gets no actor, so tests that need one bind it themselves with Deinit and a new
        // Init.
        brain.Init(nullptr);
    }
    void TearDown() override {
        brain.Deinit();
        gGlobalCameraMatrix = savedCamera;
        gb.vGlydScrollUpDirection = savedUp;
    }
    // Reads through pInput, so it may be called only while the brain is initialised.
    ActionState& Action(GameInputAction a) { return brain.pInput->m_pActionStates[a]; }
    // A press edge this frame, queued as the mapper queues it.
    void Press(GameInputAction a) { Action(a) = ActionState{0.0f, 1.0f, 0.3f, false}; }
    // Sets the current values and leaves the previous ones and the press queue alone. Positive
    // vert is forward and positive horiz is right.
    void Stick(float vert, float horiz) {
        Action(GIA_MoveVert).m_fCurrState = vert;
        Action(GIA_MoveHoriz).m_fCurrState = horiz;
    }
    void Camera(QVVector3 x, QVVector3 y, QVVector3 z) {
        gGlobalCameraMatrix.SetIdentity();
        gGlobalCameraMatrix.XAxis3() = x;
        gGlobalCameraMatrix.YAxis3() = y;
        gGlobalCameraMatrix.ZAxis3() = z;
    }

    PlayerBrain brain;
    Matrix savedCamera;
    QVVector3 savedUp;
};

// The tolerance allows for rounding when directions are normalised.
void ExpectNear(const QVVector3& got, const QVVector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(PlayerBrainTest, FilterHoldsBackAMovingStickAndStretchesTheLiveRange) {
    struct Step {
        float raw;
        bool filter;
        float magnitude;
        bool heldBack;
    };
    struct Case {
        const char* name;
        float settled;  // the raw reading of the frames before, unfiltered
        Step steps[3];
        int count;
    } const cases[] = {
        {"without the filter the raw value passes", 0.5f, {{0.1f, false, 0.1f, false}}, 1},
        {"a push from 0.5 to full is held back one frame, then reads 1",
         0.5f, {{1.0f, true, 0.5f, true}, {1.0f, true, 1.0f, false}}, 2},
        {"a release from 0.5 to 0.1 is held back until it has been still for two frames",
         0.5f, {{0.1f, true, 0.5f, true}, {0.1f, true, 0.5f, true}, {0.1f, true, 0.0f, false}}, 3},
        {"a settled reading between the dead zones is stretched to 0.02..1",
         0.5f, {{0.5f, true, 0.98f * 0.3f / 0.78f + 0.02f, false}}, 1},
        {"at the upper dead zone", 0.98f, {{0.98f, true, 1.0f, false}}, 1},
        {"just past the lower dead zone", 0.21f, {{0.21f, true, 0.98f * 0.01f / 0.78f + 0.02f, false}}, 1},
        {"a small reading after a larger one keeps the magnitude until it was small before too",
         0.23f, {{0.19f, true, 0.23f, false}, {0.19f, true, 0.0f, false}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter compares a reading with those of earlier frames, so the history of the
        // previous case is wiped. The two unfiltered calls then fill it with the settled value.
        brain.ClearInput();
        brain.FilterMoveMagnitude(c.settled, false);
        brain.FilterMoveMagnitude(c.settled, false);
        for (int i = 0; i < c.count; i++) {
            const Step& s = c.steps[i];
            EXPECT_EQ(brain.FilterMoveMagnitude(s.raw, s.filter), s.heldBack) << "step " << i;
            EXPECT_NEAR(brain.fMoveMagnitude, s.magnitude, 1e-5f) << "step " << i;
        }
    }
}

TEST_F(PlayerBrainTest, LockedInputAnswersOnlyInteractAndPause) {
    Press(GIA_Jump);
    Press(GIA_Pause);
    Press(GIA_Interact);
    // Previous value 1 and current value 0 make the release edge that is checked below.
    Action(GIA_Melee) = ActionState{1.0f, 0.0f, 0.1f, false};  // released this frame, its press still queued
    // Set directly, because LockControls(true) would also clear the values just pressed and leave
    // nothing for the lock to hide.
    brain.m_bLockInput = true;
    EXPECT_FALSE(brain.Pressed(GIA_Jump));
    EXPECT_FALSE(brain.PeekPressed(GIA_Jump));
    EXPECT_FALSE(brain.Held(GIA_Jump));
    EXPECT_EQ(brain.GetState(GIA_Jump), 0.0f);
    EXPECT_FALSE(brain.PopPressed(GIA_Jump));
    EXPECT_TRUE(brain.Pressed(GIA_Pause));
    EXPECT_TRUE(brain.Pressed(GIA_Interact));
    EXPECT_EQ(brain.GetState(GIA_Interact), 1.0f);
    EXPECT_TRUE(brain.Released(GIA_Melee)) << "releases are never gated";
    EXPECT_EQ(brain.GetPrevState(GIA_Melee), 1.0f) << "nor previous values";

    EXPECT_TRUE(brain.PopPressed(GIA_Pause));
    // Lifted so that the next answer shows the state of the queue and not the effect of the lock.
    brain.m_bLockInput = false;
    // Peeking looks at the queue of presses, while Pressed compares the current value with the
    // previous one. That is why the two disagree here.
    EXPECT_FALSE(brain.PeekPressed(GIA_Jump)) << "popping one press drops every queued press";
    EXPECT_TRUE(brain.Pressed(GIA_Jump)) << "the values stay";

    // Interact gets through the lock, so a false answer for it below must come from the cleared
    // values.
    brain.LockControls(true);
    EXPECT_EQ(Action(GIA_Interact).m_fCurrState, 0.0f) << "locking drops what is held";
    EXPECT_FALSE(brain.Pressed(GIA_Interact));
}

TEST_F(PlayerBrainTest, PoppingAJumpDropsAQueuedAttack) {
    Press(GIA_Jump);
    Press(GIA_Melee);
    EXPECT_TRUE(brain.PeekPressed(GIA_Melee));
    EXPECT_TRUE(brain.PopPressed(GIA_Jump));
    // Both presses came in the same frame, yet just one of them can be taken: popping the jump
    // empties the queue for the melee too.
    EXPECT_FALSE(brain.PopPressed(GIA_Melee));
    EXPECT_FALSE(brain.PopPressed(GIA_Jump)) << "once per press";
}

TEST_F(PlayerBrainTest, WithoutItsMapperEveryQueryIsEmpty) {
    // The values are set up so that a brain with its mapper would answer yes, which makes the
    // empty answers below meaningful.
    Press(GIA_Jump);
    Action(GIA_Melee) = ActionState{1.0f, 0.0f, -1.0f, false};
    // Shooting counts as holding the primary fire, so it is switched off here to keep it from
    // answering for the missing mapper.
    brain.m_isShooting = false;
    brain.Deinit();
    EXPECT_EQ(brain.pInput, nullptr);
    EXPECT_FALSE(brain.Pressed(GIA_Jump));
    EXPECT_FALSE(brain.PeekPressed(GIA_Jump));
    EXPECT_FALSE(brain.PopPressed(GIA_Jump));
    EXPECT_FALSE(brain.Released(GIA_Melee));
    EXPECT_FALSE(brain.Held(GIA_FirePrimary));
    EXPECT_EQ(brain.GetState(GIA_Jump), 0.0f);
    EXPECT_EQ(brain.GetPrevState(GIA_Melee), 0.0f);
    brain.ClearInput();
    brain.Update();  // a stick it cannot read is centred
    EXPECT_EQ(brain.GetMoveMagnitude(), 0.0f);
    brain.Init(nullptr);  // for TearDown
}

TEST_F(PlayerBrainTest, StickMovesRelativeToTheCamera) {
    const QVVector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    const float h = 0.70710678f;
    // Each case gives the camera's axes, the up direction and the stick, then the expected move.
    // The camera's z axis is flattened against up: pitched 45 degrees, (0, h, h) loses its y part
    // and becomes (0, 0, 1). When z runs along up nothing is left, and the y axis serves as
    // forward. A stick of 0.3 and 0.4 has length 0.5 and direction (0.8, 0, 0.6); one of 1 and 1
    // has length 1.41, cut to 1.
    struct Case {
        const char* name;
        QVVector3 x, y, z;
        QVVector3 up;  // the scroll camera's up
        float vert, horiz;
        QVVector3 move;
        float magnitude;
    } const cases[] = {
        {"a level camera: forward is its z axis", X, Y, Z, Y, 1, 0, Z, 1},
        {"a camera turned a quarter: right is its x axis", -Z, Y, X, Y, 0, 1, -Z, 1},
        {"a camera pitched 45 degrees, flattened", X, QVVector3(0, h, -h), QVVector3(0, h, h), Y, 1, 0, Z, 1},
        {"a camera looking straight down: forward is its y axis", X, -Z, Y, Y, 1, 0, -Z, 1},
        {"a top-down scrolling section moves in the x-y plane", X, Y, Z, Z, 1, 0, Y, 1},
        {"part deflection gives its length", X, Y, Z, Y, 0.3f, 0.4f, QVVector3(0.8f, 0, 0.6f), 0.5f},
        {"a diagonal beyond the rim reads full", X, Y, Z, Y, 1, 1, QVVector3(h, 0, h), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera(c.x, c.y, c.z);
        gb.vGlydScrollUpDirection = c.up;
        Stick(c.vert, c.horiz);
        brain.Update();
        ExpectNear(brain.GetMoveDirection(), c.move);
        EXPECT_NEAR(brain.GetMoveMagnitude(), c.magnitude, 1e-4f);
        ExpectNear(brain.GetFaceDirection(), c.move);  // no aim: the face follows the move
    }

    Stick(0, 0);
    brain.Update();
    EXPECT_EQ(brain.GetMoveMagnitude(), 0.0f);
    // The last case moved along (h, 0, h), so the old direction is not kept. With no actor bound,
    // the facing is (0, 0, -1).
    ExpectNear(brain.GetMoveDirection(), QVVector3(0, 0, -1));  // the actor's facing

    gb.vGlydScrollUpDirection = Y;
    Stick(1, 0);
    brain.Disable();
    brain.Update();
    EXPECT_EQ(brain.GetMoveMagnitude(), 0.0f) << "a disabled controller's stick reads centred";
    EXPECT_TRUE(brain.IsEnabled()) << "the brain itself stays enabled";
    brain.Enable();
    brain.Update();
    EXPECT_EQ(brain.GetMoveMagnitude(), 1.0f);
    // Takes effect without another Update: the stored magnitude is still 1, as
    // GetMoveMagnitude_Disabled shows, and GetMoveMagnitude hides it.
    brain.bStickInputEnabled = false;
    EXPECT_EQ(brain.GetMoveMagnitude(), 0.0f);
    EXPECT_EQ(brain.GetMoveMagnitude_Disabled(), 1.0f);
}

TEST_F(PlayerBrainTest, UpdatePointsItsActorAtTheFirstPredefinedView) {
    TestActor actor;
    brain.Deinit();
    brain.Init(&actor);
    // Any entry but the first would do, so that the change made by Update can be seen.
    actor.pView = &preDefinedView[11];
    brain.Update();
    EXPECT_EQ(actor.pView, &preDefinedView[0]);
}

TEST_F(PlayerBrainTest, AimSetsTheFaceAndCountsAsShooting) {
    Stick(1, 0);  // moving along z
    // The two values add up to 0, which would catch a check on their sum. As a direction they
    // normalise to (h, 0, -h): x goes to world x and y to world z under the level camera.
    Action(GIA_RightXDir).m_fCurrState = 0.5f;
    Action(GIA_RightYDir).m_fCurrState = -0.5f;
    brain.Update();
    EXPECT_TRUE(brain.m_isShooting) << "either axis off centre, even when they cancel out";
    const float h = 0.70710678f;
    ExpectNear(brain.GetFaceDirection(), QVVector3(h, 0, -h));
    ExpectNear(brain.GetMoveDirection(), QVVector3(0, 0, 1));
    EXPECT_TRUE(brain.Held(GIA_FirePrimary)) << "aiming holds the primary fire";
    EXPECT_EQ(brain.GetAttackType(), 2);

    Action(GIA_RightXDir).m_fCurrState = 0.0f;
    Action(GIA_RightYDir).m_fCurrState = 0.0f;
    brain.Update();
    EXPECT_FALSE(brain.m_isShooting);
    EXPECT_EQ(brain.GetAttackType(), 0);
    // With the aim centred, the face returns to the move direction, since the stick is still
    // forward.
    ExpectNear(brain.GetFaceDirection(), QVVector3(0, 0, 1));

    // Length 5, so it normalises to (0.6, 0, 0.8). Move and face are both overwritten.
    brain.SetAbsoluteDirection(QVVector3(3, 0, 4));
    ExpectNear(brain.GetMoveDirection(), QVVector3(0.6f, 0, 0.8f));
    ExpectNear(brain.GetFaceDirection(), QVVector3(0.6f, 0, 0.8f));
}

class PlayerBrainControllerTest : public PlayerBrainTest {
protected:
    void SetUp() override {
        TestInputHosts_Start();
        savedMappings = GameInput::mappings;
        savedCount = GameInput::numMappings;
        savedActive = GameInput::activeDevices;
        savedSettings = g_SaveGameData.settings;
        // Four separate copies, so that each index from 0 to 3 the brain may choose is a valid
        // entry.
        for (Mapping& m : loaded) m = GameInput::defaultMapping;
        GameInput::mappings = loaded;
        GameInput::numMappings = 4;
        GameInput::activeDevices = 0;
        // Comes last because it initialises the brain, which should find the input hosts and the
        // test's mappings in place.
        PlayerBrainTest::SetUp();
    }
    void TearDown() override {
        // The brain goes first: its Deinit clears its bit in activeDevices, which would otherwise
        // change the restored value.
        PlayerBrainTest::TearDown();
        GameInput::mappings = savedMappings;
        GameInput::numMappings = savedCount;
        GameInput::activeDevices = savedActive;
        g_SaveGameData.settings = savedSettings;
        TestInputHosts_Stop();
    }

    Mapping loaded[4];
    Mapping* savedMappings;
    int savedCount;
    unsigned int savedActive;
    PlayerSettings savedSettings;
};

TEST_F(PlayerBrainControllerTest, ControllerBindsDeviceMappingAndDetectors) {
    g_SaveGameData.settings.bWiiBlaster[0] = false;
    g_SaveGameData.settings.bWiiBlaster[1] = true;
    TestActor hero, trooper;
    hero.eActorType = AT_Vardan;
    struct Case {
        Actor* actor;
        int controller;
        int mapping;
    } const cases[] = {{&hero, 0, 0}, {&hero, 1, 2}, {&trooper, 0, 1}, {&trooper, 1, 3}};
    // The expected index is 0 for the hero or 1 for another actor, plus 2 on the controller whose
    // bWiiBlaster setting is on. The trooper on controller 1 thus gets 1 + 2 = 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.controller) + (c.actor == &hero ? " hero" : " trooper"));
        brain.Deinit();
        brain.Init(c.actor);
        EXPECT_EQ(brain.m_Controller, -1);
        brain.SetController(c.controller);
        EXPECT_EQ(brain.m_Controller, c.controller);
        EXPECT_EQ(brain.pInput->device, (QVInputDevices)c.controller);
        EXPECT_EQ(brain.pInput->currMappingIdx, c.mapping);
        EXPECT_EQ(brain.pInput->pWiiMoteController, &brain.wiiMoteController);
        EXPECT_EQ(brain.pInput->pNunChuckController, &brain.nunChuckController);
        EXPECT_EQ(brain.wiiMoteController.controller, (QVInputDevices)c.controller);
        EXPECT_EQ(brain.nunChuckController.controllerType, Controller_NunChuck);
        EXPECT_EQ(brain.nunChuckController.pInput, brain.pInput);
    }

    // The last case left the brain on controller 1, so its device is bit 1.
    const unsigned int bit = 1u << 1;
    brain.EnableController(true);
    EXPECT_EQ(GameInput::activeDevices & bit, bit);
    brain.Disable();
    EXPECT_EQ(GameInput::activeDevices & bit, 0u);
    EXPECT_FALSE(brain.pInput->m_bEnabled);
    brain.Enable();
    EXPECT_TRUE(brain.pInput->m_bEnabled);
    EXPECT_EQ(GameInput::activeDevices & bit, bit);
    brain.Deinit();
    EXPECT_EQ(GameInput::activeDevices & bit, 0u) << "a brain that goes leaves its device inactive";
    EXPECT_EQ(brain.pInput, nullptr);
    brain.Init(nullptr);
}

TEST_F(PlayerBrainControllerTest, RightStickIsThePointerOfAConnectedRemote) {
    std::string error;
    ASSERT_TRUE(WPADHostLoadScript("1 0 connect\n1 0 pointer 0.5 -0.5\n", &error)) << error;
    brain.SetController(1);
    // Values no pointer would give, so that a failed read can be seen to leave them alone.
    QVVector3 out(7, 7, 7);
    for (int i = 0; i < 25; i++) QVInput_Update();  // a silent remote counts as present for 20 frames
    EXPECT_FALSE(brain.GetRightStick(out)) << "remote 1 is not connected";
    EXPECT_EQ(out.x, 7.0f);

    brain.SetController(0);
    // The pointer is switched on before the updates that are to pick up its signal.
    QVInput_EnableDPD(QVIDEV_Joy0, true);
    for (int i = 0; i < 2; i++) QVInput_Update();
    ASSERT_TRUE(QVInput_HasDPDSignal(QVIDEV_Joy0));
    // Read repeatedly with no update between, so a read must not use up the signal. The script's
    // range of -1 to 1 is mapped to 0 to 1: (0.5 + 1) / 2 = 0.75 and (-0.5 + 1) / 2 = 0.25.
    for (int i = 0; i < 3; i++) EXPECT_TRUE(brain.GetRightStick(out));
    EXPECT_NEAR(out.x, 0.75f, 1e-5f);
    EXPECT_NEAR(out.y, 0.25f, 1e-5f);
}

TEST(PlayerBrainButtonTags, TextsShowTheButtonsOfPlayerOnesActiveBrain) {
    PlayerManager players;
    TestPlayers_Reset();
    Actor hero;
    PlayerBrain brain;
    brain.Init(&hero);
    hero.pPlayerBrain = &brain;
    static Mapping jumpOnA;
    jumpOnA = GameInput::defaultMapping;
    // Bit 12 of the button mask matches index 12 of the icon font, so the text for jump shows the
    // letter stored there.
    jumpOnA.button[GIA_Jump] = 1 << 12;
    brain.pInput->pCurrMapping = &jumpOnA;
    const char saved = GameInput::buttonIconFont[12];
    GameInput::buttonIconFont[12] = 'B';
    TestPlayers_SetActor(0, &hero);
    players.totalPlayers = 1;

    // The tag is replaced when slot 0 has an actor, its active brain is the player brain and a
    // player has joined. Here the second condition fails, and further down the third; the text
    // then stays unchanged.
    hero.pBrain = nullptr;  // the AI in control: no controller to show
    EXPECT_STREQ(GameInput::INPUT_GetParsedString("<btn=jump>!"), "<btn=jump>!");
    hero.pBrain = &brain;
    EXPECT_STREQ(GameInput::INPUT_GetParsedString("<btn=jump>!"), "<font=button_icons:0>B</font>!");
    players.totalPlayers = 0;
    EXPECT_STREQ(GameInput::INPUT_GetParsedString("<btn=jump>!"), "<btn=jump>!") << "no one has joined";

    GameInput::buttonIconFont[12] = saved;
    // The player slot and the actor hold pointers to locals of this test, so they are cleared
    // before those go out of scope.
    TestPlayers_SetActor(0, nullptr);
    hero.pBrain = nullptr;
    hero.pPlayerBrain = nullptr;
    brain.Deinit();
    TestPlayers_Reset();
}

}  // namespace
