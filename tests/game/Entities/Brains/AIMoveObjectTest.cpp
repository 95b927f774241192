// The move object: a target entity on open ground, the magnitude ramp, path
// following over the three-node graph (a closed node, links the actor may
// not take) and the traversals (waiting for a carried node, vaults).
#include "game/Entities/Brains/AIMoveObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../AI/NodeGraphFixture.h"
#include "game/AI/AStar.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AINavObject.h"
#include "game/Properties/Properties.h"
#include "support/game/TestPropertyBlock.h"
#include "qv/scene/QVSceneManager.h"
#include "support/TestCollisionManagers.h"
#include "support/TestGround.h"
#include "support/game/StateTestActor.h"

namespace {

// An actor on the floor with its own instance record and AI brain (whose move object is tested).
struct MoveTestActor : public StateTestActor {
    ActorReflect inst;
    VaultAbility vault;
    AIBrain ai;

    explicit MoveTestActor(unsigned int abilities = AA_Biped)
        : StateTestActor(abilities, {{"Idle", 40, {}, 1}, {"Vault", 30}, {"VaultUp", 30}}) {
        desc.pAnimScr = anims.Script();
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pVault = anims.Find("Vault");
        desc.anims.pVaultUp = anims.Find("VaultUp");
        pVaultAbility = &vault;
        // The vault's ray keys as a template record's defaults give them.
        tmpl.rayCast1HorizontalHeightOffset = 90.0f;
        tmpl.rayCast1HorizontalDistance = 460.0f;
        tmpl.raycast2VerticalHorizontalOffset = 20.0f;
        tmpl.raycast2VerticalHeightOffset = 300.0f;
        pReflect = &inst;
        Enter(ACTORSTATE_Idle);
        ai.Init(this);
        ai.Resolve();
        pAIBrain = &ai;
    }
    ~MoveTestActor() override {
        ai.Deinit();
        pAIBrain = nullptr;
        pReflect = nullptr;
        pVaultAbility = nullptr;
    }
    AIMoveObject* Move() { return ai.m_pMove; }
    AINavObject* Nav() { return ai.m_pMove->m_pNav; }
    void Place(const QVVector3& p) {
        m.SetTranslation(p);
        body.Teleport(p, 0x1ff);
    }
    // Frames of Update until the move object is in the state (at most `frames`).
    bool UpdateUntil(int state, int frames = 5) {
        for (int i = 0; i < frames && Move()->GetState() != state; i++) Move()->Update();
        return Move()->GetState() == state;
    }
    QVVector3 Pos() const { return GetPosition(); }
};

class AIMoveObjectTest : public ::testing::Test {
protected:
    std::unique_ptr<TestNodeGraph> graph;
    void SetUp() override { AStar_Init(); }
    void TearDown() override {
        AStar_Deinit();
        graph.reset();
    }
    NodeGraph* Graph(const std::string& text) {
        graph = std::make_unique<TestNodeGraph>(text);
        return graph->graph;
    }
    NNode* Node(int i) { return graph->Node(i); }
};

TEST_F(AIMoveObjectTest, ATargetEntityOnOpenGroundIsWalkedToAndFacedWhenNear) {
    MoveTestActor actor, target;
    target.Place(QVVector3(450, 0, 0));
    AIMoveObject* move = actor.Move();
    ASSERT_EQ(move->GetState(), AIMoveObject::STATE_Idle);
    move->SetTargetEntity(&target);
    move->Update();
    EXPECT_FLOAT_EQ(actor.Nav()->m_fDistanceTolerance, 400.0f);
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition);

    move->Update();  // straight at it, tolerance 300, slowing within 500
    EXPECT_FLOAT_EQ(actor.Nav()->m_fDistanceTolerance, 300.0f);
    EXPECT_NEAR(actor.ai.fMoveMagnitude, 0.9f, 1e-5f);
    EXPECT_NEAR(actor.ai.vDesiredMoveDirection.x, 1.0f, 1e-5f);

    target.Place(QVVector3(310, 0, 0));
    move->Update();
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition);
    target.Place(QVVector3(0, 0, 300));
    move->Update();
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_Idle);
    // It stands and turns to the target.
    move->Update();
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_Idle);
    EXPECT_EQ(actor.ai.fMoveMagnitude, 0.0f);
    EXPECT_NEAR(actor.ai.vDesiredMoveDirection.z, 1.0f, 1e-5f);
}

