// The rope: built hanging from its source, stepped at a fixed rate however
// long the frame, its links relaxed toward their rest length, its ends tied
// to the owner's positions, moved whole by Teleport and drawn between steps.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Effects/Rope.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/MaterialFixture.h"
#include "qv/render/QVSplineTube.h"
#include "qv/render/QVView.h"

// Its own namespace: the test files are compiled together.
namespace ropefx {
namespace {

// A power of two, so that frames of whole steps add up exactly.
constexpr float kStep = 1.0f / 64.0f;
constexpr float kGravity = 980.0f;

class RopeSim : public ::testing::Test {
protected:
    float savedDelta = 0.0f;
    QVVector3 source{0, 0, 0}, target{100, 0, 0};
    Rope rope;
    void SetUp() override { savedDelta = gUpdateTimeDelta; }
    void TearDown() override {
        rope.Deinit();
        gUpdateTimeDelta = savedDelta;
    }
    void Build(unsigned int flags, int links = 10, float length = 100.0f, int iterations = 3,
               QVVector3* src = nullptr, QVVector3* tgt = nullptr) {
        rope.Init(src, tgt, flags, nullptr, length, links, nullptr, 25.0f, 5, iterations, kStep, kGravity);
    }
    void Frame(float seconds) {
        gUpdateTimeDelta = seconds;
        rope.Update(true);
    }
};

TEST_F(RopeSim, BuiltHangingStraightDownFromItsSource) {
    source = QVVector3(5, 300, 7);
    Build(ROPE_PinSource | ROPE_PinTarget, 10, 100.0f, 3, &source, &target);
    ASSERT_EQ(rope.numLinks, 10);
    for (int i = 0; i <= 10; i++) {
        const Rope::Point* p = rope.PointFromStart(i);
        EXPECT_EQ(p->vPos.x, 5.0f);
        EXPECT_NEAR(p->vPos.y, 300.0f - 10.0f * (float)i, 1e-4f);
        EXPECT_EQ(p->vOldPos.y, p->vPos.y);
        EXPECT_EQ(p->invMass, 1.0f);
    }
    EXPECT_EQ(rope.points.Begin()[0], rope.PointFromStart(10)) << "the far end comes first";
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(rope.LinkAt(k)->pPoint1, rope.PointFromStart(k));
        EXPECT_EQ(rope.LinkAt(k)->pPoint2, rope.PointFromStart(k + 1));
        EXPECT_NEAR(rope.LinkAt(k)->fMaxLengthSq, 100.0f, 1e-3f);
    }
    rope.SetMaxLength(500.0f);
    for (int k = 0; k < 10; k++) EXPECT_EQ(rope.LinkAt(k)->fMaxLengthSq, 2500.0f) << "50 a link";

