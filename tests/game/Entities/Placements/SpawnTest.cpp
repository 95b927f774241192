// Spawning and the boss fight, on entities made from inline ini text through
// a scene manager with the game's creation table: spawn points counting their
// spawns and deaths, the spawner's pool handing out actors nearest point
// first with their ids, the player spawn, and a two-stage fight swapping its
// boss.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "IniCompiler.h"
#include "qv/ini/QVIni.h"
#include "game/Camera/Camera.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/BossFight/BossFight.h"
#include "game/Entities/LevelProps/Collectable.h"
#include "game/Entities/Regions/ChallengeTrigger.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/Trigger.h"
#include "game/Entities/LevelProps/PropSpawner.h"
#include "game/Entities/LevelProps/SummonEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/Placements/Spawner.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestScene.h"

namespace spawntest {
namespace {

// Drives spawners, spawn points, player spawns, boss fights, pick-ups, prop spawners and a
// summoner in a one-chunk scene, with no level loaded. The text below holds types and placed
// instances together; a fixture pairs one of each into an entity and resolves it, and the test
// then calls Update or sends messages. Records refer to each other by the number in pName, so
// tests make a spawner before its points and a point before whatever watches it. Raised events
// gather in one shared log, which set-up empties. Teardown takes entities apart in reverse order
// of making, then the scene.
const char* const kSpawnTypes = R"([Grunt]
alias = "CLS_Actor"
defaultAbilities = "AA_Biped"
maxHealth = 100
[Guards]
alias = "CLS_Spawner"
[Point]
alias = "CLS_SpawnPoint"
[Watch]
alias = "CLS_Trigger"
[Check]
alias = "CLS_ProgressCheckPoint"
[Fight]
alias = "CLS_BossFight"
pStage
{
    pBossName = "Grunt"
}
pStage
{
    pBossName = "Grunt"
}
[Pool1]
pName = 90 Pool1
pActorName = "Grunt"
poolSize = 1
[Pool2]
pName = 91 Pool2
pActorName = "Grunt"
poolSize = 2
[Pool3Ids]
pName = 92 Pool3Ids
pActorName = "Grunt"
poolSize = 3
pInstanceName = "300"
[a_RionPalu]
alias = "Grunt"
[a_Sevra]
alias = "Grunt"
[Players]
alias = "CLS_PlayerSpawn"
[OnePlayer]
pName = 110 OnePlayer
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 1
    SpawnPointData
    {
        pos = 0 0 0
    }
    SpawnPointData
    {
        pos = 50 0 0
    }
}
[TwoPlayers]
pName = 111 TwoPlayers
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 2
    SpawnPointData
    {
        pos = 0 0 0
    }
    SpawnPointData
    {
        pos = 50 0 0
    }
}
[SpawnedHero]
alias = "Grunt"
[RegisteringPlayer]
pName = 112 RegisteringPlayer
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest|SPF_RegisterPlayers"
    maxActiveItems = 1
    SpawnPointData
    {
        pos = 150 0 150
    }
}
[NoActor]
pName = 93 NoActor
poolSize = 2
[Watcher]
pName = 150 Watcher
pTarget1Name = 100
iType = TTT_Target1
iTriggerFlags = TBF_Enable
region
{
    SphereData
    {
        vSphere = 0 0 0 100
    }
}
[Checkpoint]
pName = 160 Checkpoint
pos = 400 0 0
pSpawnPointVehicle = 100
[Dormant]
pName = 102 Dormant
data
{
    flags = "SPF_Active|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 1
    pSpawner = 90
    SpawnPointData
    {
        pos = 0 0 0
    }
}
[ThreeCycles]
pName = 100 ThreeCycles
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxSpawnItems = 3
    maxActiveItems = 1
    pSpawner = 90
    SpawnPointData
    {
        pos = 0 0 0
    }
}
[NoSlots]
pName = 101 NoSlots
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 0
    pSpawner = 91
    SpawnPointData
    {
        pos = 0 0 0
    }
}
[Sequential]
pName = 102 Sequential
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest|SPF_SpawnSequentially"
    maxActiveItems = 1
    pSpawner = 90
    SpawnPointData
    {
        pos = 10 0 0
    }
    SpawnPointData
    {
        pos = 20 0 0
    }
    SpawnPointData
    {
        pos = 30 0 0
    }
}
[Near]
pName = 103 Near
worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 100 0 0 1
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 2
    pSpawner = 91
    SpawnPointData
    {
        pos = 100 0 0
    }
}
[Far]
pName = 104 Far
worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 5000 0 0 1
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 2
    pSpawner = 91
    SpawnPointData
    {
        pos = 5000 0 0
    }
}
[IdPoint]
pName = 105 IdPoint
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 3
    pSpawner = 92
    SpawnPointData
    {
        pos = 0 0 0
    }
}
[SlotIds]
pName = 106 SlotIds
pInstanceName = "9"
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 3
    pSpawner = 92
    SpawnPointData
    {
        pos = 0 0 0
    }
}
[Orphan]
pName = 107 Orphan
data
{
    flags = "SPF_Active|SPF_Enabled|SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 1
    pSpawner = 93
    SpawnPointData
    {
        pos = 0 0 0
    }
}
[Box]
alias = "CLS_GameEntity"
[Hero]
alias = "CLS_Actor"
gameEntityFlags = "GEFLAG_Player"
defaultAbilities = "AA_Biped"
maxHealth = 100
[HeroAt0]
gameEntityFlags = "GEFLAG_Player"
[Pickup]
bEnableBob = 0
fRotationSpeed = 0
fRespawnTime = 0
iRespawnCount = 2
[TimedPickup]
bEnableBob = 0
iPowerUpType = "PUT_DoubleDamage"
[SpeedPickup]
bEnableBob = 0
iPowerUpType = "PUT_Speed"
[Relic]
[PickupAt]
worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
[RelicAt]
worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1
iArtefactID = 7
[Crates]
pName = 120 Crates
pPropName = "Grunt"
poolSize = 3
bSpawnOnStartup = "False"
sendMessageCount = 3
PropSpawnPoint
{
    pos = 40 0 0
}
[TimedCrates]
pName = 121 TimedCrates
pPropName = "Grunt"
poolSize = 2
bCheckForRespawn = "True"
respawnTime = 2.0
[Summoner]
pName = 130 Summoner
Transporter
{
    pEntityName = "140"
    worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 500 0 0 1
    vOffset = 0 0 25
}
Transporter
{
    pEntityName = "141"
    worldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 -500 0 0 1
}
Transporter
{
    pEntityName = "999"
}
[First]
pName = 140 First
[Second]
pName = 141 Second
[TheFight]
pName = 20 TheFight
SpawnPointObjectData
{
    flags = "SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 1
    SpawnPointData
    {
        pos = 150 0 0
    }
}
SpawnPointObjectData
{
    flags = "SPF_SpawnOnScreen|SPF_DisableCollisionTest"
    maxActiveItems = 1
    SpawnPointData
    {
        pos = 300 0 0
    }
}
)";