// A target on a platform 450 away is walked to when the actor stands on the
// same platform, and path-found to from anywhere else.
TEST_F(AIMoveObjectTest, ATargetOnTheActorsOwnPlatformIsWalkedTo) {
    GameEntity platform, other;
    const struct {
        const char* what;
        GameEntity* stoodOn;
        int state;
    } cases[] = {{"same platform", &platform, AIMoveObject::STATE_MoveToTargetPosition},
                 {"another platform", &other, AIMoveObject::STATE_PathToTargetPosition},
                 {"no platform", nullptr, AIMoveObject::STATE_PathToTargetPosition}};
    for (const auto& c : cases) {
        MoveTestActor actor, target;
        Player_Platform actorLink, targetLink;
        targetLink.hPlatform = &platform;
        actorLink.hPlatform = c.stoodOn;
        target.pPlatform = &targetLink;
        actor.pPlatform = &actorLink;
        target.Place(QVVector3(450, 0, 0));
        EXPECT_EQ(actor.GetPlatform(), c.stoodOn) << c.what;
        AIMoveObject* move = actor.Move();
        move->SetTargetEntity(&target);
        move->SetState(AIMoveObject::STATE_MoveToTargetPosition);
        move->Update();
        EXPECT_EQ(move->GetState(), c.state) << c.what;
        if (c.state == AIMoveObject::STATE_MoveToTargetPosition) {
            EXPECT_FLOAT_EQ(actor.Nav()->m_fDistanceTolerance, 150.0f) << c.what;
            EXPECT_GT(actor.ai.fMoveMagnitude, 0.0f) << c.what;
        }
        actor.pPlatform = target.pPlatform = nullptr;
    }
}

TEST_F(AIMoveObjectTest, TheMagnitudeRampsDownOverTheLastFiveHundredUnits) {
    const struct {
        float distance, magnitude;
    } cases[] = {{1500, 1.0f}, {500, 1.0f}, {250, 0.5f}, {100, 0.2f}, {50, 0.1f}, {20, 0.1f}};
    for (const auto& c : cases) {
        MoveTestActor actor;
        AIMoveObject* move = actor.Move();
        move->SetTargetPos(QVVector3(0, 80, -c.distance), 10.0f, false, false);  // height is not counted
        move->SetState(AIMoveObject::STATE_MoveToTargetPosition);
        move->Update();
        EXPECT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition) << c.distance;
        EXPECT_NEAR(actor.ai.fMoveMagnitude, c.magnitude, 1e-5f) << c.distance;
        EXPECT_NEAR(actor.ai.vDesiredMoveDirection.z, -1.0f, 1e-5f) << c.distance;
    }
}

TEST_F(AIMoveObjectTest, AClosedNextNodeHoldsTheActorFacingAlongThePath) {
    MoveTestActor actor;
    actor.ai.SetNodeGraph(Graph(ThreeNodeGraphText()));
    Node(1)->pData->flags = 0;  // B closed
    AIMoveObject* move = actor.Move();
    move->SetTargetNode(Node(2));
    move->Update();  // Idle: the node is out of reach
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_PathToTargetPosition);
    move->Update();  // the search: next is A, where the actor stands
    move->Update();  // on to B
    ASSERT_EQ(actor.Nav()->m_pNextNode, Node(1));
    EXPECT_EQ(actor.ai.fMoveMagnitude, 0.0f);
    EXPECT_NEAR(actor.ai.vDesiredMoveDirection.x, 1.0f, 1e-5f);
    EXPECT_EQ(move->GetState(), AIMoveObject::STATE_PathToTargetPosition);

    Node(1)->pData->flags = NF_Enabled;
    move->Update();
    EXPECT_NEAR(actor.ai.fMoveMagnitude, 0.3f, 1e-5f) << "a walk link";
}

// A plain destination beyond the path's end node, with the actor already inside that
// node's region (its sphere widened to the tolerance): the walk goes straight on to the
// destination from the first frame.
TEST_F(AIMoveObjectTest, InsideTheEndNodesRegionTheWalkHeadsForTheDestination) {
    MoveTestActor actor;
    actor.ai.SetNodeGraph(Graph(ThreeNodeGraphText()));
    actor.Place(QVVector3(1150.3f, 0.0f, 40.7f));  // off B's sphere, within 250 of its centre
    const QVVector3 dest(1400.3f, 0.0f, -209.3f);  // 354 away, south-east
    AIMoveObject* move = actor.Move();
    move->SetTargetPos(dest, 250.0f, false, false);
    ASSERT_TRUE(actor.UpdateUntil(AIMoveObject::STATE_MoveToTargetPosition));
    ASSERT_EQ(actor.Nav()->m_pEndNode, Node(1));
    for (int frame = 0; frame < 3; frame++) {
        move->Update();
        ASSERT_EQ(move->GetState(), AIMoveObject::STATE_MoveToTargetPosition) << frame;
        EXPECT_NEAR(actor.ai.vDesiredMoveDirection.x, 0.7071f, 1e-3f) << frame;
        EXPECT_NEAR(actor.ai.vDesiredMoveDirection.z, -0.7071f, 1e-3f) << frame;
        EXPECT_NEAR(actor.ai.fMoveMagnitude, 353.6f / 500.0f, 1e-3f) << frame;
    }
}

