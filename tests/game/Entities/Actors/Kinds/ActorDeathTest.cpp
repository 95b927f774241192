// The placed body: its type's records and its sinking once its animation has ended.
#include <gtest/gtest.h>

#include "game/Entities/Actors/Kinds/ActorDeath.h"
#include "game/Entities/EntityFixture.h"
#include "qv/core/FrameGlobals.h"

namespace actordeath {

// Builds placed bodies from two type records, one with a hold time of 2 seconds and one without,
// and steps their update by hand. The tests read the parsed names and sets from the record, and
// follow the sinking through the height in the body's world matrix until the body reports itself
// completed. The step length is a global that the fixture sets before each test and zeroes
// afterwards.
const char* const kBodyTypes = R"([Body]
bHasModel = 0
fTimeToHoldDeath = 2
pSubObjectName = "Helmet"
SubObjectEnable
{
    pSubObjectName = "ArmL"
    pSubObjectName = "ArmR"
}
SubObjectList
{
    pSubObjectName = "Head"
}
[Plain]
bHasModel = 0
[Placed]
)";

class ActorDeathTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load(kBodyTypes);
        // A power of two has no rounding error in binary, so 64 steps add up to exactly one
        // second.
        gUpdateTimeDelta = 1.0f / 64.0f;  // exact steps of the held time
    }
    void TearDown() override {
        gUpdateTimeDelta = 0.0f;
        EntityTest::TearDown();
    }
    ActorDeath* Body(const char* type) {
        return Entity<ActorDeath>(Descriptor<ActorDeathDescriptor, ActorDeath>(type), "Placed");
    }
    static float Height(ActorDeath* b) { return b->pLocalToWorld->Translation3().y; }
};

}  // namespace actordeath

using namespace actordeath;

TEST_F(ActorDeathTest, TypeRecordReadsItsNamesAndSubObjectSets) {
    ActorDeath* b = Body("Body");
    const ActorDeathTemplateReflect* t = b->GetTemplateReflect();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->fTimeToHoldDeath, 2.0f);
    // A name outside the blocks goes to the record's own list; names inside a block go to that
    // block's set, and the sets keep the order of the text.
    ASSERT_EQ(t->iSubObjectNameCount, 1);
    EXPECT_STREQ(t->pSubObjectName[0], "Helmet");
    ASSERT_EQ(t->iSubObjectListCount, 2) << "both block names make a set";
    ASSERT_EQ(t->SubObjectList[0].iSubObjectNamesCount, 2);
    EXPECT_STREQ(t->SubObjectList[0].pSubObjectName[1], "ArmR");
    ASSERT_EQ(t->SubObjectList[1].iSubObjectNamesCount, 1);
    EXPECT_STREQ(t->SubObjectList[1].pSubObjectName[0], "Head");
    EXPECT_EQ(t->SubObjectList[0].iSubObjectIndexList[0], -1) << "no model: nothing resolved";

    const ActorDeathTemplateReflect* plain = Body("Plain")->GetTemplateReflect();
    // Without the key the hold time is -1, which leads to the short sinking tested last.
    EXPECT_FLOAT_EQ(plain->fTimeToHoldDeath, -1.0f);
    EXPECT_EQ(plain->iSubObjectListCount, 0);
}

TEST_F(ActorDeathTest, HeldBodySinksSlowlyThenFastThenSwitchesOff) {
    ActorDeath* b = Body("Body");
    EXPECT_FLOAT_EQ(b->fCurrentDeathHeldTime, 2.0f) << "the hold starts at the type's time";
    const float start = Height(b);
    for (int i = 0; i < 64; i++) b->Update();
    EXPECT_NEAR(start - Height(b), 5.0f, 1e-3f) << "5 units in the first second";
    int frames = 64;
    // The frame limit keeps a body that never completes from hanging the test; the check after the
    // loop then fails instead.
    while (!b->bActorDeathCompleted && frames < 1000) {
        b->Update();
        frames++;
    }
    EXPECT_TRUE(b->bActorDeathCompleted);
    // 5 + 50 = 55 units; the tolerance of 1 leaves room for one fast frame more or less, 50 / 64 =
    // 0.78.
    EXPECT_NEAR(start - Height(b), 55.0f, 1.0f) << "then 50 in the next";
    const float end = Height(b);
    b->Update();
    EXPECT_FLOAT_EQ(Height(b), end) << "completed bodies stay";
}

TEST_F(ActorDeathTest, BodyWithoutAHoldTimeSinksOnceAndSwitchesOff) {
    ActorDeath* b = Body("Plain");
    const float start = Height(b);
    b->Update();
    EXPECT_FALSE(b->bActorDeathCompleted);
    // With no hold the slow second is skipped: the first frame already sinks at 50 units a second,
    // and completion comes with the second update.
    EXPECT_NEAR(start - Height(b), 50.0f / 64.0f, 1e-4f);
    b->Update();
    EXPECT_TRUE(b->bActorDeathCompleted);
}
