/*
 * Checks cubic Hermite evaluation and the two node splines built on it, TZSpline and
 * TZUniformSpline. In the fixture tests a heap is started first, Init takes the node array from
 * it, AddNode appends points and sets tangents, and GetMeasure blends a segment through a
 * position, velocity or acceleration matrix. TZSpline gives every segment an equal share of t,
 * while TZUniformSpline divides t by distance and keeps each chord's length beside the tangent.
 * MergeEnds and Smooth then rework the tangents of the uniform kind. Deinit has to run before the
 * heap stops.
 */
#include "gameplay/TZSpline.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "qv/core/QVHeap.h"
#include "support/MathTestUtil.h"
#include "support/TestHeap.h"

namespace {

// Splines allocate from the current heap, as in the engine.
class SplineTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64 * 1024;
    void SetUp() override {
        heap.Start(kSize, 0, "Splines");
    }
    void TearDown() override {
        heap.Stop();
    }
    TestHeap heap;
};

// Reference curve written out by hand, so the mixer matrices are not checked against themselves.
// At t = 0 the weights are 1, 0, 0, 0 and at t = 1 only p1 counts. The tangents are derivatives by
// t, so a tangent stored per unit of distance must be multiplied by the chord length first.
QVVector3 Hermite(const QVVector3& p0, const QVVector3& m0, const QVVector3& p1, const QVVector3& m1, float t) {
    float t2 = t * t, t3 = t2 * t;
    return p0 * (2 * t3 - 3 * t2 + 1) + m0 * (t3 - 2 * t2 + t) + p1 * (-2 * t3 + 3 * t2) + m1 * (t3 - t2);
}

TEST(TZSplineSegment, MixersGivePositionAndDerivatives) {
    QVVector3 p0(1, 2, 3), m0(4, -1, 0), p1(-2, 5, 1), m1(0, 3, -2);
    const float h = 1e-2f;
    // Values outside 0 to 1 are included because the splines extrapolate their last cubic.
    for (float t : {-0.2f, 0.0f, 0.3f, 0.75f, 1.0f, 1.2f}) {
        QVVector3 pos = TZSpline_GetMeasure(p0, m0, p1, m1, t, TZSpline_PositionMixer);
        EXPECT_TRUE(VecNear(pos, Hermite(p0, m0, p1, m1, t), 1e-4f)) << t;
        QVVector3 vel = TZSpline_GetMeasure(p0, m0, p1, m1, t, TZSpline_VelocityMixer);
        // A central difference of a cubic is off by its t³ coefficient times h². In x that
        // coefficient is 2*1 + 4 - 2*(-2) + 0 = 10, so the error is about 0.001, inside the
        // tolerance of 0.002.
        QVVector3 fd = (Hermite(p0, m0, p1, m1, t + h) - Hermite(p0, m0, p1, m1, t - h)) / (2 * h);
        EXPECT_TRUE(VecNear(vel, fd, 2e-3f)) << t;
        QVVector3 acc = TZSpline_GetMeasure(p0, m0, p1, m1, t, TZSpline_AccelerationMixer);
        // Velocity is quadratic in t, so this difference is exact apart from rounding, which the
        // division by 2h enlarges.
        QVVector3 fd2 = (TZSpline_GetMeasure(p0, m0, p1, m1, t + h, TZSpline_VelocityMixer) -
                         TZSpline_GetMeasure(p0, m0, p1, m1, t - h, TZSpline_VelocityMixer)) /
                        (2 * h);
        EXPECT_TRUE(VecNear(acc, fd2, 2e-2f)) << t;
    }
    EXPECT_TRUE(MatNear(splinePosMixer, *TZSpline_PositionMixer, 0));
    EXPECT_EQ(splineAccMixer.m[2][1], 12.0f);
}

