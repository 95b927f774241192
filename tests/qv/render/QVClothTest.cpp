// The cloth's parameters as its owners set them (the simulation is not built yet).
#include "qv/render/QVCloth.h"

#include <gtest/gtest.h>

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

}  // namespace
