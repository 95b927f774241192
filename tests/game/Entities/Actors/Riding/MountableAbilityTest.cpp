// The mountable ability's rider records and the mount table's rows, on the
// real riding module.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Messages/GameMessages.h"
#include "support/game/StateTestActor.h"

namespace {

// A mount or a rider: it keeps the ids of the messages it is sent and answers them as an actor does.
struct RidingActor : public StateTestActor {
    // Keeps every id in order of arrival and repeats are not merged, so Count can tell one engine
    // message from two.
    std::vector<int> sent;
    RidingActor() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {}
    void Message(QVMessage* msg) override {
        // Recorded before the base handles the message, so a message that the handling sends back
        // to this actor lands after it in the list.
        sent.push_back(msg->eType);
        Actor::Message(msg);
    }
    int Count(int id) const {
        int n = 0;
        for (int s : sent) n += s == id;
        return n;
    }
    // Sets the world matrix and the movement body together: a slide starts from the matrix but is
    // written to the body, so setting only one would leave a rider in two places.
    void PlaceAt(const QVVector3& p) {
        m.SetTranslation(p);
        body.Teleport(p, 0x1ff);
    }
};

}  // namespace

TEST(MountTable, NamesAreFoundIgnoringCaseAndTheLaterOfTwoEqualNamesWins) {
    Actor::CreateMountTable();
    ASSERT_NE(mountTable, nullptr);
    EXPECT_EQ(mountTable->buckets, 100);
    EXPECT_EQ(mountTable->size, 11);
    // The result points at the row in mountSetupTable itself, so comparing addresses proves which
    // row was found, not merely that one with a like name was.
    EXPECT_EQ(Actor::FindMountEntry("glydsetup"), &mountSetupTable[5]);
    EXPECT_EQ(Actor::FindMountEntry("JWMekkanSetup"), &mountSetupTable[1]);
    EXPECT_EQ(Actor::FindMountEntry("ThrowActor"), &mountSetupTable[10]);
    EXPECT_EQ(Actor::FindMountEntry("NoSuchSetup"), nullptr);
    EXPECT_EQ(Actor::FindMountEntry(nullptr), nullptr);
    Actor::DestroyMountTable();
    EXPECT_EQ(mountTable, nullptr);
    // A lookup with no table gives null, the same answer as for an unknown name, so callers need
    // not know whether the table exists.
    EXPECT_EQ(Actor::FindMountEntry("GLYDSetup"), nullptr);
    // A second start builds it afresh from the same rows.
    Actor::CreateMountTable();
    EXPECT_EQ(mountTable->size, 11);
    EXPECT_EQ(Actor::FindMountEntry("HVKSLIDESETUP"), &mountSetupTable[6]);
    Actor::DestroyMountTable();
}

TEST(MountableAbility, ARiderSlidesFromWhereItStoodWithinAFifthOfASecond) {
    RidingActor mount, rider;
    MountableAbility ability(&mount);
    mount.pMountableAbility = &ability;
    mount.PlaceAt(QVVector3(0, 100, 0));
    rider.PlaceAt(QVVector3(50, 0, 0));
    // The record's tweenTime starts at 0.2 even though 1.0f is passed here.
    ability.AddRider(&rider, ARMT_Driver, 0, 1.0f, false);
    ActorRiderData* d = ability.GetDriverData();
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->tweenTime, 0.2f);
    EXPECT_EQ(mount.pBrain, &rider.brain) << "the driver's brain steers the mount";
    EXPECT_EQ(mount.Count(MSG_StartEngineSound), 1);

    // The rider's movement body is placed; its world matrix follows it (as
    // its model's would), so the next slide starts from there.
    gUpdateTimeDelta = 0.1f;
    // Each call places the rider by the time left and then takes the step off. With 0.2 of 0.2
    // left the rider stays at (50, 0, 0); with 0.1 left it is half way to (0, 100, 0), at (25, 50,
    // 0).
    ability.MoveAttachedRiders(nullptr);
    EXPECT_EQ(rider.body.vPos, QVVector3(50, 0, 0)) << "the first placing leaves it where it stood";
    EXPECT_FLOAT_EQ(d->tweenTime, 0.1f);
    rider.m.SetTranslation(rider.body.vPos);
    ability.MoveAttachedRiders(nullptr);
    EXPECT_EQ(rider.body.vPos, QVVector3(25, 50, 0));
    ability.MoveAttachedRiders(nullptr);
    ability.MoveAttachedRiders(nullptr);
    EXPECT_EQ(rider.body.vPos, QVVector3(0, 100, 0)) << "the slide is over: on the point";
    // Four steps of 0.1 are more than the 0.2 s slide, and the timer is not held at zero.
    EXPECT_LT(d->tweenTime, 0.0f);
    // Locals are destroyed in reverse order, so the ability and the rider go before the mount. The
    // mount's pointers to both are cut first, or its own destructor would run with them dangling.
    mount.pMountableAbility = nullptr;
    mount.pBrain = &mount.brain;
}

