// The entities built on region volumes, made from inline ini text: triggers
// and plane triggers, progress checkpoints and their manager, respawn
// regions, damage regions and pistons, water volumes, collision quads and the
// message relay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Entities/Placements/CellDataProp.h"
#include "qv/scene/QVSceneManager.h"
#include "game/Entities/Placements/NavigationProps.h"
#include "game/Entities/Placements/PortalLock.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "support/TestProps.h"
#include "game/Entities/Placements/WarpPoint.h"
#include "game/Entities/Regions/ChallengeTrigger.h"
#include "game/Entities/Regions/DamageRegion.h"
#include "game/Entities/Regions/DynamicCollisionQuadEntity.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/Entities/Regions/Trigger.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/MessageRelayProp.h"
#include "game/Script/GameScript.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestActor.h"
#include "support/game/TestBrain.h"

namespace {

// A float variable that scripts count up, registered while it lives.
struct CountVariable : public ScriptVariable {
    ScriptManager* manager;
    CountVariable(ScriptManager* m, const char* name)
        : ScriptVariable(name, "", nullptr, nullptr, SPT_Float, 0.0f, nullptr), manager(m) {
        manager->RegisterVariable(this);
    }
    ~CountVariable() { manager->DeregisterVariable(this); }
    float Value() const { return value.fValue; }
};

// A player stand-in at a position of its own, with a state machine, that
// records the damage and the respawns it is sent and the states it is put in.
class RegionActor : public TestActor {
public:
    StateMachine sm;
    TestBrain brain;
    Matrix m = Matrix::identity;
    std::vector<float> damage;
    std::vector<unsigned> damageTypes;
    int respawns = 0;
    QVVector3 respawnPos, respawnDir;
    std::vector<int> states;

    RegionActor() {
        TestActor_StandAlone(this, &m, nullptr, nullptr);
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        sm.iState = ACTORSTATE_Idle;
        pSM = &sm;
        m_health = 100.0f;
        brain.player = true;
        pPlayerBrain = &brain;
    }
    // Steered by its player brain, or by none (as AI).
    void Human(bool on) {
        playerControlled = on;
        pBrain = on ? &brain : nullptr;
    }
    ~RegionActor() override {
        pSM = nullptr;
        pBrain = nullptr;
        pPlayerBrain = nullptr;
    }
    void At(float x, float y, float z) { m.SetTranslation(QVVector3(x, y, z)); }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) {
            damage.push_back(static_cast<MsgDamage*>(msg)->fDamageValue);
            damageTypes.push_back(static_cast<MsgDamage*>(msg)->type);
        } else if (msg->eType == MSG_ReSpawn) {
            respawns++;
            respawnPos = static_cast<MsgReSpawn*>(msg)->vSpawnPos;
            respawnDir = static_cast<MsgReSpawn*>(msg)->vFaceDir;
        }
    }
    void SetState(int s, bool, bool) override {
        states.push_back(s);
        sm.iState = s;
    }
};

class RegionEntityTest : public EntityTest {
protected:
    PropertySystem* system = nullptr;
    GameMessageStrings* strings = nullptr;
    ScriptManager* manager = nullptr;
    CountVariable* entered = nullptr;
    CountVariable* left = nullptr;
    GameScript* game = nullptr;
    PlayerManager players;
    ProgressCheckPointManager checkpoints;
    RespawnRegionManager respawns;
    WaterVolumeManager water;
    DynamicCollisionQuadManager quads;
    RegionActor p1, p2;

    void SetUp() override {
        system = new PropertySystem;
        strings = new GameMessageStrings;
        manager = new ScriptManager;
        manager->Init();
        entered = new CountVariable(manager, "entered");
        left = new CountVariable(manager, "left");
        game = new GameScript;
        game->Init();
        EntityTest::SetUp();
        checkpoints.Init();
        gUpdateTimeDelta = 1.0f / 60.0f;
        p1.uniqueID = 1;
        p2.uniqueID = 2;
        p1.At(-1000, 0, 0);
        p2.At(-1000, 0, 0);
    }
    void TearDown() override {
        checkpoints.Deinit();
        respawns.Deinit();
        water.Deinit();
        quads.Deinit();
        EntityTest::TearDown();
        game->Deinit();
        delete game;
        delete left;
        delete entered;
        manager->Deinit();
        delete manager;
        delete strings;
        delete system;
    }
    // Both slots filled with the stand-ins, each human or not.
    void Players(bool human1, bool human2) {
        p1.Human(human1);
        p2.Human(human2);
        TestPlayers_SetActor(0, &p1);
        TestPlayers_SetActor(1, &p2);
        players.totalPlayers = 2;
    }
    template <class P, class D = GameEntityDescriptor>
    P* Make(const char* type, const char* instance) {
        return Prop<P>(Descriptor<D, P>(type), instance);
    }
};

