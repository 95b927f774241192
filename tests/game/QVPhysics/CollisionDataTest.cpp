/*
 * Tests the table of collision records, single records, and islands of attached records that share
 * physics. The fixtures build on each other: the lowest one owns a manager that stands in as the
 * current one, and its Free takes a record's collision object down before the record leaves the
 * table. Records are taken from the manager with Add, given a prop by Init or by hand, then
 * updated, enabled or sent messages. Island tests link records parent to child before enabling the
 * root. The last test lets two real bodies collide and follows the contact message back to the
 * records.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "game/AI/PortalChunkCustomPropData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/QVPhysics/QVPhysicsMessages.h"
#include "qv/core/QVHeap.h"
#include "support/game/TestCollisionManager.h"

namespace {

// The props' activation order, shared by every prop of a test.
std::vector<const QVProp*> gActivated;

class ActivationProp : public TZProp {
public:
    // Logs activations in the order they arrive and passes nothing on, so the shared list holds
    // the order in which actors were built.
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_ODEActivated) gActivated.push_back(this);
    }
};

// A collision object whose update calls back into the test.
class CallbackObject : public CollisionObject {
public:
    std::function<void()> onUpdate;
    int updates = 0;
    void Update(QVVector3*) override {
        // The count goes up before the callback, so an update is recorded even when the callback
        // changes the table.
        updates++;
        if (onUpdate) onUpdate();
    }
};

class CollisionManagerTest : public PhysicsTest {
protected:
    // Becomes the current manager while it exists, so code that asks CollisionManager::Get() works
    // on this table.
    TestCollisionManager manager;
    TZProp prop;

    void TearDown() override {
        while (manager.numCollisionData) Free(manager.pCollisionDataList[manager.numCollisionData - 1]);
        // The records are released first, while the base fixture's set-up is still in place.
        PhysicsTest::TearDown();
    }
    // Releases the record's collision object and gives the record back. The pointer is cleared
    // before Remove so that the manager does not see a deleted object. The record may not be used
    // afterwards.
    void Free(CollisionData* d) {
        if (d->pColObj) d->pColObj->Deinit();
        delete d->pColObj;
        d->pColObj = nullptr;
        manager.Remove(d);
    }
    // A record whose collision object runs every frame.
    CallbackObject* Moving(CollisionData* d) {
        // The record owns this object from here on, and Free deletes it.
        CallbackObject* o = new CallbackObject;
        d->pProp = &prop;
        d->pColObj = o;
        // An assignment, not an OR: it replaces whatever flags the record had, so the
        // update-while-off flag is the one that decides.
        d->flags = CDF_UpdateWhileColInfoOff;
        return o;
    }
    // The rule the table keeps: a record's position is its index in the list. Remove relies on it
    // to find the hole to fill.
    void ExpectPositionsConsistent() {
        for (int i = 0; i < manager.numCollisionData; i++) EXPECT_EQ(manager.pCollisionDataList[i]->position, i);
    }
};

// A test's table leaves the one in place before it for what runs after it.
TEST(TestCollisionManager, GivesBackTheTableBeforeIt) {
    TestCollisionManager outer;
    {
        TestCollisionManager inner;
        EXPECT_EQ(CollisionManager::Get(), &inner);
    }
    EXPECT_EQ(CollisionManager::Get(), &outer);
}

TEST_F(CollisionManagerTest, TheFourHundredAndFirstRecordIsRefusedWithTheUsageDump) {
    for (int i = 0; i < kMaxCollisionData; i++) ASSERT_NE(manager.Add(), nullptr) << i;
    // The refused call also writes the usage dump, which is read just below.
    EXPECT_EQ(manager.Add(), nullptr);
    EXPECT_EQ(manager.numCollisionData, 400);
    const std::string dump = CollisionManager::GetLastDump();
    std::vector<std::string> lines;
    // Splits at line ends. Text after the last one is dropped.
    for (size_t at = 0, nl; (nl = dump.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(dump.substr(at, nl - at));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], std::string(50, ' '));
    EXPECT_EQ(lines[1], std::string(50, '='));
    // The header counts the entries taken, while the total counts initialised records, which is
    // why one says 400 and the other 0.
    EXPECT_EQ(lines[2], "DumpCollisionDataUsageCalled: 400 used CollisionDatas");
    // None was initialised: no record is counted.
    EXPECT_EQ(lines[5], "Total used collisionData structures: 0");
}

TEST_F(CollisionManagerTest, RemovingFromTheMiddleMovesTheLastIntoTheHole) {
    CollisionData* d[5];
    for (auto& r : d) r = manager.Add();
    manager.Remove(d[1]);
    EXPECT_EQ(manager.numCollisionData, 4);
    EXPECT_EQ(manager.pCollisionDataList[1], d[4]);
    ExpectPositionsConsistent();
    // d[4] now sits at index 1. Removing it works only if its position was updated when it moved
    // there; d[3], the last, then takes the same place.
    manager.Remove(d[4]);
    EXPECT_EQ(manager.pCollisionDataList[1], d[3]);
    ExpectPositionsConsistent();
}

// A record removed during the update pass, behind or ahead of the cursor:
// every other record is updated exactly once.
TEST_F(CollisionManagerTest, RecordsRemovedDuringThePassAreNeitherSkippedNorVisitedTwice) {
    // Filling the hole with the last record is what can upset the pass. {3, 0} moves record 5 from
    // above the running index to below it, {1, 4} moves it within the same side, {5, 2} moves the
    // running record itself, and {2, 5} removes the last one, so nothing moves.
    struct Case {
        int remover, removed;
    } cases[] = {{3, 0}, {1, 4}, {5, 2}, {2, 5}};
    for (const Case& c : cases) {
        CollisionData* d[6];
        CallbackObject* o[6];
        for (int i = 0; i < 6; i++) o[i] = Moving(d[i] = manager.Add());
        CollisionData* victim = d[c.removed];
        o[c.remover]->onUpdate = [&] {
            if (victim) Free(victim);
            // Cleared so that a second call of the callback would not free the record again.
            victim = nullptr;
        };
        manager.Update();
        // The removed record's object is already deleted, so its counter must not be read.
        for (int i = 0; i < 6; i++)
            if (i != c.removed) { EXPECT_EQ(o[i]->updates, 1) << "remover " << c.remover << " removed " << c.removed << " record " << i; }
        ExpectPositionsConsistent();
        while (manager.numCollisionData) Free(manager.pCollisionDataList[0]);
    }
}

TEST_F(CollisionManagerTest, AManualRecordWaitsForManualUpdate) {
    CollisionData* d = manager.Add();
    CallbackObject* o = Moving(d);
    // Added to the flag that would otherwise have the record updated in each pass, which shows
    // that the manual flag wins.
    d->flags |= CDF_ManualUpdateOnly;
    manager.Update();
    EXPECT_EQ(o->updates, 0);
    d->ManualUpdate();
    EXPECT_EQ(o->updates, 1);
    // A manual update does not turn the record into an automatic one.
    EXPECT_TRUE(d->flags & CDF_ManualUpdateOnly);
}

// ---------------------------------------------------------------------------
// Set-up and queries.

class CollisionDataTest : public CollisionManagerTest {
protected:
    ColObjDescriptor desc;
    void SetUp() override {
        CollisionManagerTest::SetUp();
        desc.Init();
        desc.radius = 10.0f;
        desc.yOffset = 10.0f;
    }
    // Takes a record and runs the long Init with a position of (1, 2, 3), a movement of 6 per
    // frame along x and no physics descriptor. A collision object is made only when createObject
    // is set.
    CollisionData* Full(bool noCull, bool autoSleep, bool createObject = false) {
        CollisionData* d = manager.Add();
        d->Init(QVVector3(1, 2, 3), QVVector3(6, 0, 0), QVCM_Dynamic, -1.0f, CollisionResolveType_None, &prop, &desc,
                nullptr, QVProp::loadInfo, nullptr, CS_None, COT_Normal, false, noCull, createObject, nullptr,
                autoSleep);
        return d;
    }
};

TEST_F(CollisionDataTest, FullInitialisationStoresItsFlags) {
    const struct {
        bool noCull, autoSleep;
        // The base value is 0x200013. noCull adds 0x10000 and autoSleep adds 0x100, so both
        // together give 0x210113.
        unsigned int flags;
    } cases[] = {{false, false, 0x200013}, {true, false, 0x210013}, {false, true, 0x200113}, {true, true, 0x210113}};
    for (const auto& c : cases) {
        CollisionData* d = Full(c.noCull, c.autoSleep);
        EXPECT_EQ(d->flags, c.flags);
        EXPECT_EQ(d->vPos, QVVector3(1, 2, 3));
        // Init takes the movement per frame and stores the actual velocity per second: 6 x 60 =
        // 360.
        EXPECT_FLOAT_EQ(d->vActualVelocity.x, 6.0f * 60.0f);
        EXPECT_EQ(d->pColInfo, &prop.colInfo);
        EXPECT_FLOAT_EQ(d->linearDamping, 0.75f);
    }
}

TEST_F(CollisionDataTest, WithoutAnActorTheRecordAnswersForItself) {
    CollisionData* d = Full(false, false);
    Matrix m = Matrix::identity;
    // The matrix starts away from identity, so the check below passes only if GetTransform wrote
    // to it.
    m.SetTranslation(QVVector3(9, 9, 9));
    d->GetTransform(m);
    EXPECT_EQ(memcmp(&m, &Matrix::identity, sizeof m), 0);
    EXPECT_EQ(d->GetPosition(-1), QVVector3(1, 2, 3));
    // With no actor to ask, the record counts as kinematic and reports no linear velocity, even
    // though it was given a movement of 6.
    EXPECT_TRUE(d->IsKinematic());
    EXPECT_EQ(d->GetLinearVelocity(), QVVector3());
}

TEST_F(CollisionDataTest, LightInitialisationIsSkippedByTheUpdate) {
    CollisionData* d = manager.Add();
    d->Init(&prop, nullptr);
    // An exact comparison: the short Init leaves no other flag set, and Update returns false for
    // such a record.
    EXPECT_EQ(d->flags, (unsigned)CDF_NotUpdated);
    EXPECT_FALSE(d->Update());
}

TEST_F(CollisionDataTest, ANaNMovementIsDroppedAndTheDeltaAdded) {
    CollisionData* d = Full(false, false, true);
    ASSERT_NE(d->pColObj, nullptr);
    d->pColObj->SetTestFlag(0, true);
    d->vVel = QVVector3(NAN, 0, 0);
    d->vDeltaVel = QVVector3(0.02f, 0, 0);
    // The invalid movement is ignored, but the extra delta still applies: 1 + 0.02 = 1.02. The
    // delta is used up, so it must read zero afterwards.
    d->ColInfoUpdate();
    EXPECT_FLOAT_EQ(d->vPos.x, 1.02f);
    EXPECT_EQ(d->vDeltaVel, QVVector3());
    // Not a number on any axis, or not finite: the frame's move is dropped.
    for (QVVector3 bad : {QVVector3(0, NAN, 0), QVVector3(0, 0, INFINITY)}) {
        d->vVel = bad;
        d->ColInfoUpdate();
        EXPECT_FLOAT_EQ(d->vPos.x, 1.02f);
        EXPECT_FLOAT_EQ(d->vPos.y, 2.0f);
    }
}

TEST_F(CollisionDataTest, NearlyStillRecordsSweepAlongTheirFacing) {
    CollisionData* d = Full(false, false);
    Matrix facing = Matrix::identity;  // -z is forward
    prop.pLocalToWorld = &facing;
    d->vVel = QVVector3(0.5f, 0, 0);
    // The sweep is the movement's length plus 2: 0.5 + 2 = 2.5 here, and for (-3, 0, 4) it is 5 +
    // 2 = 7.
    d->UpdateSweepDistance();
    EXPECT_FLOAT_EQ(d->speed, 2.5f);
    d->vVel = QVVector3(-3, 0, 4);
    d->UpdateSweepDistance();
    EXPECT_FLOAT_EQ(d->speed, 7.0f);
    // The prop belongs to the fixture and outlives the local matrix, so it must not keep pointing
    // at it.
    prop.pLocalToWorld = nullptr;
}

// A second contact in a frame replaces the first only when it names a prop;
// a contact with a prop whose type has search bit 0x400 is kept all frame.
TEST_F(CollisionDataTest, ContactsRankWithinAFrame) {
    CollisionData* d = Full(false, false);
    TZPropDescriptor plainDesc, keptDesc;
    keptDesc.searchMask = 0x400;
    TZProp plain, kept;
    plain.pDescriptor = &plainDesc;
    kept.pDescriptor = &keptDesc;
    // Sends one contact at the given x, which then tells which contact the record kept. No update
    // runs between the calls, so they all count as one frame.
    auto hit = [&](QVProp* other, float x) {
        ODECollisionMessage m;
        QVVector3 at(x, 0, 0);
        m.Init(other, nullptr, &at, nullptr);
        d->Message(&m);
    };
    hit(&plain, 1);
    // The contact without a prop loses to the earlier one, so the recorded position stays at 1.
    hit(nullptr, 2);
    EXPECT_EQ(d->collisionRecord.pCollidedProp, &plain);
    EXPECT_EQ(d->collisionRecord.collisionPos.x, 1.0f);
    hit(&kept, 3);
    EXPECT_EQ(d->collisionRecord.pCollidedProp, &kept);
    // The contact names a prop, which would normally replace the record, but the kept prop holds
    // its place until the frame ends.
    hit(&plain, 4);
    EXPECT_EQ(d->collisionRecord.pCollidedProp, &kept);
    EXPECT_TRUE(d->collisionRecord.bHasCollided);
}

TEST(CollisionDataLookup, TheGameEntityTestAcceptsEntitiesPhysicsEntitiesAndActors) {
    TZPropDescriptor desc;
    TZProp prop;
    prop.pDescriptor = &desc;
    // Any one of these three search bits is enough on its own.
    for (unsigned int mask : {0x20000u, 0x100u, 0x800u}) {
        desc.searchMask = mask;
        EXPECT_TRUE(CollisionData::IsGameEntityProp(&prop)) << mask;
    }
    desc.searchMask = 0x2000;
    EXPECT_FALSE(CollisionData::IsGameEntityProp(&prop));
    // A prop that fails the entity test has no collision data to hand out; the answer is null, as
    // it is for a null prop.
    EXPECT_EQ(CollisionData::GetCollisionData(&prop), nullptr);
    EXPECT_EQ(CollisionData::GetCollisionData(nullptr), nullptr);
}

TEST_F(CollisionDataTest, TheEnablerRestoresTheCollisionItFound) {
    CollisionData* d = Full(false, false);
    prop.colInfo.bEnabled = true;
    {
        CollisionDataEnabler off(d, false, false);
        EXPECT_FALSE(prop.colInfo.bEnabled);
        // Collision is already on again when the scope ends. The destructor must restore the state
        // saved on entry, because flipping the current one would switch it off.
        d->SetCollisionOnly(true);  // switched back inside the scope
    }
    EXPECT_TRUE(prop.colInfo.bEnabled);
    prop.colInfo.bEnabled = false;
    {
        CollisionDataEnabler on(d, true, false);
        EXPECT_TRUE(prop.colInfo.bEnabled);
    }
    EXPECT_FALSE(prop.colInfo.bEnabled);
    // The restore reaches the record's own flag as well as the prop's collision info, so the two
    // agree.
    EXPECT_FALSE(d->flags & CDF_CollisionOn);
}

// ---------------------------------------------------------------------------
// Islands.

class IslandTest : public CollisionManagerTest {
protected:
    struct Node {
        ActivationProp prop;
        TZPropDescriptor propDesc;
        QVPhysicsActor_Descriptor physics;
        std::unique_ptr<PhysModel> model;
        QVPhys_AttachedProps attachments = {};
        CollisionData* data = nullptr;
    };
    Node nodes[5];  // root, three children, one grandchild of the first child

    void SetUp() override {
        CollisionManagerTest::SetUp();
        // The list is global and would otherwise still hold props of the test before.
        gActivated.clear();
        for (Node& n : nodes) {
            // Three reference points, 10 units out along x, y and z, so a parent can take up to
            // three children.
            n.model = std::make_unique<PhysModel>(std::vector<PhysModel::Point>{
                {"R1", 0, {0, 0, 0}, QVVector3(10, 0, 0)}, {"R2", 0, {0, 0, 0}, QVVector3(0, 10, 0)},
                {"R3", 0, {0, 0, 0}, QVVector3(0, 0, 10)}});
            n.prop.pDescriptor = &n.propDesc;
            n.prop.pModel = n.model->Model();
            n.physics.physicsBodies.density = 1e-3f;
            PhysicsObject* o = n.physics.physicsBodies.AddDefinition()->AddObject();
            o->type = QVPhys_Sphere;
            o->Sphere.radius = 5;
            n.data = manager.Add();
            n.data->Init(QVVector3(), QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, &n.prop, nullptr,
                         nullptr, QVProp::loadInfo, &n.physics, CS_None, COT_Normal, false, false, false, nullptr,
                         false);
        }
        Link(nodes[0], {1, 2, 3});
        Link(nodes[1], {4});
        // Runs on the root after the links are made, because it walks down them to set the
        // attached flags and parents. The root itself gets no parent.
        nodes[0].data->InitAllAttachFlags(nullptr);
    }
    void TearDown() override {
        for (Node& n : nodes) {
            // The record points at the attachments and the physics descriptor, so it is shut down
            // before they are released.
            n.data->Deinit();
            n.attachments.Deinit();
            n.physics.Deinit();
        }
        CollisionManagerTest::TearDown();
    }
    // Fills the parallel arrays of one parent: entry i names the child, names the parent's
    // reference point R(i + 1), and points at the child's record. For the root, node 3 is entry 2
    // and so hangs on R3.
    void Link(Node& parent, std::vector<int> kids) {
        parent.attachments.Init((int)kids.size());
        parent.data->pAttachments = &parent.attachments;
        parent.data->ppAttach = (CollisionData**)QV_ALLOC(sizeof(CollisionData*) * kids.size());
        for (size_t i = 0; i < kids.size(); i++) {
            parent.attachments.ppPropAttachNames[i] = strdup("Child");
            // The name is copied because the temporary string ends with this statement.
            parent.attachments.ppPropAttachRefNames[i] = strdup(("R" + std::to_string(i + 1)).c_str());
            parent.data->ppAttach[i] = nodes[kids[i]].data;
        }
    }
};

TEST_F(IslandTest, EnablingBuildsTheRootFirstThenChildrenThenGrandchildren) {
    for (int i = 1; i < 5; i++) EXPECT_TRUE(nodes[i].data->IsAttached()) << i;
    EXPECT_EQ(nodes[4].data->pParent, nodes[1].data);
    EXPECT_STREQ(nodes[3].data->GetNameOfRefPointToAttachTo(), "R3");
    nodes[0].data->Enable();
    const std::vector<const QVProp*> order = {&nodes[0].prop, &nodes[1].prop, &nodes[2].prop, &nodes[3].prop,
                                              &nodes[4].prop};
    // Level by level: the grandchild comes after the last child, not straight after its own
    // parent.
    EXPECT_EQ(gActivated, order);
    for (Node& n : nodes) EXPECT_NE(n.data->PhysicsData, nullptr);
}

TEST_F(IslandTest, DisablingFreesEveryActorAndKeepsTheAttachedFlags) {
    nodes[0].data->Enable();
    nodes[0].data->Disable();
    for (Node& n : nodes) EXPECT_EQ(n.data->PhysicsData, nullptr);
    // The links outlive the actors, which is what lets the second Enable build all five again.
    for (int i = 1; i < 5; i++) EXPECT_TRUE(nodes[i].data->flags & CDF_Attached) << i;
    gActivated.clear();
    nodes[0].data->Enable();
    EXPECT_EQ(gActivated.size(), 5u);
}

TEST_F(IslandTest, KinematicDecisionSurvivesTheActorAndSlipperyFrictionSetsTheBodyFlag) {
    CollisionData* child = nodes[2].data;
    // Set while there is no actor yet, so the record has to remember it and apply it when Enable
    // builds the body.
    child->SetKinematic(true);
    nodes[0].data->Enable();
    ASSERT_NE(child->PhysicsData, nullptr);
    EXPECT_TRUE(QVPhysicsActor_IsKinematic(child->PhysicsData));
    child->EnableSlipperyFriction(true);
    EXPECT_TRUE(Internal(child->PhysicsData)->ODEdata.flags & ODEF_Slippery);
    child->EnableSlipperyFriction(false);
    EXPECT_FALSE(Internal(child->PhysicsData)->ODEdata.flags & ODEF_Slippery);
}

TEST_F(IslandTest, ZoneMasksSpreadThroughTheIsland) {
    // Every record is past its first update and no zone counts: only an awake
    // actor keeps the island shown.
    for (Node& n : nodes) n.data->flags &= ~CDF_FirstUpdatePending;
    // Called on the grandchild, yet the hiding bit lands on all five props, so the decision is
    // made for the island as a whole.
    nodes[4].data->UpdateZoneMask();
    for (Node& n : nodes) EXPECT_TRUE(n.prop.groupMask & 0x40000000) << &n - nodes;
    // A mask already decided would not be worked out again, so the marks are cleared before the
    // second round.
    for (Node& n : nodes) n.data->flags &= ~CDF_ZoneMaskDecided;
    nodes[0].data->Enable();
    // One awake actor in a sibling branch is enough to show the island, even when the update
    // starts from node 4.
    QVPhysicsActor_Wake(nodes[3].data->PhysicsData);
    nodes[4].data->UpdateZoneMask();
    for (Node& n : nodes) EXPECT_FALSE(n.prop.groupMask & 0x40000000) << &n - nodes;
}

// A prop standing in a cell of a vis zone of a chunk.
struct ZonedProp {
    ChunkInfo chunk{};
    ViZoneData zone{};
    Cell cell{};
    PortalChunkCustomPropData custom{};
    TZProp prop;
    // Links prop, custom data, cell, zone and chunk by pointers into the object itself, so it must
    // not be copied or moved. Clear comes before pCell is set, as it would otherwise wipe it.
    ZonedProp() {
        chunk.pName = "zone_chunk";
        zone.pChunkInfo = &chunk;
        cell.pViZone = &zone;
        custom.Clear();
        custom.pCell = &cell;
        prop.pUserData = &custom;
    }
};

TEST_F(CollisionManagerTest, ThePropsVisZoneCountsOnlyInASlottedChunkWhenOnOrDrawn) {
    ChunkSlot slot{};
    // A pending first update counts as valid whatever the rest says. After that a cell and a
    // slotted chunk are required, bit 31 rules the zone out even with bit 28 set and the zone
    // drawn (0x90000000), and then bit 28, bit 29 or being drawn is enough. Bit 27 (0x08000000)
    // does not count.
    struct Case {
        const char* what;
        bool firstUpdate, cell, slotted, drawing;
        unsigned int zoneFlags;
        bool valid;
    } cases[] = {
        {"first update pending, no cell", true, false, false, false, 0, true},
        {"no cell", false, false, true, true, 0x10000000, false},
        {"chunk without a slot", false, true, false, true, 0x10000000, false},
        {"zone switched off", false, true, true, true, 0x90000000, false},
        {"bit 28", false, true, true, false, 0x10000000, true},
        {"bit 29", false, true, true, false, 0x20000000, true},
        {"drawn this frame", false, true, true, true, 0, true},
        {"neither on nor drawn", false, true, true, false, 0x08000000, false},
    };
    for (const Case& c : cases) {
        ZonedProp z;
        z.custom.pCell = c.cell ? &z.cell : nullptr;
        z.zone.flags = c.zoneFlags;
        z.zone.drawData.bDrawing = c.drawing;
        // Making the chunk the slot's current one is what gives it a slot.
        if (c.slotted) slot.SetCurrInfo(&z.chunk);
        CollisionData* d = manager.Add();
        d->pProp = &z.prop;
        d->flags = c.firstUpdate ? (unsigned int)CDF_FirstUpdatePending : 0u;
        EXPECT_EQ(d->ValidPropVisZone(), c.valid) << c.what;
        // The chunk is found through the cell alone, with or without a slot.
        EXPECT_EQ(d->GetChunkInfo(), c.cell ? &z.chunk : nullptr) << c.what;
        d->pProp = nullptr;
        Free(d);
        // The slot lives on through the loop while z ends with this round, so it must let go of
        // the chunk.
        slot.SetCurrInfo(nullptr);
    }
}

TEST_F(CollisionManagerTest, TheDumpNamesTheChunkOfThePropsVisZone) {
    ZonedProp z;
    CollisionData* d = manager.Add();
    d->pProp = &z.prop;
    QVPropDescriptor desc{};
    desc.pName = (char*)"crate";
    z.prop.pDescriptor = &desc;
    d->DumpDetails(-1);
    EXPECT_NE(std::string(CollisionManager::GetLastDump()).find("Object: crate, from chunk zone_chunk at location"), std::string::npos);
    // desc is declared after z and so is destroyed before it; the prop must not still point at it
    // then.
    z.prop.pDescriptor = nullptr;
    d->pProp = nullptr;
    Free(d);
}

}  // namespace

// ---------------------------------------------------------------------------
// A character's kinematic body touching a body that sleeps.

namespace {

// An entity whose messages reach its collision data, as a game entity's do.
class TouchingEntity : public TZProp, public CollisionEntity {
public:
    CollisionData* data = nullptr;
    // Contacts reach the record through here, so data has to be set before the first collision
    // pass.
    void Message(QVMessage* msg) override { data->Message(msg); }
    GameEntityCollisionSettings CollisionSettings() override { return {}; }
    CollisionData* OwnCollisionData() override { return data; }
    void PhysicsActivation() override {}
    void FollowParentCell(CollisionEntity*) override {}
    bool IsPlayerControlled() override { return false; }
    void DynamicQuadPushout(QVVector3&) override {}
};

// The sleeping body gets no contacts from the character's kinematic shape,
// only the collision message: the character's record wakes it, and the
// contacts of the next frames push it out of the shape. Only a game entity's
// record (an actor's type carries the actor bit) wakes what it touches.
TEST_F(CollisionDataTest, AKinematicEntityWakesTheSleepingBodyItTouchesAndPushesIt) {
    const struct {
        unsigned int toucherMask;
        bool wakes;
    } cases[] = {{CDSM_Actor, true}, {CDSM_GameEntity, true}, {0x2000u, false}};
    for (const auto& c : cases) {
        TZPropDescriptor toucherDesc, crateDesc;
        toucherDesc.searchMask = c.toucherMask;
        crateDesc.searchMask = CDSM_GameEntity;
        TouchingEntity toucher, crate;
        toucher.pDescriptor = &toucherDesc;
        crate.pDescriptor = &crateDesc;
        QVVector3 scale(1, 1, 1);
        TouchingEntity* entities[] = {&toucher, &crate};
        // Two spheres of radius 10 with centres 15 apart overlap by 5, so they touch from the
        // first pass.
        QVPhysicsActor* actors[] = {Sphere(At(0, 0, 0), 10.0f, QVPhys_MoveState_Kinematic,
                                           QV_ENTITY_SHAPES | QV_STATIC_SHAPES, 0),
                                    Sphere(At(15, 0, 0), 10.0f, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES, 0x17)};
        for (int i = 0; i < 2; i++) {
            CollisionData* d = manager.Add();
            d->pProp = entities[i];
            // Ties record and body together both ways: the record and its physInfo know the actor,
            // and the actor's user data leads back to physInfo. A contact between bodies can then
            // be delivered to the right entity.
            d->physInfo.Init(entities[i], &entities[i]->colInfo, scale, nullptr);
            d->PhysicsData = actors[i];
            d->physInfo.pActor = actors[i];
            QVPhysicsActor_SetUserData(actors[i], &d->physInfo);
            entities[i]->data = d;
        }
        QVPhysicsActor_Sleep(actors[1]);
        // No positions have been updated yet, so a body found awake was woken by the collision
        // message and not by being moved.
        QVPhysics_UpdateCollisions();
        EXPECT_EQ(!QVPhysicsActor_IsSleeping(actors[1]), c.wakes) << std::hex << c.toucherMask;
        for (int frame = 0; frame < 10; frame++) {
            QVPhysics_UpdatePositions();
            QVPhysics_UpdateCollisions();
        }
        QVVector3 p;
        QVPhysicsActor_GetPosition(actors[1], &p, -1);
        // The start is 15, so more than 16 means it was really pushed. A body still asleep must
        // not have moved at all, hence the exact comparison.
        if (c.wakes)
            EXPECT_GT(p.x, 16.0f) << std::hex << c.toucherMask << ": pushed out of the character's shape";
        else
            EXPECT_EQ(p.x, 15.0f) << std::hex << c.toucherMask;
        // Bodies, records and entities are made anew for each case. The entities end with this
        // round, so the records pointing at them are released here and not left to TearDown.
        QVPhysics_Remove(actors[0]);
        QVPhysics_Remove(actors[1]);
        while (manager.numCollisionData) Free(manager.pCollisionDataList[manager.numCollisionData - 1]);
    }
}

}  // namespace
