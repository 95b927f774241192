// The three-legged robot's ability: its banter timers, its death event
// timer, the body contact without spheres, and its guns' charge before they fire.
#include <gtest/gtest.h>

#include "game/Entities/Actors/TrispindleMekkanAbility.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "support/game/StateTestActor.h"

namespace trispindle {
namespace {

struct Robot : public StateTestActor {
    Robot() : StateTestActor(AA_Biped, {{"Stomp", 30}}) {
        tmpl.defaultAbilities2 = AA2_TrispindleMekkan;
        tmpl.fTrispindleDeathEventTime = 2.0f;
        sm.SetState(ACTORSTATE_Idle, true);
    }
};

TEST(TrispindleMekkanAbility, TheGunDestroyedBanterComesOnceOneAndAHalfSecondsAfterItsFlag) {
    Robot r;
    TrispindleMekkanAbility tri(&r);
    ASSERT_TRUE(tri.m_hOwner.IsValid());
    gUpdateTimeDelta = 0.25f;
    tri.m_bGunDestroyed = true;
    for (int i = 0; i < 6; i++) tri.Update();  // 1.5 s: not yet above
    EXPECT_TRUE(tri.m_bGunDestroyed);
    EXPECT_FALSE(tri.m_bGunDestroyedBanterPlayed);
    tri.Update();
    EXPECT_FALSE(tri.m_bGunDestroyed);
    EXPECT_TRUE(tri.m_bGunDestroyedBanterPlayed);
    EXPECT_EQ(tri.m_fTimeGunDestroyed, 0.0f);
    tri.Update();
    EXPECT_EQ(tri.m_fTimeGunDestroyed, 0.0f) << "once per raise";

    // The flick banter: the first time, then the second line.
    tri.m_bBanterGunFlicked = true;
    for (int i = 0; i < 15; i++) tri.Update();
    EXPECT_TRUE(tri.m_bHeadMissedFirstTimeBanterPlayed);
    EXPECT_FALSE(tri.m_bBanterGunFlicked);

    // The death event after its time (2 s here).
    tri.m_bDeathEventStarted = true;
    for (int i = 0; i < 8; i++) tri.Update();
    EXPECT_TRUE(tri.m_bDeathEventStarted);
    tri.Update();
    EXPECT_FALSE(tri.m_bDeathEventStarted);
    EXPECT_EQ(tri.m_fDeathEventTimer, 0.0f);
}

TEST(TrispindleMekkanAbility, WithoutBodySpheresTheRootMotionSwitchIsLeftAlone) {
    Robot r;
    TrispindleMekkanAbility tri(&r);
    r.m_bDisableLVE = true;
    tri.Update();
    EXPECT_TRUE(r.m_bDisableLVE);
    EXPECT_EQ(tri.m_iCrushedRefIndex, -1) << "no model";
}

// A gun that needs three frames of charge.
struct ChargedGun : public AttachedItem {
    int charge = 0, reloads = 0;
    bool empty = false;
    bool IsEmpty() override { return empty; }
    void Reload(bool) override {
        reloads++;
        empty = false;
    }
    void Charge() override { charge++; }
    bool HasCharged() override { return charge >= 3; }
};

TEST(TrispindleMekkanAbility, AGunThatNeedsChargingIsChargedOverFramesBeforeItFires) {
    Robot r;
    TrispindleMekkanAbility tri(&r);
    tri.IdleFireUpdate();  // no item: nothing
    ChargedGun gun;
    gun.empty = true;
    AttachmentManager am;
    am.m_slot[ItemLocation_Slot1].pItem = &gun;
    am.m_slot[ItemLocation_Slot1].bEnabled = true;
    r.pAttachments = &am;
    r.activeItem = ItemLocation_Slot1;
    tri.IdleFireUpdate();
    EXPECT_EQ(gun.reloads, 1);
    EXPECT_EQ(gun.charge, 0);
    for (int i = 0; i < 5; i++) tri.IdleFireUpdate();
    EXPECT_EQ(gun.charge, 3) << "charged, then it fires";
    r.pAttachments = nullptr;
    am.m_slot[ItemLocation_Slot1].pItem = nullptr;
}

}  // namespace
}  // namespace trispindle