// 512 << 10 is 524288. Set-up passes it twice in the chunk's init record.
constexpr int kChunkMem = 512 << 10;

// The entities record the events they raise.
std::vector<std::string>& Events() {
    // A function-local static is built on first use and lives until the program ends, so events
    // would carry over from one test to the next if SetUp did not clear it.
    static std::vector<std::string> log;
    return log;
}
int Count(const char* name) {
    int n = 0;
    // Each comparison adds 0 or 1. The match is exact and case-sensitive: "onSpawn" and "OnSpawn"
    // would count as different events.
    for (const std::string& e : Events()) n += e == name;
    return n;
}
// A fight keeps only its own events ("On..."): its stages' spawn points
// raise theirs ("onSpawn" ...) on it too.
template <class Base, bool fightOnly = false>
class Recording : public Base {
public:
    // The event is logged before the base class handles it, so anything the base raises in
    // response lands later in the log. Tests that compare the order of events rely on this. The
    // message still reaches the base class in every case.
    void Message(QVMessage* msg) override {
        // Only MSG_Event messages are cast to MsgEvent. Other types give a null name and are not
        // logged.
        const char* name = msg->eType == MSG_Event ? static_cast<MsgEvent*>(msg)->pName : nullptr;
        // The filter looks at the first letter only: "OnFinish" is kept for a fight and "onSpawn"
        // is dropped. The log stores a std::string, so it does not depend on the message's own
        // text staying alive.
        if (name && (!fightOnly || name[0] == 'O')) Events().push_back(name);
        Base::Message(msg);
    }
};
using RecPoint = Recording<SpawnPoint>;
using RecFight = Recording<BossFight, true>;

// Base fixture for nearly everything here. It adds a scene with a single chunk to the actor
// fixture and replaces two globals, gQV and gUpdateTimeDelta, while a test runs. Both old values
// are saved in members and put back in TearDown, so a derived fixture that overrides SetUp must
// call this one first.
class SpawnTest : public ActorPlayersFixture {
protected:
    TestSceneManager scene;
    QVSceneManagerInit init{};
    QVSceneManager* savedScene = nullptr;
    float savedDelta = 0.0f;

    void SetUp() override {
        // This comes first because the scene is given a pointer to the same ini below, and that
        // ini has to hold the types when scene.Init runs.
        SetUpWith(kSpawnTypes);
        init.pGlobalModelIni = &ini;
        init.pPropCreationTable = gCreationTable;
        // One loaded chunk is enough: slot 0 becomes the working chunk below, and teardown walks
        // only that slot.
        init.maxLoadedChunks = 1;
        init.availableFrameTime = 1.0f;
        init.chunkInit[0] = QVChunkInit{kChunkMem, 0, 0, 0, true, nullptr, kChunkMem, 0};
        savedScene = gQV;
        // The global is switched before Init, so code that goes through gQV from here on reaches
        // this test's scene.
        gQV = &scene;
        scene.Init(&init);
        scene.SetWorkingChunk(scene.Slot(0));
        savedDelta = gUpdateTimeDelta;
        // One Update stands for a sixtieth of a second, so a time in a record turns into a number
        // of calls: 2.0 seconds is about 120 frames.
        gUpdateTimeDelta = 1.0f / 60.0f;
        Events().clear();
    }
    void TearDown() override {
        // The spawn points and fights first (they hold the spawners' actors),
        // then the rest of the fixture's props, then the scene's own.
        for (auto it = props.rbegin(); it != props.rend(); ++it) (*it)->Deinit();
        // Emptied so that nothing later in the teardown meets a prop that the loop above has
        // already deinitialised.
        props.clear();
        TestLevelChunk* slot = scene.Slot(0);
        // Props go before the descriptors they were made from. Both loops read pNext after calling
        // Deinit, so they depend on Deinit leaving that link in place.
        for (QVProp* p = slot->pProps; p; p = p->pNext) p->Deinit();
        for (QVPropDescriptor* d = slot->pDescriptors; d; d = d->pNext) d->Deinit();
        // With the list heads and counts cleared, the chunk looks empty to scene.Deinit, and the
        // entries handled above are not visited again.
        slot->pProps = nullptr;
        slot->pDescriptors = nullptr;
        slot->propCount = slot->descriptorCount = 0;
        scene.SetWorkingChunk(nullptr);
        scene.Deinit();
        // Restored only after every Deinit that could still go through the scene. The scene is a
        // member of the fixture, so leaving gQV on it would leave a dangling pointer once the test
        // object is destroyed.
        gQV = savedScene;
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
    }

    // Resolve is called by hand, as no level load does it here. Call this before making the points
    // whose pSpawner carries the spawner's number.
    Spawner* MakeSpawner(const char* instance) {
        Spawner* s = Entity<Spawner>(Descriptor<GameEntityDescriptor, Spawner>("Guards"), instance);
        s->Resolve();
        return s;
    }
    // The "Point" type is built with the recording class, so the point's events show up in the
    // log. Its spawner should already exist, since Resolve runs at once.
    RecPoint* MakePoint(const char* instance) {
        RecPoint* p = Entity<RecPoint>(Descriptor<GameEntityDescriptor, RecPoint>("Point"), instance);
        p->Resolve();
        return p;
    }
    // A spawned actor dies and is taken back as spent.
    static void Kill(Actor* a) {
        // The order matters: health drops to zero, the point counts the death, and only then is
        // the actor despawned. That is why a last kill logs "onAllDead" before "onDespawn". An
        // actor with no spawn point skips the counting step.
        a->m_health = 0.0f;
        if (a->pSpawnPoint) a->pSpawnPoint->Dead(a);
        a->Despawn(false);
    }
};

