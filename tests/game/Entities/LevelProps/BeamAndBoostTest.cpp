// The sword boss arena's beam (its charging steps on the gantry's arcs, the
// blow to the actors near the gantry's beam point) and the launch pad (its
// step-on event, its states, its answer as a movement target).
#include <string>
#include <vector>

#include "game/Entities/LevelProps/BoostEntity.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/TS3_09Beam.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"
#include "qv/core/FrameGlobals.h"
#include "qv/scene/QVSceneManager.h"
#include "support/RefPointModel.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestPropertyBlock.h"

namespace beamboost {

// An actor that keeps the damage types it is sent.
struct Target : public GameEntity {
    std::vector<unsigned int> hits;
    void Message(QVMessage* m) override {
        // Only the damage type is kept and nothing reaches GameEntity, so a blow has no effect on
        // the actor beyond this entry.
        if (m->eType == MSG_Damage) hits.push_back(static_cast<MsgDamage*>(m)->type);
    }
};

// Records the names of the events its entity raises.
struct EventNames : public CountingProperty {
    std::vector<std::string> events;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) events.push_back(static_cast<MsgString*>(msg)->pStr);
        CountingProperty::Message(msg);
    }
};

// The gantry is a bare entity with a one-point model and four counting properties for its arcs.
// The beam finds it through the prop resolver, and the tests then read the beam's work from the
// arcs' message counts and the actors' hits.
class BeamTest : public EntityTest {
protected:
    World* world = nullptr;
    GameEntity gantry;
    // This is the model's single reference point, so the beam must find it at index 0, 400 above
    // the gantry's origin.
    RefPointModel gantryModel{{{"R_ElecCentreTop", QVVector3(0, 400, 0)}}};
    CountingProperty arcs[4];
    TestPropertyBlock* block = nullptr;
    TS3_09Beam* beam = nullptr;
    Target nearActor, farActor;

    void SetUp() override {
        EntityTest::SetUp();
        // The checked times (1.5, 3, 4.5, 5, 5.5) are whole numbers of half-second frames, and
        // halves add up exactly in floating point.
        gUpdateTimeDelta = 0.5f;
        world = new World;
        world->Init();
        QVSceneManager::PropResolver_Init();
        gantry.uniqueID = kBeamGantryId;
        gantry.pModel = gantryModel.Model();
        // The gantry has to be in the resolver, with its id, model and properties set, before the
        // beam is made below, because the beam looks it up while it is resolved.
        QVSceneManager::PropResolver_Add(&gantry, "gantry");
        block = new TestPropertyBlock({{"ElecArcsStep1", &arcs[0]},
                                       {"ElecArcsStep2", &arcs[1]},
                                       {"ElecArcsStep3", &arcs[2]},
                                       {"ElecArcsStep4", &arcs[3]}});
        gantry.pProperties = block->Get();
        Load("[Beam]\ndamage = 5\n");
        beam = Prop<TS3_09Beam>(Descriptor<TS3_09BeamDescriptor, TS3_09Beam>("Beam"));  // resolved: finds id 21
        // One actor 699 from the beam point (0, 400, 0), one 701.
        for (Target* t : {&nearActor, &farActor}) world->BroadcastListAdd(t, MLT_Actors);
        // The near actor is off along x and the far one along z, both at the beam point's height,
        // so the distances are 699 and 701 exactly and pin the reach between them.
        nearMatrix.SetTranslation(QVVector3(699, 400, 0));
        farMatrix.SetTranslation(QVVector3(0, 400, 701));
        nearActor.pLocalToWorld = &nearMatrix;
        farActor.pLocalToWorld = &farMatrix;
    }
    void TearDown() override {
        // The gantry is declared before its model and so is destroyed after it; both borrowed
        // pointers are cleared while what they point at still exists.
        gantry.pProperties = nullptr;
        gantry.pModel = nullptr;
        delete block;
        for (Target* t : {&nearActor, &farActor}) {
            world->BroadcastListRemove(t, MLT_Actors);
            // The matrices are declared after the actors and are destroyed before them, so the
            // actors must not keep these pointers.
            t->pLocalToWorld = nullptr;
        }
        QVSceneManager::PropResolver_Deinit();
        world->Deinit();  // its pools are on the test's heap
        delete world;
        EntityTest::TearDown();
    }
    Matrix nearMatrix = Matrix::identity, farMatrix = Matrix::identity;

