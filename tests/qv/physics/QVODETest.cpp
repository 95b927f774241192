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

}  // namespace