TEST(MountableAbility, TwoRidersAtMostEachOnceAndThePassengerRidesByItself) {
    RidingActor mount, a, b, c;
    MountableAbility ability(&mount);
    mount.pMountableAbility = &ability;
    a.PlaceAt(QVVector3(10, 0, 0));
    ability.AddRider(&a, ARMT_Passenger, 0, 0.0f, false);
    EXPECT_EQ(ability.GetDriverData(), nullptr) << "only a passenger: no driver";
    ASSERT_NE(ability.GetPassengerData(), nullptr);
    ability.AddRider(&a, ARMT_Driver, 1, 0.0f, false);
    EXPECT_EQ(ability.RiderCount(), 1) << "a rider already on is not added twice";
    ability.MoveAttachedRiders(nullptr);
    EXPECT_EQ(a.Count(MSG_MoveAttachedRider), 0) << "a passenger is not placed by the mount";
    // With b and c both asking to drive, the refusal of c shows twice: the count stays at 2, and b
    // still answers as driver although a later driver would have replaced it.
    ability.AddRider(&b, ARMT_Driver, 1, 0.0f, false);
    ability.AddRider(&c, ARMT_Driver, 1, 0.0f, false);
    EXPECT_EQ(ability.RiderCount(), 2) << "a third rider is refused";
    EXPECT_EQ(ability.GetDriverData()->hRider.pEntity, &b);

    // Two drivers: the later one answers.
    RidingActor mount2, d1, d2;
    MountableAbility two(&mount2);
    mount2.pMountableAbility = &two;
    two.AddRider(&d1, ARMT_Driver, 0, 0.0f, false);
    two.AddRider(&d2, ARMT_Driver, 0, 0.0f, false);
    EXPECT_EQ(two.GetDriverData()->hRider.pEntity, &d2);
    mount.pMountableAbility = mount2.pMountableAbility = nullptr;
    mount.pBrain = &mount.brain;
    mount2.pBrain = &mount2.brain;
}

TEST(MountableAbility, RemovingHandsTheControlBackAndAStaleRiderWithoutABrainSwap) {
    RidingActor mount, rider;
    MountableAbility ability(&mount);
    mount.pMountableAbility = &ability;
    // Removing from an empty mount is allowed and sends nothing, so the stop message is tied to a
    // rider having been there.
    ability.RemoveRiders();
    EXPECT_EQ(mount.Count(MSG_StopEngineSound), 0) << "nobody rode: no engine stop";

    ability.AddRider(&rider, ARMT_Driver, 0, 0.0f, false);
    ASSERT_EQ(mount.pBrain, &rider.brain);
    ability.RemoveRiders();
    EXPECT_EQ(ability.RiderCount(), 0);
    EXPECT_NE(mount.pBrain, &rider.brain) << "the mount takes its own brain back";
    EXPECT_EQ(mount.Count(MSG_StopEngineSound), 1);

    // The rider's handle goes stale (its prop now holds another entity's id).
    ability.AddRider(&rider, ARMT_Driver, 0, 0.0f, false);
    // The rider object stays alive; only its id stops matching the one its handle was made with,
    // which is enough to make the handle stale without destroying anything.
    rider.uniqueID += 1;
    IBrain* driving = mount.pBrain;
    ability.RemoveRiders();
    EXPECT_EQ(ability.RiderCount(), 0) << "the stale record is given back all the same";
    EXPECT_EQ(mount.pBrain, driving) << "no brain swap for a stale rider";
    // The count goes from 1 to 2: the engine stop is sent for the stale rider too, and only the
    // brain swap is left out.
    EXPECT_EQ(mount.Count(MSG_StopEngineSound), 2);
    // Both records are free again: two new riders fit.
    RidingActor x, y;
    ability.AddRider(&x, ARMT_Passenger, 0, 0.0f, false);
    ability.AddRider(&y, ARMT_Passenger, 0, 0.0f, false);
    // There is room for two records, so a stale one that was still held would leave the count at 2
    // but refuse y; the RiderCount of 0 above rules that out.
    EXPECT_EQ(ability.RiderCount(), 2);
    mount.pMountableAbility = nullptr;
    mount.pBrain = &mount.brain;
}
