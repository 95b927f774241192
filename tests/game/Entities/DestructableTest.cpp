// Force props, destructables and gates built from inline records: the force
// range, staged damage with its filters and the destruction event, the gate's
// state changes and its force-spam opener.
#include "game/Entities/Destructable.h"

#include <string>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/GameMessageQueries.h"
#include "game/Entities/GateEntity.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestPropertyBlock.h"

namespace destructable {
namespace {

// Records the names of the events its entity raises.
struct EventLog : public CountingProperty {
    std::vector<std::string> events;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) {
            const char* s = static_cast<MsgString*>(msg)->pStr;
            // A null name is stored as an empty string, since a std::string cannot be built from a
            // null pointer.
            events.push_back(s ? s : "");
        }
        CountingProperty::Message(msg);
    }
};

// Tests load inline records, build entities with Make and step them by hand through Frames and
// Damage, so state moves only when a test says so.
class DestructableTest : public EntityTest {
protected:
    PlayerManager players;

    void SetUp() override {
        EntityTest::SetUp();
        // The delta is a global that one test below changes to 0.01, so it is set again before
        // each test.
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    template <class D, class P>
    P* Make(const char* type, const char* instance = nullptr) {
        // D is the descriptor class and P the entity class it makes. Prop keeps its default third
        // argument here, so the entity comes back resolved, unlike one from Entity in the fixture.
        return Prop<P>(Descriptor<D, P>(type), instance);
    }
    static void Frames(GameEntity* e, int n) {
        for (int i = 0; i < n; i++) e->Update();
    }
    static void Damage(GameEntity* e, unsigned int type, float amount, GameEntity* sender = nullptr) {
        MsgDamage d(type, sender, nullptr, nullptr);
        d.SetDamageAmount(amount);
        e->Message(&d);
    }
};

const char* const kBarrel =
    "[Barrel]\n"
    "DestructableStages\n{\n    fHealth = 100\n    iForceAwardedFromDestruction = 5\n}\n"
    "DestructableStages\n{\n    fHealth = 50\n}\n"
    "[Armoured]\n"
    "DestructableStages\n{\n    fHealth = 100\n    pDamageItem\n    {\n"
    "        eDamageItemType = DamageItemType_DamageOnlyFrom\n        eDamageType = DamageType_Explosion\n    }\n}\n"
    "[Far]\nfRange = 7\n";

TEST_F(DestructableTest, ForceRangeComesFromTheTemplateAndZeroMeansTwenty) {
    Load(kBarrel);
    EXPECT_FLOAT_EQ((Make<DestructableDescriptor, Destructable>("Barrel")->fRange), 20.0f);
    EXPECT_FLOAT_EQ((Make<DestructableDescriptor, Destructable>("Far")->fRange), 7.0f);
}

TEST_F(DestructableTest, DamagePastAStageCarriesOnAfterTheLeavePhaseAndTheLastStageDestroysOnce) {
    Load(kBarrel);
    auto* p = Make<DestructableDescriptor, Destructable>("Barrel");
    EventLog log;
    TestPropertyBlock block({{"Log", &log}});
    // The block is a local and the entity outlives it, so the pointer is cleared at the end of the
    // test.
    p->pProperties = block.Get();

    QVMessage destroy{MSG_Destroy, nullptr};
    p->Message(&destroy);  // still entering its first stage: ignored
    Frames(p, 1);
    EXPECT_EQ(p->eCurrentState, DestructiveState_Active);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 100.0f) << "MSG_Destroy outside Active does nothing";

    // 100 - 120 leaves -20: health is not clamped at zero, and the message itself does not change
    // the stage.
    Damage(p, DamageType_Blade, 120.0f);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, -20.0f);
    EXPECT_EQ(p->iCurrentStage, 0) << "the stage ends in the leave phase of the next frames";
    // The 20 points of excess damage are not taken from the next stage, which starts at its full
    // 50.
    Frames(p, 3);
    EXPECT_EQ(p->iCurrentStage, 1);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 50.0f);
    EXPECT_FALSE(p->bPropDestroyed);

    Frames(p, 1);
    Damage(p, DamageType_Blade, 60.0f);
    Frames(p, 4);
    // The blow before this one took the last stage from 50 to -10 and destroyed the prop. This one
    // hits the wreck and must not raise the event again.
    Damage(p, DamageType_Blade, 60.0f);
    Frames(p, 4);
    EXPECT_TRUE(p->bPropDestroyed);
    int destroyed = 0;
    for (const std::string& e : log.events) destroyed += e == "PropDestroyed";
    EXPECT_EQ(destroyed, 1);
    p->pProperties = nullptr;
}

