/*
 * Checks how dynamic bones are read from a model's side text, stepped by gDynamicBones.Update and
 * written back into the pose of the node they hang on. The fixture builds a two-node skeleton
 * whose animation stands still, so a node that moves was moved by its bone, and a fixed time step
 * lets the expected positions be worked out by hand. The pool, the defaults and the frame time are
 * globals, so they are set up before a test and put back after it. Each test releases its own
 * models, and two of them check that this gives the bones back to the pool.
 */
#include "qv/render/QVDynamicBones.h"

#include <cmath>

#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/ModelFixture.h"

namespace {

// A root and a tail 10 units above it; nothing moves.
const char* kBonesSkeleton = R"(
frames 2
node root kind trsi
key 0
key 1
node tail parent root kind trsi
key 0 pos 0 10 0
key 1 pos 0 10 0
)";

const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n";

class DynamicBonesTest : public ModelFixture {
protected:
    // Copies of the globals that SetUp overwrites, put back in TearDown so that later tests see
    // the old values.
    EffectsSettings savedEffects;
    float savedDelta = 0.0f;
    void SetUp() override {
        ModelFixture::SetUp();
        savedEffects = gQVDefaults.effects;
        savedDelta = gUpdateTimeDelta;
        // Two models with three bones each want six records, so a pool of four runs out in the
        // last test. The limits are in place before Init sets the pool up.
        gQVDefaults.effects.maxDynamicBones = 4;
        gQVDefaults.effects.maxDynamicBoneTemplates = 0;
        gDynamicBones.Init();
        gDynamicBoneEnable = true;
        gUpdateTimeDelta = 1.0f / 30.0f;
        AddAnm("tail", kBonesSkeleton);
    }
    void TearDown() override {
        // The pool goes down while the settings it was set up under still hold; only then do the
        // old ones return.
        gDynamicBones.Deinit();
        gQVDefaults.effects = savedEffects;
        gUpdateTimeDelta = savedDelta;
        gDynamicBoneEnable = true;
        ModelFixture::TearDown();
    }
    // A model at (100, 0, 0) whose tail carries the bones of the side file.
    QVModel* Make(const std::string& bones) {
        // The side text declares the skeleton's two nodes, root as 0 and tail as 1, which is why
        // the bone lines name node 1.
        Add("furry", kTriangle, "nodes 2\n" + bones);
        QVModel* m = QVModel_Create("furry", "tail", 2, nullptr);
        if (!m) return nullptr;
        QVModel_SetPosition(m, QVVector3(100, 0, 0));
        // The bones were made with the model, before it moved to x = 100. Reset puts their points
        // at rest for the new place, so no test starts with a point left behind at the old one.
        for (int i = 0; i < gDynamicBones.active; i++)
            if (Bone(i)->pModel == m) Bone(i)->Reset();
        return m;
    }
    // Indexes the active list, so i must be below active. The same index can mean another bone
    // after a release: Bone(0) is a's in the first test until a goes, then b's.
    QVDynamicBone* Bone(int i) { return gDynamicBones.ppActive[i]; }
    Matrix TailWorld(QVModel* m) {
        Matrix w;
        QVModel_CalculateNodeWorldMatrix(m, 1, &w);
        return w;
    }
    // Each step covers the 1/30 second set in SetUp, so 60 steps are two seconds.
    void Steps(int n) {
        for (int i = 0; i < n; i++) gDynamicBones.Update();
    }
};

TEST_F(DynamicBonesTest, TemplatesAreReadLittleEndianOnceForEveryInstance) {
    QVModel* a = Make("dynbone 1 4 12.5 30 2 gravity 0 -9.8 0\n");
    ASSERT_TRUE(a);
    // The block is little-endian inside a big-endian file.
    const CustomDataEntry* e = a->pTemplate->FindCustomData(MDL_CDT_DYNAMICBONES);
    ASSERT_TRUE(e);
    // Node 1 is stored with its low byte first; a big-endian value would start with 0.
    EXPECT_EQ(e->pCustomData[MDL_DB_NODE], 1);
    EXPECT_EQ(e->pCustomData[MDL_DB_NODE + 1], 0);
    QVModel* b = QVModel_Create("furry", "tail", 2, nullptr);
    ASSERT_EQ(gDynamicBones.active, 2);
    EXPECT_EQ(Bone(0)->pTemplate, Bone(1)->pTemplate) << "one shared copy of the template";
    const QVDynamicBoneTemplate* t = Bone(0)->pTemplate;
    EXPECT_EQ(t->node, 1);
    EXPECT_EQ(t->flags, 4);
    EXPECT_FLOAT_EQ(t->length, 12.5f);
    EXPECT_FLOAT_EQ(t->stiffness, 30.0f);
    EXPECT_FLOAT_EQ(t->gravity.y, -9.8f);
    EXPECT_EQ(t->attachment.m[3][3], 1.0f);
    // At rest: the tail's origin plus length along its y axis.
    EXPECT_NEAR(Bone(0)->position.x, 100.0f, 1e-4);
    EXPECT_NEAR(Bone(0)->position.y, 22.5f, 1e-4);
    EXPECT_EQ(Bone(0)->prevPosition, Bone(0)->position);
    Release(a);
    EXPECT_EQ(gDynamicBones.active, 1) << "the destroyed model's bone is free again";
    EXPECT_EQ(Bone(0)->pModel, b);
    Release(b);
    EXPECT_EQ(gDynamicBones.active, 0);
}

