// Traps built from inline records: the on/off cycle with a player standing in
// a box zone of the model, warnings sent to a property component, the
// script commands on a disabled trap, and disabling.
#include "game/Entities/LevelProps/TrapProp.h"

#include <cstring>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestPropertyBlock.h"

namespace trapprop {
namespace {

// A player that counts the damage messages it gets.
struct Victim : public TestActor {
    int hits = 0;
    // Nothing is passed on to the base class, so a hit is counted and has no other effect on the
    // player.
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Damage) hits++;
    }
};

// A model with a box zone 200 units wide round its origin.
void SpikesModel(GameEntityDescriptor* d) {
    d->pModel = TestModel_Add("spikes", {"body"}, {"metal"}, {"Zone 0 0 0 type 2 extent 200 200 200"});
}

// Two names here must match others: Zone is the reference point in the model, and Log is the name
// under which the tests put their counting property in the block. Cycle and Idle are instances
// that share the Spikes record.
const char* const kTraps =
    "[Spikes]\n"
    "fDamageToApply = 10\n"
    "pDamageRegionRefPointName = Zone\n"
    "Warning\n{\n    ModeStart = Off\n    fTimeStarting = 1\n    fTimeDuration = 0.5\n    PropertyName = Log\n}\n"
    "[Cycle]\npos = 1000 0 0\nfOnTime = 2\nfOffTime = 3\nStartMode = On\n"
    "[Idle]\nStartMode = Disabled\n";

class TrapPropTest : public EntityTest {
protected:
    PlayerManager players;
    Victim hero;
    // The hero stands wherever this matrix says, so a test moves him by writing to it between
    // updates.
    Matrix heroAt = Matrix::identity;
    static constexpr float kDt = 0.05f;

    void SetUp() override {
        EntityTest::SetUp();
        gUpdateTimeDelta = kDt;
        TestActor_StandAlone(&hero, &heroAt, nullptr, nullptr);
        TestPlayers_SetActor(0, &hero);
    }
    // The hero is taken out of the player slot first, as he is a member of the fixture and must
    // not stay reachable after it.
    void TearDown() override {
        TestPlayers_SetActor(0, nullptr);
        EntityTest::TearDown();
    }
    TrapPropDescriptor* type = nullptr;
    // The text is loaded and the type made on the first call only; later calls build further traps
    // on the same type. The model name copied in is the one SpikesModel registers.
    TrapProp* Trap(const char* instance) {
        if (!type) {
            Load(kTraps);
            type = Descriptor<TrapPropDescriptor, TrapProp>("Spikes", [](TrapPropDescriptor* d) { SpikesModel(d); });
            strcpy(type->modelName, "spikes");
        }
        return Prop<TrapProp>(type, instance);
    }
};

