// Cloth: the step, its collision, the per-model driver and the manager, on
// models built by qvtool mdl from side files with cloths.
#include "qv/render/QVCloth.h"

#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "platform/ByteOrder.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/SoftBody.h"

namespace {

TEST(QVClothTest, ForcesKeepTheirSlotAndTakeTheGivenTypeOrTheSlotsDefault) {
    QVCloth c;
    c.Init();
    struct {
        int slot;
        int type;
        int flags;
    } cases[] = {{0, -1, 0}, {1, -1, 1}, {3, -5, 1}, {2, 0, 0}, {0, 1, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.slot);
        const QVVector3 f((float)k.slot, 2.0f, (float)k.type);
        c.SetForce(k.slot, f, k.type);
        EXPECT_EQ(c.pForces[k.slot].force, f);
        EXPECT_EQ(c.pForces[k.slot].flags, k.flags);
    }
    EXPECT_EQ(c.forceCount, 2);  // only slots 0 and 1 act, whatever is stored
    const SoftForce before[4] = {c.pForces[0], c.pForces[1], c.pForces[2], c.pForces[3]};
    c.SetForce(4, QVVector3(9, 9, 9), 0);
    c.SetForce(-1, QVVector3(9, 9, 9), 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(c.pForces[i].force, before[i].force);
    c.SetFriction(0.25f);
    c.SetIterations(7);
    EXPECT_EQ(c.friction, 0.25f);
    EXPECT_EQ(c.iterations, 7);
}

class ClothTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        SoftBody_Init();
        gQVDefaults.effects.maxClothModels = 4;
        gClothManager.Init();
        QVCloth::clothCreateDisabled = false;
        QVSoftBody_enableCloth = 1;
        gUpdateTimeDelta = 1.0f / 60.0f;
        gFrameCounter = 10;
    }
    void TearDown() override {
        gClothManager.Deinit();
        ModelFixture::TearDown();
    }
    QVModel* Make(const std::string& side) {
        Add("banner", Quads(1, {"silk"}), side);
        QVModel* m = QVModel_Create("banner", nullptr, 2, nullptr);
        EXPECT_TRUE(m) << QVModel_GetLastLoadError();
        return m;
    }
    // No forces, no drag: nodes only move by constraints and collision.
    static void Still(QVCloth* c) {
        c->SetForce(0, QVVector3(), 0);
        c->SetFriction(0.0f);
    }
};

TEST_F(ClothTest, RestLengthsFollowTheWorldScaleAndSkinBlendPullsTowardsThePose) {
    QVModel* m = Make(kClothStrip);
    ASSERT_TRUE(m);
    QVCloth* c = QVModel_GetClothSubObject(m, 0);
    ASSERT_TRUE(c && c->initialised);
    EXPECT_EQ(c->pNodeList[3].vertexIndex, 3);
    // Unit scale: the file's lengths; a pinned node never moves.
    QVModel_UpdateCloth(m);
    EXPECT_FLOAT_EQ(c->pConstraints[0].restLength, 10.0f);
    EXPECT_EQ(c->pNodeList[0].pos, QVVector3(0, 0, 0));
    EXPECT_LT(c->pNodeList[2].pos.y, -20.0f);  // gravity pulls the free end down
    // Twice the size on every axis: twice the lengths, and the pinned node follows.
    Matrix w = Matrix::identity;
    for (int r = 0; r < 3; r++) w.row[r] = w.row[r] * 2.0f;
    w.row[3] = QVVector3(5, 0, 0, 1);
    QVModel_SetWorldMatrix(m, w);
    QVModel_UpdateCloth(m);
    EXPECT_FLOAT_EQ(c->pConstraints[0].restLength, 20.0f);
    EXPECT_FLOAT_EQ(c->pConstraints[1].restLength, 20.0f);
    EXPECT_EQ(c->pNodeList[3].pos, QVVector3(25, 0, 0));
    // A change below 0.01 in the scale keeps them.
    for (int r = 0; r < 3; r++) w.row[r] = w.row[r] * 1.002f;
    QVModel_SetWorldMatrix(m, w);
    QVModel_UpdateCloth(m);
    EXPECT_FLOAT_EQ(c->pConstraints[0].restLength, 20.0f);
    Release(m);

    // skinBlend 0.25 moves a free, still node three quarters of the way each step.
    QVModel* b = Make("cloth cape\nclothnode 0 0 0 blend 0.25\nclothvertex 0 0 0\n");
    c = QVModel_GetClothSubObject(b, 0);
    Still(c);
    c->pNodeList[0].pos = c->pNodeList[0].prevPos = QVVector3(4, 0, 0);
    QVModel_UpdateCloth(b);
    EXPECT_NEAR(c->pNodeList[0].pos.x, 1.0f, 1e-5f);
    Release(b);
}

