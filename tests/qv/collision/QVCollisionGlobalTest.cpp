// The collision module: its manager table, the global queries over several
// managers, the merging of sphere contacts, collision model names; and the
// manager's ground models and templates loaded from a disc.
#include <cstring>

#include "qv/DiscFixture.h"
#include "qv/collision/CollisionFixture.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestCollisionManagers.h"

namespace {

const QVVector4 kWhite(1, 1, 1, 1);

// A started module with managers holding static spheres; all torn down after.
class QVCollisionModuleTest : public ::testing::Test {
protected:
    struct Chunk {
        QVCollisionManager man;
        std::vector<std::unique_ptr<QVVector3>> points;
        std::vector<std::unique_ptr<QVCollisionInfo>> infos;
    };
    std::vector<std::unique_ptr<Chunk>> chunks;

    void SetUp() override { QVCollision_Init(); }
    void TearDown() override {
        for (auto& c : chunks) {
            QVCollision_RemoveManager(&c->man);
            c->man.Deinit();
        }
        QVCollision_Deinit();
    }
    QVCollisionManager* AddManager() {
        chunks.push_back(std::make_unique<Chunk>());
        chunks.back()->man.Init(nullptr, -1, nullptr, 0);
        QVCollision_AddManager(&chunks.back()->man);
        return &chunks.back()->man;
    }
    QVCollisionInfo* Sphere(QVCollisionManager* m, const QVVector3& at, float radius, unsigned matID = 0) {
        Chunk* c = nullptr;
        for (auto& k : chunks)
            if (&k->man == m) c = k.get();
        c->points.push_back(std::make_unique<QVVector3>(at));
        c->infos.push_back(std::make_unique<QVCollisionInfo>());
        QVCollisionInfo* info = c->infos.back().get();
        info->Init(nullptr);
        m->AddSphere(c->points.back().get(), radius, 0, kWhite, QVCM_Static, info, matID, nullptr);
        return info;
    }
};

TEST_F(QVCollisionModuleTest, NoManagerNoHit) {
    QVCollisionResult r = FreshResult();
    r.time = 3;
    EXPECT_FALSE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, &r, QVCM_All, 0));
    EXPECT_FALSE(QVCollision_SweepSphereCollide({0, 10, 0}, {0, -10, 0}, 1, &r, QVCM_All, 0, 0));
    EXPECT_EQ(r.time, 3.0f);
    EXPECT_EQ(QVCollision_SphereCollide({0, 0, 0}, 1, nullptr, 0, QVCM_All, 0), 0);
    QVCollision_Deinit();  // before Init and after Deinit the ray query still answers
    EXPECT_FALSE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, &r, QVCM_All, 0));
    QVCollision_Init();
}

TEST_F(QVCollisionModuleTest, NearestHitTiesGoToTheLaterManager) {
    QVCollisionManager* first = AddManager();
    QVCollisionManager* second = AddManager();  // in front: visited first
    QVCollisionInfo* a = Sphere(first, {0, 0, 0}, 1, 0x1);
    QVCollisionInfo* b = Sphere(second, {0, 0, 0}, 1, 0x2);
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, &r, QVCM_All, 0));
    EXPECT_EQ(r.pInfo, a);
    EXPECT_TRUE(r.bCollide);
    ASSERT_TRUE(QVCollision_SweepSphereCollide({0, 10, 0}, {0, -10, 0}, 0.5f, &r, QVCM_All, 0, 0));
    EXPECT_EQ(r.pInfo, a);
    EXPECT_FLOAT_EQ(r.time, 8.5f / 20);
    // A nearer sphere in the first-visited manager wins outright.
    Sphere(second, {0, 3, 0}, 1, 0x2);
    ASSERT_TRUE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, &r, QVCM_All, 0));
    EXPECT_NE(r.pInfo, a);
    EXPECT_NE(r.pInfo, b);
    // Removing the front manager puts the other in its place.
    QVCollision_RemoveManager(second);
    ASSERT_TRUE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, &r, QVCM_All, 0));
    EXPECT_EQ(r.pInfo, a);
    QVCollision_RemoveManager(second);  // absent: nothing changes
    EXPECT_TRUE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, nullptr, QVCM_All, 0));
}

TEST_F(QVCollisionModuleTest, DisabledOrDistantManagersAreNotAsked) {
    QVCollisionManager* m = AddManager();
    QVCollisionInfo* info = Sphere(m, {0, 0, 0}, 1);
    m->Enable(false);
    EXPECT_FALSE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, nullptr, QVCM_All, 0));
    EXPECT_EQ(info->itemHandle->testID, 0u);
    m->Enable(true);
    // A query outside the manager's box skips it too.
    EXPECT_FALSE(QVCollision_RayCollide({50, 10, 0}, {50, -10, 0}, nullptr, QVCM_All, 0));
    EXPECT_EQ(info->itemHandle->testID, 0u);
    EXPECT_TRUE(QVCollision_RayCollide({0, 10, 0}, {0, -10, 0}, nullptr, QVCM_All, 0));
}