// The point allows three spawns in total and one at a time, and the pool holds a single actor.
// Each cycle therefore works only if the previous kill gave the actor back, and a fourth Update
// must place nothing.
TEST_F(SpawnTest, ALimitedPointCountsItsSpawnsAndDeathsAndReportsAllDeadOnce) {
    Spawner* s = MakeSpawner("Pool1");
    RecPoint* p = MakePoint("ThreeCycles");
    for (int cycle = 1; cycle <= 3; cycle++) {
        s->Update();
        ASSERT_EQ(p->pObj->numCurrentlySpawned, 1) << "cycle " << cycle;
        // Read before the kill, so in the third cycle two deaths have been counted and the event
        // must still be missing.
        EXPECT_EQ(Count("onAllDead"), 0);
        Kill(p->pObj->pSpawnedList[0]);
    }
    s->Update();
    EXPECT_EQ(p->pObj->numCurrentlySpawned, 0) << "the point has spawned its total";
    EXPECT_EQ(Count("onSpawn"), 3);
    EXPECT_EQ(Count("onDeath"), 3);
    EXPECT_EQ(Count("onAllDead"), 1);
    EXPECT_EQ(Events().back(), "onDespawn") << "reported with the third death, before its despawn";
    // Finished means the total of three has been both spawned and killed, not merely that no actor
    // is in play at the moment.
    EXPECT_TRUE(p->pObj->IsFinished());
}

// A trigger watching a spawn point sees the actors the point has spawned:
// inside while one stands in its region, outside before and once it is gone.
TEST_F(SpawnTest, ATriggerOnASpawnPointWatchesTheActorsItSpawned) {
    Spawner* s = MakeSpawner("Pool1");
    RecPoint* p = MakePoint("ThreeCycles");
    Trigger* t = Entity<Trigger>(Descriptor<GameEntityDescriptor, Trigger>("Watch"), "Watcher");
    t->Resolve();
    // The record sets only TBF_Enable in its trigger flags. TBF_SpawnPoint has been added by the
    // time the trigger is resolved, because its target, number 100, is a spawn point.
    ASSERT_TRUE(t->Record()->iTriggerFlags & TBF_SpawnPoint);
    t->Update();
    EXPECT_FALSE(t->iTargetFlags & TBF_WasInZone) << "nothing spawned yet";
    s->Update();
    ASSERT_EQ(p->pObj->numCurrentlySpawned, 1);
    // The region is a sphere of radius 100 around the origin and the point spawns at the origin,
    // so the actor is inside on the first look.
    t->Update();
    EXPECT_TRUE(t->iTargetFlags & TBF_EnterTransition) << "the spawned actor stands at the point, inside";
    // 500 units out is well beyond the radius of 100. The transform is set directly, so the next
    // trigger update sees the actor outside without any movement being simulated.
    p->pObj->pSpawnedList[0]->pLocalToWorld->SetTranslation(QVVector3(500, 0, 0));
    t->Update();
    EXPECT_TRUE(t->iTargetFlags & TBF_ExitTransition) << "walked out of the region";
}

// A checkpoint with a vehicle spawn point brings the player's vehicle back
// with the player, at the checkpoint; when the point has given all its slots
// away, the player's old vehicle is recycled for it.
TEST_F(SpawnTest, ACheckpointRespawnBringsThePlayersVehicleFromItsSpawnPoint) {
    // The returned pointer is not needed: the point finds this spawner through number 90.
    MakeSpawner("Pool1");
    RecPoint* p = MakePoint("ThreeCycles");
    auto* c = Entity<ProgressCheckPoint>(Descriptor<ProgressCheckPointDescriptor, ProgressCheckPoint>("Check"), "Checkpoint");
    c->Resolve();
    ASSERT_EQ(c->m_pSpawnPointVehicle, p);
    // Made outside the pool, so the last check can tell the player apart from the actor that the
    // point supplied.
    Actor* player = Make("Grunt", nullptr);
    MsgProgressCheckPointRespawn respawn(player, -1);
    c->Message(&respawn);
    // The spawner is never updated in this test, so this spawn comes from the respawn message
    // alone.
    ASSERT_EQ(p->pObj->numCurrentlySpawned, 1) << "the vehicle spawned for the player";
    EXPECT_NE(p->pObj->pSpawnedList[0], player);
}

// A point that loads active but not enabled starts disabled, and resolving
// the level does not switch it on: it spawns nothing until told to.
TEST_F(SpawnTest, APointThatLoadsDisabledStaysDisabledThroughTheResolve) {
    Spawner* s = MakeSpawner("Pool1");
    // Dormant and Sequential both carry number 102, so no test makes the two together.
    RecPoint* p = MakePoint("Dormant");
    EXPECT_FALSE(p->IsEnabled());
    // The entity's own state and the flag in its record are checked separately, since a resolve
    // could have changed either one.
    EXPECT_FALSE(p->pObj->pData->flags & SPF_Enabled);
    for (int i = 0; i < 3; i++) s->Update();
    EXPECT_EQ(p->pObj->totalSpawned, 0);
    // MSG_On alone is enough to let the next spawner update fill the point. Nothing is reloaded or
    // resolved again.
    QVMessage on{MSG_On, nullptr};
    p->Message(&on);
    s->Update();
    EXPECT_EQ(p->pObj->numCurrentlySpawned, 1) << "switched on, it spawns";
}

