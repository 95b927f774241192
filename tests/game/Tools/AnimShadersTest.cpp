#include "game/Tools/AnimShaders.h"

#include <cmath>

#include "qv/render/ModelFixture.h"

namespace {

// root (pivot at the origin), neck (pivot 10 up) and head (pivot 15 up), all
// at rest; "nod" turns the head by 0.3 about y.
const char* kNeck = R"(
frames 2
node root kind trsi
key 0
key 1
node neck parent root origin 0 10 0 kind trsi
key 0
key 1
node head parent neck origin 0 15 0 kind trsi
key 0 %s
key 1 %s
)";

const char* kBody = "v 0 0 0\nv 1 0 0\nv 0 1 0\no body\nf 1 2 3\n";

class LookAtTest : public ModelFixture {
protected:
    QVModel* model = nullptr;
    NodeLookAtIK ik;
    void Make(const char* headRotation = "") {
        char text[512];
        snprintf(text, sizeof text, kNeck, headRotation, headRotation);
        AddAnm("neck", text);
        Add("bust", kBody, "nodes 3\n");
        model = QVModel_Create("bust", "neck", 2, nullptr);
        ASSERT_TRUE(model);
    }
    void TearDown() override {
        if (model) Release(model);
        ModelFixture::TearDown();
    }
    Matrix World(int node) {
        Matrix w;
        QVModel_CalculateNodeWorldMatrix(model, node, &w);
        return w;
    }
    static QVVector3 Unit(const QVVector3& v) { return v * (1.0f / std::sqrt(v.MagSquared())); }
    QVVector3 forward = QVVector3(0, 0, 1);
    // The angle between a node's forward in the world and a direction.
    float Off(int node, const QVVector3& dir) {
        const Matrix w = World(node);
        const QVVector3 f = Unit(ApplyRotMatrix(forward, &w));
        return std::acos(std::fmax(-1.0f, std::fmin(1.0f, f.Dot(Unit(dir)))));
    }
};

TEST_F(LookAtTest, AOneNodeChainTurnsFullyTowardTheTarget) {
    Make();
    QVVector3 fwd(0, 0, 2);
    ik.Init(model, 1, fwd, 2, -1);  // a negative driven node drives the look-at node
    EXPECT_EQ(ik.m_iDrivenNodeIndex, 2);
    EXPECT_EQ(ik.forwardAxis, QVVector3(0, 0, 1));
    EXPECT_EQ(ik.maxYaw, 3.14159265f);
    EXPECT_EQ(ik.softAngleCos, -1.0f);
    QVVector3 target(20, 15, 20);
    ik.Update(&target);
    EXPECT_EQ(ik.vTargetPos, target);
    EXPECT_NEAR(Off(2, target - World(2).row[3]), 0.0f, 1e-3);
    EXPECT_EQ(QVModel_GetAnimation(model)->frames[2].matrixPosition, AMP_Replace);
}

TEST_F(LookAtTest, AChainSharesTheTurnAndItsLowestNodeFinishesIt) {
    Make();
    QVVector3 fwd(0, 0, 1);
    ik.Init(model, 3, fwd, 2, 2);
    QVVector3 target(100, 15, 0);  // a quarter turn to the right at head height
    ik.Update(&target);
    // The root takes about a third of its quarter turn, the head ends facing the target.
    const float root = Off(0, QVVector3(0, 0, 1));
    EXPECT_GT(root, 0.2f);
    EXPECT_LT(root, 0.7f);
    EXPECT_GT(Off(1, QVVector3(0, 0, 1)), root) << "the middle node turns further";
    EXPECT_NEAR(Off(2, target - World(2).row[3]), 0.0f, 1e-3);
    for (int n = 0; n < 3; n++) {
        const Matrix w = World(n);
        for (int r = 0; r < 3; r++) EXPECT_NEAR(w.row[r].MagSquared(), 1.0f, 1e-4) << "a pure rotation";
    }
}