    // No source: the rope starts at the origin with its start free.
    rope.Deinit();
    Build(ROPE_PinSource, 4, 40.0f);
    EXPECT_EQ(rope.PointFromStart(0)->vPos, QVVector3(0, 0, 0));
    EXPECT_NEAR(rope.PointFromStart(4)->vPos.y, -40.0f, 1e-4f);
}

TEST_F(RopeSim, AFrameRunsAsManyFixedStepsAsFitAndKeepsTheRest) {
    // Free points (no constraint passes) fall by g dt² × n(n + 1) / 2 after n steps from rest.
    struct Case {
        float frame;
        int steps;
    } cases[] = {{3 * kStep, 3}, {kStep, 1}, {0.5f * kStep, 0}, {2.5f * kStep, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Build(0, 10, 100.0f, 0);
        Frame(c.frame);
        const float fall = kGravity * kStep * kStep * (float)(c.steps * (c.steps + 1)) / 2.0f;
        for (int i = 0; i <= 10; i++) EXPECT_NEAR(rope.PointFromStart(i)->vPos.y, -10.0f * (float)i - fall, 1e-3f);
        EXPECT_NEAR(rope.fElapsedTime, c.frame - (float)c.steps * kStep, 1e-7f);
        rope.Deinit();
    }
    // A time step of 0 turns the simulation off.
    rope.Init(nullptr, nullptr, 0, nullptr, 100.0f, 10, nullptr, 25.0f, 5, 3, 0.0f, kGravity);
    Frame(1.0f);
    EXPECT_EQ(rope.PointFromStart(10)->vPos.y, -100.0f);
    EXPECT_EQ(rope.fElapsedTime, 0.0f);
}

TEST_F(RopeSim, PinnedEndsFollowTheirOwnerAndTheMiddleSags) {
    // 200 of rope between ends 100 apart.
    Build(ROPE_PinSource | ROPE_PinTarget, 10, 200.0f, 3, &source, &target);
    for (int f = 0; f < 120; f++) {
        target.y = 20.0f * std::sin((float)f * 0.1f);
        Frame(kStep);
        ASSERT_EQ(rope.PointFromStart(0)->vPos, source) << f;
        ASSERT_EQ(rope.PointFromStart(10)->vPos, target) << f;
    }
    EXPECT_LT(rope.PointFromStart(5)->vPos.y, -50.0f);

    // Reporting ends: the owner's positions are set from the rope.
    rope.Deinit();
    QVVector3 reportedSource(1, 1, 1), reportedTarget(2, 2, 2);
    source = QVVector3(0, 0, 0);
    Build(ROPE_ReportSource | ROPE_ReportTarget, 10, 100.0f, 3, &reportedSource, &reportedTarget);
    Frame(kStep);
    EXPECT_EQ(reportedSource, rope.PointFromStart(0)->vPos);
    EXPECT_EQ(reportedTarget, rope.PointFromStart(10)->vPos);
}

TEST_F(RopeSim, LinksRelaxTowardTheirRestLength) {
    Rope::Point a, b;
    Rope::Link l;
    struct Case {
        float distance, invMassA, invMassB;
        bool aStays, bStays;
    } cases[] = {
        {10.0f, 1, 1, true, true},    // exactly at rest: untouched
        {20.0f, 1, 1, false, false},  // stretched: both pulled in
        {5.0f, 1, 1, false, false},   // compressed: both pushed out
        {20.0f, 0, 1, true, false},   // a point of inverse mass 0 stays put
        {20.0f, 0, 0, true, true},    // both fixed: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        a.Init(QVVector3(0, 0, 0), c.invMassA);
        b.Init(QVVector3(c.distance, 0, 0), c.invMassB);
        l.Init(&a, &b, 10.0f);
        float before = c.distance;
        for (int pass = 0; pass < 20; pass++) {
            l.Update();
            EXPECT_EQ(a.vPos.x == 0.0f, c.aStays);
            EXPECT_EQ(b.vPos.x == c.distance, c.bStays);
            const float now = b.vPos.x - a.vPos.x;
            if (!c.aStays || !c.bStays) {
                EXPECT_LE(std::fabs(now - 10.0f), std::fabs(before - 10.0f) + 1e-5f);
            }
            before = now;
        }
        if (!c.aStays || !c.bStays) {
            EXPECT_NEAR(before, 10.0f, 0.05f);
        }
    }
}

TEST_F(RopeSim, TeleportMovesEveryPointAndKeepsTheMotion) {
    Rope twin;
    Build(0, 10, 100.0f, 3);
    twin.Init(nullptr, nullptr, 0, nullptr, 100.0f, 10, nullptr, 25.0f, 5, 3, kStep, kGravity);
    Frame(3 * kStep);
    twin.Update(true);
    rope.Teleport(QVVector3(100, 0, 0));
    for (int i = 0; i <= 10; i++) {
        EXPECT_EQ(rope.PointFromStart(i)->vPos, twin.PointFromStart(i)->vPos + QVVector3(100, 0, 0));
        EXPECT_EQ(rope.PointFromStart(i)->vOldPos, twin.PointFromStart(i)->vOldPos + QVVector3(100, 0, 0));
    }
    Frame(2 * kStep);
    twin.Update(true);
    for (int i = 0; i <= 10; i++) {
        const QVVector3 d = rope.PointFromStart(i)->vPos - twin.PointFromStart(i)->vPos;
        EXPECT_NEAR(d.x, 100.0f, 1e-3f);
        EXPECT_NEAR(d.y, 0.0f, 1e-3f);
    }
    twin.Deinit();
}

TEST_F(RopeSim, ARopeOfNoLinksDoesNothing) {
    Build(ROPE_PinSource | ROPE_PinTarget, 0, 100.0f, 3, &source, &target);
    EXPECT_EQ(rope.numLinks, 0);
    EXPECT_EQ(rope.LinkAt(0), nullptr);
    rope.SetMaxLength(500.0f);
    Frame(3 * kStep);
    EXPECT_EQ(rope.PointFromStart(0)->vPos, source) << "its one point is both ends; the start is set last";
    rope.Draw();
    EXPECT_EQ(rope.tube.index, 0);
}

// Drawn as a tube through the points, each between its last two steps.
class RopeTubeDraw : public MaterialFixture {};

TEST_F(RopeTubeDraw, TheTubeRunsThroughThePointsBetweenTheLastTwoSteps) {
    QVSplineTube_InitModule(3000.0f, 20.0f, 1.5f);
    Matrix cam = Matrix::identity;
    cam.SetTranslation(QVVector3(0, -50, -1000));
    QVView_SetCameraMatrix(cam);
    QVView_SetProjection(1.0f, 10.0f, 100000.0f);
    Rope rope;
    rope.Init(nullptr, nullptr, 0, nullptr, 100.0f, 10, nullptr, 5.0f, 5, 0, kStep, kGravity);
    gUpdateTimeDelta = 2.5f * kStep;  // two steps and half of the next
    rope.Update(true);
    GXHostClearLog();
    rope.Draw();
    ASSERT_EQ(rope.tube.index, 10);
    for (int i = 0; i <= 10; i++) {
        const Rope::Point* p = rope.PointFromStart(i);
        const QVVector3 expect = p->vOldPos + (p->vPos - p->vOldPos) * 0.5f;
        EXPECT_NEAR(rope.tube.nodes[i].pos.y, expect.y, 1e-4f) << i;
        // The rope hangs along y: the ring normal is y × x = -z.
        EXPECT_NEAR(rope.tube.nodes[i].up.z, -1.0f, 1e-5f);
    }
    EXPECT_GT(GXHostDraws().size(), 0u);
    rope.Deinit();
}

}  // namespace
}  // namespace ropefx