TEST_F(QVCollisionModuleTest, SphereHitsFillTheRoomLeft) {
    QVCollisionManager* first = AddManager();
    QVCollisionManager* second = AddManager();
    for (QVCollisionManager* m : {first, second}) {
        Sphere(m, {0, 0, 0}, 1);
        Sphere(m, {0.5f, 0, 0}, 1);
    }
    QVCollisionResult r[4];
    for (QVCollisionResult& k : r) k.time = -1;
    EXPECT_EQ(QVCollision_SphereCollide({0, 0, 0}, 1, r, 3, QVCM_All, 0), 3);
    EXPECT_EQ(r[3].time, -1.0f);  // past the capacity: untouched
    EXPECT_EQ(QVCollision_SphereCollide({0, 0, 0}, 1, nullptr, 5, QVCM_All, 0), 1);
    EXPECT_EQ(QVCollision_SphereCollide({0, 0, 0}, 1, r, -2, QVCM_All, 0), 1);
    r[0].time = -1;
    EXPECT_EQ(QVCollision_SphereCollide({0, 0, 0}, 1, r, 0, QVCM_All, 0), 0);
    EXPECT_EQ(r[0].time, -1.0f);
    // Nothing there: the array is left in its default state.
    EXPECT_EQ(QVCollision_SphereCollide({0, 50, 0}, 1, r, 2, QVCM_All, 0), 0);
    EXPECT_EQ(r[1].time, FLT_MAX);
}

TEST_F(QVCollisionModuleTest, TableHoldsSixteenManagers) {
    for (int i = 0; i < QVCOLLISION_MAX_MANAGERS; i++) AddManager();
    QVCollisionManager extra;
    EXPECT_DEATH(QVCollision_AddManager(&extra), "more than 16");
}

TEST(QVCollisionNames, MangleAndDemangle) {
    struct Mangle {
        const char* name;
        int index;
        int kind;  // -1 none, 0 false, 1 true
        const char* out;
    } mangles[] = {
        {"Courtyard", 5, -1, "Courtyard_05"},
        {"Courtyard", -1, -1, "Courtyard_all"},
        {"Courtyard", 5, 0, "Courtyard_05s"},
        {"Courtyard", -1, 0, "Courtyard_alls"},
        {"Courtyard", 5, 1, "Courtyard_05b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 7, -1, "ABCDEFGHIJKLMNOPQRSTUVWX_07"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", -1, 1, "ABCDEFGHIJKLMNOPQRSTUV_allb"},
        {"Room", 123, -1, "Room_123"},
    };
    for (const Mangle& m : mangles) {
        const char* out = m.kind < 0 ? QVCollision_MangleName(m.name, m.index)
                                     : QVCollision_MangleName(m.name, m.index, m.kind == 1);
        EXPECT_STREQ(out, m.out);
    }
    struct Demangle {
        const char* in;
        const char* out;
    } demangles[] = {
        {"Courtyard_all", "Courtyard"}, {"Big_Room_03", "Big_Room"}, {"a_b", "a_b"}, {"Room", "Room"}, {"", ""},
    };
    for (const Demangle& d : demangles) {
        char out[32];
        QVCollision_DemangleName(d.in, out);
        EXPECT_STREQ(out, d.out);
    }
}

TEST(QVCollisionContactMerge, NearlyParallelFacesKeepTheDeeperContact) {
    auto contact = [](const QVVector3& faceNormal, float depth) {
        QVContact c;
        c.Init();
        c.faceNormal = faceNormal;
        c.depth = depth;
        return c;
    };
    // A unit normal whose dot product with (0, 1, 0) is d.
    auto tilted = [](float d) { return QVVector3(std::sqrt(1 - d * d), d, 0); };
    struct Case {
        float dot;
        float depthA, depthB;
        int count;
        float kept;
    } cases[] = {
        {0.9961f, 0.2f, 0.5f, 1, 0.5f},
        {0.9961f, 0.5f, 0.2f, 1, 0.5f},
        {0.995f, 0.2f, 0.5f, 2, 0},
    };
    for (const Case& k : cases) {
        QVContact c[2] = {contact({0, 1, 0}, k.depthA), contact(tilted(k.dot), k.depthB)};
        EXPECT_EQ(QVCollision_MergeSphereContacts(c, 2), k.count) << k.dot;
        if (k.count == 1) {
            EXPECT_EQ(c[0].depth, k.kept);
        }
    }
    // Walls at a right angle keep one contact each; a third on the first wall merges.
    QVContact walls[3] = {contact({1, 0, 0}, 0.3f), contact({0, 0, 1}, 0.2f), contact({1, 0, 0}, 0.1f)};
    EXPECT_EQ(QVCollision_MergeSphereContacts(walls, 3), 2);
    EXPECT_EQ(walls[0].depth, 0.3f);
    EXPECT_EQ(walls[1].depth, 0.2f);
}