    void On() {
        QVMessage on{MSG_On, nullptr};
        beam->Message(&on);
    }
    // The frame's update after `seconds` more of time (half-second frames).
    void Run(float seconds) {
        // The small margin keeps rounding from adding a frame: Run(1.5) updates at t = 0, 0.5 and
        // 1.0, which is three times.
        for (float t = 0.0f; t < seconds - 1e-4f; t += gUpdateTimeDelta) beam->Update();
    }
    // How many of the four arcs have been sent the message so far.
    std::vector<int> Sent(int type) {
        // The counts run from the start of the test, not from the last call, so an arc switched on
        // in an earlier step still shows as 1.
        std::vector<int> n;
        for (CountingProperty& a : arcs) {
            int c = 0;
            for (int id : a.ids) c += id == type;
            n.push_back(c);
        }
        return n;
    }
};

TEST_F(BeamTest, ItChargesInThreeStepsFiresAtFourAndAHalfSecondsAndRestsAtFiveAndAHalf) {
    ASSERT_EQ(beam->pGantry, &gantry);
    ASSERT_EQ(beam->iBeamRefPtIdx, 0);
    On();
    // The message itself starts the first step and lights the first arc; no update is needed.
    EXPECT_EQ(beam->state, KBS_Charging1);
    EXPECT_EQ(Sent(MSG_On), (std::vector<int>{1, 0, 0, 0}));
    Run(1.5f);
    EXPECT_EQ(beam->state, KBS_Charging2);
    EXPECT_EQ(Sent(MSG_On), (std::vector<int>{1, 1, 0, 0}));
    On();  // before the cycle's end: ignored
    Run(1.5f);
    EXPECT_EQ(beam->state, KBS_Charging3);
    EXPECT_TRUE(nearActor.hits.empty());
    // This brings the total to 4.5 seconds: the fourth arc lights together with the shot, and the
    // blow lands in the same update.
    Run(1.5f);
    EXPECT_EQ(beam->state, KBS_Firing);
    EXPECT_EQ(Sent(MSG_On), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(nearActor.hits, (std::vector<unsigned int>{DamageType_VarkosBeam}));
    EXPECT_TRUE(farActor.hits.empty()) << "701 from the beam point is out of reach";
    // At 5 seconds the beam still fires and no arc has been switched off; that comes with the
    // return to idle at 5.5.
    Run(0.5f);
    EXPECT_EQ(beam->state, KBS_Firing);
    EXPECT_EQ(Sent(MSG_Off), (std::vector<int>{0, 0, 0, 0}));
    Run(0.5f);
    EXPECT_EQ(beam->state, KBS_Idle);
    EXPECT_EQ(Sent(MSG_Off), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(nearActor.hits.size(), 1u) << "one blow a cycle";
    On();
    EXPECT_EQ(beam->state, KBS_Charging1) << "a new cycle once idle";
}

TEST_F(BeamTest, WithoutTheBeamPointItCyclesItsArcsButStrikesNothingAndWithoutAGantryItStaysIdle) {
    // An index of -1 stands for a model without the beam point. The arcs do not depend on it, so
    // the cycle runs its full 5.5 seconds, here eleven updates.
    beam->iBeamRefPtIdx = -1;
    On();
    Run(5.5f);
    EXPECT_EQ(beam->state, KBS_Idle);
    EXPECT_EQ(Sent(MSG_Off), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(nearActor.hits.empty());

    // The cycle above has ended, so it is the missing gantry and not a running cycle that makes
    // the beam ignore the message.
    beam->pGantry = nullptr;
    On();
    EXPECT_EQ(beam->state, KBS_Idle);
}

class BoostTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        gUpdateTimeDelta = 1.0f / 60.0f;
        Load("[Pad]\n[Far]\nfTargetRadius = 80\n");
        // Both pads of a test share this one type; what differs between them comes from the
        // instance section and the position.
        type = Descriptor<BoostEntityDescriptor, BoostEntity>("Pad");
    }
    BoostEntityDescriptor* type = nullptr;
    BoostEntity* Pad(const QVVector3& at, const char* instance = nullptr) {
        BoostEntity* p = Prop<BoostEntity>(type, instance);
        // The position is set after the pad is made. It is the point from which a pad measures its
        // distance to the searcher.
        p->vAttach = at;
        return p;
    }
};

TEST_F(BoostTest, OneFrameOnThePadRaisesItsEventOnceCompressesAndIdlesAtTheNextUpdate) {
    BoostEntity* pad = Pad(QVVector3::zero);
    EventNames log;
    TestPropertyBlock block({{"Log", &log}});
    pad->pProperties = block.Get();
    QVMessage stand{MSG_StandingOnMe, nullptr};
    pad->Message(&stand);
    pad->Update();
    EXPECT_EQ(pad->eState, BS_Compress);
    EXPECT_EQ(log.events, (std::vector<std::string>{"OnBoostPressed"}));
    // No new standing message came before this update, so the pad goes back to idle, and leaving
    // it raises no second event.
    pad->Update();
    EXPECT_EQ(pad->eState, BS_Idle);
    EXPECT_EQ(log.events.size(), 1u);

    // A launch from idle plays out (without animations it ends at once) and
    // launches while launching or resetting are ignored.
    QVMessage launch{MSG_Launch, nullptr};
    pad->Message(&launch);
    EXPECT_EQ(pad->eState, BS_Launch);
    pad->Update();
    EXPECT_EQ(pad->eState, BS_Reset);
    // A launch sent during the reset must not start the pad over; the next update still ends in
    // idle.
    pad->Message(&launch);
    EXPECT_EQ(pad->eState, BS_Reset);
    pad->Update();
    EXPECT_EQ(pad->eState, BS_Idle);
    MsgIsType is(MSG_IsTypeBoost);
    pad->Message(&is);
    EXPECT_EQ(is.m_pEntity, pad);
    pad->pProperties = nullptr;
}

TEST_F(BoostTest, TheNearerPadByHorizontalDistanceIsTheMoveTarget) {
    BoostEntity* high = Pad(QVVector3(30, 500, 0));  // 30 away, far above
    BoostEntity* low = Pad(QVVector3(0, 0, 40), "Far");
    StateTestActor searcher(AA_Biped, {{"Idle", 40, {}, 1}});
    MsgFindMoveTarget ask{};
    ask.eType = MSG_FindMoveTarget;
    ask.pSender = &searcher;
    ask.vPos = QVVector3::zero;
    // The weight is a distance and the smaller one wins. Starting at 800, the low pad takes the
    // target with 40, the high one takes it with 30, and the low pad's second try fails because 40
    // is not below 30.
    ask.fBestWeight = 800.0f;
    low->Message(&ask);
    high->Message(&ask);
    EXPECT_EQ(ask.pBestTarget, high);
    // Height is left out: with it the high pad would be about 501 away and would lose to the
    // other's 40.
    EXPECT_FLOAT_EQ(ask.fBestWeight, 30.0f);
    EXPECT_EQ(ask.iTargetType, 2);
    low->Message(&ask);
    EXPECT_EQ(ask.pBestTarget, high) << "a farther pad does not take it";
}

}  // namespace beamboost
