#include <gtest/gtest.h>

#include "qv/math/Matrix.h"
#include "qv/physics/QVODE.h"

namespace {

TEST(TempMemory, AllocatesInSixteensAndFreesToAMark) {
    dxTempMemory arena;
    EXPECT_EQ(arena.allocTempMem(0), nullptr);
    void* a = arena.allocTempMem(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(arena.getTempMemCurrentMark(), 16);
    arena.freeTempMemToMark(100);  // above the mark: nothing
    EXPECT_EQ(arena.getTempMemCurrentMark(), 16);
    arena.freeTempMemToMark(-1);
    EXPECT_EQ(arena.getTempMemCurrentMark(), 16);
    EXPECT_EQ(arena.allocTempMem(dxTempMemory::kSize), nullptr);
    arena.freeTempMemToMark(0);
    EXPECT_NE(arena.allocTempMem(dxTempMemory::kSize), nullptr);
    EXPECT_EQ(arena.highWaterMark(), dxTempMemory::kSize);
}

TEST(ODERotation, ConvertersTransposeAndCarryTheTranslation) {
    Matrix m = Matrix::identity;
    m.SetRotationYaw(0.5f);
    m.SetTranslation(QVVector3(1, 2, 3));
    float R[12];
    QV2_2_QVPhysics_Rot(&m, R);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) EXPECT_EQ(R[4 * i + j], m.m[j][i]);
    Matrix back;
    QVPhysics_2_QV2_Rot(&back, R);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) EXPECT_EQ(back.m[i][j], m.m[i][j]);
    EXPECT_EQ(back.m[3][3], 1.0f);
}

// Enabling a body gives it the world's idle steps again, as enabling does in
// ODE: a body switched on with no steps left (the actor's enable) and then
// woken falls through its first slow steps instead of sleeping after one.
TEST(AutoDisable, EnablingABodyGivesItItsIdleStepsAgain) {
    QVODE_Start();
    dWorldID world = dWorldCreate();
    dBodyID body = dBodyCreate(world);
    QVODE_AdisRegister(body);
    QVODE_AdisSetDefaults(20.0f, 0.8f, 10, 0.0f);
    dBodySetAdisState(body, 0, 0);
    QVODE_BodyEnable(body);
    float steps = -1, time = -1;
    dBodyGetAdisState(body, &steps, &time);
    EXPECT_EQ(steps, 10.0f);
    EXPECT_EQ(time, 0.0f);
    // Idle (at rest) it stays awake for those steps, then sleeps.
    for (int i = 0; i < 9; i++) QVODE_AdisStep(world, 1.0f / 60.0f);
    EXPECT_TRUE(dBodyIsEnabled(body));
    QVODE_AdisStep(world, 1.0f / 60.0f);
    EXPECT_FALSE(dBodyIsEnabled(body));
    QVODE_AdisForgetAll();
    dBodyDestroy(body);
    dWorldDestroy(world);
}

}  // namespace