TEST_F(DestructableTest, DamageOnlyFromExplosionIgnoresBladeDamage) {
    Load(kBarrel);
    auto* p = Make<DestructableDescriptor, Destructable>("Armoured");
    Frames(p, 1);
    Damage(p, DamageType_Blade, 30.0f);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 100.0f);
    // A type that passes the filter counts in full: 100 - 30 = 70.
    Damage(p, DamageType_Explosion, 30.0f);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 70.0f);
}

const char* const kGates =
    "[Gate]\nDestructableStages\n{\n    fHealth = 100\n}\npForcePush\n{\n}\n"
    "[Open]\nstartState = GS_Opened\n"
    "[Near]\nfForceRange = 10\n";

TEST_F(DestructableTest, GateStartsInItsStateAndSettingTheSameStateRaisesNothing) {
    Load(kGates);
    // The instance section's startState holds as soon as the gate is made, before any update.
    auto* g = Make<GateEntityDescriptor, GateEntity>("Gate", "Open");
    EXPECT_EQ(g->GetState(), GS_Opened);
    EventLog log;
    TestPropertyBlock block({{"Log", &log}});
    g->pProperties = block.Get();
    g->SetState(GS_Opened);
    EXPECT_TRUE(log.events.empty()) << "no event, no restart";
    QVMessage close{MSG_Close, nullptr};
    g->Message(&close);
    EXPECT_EQ(g->GetState(), GS_Closing);
    Frames(g, 1);  // no animator: the closing ends at once
    EXPECT_EQ(g->GetState(), GS_Closed);
    // Comparing the whole list also shows that entering GS_Closing raised no event of its own.
    EXPECT_EQ(log.events, std::vector<std::string>{"onClosed"});
    g->pProperties = nullptr;
}

TEST_F(DestructableTest, OneForcePushOpensTheGateALittleAndItFallsBackClosed) {
    Load(kGates);
    auto* g = Make<GateEntityDescriptor, GateEntity>("Gate", "Near");
    ASSERT_NE(g->m_pAbility, nullptr);
    // The push needs an actor in player slot 0 with a player record; the slot is emptied again at
    // the end.
    TestActor* hero = TestPlayers_StandIn(0);
    TestPlayers_SetActor(0, hero);
    hero->pPlayerInfo = players.GetPlayerBySlot(0);
    ASSERT_NE(hero->pPlayerInfo, nullptr);
    EXPECT_TRUE(g->ForceApplied(hero));
    EXPECT_EQ(g->GetState(), GS_PartialOpening);
    EXPECT_FLOAT_EQ(g->m_pAbility->m_fVelocity, 300.0f) << "a push at 0: 0.3 of the way per second";
    gUpdateTimeDelta = 0.01f;
    // Twenty frames of 0.01 are 0.2 seconds. A steady 0.3 per second would reach 0.06, so the
    // expected 0.03 shows that the push loses speed on the way.
    Frames(g, 20);
    EXPECT_NEAR(g->m_pAbility->m_fPos, 0.03f, 0.003f);
    Frames(g, 40);
    EXPECT_EQ(g->GetState(), GS_Closed);
    EXPECT_FLOAT_EQ(g->m_pAbility->m_fPos, 0.0f);
    TestPlayers_SetActor(0, nullptr);
}

TEST_F(DestructableTest, AGateIsForceSelectableUpToItsRangeTimesAHundred) {
    Load(kGates);
    auto* g = Make<GateEntityDescriptor, GateEntity>("Gate", "Near");
    g->EnableForce();
    // fForceRange = 10 gives a limit of 1000, which is itself still in range; 1001 is just
    // outside.
    for (float d : {1000.0f, 1001.0f}) {
        MsgFindForceTarget q = {};
        q.eType = MSG_FindForceTarget;
        q.vPos = g->GetPos() + QVVector3(d, 0.0f, 0.0f);
        q.vDir = QVVector3(-1.0f, 0.0f, 0.0f);
        q.fArcAngle = 3.0f;
        // The distance and weight limits are set far beyond the cases, so that the gate's own
        // range decides the answer.
        q.fMaxDist = 5000.0f;
        q.fBestWeight = 1e9f;
        g->Message(&q);
        EXPECT_EQ(q.pBestTarget != nullptr, d <= 1000.0f) << d;
    }
}

}  // namespace
}  // namespace destructable
