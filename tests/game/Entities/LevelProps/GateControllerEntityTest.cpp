// The gate puzzle: gates opened in the listed order lock open one after
// another and succeed; a gate out of turn fails the sequence and closes all.
#include "game/Entities/LevelProps/GateControllerEntity.h"

#include <string>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Messages/GameMessages.h"
#include "qv/scene/QVSceneManager.h"
#include "support/game/TestPropertyBlock.h"

namespace gatecontroller {
namespace {

// A gate that keeps the ids of the messages it gets.
struct Gate : public GameEntity {
    std::vector<int> ids;
    void Message(QVMessage* m) override { ids.push_back(m->eType); }
};

// Keeps the name of each MSG_Event in order of arrival, then hands the message to CountingProperty
// so the base still sees it.
struct EventNames : public CountingProperty {
    std::vector<std::string> events;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) events.push_back(static_cast<MsgString*>(msg)->pStr);
        CountingProperty::Message(msg);
    }
};

class GateControllerTest : public EntityTest {
protected:
    // Plain members, so the resolver entries that point at them stay valid until TearDown removes
    // the resolver.
    Gate gates[3];  // A, B, C: ids 11, 12, 13
    GateControllerEntity* controller = nullptr;
    EventNames log;
    TestPropertyBlock* block = nullptr;

    void SetUp() override {
        EntityTest::SetUp();
        QVSceneManager::PropResolver_Init();
        for (int i = 0; i < 3; i++) {
            gates[i].uniqueID = 11 + i;
            QVSceneManager::PropResolver_Add(&gates[i], "gate");
        }
    }
    void TearDown() override {
        // The controller outlives the block here, so its pointer is cleared first; otherwise it
        // would be left pointing into deleted memory during the base TearDown. The null check
        // covers a test that ends before Make.
        if (controller) controller->pProperties = nullptr;
        delete block;
        QVSceneManager::PropResolver_Deinit();
        EntityTest::TearDown();
    }
    // Puts the gate list into the instance record P and resolves the controller against the gates
    // registered in SetUp. The event log is hooked up only after Resolve, so it holds nothing
    // raised while resolving.
    void Make(const char* list) {
        Load(std::string("[Puzzle]\n[P]\n") + list);
        controller = Entity<GateControllerEntity>(Type<GateControllerEntity>("Puzzle"), "P");
        controller->Resolve();
        block = new TestPropertyBlock({{"Log", &log}});
        controller->pProperties = block->Get();
    }
    // Plays the part of a gate reporting itself open. Only the controller is told; the gate's own
    // ids list grows just by what the controller sends back.
    void Opened(int i) {
        MsgEntity m(MSG_GateOpened, &gates[i]);
        controller->Message(&m);
    }
    int Count(int gate, int id) const {
        int n = 0;
        for (int x : gates[gate].ids) n += x == id;
        return n;
    }
};

// These numbers must match the unique ids given in SetUp, 11 + i.
const char* const kThree = "ppGateName = 11\nppGateName = 12\nppGateName = 13\n";

TEST_F(GateControllerTest, GatesOpenedInOrderLockOpenAndSucceed) {
    Make(kThree);
    Opened(0);
    // The first gate has no predecessor to lock, so nothing is sent until the next one opens.
    EXPECT_EQ(Count(0, MSG_LockOpen), 0);
    Opened(1);
    EXPECT_EQ(Count(0, MSG_LockOpen), 1) << "B locks A";
    EXPECT_EQ(Count(1, MSG_LockOpen), 0);
    Opened(2);
    EXPECT_EQ(Count(1, MSG_LockOpen), 1) << "C locks B";
    EXPECT_EQ(Count(2, MSG_LockOpen), 1) << "and the last locks itself";
    for (int g = 0; g < 3; g++) EXPECT_EQ(Count(g, MSG_GateSuccessfullyOpened), 1) << g;
    EXPECT_TRUE(log.events.empty());
}

TEST_F(GateControllerTest, AGateOutOfTurnFailsAndClosesEveryGate) {
    Make(kThree);
    Opened(1);
    EXPECT_EQ(log.events, std::vector<std::string>{"OnFail"});
    // A and C are told to close as well, although neither was reported open.
    for (int g = 0; g < 3; g++) EXPECT_EQ(Count(g, MSG_Close), 1) << g;
    EXPECT_EQ(controller->m_iActiveGate, 0);
    Opened(0);
    // One in total, so the failed attempt before it sent A no success message.
    EXPECT_EQ(Count(0, MSG_GateSuccessfullyOpened), 1) << "the sequence starts again";
}

TEST_F(GateControllerTest, ASingleGateLocksOpenAtOnce) {
    Make("ppGateName = 11\n");
    Opened(0);
    EXPECT_EQ(Count(0, MSG_LockOpen), 1);
    EXPECT_EQ(Count(0, MSG_GateSuccessfullyOpened), 1);
}

TEST_F(GateControllerTest, AListBeyondSixteenGatesKeepsTheFirstSixteen) {
    std::string many;
    // Seventeen entries, one more than fit. All name gate 11, so the count also shows that repeats
    // are kept as separate entries.
    for (int i = 0; i < 17; i++) many += "ppGateName = 11\n";
    Make(many.c_str());
    EXPECT_EQ(controller->GateCount(), kGateControllerMaxGates);
}

}  // namespace
}  // namespace gatecontroller