// Swapping a point's record hands the new record the old one's goal table
// (the spawner's goals were made from it) and the old record the new one's:
// each table keeps one owner, so both records deinitialise cleanly.
TEST(SpawnPointRecords, SwappingARecordKeepsEachGoalTableWithOneOwner) {
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(Ini_Compile("[Old]\nbrainData\n{\n    pGoals\n    {\n        pName = Patrol\n    }\n}\n"
                            "[New]\nbrainData\n{\n    pGoals\n    {\n        pName = Guard\n    }\n"
                            "    pGoals\n    {\n        pName = Rest\n    }\n}\n",
                            "records", &image, &error))
        << error;
    // The ini gets its image in a malloc block of its own, apart from the vector that the compiler
    // filled.
    void* block = malloc(image.size());
    memcpy(block, image.data(), image.size());
    QVIni ini;
    // Every field starts at zero before InitFromImage. The cast to void* keeps compilers from
    // warning about memset on a class type.
    memset((void*)&ini, 0, sizeof ini);
    ASSERT_EQ(ini.InitFromImage("records", block, (int)image.size(), 0, nullptr), 1);
    SpawnPointObjectData older, newer;
    // Loads both records by hand in the order a record expects: Init, then its lines, then
    // LoadDone.
    for (auto [record, name] : {std::pair<SpawnPointObjectData*, const char*>{&older, "Old"}, {&newer, "New"}}) {
        record->Init();
        QVIniLine* section = ini.GotoLine(name, nullptr);
        // The walk ends at the end of the ini or at the next section heading. Without the heading
        // check, "Old" would run on into the lines of "New" and take its goals too.
        for (QVIniLine* l = section ? ini.GetSubLine(section) : nullptr; l && !l->GetSectionName(); l = ini.GetNextLine(l))
            record->LoadLine(l);
        record->LoadDone();
    }
    SpawnPointObject object;
    object.pData = &older;
    // SwapData returns the record it replaced, which the caller then owns again.
    EXPECT_EQ(object.SwapData(&newer), &older);
    EXPECT_EQ(object.pData, &newer);
    // The tables have changed places: the new record, written with two goals, now holds the single
    // "Patrol", and the old one holds "Guard" and "Rest".
    ASSERT_EQ(newer.brainData.iGoalCount, 1);
    EXPECT_STREQ(newer.brainData.pGoals[0].pName, "Patrol") << "the goals the point was made with";
    ASSERT_EQ(older.brainData.iGoalCount, 2);
    EXPECT_STREQ(older.brainData.pGoals[1].pName, "Rest");
    // The object lets go of the record first, so it does not point at data that the next lines
    // deinitialise.
    object.pData = nullptr;
    older.Deinit();
    newer.Deinit();
    ini.Deinit();
}

TEST_F(SpawnTest, APointWithoutSlotsNeverSpawns) {
    Spawner* s = MakeSpawner("Pool2");
    RecPoint* p = MakePoint("NoSlots");
    for (int i = 0; i < 3; i++) s->Update();
    EXPECT_EQ(p->pObj->totalSpawned, 0);
    EXPECT_EQ(Count("onSpawn"), 0);
    // The pool of two still has actors to give, so it is the limit of zero slots that kept the
    // point from spawning, not a lack of actors.
    EXPECT_TRUE(s->m_pPool->HasFree());
}

TEST_F(SpawnTest, SequentialSpawnsTakeThePointsInTurn) {
    Spawner* s = MakeSpawner("Pool1");
    RecPoint* p = MakePoint("Sequential");
    std::vector<float> xs;
    // Four rounds over three positions, to see the turn wrap round. Each round must kill its
    // actor, because the point allows one at a time and the pool has only one.
    for (int i = 0; i < 4; i++) {
        s->Update();
        ASSERT_EQ(p->pObj->numCurrentlySpawned, 1);
        Actor* a = p->pObj->pSpawnedList[0];
        // The position is taken while the actor is in play, before Kill hands it back.
        xs.push_back(a->GetPosition().x);
        Kill(a);
    }
    // The fourth spawn returns to the first position. Exact comparison works because these small
    // whole numbers are exact as floats.
    EXPECT_EQ(xs, (std::vector<float>{10, 20, 30, 10}));
}

TEST_F(SpawnTest, TheNearerPointTakesThePoolAndTheFartherWaits) {
    Spawner* s = MakeSpawner("Pool2");
    // The farther point is made first, so the nearer one cannot win merely by being created
    // earlier.
    RecPoint* far = MakePoint("Far");
    RecPoint* near = MakePoint("Near");
    s->Update();
    // Near has two slots and the pool has two actors, so one update can empty the pool before Far
    // gets a turn.
    EXPECT_EQ(near->pObj->numCurrentlySpawned, 2) << "both actors in the first frame";
    EXPECT_EQ(far->pObj->numCurrentlySpawned, 0);
    s->Update();
    EXPECT_EQ(far->pObj->numCurrentlySpawned, 0) << "living actors in reach are not taken away";
    Kill(near->pObj->pSpawnedList[0]);
    s->Update();
    // The freed actor goes to the nearer point again: it still has a free slot.
    EXPECT_EQ(near->pObj->numCurrentlySpawned, 2);
    EXPECT_EQ(far->pObj->numCurrentlySpawned, 0);
}

// The spawner's pInstanceName of "300" is the first id, and each later take adds one: 300, 301,
// 302. Actors are taken straight from the spawner here, with no spawn point involved.
TEST_F(SpawnTest, ThePoolGivesIdsInTakeOrderAndAReturnedActorLosesItsId) {
    Spawner* s = MakeSpawner("Pool3Ids");
    Actor* a = s->Spawn();
    Actor* b = s->Spawn();
    Actor* c = s->Spawn();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ((int)a->uniqueID, 300);
    EXPECT_EQ((int)b->uniqueID, 301);
    EXPECT_EQ((int)c->uniqueID, 302);
    EXPECT_EQ(s->Spawn(), nullptr) << "the pool is empty";
    s->DespawnActor(b, nullptr);
    EXPECT_NE((int)b->uniqueID, 301) << "a returned actor gives its id back";
    Actor* again = s->Spawn();
    // b is the only free actor, so it must come back. It gets 301 again because 300 and 302 are
    // still held, which shows that a freed id is used before the numbering goes on to 303.
    EXPECT_EQ(again, b);
    EXPECT_EQ((int)again->uniqueID, 301);
}

// A point's own ids are written whole, however many digits they grow to.
TEST_F(SpawnTest, APointsSlotIdsAreWrittenWhole) {
    // Needed only so that the point can resolve. The ids checked below come from the point's own
    // base of "9", not from the pool's 300.
    MakeSpawner("Pool3Ids");
    RecPoint* p = MakePoint("SlotIds");
    ASSERT_NE(p->pObj->pGoalList, nullptr);
    EXPECT_STREQ(p->pObj->pGoalList[0].pName, "9");
    // Counting on from 9 adds a digit at the second slot. The names are already there after the
    // resolve, before anything has spawned.
    EXPECT_STREQ(p->pObj->pGoalList[1].pName, "10");
    EXPECT_STREQ(p->pObj->pGoalList[2].pName, "11");
}

