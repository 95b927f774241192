// Force props, destructables and gates built from inline records: the force
// range, staged damage with its filters and the destruction event, the gate's
// state changes and its force-spam opener.
#include "game/Entities/LevelProps/Destructable.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/AI/NodeGraphFixture.h"
#include "game/AI/NodeGraphManager.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/Fragment.h"
#include "game/Entities/LevelProps/GateEntity.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/GameSceneManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"
#include "support/TestIni.h"
#include "support/game/TestCollisionManager.h"
#include "support/game/TestJumpSplines.h"
#include "support/game/TestPropertyBlock.h"

namespace destructable {
namespace {

// Records the names of the events its entity raises.
struct EventLog : public CountingProperty {
    std::vector<std::string> events;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) {
            const char* s = static_cast<MsgString*>(msg)->pStr;
            events.push_back(s ? s : "");
        }
        // Events are passed on as well, so the base class still counts them.
        CountingProperty::Message(msg);
    }
};

// The tests here drive an entity directly by message and update. Those for splines, portals and
// path nodes first set up the managers their entity looks things up in, as locals that live for
// that one test.
class DestructableTest : public EntityTest {
protected:
    PlayerManager players;

    void SetUp() override {
        EntityTest::SetUp();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    template <class D, class P>
    P* Make(const char* type, const char* instance = nullptr) {
        return Prop<P>(Descriptor<D, P>(type), instance);
    }
    static void Frames(GameEntity* e, int n) {
        // The global delta is read anew in each update, so a test may change the frame length
        // between two calls.
        for (int i = 0; i < n; i++) e->Update();
    }
    static void Damage(GameEntity* e, unsigned int type, float amount, GameEntity* sender = nullptr) {
        MsgDamage d(type, sender, nullptr, nullptr);
        d.SetDamageAmount(amount);
        e->Message(&d);
    }
};

// "Barrel" has two stages, of 100 and 50 health, "Armoured" has one stage that takes explosions
// alone, and "Far" is there for its range. "Barrel" sets no fRange, which is how the default gets
// tested.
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

// A force prop's flight takes the shape of the "ForceProp" jump spline (200
// up a third of the way along its 608), scaled by the throw's distance over
// the spline's length, rising only a tenth of the rest past that length.
TEST_F(DestructableTest, AForcePropsFlightTakesTheSplinesShapeScaledByItsDistance) {
    TestIni splines(TestJumpSplinesText({{"ForceProp", "0.5", {}, {"0 0 0", "0 200 -300", "0 100 -600"}}}));
    // The prop is not handed this manager, so the spline has to be loaded before CreateSpline asks
    // for its shape.
    JumpSplineManager manager;
    manager.LoadFromIni(&splines.ini);
    Load("[Crate]\n");
    auto* p = Make<ForcePropDescriptor, ForceProp>("Crate");
    // The length is the straight line from the first point to the last, 100 up and 600 along, or
    // about 608.3; it is not measured along the curve.
    const float length = std::sqrt(100.0f * 100.0f + 600.0f * 600.0f);
    // The middle point lies 200 up and 300 along. At 0.44 of the length both shrink alike, to 88
    // and 132. At 3 the distance grows in full to 900, but the rise gains a tenth of the extra 2,
    // so 200 * 1.2 = 240. Without an end the shape is used unscaled.
    const struct {
        float share;  // of the spline's length; 0: no end
        float rise, along;
    } cases[] = {{0.44f, 88.0f, 132.0f}, {1.0f, 200.0f, 300.0f}, {3.0f, 240.0f, 900.0f}, {0.0f, 200.0f, 300.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        // Put back for each case, so that the status left by the previous flight has no say in the
        // next one.
        p->eStatus = ForcePropStatus_Ready;
        // The end is level with the start and straight ahead, so the throw's distance is exactly
        // the share times the spline's length.
        const QVVector3 start(0, 0, 0), end(0, 0, -length * c.share);
        p->CreateSpline(start, QVVector3(0, 0, -1), c.share > 0.0f ? &end : nullptr);
        // The middle point is read next, so the list must hold its three points first.
        ASSERT_EQ(p->m_spline.nodeIndex, 3);
        EXPECT_NEAR(p->m_spline.list[1].pos.y, c.rise, 0.01f);
        EXPECT_NEAR(p->m_spline.list[1].pos.z, -c.along, 0.01f);
    }
}

TEST_F(DestructableTest, DamagePastAStageCarriesOnAfterTheLeavePhaseAndTheLastStageDestroysOnce) {
    Load(kBarrel);
    auto* p = Make<DestructableDescriptor, Destructable>("Barrel");
    EventLog log;
    TestPropertyBlock block({{"Log", &log}});
    p->pProperties = block.Get();

    QVMessage destroy{MSG_Destroy, nullptr};
    p->Message(&destroy);  // still entering its first stage: ignored
    // One update takes the first stage from entering to Active, where damage and MSG_Destroy start
    // to count.
    Frames(p, 1);
    EXPECT_EQ(p->eCurrentState, DestructiveState_Active);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 100.0f) << "MSG_Destroy outside Active does nothing";

    Damage(p, DamageType_Blade, 120.0f);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, -20.0f);
    EXPECT_EQ(p->iCurrentStage, 0) << "the stage ends in the leave phase of the next frames";
    // These frames finish the leave phase and enter the second stage. Its health is a fresh 50,
    // with nothing deducted for the 20 below zero.
    Frames(p, 3);
    EXPECT_EQ(p->iCurrentStage, 1);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 50.0f);
    EXPECT_FALSE(p->bPropDestroyed);

    // The second stage gets a frame as well before it is hit, as the first one did.
    Frames(p, 1);
    Damage(p, DamageType_Blade, 60.0f);
    Frames(p, 4);
    Damage(p, DamageType_Blade, 60.0f);
    Frames(p, 4);
    EXPECT_TRUE(p->bPropDestroyed);
    int destroyed = 0;
    // The log also holds any other events the prop raised, so the matching names are counted
    // rather than the entries.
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
    Damage(p, DamageType_Explosion, 30.0f);
    EXPECT_FLOAT_EQ(p->fCurrentStageHealth, 70.0f);
}

