// The path iterator on platform paths built in code: ends (ping-pong, loop,
// stop), node waits and stop nodes, slow-down near the node ahead, GotoNode
// and SetNode, and node events run by a script counter.
#include "game/Properties/PathIterator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestPlatformPath.h"
#include "support/game/TestSeenVariable.h"

namespace pathiterator {
namespace {

// Waits count down by this frame time. Move is not scaled by it: its argument is a distance in
// path units, so Move(2.5f) on a 10-unit path adds 0.25.
constexpr float kDt = 0.1f;

class PathIteratorTest : public ::testing::Test {
protected:
    ScriptManager manager;
    GameScript* game = nullptr;
    SeenVariable* seen = nullptr;

    void SetUp() override {
        manager.Init();
        // The variable exists before any script that names it is compiled. TearDown goes the
        // opposite way, so the game script is gone before the variable, and the variable before
        // its manager.
        seen = new SeenVariable(&manager);
        game = new GameScript;
        game->Init();
        gUpdateTimeDelta = kDt;
    }
    void TearDown() override {
        game->Deinit();
        delete game;
        delete seen;
        manager.Deinit();
    }
    float Seen() const { return seen->value.fValue; }
};

// A 10-unit path of two nodes along x.
std::vector<TestPlatformNode> TwoNodes(float wait0 = 0.0f, unsigned flags0 = 0) {
    return {{QVVector3(0, 0, 0), wait0, flags0, "A"}, {QVVector3(10, 0, 0), 0.0f, 0, "B"}};
}

TEST_F(PathIteratorTest, PingPongRisesTurnsFallsAndTurnsAgain) {
    TestPlatformPath path(TwoNodes());
    PathIterator it;
    it.Init(path.list, nullptr, 0, false, false, 0.0f, PMT_PingPong, 0.0f, nullptr);
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f};
    // The direction is read after the step: the fourth Move reaches 1.0 and has already turned, so
    // it reports backward at once. The same happens at 0.0 in the eighth.
    const bool forward[] = {true, true, true, false, false, false, false, true, true, true};
    for (int i = 0; i < 10; i++) {
        EXPECT_FLOAT_EQ(it.Move(2.5f), expected[i]) << i;  // a quarter of the path a frame
        EXPECT_EQ(it.IsForward(), forward[i]) << i;
    }
    // A step past the end turns it, and the leftover takes it past the end
    // for one frame (positions clamp there); the next step brings it back.
    it.fCurTime = 0.9f;
    it.flags |= PIF_Forward;
    // 3 units are 0.3 of the path, so 0.9 becomes 1.2 although the direction has turned; the next
    // call subtracts 0.3 and gives 0.9.
    EXPECT_NEAR(it.Move(3.0f), 1.2f, 1e-5f);
    EXPECT_NEAR(it.Move(3.0f), 0.9f, 1e-5f);
    EXPECT_TRUE(it.IsMoving());
}

TEST_F(PathIteratorTest, EndsLoopAndStop) {
    TestPlatformPath path(TwoNodes(0.5f));
    PathIterator loop;
    // The start at 0.8 makes a single Move of 3 units cross the end, as 0.8 + 0.3 = 1.1.
    loop.Init(path.list, nullptr, 0, false, false, 0.8f, PMT_Loop, 0.0f, nullptr);
    loop.Move(3.0f);  // 1.1: back to 0, where node A's wait applies, so no leftover
    EXPECT_FLOAT_EQ(loop.fCurTime, 0.0f);
    EXPECT_FLOAT_EQ(loop.fWaitTimer, 0.5f);
    EXPECT_FALSE(loop.IsMoving());

    PathIterator stop;
    stop.Init(path.list, nullptr, 0, false, false, 0.8f, PMT_Stop, 0.0f, nullptr);
    stop.Move(3.0f);
    // The overshoot of 0.1 is cut off, and a further Move leaves the position exactly on the end.
    EXPECT_FLOAT_EQ(stop.fCurTime, 1.0f);
    EXPECT_TRUE(stop.flags & PIF_Stopped);
    EXPECT_FALSE(stop.IsMoving());
    stop.Move(3.0f);
    EXPECT_FLOAT_EQ(stop.fCurTime, 1.0f);

    PathIterator none;
    none.Init(path.list, nullptr, 0, false, false, 0.5f, PMT_None, 0.0f, nullptr);
    none.Move(3.0f);
    EXPECT_FLOAT_EQ(none.fCurTime, 0.5f);
    PathIterator noPath;
    noPath.Init(nullptr, nullptr, 0, false, false, 0.25f, PMT_PingPong, 0.0f, nullptr);
    // With a null path Move hands back the start position unchanged.
    EXPECT_FLOAT_EQ(noPath.Move(3.0f), 0.25f);
}

TEST_F(PathIteratorTest, AStopNodeHoldsItsWaitUntilSwitchedOnAndAWaitNodeGoesOnByItself) {
    // The path is 30 units long, so S lies at 1/3 and W at 2/3 in the iterator's time.
    TestPlatformPath path({{QVVector3(0, 0, 0)}, {QVVector3(10, 0, 0), 2.0f, PNF_StopAtWaypoint, "S"},
                           {QVVector3(20, 0, 0), 0.5f, 0, "W"}, {QVVector3(30, 0, 0)}});
    PathIterator it;
    it.Init(path.list, nullptr, 0, false, false, 0.0f, PMT_PingPong, 0.0f, nullptr);
    // Three steps of 4 make 12 units and cross S at 10; the position is put back to 10 and the
    // other 2 units are lost.
    for (int i = 0; i < 3; i++) it.Move(4.0f);
    EXPECT_FLOAT_EQ(it.fCurTime, 1.0f / 3.0f) << "stopped on the node, no leftover";
    EXPECT_TRUE(it.flags & PIF_Stopped);
    EXPECT_FLOAT_EQ(it.fWaitTimer, 2.0f);
    // Thirty frames are 3 seconds, longer than the 2-second wait, so a countdown that kept running
    // would have ended here.
    for (int i = 0; i < 30; i++) it.Move(4.0f);
    EXPECT_FLOAT_EQ(it.fWaitTimer, 2.0f) << "the wait does not count down while stopped";
    it.SwitchOn();
    EXPECT_TRUE(it.IsMoving()) << "switching on ends the wait at once";
    for (int i = 0; i < 3; i++) it.Move(4.0f);  // 10 + 12 passes node W at 20
    EXPECT_FLOAT_EQ(it.fCurTime, 2.0f / 3.0f);
    EXPECT_FALSE(it.IsMoving());
    int waited = 0;
    // The bound of 20 makes a wait that does not end fail the checks below instead of hanging the
    // test.
    for (; waited < 20 && !it.IsMoving(); waited++) it.Move(4.0f);
    // One frame of tolerance, because subtracting 0.1f five times need not land exactly on zero.
    EXPECT_NEAR(waited, 5, 1) << "0.5 s of frames of 0.1 s";
    EXPECT_FLOAT_EQ(it.fCurTime, 2.0f / 3.0f);
    // The frame that ends the wait does not move yet, so the position changes with this next call.
    it.Move(4.0f);
    EXPECT_GT(it.fCurTime, 2.0f / 3.0f) << "a plain wait ends by itself";
}

TEST_F(PathIteratorTest, SlowsDownNearTheNodeAheadButNeverBelowATenth) {
    TestPlatformPath path(TwoNodes());
    PathIterator it;
    it.Init(path.list, nullptr, 0, false, false, 0.75f, PMT_PingPong, 5.0f, nullptr);
    EXPECT_NEAR(it.GetSpeedModifier(), 0.505f, 1e-5f) << "2.5 units from the node, 5 to slow down in";
    it.Move(1.0f);
    // The modifier scales the distance: 1 unit times 0.505 over 10 units of path adds 0.0505.
    EXPECT_NEAR(it.fCurTime, 0.75f + 0.0505f, 1e-5f);
    it.fCurTime = 0.9999f;
    // Just 0.001 units are left here. The lower limit keeps the iterator moving, so it arrives
    // instead of creeping ever more slowly towards the node.
    EXPECT_FLOAT_EQ(it.GetSpeedModifier(), 0.1f);
    it.fCurTime = 0.2f;
    // Moving forward at 0.2, node B is 8 units ahead and outside the slow-down range. Node A is 2
    // units behind, within that range, but does not count.
    EXPECT_FLOAT_EQ(it.GetSpeedModifier(), 1.0f);
}

TEST_F(PathIteratorTest, GotoNodeBackwardFromTheEndStopsAtTheAskedNode) {
    TestPlatformPath path({{QVVector3(0, 0, 0), 0, 0, "A"}, {QVVector3(10, 0, 0), 0, 0, "B"},
                           {QVVector3(20, 0, 0), 0, 0, "C"}, {QVVector3(30, 0, 0), 0, 0, "D"}});
    PathIterator it;
    it.Init(path.list, nullptr, 0, false, true, 1.0f, PMT_PingPong, 0.0f, nullptr);
    // An index of -1 leaves the choice to the name.
    it.GotoNode(false, -1, "C");
    EXPECT_EQ(it.iNodeIndexFrom, 3) << "the trip starts from the last node";
    // From 30 the steps go to 26, 22 and 18, so the third crosses C at 20 and the iterator is set
    // onto it.
    for (int i = 0; i < 10 && it.IsMoving(); i++) it.Move(4.0f);
    EXPECT_NEAR(it.fCurTime, 2.0f / 3.0f, 1e-6f) << "stopped at C, not run on past it or to A";
    EXPECT_TRUE(it.flags & PIF_Stopped);
    // The target is cleared on arrival, so it does not affect later moves.
    EXPECT_EQ(it.iTargetNodeIndexTo, -1);

    // Forward to a node behind: the end turns it round and it stops on the way back.
    it.GotoNode(true, 1, nullptr);
    // From C the way is 10 units to the end and 20 back to B, about eight steps of 4, well inside
    // the bound of 20.
    for (int i = 0; i < 20 && it.IsMoving(); i++) it.Move(4.0f);
    EXPECT_NEAR(it.fCurTime, 1.0f / 3.0f, 1e-6f);
    EXPECT_FALSE(it.IsForward());
}

TEST_F(PathIteratorTest, SetNodePlacesStoppedAndAnUnknownNodeChangesNothing) {
    TestPlatformPath path({{QVVector3(0, 0, 0), 0, 0, "A"}, {QVVector3(10, 0, 0), 0, 0, "B"},
                           {QVVector3(20, 0, 0), 0, 0, "C"}});
    PathIterator it;
    it.Init(path.list, nullptr, 0, false, false, 0.25f, PMT_PingPong, 0.0f, nullptr);
    it.SetNode(true, -1, "nosuch");
    EXPECT_FLOAT_EQ(it.fCurTime, 0.25f);
    EXPECT_TRUE(it.IsMoving());
    // Index 7 lies outside the three nodes and is ignored just like the unknown name, leaving
    // position and movement as they were.
    it.SetNode(true, 7, nullptr);
    EXPECT_FLOAT_EQ(it.fCurTime, 0.25f);
    // Names match without regard to case. C is the last node, so the time becomes 1.0, and the
    // first argument sets the direction even though the iterator stands still.
    it.SetNode(false, -1, "c");
    EXPECT_FLOAT_EQ(it.fCurTime, 1.0f);
    EXPECT_EQ(it.iNodeIndexFrom, 2);
    EXPECT_FALSE(it.IsMoving());
    EXPECT_FALSE(it.IsForward());
}

TEST_F(PathIteratorTest, OnlyTheFirstEventOfANodeRunsAndUnknownNodesGetNone) {
    PlatformNodeEvent events[3];
    for (PlatformNodeEvent& e : events) e.Init();
    events[0].pNodeName = "B";
    events[0].pScript = "increment seen";
    // "b" names the same node as "B", so both of the first two events fit node 1 and the first
    // must win.
    events[1].pNodeName = "b";
    events[1].pScript = "increment seen";
    events[2].pNodeName = "Z";
    events[2].pScript = "increment seen";
    {
        // The inner scope ends the iterator's life before the events are looked at again, so the
        // release of the compiled script can be checked.
        TestPlatformPath path(TwoNodes());
        PathIterator it;
        it.Init(path.list, events, 3, false, false, 0.0f, PMT_PingPong, 0.0f, nullptr);
        EXPECT_EQ(events[0].iNodeIndex, 1);
        EXPECT_EQ(events[2].iNodeIndex, -1);
        EXPECT_EQ(events[2].pCompiledScript, nullptr);
        // The steps reach 3, 6, 9 and 12 units, so B at 10 is crossed once, in the last of them. A
        // count of 2 would mean that the second event had run too.
        for (int i = 0; i < 4; i++) it.Move(3.0f);  // reaches B once
        EXPECT_EQ(Seen(), 1.0f);
    }
    EXPECT_EQ(events[0].pCompiledScript, nullptr) << "the iterator destroys what it compiled";
    for (PlatformNodeEvent& e : events) e.pNodeName = e.pScript = nullptr;  // literals, not copies
}

}  // namespace
}  // namespace pathiterator