// The record asks for a pool of two but names no actor type. The spawner must accept an update
// with a null pool, and the point that refers to it must stay empty without being paused.
TEST_F(SpawnTest, ASpawnerWithoutActorTypeHasNoPoolAndItsPointsSpawnNothing) {
    Spawner* s = MakeSpawner("NoActor");
    RecPoint* p = MakePoint("Orphan");
    EXPECT_EQ(s->m_pPool, nullptr);
    s->Update();
    EXPECT_EQ(p->pObj->totalSpawned, 0);
    EXPECT_FALSE(p->pObj->pData->flags & SPF_Paused);
}

TEST_F(SpawnTest, OffLeavesTheActorsInPlayAndDisableDespawnsThem) {
    Spawner* s = MakeSpawner("Pool2");
    RecPoint* p = MakePoint("Near");
    s->Update();
    ASSERT_EQ(p->pObj->numCurrentlySpawned, 2);
    QVMessage off{MSG_Off, nullptr};
    p->Message(&off);
    // Off stops the point from being active but keeps its two actors counted, so the later drop to
    // zero is due to MSG_Disable alone.
    EXPECT_EQ(p->pObj->numCurrentlySpawned, 2);
    EXPECT_FALSE(p->pObj->IsActive());
    QVMessage disable{MSG_Disable, nullptr};
    p->Message(&disable);
    EXPECT_EQ(p->pObj->numCurrentlySpawned, 0);
    // The actors are back in the pool as well, not just missing from the point's list.
    EXPECT_FALSE(s->m_pPool->InUseCount());
    MsgIsActive active;
    p->Message(&active);
    EXPECT_EQ(active.m_bActive, 0);
    // Type queries are answered through the message itself: an entity of the right kind writes
    // itself into m_pEntity. The point still answers while it is disabled.
    MsgIsType type(MSG_IsTypeSpawnPoint);
    p->Message(&type);
    EXPECT_EQ(type.m_pEntity, p);
}

// With no level naming its players, a player spawn makes the built-in pair,
// as many as its record has slots, and places them in order on its points.
TEST_F(SpawnTest, APlayerSpawnMakesOnlyThePlayersItHasSlotsFor) {
    // OnePlayer has two positions but a maxActiveItems of 1, so it is the number of slots, not of
    // positions, that decides how many players are made.
    PlayerSpawn* one = Entity<PlayerSpawn>(Descriptor<GameEntityDescriptor, PlayerSpawn>("Players"), "OnePlayer");
    one->Resolve();
    ASSERT_NE(one->m_pPlayer[0], nullptr);
    EXPECT_EQ(one->m_pPlayer[1], nullptr) << "one slot: only player 1";
    EXPECT_TRUE(one->m_pPlayer[0]->m_isSpawned);
    EXPECT_NE(one->m_pPlayer[0]->pPlayerBrain, nullptr) << "made as a player";
    EXPECT_EQ(one->m_pPlayer[0]->pPlayerInfo, nullptr) << "its point does not register players";
    EXPECT_EQ(one->Spawn(), nullptr) << "player 1 is in play and there is no player 2 to place";

    PlayerSpawn* two = Entity<PlayerSpawn>(Descriptor<GameEntityDescriptor, PlayerSpawn>("Players"), "TwoPlayers");
    two->Resolve();
    // Both players must exist before their positions are read. They fill the points in record
    // order, x = 0 and then x = 50.
    ASSERT_TRUE(two->m_pPlayer[0] && two->m_pPlayer[1]);
    EXPECT_FLOAT_EQ(two->m_pPlayer[0]->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(two->m_pPlayer[1]->GetPosition().x, 50.0f) << "player 2 takes the second point";
}

// A level naming its hero's type gets a player of that type from its player
// spawn: a type whose template is no player's becomes one (its player brain),
// and a point that registers players makes it player 1 as it is placed. The
// name "Vardan" names no type: no player is made, and none is placed.
TEST_F(SpawnTest, APlayerSpawnMakesTheHeroTheLevelNames) {
    LevelInfo level;
    // Zeroed first, so every field the test does not set is null or zero when the player spawn
    // reads the level.
    memset((void*)&level, 0, sizeof level);
    World world;
    world.pCurrLevel = &level;
    // One name means one player. The record also has a single slot, so m_pPlayer[1] stays null
    // below.
    level.numPlayerNames = 1;

    level.ppPlayerNames[0] = "SpawnedHero";
    PlayerSpawn* spawn =
        Entity<PlayerSpawn>(Descriptor<GameEntityDescriptor, PlayerSpawn>("Players"), "RegisteringPlayer");
    spawn->Resolve();
    Actor* hero = spawn->m_pPlayer[0];
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->pDescriptor->pName, "SpawnedHero");
    // The SpawnedHero type is only an alias of Grunt, which has no player flag, so the brain comes
    // from being made by a player spawn.
    EXPECT_NE(hero->pPlayerBrain, nullptr);
    EXPECT_TRUE(hero->m_isSpawned);
    EXPECT_FLOAT_EQ(hero->GetPosition().z, 150.0f);
    ASSERT_NE(hero->pPlayerInfo, nullptr) << "registered as it entered play";
    // Player 1 has unique id 1 but sits in slot 0 of the player list.
    EXPECT_EQ((int)hero->uniqueID, 1);
    PlayerInfo* first = players.GetPlayerBySlot(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->hEntity.pActor, hero);
    EXPECT_EQ(spawn->m_pPlayer[1], nullptr);

    // The name is changed only after the first spawn has resolved. The second spawn uses the same
    // record, so the level's name is the only difference between the two outcomes.
    level.ppPlayerNames[0] = "Vardan";
    PlayerSpawn* none =
        Entity<PlayerSpawn>(Descriptor<GameEntityDescriptor, PlayerSpawn>("Players"), "RegisteringPlayer");
    none->Resolve();
    EXPECT_EQ(none->m_pPlayer[0], nullptr);
    EXPECT_EQ(none->m_pPlayer[1], nullptr);
    EXPECT_EQ(none->Spawn(), nullptr);
}

// Adds a resolved two-stage fight and the player camera to the spawn fixture. Both bosses exist as
// soon as the fight is resolved, so tests can hold them before it starts. Boss takes a stage index
// from 0, while the events count from 1: Boss(0) belongs to "OnStage1".
class FightTest : public SpawnTest {
protected:
    RecFight* fight = nullptr;
    Camera* cam = nullptr;
    void SetUp() override {
        SpawnTest::SetUp();
        fight = Entity<RecFight>(Descriptor<BossFightDescriptor, RecFight>("Fight"), "TheFight");
        fight->Resolve();
        cam = cameras.GetCamera(CID_Player);
    }
    Actor* Boss(int stage) const { return fight->m_pStartStage[stage].Boss(); }
};