// A disc with a red floor ("Floor"), a wall ("Wall", the plane x = 0) and a
// crate model's collision file ("Crate_00", its first sub-object), registered in a started module.
class QVCollisionDiscTest : public DiscFixture {
protected:
    FakeModels models;
    QVCollisionManager man;

    void SetUp() override {
        DiscFixture::SetUp();
        const char* redFloor =
            "v -10 0 -10 1 0 0\nv 10 0 -10 1 0 0\nv 10 0 10 1 0 0\nv -10 0 10 1 0 0\nf 1 3 2\nf 1 4 3\n";
        const char* wall = "v 0 -10 -10\nv 0 10 -10\nv 0 10 10\nv 0 -10 10\nf 1 2 3\nf 1 3 4\n";
        std::vector<RkvInputFile> files;
        for (auto [name, obj] : {std::pair{"Floor_all.cgr", redFloor}, {"Wall_all.cgr", wall},
                                 {"Crate_00.cgr", kFloorObj}}) {
            RkvInputFile f;
            f.name = name;
            f.data = BuildCgr(obj);
            files.push_back(f);
        }
        WriteArchive("Data_WI.rkv", files);
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        QVCollision_Init();
    }
    void TearDown() override {
        TestCollisionManagers_Stop(man);
        QVArchive_DeregisterArchive("Data_WI.rkv");
        DiscFixture::TearDown();
    }
    void Start(std::vector<const char*> names) {
        man.Init(names.data(), -1, nullptr, (int)names.size());
        QVCollision_AddManager(&man);
    }
};

TEST_F(QVCollisionDiscTest, GroundModelsAndTemplates) {
    testing::internal::CaptureStdout();
    Start({"Floor", "Missing", "Wall", "floor"});
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Missing_all.cgr"), std::string::npos) << said;
    EXPECT_NE(said.find("Missing_alls.cgr"), std::string::npos) << said;

    // Newest first; the missing one kept under its second name with no model;
    // "floor" shares the first template.
    EXPECT_EQ(man.GetNumCollisionModels(), 3);
    EXPECT_STREQ(man.GetCollisionModelName(0), "Wall_all");
    EXPECT_STREQ(man.GetCollisionModelName(1), "Missing_alls");
    EXPECT_STREQ(man.GetCollisionModelName(2), "Floor_all");
    EXPECT_EQ(man.GetCollisionModelName(3), nullptr);
    EXPECT_EQ(man.GetCollisionModelName(-1), nullptr);
    EXPECT_EQ(man.pCollisionModels->pNext->pModel, nullptr);
    EXPECT_EQ(man.pCollisionModels->pNext->pNext->refCount, 2);
    ASSERT_NE(man.pGroundModels, nullptr);
    EXPECT_EQ(man.pGroundModels, man.pCollisionModels->pModel);  // Wall listed first
    ASSERT_NE(man.pGroundModels->pNextGround, nullptr);
    EXPECT_EQ(man.pGroundModels->pNextGround->pNextGround, nullptr);  // each model once

    // Asked again: the same model, one load.
    QVCollisionModel* floor = man.pGroundModels->pNextGround;
    EXPECT_EQ(man.CreateCollisionModel("FLOOR", -1), floor);
    EXPECT_EQ(man.pCollisionModels->pNext->pNext->refCount, 3);
    EXPECT_EQ(man.CreateCollisionModel("Missing", -1), nullptr);
    EXPECT_EQ(man.GetNumCollisionModels(), 3);
    // The box spans the ground models.
    EXPECT_NEAR(man.aabb.min.y, -10.0f, 0.1f);
    EXPECT_NEAR(man.aabb.max.x, 10.0f, 0.1f);
}