// The actor stepped by its brain's direction x magnitude x 600 x dt; the states it went through.
unsigned int WalkTo(MoveTestActor& actor, NNode* goal, int frames) {
    unsigned int seen = 0;
    actor.Move()->SetTargetNode(goal);
    for (int i = 0; i < frames && !actor.Move()->ReachedDestination(); i++) {
        actor.Move()->Update();
        seen |= 1u << actor.Move()->GetState();
        actor.Place(actor.Pos() + actor.ai.vDesiredMoveDirection * (actor.ai.fMoveMagnitude * 600.0f * 0.05f));
    }
    return seen;
}

TEST_F(AIMoveObjectTest, AJumpLinkIsTakenOnlyByAnActorThatCanJump) {
    // A-C by a jump link (link 2) beside the walk A-B-C.
    const std::string text = std::string("[G]\npName = Three\n") +
                             TestNodeText("A", "NF_Enabled", "0 0 0 100", "0 2") +
                             TestNodeText("B", "NF_Enabled", "1000 0 0 100", "0 1") +
                             TestNodeText("C", "NF_Enabled", "1000 0 1000 100", "1 2") +
                             TestLinkText("NF_Walk", 0, 1) + TestLinkText("NF_Walk", 1, 2) +
                             TestLinkText("NF_Jump", 0, 2);
    {
        MoveTestActor walker;
        walker.ai.SetNodeGraph(Graph(text));
        const unsigned int seen = WalkTo(walker, Node(2), 400);
        EXPECT_TRUE(walker.Move()->ReachedDestination());
        EXPECT_EQ(seen & (1u << AIMoveObject::STATE_Jump), 0u);
        EXPECT_NE(seen & (1u << AIMoveObject::STATE_PathToTargetPosition), 0u);
        EXPECT_NEAR(walker.Pos().x, 1000.0f, 100.0f) << "by B";
    }
    for (unsigned int ability : {(unsigned int)AA_Jump, (unsigned int)AA_BasicJump}) {
        MoveTestActor jumper(AA_Biped | ability);
        jumper.ai.SetNodeGraph(Graph(text));
        jumper.Move()->SetTargetNode(Node(2));
        for (int i = 0; i < 4 && jumper.Move()->GetState() != AIMoveObject::STATE_Jump; i++) jumper.Move()->Update();
        ASSERT_EQ(jumper.Move()->GetState(), AIMoveObject::STATE_Jump) << ability;
        EXPECT_EQ(jumper.Nav()->m_pNextNode, Node(2)) << ability;
        EXPECT_TRUE(jumper.Nav()->m_flags & NAVF_PathSuspended) << ability;
        EXPECT_GT(jumper.vVelocity.y, 0.0f) << "took off " << ability;
        // Not in a jump state (this actor has no jump splines): back to the path, which is kept.
        jumper.Move()->Update();
        EXPECT_EQ(jumper.Move()->GetState(), AIMoveObject::STATE_PathToTargetPosition) << ability;
        EXPECT_EQ(jumper.Nav()->m_pNextNode, Node(2)) << ability;
        EXPECT_FALSE(jumper.Nav()->m_flags & NAVF_PathSuspended) << ability;
    }
}