// ---------------------------------------------------------------------------
// Triggers

// A trigger's lines watching both players in a sphere, counting entries and exits.
const std::string kTriggerLines = R"(pTarget1Name = Player1
pTarget2Name = Player2
pScriptOnEnter = "increment entered"
pScriptOnExit = "increment left"
region
{
    SphereData
    {
        vSphere = 0 0 0 100
    }
}
)";

// Two visits by the first target: with the default flags each script runs
// once, with TBF_Enable alone on every entry and exit, with events disabled
// never, though the transitions are still tracked.
TEST_F(RegionEntityTest, TriggerFlagsDecideHowOftenItsScriptsRun) {
    struct Case {
        const char* flags;
        float enters, exits;
    } const cases[] = {
        {nullptr, 1, 1},
        {"TBF_Enable", 2, 2},
        {"TBF_Enable|TBF_DisableEvents", 0, 0},
    };
    std::string text = "[T]\n";
    for (const Case& c : cases) {
        text += "[" + std::to_string(&c - cases) + "]\n" + kTriggerLines;
        text += "iType = TTT_Target1\n";
        if (c.flags) text += std::string("iTriggerFlags = ") + c.flags + "\n";
    }
    Load(text);
    Players(true, false);
    GameEntityDescriptor* d = Type<Trigger>("T");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags ? c.flags : "default");
        entered->value.fValue = left->value.fValue = 0.0f;
        Trigger* t = Prop<Trigger>(d, std::to_string(&c - cases).c_str());
        int transitions = 0;
        for (int visit = 0; visit < 2; visit++) {
            p1.At(0, 0, 0);
            t->Update();
            transitions += (t->iTargetFlags & TBF_EnterTransition) != 0;
            t->Update();  // still inside: nothing new
            EXPECT_FALSE(t->iTargetFlags & TBF_EnterTransition);
            p1.At(500, 0, 0);
            t->Update();
            transitions += (t->iTargetFlags & TBF_ExitTransition) != 0;
        }
        EXPECT_EQ(transitions, 4);
        EXPECT_EQ(entered->Value(), c.enters);
        EXPECT_EQ(left->Value(), c.exits);
    }
}

// A trigger resolved before the player slots are filled watches the player
// once it comes, not the prop that happens to have unique id 1.
TEST_F(RegionEntityTest, TriggerOnPlayer1FindsThePlayerThatComesAfterIt) {
    Load("[T]\n[Inst]\n" + kTriggerLines + "iType = TTT_Target1\n");
    RegionActor yard;
    yard.uniqueID = 1;
    yard.At(0, 0, 0);
    QVSceneManager::PropResolver_Init();
    QVSceneManager::PropResolver_Add(&yard, "1 Yard1");
    Trigger* t = Make<Trigger>("T", "Inst");
    t->Update();
    EXPECT_EQ(entered->Value(), 0);  // no player yet: nothing is inside
    Players(true, false);
    t->Update();
    EXPECT_EQ(entered->Value(), 0);  // the player is far off
    p1.At(0, 0, 0);
    t->Update();
    EXPECT_EQ(entered->Value(), 1);
    QVSceneManager::PropResolver_Remove(&yard);
    QVSceneManager::PropResolver_Deinit();
}

TEST_F(RegionEntityTest, EitherTriggerLeavesOnlyWhenBothTargetsAreOut) {
    Load("[T]\n[Inst]\n" + kTriggerLines + "iType = TTT_Either\niTriggerFlags = TBF_Enable\n");
    Players(true, true);
    Trigger* t = Make<Trigger>("T", "Inst");
    p1.At(0, 0, 0);
    t->Update();
    EXPECT_EQ(entered->Value(), 1);
    p2.At(50, 0, 0);
    t->Update();
    p1.At(500, 0, 0);
    t->Update();
    EXPECT_EQ(left->Value(), 0);  // the second target is still in
    p2.At(500, 0, 0);
    t->Update();
    EXPECT_EQ(left->Value(), 1);
    EXPECT_EQ(entered->Value(), 1);
}

