#include "PhysicsFixture.h"
#include "qv/physics/QVRowSolver.h"
#include "qv/physics/QVRowStep.h"

namespace {

class PhysicsRowStep : public PhysicsTest {
protected:
    void Frame() {
        QVPhysics_UpdateCollisions();
        QVPhysics_UpdatePositions();
    }
};

TEST_F(PhysicsRowStep, OnlyTheFirstStepAfterProgramStartIsODEsOwn) {
    g_ODE_useNewQuickStep = false;  // as at program start
    Sphere(At(0, 100, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    g_RowStepStats = {};
    Frame();
    EXPECT_TRUE(g_ODE_useNewQuickStep);
    EXPECT_EQ(g_RowStepStats.steps, 0);
    Frame();
    EXPECT_EQ(g_RowStepStats.steps, 1);
    EXPECT_EQ(g_RowStepStats.islands, 1);
    // A restart of the module keeps the switch: its first step is the row solver's.
    QVPhysics_DeinitModule();
    QVPhysics_InitModule();
    EXPECT_TRUE(g_ODE_useNewQuickStep);
    Sphere(At(0, 100, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    Frame();
    EXPECT_EQ(g_RowStepStats.steps, 2);
}

TEST_F(PhysicsRowStep, ARestingBodyConvergesEarlyAndStaysPut) {
    // A ball resting on a still one: one contact; the floor of the row solver.
    QVPhysicsActor* ball = Sphere(At(0, 19.9f, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    Sphere(At(0, 0, 0), 10, QVPhys_MoveState_Kinematic, QV_STATIC_SHAPES, 0);
    Frame();
    g_RowStepStats = {};
    for (int i = 0; i < 5; i++) Frame();  // before it falls asleep
    ASSERT_GT(g_RowStepStats.solves, 0);
    EXPECT_LT(g_RowStepStats.iterations / g_RowStepStats.solves, 20);
    QVVector3 p;
    QVPhysicsActor_GetPosition(ball, &p, -1);
    EXPECT_NEAR(p.y, 20, 0.5f);
    EXPECT_NEAR(p.x, 0, 0.5f);
}

TEST_F(PhysicsRowStep, GravityOnlyForBodiesThatWantIt) {
    QVPhysicsActor* falls = Sphere(At(0, 100, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    QVPhysicsActor* floats = Sphere(At(100, 100, 0), 10, QVPhys_MoveState_Dynamic, QV_DYNAMIC_SHAPES);
    dBodySetGravityMode(Internal(floats)->ODEdata.body, 0);
    for (int i = 0; i < 10; i++) Frame();
    QVVector3 a, b;
    QVPhysicsActor_GetPosition(falls, &a, -1);
    QVPhysicsActor_GetPosition(floats, &b, -1);
    EXPECT_LT(a.y, 95);
    EXPECT_FLOAT_EQ(b.y, 100);
}

// The solver by itself: a unit mass held by one row against gravity.
TEST(RowSolver, OneRowHoldsAndStopsEarly) {
    gQVODETempMemory.resetTempMem();
    float acc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    InvMassData im = {};
    im.invMass = 1;
    im.invI[0] = im.invI[5] = im.invI[10] = 1;
    Row r;
    r.Clear(0, 0, 0, acc, -1, nullptr);
    r.J1l[1] = 1;
    r.lo() = 0;
    r.rhs() = 950;  // cancels gravity's pull of 950 a second
    RowSolverParams p;
    const int it = SOR_LCP_PI(1, 1, &r, &im, p);
    EXPECT_GT(it, 0);
    EXPECT_LT(it, 20);
    EXPECT_NEAR(r.lambda(), 950, 10);
    EXPECT_NEAR(acc[1], 950, 10);
    EXPECT_EQ(gQVODETempMemory.getTempMemCurrentMark(), 0);
    // A row holding NaN constrains nothing and keeps no NaN.
    Row bad;
    bad.Clear(0, NAN, 0, acc, -1, nullptr);
    bad.J1l[0] = NAN;
    bad.rhs() = 1;
    SOR_LCP_PI(1, 1, &bad, &im, p);
    EXPECT_EQ(bad.lambda(), 0.0f);
    // No room in the arena: nothing solved.
    ASSERT_NE(gQVODETempMemory.allocTempMem(dxTempMemory::kSize), nullptr);
    EXPECT_EQ(SOR_LCP_PI(1, 1, &r, &im, p), -1);
    gQVODETempMemory.resetTempMem();
}

TEST(RowSolver, FrictionIsBoundByItsNormalRow) {
    // The solver's shuffles draw ODE's random sequence, which every solve
    // moves on: each seed here sets the row order (normal or friction row
    // first), and the sequence is put back afterwards.
    const unsigned long savedSeed = dRandGetSeed();
    for (unsigned long seed : {0ul, 1ul, 2ul, 3ul}) {
        dRandSetSeed(seed);
        gQVODETempMemory.resetTempMem();
        float acc[8] = {};
        InvMassData im = {};
        im.invMass = 1;
        Row rows[2];
        rows[0].Clear(0, 0, 0, acc, -1, nullptr);
        rows[0].J1l[1] = 1;
        rows[0].lo() = 0;
        rows[0].rhs() = 10;
        rows[1].Clear(0, 0, 0, acc, -1, nullptr);
        rows[1].J1l[0] = 1;
        rows[1].hi() = 0.5f;
        rows[1].lo() = -0.5f;
        rows[1].findex = 0;
        rows[1].rhs() = 100;  // asks far more than friction gives
        RowSolverParams p;
        p.iterations = 50;
        SOR_LCP_PI(2, 1, rows, &im, p);
        // With the friction row first in the last sweep its bound is the
        // normal row's multiplier before that sweep's change, which is under
        // the solver's tolerance (the mean change per row), twice for 2 rows.
        EXPECT_NEAR(rows[1].lambda(), 0.5f * rows[0].lambda(), 0.5f * 2 * p.tolerance) << seed;
        EXPECT_GT(rows[0].lambda(), 9.0f) << seed;
    }
    dRandSetSeed(savedSeed);
}

}  // namespace