// Jumps onto a node that rides a carrier (entity 42) which offers no jump point.
class AIMoveObjectCarriedNodeTest : public AIMoveObjectTest {
protected:
    StateTestActor carrier{AA_Biped, {{"Idle", 40, {}, 1}}};
    TestPropertyBlock props{std::initializer_list<std::pair<const char*, Property*>>{}};  // a block of nothing
    void SetUp() override {
        AIMoveObjectTest::SetUp();
        QVSceneManager::PropResolver_Init();
        carrier.uniqueID = 42;
        carrier.pProperties = props.Get();
        QVSceneManager::PropResolver_Add(&carrier, "carrier");
    }
    void TearDown() override {
        carrier.pProperties = nullptr;
        QVSceneManager::PropResolver_Deinit();
        AIMoveObjectTest::TearDown();
    }
    // A (0,0,0) and B carried at x = bx, both radius 100, by a jump link.
    std::string Text(int bx) {
        const std::string sphere = std::to_string(bx) + " 0 0 100";
        return std::string("[G]\npName = Carried\n") + TestNodeText("A", "NF_Enabled", "0 0 0 100", "0") +
               TestNodeText("B", "NF_Enabled|NF_Dynamic", sphere.c_str(), "0", "    pDynamicProp = 42\n") +
               TestLinkText("NF_Jump", 0, 1);
    }
};

TEST_F(AIMoveObjectCarriedNodeTest, TheJumpWaitsAtTheNodeEdgeUntilTheLandingComesWithinSixHundred) {
    // The landing is B's nearest point, 100 short of its centre.
    const struct {
        int bx;
        bool waits;
        float readyScale;
    } cases[] = {{900, true, 0.0f}, {700, false, 0.0f}, {600, false, 0.5f}, {450, false, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bx);
        MoveTestActor jumper(AA_Biped | AA_Jump);
        jumper.ai.SetNodeGraph(Graph(Text(c.bx)));
        jumper.Move()->SetTargetNode(Node(1));
        ASSERT_TRUE(jumper.UpdateUntil(AIMoveObject::STATE_Jump));
        EXPECT_TRUE(jumper.Move()->m_bWaitForDynamicNode) << "no jump point answered";
        EXPECT_EQ(jumper.vVelocity.y, 0.0f);
        jumper.Move()->Update();
        EXPECT_EQ(jumper.Move()->m_bWaitForDynamicNode, c.waits);
        EXPECT_NEAR(jumper.fAIActionReadyScale, c.readyScale, 1e-5f);
        if (c.waits) {
            // Creeping toward the edge of A nearest the landing.
            EXPECT_EQ(jumper.vVelocity.y, 0.0f);
            EXPECT_FLOAT_EQ(jumper.ai.fMoveMagnitude, 0.1f);
            EXPECT_NEAR(jumper.ai.vDesiredMoveDirection.x, 1.0f, 1e-5f);
            EXPECT_FALSE(jumper.Move()->m_bAtDynamicNodeEdge);
            jumper.Place(QVVector3(60, 0, 0));
            jumper.Move()->Update();
            EXPECT_TRUE(jumper.Move()->m_bAtDynamicNodeEdge) << "within 50 of the edge";
            EXPECT_EQ(jumper.ai.fMoveMagnitude, 0.0f);
            // The carrier comes near: B's landing at 600 from the actor.
            Node(1)->pData->vSphere.x = 760.0f;
            jumper.Move()->Update();
            EXPECT_FALSE(jumper.Move()->m_bWaitForDynamicNode);
        }
        EXPECT_GT(jumper.vVelocity.y, 0.0f) << "jumped";
        EXPECT_FLOAT_EQ(jumper.ai.fMoveMagnitude, 1.0f);
    }
}

TEST_F(AIMoveObjectCarriedNodeTest, AMissingCarrierDropsTheJumpToIdle) {
    MoveTestActor jumper(AA_Biped | AA_Jump);
    jumper.ai.SetNodeGraph(Graph(Text(600)));
    QVSceneManager::PropResolver_Remove(&carrier);
    jumper.Move()->SetTargetNode(Node(1));
    for (int i = 0; i < 4; i++) {
        jumper.Move()->Update();
        EXPECT_NE(jumper.Move()->GetState(), AIMoveObject::STATE_Jump);
    }
    EXPECT_EQ(jumper.vVelocity.y, 0.0f);
}