TEST_F(RegionEntityTest, TriggerDisabledAndEnabledWithTheTargetInsideDoesNotEnterAgain) {
    Load("[T]\n[Inst]\n" + kTriggerLines + "iType = TTT_Target1\niTriggerFlags = TBF_Enable\n");
    Players(true, false);
    Trigger* t = Make<Trigger>("T", "Inst");
    p1.At(0, 0, 0);
    t->Update();
    QVMessage off = {MSG_Disable, nullptr}, on = {MSG_Enable, nullptr};
    t->Message(&off);
    t->Update();
    EXPECT_FALSE(t->iTargetFlags & TBF_Enable);
    t->Message(&on);
    t->Update();
    EXPECT_TRUE(t->iTargetFlags & TBF_WasInZone);
    EXPECT_EQ(entered->Value(), 1);
}

// Player 1 crosses the box front to back while player 2 crosses back to
// front: neither exit event is raised; both crossing front to back raise one.
TEST_F(RegionEntityTest, PlaneTriggerRaisesAnExitOnlyWhenBothLeaveOneWay) {
    Load(R"([P]
[Inst]
boxData
{
    mLocalToWorld = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
    volume = 0 0 0 1 100 100 50
}
*PropertyReflect_Event = ppProperty
{
    pEventName = onPosExit
    pScript = "increment entered"
}
*PropertyReflect_Event = ppProperty
{
    pEventName = onNegExit
    pScript = "increment left"
}
)");
    Players(true, true);
    PlaneTrigger* t = Make<PlaneTrigger>("P", "Inst");
    auto step = [&](float z1, float z2) {
        p1.At(0, 0, z1);
        p2.At(0, 0, z2);
        t->Update();
    };
    step(-200, 200);
    step(0, 0);     // both inside
    step(200, -200);  // player 1 out the front, player 2 out the back
    step(400, -400);
    EXPECT_EQ(entered->Value(), 0);
    EXPECT_EQ(left->Value(), 0);
    step(0, 0);
    step(200, 200);  // both out the front
    EXPECT_EQ(entered->Value(), 1);
    EXPECT_EQ(left->Value(), 0);
}

// ---------------------------------------------------------------------------
// Progress checkpoints

const char* const kCheckPointText = R"([C]
[A]
pName = 71 A
worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 100 0 0 1
fRadius = 40
region
{
    SphereData
    {
        vSphere = 100 0 0 50
    }
}
[B]
pName = 72 B
worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 500 0 0 1
region
{
    SphereData
    {
        vSphere = 500 0 0 50
    }
}
)";

TEST_F(RegionEntityTest, CheckpointsTakeOverFromEachOtherAndReEnteringChangesNothing) {
    Load(kCheckPointText);
    Players(true, false);
    ProgressCheckPointDescriptor* d = Descriptor<ProgressCheckPointDescriptor, ProgressCheckPoint>("C");
    ProgressCheckPoint* a = Prop<ProgressCheckPoint>(d, "A");
    ProgressCheckPoint* b = Prop<ProgressCheckPoint>(d, "B");
    EXPECT_EQ(checkpoints.GetActive(), nullptr);
    p1.At(100, 0, 0);
    a->Update();
    EXPECT_EQ(checkpoints.GetActive(), a);
    EXPECT_FALSE(checkpoints.SetActive(a));  // re-entering the active one
    p1.At(500, 0, 0);
    a->Update();
    b->Update();
    EXPECT_EQ(checkpoints.GetActive(), b);
    p1.At(100, 0, 0);
    a->Update();
    EXPECT_EQ(checkpoints.GetActive(), a);  // the older one again
    // An AI-controlled actor is brought back at once at the centre.
    checkpoints.RespawnPlayer(&p2);
    EXPECT_EQ(p2.respawns, 1);
    EXPECT_EQ(p2.respawnPos, QVVector3(100, 0, 0));
    EXPECT_EQ(p2.respawnDir, QVVector3(0, 0, -1));
}

