// The actor's weapon handling: the active slot, the frame's fire request and
// the firing of the active weapon with its ring, and the cut-scene switch.
#include <gtest/gtest.h>

#include "ActorPlayersFixture.h"
#include "game/Entities/Actors/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "support/game/TestActor.h"

namespace {

// Shooter and Manual differ only in the bAutoFire line, so a difference in their firing comes from
// that key. Gun and Shield differ only in attachedType. Placed is an empty section that serves as
// the instance the actors are made with.
const char* const kWeaponTypes = R"([Shooter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Manual]
defaultAbilities = "AA_Biped"
bAutoFire = False
maxHealth = 100
[Gun]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
[Shield]
attachedType = "AIT_Shield"
bHasModel = 0
[Placed]
)";

// A weapon that counts its shots and refills; ready while `ready`.
class WeaponTestItem : public AttachedItem {
public:
    // A shot takes one round, but Refill is merely counted and gives none back, so rounds drops by
    // one for each shot however often the item is refilled.
    int shots = 0, refills = 0, rounds = 10;
    bool ready = true;
    // Fire does not look at ready. A shot counted on an item that is not ready therefore shows
    // that the actor chose to fire it.
    bool Fire(const QVVector3&, GameEntity*, GameEntity*, bool) override {
        shots++;
        rounds--;
        return true;
    }
    void Refill() override { refills++; }
    bool IsReady() override { return ready; }
    int GetNumRounds() override { return rounds; }
};

class ActorWeaponsTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kWeaponTypes); }
    // Does the work of the fixture's Make for a TestActor, without resolving an AI brain. The
    // actor must go into actors, since the teardown walks that list to free the player slots.
    // EXPECT is used because ASSERT needs a function that returns void.
    TestActor* Shooter(const char* type = "Shooter") {
        TestActor* a = Entity<TestActor>(Descriptor<ActorDescriptor, TestActor>(type), "Placed");
        actors.push_back(a);
        EXPECT_NE(a->pAttachments, nullptr);
        return a;
    }
    // The C++ class is the same for either type; the descriptor's attachedType is what makes the
    // item a weapon or a shield.
    WeaponTestItem* Item(const char* type = "Gun") {
        return Entity<WeaponTestItem>(Descriptor<AttachedItemDescriptor, WeaponTestItem>(type));
    }
    // One frame of a firing state: the request, then the weapon pass.
    static void Frame(Actor* a, bool skipButton = true, bool autoFire = false, bool fireNow = false) {
        a->UpdateWeapons(skipButton, false, autoFire, fireNow);
        a->UpdateWeapons();
    }
};

// A refused slot leaves the earlier choice alone: after the shield in slot 2 and the empty slot 3,
// slot 1 is still active. The shield is found by GetShield without being active.
TEST_F(ActorWeaponsTest, OnlyAWeaponBecomesActive) {
    TestActor* a = Shooter();
    WeaponTestItem *gun = Item(), *shield = Item("Shield");
    a->pAttachments->AddItem(ItemLocation_Slot1, gun, ItemType_Blaster, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, shield, ItemType_None, ItemLocation_None);
    EXPECT_TRUE(a->ActivateWeapon(ItemLocation_Slot1));
    EXPECT_EQ(a->GetActiveItem(), gun);
    EXPECT_FALSE(a->ActivateWeapon(ItemLocation_Slot2)) << "a shield";
    EXPECT_EQ(a->activeItem, ItemLocation_Slot1);
    EXPECT_EQ(a->GetShield(), shield);
    EXPECT_FALSE(a->ActivateWeapon(ItemLocation_Slot3)) << "empty";
    EXPECT_EQ(a->activeItem, ItemLocation_Slot1);
    // The number 8 also returns false, but unlike the refusals above it clears the active slot, so
    // GetActiveItem gives null afterwards.
    EXPECT_FALSE(a->ActivateWeapon(8));
    EXPECT_EQ(a->activeItem, ItemLocation_None);
    EXPECT_EQ(a->GetActiveItem(), nullptr);
}