// A block ahead of the actor: its face at x = 100 (120 high), its top from x = 100 to 300.
class AIMoveObjectVaultTest : public DiscFixture {
protected:
    QVCollisionManager block;
    std::unique_ptr<TestNodeGraph> graph;
    void SetUp() override {
        DiscFixture::SetUp();
        RkvInputFile f;
        f.name = "Block_all.cgr";
        f.data = BuildCgr(
            "v 100 -10 -100 1 1 1\nv 100 -10 100 1 1 1\nv 100 120 100 1 1 1\nv 100 120 -100 1 1 1\n"
            "v 300 120 -100 1 1 1\nv 300 120 100 1 1 1\n"
            "f 1 2 3\nf 1 3 4\nf 4 6 5\nf 4 3 6\n");
        WriteArchive("Data_WI.rkv", {f});
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        QVCollision_Init();
        const char* names[] = {"Block"};
        block.Init(names, -1, nullptr, 1);
        QVCollision_AddManager(&block);
        AStar_Init();
    }
    void TearDown() override {
        AStar_Deinit();
        graph.reset();
        TestCollisionManagers_Stop(block);
        QVArchive_DeregisterArchive("Data_WI.rkv");
        DiscFixture::TearDown();
    }
    // A (0,0,z), B (400,by,z), C (800,by,z): a vault link A-B, a walk link B-C.
    NodeGraph* Graph(float by, int z = 0) {
        const std::string y = " " + std::to_string(by) + " ", zr = std::to_string(z) + " 100";
        const std::string a = "0 0 " + zr, b = "400" + y + zr, c = "800" + y + zr;
        graph = std::make_unique<TestNodeGraph>(
            std::string("[G]\npName = Vault\n") + TestNodeText("A", "NF_Enabled", a.c_str(), "0") +
            TestNodeText("B", "NF_Enabled", b.c_str(), "0 1") + TestNodeText("C", "NF_Enabled", c.c_str(), "1") +
            TestLinkText("NF_Vault", 0, 1) + TestLinkText("NF_Walk", 1, 2));
        return graph->graph;
    }
};

TEST_F(AIMoveObjectVaultTest, ANodeFiftyAboveTheFeetTakesTheUpwardVault) {
    const struct {
        float height;
        int state;
    } cases[] = {{50.0f, ACTORSTATE_VaultUp}, {49.0f, ACTORSTATE_Vault}, {-200.0f, ACTORSTATE_Vault}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        MoveTestActor actor(AA_Biped | AA_Vault);
        actor.ai.SetNodeGraph(Graph(c.height));
        actor.Move()->SetTargetNode(graph->Node(2));
        ASSERT_TRUE(actor.UpdateUntil(AIMoveObject::STATE_Vault));
        EXPECT_EQ(actor.sm.iState, c.state);
        EXPECT_TRUE(actor.inst.brainData.flags & AIBF_IgnoreObstacles);
        // Onto the top of the block, facing into it.
        EXPECT_NEAR(actor.vault.pVaultData->vTargetPos.x, 100.0f, 0.5f);
        EXPECT_NEAR(actor.vault.pVaultData->vTargetPos.y, 120.0f, 0.5f);
        EXPECT_NEAR(actor.vault.pVaultData->vDirection.x, 1.0f, 1e-4f);
    }
}

TEST_F(AIMoveObjectVaultTest, AfterTheVaultThePathSkipsTheNodeItReached) {
    MoveTestActor actor(AA_Biped | AA_Vault);
    actor.ai.SetNodeGraph(Graph(120.0f));
    actor.Move()->SetTargetNode(graph->Node(2));
    ASSERT_TRUE(actor.UpdateUntil(AIMoveObject::STATE_Vault));
    ASSERT_EQ(actor.Nav()->m_pNextNode, graph->Node(1));
    actor.Move()->Update();  // still in the air
    EXPECT_EQ(actor.Move()->GetState(), AIMoveObject::STATE_Vault);
    actor.Enter(ACTORSTATE_Idle);  // landed
    actor.Move()->Update();
    EXPECT_EQ(actor.Move()->GetState(), AIMoveObject::STATE_PathToTargetPosition);
    EXPECT_EQ(actor.Nav()->m_pPrevNode, graph->Node(1));
    EXPECT_EQ(actor.Nav()->m_pNextNode, graph->Node(2));
    EXPECT_FALSE(actor.inst.brainData.flags & AIBF_IgnoreObstacles);
}

TEST_F(AIMoveObjectVaultTest, NoWallAheadGivesUpToPathFollowing) {
    MoveTestActor actor(AA_Biped | AA_Vault);
    actor.ai.SetNodeGraph(Graph(0.0f, 500));  // beside the block
    actor.Place(QVVector3(0, 0, 500));
    actor.Move()->SetTargetNode(graph->Node(2));
    for (int i = 0; i < 4; i++) {
        actor.Move()->Update();
        EXPECT_EQ(actor.sm.iState, ACTORSTATE_Idle);
        EXPECT_EQ(actor.Move()->GetState(), AIMoveObject::STATE_PathToTargetPosition);
    }
    EXPECT_FALSE(actor.inst.brainData.flags & AIBF_IgnoreObstacles);
}

}  // namespace