TEST_F(ClothTest, DragActsFullyAcrossTheFaceAndHalfAlongIt) {
    QVModel* m = Make("cloth cape\nclothnode 0 0 0\nclothvertex 0 0 0\n");
    QVCloth* c = QVModel_GetClothSubObject(m, 0);
    c->SetForce(0, QVVector3(), 0);
    const float dt = gUpdateTimeDelta;
    struct {
        QVVector3 velocity;
        float kept;  // share of the speed left after one step with friction 1
    } cases[] = {{QVVector3(0, 0, 60), 1.0f - dt}, {QVVector3(60, 0, 0), 1.0f - 0.5f * dt}};
    for (const auto& k : cases) {
        c->pNodeList[0].normal = QVVector3(0, 0, 1);
        c->pNodeList[0].pos = QVVector3();
        c->pNodeList[0].prevPos = c->pNodeList[0].pos - k.velocity * dt;
        QVModel_UpdateCloth(m);
        const QVVector3 v = (c->pNodeList[0].pos - c->pNodeList[0].prevPos) / dt;
        EXPECT_NEAR(v.Magnitude(), 60.0f * k.kept, 1e-2f);
    }
    // A node moving with the air feels nothing.
    c->SetForce(1, QVVector3(60, 0, 0), -1);
    EXPECT_EQ(c->pForces[1].flags, 1);
    c->pNodeList[0].pos = QVVector3();
    c->pNodeList[0].prevPos = QVVector3(-1, 0, 0);
    QVModel_UpdateCloth(m);
    EXPECT_NEAR(c->pNodeList[0].pos.x, 1.0f, 1e-4f);
    Release(m);
}

// Two cloths with private points, one shared and one global point.
const char* kCollision =
    "refpoint r_p_p_cape_ball 0 0 0 type 1 shape 5 0\n"
    "refpoint R_P_P_CAPEfloor 0 -100 0 type 4 shape 1 1\n"
    "refpoint r_p_p_flag_floor 0 0 0 type 4 shape 2 2\n"
    "refpoint R_P_G_world 0 50 0 radius 3\n"
    "refpoint pole 100 0 0 type 3 shape 10 2\n"
    "refpoint other 0 0 0\n"
    "clothcollision 0 5\n"
    "cloth cape\nclothnode 1 0 0\nclothnode 100 -1 0\nclothvertex 0 0 0\n"
    "cloth flag\nclothnode 1 -2 0\nclothvertex 0 0 0\n";