TEST_F(SplineTest, UniformSplineOfTwoNodes) {
    TZUniformSpline s;
    s.Init(4, false);
    EXPECT_TRUE(heap.ExistsInHeap(s.list));
    ASSERT_TRUE(s.AddNode(QVVector3(0, 0, 0)));
    ASSERT_TRUE(s.AddNode(QVVector3(10, 0, 0)));
    EXPECT_EQ(s.maxDistance, 10.0f);
    float inv = 0;
    EXPECT_TRUE(VecNear(s.GetMeasure(0.5f, TZSpline_PositionMixer, &inv), QVVector3(5, 0, 0), 1e-5f));
    // The output is the reciprocal of the chord length, 1/10. Multiplying by it turns a derivative
    // by the chord's own 0 to 1 parameter into one by distance.
    EXPECT_FLOAT_EQ(inv, 0.1f);
    // Per-distance velocity is the unit direction.
    QVVector3 v = s.GetMeasure(0.3f, TZSpline_VelocityMixer, &inv) * inv;
    EXPECT_TRUE(VecNear(v, QVVector3(1, 0, 0), 1e-5f));
    // Beyond the end the last cubic extrapolates (a straight line here).
    EXPECT_TRUE(VecNear(s.GetMeasure(1.2f, TZSpline_PositionMixer, nullptr), QVVector3(12, 0, 0), 1e-4f));
    s.Deinit();
    EXPECT_EQ(s.list, nullptr);
    EXPECT_EQ(s.maxNodes, 0);
}

// With one node there is no segment. The uniform spline answers with the node itself and a
// reciprocal of 1, while TZSpline answers with the zero vector, so callers cannot swap one for the
// other.
TEST_F(SplineTest, SingleNodeSplines) {
    TZUniformSpline u;
    u.Init(3, false);
    u.AddNode(QVVector3(1, 2, 3));
    for (float t : {0.0f, 0.5f, 1.0f, 2.0f}) {
        float inv = 0;
        EXPECT_TRUE(VecNear(u.GetMeasure(t, TZSpline_PositionMixer, &inv), QVVector3(1, 2, 3), 0)) << t;
        EXPECT_EQ(inv, 1.0f);
    }
    TZSpline s;
    s.Init(3, false);
    s.AddNode(QVVector3(1, 2, 3));
    EXPECT_TRUE(VecNear(s.GetMeasure(0.5f, TZSpline_PositionMixer), QVVector3(0, 0, 0), 0));
    s.Deinit();
    u.Deinit();
}

TEST_F(SplineTest, NodeSplineTangentsAndEvaluation) {
    TZSpline s;
    s.Init(3, false);
    s.AddNode(QVVector3(0, 0, 0));
    s.AddNode(QVVector3(10, 0, 0));
    EXPECT_TRUE(VecNear(s.list[0].velocity, QVVector3(10, 0, 0), 0));  // the first chord
    EXPECT_TRUE(VecNear(s.list[1].velocity, QVVector3(1, 0, 0), 0));   // its unit direction
    // The third node rewrites both earlier tangents, so the values checked above are provisional
    // until the last node is in.
    s.AddNode(QVVector3(20, 10, 0));
    // The capacity is 3, so a fourth node is refused and the count stays put.
    EXPECT_FALSE(s.AddNode(QVVector3(30, 0, 0)));
    EXPECT_EQ(s.nodeIndex, 3);
    EXPECT_NEAR(s.maxDistance, 10 + std::sqrt(200.0f), 1e-4f);
    // Previous tangent: half the span; end tangent from the unit chord; first
    // tangent recomputed from the chord.
    QVVector3 ub = QVMath_Normalize(QVVector3(10, 10, 0));
    // Half the span from the first node to the third: (20, 10, 0) / 2 = (10, 5, 0).
    EXPECT_TRUE(VecNear(s.list[1].velocity, QVVector3(10, 5, 0), 1e-6f));
    EXPECT_TRUE(VecNear(s.list[2].velocity, (ub * 3 - QVVector3(10, 5, 0)) * 0.5f, 1e-5f));
    // Worked out, (30 - 10, 0 - 5, 0) / 2 = (10, -2.5, 0).
    EXPECT_TRUE(VecNear(s.list[0].velocity, (QVVector3(30, 0, 0) - QVVector3(10, 5, 0)) * 0.5f, 1e-5f));
    // The curve passes through its nodes at t = 0, 1/2 and 1.
    EXPECT_TRUE(VecNear(s.GetMeasure(0.0f, TZSpline_PositionMixer), QVVector3(0, 0, 0), 1e-5f));
    // Two segments share t equally, so the middle node sits at 1/2 although the chords measure 10
    // and about 14.1.
    EXPECT_TRUE(VecNear(s.GetMeasure(0.5f, TZSpline_PositionMixer), QVVector3(10, 0, 0), 1e-5f));
    EXPECT_TRUE(VecNear(s.GetMeasure(1.0f, TZSpline_PositionMixer), QVVector3(20, 10, 0), 1e-5f));
    // Between nodes: the segment's cubic; beyond the end: the last one extrapolated.
    const splineData* P = s.list;
    // 0.25 * 2 segments = 0.5, which is segment 0 at its midpoint. Below, 1.2 * 2 = 2.4 is held to
    // segment 1, leaving a local parameter of 1.4.
    EXPECT_TRUE(VecNear(s.GetMeasure(0.25f, TZSpline_PositionMixer),
                        Hermite(P[0].pos, P[0].velocity, P[1].pos, P[1].velocity, 0.5f), 1e-5f));
    EXPECT_TRUE(VecNear(s.GetMeasure(1.2f, TZSpline_PositionMixer),
                        Hermite(P[1].pos, P[1].velocity, P[2].pos, P[2].velocity, 1.4f), 1e-4f));
    // Far below 0 there is no segment.
    EXPECT_TRUE(VecNear(s.GetMeasure(-1.0f, TZSpline_PositionMixer), QVVector3(0, 0, 0), 0));
    s.Deinit();
}