const char* const kGates =
    "[Gate]\nDestructableStages\n{\n    fHealth = 100\n}\npForcePush\n{\n}\n"
    "[Open]\nstartState = GS_Opened\n"
    "[Near]\nfForceRange = 10\n";

TEST_F(DestructableTest, GateStartsInItsStateAndSettingTheSameStateRaisesNothing) {
    Load(kGates);
    auto* g = Make<GateEntityDescriptor, GateEntity>("Gate", "Open");
    EXPECT_EQ(g->GetState(), GS_Opened);
    EventLog log;
    TestPropertyBlock block({{"Log", &log}});
    g->pProperties = block.Get();
    // Setting the current state must be a no-op: a repeated order to an open gate would otherwise
    // raise its event again.
    g->SetState(GS_Opened);
    EXPECT_TRUE(log.events.empty()) << "no event, no restart";
    QVMessage close{MSG_Close, nullptr};
    g->Message(&close);
    EXPECT_EQ(g->GetState(), GS_Closing);
    Frames(g, 1);  // no animator: the closing ends at once
    EXPECT_EQ(g->GetState(), GS_Closed);
    EXPECT_EQ(log.events, std::vector<std::string>{"onClosed"});
    g->pProperties = nullptr;
}

TEST_F(DestructableTest, OneForcePushOpensTheGateALittleAndItFallsBackClosed) {
    Load(kGates);
    auto* g = Make<GateEntityDescriptor, GateEntity>("Gate", "Near");
    // The ability is what carries the push, and its position and speed are read below, so a gate
    // without one stops the test here.
    ASSERT_NE(g->m_pAbility, nullptr);
    TestActor* hero = TestPlayers_StandIn(0);
    TestPlayers_SetActor(0, hero);
    hero->pPlayerInfo = players.GetPlayerBySlot(0);
    ASSERT_NE(hero->pPlayerInfo, nullptr);
    EXPECT_TRUE(g->ForceApplied(hero));
    EXPECT_EQ(g->GetState(), GS_PartialOpening);
    EXPECT_FLOAT_EQ(g->m_pAbility->m_fVelocity, 300.0f) << "a push at 0: 0.3 of the way per second";
    gUpdateTimeDelta = 0.01f;
    Frames(g, 20);
    EXPECT_NEAR(g->m_pAbility->m_fPos, 0.03f, 0.003f);
    // A further 0.4 seconds without a push is enough for the gate to sink back; the position ends
    // at exactly 0 and not merely near it.
    Frames(g, 40);
    EXPECT_EQ(g->GetState(), GS_Closed);
    EXPECT_FLOAT_EQ(g->m_pAbility->m_fPos, 0.0f);
    TestPlayers_SetActor(0, nullptr);
}