TEST_F(ClothTest, NodesArePushedOutOfTheirOwnShapesOnly) {
    QVModel* m = Make(kCollision);
    ASSERT_TRUE(m);
    QVCloth* cape = QVModel_GetClothSubObject(m, 0);
    QVCloth* flag = QVModel_GetClothSubObject(m, 1);
    // Private points by name (case ignored), the shared capsule for both, the global one for neither.
    EXPECT_EQ(cape->sphereCount, 1);
    EXPECT_EQ(cape->planeCount, 1);
    EXPECT_EQ(cape->capsuleCount, 1);
    EXPECT_EQ(flag->sphereCount, 0);
    EXPECT_EQ(flag->planeCount, 1);
    EXPECT_EQ(flag->pPlaneIndices[0], 2);
    EXPECT_EQ(flag->capsuleCount, 1);
    int slots = 0;
    for (const GlobalCollisionSlot& s : QVCloth::globalCollisionPrim)
        if (s.inUse) {
            slots++;
            EXPECT_EQ(s.model, m);
            EXPECT_EQ(s.refPoint, 3);
            ASSERT_GE(s.prim, 0);
            EXPECT_TRUE(QVCloth::spheres[s.prim].flags & SOFT_ALLOCATED);
        }
    EXPECT_EQ(slots, 1);
    for (int i = 0; i < 2; i++) Still(QVModel_GetClothSubObject(m, i));
    QVModel_UpdateCloth(m);
    // Inside the sphere: moved to its surface along the line from the centre.
    EXPECT_NEAR(cape->pNodeList[0].pos.x, 5.0f, 1e-5f);
    EXPECT_NEAR(cape->pNodeList[0].pos.y, 0.0f, 1e-5f);
    // Just below the capsule's start cap (from 100,0,0 up 10, radius 2): out of the hemisphere.
    EXPECT_NEAR(cape->pNodeList[1].pos.x, 100.0f, 1e-4f);
    EXPECT_NEAR(cape->pNodeList[1].pos.y, -2.0f, 1e-4f);
    // Behind the flag's floor: ends on it.
    EXPECT_NEAR(flag->pNodeList[0].pos.y, 0.0f, 1e-5f);
    EXPECT_NEAR(flag->pNodeList[0].pos.x, 1.0f, 1e-5f);

    // The global sphere is placed once a frame and pushes every cloth near it.
    QVCloth::UpdateGlobalCollisionPrims();
    flag->pNodeList[0].pos = flag->pNodeList[0].prevPos = QVVector3(1, 50, 0);
    flag->bound.min = QVVector3(-999999, -999999, -999999);
    flag->bound.max = QVVector3(999999, 999999, 999999);
    QVModel_UpdateCloth(m);
    EXPECT_NEAR(flag->pNodeList[0].pos.x, 3.0f, 1e-5f);
    flag->useGlobalCollision = false;
    flag->pNodeList[0].pos = flag->pNodeList[0].prevPos = QVVector3(1, 50, 0);
    QVModel_UpdateCloth(m);
    EXPECT_NEAR(flag->pNodeList[0].pos.x, 1.0f, 1e-5f);

    // Destroying the model gives its global slot and pool entry back.
    Release(m);
    for (const GlobalCollisionSlot& s : QVCloth::globalCollisionPrim) EXPECT_FALSE(s.inUse);
    for (const SoftSphere& s : QVCloth::spheres) EXPECT_FALSE(s.flags & SOFT_ALLOCATED);
}

TEST_F(ClothTest, ShapeTestsKeepTheirEdges) {
    // A hull (unit box) pushes through its nearest face; a node on a face is outside.
    QVModel* m = Make(
        "hull 1 0 0 -1  -1 0 0 -1  0 1 0 -1  0 -1 0 -1  0 0 1 -1  0 0 -1 -1\n"
        "cloth cape\nclothnode 0.9 0 0 weight 0\nclothnode 0 1 0\nclothnode 0 0 -0.5\nclothvertex 0 0 0\n");
    QVCloth* c = QVModel_GetClothSubObject(m, 0);
    ASSERT_EQ(c->hullCount, 1);
    c->pNodeList[1].pos = QVVector3(0, 1, 0);
    c->ApplyCollision();
    EXPECT_NEAR(c->pNodeList[0].pos.x, 1.0f, 1e-5f);  // pinned nodes are pushed by hulls too
    EXPECT_EQ(c->pNodeList[1].pos, QVVector3(0, 1, 0));
    EXPECT_NEAR(c->pNodeList[2].pos.z, -1.0f, 1e-5f);
    c->useLocalCollision = false;
    c->pNodeList[2].pos = c->pNodeList[2].prevPos = QVVector3(0, 0, -0.5f);
    Still(c);
    QVModel_UpdateCloth(m);
    EXPECT_NEAR(c->pNodeList[2].pos.z, -0.5f, 1e-5f);
    Release(m);

    // A sweep sphere pushes a point ahead, away from its start.
    SoftSweepSphere s{QVVector3(0, 0, 0), QVVector3(10, 0, 0), QVVector3(1, 0, 0), 2.0f, 10.0f, 0};
    QVVector3 out(7, 7, 7);
    EXPECT_EQ(s.TestPoint(QVVector3(0, 5, 0), &out), 0);
    EXPECT_EQ(out, QVVector3(7, 7, 7));
    EXPECT_EQ(s.TestPoint(QVVector3(11, 0, 0), &out), 1);
    EXPECT_NEAR(out.x, 12.0f, 1e-4f);
    EXPECT_TRUE(s.flags & SOFT_TOUCHED);
    EXPECT_EQ(s.TestPoint(QVVector3(-1, 0, 0), &out), 1);
    EXPECT_NEAR(out.x, -2.0f, 1e-5f);
}