TEST_F(FightTest, TwoStagesSwapTheirBossAndFinish) {
    ASSERT_NE(cam, nullptr);
    ASSERT_EQ(fight->m_numStages, 2);
    // Already set by making and resolving the fight, before any message starts it.
    EXPECT_TRUE(gb.bBossFight);
    Actor* a = Boss(0);
    Actor* b = Boss(1);
    ASSERT_TRUE(a && b);
    fight->Reset();
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnStage1"}));
    QVMessage on{MSG_On, nullptr};
    fight->Message(&on);
    EXPECT_EQ((int)a->uniqueID, 20 + kBossFightBossIdOffset);
    // The fight's number is 20, so this literal fixes the offset at 3293274. Changing the constant
    // breaks this line even though the one above would still pass.
    EXPECT_EQ((int)a->uniqueID, 3293294);
    // Bit 0x80 is on while the fight runs. The checks after the finish and after the last MSG_Next
    // expect it to be off again.
    EXPECT_TRUE(cam->iFlags & 0x80);
    EXPECT_FLOAT_EQ(a->GetPosition().x, 150.0f);

    // Where the first boss stands when it falls is where the second comes in.
    a->pLocalToWorld->SetTranslation(QVVector3(175, 0, 10));
    a->m_health = 0.0f;
    Events().clear();
    // A single update notices the dead boss, raises both events, moves the fight's id to the next
    // boss and places that boss.
    fight->Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnNextStage", "OnStage2"}));
    EXPECT_EQ((int)b->uniqueID, 3293294);
    EXPECT_NE((int)a->uniqueID, 3293294) << "the first boss gave up the fight's id";
    // The second stage's own point is at x = 300, so 175 can only have come from where the first
    // boss fell.
    EXPECT_FLOAT_EQ(b->GetPosition().x, 175.0f) << "the second boss took the first one's place";
    EXPECT_FLOAT_EQ(b->GetPosition().z, 10.0f);
    // A despawned boss leaves its point's list: the level may tear the actor
    // down before the point, which would then write to it.
    EXPECT_EQ(fight->m_pStartStage[0].m_pObj->numCurrentlySpawned, 0);
    EXPECT_EQ(a->pSpawnPoint, nullptr);

    b->m_health = 0.0f;
    Events().clear();
    fight->Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnFinish"}));
    EXPECT_FALSE(fight->IsRunning());
    EXPECT_FALSE(fight->IsEnabled());
    EXPECT_FALSE(cam->iFlags & 0x80);
    // Finishing puts the fight back on its first stage, which is what lets it be switched on again
    // below.
    EXPECT_EQ(fight->m_pCurrentStage, &fight->m_pStartStage[0]);
    EXPECT_EQ(fight->m_pStartStage[1].m_pObj->numCurrentlySpawned, 0);

    // Run again, the stages are numbered from 1 again.
    a->m_health = b->m_health = 100.0f;
    fight->Message(&on);
    Events().clear();
    // Both bosses have 100 health again, so it is this message, not a death, that moves the fight
    // to its second stage.
    QVMessage next{MSG_Next, nullptr};
    fight->Message(&next);
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnNextStage", "OnStage2"}));
    // MSG_Next on the last stage ends the fight without "OnFinish".
    Events().clear();
    fight->Message(&next);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(fight->IsRunning());
    EXPECT_FALSE(cam->iFlags & 0x80);
}

// Covers two kinds of message sent to the fight itself: typed damage, which must not reach the
// boss, and a teleport, whose place is kept for the boss that comes in next.
TEST_F(FightTest, OnlyUntypedDamageReachesTheBossAndATeleportPlacesTheNextBoss) {
    Actor* a = Boss(0);
    Actor* b = Boss(1);
    QVMessage on{MSG_On, nullptr};
    fight->Message(&on);
    MsgDamage blade(DamageType_Blade, nullptr, nullptr, nullptr);
    blade.SetDamageAmount(30.0f);
    fight->Message(&blade);
    EXPECT_FLOAT_EQ(a->m_health, 100.0f) << "a blade's blow at the fight misses the boss";

    // The teleport is sent between the boss's death and the update that swaps bosses. The position
    // has to be remembered until that update and then win over the fallen boss's place.
    a->m_health = 0.0f;
    Matrix there = Matrix::identity;
    there.SetTranslation(QVVector3(500, 0, 40));
    MsgTeleport tp(there);
    fight->Message(&tp);
    fight->Update();
    // The alternatives were x = 150, where the first boss stood, and x = 300, the second stage's
    // point, so 500 shows the teleport was used.
    EXPECT_FLOAT_EQ(b->GetPosition().x, 500.0f);
    EXPECT_FLOAT_EQ(b->GetPosition().z, 40.0f);
}

TEST_F(FightTest, ATeleportNearTheOriginPlacesNothing) {
    Actor* a = Boss(0);
    Actor* b = Boss(1);
    QVMessage on{MSG_On, nullptr};
    fight->Message(&on);
    // Moved off its spawn position of 150 so that the final check can tell the boss's place from
    // both stages' points.
    a->pLocalToWorld->SetTranslation(QVVector3(175, 0, 10));
    a->m_health = 0.0f;
    Matrix nearOrigin = Matrix::identity;
    // 0.3 × 0.3 = 0.09. A target this close to the origin is treated as if no position had been
    // given.
    nearOrigin.SetTranslation(QVVector3(0.3f, 0.0f, 0.0f));  // squared length 0.09
    MsgTeleport tp(nearOrigin);
    fight->Message(&tp);
    fight->Update();
    EXPECT_FLOAT_EQ(b->GetPosition().x, 175.0f) << "it takes the first boss's place";
}

// --- pick-ups, the prop spawner and the summon entity ---

// A pick-up that counts what it hands over.
class CountingPickup : public Collectable {
public:
    int collected = 0;
    // Counts first and then does the normal hand-over, so the pick-up's state changes as usual and
    // the count includes every time it is taken.
    void Collected() override {
        collected++;
        Collectable::Collected();
    }
};

