// The melee attack state's part for the three-legged robot: entry turns the
// leg nearest the target to the front, exit turns the robot back.
#include <gtest/gtest.h>

#include <cstring>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "gameplay/TZMath.h"
#include "qv/render/QVModel.h"
#include "support/game/TestBrain.h"

namespace {

const char* const kRobotTypes = R"([Robot]
defaultAbilities = "AA_Biped"
defaultAbilities2 = "AA2_TrispindleMekkan"
maxHealth = 100
[Placed]
)";

class ActorStatesAttackTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kRobotTypes); }
    void TearDown() override {
        for (Actor* a : actors) a->pBrain = nullptr;
        ActorPlayersFixture::TearDown();
    }
    TestBrain brain;
};

void RobotModel(ActorDescriptor* d) {
    d->pModel = TestModel_Add("robot", {}, {}, {"R_Leg01Attack", "R_Leg02Attack", "R_Leg03Attack"});
}

TEST_F(ActorStatesAttackTest, TheThreeLeggedRobotTurnsItsNearestLegToTheTargetAndBack) {
    ActorDescriptor* d = Descriptor<ActorDescriptor, Actor>("Robot", RobotModel);
    strcpy(d->modelName, "robot");
    Actor* robot = Entity<Actor>(d, "Placed");
    actors.push_back(robot);
    Actor* target = Make("Robot", "Placed");
    ASSERT_NE(robot->pTrispindleMekkanAbility, nullptr);
    ASSERT_NE(robot->pModel, nullptr);
    robot->pBrain = &brain;
    const float yaw = TZMath_NormaliseAngle(TZMath_GetYaw(robot->GetFacing()));
    const TrispindleMekkanAbility* tri = robot->pTrispindleMekkanAbility;

    // No target: the robot keeps its yaw.
    robot->State_Attack_Enter();
    EXPECT_FLOAT_EQ(robot->fYaw, 0.0f);
    EXPECT_EQ(tri->m_fLastAttackYaw, 0.0f);

    // All three legs equally near: the first one comes to the front (240 degrees).
    brain.target = target;
    robot->State_Attack_Enter();
    EXPECT_FLOAT_EQ(tri->m_fOriginalYaw, yaw);
    EXPECT_FLOAT_EQ(tri->m_fLastAttackYaw, yaw + 4.1887903f);
    EXPECT_FLOAT_EQ(robot->fYaw, TZMath_NormaliseAngle(yaw + 4.1887903f));
    robot->State_Attack_Exit();
    EXPECT_FLOAT_EQ(robot->fYaw, yaw);

    // The second leg nearer: 120 degrees.
    for (const char* far : {"R_Leg01Attack", "R_Leg03Attack"})
        const_cast<RefPoint*>(QVModel_GetRefPointData(robot->pModel, QVModel_GetRefPointIndex(robot->pModel, far)))
            ->position = QVVector4(0, 0, 3000, 1);
    robot->State_Attack_Enter();
    EXPECT_FLOAT_EQ(tri->m_fLastAttackYaw, yaw + 2.0943952f);
    robot->State_Attack_Exit();
    EXPECT_FLOAT_EQ(robot->fYaw, yaw);
}

}  // namespace