// Two human players: the first to die waits (flagged for the HUD while the
// checkpoint is out of its view); when the second dies too they come back
// together, fRadius to each side along local x, facing local -z, with the
// player camera told to snap.
TEST_F(RegionEntityTest, TwoDeadPlayersRespawnAsAPair) {
    Load(kCheckPointText);
    Players(true, true);
    ProgressCheckPointDescriptor* d = Descriptor<ProgressCheckPointDescriptor, ProgressCheckPoint>("C");
    ProgressCheckPoint* a = Prop<ProgressCheckPoint>(d, "A");
    EXPECT_TRUE(checkpoints.SetActive(a));
    checkpoints.RespawnPlayer(&p1);
    EXPECT_EQ(p1.respawns, 0);
    EXPECT_EQ(checkpoints.m_hPlayerToRespawn.pActor, &p1);
    p1.iActorFlags |= kActorWaitingForCheckpoint;  // as the HUD is told while it waits
    checkpoints.RespawnPlayer(&p1);  // the one already waiting: nothing changes
    EXPECT_EQ(checkpoints.m_hPlayerToRespawn.pActor, &p1);
    checkpoints.RespawnPlayer(&p2);
    EXPECT_EQ(p1.respawns, 1);
    EXPECT_EQ(p2.respawns, 1);
    EXPECT_EQ(p2.respawnPos, QVVector3(140, 0, 0));  // the newcomer on slot 0
    EXPECT_EQ(p1.respawnPos, QVVector3(60, 0, 0));
    EXPECT_EQ(p1.respawnDir, QVVector3(0, 0, -1));
    EXPECT_FALSE(p1.iActorFlags & kActorWaitingForCheckpoint);
    EXPECT_FALSE(checkpoints.m_hPlayerToRespawn.IsValid());
}

// ---------------------------------------------------------------------------
// Respawn regions

const char* const kRespawnText = R"([R]
[Inst]
pName = 80 Pit
region
{
    SphereData
    {
        vSphere = 0 0 0 100
    }
}
)";

TEST_F(RegionEntityTest, RespawnRegionKillsOnePlayerAFrameInSlotOrder) {
    Load(kRespawnText);
    Players(true, true);
    RespawnRegion* r = Make<RespawnRegion>("R", "Inst");
    p1.At(10, 0, 0);
    p2.At(-10, 0, 0);
    r->Update();
    EXPECT_EQ(p1.m_health, 0.0f);
    EXPECT_EQ(p2.m_health, 100.0f);
    p1.At(1000, 0, 0);  // the dead one is taken away
    r->Update();
    EXPECT_EQ(p2.m_health, 0.0f);
    EXPECT_EQ(respawns.IsPointInsideRegion(QVVector3::zero, false), r);

    QVMessage off = {MSG_Disable, nullptr};
    r->Message(&off);
    EXPECT_FALSE(r->IsWithin(QVVector3::zero));
    EXPECT_TRUE(r->IsWithinEnabledOrDisabled(QVVector3::zero));
    EXPECT_EQ(respawns.IsPointInsideRegion(QVVector3::zero, false), nullptr);
    r->Deinit();
    props.clear();
    EXPECT_EQ(respawns.m_count, 0);
}

TEST_F(RegionEntityTest, RespawnListsRefuseBeyondTheirCapacityNamingTheEntity) {
    RegionActor actors[5];
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; i++) {
        actors[i].uniqueID = 900 + i;
        EXPECT_EQ(respawns.AddRespawnable(&actors[i]), i < 4);
    }
    EXPECT_TRUE(respawns.AddRespawnable(&actors[1]));  // listed once
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("actor 904 left out"), std::string::npos) << said;
    EXPECT_EQ(respawns.m_respawnableCount, 4);
    respawns.RemoveRespawnable(&actors[0]);
    EXPECT_EQ(respawns.m_respawnableCount, 3);
}

// The region and quad lists are fixed: the entity past the last place is
// left out with a message naming it, and the ones listed stay.
TEST_F(RegionEntityTest, RegionAndQuadListsRefuseTheEntityPastTheirCapacity) {
    const int regions = RespawnRegionManager::kMaxRegions + 1;
    const int quadCount = DynamicCollisionQuadManager::kMaxQuads + 1;
    std::string text = "[R]\n[Q]\n";
    for (int i = 0; i < regions; i++)
        text += "[R" + std::to_string(i) + "]\npName = " + std::to_string(2000 + i) + "\n";
    for (int i = 0; i < quadCount; i++)
        text += "[Q" + std::to_string(i) + "]\npName = " + std::to_string(3000 + i) +
                "\nvBottomCorner = 100 0 0\nvTop = 100 200 300\n";
    Load(text);
    GameEntityDescriptor* r = Descriptor<GameEntityDescriptor, RespawnRegion>("R");
    GameEntityDescriptor* q = Descriptor<GameEntityDescriptor, DynamicCollisionQuadEntity>("Q");
    testing::internal::CaptureStdout();
    for (int i = 0; i < regions; i++) Prop<RespawnRegion>(r, ("R" + std::to_string(i)).c_str());
    for (int i = 0; i < quadCount; i++) Prop<DynamicCollisionQuadEntity>(q, ("Q" + std::to_string(i)).c_str());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(respawns.m_count, RespawnRegionManager::kMaxRegions);
    EXPECT_NE(said.find("respawn region 2200 left out: the level has more than 200"), std::string::npos) << said;
    EXPECT_EQ(said.find("respawn region 2199 left out"), std::string::npos) << said;
    EXPECT_EQ(quads.GetQuadCount(), DynamicCollisionQuadManager::kMaxQuads);
    EXPECT_NE(said.find("collision quad 3032 left out: the level has more than 32"), std::string::npos) << said;
    EXPECT_EQ(said.find("collision quad 3031 left out"), std::string::npos) << said;
}