TEST_F(SplineTest, NodeSplineLoopRule) {
    TZSpline s;
    s.Init(3, true);
    s.AddNode(QVVector3(0, 0, 0));
    s.AddNode(QVVector3(4, 0, 0));
    s.AddNode(QVVector3(4, 3, 0));
    // Middle tangent: mean chord length along the bisector of the two directions.
    EXPECT_TRUE(VecNear(s.list[1].velocity, QVMath_Normalize(QVVector3(1, 1, 0)) * 3.5f, 1e-5f));
    EXPECT_NEAR(s.list[2].velocity.Magnitude(), 3.0f, 1e-5f);
    EXPECT_NEAR(s.list[0].velocity.Magnitude(), 4.0f, 1e-5f);
    s.Deinit();
}

TEST_F(SplineTest, FullAndEmptySplines) {
    TZUniformSpline u;
    // A capacity of zero, or a negative one as further down, leaves the spline without an array,
    // and AddNode must refuse rather than write.
    u.Init(0, false);
    EXPECT_EQ(u.list, nullptr);
    EXPECT_FALSE(u.AddNode(QVVector3(1, 1, 1)));
    u.Deinit();
    u.Init(2, false);
    EXPECT_TRUE(u.AddNode(QVVector3(0, 0, 0)));
    EXPECT_TRUE(u.AddNode(QVVector3(0, 0, 5)));
    // A refused node must not change the totals: the distance stays 5 and does not grow to 9.
    EXPECT_FALSE(u.AddNode(QVVector3(0, 0, 9)));
    EXPECT_EQ(u.nodeIndex, 2);
    EXPECT_EQ(u.maxDistance, 5.0f);
    u.Deinit();
    TZSpline s;
    s.Init(-3, false);
    EXPECT_FALSE(s.AddNode(QVVector3(1, 1, 1)));
    s.Deinit();
}

TEST_F(SplineTest, UniformSplineIsParameterisedByDistance) {
    TZUniformSpline s;
    s.Init(8, false);
    const QVVector3 pts[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 10}};
    for (const QVVector3& p : pts) s.AddNode(p);
    EXPECT_FLOAT_EQ(s.maxDistance, 17.0f);
    // The fourth word of each tangent holds the length of the chord after it.
    EXPECT_FLOAT_EQ(s.list[0].velocity.w, 3.0f);
    EXPECT_FLOAT_EQ(s.list[1].velocity.w, 4.0f);
    EXPECT_FLOAT_EQ(s.list[2].velocity.w, 10.0f);
    // Nodes are reached at their distance fractions.
    const float at[] = {0.0f, 3.0f / 17, 7.0f / 17, 1.0f};
    // The running distances are 0, 3, 7 and 17, each divided by the total of 17.
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(VecNear(s.GetMeasure(at[i], TZSpline_PositionMixer, nullptr), pts[i], 1e-4f)) << i;
    // Inside each chord the reciprocal of its length is reported.
    const float mid[] = {1.5f / 17, 5.0f / 17, 12.0f / 17};
    const float inv[] = {1 / 3.0f, 1 / 4.0f, 1 / 10.0f};
    for (int i = 0; i < 3; i++) {
        float il = 0;
        s.GetMeasure(mid[i], TZSpline_PositionMixer, &il);
        EXPECT_FLOAT_EQ(il, inv[i]) << i;
    }
    s.Deinit();
}

