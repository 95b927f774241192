// The flee state's handling of the brain's requests, and the cheat move's
// flight: its speeds, its climbing inputs and the scripts' switch.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Actors/States/ActorStatesAlert.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/GameUser/GameInput.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/input/QVInput.h"
#include "support/TestInputHosts.h"
#include "support/game/StateTestActor.h"

namespace alertstates {

struct AlertActor : public StateTestActor {
    AlertActor() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Flee", 20, {}, 1}, {"Fall", 20, {}, 1}}) {
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pFlee = anims.Find("Flee");
        desc.anims.pFall = anims.Find("Fall");
    }
};

// A player's controller on remote 0, its buttons pressed by a host script.
class CheatMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestInputHosts_Start();
        input.device = QVIDEV_Joy0;
        player.pInput = &input;
        a.pPlayerBrain = &player;
    }
    void TearDown() override {
        a.pPlayerBrain = nullptr;
        player.pInput = nullptr;
        TestInputHosts_Stop();
    }
    // Holds the named remote buttons from the first frame on.
    void Hold(const std::string& buttons) {
        std::string script = "1 0 connect\n";
        if (!buttons.empty()) script += "1 0 press " + buttons + "\n";
        std::string error;
        ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;
        for (int f = 0; f < 2; f++) QVInput_Update();
    }
    GameInput input;
    PlayerBrain player;
    AlertActor a;
};

}  // namespace alertstates

using namespace alertstates;

TEST(ActorFleeState, RepeatedFleeRequestIsClearedThenIdles) {
    AlertActor a;  // without the flee ability: the checks do not take the request
    a.Enter(ACTORSTATE_Flee);
    EXPECT_EQ(a.Playing(), a.anims.Find("Flee"));
    a.requestedState = ACTORSTATE_Flee;
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Flee);
    EXPECT_EQ(a.requestedState, -1);
    a.sm.Update();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);

    AlertActor b;
    b.Enter(ACTORSTATE_Flee);
    b.requestedState = ACTORSTATE_Alert;
    b.sm.Update();
    EXPECT_EQ(b.sm.iState, ACTORSTATE_Alert) << "another request is taken";
}

TEST_F(CheatMoveTest, FliesAtItsSpeedsWithoutCollision) {
    struct Case {
        const char* buttons;
        float stick;
        QVVector3 step;  // one 0.05 s frame, stick straight ahead (-z)
    } const cases[] = {
        {"", 1.0f, QVVector3(0, 0, -50)},       // 1000 u/s at full stick
        {"", 0.5f, QVVector3(0, 0, -25)},
        {"Up", 0.0f, QVVector3(0, 75, 0)},      // 1500 u/s up
        {"Down", 0.0f, QVVector3(0, -75, 0)},
        {"Up", 1.0f, QVVector3(0, 75, -50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buttons) + " stick " + std::to_string(c.stick));
        WPADHostReset();
        Hold(c.buttons);
        a.body.Teleport(QVVector3(10, 20, 30), 0x1ff);
        a.Enter(ACTORSTATE_CheatMove);
        a.brain.magnitude = c.stick;
        a.sm.Update();
        const QVVector3 moved = a.body.GetPosition() - QVVector3(10, 20, 30);
        EXPECT_NEAR(moved.x, c.step.x, 1e-3f);
        EXPECT_NEAR(moved.y, c.step.y, 1e-3f);
        EXPECT_NEAR(moved.z, c.step.z, 1e-3f);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_CheatMove) << "the state never ends by itself";
    }
}

TEST(ActorCheatMove, SpeedUpInputAbove09MultipliesByTen) {
    const struct {
        float input, scale;
    } cases[] = {{0.0f, 1.0f}, {0.9f, 1.0f}, {0.91f, 10.0f}, {1.0f, 10.0f}};
    for (const auto& c : cases) EXPECT_EQ(CheatMoveSpeedScale(c.input), c.scale) << c.input;
}

TEST(ActorCheatMove, ScriptsSwitchItOnAndBackToTheFallback) {
    AlertActor a;
    a.Enter(ACTORSTATE_Idle);
    a.EnableCheatMove();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_CheatMove);
    EXPECT_EQ(a.Playing(), a.anims.Find("Fall"));
    a.brain.magnitude = 0.0f;
    a.sm.Update();  // no player brain: no climbing, and a still stick stays put
    EXPECT_NEAR(a.body.GetPosition().y, 0.0f, 1e-4f);
    a.DisableCheatMove();
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Idle);
}