TEST_F(LookAtTest, HeadingTurnsIgnoreATargetAlongUpAndClampsLimitYaw) {
    Make();
    QVVector3 fwd(0, 0, -1);  // yaw 0 looks along -z
    forward = fwd;
    ik.Init(model, 1, fwd, 2, 2);
    ik.rotationFreedom = ADLA_Heading;
    ik.upAxis = QVVector3(0, 1, 0);
    QVVector3 above(0, 100, 0);
    ik.Update(&above);
    EXPECT_NEAR(Off(2, fwd), 0.0f, 1e-4) << "straight up: no heading";
    EXPECT_EQ(GetLookAtRotationHeading(QVVector3(0, 0, 1), QVVector3(0, 1, 0), QVVector3(0, 1, 0)),
              QuatRotation::identity);

    // A target at yaw 1.2 and level: aimed at yaw 0.5 instead.
    ik.rotationFreedom = ADLA_Free;
    ik.maxYaw = 0.5f;
    QVVector3 target = QVVector3(std::sin(1.2f), 0, -std::cos(1.2f)) * 50.0f + QVVector3(0, 15, 0);
    ik.Update(&target);
    EXPECT_NEAR(Off(2, QVVector3(std::sin(0.5f), 0, -std::cos(0.5f))), 0.0f, 1e-3);

    // Heading then pitch reaches a target above and aside.
    ik.maxYaw = 3.14159265f;
    ik.rotationFreedom = ADLA_HeadingPitch;
    target = QVVector3(30, 45, -30);
    ik.Update(&target);
    EXPECT_NEAR(Off(2, target - World(2).row[3]), 0.0f, 1e-3);
}

// The soft angle bounds the cone the look-at direction is kept in; the hard
// angle is only stored.
TEST_F(LookAtTest, AngleLimitsKeepTheDirectionWithinTheSoftCone) {
    Make();
    QVVector3 fwd(0, 0, 1);
    ik.Init(model, 1, fwd, 2, 2);
    ik.SetAngleLimits(0.4f, 1.0f);
    EXPECT_FLOAT_EQ(ik.softAngleSin, std::sin(0.4f));
    EXPECT_FLOAT_EQ(ik.softAngleCos, std::cos(0.4f));
    EXPECT_FLOAT_EQ(ik.hardAngleCos, std::cos(1.0f));
    // A target a quarter turn aside is aimed at only as far as the soft angle.
    QVVector3 target(100, 15, 0);
    ik.Update(&target);
    EXPECT_NEAR(Off(2, QVVector3(0, 0, 1)), 0.4f, 1e-3);
    EXPECT_NEAR(Off(2, QVVector3(std::sin(0.4f), 0, std::cos(0.4f))), 0.0f, 1e-3);
    // Within the cone the target is reached.
    target = QVVector3(std::sin(0.2f), 0, std::cos(0.2f)) * 50.0f + QVVector3(0, 15, 0);
    ik.Update(&target);
    EXPECT_NEAR(Off(2, target - World(2).row[3]), 0.0f, 1e-3);
}

TEST_F(LookAtTest, ADisabledControllerOrNoTargetShowsTheAnimatedRotation) {
    Make("rot 0 0.14943813 0 0.98877108");  // 0.3 about y
    QVVector3 fwd(0, 0, 1);
    ik.Init(model, 2, fwd, 2, 2);
    ik.Update(nullptr);
    const Matrix idle = World(2);
    QVAnimation_TweenNode(QVModel_GetAnimation(model), 0.0f, 1.0f, 0);
    ik.bEnabled = false;
    QVVector3 target(100, 0, 0);
    ik.Update(&target);
    const Matrix off = World(2);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(off.m[r][c], idle.m[r][c], 1e-5);
    // The animated turn of 0.3 is what shows.
    EXPECT_NEAR(Off(2, QVVector3(0, 0, 1)), 0.3f, 1e-3);
}

}  // namespace