TEST_F(SplineTest, MergeEnds) {
    QVVector3 A(0, 0, 0), B(10, 0, 0), C(10, 0, 10);
    TZUniformSpline s;
    s.Init(4, false);
    for (const QVVector3& p : {A, B, C, A}) s.AddNode(p);
    ASSERT_TRUE(s.MergeEnds());
    // The mean of the first and last chord directions, not normalised again: (1, 0, 0) and about
    // (-0.707, 0, -0.707) give (0.146, 0, -0.354). Both ends must receive the same value.
    QVVector3 expect = (QVMath_Normalize(B - A) + QVMath_Normalize(A - C)) * 0.5f;
    EXPECT_TRUE(VecNear(s.list[0].velocity, expect, 1e-6f));
    EXPECT_TRUE(VecNear(s.list[3].velocity, expect, 1e-6f));
    EXPECT_FLOAT_EQ(s.list[0].velocity.w, 10.0f);  // chord lengths kept
    s.Deinit();

    s.Init(3, true);
    // Out and back along one line: the two end directions cancel, so only the return value is
    // checked.
    for (const QVVector3& p : {A, B, A}) s.AddNode(p);
    EXPECT_TRUE(s.MergeEnds());
    s.Deinit();

    s.Init(3, false);
    for (const QVVector3& p : {A, B, C}) s.AddNode(p);
    // When the first and last points differ, MergeEnds must return false and leave the tangents as
    // they were, hence the copy.
    uniformSplineData before[3] = {s.list[0], s.list[1], s.list[2]};
    EXPECT_FALSE(s.MergeEnds());
    for (int i = 0; i < 3; i++) EXPECT_TRUE(VecNear(s.list[i].velocity, before[i].velocity, 0));
    s.Deinit();
}

TEST_F(SplineTest, SmoothingAStraightLineKeepsTangentsAlongIt) {
    TZUniformSpline s;
    s.Init(5, false);
    for (int i = 0; i < 5; i++) s.AddNode(QVVector3(0, 0, -2.0f * i));
    s.Smooth();
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(s.list[i].velocity.x, 0.0f, 1e-6f);
        EXPECT_NEAR(s.list[i].velocity.y, 0.0f, 1e-6f);
        // The nodes are 2 apart, yet the tangent is -1 and not -2, because tangents are kept per
        // unit of distance.
        EXPECT_NEAR(s.list[i].velocity.z, -1.0f, 1e-5f);
    }
    s.Deinit();
}

// Second derivative with respect to distance at the start (f = 0) or end
// (f = 1) of chord k.
QVVector3 AccelPerDistance(const TZUniformSpline& s, int k, float f) {
    const uniformSplineData* P = s.list;
    float L = P[k].velocity.w;
    // Both tangents are scaled by the length of chord k, even though node k + 1 stores the length
    // of the next chord. Building the vectors from x, y and z keeps that stored length out of the
    // arithmetic. The result is divided by L twice, once for each derivative, so L must not be
    // zero.
    QVVector3 m0 = QVVector3(P[k].velocity.x, P[k].velocity.y, P[k].velocity.z) * L;
    QVVector3 m1 = QVVector3(P[k + 1].velocity.x, P[k + 1].velocity.y, P[k + 1].velocity.z) * L;
    return TZSpline_GetMeasure(P[k].pos, m0, P[k + 1].pos, m1, f, TZSpline_AccelerationMixer) / (L * L);
}