// ---------------------------------------------------------------------------
// Damage regions and pistons

TEST_F(RegionEntityTest, DamageRegionHurtsThePlayersInsideBySecondsButNotWhileTheyFlinch) {
    Load(R"([D]
fDamageToApply = 30
[Inst]
region
{
    SphereData
    {
        vSphere = 0 0 0 100
    }
}
)");
    Players(true, true);
    DamageRegion* r = Make<DamageRegion, DamageRegionDescriptor>("D", "Inst");
    p1.At(0, 0, 0);
    p2.At(0, 0, 0);
    p2.sm.iState = ACTORSTATE_Flinch;
    for (int i = 0; i < 60; i++) r->Update();
    ASSERT_EQ(p1.damage.size(), 60u);
    float sum = 0.0f;
    for (float v : p1.damage) sum += v;
    EXPECT_NEAR(sum, 30.0f, 1e-4f);
    EXPECT_EQ(p1.damageTypes[0], (unsigned)DamageType_Region);
    EXPECT_TRUE(p2.damage.empty());
}

TEST_F(RegionEntityTest, PistonSlowsByPushesAndLetsGoOnlyOfAPushingActor) {
    Load("[Piston]\n[Inst]\n");
    Players(true, false);
    PistonProp* p = Make<PistonProp, PistonPropDescriptor>("Piston", "Inst");
    MsgForceApplied push(&p1);
    for (int i = 0; i < 3; i++) p->Message(&push);
    EXPECT_NEAR(p->fSpeedMultiplier, 0.175f, 1e-6f);
    EXPECT_EQ(p->pTargetActor, &p1);
    MsgForceApplied other(&p2);
    p->Message(&other);  // a second actor during the first one's hold
    EXPECT_EQ(p->pTargetActor, &p1);
    EXPECT_NEAR(p->fSpeedMultiplier, 0.175f, 1e-6f);
}

// ---------------------------------------------------------------------------
// Water volumes, quads and the relay

const char* const kWaterText = R"([W]
[Low]
volume
{
    mLocalToWorld = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
    volume = 0 0 0 1 100 50 100
}
[High]
volume
{
    mLocalToWorld = 1 0 0 0 0 1 0 0 0 0 1 0 50 20 0 1
    volume = 0 0 0 1 100 50 100
}
)";

TEST_F(RegionEntityTest, WaterVolumesAnswerLastAddedFirstFacesIncludedAndLeaveAtTeardown) {
    Load(kWaterText);
    WaterVolumeDescriptor* d = Descriptor<WaterVolumeDescriptor, WaterVolume>("W");
    WaterVolume* low = Prop<WaterVolume>(d, "Low");
    WaterVolume* high = Prop<WaterVolume>(d, "High");
    float h = 0.0f;
    WaterVolume* v = nullptr;
    EXPECT_TRUE(water.IsWithin(QVVector3(60, 0, 0), &h, &v));
    EXPECT_EQ(v, high);
    EXPECT_EQ(h, 70.0f);
    EXPECT_TRUE(water.IsWithin(QVVector3(-100, 50, 0), &h, &v));  // on the low box's corner
    EXPECT_EQ(v, low);
    EXPECT_EQ(h, 50.0f);
    EXPECT_FALSE(water.IsWithin(QVVector3(-101, 0, 0), &h, &v));
    high->Deinit();
    props.pop_back();
    EXPECT_TRUE(water.IsWithin(QVVector3(60, 0, 0), &h, &v));
    EXPECT_EQ(v, low);
    low->Deinit();
    props.pop_back();
    EXPECT_EQ(water.count, 0);
}