// Places two players at equal distances, x = 100 and x = -100, on either side of pick-ups that sit
// at the origin. A test that wants one player favoured has to move that player itself.
class PickupTest : public SpawnTest {
protected:
    Actor* p0 = nullptr;
    Actor* p1 = nullptr;
    void SetUp() override {
        SpawnTest::SetUp();
        // Set before the players are made, so that the second one is player-controlled too. The
        // tie test asserts that both player brains are active.
        world.bIsPlayerControlled[1] = true;
        p0 = MakePlayer(QVVector3(100, 0, 0));
        p1 = MakePlayer(QVVector3(-100, 0, 0));
    }
    Actor* MakePlayer(const QVVector3& at) {
        Actor* a = Make("Hero", "HeroAt0");
        a->Enable();
        MoveTo(a, at);
        return a;
    }
    static void MoveTo(Actor* a, const QVVector3& at) {
        Matrix m = Matrix::identity;
        m.SetTranslation(at);
        a->TeleportTransform(m, true);
        // The movement object, when there is one, is moved as well as the actor, so it is not left
        // at the old position.
        if (a->pMovementObject) a->pMovementObject->Teleport(at, 0x1ff);
    }
    CountingPickup* MakePickup(const char* type) {
        auto* c = Entity<CountingPickup>(Descriptor<CollectableDescriptor, CountingPickup>(type), "PickupAt");
        c->Resolve();
        return c;
    }
    void Frames(Collectable* c, int n) {
        for (int i = 0; i < n; i++) c->Update();
    }
};

// An artefact the save already holds loads owned and hidden, and the level's
// resolve leaves it disabled.
TEST_F(PickupTest, AnArtefactTheSaveHoldsStaysDisabledThroughTheResolve) {
    // This saved data is reached through a static call and is not part of the fixture. It is reset
    // before use and again at the end, so the artefact does not show up in later tests.
    PlayerCollectiveData* saved = PlayerInfo::GetPlayerCollectiveData();
    saved->Reset();
    // Id 7 matches iArtefactID in the RelicAt record. The save must hold it before the entity is
    // made, because the entity consults the save as it loads.
    saved->m_artefacts[0].eArtefactID = 7;
    saved->m_numCollectedArtefacts = 1;
    auto* a = Entity<Artefact>(Descriptor<CollectableDescriptor, Artefact>("Relic"), "RelicAt");
    a->Resolve();
    EXPECT_FALSE(a->IsEnabled());
    saved->Reset();
}

TEST_F(PickupTest, BothPlayersAtOneDistanceLetPlayerZeroTakeItAndCountedRespawnsEnd) {
    ASSERT_TRUE(p0->IsPlayerBrainActive() && p1->IsPlayerBrainActive());
    ASSERT_NE(p0->pPlayerInfo, nullptr);
    ASSERT_EQ(p0->pPlayerInfo->index, 0);
    CountingPickup* c = MakePickup("Pickup");
    // One update is enough for the pick-up to choose its taker and start flying towards them.
    c->Update();
    EXPECT_EQ(c->state, CST_Flying);
    EXPECT_EQ(c->m_hCollectingPlayer.pActor, p0) << "a tie keeps player 0";
    // "iRespawnCount" 2 with no respawn time: taken three times, back at once after the first two.
    Frames(c, 120);
    EXPECT_EQ(c->collected, 3);
    EXPECT_EQ(c->state, CST_Gone);
    EXPECT_TRUE(c->gameEntityFlags & GEFLAG_DisableDraw);
    // One more second with both players still in reach: a pick-up that has used up its respawns
    // must not restart.
    Frames(c, 60);
    EXPECT_EQ(c->collected, 3) << "gone for good";
}

TEST_F(PickupTest, WhoMayTakeAPickup) {
    // A timed power-up passes by a player with one running, to the other.
    PlayerProgressData* progress = p0->pPlayerInfo->GetPlayerProgressData();
    MsgCollectPowerUp running{};
    running.eType = MSG_CollectPowerUp;
    running.m_powerUpType = PUT_Invincibility;
    running.m_time = 30.0f;
    running.m_size = 1;
    running.m_multiplier = 1.0f;
    p0->Message(&running);
    // The running power-up is PUT_Invincibility, yet asking with PUT_None gives true, so PUT_None
    // here stands for any type.
    ASSERT_TRUE(progress->IsPowerupActive(PUT_None));
    // Distance alone would now pick player 0, at 10 units against 100. Player 1 being chosen shows
    // that the running power-up ruled player 0 out.
    MoveTo(p0, QVVector3(10, 0, 0));  // nearer than player 1
    CountingPickup* timed = MakePickup("TimedPickup");
    timed->Update();
    EXPECT_EQ(timed->m_hCollectingPlayer.pActor, p1);

    // A speed power-up is for heroes only: these players are not.
    CountingPickup* speed = MakePickup("SpeedPickup");
    Frames(speed, 30);
    EXPECT_EQ(speed->collected, 0);
    EXPECT_EQ(speed->state, CST_Available);

    // Out of reach of both, nothing moves; a taker that goes away sends it back.
    MoveTo(p0, QVVector3(5000, 0, 0));
    MoveTo(p1, QVVector3(-5000, 0, 0));
    CountingPickup* far = MakePickup("Pickup");
    // At 5000 units neither player attracts the pick-up, while the 300 units used next are close
    // enough.
    Frames(far, 5);
    EXPECT_EQ(far->state, CST_Available);
    MoveTo(p1, QVVector3(-300, 0, 0));
    far->Update();
    ASSERT_EQ(far->state, CST_Flying);
    // The pick-up remembers its taker by a handle tied to the unique id. Changing the id makes the
    // handle invalid although the actor still exists, and the pick-up returns to available without
    // counting as collected.
    p1->SetUniqueID(77);  // the handle goes stale
    far->Update();
    EXPECT_EQ(far->state, CST_Available);
    EXPECT_EQ(far->collected, 0);
}