TEST_F(ClothTest, ASkippedModelIsSnappedToItsPoseAndTheSwitchStopsEverything) {
    QVModel* m = Make(kClothStrip);
    ModelCloth* mc = QVModel_GetCloth(m);
    QVCloth* c = mc->pCloths;
    EXPECT_EQ(gClothManager.Count(), 1);
    // Drawn last frame: not snapped.
    mc->lastDrawFrame = gFrameCounter - 1;
    c->pNodeList[2].pos = QVVector3(7, 7, 7);
    mc->Draw();
    EXPECT_EQ(c->pNodeList[2].pos, QVVector3(7, 7, 7));
    EXPECT_EQ(mc->lastDrawFrame, gFrameCounter);
    // Skipped for a frame: every vertex's node back on the pose, still.
    gFrameCounter += 2;
    mc->Draw();
    EXPECT_EQ(c->pNodeList[2].pos, QVVector3(0, -20, 0));
    EXPECT_EQ(c->pNodeList[2].prevPos, c->pNodeList[2].pos);
    // Switched off: the manager steps nothing and the draw does nothing.
    QVSoftBody_enableCloth = 0;
    gFrameCounter += 5;
    c->pNodeList[2].pos = QVVector3(7, 7, 7);
    gClothManager.Update();
    mc->Draw();
    EXPECT_EQ(c->pNodeList[2].pos, QVVector3(7, 7, 7));
    EXPECT_LT(mc->lastDrawFrame, gFrameCounter);
    QVSoftBody_enableCloth = 1;
    // A disabled cloth is neither stepped nor drawn.
    c->clothFlags = 0x02;
    gClothManager.Update();
    EXPECT_EQ(c->pNodeList[2].pos, QVVector3(7, 7, 7));
    Release(m);
    EXPECT_EQ(gClothManager.Count(), 0);

    // Made while cloth creation is off: listed, never built, never stepped or drawn.
    QVCloth::DisableClothCreate(true);
    QVModel* d = Make(kClothStrip);
    QVCloth::DisableClothCreate(false);
    ASSERT_TRUE(QVModel_GetCloth(d));
    EXPECT_FALSE(QVModel_GetCloth(d)->updateEnabled);
    EXPECT_EQ(QVModel_GetClothSubObject(d, 0)->pDescriptor, nullptr);
    gClothManager.Update();
    QVModel_GetCloth(d)->Draw();
    EXPECT_EQ(QVModel_GetClothSubObject(d, 0)->pNodeList, nullptr);
    Release(d);
}

TEST_F(ClothTest, TeleportCarriesNoVelocityAndTheManagerRefusesPastItsCapacity) {
    QVModel* m = Make(kClothStrip);
    QVCloth* c = QVModel_GetClothSubObject(m, 0);
    Matrix t = Matrix::identity;
    t.row[3] = QVVector3(0, 100, 0, 1);
    c->Teleport(t);
    EXPECT_EQ(c->pNodeList[1].pos, QVVector3(0, 90, 0));
    EXPECT_EQ(c->pNodeList[1].prevPos, c->pNodeList[1].pos);
    c->Reset();
    EXPECT_EQ(c->pNodeList[1].pos, QVVector3(0, -10, 0));
    QVModel* more[4];
    for (QVModel*& x : more) x = QVModel_Create("banner", nullptr, 2, nullptr);
    EXPECT_EQ(gClothManager.Count(), 4);  // the fifth is not listed
    for (QVModel* x : more) Release(x);
    Release(m);
    EXPECT_EQ(gClothManager.Count(), 0);
}

