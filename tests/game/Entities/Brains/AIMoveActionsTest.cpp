// The movement actions: following a target in three gaits, walking into the
// camera's view (and the actor removed when it takes too long), mounting and
// dismounting, and the move action on the three-node graph end to end.
#include "game/Entities/Brains/AIMoveActions.h"

#include <gtest/gtest.h>

#include "BrainActionFixture.h"
#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Placements/ActionPointManager.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"

namespace {

using MoveActionsTest = BrainActionTest;

// From StandStill the follower walks beyond 300, keeps walking down to 250,
// stands below it, runs beyond 400 and walks again at 330 or closer.
TEST_F(MoveActionsTest, FollowChoosesItsGaitByTheTargetsDistance) {
    Actor* a = Make("Walker");
    Actor* target = Make("Walker");
    AIBrain* brain = a->pAIBrain;
    AIAction_Follow* follow = brain->pAction_Follow;
    follow->Reset();
    follow->SetParameters(target, 0.0f);
    follow->Activate(true);
    EXPECT_EQ(brain->pCurrentAction, follow);
    EXPECT_EQ(follow->m_pSM->iState, AIAction_Follow::StandStill);
    const struct {
        float x;
        int state;
        float magnitude;
    } steps[] = {
        {320, AIAction_Follow::Walk, 0.5f},       {260, AIAction_Follow::Walk, 0.5f},
        {240, AIAction_Follow::StandStill, 0.0f}, {410, AIAction_Follow::Walk, 0.5f},
        {410, AIAction_Follow::Run, 1.0f},        {335, AIAction_Follow::Run, 1.0f},
        {330, AIAction_Follow::Walk, 0.5f},
    };
    for (const auto& s : steps) {
        Place(target, QVVector3(s.x, 50, 0));
        ASSERT_EQ(follow->Process(), AIAction::Active) << s.x;
        EXPECT_EQ(follow->m_pSM->iState, s.state) << s.x;
        EXPECT_FLOAT_EQ(brain->fMoveMagnitude, s.magnitude) << s.x;
        EXPECT_FLOAT_EQ(follow->m_fTargetDistance, s.x) << "measured flat";
    }
    EXPECT_NEAR(brain->vDesiredMoveDirection.x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(brain->vDesiredMoveDirection.y, 0.0f);
    // Time 0 follows until the target is gone.
    target->uniqueID++;
    EXPECT_EQ(follow->Process(), AIAction::Finished);
}

TEST_F(MoveActionsTest, FollowWithATimeEndsWhenItRunsOut) {
    Actor* a = Make("Walker");
    Actor* target = Make("Walker", QVVector3(100, 0, 0));
    AIAction_Follow* follow = a->pAIBrain->pAction_Follow;
    follow->Reset();
    follow->SetParameters(target, 0.12f);
    follow->Activate(true);
    a->RequestedState(ACTORSTATE_Idle);
    EXPECT_EQ(follow->Process(), AIAction::Active);
    EXPECT_EQ(follow->Process(), AIAction::Active);
    EXPECT_EQ(follow->Process(), AIAction::Finished);
    EXPECT_FLOAT_EQ(follow->m_fTime, 0.0f);
    EXPECT_EQ(a->requestedState, -1);
    // Without a target it ends on its first frame.
    follow->Reset();
    follow->Activate(true);
    EXPECT_EQ(follow->Process(), AIAction::Finished);
}

// An action point at p, facing -z.
struct TestActionPoint {
    ActionPointReflect record;
    ActionPoint* point = nullptr;
    explicit TestActionPoint(const QVVector3& p) {
        record.mWorld = Matrix::identity;
        record.mWorld.SetTranslation(p);
        point = new ActionPoint(&record);
    }
    ~TestActionPoint() { delete point; }
};

// The active camera at the origin looking down -z: in view is the box
// |x|, |y| <= 1000, -5000 <= z <= -10.
void LookDownMinusZ(Camera* cam) {
    const QVVector4 planes[6] = {{1, 0, 0, 1000},  {-1, 0, 0, 1000}, {0, 1, 0, 1000},
                                 {0, -1, 0, 1000}, {0, 0, -1, -10},  {0, 0, 1, 5000}};
    for (int i = 0; i < 6; i++) cam->frustum.SetPlane(i, planes[i]);
}

// An actor whose box reaches from its feet 100 forward (-z): 80 by 180 by 80.
struct BoxActor : public Actor {
    BoundingVolume GetVolume() override { return {QVVector3(0, 90, -100), QVVector3(40, 90, 40)}; }
};

// An actor that cannot be in view at its point within its time is killed
// once, and the action ends then instead of killing it again every frame.
TEST_F(MoveActionsTest, MoveOnCameraKillsALateActorOnceAndEnds) {
    Actor* a = Make("Walker");
    a->m_health = 100.0f;
    TestActionPoint ap(QVVector3(0, 0, -3000));
    AIAction_MoveOnCamera* move = a->pAIBrain->pAction_MoveOnCamera;
    move->Reset();
    move->SetParameters(ap.point, 0.12f);
    move->Activate(true);
    EXPECT_EQ(move->Process(), AIAction::Active);
    EXPECT_EQ(move->Process(), AIAction::Active);
    EXPECT_GT(a->m_health, 0.0f);
    EXPECT_EQ(move->Process(), AIAction::Finished);
    EXPECT_FLOAT_EQ(a->m_health, 0.0f);
}

// Where a box actor stands for the view tests: whether it is turned round,
// and whether its box is in view of LookDownMinusZ's camera.
struct ViewCase {
    const char* what;
    QVVector3 at;
    bool turned;
    bool inView;
};
const ViewCase kViewCases[] = {
    {"in view", QVVector3(0, 0, -500), false, true},
    {"in view, turned away", QVVector3(200, 100, -4000), true, true},
    {"its box reaching across the near plane", QVVector3(0, 0, 60), false, true},
    {"turned, its box behind the camera", QVVector3(0, 0, 60), true, false},
    {"behind the camera", QVVector3(0, 0, 500), false, false},
    {"beside the view", QVVector3(1500, 0, -500), false, false},
    {"its box's far half in view, across the side", QVVector3(1030, 0, -500), false, true},
};

// At its point the actor ends the action once its box is in view, also
// across a plane; behind the camera or beside the view the timer runs on
// until the kill. The box turns with the actor.
TEST_F(MoveActionsTest, MoveOnCameraEndsInViewAtItsPoint) {
    CameraManager cameras;
    cameras.Init();
    Camera* cam = cameras.GetActiveCamera();
    ASSERT_NE(cam, nullptr);
    LookDownMinusZ(cam);
    for (const ViewCase& c : kViewCases) {
        Actor* a = Make<BoxActor>("Walker", c.at);
        if (c.turned) a->pLocalToWorld->SetRotationYaw(3.1415927f);
        a->m_health = 100.0f;
        TestActionPoint ap(c.at);
        AIAction_MoveOnCamera* move = a->pAIBrain->pAction_MoveOnCamera;
        move->Reset();
        move->SetParameters(ap.point, 0.12f);
        move->Activate(true);
        QVVector3 to;
        EXPECT_TRUE(move->GetMovePos(to));
        EXPECT_FLOAT_EQ(to.z, c.at.z) << c.what;
        int n = 1;
        while (move->Process() == AIAction::Active && n < 10) n++;
        EXPECT_EQ(n, c.inView ? 1 : 3) << c.what;
        EXPECT_EQ(a->m_health == 0.0f, !c.inView) << c.what;
    }
}

// "AIIsOffCamera" asks the same of the same box: the actor itself when its
// box is wholly outside the view, else nothing (a box across a side plane
// is in view, whichever of its halves is).
TEST_F(MoveActionsTest, IsOffCameraAnswersForTheWholeBox) {
    CameraManager cameras;
    cameras.Init();
    LookDownMinusZ(cameras.GetActiveCamera());
    ScriptManager scripts;
    scripts.Init();
    GameScript game;
    game.Init();
    Script* s = GameScript::Create("AIIsOffCamera");
    ASSERT_NE(s, nullptr);
    for (const ViewCase& c : kViewCases) {
        Actor* a = Make<BoxActor>("Walker", c.at);
        if (c.turned) a->pLocalToWorld->SetRotationYaw(3.1415927f);
        ScriptInstance* inst = GameScript::CreateInstance(s, a, nullptr);
        ScriptParam result;
        inst->Update(0.0f, &result);
        EXPECT_EQ(result.type == SPT_Entity ? result.pPtr : nullptr, c.inView ? nullptr : (void*)a) << c.what;
        GameScript::DestroyInstance(&inst);
    }
    GameScript::Destroy(&s);
    game.Deinit();
    scripts.Deinit();
}

// The three-node graph with an added jump link A-C (link 2).
std::string ThreeNodesAndAJump() {
    return std::string("[G]\npName = Three\n") + TestNodeText("A", "NF_Enabled", "0 0 0 100", "02") +
           TestNodeText("B", "NF_Enabled", "1000 0 0 100", "01") + TestNodeText("C", "NF_Enabled", "1000 0 1000 100", "12") +
           TestLinkText("NF_Walk", 0, 1) + TestLinkText("NF_Walk", 1, 2) + TestLinkText("NF_Jump", 0, 2);
}

// A stub actor that moves by its brain's desired direction x magnitude x 600
// a second walks the move action from A to C: at 0.3 on the walk links, past
// B (a walker never takes the jump link A-C), until the action finishes and
// the search is back in the pool.
TEST_F(MoveActionsTest, AStubActorWalksTheThreeNodeGraphToItsEnd) {
    for (const char* text : {"plain", "with a jump link A-C"}) {
        UseGraph(text[0] == 'p' ? ThreeNodeGraphText() : ThreeNodesAndAJump());
        Actor* a = Make("Walker");
        AIBrain* brain = a->pAIBrain;
        brain->MoveToNode(graph->Node(2));
        ASSERT_EQ(brain->pCurrentAction, brain->pAction_Move) << text;
        QVVector3 pos = QVVector3::zero;
        float nearestB = 1e9f;
        int frames = 0, walkFrames = 0;
        AIAction::Status s = AIAction::Active;
        for (; frames < 1200 && s == AIAction::Active; frames++) {
            s = brain->pAction_Move->Process();
            if (brain->GetCurrentLinkFlags() & NF_Jump) ADD_FAILURE() << text << ": on the jump link";
            if (brain->GetCurrentLinkFlags() & NF_Walk) {
                walkFrames++;
                EXPECT_FLOAT_EQ(brain->fMoveMagnitude, 0.3f) << text << " frame " << frames;
            }
            pos = pos + brain->vDesiredMoveDirection * (brain->fMoveMagnitude * 600.0f * gUpdateTimeDelta);
            Place(a, pos);
            const float dB = (pos - QVVector3(1000, 0, 0)).Magnitude();
            if (dB < nearestB) nearestB = dB;
        }
        EXPECT_EQ(s, AIAction::Finished) << text << " after " << frames << " frames at " << pos.x << " " << pos.z;
        EXPECT_LT((pos - QVVector3(1000, 0, 1000)).Magnitude(), 100.0f) << text;
        EXPECT_LT(nearestB, 100.0f) << text << ": by way of B";
        EXPECT_GT(walkFrames, 100) << text;
        EXPECT_EQ(FreeSearches(), kAStarInstanceCount) << text;
        graph.reset();
    }
}

// A mount without a driver point refuses the actor once it has walked there:
// the action fails; a dismount ends once the actor is no longer airborne.
TEST_F(MoveActionsTest, AMountThatRefusesFailsTheActionAndADismountEndsOnTheGround) {
    Actor* a = Make("Walker");
    DrivenActor* mount = Make<DrivenActor>("Vehicle", QVVector3(100, 0, 0));
    AIBrain* brain = a->pAIBrain;
    ASSERT_TRUE(brain->Mount(mount));
    EXPECT_EQ(brain->pCurrentAction, brain->pAction_Mount);
    EXPECT_FLOAT_EQ(brain->fMoveMagnitude, 0.0f);
    EXPECT_EQ(brain->pAction_Mount->Process(), AIAction::Failed);
    EXPECT_FALSE(brain->pAction_Mount->m_bMounting);
    brain->Dismount();
    EXPECT_EQ(brain->pAction_Dismount->Process(),
              a->TestStateFlagsAny(0x4) ? AIAction::Active : AIAction::Finished);  // off it drops or jumps
    a->SetState(ACTORSTATE_Idle);
    EXPECT_EQ(brain->pAction_Dismount->Process(), AIAction::Finished);
}

}  // namespace