TEST_F(DestructableTest, AGateIsForceSelectableUpToItsRangeTimesAHundred) {
    Load(kGates);
    auto* g = Make<GateEntityDescriptor, GateEntity>("Gate", "Near");
    g->EnableForce();
    for (float d : {1000.0f, 1001.0f}) {
        // The query starts zeroed, so pBestTarget stays null unless the gate enters itself.
        MsgFindForceTarget q = {};
        q.eType = MSG_FindForceTarget;
        q.vPos = g->GetPos() + QVVector3(d, 0.0f, 0.0f);
        // The searcher stands off along +x and looks back at the gate, which keeps the arc from
        // ruling it out.
        q.vDir = QVVector3(-1.0f, 0.0f, 0.0f);
        q.fArcAngle = 3.0f;
        q.fMaxDist = 5000.0f;
        q.fBestWeight = 1e9f;
        g->Message(&q);
        EXPECT_EQ(q.pBestTarget != nullptr, d <= 1000.0f) << d;
    }
}

TEST_F(DestructableTest, AnOpenGateOpensItsPortalAndEnablesItsPathNodeAndAClosedOneShutsBoth) {
    // The type names a mesh that does not exist, and the instance links the gate to the sector
    // "S0" and the path node "Door", both built below.
    Load("[Door]\nGatePhysicsMesh\n{\n    pMeshFile = NoSuchMesh\n    bEnabledOnOpen = 1\n}\n"
         "[D]\npPortal = S0\npLinkedNodeName = Door\n");
    GameSceneManager scene;
    // Six planes close a box around the origin, reaching 10 along x and z and 5 along y.
    QVVector4 planes[6] = {{1, 0, 0, -10}, {-1, 0, 0, -10}, {0, 1, 0, -5}, {0, -1, 0, -5}, {0, 0, 1, -10}, {0, 0, -1, -10}};
    QVPortalSystemSectorDescriptor sector{};
    sector.pName = (char*)"S0";
    sector.pPlanes = planes;
    sector.planeCount = 6;
    QVPortalSystemSceneDescriptor sceneData{nullptr, 0, 1, &sector, nullptr};
    scene.AddSceneDescriptor(&sceneData);
    NodeGraphManager graphs;
    graphs.Init();
    // The node starts enabled, so finding it disabled later proves that the gate switched it off.
    TestNodeGraph graph("[G]\npName = Yard\n" + TestNodeText("Door", "NF_Enabled", "0 0 0 100", ""));
    ASSERT_NE(graph.graph, nullptr);
    graphs.Add(graph.graph);
    EntityContainer* portal = scene.FindContainer("S0");
    // A reference into the graph's own data, so the checks below see the flags as they are at that
    // moment.
    const unsigned int& node = graph.data.pNodes[0].flags;

    // The gate comes last because it looks up its portal and node by name while it is made; both
    // must already be registered.
    auto* g = Make<GateEntityDescriptor, GateEntity>("Door", "D");
    EXPECT_EQ(g->m_pPortal, portal);
    EXPECT_EQ(g->m_pLinkedNode, graph.Node(0));
    ASSERT_EQ(g->m_totalPhysicsMeshs, 1);
    EXPECT_EQ(g->m_pPhysicsMeshInfo[0].m_pModel, nullptr) << "a mesh file that yields no model keeps its entry empty";
    EXPECT_TRUE(g->m_pPhysicsMeshInfo[0].m_enabledOnOpen);
    EXPECT_FALSE(portal->bEnabled) << "a gate loaded closed shuts its portal";
    EXPECT_EQ(node & NF_Enabled, 0u) << "and its path node";

    // Message -1 stands for one update instead. The portal is open in every state but Closed, so
    // the view through a moving gate is there, while the node is on in Opened alone, so no path
    // leads through a gate on the move.
    struct Step {
        int message;
        int state;
        bool portalOpen, nodeOn;
    } const steps[] = {
        {MSG_Open, GS_Opening, true, false},  // leaving Closed opens the portal
        {-1, GS_Opened, true, true},          // the node opens with the gate
        {MSG_Close, GS_Closing, true, false},
        {-1, GS_Closed, false, false},
    };
    for (const Step& s : steps) {
        if (s.message >= 0) {
            QVMessage m{s.message, nullptr};
            g->Message(&m);
        } else {
            Frames(g, 1);  // no animator: the move ends at once
        }
        SCOPED_TRACE(s.state);
        EXPECT_EQ(g->GetState(), s.state);
        EXPECT_EQ(portal->bEnabled, s.portalOpen);
        EXPECT_EQ((node & NF_Enabled) != 0, s.nodeOn);
    }
    // The graph and the scene data are declared after their managers and are destroyed before
    // them, so both are taken out by hand first.
    graphs.Deinit();
    scene.RemoveSceneDescriptor(&sceneData);
}