TEST_F(DynamicBonesTest, AFreePointFallsUntilItsBoxStopsIt) {
    // With no stiffness and no damping, gravity alone moves the point. The box is measured from
    // the rest position at y = 10, so its lower side lies at 10 - 2 = 8. Three steps are a tenth
    // of a second, a fall of about 0.05; two seconds more would carry a free point some 20 units
    // down, far past the box.
    QVModel* m = Make("dynbone 1 32 0 0 0 gravity 0 -9.8 0 min -1 -2 -1 max 1 2 1\n");
    ASSERT_TRUE(m);
    ASSERT_EQ(gDynamicBones.active, 1);
    Steps(3);
    EXPECT_LT(Bone(0)->position.y, 10.0f);
    EXPECT_GT(Bone(0)->position.y, 8.0f);
    Steps(60);
    EXPECT_NEAR(Bone(0)->position.y, 8.0f, 1e-4) << "held at the box's lower limit";
    EXPECT_NEAR(Bone(0)->position.x, 100.0f, 1e-4);
    // The node is carried by the point's displacement, through its replaced local matrix.
    EXPECT_EQ(QVModel_GetAnimation(m)->frames[1].matrixPosition, AMP_Replace);
    EXPECT_NEAR(TailWorld(m).row[3].y, 8.0f, 1e-4);
    Release(m);
}

TEST_F(DynamicBonesTest, HugeStiffnessAndDampingLandOnTheTargetInOneStep) {
    // An explicit spring step would fling the point away: 1e9 times an offset of 5 times (1/30)²
    // is over five million. The box is 50 wide on each side, so landing on (100, 10, 0) cannot
    // come from the box's limits.
    QVModel* m = Make("dynbone 1 32 0 1e9 1e9 min -50 -50 -50 max 50 50 50\n");
    ASSERT_TRUE(m);
    Bone(0)->position = QVVector3(105, 13, 2);
    Bone(0)->prevPosition = QVVector3(104, 11, 1);  // moving as well
    Steps(1);
    EXPECT_NEAR(Bone(0)->position.x, 100.0f, 1e-3);
    EXPECT_NEAR(Bone(0)->position.y, 10.0f, 1e-3);
    EXPECT_NEAR(Bone(0)->position.z, 0.0f, 1e-3);
    Release(m);
}

TEST_F(DynamicBonesTest, SwingBonesStayOnTheirSphereAndTurnTheNode) {
    QVModel* m = Make("dynbone 1 4 5 0 0 gravity 0 0 0\n");
    ASSERT_TRUE(m);
    const Matrix animated = TailWorld(m);
    Steps(5);
    // A point resting on its rest position leaves the animated pose.
    EXPECT_NEAR(Bone(0)->position.x, 100.0f, 1e-4);
    EXPECT_NEAR(Bone(0)->position.y, 15.0f, 1e-4);
    const Matrix still = TailWorld(m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(still.m[r][c], animated.m[r][c], 1e-5) << r << "," << c;

    // Pushed sideways, the point keeps its distance and the node turns after it.
    Bone(0)->position = Bone(0)->prevPosition = QVVector3(103, 14, 0);
    Steps(1);
    const QVVector3 arm = Bone(0)->position - QVVector3(100, 10, 0);
    EXPECT_NEAR(std::sqrt(arm.MagSquared()), 5.0f, 1e-4);
    const Matrix turned = TailWorld(m);
    QVVector3 y = turned.row[1];
    const float len = std::sqrt(y.MagSquared());
    EXPECT_NEAR(y.x / len, arm.x / 5.0f, 1e-4);
    EXPECT_NEAR(y.y / len, arm.y / 5.0f, 1e-4);
    EXPECT_NEAR(turned.row[3].x, 100.0f, 1e-4) << "turned about its own pivot";
    EXPECT_NEAR(turned.row[3].y, 10.0f, 1e-4);

    // Switched off, the node shows its animated pose again, still through a replaced matrix.
    gDynamicBoneEnable = false;
    Steps(1);
    const Matrix off = TailWorld(m);
    EXPECT_EQ(QVModel_GetAnimation(m)->frames[1].matrixPosition, AMP_Replace);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(off.m[r][c], animated.m[r][c], 1e-5) << r << "," << c;
    Release(m);
}

TEST_F(DynamicBonesTest, ThePoolLimitsActiveBonesAndUnanimatedModelsHaveNone) {
    Add("furry", kTriangle, "nodes 2\ndynbone 1 4 5 1 1\ndynbone 1 4 5 1 1\ndynbone 1 4 5 1 1\n");
    QVModel* still = QVModel_Create("furry", nullptr, 2, nullptr);
    ASSERT_TRUE(still);
    EXPECT_EQ(gDynamicBones.active, 0) << "no animation, no bones";
    QVModel* a = QVModel_Create("furry", "tail", 2, nullptr);
    QVModel* b = QVModel_Create("furry", "tail", 2, nullptr);
    // The first model takes three of the four records, so the second gets one and its other two
    // bones go without. That one is what remains after Release(a).
    EXPECT_EQ(gDynamicBones.active, 4) << "the fourth bone of the second model finds no record";
    Steps(2);  // every active bone steps; the one left out stays still
    Release(a);
    EXPECT_EQ(gDynamicBones.active, 1);
    Release(b);
    Release(still);
    EXPECT_EQ(gDynamicBones.active, 0);
}

}  // namespace