// A collection challenge readies each collectable it names by id: enabled
// again, and put back at its start even when it had been taken for good.
TEST_F(PickupTest, AChallengeReadiesItsCollectableAtItsStartAgain) {
    CountingPickup* c = MakePickup("Pickup");
    // The challenge looks collectables up by number, so the pick-up needs an id that matches the
    // "130" asked for below.
    c->uniqueID = 130;
    // Listed with the resolver by hand, so that the lookup by id can find it.
    QVSceneManager::PropResolver_Add(c, "PickupAt");
    Frames(c, 120);  // taken three times: gone for good, hidden, and near player 0
    ASSERT_EQ(c->state, CST_Gone);
    // Disabled on top of being gone, so that readying it has to undo both conditions.
    c->Disable();
    ChallengeTrigger marker;
    EXPECT_EQ(marker.ReadyCollectable("130"), c);
    EXPECT_TRUE(c->IsEnabled());
    EXPECT_EQ(c->state, CST_Available);
    EXPECT_FALSE(c->gameEntityFlags & GEFLAG_DisableDraw);
    // The flight to player 0 had carried it away from the origin, so x = 0 shows that it was moved
    // back.
    EXPECT_FLOAT_EQ(c->pLocalToWorld->Translation3().x, 0.0f) << "back at its placement";
    EXPECT_EQ(marker.ReadyCollectable("131"), nullptr) << "an id of nothing readies nothing";
    // Taken off the list before teardown, so the resolver does not keep a pointer to a
    // deinitialised prop.
    QVSceneManager::PropResolver_Remove(c);
}

// A format is filled in only when it holds exactly one integer conversion, with flags and width
// allowed, as in "%03i" giving 007. Anything else is shown as written: formatting "%s" or a second
// "%d" would read arguments that were never passed, and "%n" would write to memory.
TEST(ArtefactText, OnlyOneIntegerFieldIsFilledInWithinTheBuffer) {
    struct Case {
        const char* format;
        const char* shown;
    } cases[] = {
        {"Artefact %d", "Artefact 7"},
        {"%03i found", "007 found"},
        {"100%% of %d", "100% of 7"},
        {"Artefact %s", "Artefact %s"},
        {"%d of %d", "%d of %d"},
        {"%n", "%n"},
        {"no number", "no number"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[Artefact::kTextSize];
        Artefact_FormatText(out, sizeof out, c.format, 7);
        EXPECT_STREQ(out, c.shown) << c.format;
    }
    const std::string longText(100, 'x');
    char out[Artefact::kTextSize];
    Artefact_FormatText(out, sizeof out, (longText + " %d").c_str(), 7);
    // The x's alone overrun the buffer, so the result is cut to kTextSize - 1 characters plus the
    // terminator and the number is lost.
    EXPECT_EQ(std::string(out), std::string(Artefact::kTextSize - 1, 'x'));
}

class PropSpawnerTest : public SpawnTest {
protected:
    // Hides the SpawnTest method of the same name, so in these tests MakeSpawner gives a prop
    // spawner that records its events.
    Recording<PropSpawner>* MakeSpawner(const char* instance) {
        auto* s = Entity<Recording<PropSpawner>>(Descriptor<GameEntityDescriptor, Recording<PropSpawner>>("Box"),
                                                 instance);
        s->Resolve();
        return s;
    }
    // Counts enabled props, since a pooled prop that is waiting to be placed is kept disabled.
    static int InUse(PropSpawner* s) {
        int n = 0;
        for (int i = 0; i < s->m_poolCount; i++) n += s->m_pProp[i]->IsEnabled();
        return n;
    }
};

TEST_F(PropSpawnerTest, OnePropASwitchAndTheEventEveryThirdSpawn) {
    auto* s = MakeSpawner("Crates");
    ASSERT_EQ(s->m_poolCount, 3);
    EXPECT_EQ(InUse(s), 0) << "the pool is held out of play; nothing placed at start-up";
    QVMessage on{MSG_On, nullptr};
    // Each MSG_On places exactly one prop even though the pool has three free. The record's
    // sendMessageCount of 3 makes the third placement raise "Spawn".
    for (int i = 1; i <= 3; i++) {
        s->Message(&on);
        EXPECT_EQ(InUse(s), i);
    }
    EXPECT_EQ(Count("Spawn"), 1) << "on the third prop placed";
    s->Message(&on);
    EXPECT_EQ(s->m_spawnCount, 3) << "every prop in use: nothing placed";

    // Velocity messages reach only the prop placed last.
    EXPECT_EQ(s->m_hLastSpawned.pEntity, s->m_pProp[2]);
    // Disabling a prop is all it takes to return it to the pool. The next MSG_On places that same
    // prop again.
    s->m_pProp[0]->Disable();
    s->Message(&on);
    EXPECT_EQ(s->m_hLastSpawned.pEntity, s->m_pProp[0]);
    // Four placements in all: three at first, none while the pool was full, and one after a prop
    // was freed.
    EXPECT_EQ(s->m_spawnCount, 4);
}

TEST_F(PropSpawnerTest, ATimedSpawnerPlacesAtStartUpAndThenEveryRespawnTime) {
    auto* s = MakeSpawner("TimedCrates");
    EXPECT_EQ(InUse(s), 1) << "at once when it resolves";
    EXPECT_FLOAT_EQ(s->m_pProp[0]->pLocalToWorld->Translation3().x, 0.0f) << "no points: the spawner's own frame";
    int frame = 0;
    // The limit of 600 frames, ten seconds, ends the loop if the second prop never comes, and the
    // check below then fails instead of the test hanging.
    while (InUse(s) < 2 && frame < 600) {
        s->Update();
        frame++;
    }
    // A respawnTime of 2.0 at 1/60 per frame is 120 frames. One frame either way is allowed for
    // rounding in the added-up time.
    EXPECT_NEAR(frame, 120, 1) << "two seconds later";
}

TEST_F(SpawnTest, ATriggeredSummonMovesItsEntitiesInOrderAndSkipsWhatIsNotThere) {
    Actor* first = Make("Grunt", "First");
    Actor* second = Make("Grunt", "Second");
    auto* summon = Entity<SummonEntity>(Descriptor<GameEntityDescriptor, SummonEntity>("Box"), "Summoner");
    summon->Resolve();
    QVMessage trigger{MSG_Trigger, nullptr};
    // One message runs through all three transporters, with no Update between them.
    summon->Message(&trigger);
    EXPECT_FLOAT_EQ(first->GetPosition().x, 500.0f);
    // The first transporter's matrix has z = 0 and its vOffset adds 25. The second has no offset
    // and lands exactly on its matrix.
    EXPECT_FLOAT_EQ(first->GetPosition().z, 25.0f) << "the offset is added";
    EXPECT_FLOAT_EQ(second->GetPosition().x, -500.0f);
    EXPECT_FALSE(summon->m_hTransportedEntity.IsValid()) << "the last transporter names nothing: skipped";
}

}  // namespace
}  // namespace spawntest
