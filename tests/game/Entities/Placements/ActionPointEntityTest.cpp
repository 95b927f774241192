// Action points: an action point entity's record (its name, frame and goals),
// the point listed by name from LoadDone to Deinit, its first goal.
#include "game/Entities/Placements/ActionPointManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Placements/NodeGraphEntity.h"
#include "game/Script/Language/ScriptManager.h"

namespace {

void Cmd_Stand(ScriptInstance*, const ScriptParam*, int, ScriptParam*) {}
ScriptCommandDescriptor_Init sStandCommands[] = {
    {Cmd_Stand, "Stand", "stands", true},
    {nullptr, nullptr, nullptr, false},
};

class ActionPointEntityTest : public EntityTest {
protected:
    GameMessageStrings strings;
    ScriptManager scripts;  // made before the test's heap, to outlive the points' goals
    ActionPointManager points;
    void SetUp() override {
        scripts.Init();
        scripts.RegisterCommands(sStandCommands);
        EntityTest::SetUp();
        points.Init();
    }
    void TearDown() override {
        points.Deinit();  // its table is on the test's heap
        EntityTest::TearDown();
        scripts.Deinit();
    }
};

TEST_F(ActionPointEntityTest, PointsAreListedByNameWithTheirFrameAndFirstGoal) {
    Load(R"ini([AP]
[Post]
pName = 31 Post
mWorld = 0 0 1 0  0 1 0 0  -1 0 0 0  200 0 -300 1
AIGoalData
{
    pName = Stand
    pGoalScript = "Stand()"
}
pGoal
{
    pName = Second
}
pGoal
{
    pName = Third
}
[Plain]
pName = 32 Plain
[Nameless]
zone = 1
)ini");
    GameEntityDescriptor* d = Type<ActionPointEntity>("AP");
    ActionPointEntity* post = Entity<ActionPointEntity>(d, "Post");
    ActionPointEntity* plain = Entity<ActionPointEntity>(d, "Plain");
    ActionPointEntity* nameless = Entity<ActionPointEntity>(d, "Nameless");
    ASSERT_NE(post->pAP, nullptr);
    EXPECT_EQ(post->uniqueID, 31);  // the prop read its line too
    // The record's name is the line's first value; found without regard to case.
    EXPECT_EQ(points.Find("31"), post->pAP);
    EXPECT_EQ(points.Find("32"), plain->pAP);
    ASSERT_NE(nameless->pAP, nullptr);
    EXPECT_EQ(points.m_pActionPointHash.m_itemCount, 2);  // a point without a name is not listed
    EXPECT_EQ(post->pAP->GetPos(), QVVector3(200, 0, -300));
    EXPECT_EQ(post->pAP->GetDirection(), QVVector3(1, 0, 0));
    EXPECT_EQ(plain->pAP->GetDirection(), QVVector3(0, 0, -1));  // identity frame: along -z

    ActionPointReflect* r = post->pAP->m_pReflect;
    ASSERT_EQ(r->goalCount, 3);
    EXPECT_NE(r->pGoal[0].pCompiledGoalScript, nullptr);  // the first goal's scripts only
    EXPECT_EQ(r->pGoal[1].pCompiledGoalScript, nullptr);
    AIGoal* goal = post->pAP->CreateNewGoal(nullptr);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->pGoalData, &r->pGoal[0]);
    delete goal;
    EXPECT_EQ(plain->pAP->CreateNewGoal(nullptr), nullptr);

    post->Deinit();
    props.erase(std::find(props.begin(), props.end(), (QVProp*)post));
    EXPECT_EQ(post->pAP, nullptr);
    EXPECT_EQ(points.Find("31"), nullptr);
}

// Two points of one name: removing one leaves the other findable.
TEST_F(ActionPointEntityTest, RemovingAPointKeepsItsNamesake) {
    ActionPointReflect ra, rb;
    ra.Init();
    rb.Init();
    ra.pName = "Spot";
    rb.pName = "SPOT";
    ActionPoint a(&ra), b(&rb);
    points.Add(&a);
    points.Add(&b);
    EXPECT_EQ(points.Find("spot"), &b);  // the later first
    points.Remove(&a);
    EXPECT_EQ(points.Find("spot"), &b);
    points.Remove(&b);
    EXPECT_EQ(points.Find("spot"), nullptr);
    ra.pName = rb.pName = nullptr;
}

}  // namespace