TEST_F(SplineTest, RepeatedSmoothingConvergesToContinuousCurvature) {
    TZUniformSpline s;
    s.Init(6, false);
    const QVVector3 pts[] = {{0, 0, 0}, {4, 1, 0}, {6, 5, 1}, {5, 9, 3}, {1, 11, 3}, {-3, 10, 2}};
    for (const QVVector3& p : pts) s.AddNode(p);
    // A single pass need not reach the solution, so the test repeats it until the tangents settle.
    for (int pass = 0; pass < 200; pass++) s.Smooth();
    // At each inner node the end of chord i - 1 must match the start of chord i. Six nodes make
    // chords 0 to 4.
    for (int i = 1; i <= 4; i++) EXPECT_TRUE(VecNear(AccelPerDistance(s, i - 1, 1), AccelPerDistance(s, i, 0), 1e-3f)) << i;
    // Natural ends: no curvature at the first and last node.
    EXPECT_TRUE(VecNear(AccelPerDistance(s, 0, 0), QVVector3(0, 0, 0), 1e-3f));
    EXPECT_TRUE(VecNear(AccelPerDistance(s, 4, 1), QVVector3(0, 0, 0), 1e-3f));
    s.Deinit();
}

TEST_F(SplineTest, SmoothingAClosedSplineWrapsAround) {
    TZUniformSpline s;
    s.Init(5, false);
    const QVVector3 pts[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};
    for (const QVVector3& p : pts) s.AddNode(p);
    ASSERT_TRUE(s.MergeEnds());
    for (int pass = 0; pass < 200; pass++) s.Smooth();
    // Still closed, and curvature continuous across the seam too.
    EXPECT_TRUE(VecNear(s.list[0].velocity, s.list[4].velocity, 0));
    for (int i = 1; i <= 3; i++) EXPECT_TRUE(VecNear(AccelPerDistance(s, i - 1, 1), AccelPerDistance(s, i, 0), 1e-3f)) << i;
    // Nodes 0 and 4 are the same point, so the seam lies between the end of chord 3 and the start
    // of chord 0.
    EXPECT_TRUE(VecNear(AccelPerDistance(s, 3, 1), AccelPerDistance(s, 0, 0), 1e-3f));
    // A symmetric square gets symmetric tangents: at the corner (10, 0, 0) the
    // tangent bisects the turn.
    QVVector3 t1(s.list[1].velocity.x, s.list[1].velocity.y, s.list[1].velocity.z);
    // The path arrives along +x and leaves along +z, so equal positive parts mean the tangent
    // leans to neither side.
    EXPECT_NEAR(t1.x, t1.z, 1e-4f);
    EXPECT_GT(t1.x, 0.0f);
    s.Deinit();
}

// Nodes 1 and 2 coincide, so chord 1 has length 0 and dividing by it would give infinities. Smooth
// therefore has to leave both nodes that touch it unchanged.
TEST_F(SplineTest, ZeroLengthChordsKeepTheirTangents) {
    TZUniformSpline s;
    s.Init(4, false);
    for (const QVVector3& p : {QVVector3(0, 0, 0), QVVector3(5, 0, 0), QVVector3(5, 0, 0), QVVector3(5, 5, 0)})
        s.AddNode(p);
    QVVector3 before1 = s.list[1].velocity, before2 = s.list[2].velocity;
    s.Smooth();
    EXPECT_TRUE(VecNear(s.list[1].velocity, before1, 0));
    EXPECT_TRUE(VecNear(s.list[2].velocity, before2, 0));
    // The total distance is 10 and the repeated point lies at distance 5, so the samples near t =
    // 0.5 test the evaluation around the empty chord.
    for (float t = 0; t <= 1.0f; t += 0.05f) {
        QVVector3 p = s.GetMeasure(t, TZSpline_PositionMixer, nullptr);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
    }
    s.Deinit();
}

TEST_F(SplineTest, DeinitKeepsAnOwnerSuppliedArray) {
    uniformSplineData own[3];
    TZUniformSpline s;
    s.list = own;
    s.maxNodes = 3;
    // Setting the array, the capacity and this flag by hand takes the place of Init. The array is
    // on the stack here and stays with the caller.
    s.bPreAlloc = 1;
    s.AddNode(QVVector3(1, 2, 3));
    s.Deinit();  // must not hand the owner's array to the heap
    EXPECT_EQ(s.list, nullptr);
    // Deinit only drops the pointer: the node written through the spline is still in the caller's
    // array.
    EXPECT_TRUE(VecNear(own[0].pos, QVVector3(1, 2, 3), 0));
}

}  // namespace