TEST_F(QVCollisionDiscTest, GroundHitsAreFinishedAndItemsWinTies) {
    Start({"Floor"});
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(QVCollision_RayCollide({3, 5, -4}, {3, -5, -4}, &r, QVCM_Ground, 0));
    EXPECT_EQ(r.tri.itemID.index, 0xFFFF);
    EXPECT_EQ(r.tri.itemID.cellNum, 0);
    EXPECT_EQ(r.tri.itemID.type, 7);
    EXPECT_NEAR(r.normal.Magnitude(), 1.0f, 1e-5f);
    EXPECT_EQ(r.color.x, 1.0f);
    EXPECT_EQ(r.color.y, 0.0f);

    // A dynamic sphere touched at the same time as the floor.
    QVVector3 at(3, -1, -4);
    QVCollisionInfo info;
    info.Init(nullptr);
    man.AddSphere(&at, 1, 0, kWhite, QVCM_Dynamic, &info, 0, nullptr);
    r = FreshResult();
    ASSERT_TRUE(QVCollision_RayCollide({3, 5, -4}, {3, -5, -4}, &r, QVCM_All, 0));
    EXPECT_EQ(r.pInfo, &info);
    EXPECT_EQ(r.tri.itemID.type, 2);
    EXPECT_EQ(r.tri.itemID.index, 0);
    // Each mode asks its own part.
    EXPECT_EQ(QVCollision_RayCollide({3, 5, -4}, {3, -5, -4}, &r, QVCM_Dynamic, 0), true);
    EXPECT_EQ(r.pInfo, &info);
    EXPECT_EQ(QVCollision_RayCollide({3, 5, -4}, {3, -5, -4}, &r, QVCM_Ground, 0), true);
    EXPECT_EQ(r.pInfo, nullptr);

    // A swept sphere reaching the floor exactly at its end is a hit.
    r = FreshResult();
    ASSERT_TRUE(QVCollision_SweepSphereCollide({-5, 3, 5}, {-5, 1, 5}, 1, &r, QVCM_Ground, 0, 0));
    EXPECT_EQ(r.time, 1.0f);
}

TEST_F(QVCollisionDiscTest, ContactsInACorner) {
    Start({"Floor", "Wall"});
    // Resting in the corner of floor and wall: one contact per surface.
    QVContact c[8];
    int n = QVCollision_SphereCollideContacts({0.5f, 0.5f, 3}, 1, c, 8, 0, false);
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(std::fabs(c[0].faceNormal.Dot(c[1].faceNormal)), 0.0f, 1e-4f);
    // The capsule query keeps every contact the managers give, even two on one face.
    QVContact k[8];
    EXPECT_EQ(QVCollision_CapsuleCollideContacts({2, 0.5f, -6}, {8, 0.5f, -4}, 1, k, 8, 0, false), 2);
    EXPECT_EQ(k[0].faceNormal.Dot(k[1].faceNormal), 1.0f);
    // Only props that move: the ground is not asked.
    EXPECT_EQ(QVCollision_SphereCollideContacts({0.5f, 0.5f, 3}, 1, c, 8, 0, true), 0);
    Matrix box = Matrix::identity;
    box.SetTranslation(QVVector3(5, 0.25f, 5));
    EXPECT_GE(QVCollision_BoxCollideContacts(box, QVVector3(1, 1, 1), c, 8, 0, false), 1);
}

TEST_F(QVCollisionDiscTest, ModelItemsShareTheirTemplate) {
    Start({});
    FakeModel crate, ghost("Ghost");
    crate.Place(ScaleTranslate(1, QVVector3(100, 0, 100)));
    QVCollisionInfo a, b, g;
    a.Init(nullptr);
    b.Init(nullptr);
    g.Init(nullptr);
    man.AddModel(crate.Handle(), 0, QVCM_Dynamic, &a, 0x2, nullptr);
    man.AddModel(crate.Handle(), 0, QVCM_Static, &b, 0x2, nullptr);
    ASSERT_NE(a.itemHandle, nullptr);
    ASSERT_NE(b.itemHandle, nullptr);
    EXPECT_EQ(static_cast<QVCollisionModelItem*>(a.itemHandle)->pColModel,
              static_cast<QVCollisionModelItem*>(b.itemHandle)->pColModel);
    EXPECT_EQ(man.pCollisionModels->refCount, 2);
    EXPECT_EQ(man.pDynamicList, a.itemHandle);

    testing::internal::CaptureStdout();
    man.AddModel(ghost.Handle(), 4, QVCM_Static, &g, 0, nullptr);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g.itemHandle, nullptr);
    EXPECT_NE(said.find("Ghost_04"), std::string::npos) << said;

    // The crate moves with its model and is found where it went.
    QVCollisionResult r = FreshResult();
    ASSERT_TRUE(QVCollision_RayCollide({100, 5, 100}, {100, -5, 100}, &r, QVCM_Dynamic, 0));
    EXPECT_EQ(r.pInfo, &a);
    crate.SetTranslation(QVVector3(3000, 0, 100));
    QVCollision_Update();
    ASSERT_TRUE(QVCollision_RayCollide({3000, 5, 100}, {3000, -5, 100}, &r, QVCM_Dynamic, 0));
    EXPECT_EQ(r.pInfo, &a);
    EXPECT_EQ(r.tri.itemID.index, 3);
    EXPECT_TRUE(VecNear(r.pos, QVVector3(3000, 0, 100), 1e-3f));
}

}  // namespace