TEST_F(RegionEntityTest, QuadTurnsWithTheCameraAndLeavesItsListAtTeardown) {
    Load("[Q]\n[Inst]\nvBottomCorner = 100 0 0\nvTop = 100 200 300\n[Flip]\nvBottomCorner = 100 0 0\nvTop = 100 "
         "200 300\nbDirection = False\n");
    DynamicCollisionQuadEntity* q = Make<DynamicCollisionQuadEntity>("Q", "Inst");
    DynamicCollisionQuadEntity* flip = Make<DynamicCollisionQuadEntity>("Q", "Flip");
    ASSERT_EQ(quads.GetQuadCount(), 2);
    quads.Update(QVVector3(0, 500, 0));
    const DynamicCollisionQuad* a = quads.GetQuad(0);
    EXPECT_EQ(a->vWidthAndHeight.x, 300.0f);
    EXPECT_EQ(a->vWidthAndHeight.y, 200.0f);
    EXPECT_EQ(a->vPlaneDir, QVVector3(1, 0, 0));
    EXPECT_EQ(a->vPlaneNormal.z, 1.0f);  // (dir.z, 0, -dir.x) flipped by the default bDirection
    EXPECT_EQ(quads.GetQuad(1)->vPlaneNormal, QVVector3(0, 0, -1));
    EXPECT_EQ(quads.GetQuad(1)->vWidthAndHeight.x, 300.0f);
    QVMessage off = {MSG_Disable, nullptr};
    q->Message(&off);
    EXPECT_FALSE(a->bEnabled);
    q->Deinit();
    flip->Deinit();
    props.clear();
    EXPECT_EQ(quads.GetQuadCount(), 0);
}

// A message to the relay reaches its 20 listeners in the order they joined;
// the second block of 16 is made at the 17th; the 129th is refused.
TEST_F(RegionEntityTest, RelayPassesMessagesToItsListenersInOrder) {
    struct Listener : QVProp {
        std::vector<int>* log;
        void Message(QVMessage* msg) override { log->push_back(uniqueID * 1000 + msg->eType); }
    };
    std::vector<int> log;
    std::vector<Listener> listeners(129);
    MessageRelayProp relay;
    relay.Init();
    for (int i = 0; i < 20; i++) {
        listeners[i].uniqueID = i + 1;
        listeners[i].log = &log;
        EXPECT_TRUE(relay.AddListener(&listeners[i]));
        EXPECT_EQ(relay.pListenerProps[1] != nullptr, i >= 16);
    }
    QVMessage on = {MSG_On, nullptr};
    relay.Message(&on);
    ASSERT_EQ(log.size(), 20u);
    for (int i = 0; i < 20; i++) EXPECT_EQ(log[i], (i + 1) * 1000 + MSG_On);
    for (int i = 20; i < 128; i++) EXPECT_TRUE(relay.AddListener(&listeners[i]));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(relay.AddListener(&listeners[128]));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("has 128 listeners"), std::string::npos);
    relay.Deinit();
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Challenge triggers and warp points

// The prompt volume's reference point picks the nearer player (player 1 on
// a tie); a region without a volume has none and is never entered.
TEST_F(RegionEntityTest, ChallengeTriggerWatchesItsFirstVolumeAndNoVolumeIsNeverEntered) {
    Load(R"([C]
[Box]
region
{
    SphereData
    {
        vSphere = 500 0 0 50
    }
    BoxData
    {
        mLocalToWorld = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
        volume = 0 0 0 1 100 100 100
    }
}
[Empty]
region
{
}
)");
    Players(true, true);
    GameEntityDescriptor* d = Type<ChallengeTrigger>("C");
    ChallengeTrigger* box = Prop<ChallengeTrigger>(d, "Box");
    ChallengeTrigger* empty = Prop<ChallengeTrigger>(d, "Empty");
    EXPECT_EQ(box->m_type, CRT_Box);  // spheres and boxes: watched as a box, the first only
    EXPECT_FALSE(box->IsInVolume(QVVector3(500, 0, 0)));
    EXPECT_TRUE(box->IsInVolume(QVVector3(100, 0, 0)));
    QVVector3 ref;
    EXPECT_TRUE(box->ReferencePoint(&ref));
    EXPECT_FALSE(empty->ReferencePoint(&ref));
    EXPECT_FALSE(empty->IsInVolume(QVVector3::zero));
}