// A gate that drops its collision while open keeps it dropped when its chunk
// joins the update again (the entity's own handling of the join turns every
// collision on); a closed one is solid again.
TEST_F(DestructableTest, AnOpenGateStaysPassableWhenItsChunkJoinsTheUpdate) {
    Load("[Door]\nbDisableCollisionOnOpenClose = 1\n[Open]\nstartState = GS_Opened\n[Shut]\nstartState = GS_Closed\n");
    TestCollisionManager manager;
    ColObjDescriptor desc;
    desc.Init();
    desc.radius = 10;
    for (const char* instance : {"Open", "Shut"}) {
        SCOPED_TRACE(instance);
        auto* g = Make<GateEntityDescriptor, GateEntity>("Door", instance);
        // The collision is attached after the gate was made, so the gate's start state has not
        // acted on it yet.
        CollisionData* d = g->pCollisionData = manager.Add();
        d->Init(QVVector3(0, 50, 0), QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, g, &desc, nullptr,
                QVProp::loadInfo, nullptr, CS_None, COT_Normal, false, false, true, nullptr, false);
        const bool open = g->GetState() == GS_Opened;
        // Both gates begin with their collision off. The closed one must therefore be switched on
        // by the join, and the open one must end up off in spite of it.
        d->Disable();
        QVMessage joined{QVMSG_JoinedUpdate, nullptr};
        g->Message(&joined);
        EXPECT_EQ(d->colInfo.bEnabled, !open);
        d->Deinit();
        // The record belongs to the test's manager, so the gate lets go of it before the next
        // round.
        g->pCollisionData = nullptr;
    }
}

// A frag piece shows its own parts of the model ("F_", any case; the switch
// yard's run shows them on a broken model) and, fading,
// shrinks about the middle of its bounds rather than its origin.
TEST_F(DestructableTest, AFragPieceShowsItsPartsAndShrinksAboutItsMiddle) {
    Load("[Piece]\n");
    // The callback gives the type its model before the descriptor is finished, so no model file is
    // needed.
    auto* d = Descriptor<FragPieceDescriptor, FragPiece>("Piece", [](FragPieceDescriptor* d) {
        // Three unit quads at x 0, 10 and 20: the bounds' middle is at x 10.5.
        d->pModel = TestModel_Add("shards", {"F_Left", "Body", "f_right"}, {"stone"});
    });
    strcpy(d->modelName, "shards");
    auto* f = Prop<FragPiece>(d, nullptr);
    ASSERT_NE(f->pModel, nullptr);
    // Indices follow the order of the part names above: 0 is "F_Left" and 2 is "f_right", one in
    // each case of the prefix.
    EXPECT_TRUE(QVModel_IsSubObjectEnabled(f->pModel, SOT_Mesh, 0));
    EXPECT_TRUE(QVModel_IsSubObjectEnabled(f->pModel, SOT_Mesh, 2));

    // Starting from the identity, the scale and shift read back below are the work of the update.
    QVModel_SetWorldMatrix(f->pModel, Matrix::identity);
    f->rotation = GameQuaternion(1, 0, 0, 0);
    f->bFading = true;
    f->fLifeTime = 0.0f;
    f->fFadeTime = 1.0f;  // half way through the fade: half size
    f->Update();
    const Matrix& m = *QVModel_GetWorldMatrix(f->pModel);
    EXPECT_NEAR(m.m[0][0], 0.5f, 1e-4f);
    // The bounds run from 0 to 21 in x. Halved about the origin, 10.5 would land at 5.25, so the
    // matrix has to add the missing 5.25 as a shift.
    EXPECT_NEAR(QVMath_ApplyMatrix(QVVector3(10.5f, 0.5f, 0.0f), m).x, 10.5f, 1e-3f) << "the middle stays where it was";
}

}  // namespace
}  // namespace destructable
