/*
 * Checks two splines that are filled node by node and sampled with GetMeasure(), where a mixer
 * function selects position or velocity. Init() sets the node capacity before the first AddNode().
 * In PZSpline the velocities carry the node spacing, while PZUniformSpline keeps unit directions
 * and measures by distance, with the total in maxDistance.
 */
#include <gtest/gtest.h>

#include "support/MathTestUtil.h"
#include "game/Tools/PZSpline.h"

TEST(PZSpline, EvenCollinearNodesGetChordTangentsAndEvenMeasure) {
    PZSpline s;
    s.Init(3, false);
    for (float x : {0.0f, 100.0f, 200.0f}) ASSERT_TRUE(s.AddNode(QVVector3(x, 0, 0)));
    EXPECT_FALSE(s.AddNode(QVVector3(1, 1, 1))) << "full";
    for (int i = 0; i < 3; i++) EXPECT_TRUE(VecNear(s.list[i].velocity, QVVector3(100, 0, 0), 1e-4f)) << i;
    // Three nodes make two stretches, so 0.25 is halfway along the first: x = 50.
    EXPECT_TRUE(VecNear(s.GetMeasure(0.25f, &PZSpline_PositionMixer), QVVector3(50, 0, 0), 1e-3f));
    EXPECT_TRUE(VecNear(s.GetMeasure(0.0f, &PZSpline_PositionMixer), QVVector3(0, 0, 0), 0.0f));
    EXPECT_TRUE(VecNear(s.GetMeasure(1.0f, &PZSpline_PositionMixer), QVVector3(200, 0, 0), 0.0f));
    EXPECT_TRUE(VecNear(s.GetMeasure(0.5f, &PZSpline_VelocityMixer), QVVector3(100, 0, 0), 1e-3f));
    s.Deinit();
    EXPECT_EQ(s.list, nullptr);
    PZSpline empty;
    empty.Init(0, false);
    EXPECT_FALSE(empty.AddNode(QVVector3(0, 0, 0)));
}

TEST(PZUniformSpline, TwoNodesMeasureByDistance) {
    PZUniformSpline s;
    s.Init(2, false);
    s.AddNode(QVVector3(0, 0, 0));
    s.AddNode(QVVector3(0, 300, 0));
    EXPECT_FLOAT_EQ(s.maxDistance, 300.0f);
    EXPECT_TRUE(VecNear(s.list[0].velocity, QVVector3(0, 1, 0), 1e-6f));
    EXPECT_TRUE(VecNear(s.list[1].velocity, QVVector3(0, 1, 0), 1e-6f));
    float inv = 0.0f;
    EXPECT_TRUE(VecNear(s.GetMeasure(0.5f, &PZSpline_PositionMixer, &inv), QVVector3(0, 150, 0), 1e-3f));
    // With a single segment of 300, the value handed back is the reciprocal of its length.
    EXPECT_FLOAT_EQ(inv, 1.0f / 300.0f);
    s.Deinit();

    PZUniformSpline none;
    none.Init(1, false);
    none.AddNode(QVVector3(1, 2, 3));
    EXPECT_EQ(none.GetClosestNode(0.5f), -1) << "maxDistance 0";
    // With bPreAlloc set, Deinit() drops the pointer but leaves the nodes allocated. The test
    // holds on to them and puts them back, so that the second Deinit(), with the flag off, can
    // release them.
    none.bPreAlloc = true;
    PZUniformSpline::uniformSplineData* kept = none.list;
    none.Deinit();
    EXPECT_EQ(none.list, nullptr);
    none.list = kept;
    none.bPreAlloc = false;
    none.Deinit();
}

TEST(PZUniformSpline, SmoothKeepsAClosedLoopClosed) {
    PZUniformSpline s;
    s.Init(5, true);
    const QVVector3 p[] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {0, 0, 0}};
    for (const QVVector3& v : p) s.AddNode(v);
    // Node 4 repeats the position of node 0; the two must also leave Smooth() with equal
    // velocities, or the loop would kink at the seam.
    s.list[4].velocity = s.list[0].velocity;  // same tangent at the seam: closed
    s.Smooth();
    EXPECT_EQ(s.list[0].velocity, s.list[4].velocity);
    EXPECT_NEAR(s.list[2].velocity.Magnitude(), 1.0f, 1e-4f) << "normalised with bLoop";
    s.Deinit();
}
