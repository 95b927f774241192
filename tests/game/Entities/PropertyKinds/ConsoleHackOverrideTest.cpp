// The console hack's override: presses of the remote's 2 while the player
// hacks are counted over 4-second windows; a window with 12 or more bypasses
// the hack (the override screen, no win), fewer leave the game running.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/PropertyKinds/Property_ConsoleHack.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Messages/GameMessages.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "support/TestInputHosts.h"
#include "support/game/StateTestActor.h"

namespace consolehackoverride {
namespace {

class ConsoleHackOverrideTest : public EntityTest {
protected:
    PropertySystem* system = nullptr;
    GameMessageStrings* strings = nullptr;

    void SetUp() override {
        system = new PropertySystem;
        strings = new GameMessageStrings;
        EntityTest::SetUp();
        gUpdateTimeDelta = 1.0f / 60.0f;
        TestInputHosts_Start();
    }
    void TearDown() override {
        TestInputHosts_Stop();
        EntityTest::TearDown();
        delete strings;
        delete system;
    }
};

TEST_F(ConsoleHackOverrideTest, TwelvePressesOfTheRemotes2InOneWindowBypassTheHackElevenDoNot) {
    Load(R"([Console]
*PropertyReflect_ConsoleHack = ppProperty
{
    pName = ConsoleHack
    Ring
    {
        Segment
        {
            colour = SC_Green
        }
        Segment
        {
            colour = SC_Black
        }
        Segment
        {
            colour = SC_Black
        }
        Segment
        {
            colour = SC_Black
        }
    }
}
)");
    struct Case {
        int presses;
        bool bypassed;
    } const cases[] = {{12, true}, {11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.presses) + " presses");
        WPADHostReset();
        QVInput_DeinitModule();
        QVInput_InitModule();
        // One press of 2 every 10 frames from frame 20, all inside the first
        // 4-second window of the game.
        std::string script = "1 0 connect\n";
        for (int i = 0; i < c.presses; i++)
            script += std::to_string(20 + 10 * i) + " 0 press 2\n" + std::to_string(24 + 10 * i) + " 0 release 2\n";
        std::string error;
        ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;

        auto* hack = dynamic_cast<Property_ConsoleHack*>(Entity(Type("Console"))->FindProperty("ConsoleHack"));
        ASSERT_NE(hack, nullptr);
        ASSERT_NE(hack->m_pContainer, nullptr) << "initialised with its panel";
        StateTestActor player(AA_Biped, {{"Idle", 40, {}, 1}});
        PlayerBrain brain;
        brain.Init(&player);
        brain.SetController(0);
        player.pPlayerBrain = &brain;
        player.Enter(ACTORSTATE_Idle);

        hack->Activate(&player, nullptr, false);
        ASSERT_TRUE(hack->m_bActive);
        // 4 s and a little: the window closes after its 241st update.
        for (int frame = 0; frame < 250; frame++) {
            QVInput_Update();
            gUpdateTimeDelta = 1.0f / 60.0f;  // the input update steps the host's clock
            hack->Update();
        }
        EXPECT_EQ(hack->m_bActive, !c.bypassed);
        EXPECT_FALSE(hack->m_hasWonGame) << "an override is no win";
        EXPECT_EQ(hack->m_messageContainerIndex >= 0, c.bypassed) << "the override screen";
        EXPECT_EQ(hack->m_pContainer->m_enabled, !c.bypassed) << "the panel";
        brain.Deinit();
    }
}

}  // namespace
}  // namespace consolehackoverride