// Both rounds use the same grenade item in slot 3 and the same request, so the boss flag alone
// decides between one shot and none. m_shotCounter rises with the shot.
TEST_F(ActorWeaponsTest, SecondaryWeaponsFireFromTheWeaponPassForBossesOnly) {
    for (bool boss : {false, true}) {
        SCOPED_TRACE(boss);
        TestActor* a = Shooter();
        a->boss = boss;
        WeaponTestItem* thrower = Item();
        a->pAttachments->AddItem(ItemLocation_Slot3, thrower, ItemType_Grenade, ItemLocation_None);
        ASSERT_TRUE(a->ActivateWeapon(ItemLocation_Slot3));
        Frame(a);
        EXPECT_EQ(thrower->shots, boss ? 1 : 0);
        EXPECT_EQ(a->m_shotCounter, boss ? 1 : 0);
    }
}

TEST_F(ActorWeaponsTest, LinkedGunsFireWhenTheActiveOneIsReadyAndAreRefilled) {
    TestActor* a = Shooter();
    WeaponTestItem *main = Item(), *linked = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, main, ItemType_Blaster, ItemLocation_None);
    // The last argument ties this gun to slot 1, which makes it fire along with the gun there.
    a->pAttachments->AddItem(ItemLocation_Slot2, linked, ItemType_Blaster, ItemLocation_Slot1);
    a->ActivateWeapon(ItemLocation_Slot1);
    linked->ready = false;  // its own readiness does not count
    Frame(a);
    EXPECT_EQ(main->shots, 1);
    EXPECT_EQ(linked->shots, 1);
    EXPECT_EQ(linked->refills, 1);
    main->ready = false;
    // The readiness is now the other way round, and the totals stay at 2 because the active gun
    // decides for both.
    linked->ready = true;
    Frame(a);
    EXPECT_EQ(main->shots + linked->shots, 2) << "the active gun is not ready";
    main->ready = true;
    // The weapon pass alone fires nothing even though the gun is ready: a request has to be made
    // in the same frame first.
    a->UpdateWeapons();  // no request this frame
    EXPECT_EQ(main->shots, 1);
}

TEST_F(ActorWeaponsTest, AnActorWithoutAutoFireFiresOnlyWhenAStateSaysSo) {
    TestActor* a = Shooter("Manual");
    WeaponTestItem* gun = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, gun, ItemType_Blaster, ItemLocation_None);
    a->ActivateWeapon(ItemLocation_Slot1);
    // The plain request gives no shot here, while the same call makes a Shooter's gun fire in the
    // linked test.
    Frame(a);
    EXPECT_EQ(gun->shots, 0);
    Frame(a, true, true);
    EXPECT_EQ(gun->shots, 1);
    // The first two calls skip the button; this one passes false for that and asks for the shot
    // through fireNow, with autoFire off.
    Frame(a, false, false, true);
    EXPECT_EQ(gun->shots, 2) << "fire now";
    // No attack flag is left after the pass, so the shot is not carried into a later frame.
    EXPECT_EQ(a->m_attackFlags, 0u);
}

// AnyProjectile fits the pistol and the rifle but not the grenades. The slots are all tried and
// the last fit stays, hence slot 2 and not slot 1 or 3.
TEST_F(ActorWeaponsTest, CutSceneSwitchActivatesTheLastMatchAndClearsOnlyAMatch) {
    TestActor* a = Shooter();
    WeaponTestItem *pistol = Item(), *rifle = Item(), *grenades = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, pistol, ItemType_Pistol, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, rifle, ItemType_Rifle, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot3, grenades, ItemType_Grenade, ItemLocation_None);
    a->CutsceneEnableWeapon(ItemType_AnyProjectile, true, 0);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot2);
    a->CutsceneEnableWeapon(ItemType_Grenade, false, 0);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot2) << "the active weapon did not match";
    // Switching off the type that is active clears the slot, and the attachment manager no longer
    // reports it as active either.
    a->CutsceneEnableWeapon(ItemType_Rifle, false, 0);
    EXPECT_EQ(a->activeItem, ItemLocation_None);
    EXPECT_FALSE(a->pAttachments->IsActive(ItemLocation_Slot2));
}

}  // namespace
