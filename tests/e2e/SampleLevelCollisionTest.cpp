// The ground of the sample level's area "t1_a", read from the built sample
// disc the way a level chunk reads its "ground" entry: a collision manager
// given the ground's name loads "t1_a_all.cgr" and answers the world's
// queries.
#include <gtest/gtest.h>

#include <cmath>

#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/SampleDisc.h"

namespace {

TEST(SampleLevelCollision, TheFloorOfT1aStopsARayHalfwayDown) {
    ASSERT_TRUE(UseSampleDiscData());
    QVCollision_InitModule();
    QVCollision_Init();
    {
        QVCollisionManager man;
        const char* names[] = {"t1_a"};
        man.Init(names, -1, nullptr, 1);
        QVCollision_AddManager(&man);
        EXPECT_STREQ(man.GetCollisionModelName(0), "t1_a_all");
        ASSERT_NE(man.pGroundModels, nullptr) << "t1_a_all.cgr is on the disc";

        QVCollisionResult r;
        ASSERT_TRUE(QVCollision_RayCollide(QVVector3(5, 100, -5), QVVector3(5, -100, -5), &r, QVCM_All, 0));
        EXPECT_NEAR(r.time, 0.5f, 1e-4f);
        EXPECT_NEAR(r.pos.y, 0.0f, 1e-3f);
        EXPECT_NEAR(r.normal.x, 0.0f, 1e-5f);
        EXPECT_NEAR(r.normal.y, 1.0f, 1e-5f);
        EXPECT_NEAR(r.normal.z, 0.0f, 1e-5f);
        // Beside the floor (beyond the wall at x = 600, where "t1_b" begins), nothing.
        EXPECT_FALSE(QVCollision_RayCollide(QVVector3(700, 100, 0), QVVector3(700, -100, 0), &r, QVCM_All, 0));
        // The wall stops a ray across it beside the doorway, not one through the doorway.
        ASSERT_TRUE(QVCollision_RayCollide(QVVector3(500, 100, 300), QVVector3(700, 100, 300), &r, QVCM_All, 0));
        EXPECT_NEAR(r.pos.x, 590.0f, 1e-2f);
        EXPECT_NEAR(r.normal.x, -1.0f, 1e-5f);
        EXPECT_FALSE(QVCollision_RayCollide(QVVector3(500, 100, 0), QVVector3(700, 100, 0), &r, QVCM_All, 0));

        QVCollision_RemoveManager(&man);
        man.Deinit();
    }
    QVCollision_Deinit();
    QVArchive_DeinitModule();
    File_InitModule();
    DVDHostReset();
}

}  // namespace