TEST_F(ClothTest, LimitsAreRefusedWithAMessage) {
    // A seventeenth collision point of one cloth is left out, said so.
    std::string side;
    for (int i = 0; i < 17; i++) side += "refpoint p" + std::to_string(i) + " 0 0 0 radius 1\n";
    side += "clothcollision 0 17\ncloth cape\nclothnode 0 0 0\nclothvertex 0 0 0\n";
    testing::internal::CaptureStdout();
    QVModel* m = Make(side);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(m);
    EXPECT_EQ(QVModel_GetClothSubObject(m, 0)->sphereCount, 16);
    EXPECT_NE(said.find("more than 16 collision points; p16 is left out"), std::string::npos) << said;
    Release(m);

    // A hull of 100 planes loads; one claiming 101 refuses the model.
    std::string hull = "hull";
    for (int i = 0; i < 100; i++) hull += " 0 1 0 -1";
    Add("hulled", Quads(1, {"silk"}), hull + "\ncloth cape\nclothnode 0 0 0\nclothvertex 0 0 0\n");
    m = QVModel_Create("hulled", nullptr, 2, nullptr);
    ASSERT_TRUE(m) << QVModel_GetLastLoadError();
    EXPECT_EQ(QVModel_GetClothSubObject(m, 0)->hullCount, 1);
    Release(m);
    std::vector<uint8_t>& mdl = gModelFixtureFiles["hulled.mdl"];
    const u32 table = ReadBE32(&mdl[MDL_H_P_CUSTOMDATA]);
    bool patched = false;
    for (int e = 0; e < (s16)ReadBE16(&mdl[MDL_H_CUSTOMDATA]); e++) {
        const u8* entry = &mdl[table + e * MDL_CUSTOMDATA_SIZE];
        if (ReadBE16(entry) != MDL_CDT_CLOTHHULL) continue;
        WriteBE32(&mdl[ReadBE32(entry + 4) + MDL_CLOTHHULL_PLANES], 101);
        patched = true;
    }
    ASSERT_TRUE(patched);
    EXPECT_EQ(QVModel_Create("hulled", nullptr, 2, nullptr), nullptr);
    EXPECT_NE(std::string(QVModel_GetLastLoadError()).find("more than 100 planes"), std::string::npos)
        << QVModel_GetLastLoadError();

    // With the sphere pool full, a global point keeps its slot but is never placed.
    int taken[CLOTH_GLOBAL_SPHERES];
    for (int& t : taken) ASSERT_GE(t = QVCloth::AllocateSphere(), 0);
    for (SoftSphere& s : QVCloth::spheres) s.sphere = QVVector4(1, 2, 3, 4);
    testing::internal::CaptureStdout();
    m = Make("refpoint r_p_g_ball 0 50 0 radius 3\nclothcollision 0 1\ncloth cape\nclothnode 0 0 0\nclothvertex 0 0 0\n");
    const std::string full = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(m);
    EXPECT_NE(full.find("pool is full; r_p_g_ball"), std::string::npos) << full;
    int slots = 0;
    for (const GlobalCollisionSlot& s : QVCloth::globalCollisionPrim)
        if (s.inUse) {
            slots++;
            EXPECT_EQ(s.prim, -1);
        }
    EXPECT_EQ(slots, 1);
    QVCloth::UpdateGlobalCollisionPrims();
    for (const SoftSphere& s : QVCloth::spheres) EXPECT_EQ(s.sphere.w, 4.0f);
    Release(m);
    for (const GlobalCollisionSlot& s : QVCloth::globalCollisionPrim) EXPECT_FALSE(s.inUse);
    for (const SoftSphere& s : QVCloth::spheres) EXPECT_TRUE(s.flags & SOFT_ALLOCATED) << "other owners keep theirs";
    SoftBody_Init();
}

}  // namespace