TEST_F(TrapPropTest, TheCycleHurtsAPlayerInTheZoneWhileOnAndWarnsBeforeTheOffPhaseEnds) {
    TrapProp* trap = Trap("Cycle");
    CountingProperty log;
    TestPropertyBlock block({{"Log", &log}});
    trap->pProperties = block.Get();
    heroAt.SetTranslation(QVVector3(1050.0f, 0.0f, 0.0f));  // inside the zone

    std::vector<std::pair<float, int>> warnings;  // time, message
    int hitsWhileOn = 0, hitsWhileOff = 0, onFrames = 0;
    for (int frame = 1; frame <= 120; frame++) {  // 6 s
        // Both totals are taken before Update, so the differences after it belong to this frame
        // alone.
        const int before = hero.hits;
        const size_t seen = log.ids.size();
        trap->Update();
        const float t = frame * kDt;
        // The property also hears other messages, such as the trap's own switching, so only the
        // two warnings are kept.
        for (size_t i = seen; i < log.ids.size(); i++)
            if (log.ids[i] == MSG_WarningOn || log.ids[i] == MSG_WarningOff) warnings.push_back({t, log.ids[i]});
        // The mode is read after Update, so a frame in which the trap switches counts for the mode
        // it switches to.
        if (trap->m_eCurrentMode == On) {
            onFrames++;
            hitsWhileOn += hero.hits - before;
        } else {
            hitsWhileOff += hero.hits - before;
        }
    }
    // On from the first frame for 2 s, off for 3 s, then on again.
    EXPECT_EQ(onFrames, 40 + 20 - 1);
    // Of 120 frames, 59 are on: 40 for the first two seconds and 19 after the off phase. The
    // switching frame does no damage, which leaves 58 hits.
    EXPECT_EQ(hitsWhileOn, onFrames - 1) << "hurt every frame it is on but the one that switches it back on";
    EXPECT_EQ(hitsWhileOff, 0);
    ASSERT_EQ(warnings.size(), 3u);
    // The off phase ends at 2 + 3 = 5 s and the warning starts fTimeStarting = 1 s before that, at
    // 4 s. It ends fTimeDuration = 0.5 s later, at 4.5 s. Two frames of slack, 0.1 s, cover the
    // rounding to whole frames.
    EXPECT_NEAR(warnings[0].first, 4.0f, 2 * kDt + 1e-3f);
    EXPECT_EQ(warnings[0].second, MSG_WarningOn);
    EXPECT_NEAR(warnings[1].first, 4.5f, 2 * kDt + 1e-3f);
    EXPECT_EQ(warnings[1].second, MSG_WarningOff);
    EXPECT_NEAR(warnings[2].first, 5.0f, 2 * kDt + 1e-3f) << "and again at the phase switch";
    EXPECT_EQ(warnings[2].second, MSG_WarningOff);

    // He is now 300 from the trap's centre instead of 50. The mode is checked to be On still, so
    // the lack of a hit comes from his place and not from the cycle.
    heroAt.SetTranslation(QVVector3(1300.0f, 0.0f, 0.0f));  // beside the zone
    const int before = hero.hits;
    trap->Update();
    EXPECT_EQ(trap->m_eCurrentMode, On);
    EXPECT_EQ(hero.hits, before);
    // The block is local to the test and is gone before the fixture tears the trap down, so the
    // trap must not keep a pointer into it.
    trap->pProperties = nullptr;
}

TEST_F(TrapPropTest, ScriptCommandsOnADisabledTrap) {
    struct Case {
        const char* what;
        bool start;
        float on, off;
        int mode;
    } const cases[] = {
        {"EnableTrap with endless times keeps it disabled", false, -1.0f, -1.0f, Disabled},
        {"EnableTrap with times starts it off", false, 2.0f, 3.0f, Off},
        {"StartTrap starts it off", true, 2.0f, 3.0f, Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrapProp* trap = Trap("Idle");
        trap->Update();
        ASSERT_EQ(trap->m_eCurrentMode, Disabled);
        // Both commands take the on time, the off time and a third value, left at -1 here. The
        // mode is checked straight after the call, with no Update between.
        c.start ? trap->StartTrap(c.on, c.off, -1.0f) : trap->EnableTrap(c.on, c.off, -1.0f);
        EXPECT_EQ(trap->m_eCurrentMode, c.mode);
        if (c.mode == Off) {
            EXPECT_FLOAT_EQ(trap->m_fOffTime, c.off);
        }
    }
}

TEST_F(TrapPropTest, DisableStopsTheTrapAndGoesNoFurther) {
    TrapProp* trap = Trap("Cycle");
    CountingProperty log;
    TestPropertyBlock block({{"Log", &log}});
    trap->pProperties = block.Get();
    trap->Update();
    ASSERT_EQ(trap->m_eCurrentMode, On);
    // Drops whatever the first Update sent, so that the log holds only what the disable message
    // causes.
    log.ids.clear();
    QVMessage disable{MSG_Disable, nullptr};
    trap->Message(&disable);
    EXPECT_EQ(trap->m_eCurrentMode, Disabled);
    // Without this check the loop below would pass on an empty log.
    ASSERT_FALSE(log.ids.empty());
    for (int id : log.ids) EXPECT_EQ(id, MSG_TrapOff) << "the properties hear the switch off, not the disable";
    QVMessage enable{MSG_Enable, nullptr};
    trap->Message(&enable);
    // The cycle's StartMode is On, and enabling brings the trap back to that mode at once, without
    // an Update.
    EXPECT_EQ(trap->m_eCurrentMode, On);
    trap->pProperties = nullptr;
}

}  // namespace
}  // namespace trapprop