TEST_F(RegionEntityTest, WarpPointsListEightAndCutLongNames) {
    std::string text = "[W]\n";
    for (int i = 0; i < 9; i++)
        text += "[W" + std::to_string(i) + "]\npName = " + std::to_string(500 + i) +
                " Warp_with_a_name_longer_than_thirty_one\n";
    Load(text);
    GameEntityDescriptor* d = Type<WarpPoint>("W");
    testing::internal::CaptureStdout();
    std::vector<WarpPoint*> made;
    for (int i = 0; i < 9; i++) made.push_back(Prop<WarpPoint>(d, ("W" + std::to_string(i)).c_str()));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("cut to 31 characters"), std::string::npos) << said;
    EXPECT_NE(said.find("not listed: the level has more than 8"), std::string::npos) << said;
    EXPECT_STREQ(made[0]->GetName(), "Warp_with_a_name_longer_than_th");
    EXPECT_EQ(WarpPoint::warps[7], made[7]);
    made[0]->Deinit();
    props.erase(props.begin());
    EXPECT_EQ(WarpPoint::warps[0], nullptr);
}

}  // namespace

namespace {

// Two cells joined by one portal each way; the lock's data set as a box
// over the portal would set it.
struct TwoCells {
    Cell a{}, b{};
    PortalData pa{}, pb{};
    TwoCells() {
        pa.pNeighbour = &b;
        pb.pNeighbour = &a;
        a.pPortalData = &pa;
        b.pPortalData = &pb;
        a.numPortals = b.numPortals = 1;
    }
};

TEST(PortalLockTest, ALockWithoutAPortalLocksNothingAndOneWithoutTypesIsOrdinary) {
    struct Case {
        const char* what;
        int portal;
        std::vector<int> types;
        unsigned short state;
    } const cases[] = {
        {"no portal found", -1, {}, 0},
        {"no excluded types: an ordinary lock", 0, {}, 0x8},
        {"excluded types", 0, {3, 4}, 0x8},
        {"closed for everything", 0, {kPortalLockAll}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoCells cells;
        PortalLockData d;
        d.Init(nullptr);
        d.pCell = &cells.a;
        d.portal = c.portal;
        d.neighbourPortal = c.portal;
        std::vector<int> types = c.types;
        d.pEntityType = types.empty() ? nullptr : types.data();
        d.numTypes = (int)types.size();
        d.Enable();
        EXPECT_EQ(cells.pa.state, c.state);
        EXPECT_EQ(cells.pb.state, c.state);
        d.Disable();
        EXPECT_EQ(cells.pa.state, 0);
        d.pEntityType = nullptr;  // the test's own list
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Navigation props

namespace {

// Two path-node props: "A" has one path of three nodes (five lines less two;
// a fourth "PathNodes" line past that count is ignored), "B" one path with room for two nodes but
// only one given.
const std::string kPathNodeLines = R"([A]
Paths
{
    Path
    {
        Name = a
        PathNodes
        {
            P = 1 0 0
        }
        PathNodes
        {
            P = 2 0 0
        }
        PathNodes
        {
            P = 3 0 0
        }
        PathNodes
        {
            P = 4 0 0
        }
    }
}
[B]
Paths
{
    Path
    {
        Name = b
        Speed = 1
        Other = 0
        PathNodes
        {
            P = 9 0 0
        }
    }
}
)";

class NavigationPropTest : public EntityTest {
protected:
    template <class P>
    P* Make(const char* instance) {
        P* p = TestProps_Make<P>(Descriptor<>("T"), &ini, instance, PropCreatorHelper<P>);
        props.push_back(p);
        return p;
    }
};

TEST_F(NavigationPropTest, PathNodesFillOnlyTheirCountAndADisableClosesTheRingValidatingEachCellOnce) {
    Load(kPathNodeLines + "[T]\n");
    PathNodeProp* a = Make<PathNodeProp>("A");
    PathNodeProp* b = Make<PathNodeProp>("B");
    ASSERT_EQ(a->numPaths, 1);
    ASSERT_EQ(a->pPath[0].numNodes, 3);
    EXPECT_FLOAT_EQ(a->pPath[0].pData[2].node.pos.x, 3.0f);
    ASSERT_EQ(b->pPath[0].numNodes, 1);
    for (int n = 0; n < 3; n++) EXPECT_EQ(a->pPath[0].pData[n].pLink, &a->pPath[0]);

    // Cells: A's nodes in c0, c0, c1; B's node in c2, joined to c1 by a path link.
    Cell cells[3] = {};
    PortalData p12{}, p21{};
    p12.pNeighbour = &cells[2];
    p21.pNeighbour = &cells[1];
    p12.state = p21.state = PORTAL_STATE_PATHLINK;
    cells[1].pPortalData = &p12;
    cells[1].numPortals = 1;
    cells[2].pPortalData = &p21;
    cells[2].numPortals = 1;
    PathNodePath& pa = a->pPath[0];
    PathNodePath& pb = b->pPath[0];
    pa.pData[0].node.pCell = pa.pData[1].node.pCell = &cells[0];
    pa.pData[2].node.pCell = &cells[1];
    pb.pData[0].node.pCell = &cells[2];
    // Ring: A2 -> B0 -> A2.
    pa.pData[2].pLink = &pb;
    pa.pData[2].pos = 0;
    pb.pData[0].pLink = &pa;
    pb.pData[0].pos = 2;

    b->Disable();
    EXPECT_EQ(pa.pData[2].pLink, &pa);  // the ring closed around B's node
    EXPECT_EQ(pa.pData[2].pos, 2);
    EXPECT_EQ(pb.pData[0].pLink, &pb);
    EXPECT_EQ(p12.state & PORTAL_STATE_PATHLINK, 0);  // c2 validated: no path crosses now
    EXPECT_EQ(p21.state & PORTAL_STATE_PATHLINK, 0);
}

TEST_F(NavigationPropTest, PathNodeEnableActsOnlyWhenTheStateChangesAndCellsBeyondTheLimitAreNamed) {
    std::string text = "[A]\nPaths\n{\n    Path\n    {\n        Name = a\n        Speed = 1\n";
    const int nodes = PathNodeProp::kMaxRememberedCells + 1;
    for (int i = 0; i < nodes; i++) text += "        PathNodes\n        {\n            P = " + std::to_string(i) + " 0 0\n        }\n";
    Load(text + "    }\n}\n[T]\n");
    PathNodeProp* a = Make<PathNodeProp>("A");
    ASSERT_EQ(a->pPath[0].numNodes, nodes);
    std::vector<Cell> cells(nodes, Cell{});
    for (int i = 0; i < nodes; i++) a->pPath[0].pData[i].node.pCell = &cells[i];

    QVMessage on = {MSG_Enable, nullptr}, off = {MSG_Disable, nullptr};
    a->Message(&on);  // already enabled: nothing
    EXPECT_TRUE(a->IsEnabled());
    testing::internal::CaptureStdout();
    a->Message(&off);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_NE(said.find("PathNodeProp: prop"), std::string::npos) << said;
    EXPECT_NE(said.find("more than 128 cells"), std::string::npos) << said;
    a->Message(&on);
    EXPECT_TRUE(a->IsEnabled());
}

TEST_F(NavigationPropTest, NavCellTypesTablesAndPropsOutsideEveryCell) {
    Load(R"([Z]
CellType = zerogravity
[S]
CellType = suction
[D]
CellType = Death
[I]
SuctionSpeed = 2.5
SuctionPoint = 1 2 3
[C]
pos = 5 0 5
weeniedata
{
    weenieid = 7
    scale = 2 2 2
}
[T]
)");
    struct Case {
        const char* type;
        int expect;
        bool table;
    } const cases[] = {{"Z", NCT_ZeroGravity, true}, {"S", NCT_Suction, true}, {"D", NCT_Death, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* d = Descriptor<NavCellPropDescriptor, NavCellProp>(c.type);
        EXPECT_EQ(d->type, c.expect);  // the texts are exact: "Death" is no type and means death
        NavCellProp* p = Prop<NavCellProp>(d, "I");
        EXPECT_EQ(p->pPropData != nullptr, c.table);
        EXPECT_FLOAT_EQ(p->fSuckSpeed, 2.5f);
        EXPECT_FLOAT_EQ(p->vSuctionPoint.z, 3.0f);
        QVProp other;
        EXPECT_FALSE(p->IsOnList(&other));
        if (c.table) {
            p->pPropData[15].pProp = &other;
            EXPECT_TRUE(p->IsOnList(&other));
        }
    }
    // No world's cell map holds the point: the cell-data prop stays unattached.
    CellDataProp* cd = TestProps_Make<CellDataProp>(Descriptor<>("T"), &ini, "C",
                                                     PropCreatorHelper<CellDataProp>);
    props.push_back(cd);
    cd->Resolve();
    EXPECT_EQ(cd->pCurrentCell, nullptr);
    EXPECT_EQ(cd->weenieData.id, 7u);
    EXPECT_FLOAT_EQ(cd->weenieData.scale.x, 2.0f);
    EXPECT_FLOAT_EQ(cd->position.x, 5.0f);
}

}  // namespace

