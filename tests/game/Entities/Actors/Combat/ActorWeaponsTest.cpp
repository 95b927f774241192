// The actor's weapon handling: the active slot, the frame's fire request and
// the firing of the active weapon with its ring, and the cut-scene switch.
#include <gtest/gtest.h>

#include "game/Entities/Actors/ActorPlayersFixture.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/Mine.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Core/EntityQueries.h"
#include "support/game/TestActor.h"

namespace {

// Each section is a type that tests ask for by name. Shooter and Manual differ only in bAutoFire,
// and the items differ in attachedType, which decides whether a slot counts as a gun, a blade, a
// shield or a mine.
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
[Sword]
attachedType = "AIT_MeleeWeapon"
bHasModel = 0
[Layer]
attachedType = "AIT_Mine"
bHasModel = 0
[Placed]
)";

// A weapon that counts its shots, refills and the switches it is given; ready while `ready`.
class WeaponTestItem : public AttachedItem {
public:
    // Each count goes up once per call, so a test can tell one call from two. The ten rounds last
    // for every test; one that needs an empty weapon sets rounds to 0 itself.
    int shots = 0, refills = 0, rounds = 10, bladeOn = 0, bladeOff = 0, reloads = 0;
    bool ready = true;
    GameEntity* ignore = nullptr;
    void SetIgnoreProp(GameEntity* e) override { ignore = e; }
    void TurnBladeOn() override { bladeOn++; }
    void TurnBladeOff() override { bladeOff++; }
    void Reload(bool) override { reloads++; }
    bool IsEmpty() override { return rounds <= 0; }
    // A shot succeeds whatever the aim, the target or the rounds left, so the counts show the
    // actor's decision to fire and not the weapon's.
    bool Fire(const QVVector3&, GameEntity*, GameEntity*, bool) override {
        shots++;
        rounds--;
        return true;
    }
    void Refill() override { refills++; }
    bool IsReady() override { return ready; }
    int GetNumRounds() override { return rounds; }
};

// Types are loaded once per test from the text above, and the helpers build actors and items from
// them. An item belongs to no actor until a test adds it to a slot.
class ActorWeaponsTest : public ActorPlayersFixture {
protected:
    void SetUp() override { SetUpWith(kWeaponTypes); }
    TestActor* Shooter(const char* type = "Shooter") {
        TestActor* a = Entity<TestActor>(Descriptor<ActorDescriptor, TestActor>(type), "Placed");
        actors.push_back(a);
        // Every test goes on to add items through pAttachments, so its absence is reported here,
        // where the actor is made.
        EXPECT_NE(a->pAttachments, nullptr);
        return a;
    }
    WeaponTestItem* Item(const char* type = "Gun") {
        return Entity<WeaponTestItem>(Descriptor<AttachedItemDescriptor, WeaponTestItem>(type));
    }
    // One frame of a firing state: the request, then the weapon pass.
    static void Frame(Actor* a, bool skipButton = true, bool autoFire = false, bool fireNow = false) {
        // Two overloads with different jobs: the one with arguments records what the frame asks
        // for, and the one without fires on it. In the other order a shot would come a frame late.
        a->UpdateWeapons(skipButton, false, autoFire, fireNow);
        a->UpdateWeapons();
    }
};

TEST_F(ActorWeaponsTest, OnlyAWeaponBecomesActive) {
    TestActor* a = Shooter();
    WeaponTestItem *gun = Item(), *shield = Item("Shield");
    a->pAttachments->AddItem(ItemLocation_Slot1, gun, ItemType_Blaster, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, shield, ItemType_None, ItemLocation_None);
    EXPECT_TRUE(a->ActivateWeapon(ItemLocation_Slot1));
    EXPECT_EQ(a->GetActiveItem(), gun);
    // A refused slot leaves the previous choice alone, both for the shield and for the empty slot
    // further down.
    EXPECT_FALSE(a->ActivateWeapon(ItemLocation_Slot2)) << "a shield";
    EXPECT_EQ(a->activeItem, ItemLocation_Slot1);
    EXPECT_EQ(a->GetShield(), shield);
    EXPECT_FALSE(a->ActivateWeapon(ItemLocation_Slot3)) << "empty";
    EXPECT_EQ(a->activeItem, ItemLocation_Slot1);
    // This also returns false, but unlike the refusals above it drops the active slot to None.
    EXPECT_FALSE(a->ActivateWeapon(8));
    EXPECT_EQ(a->activeItem, ItemLocation_None);
    EXPECT_EQ(a->GetActiveItem(), nullptr);
}

// The grenade type makes the slot a secondary one. Both runs give the same request and differ only
// in the boss flag, so a shot in the second shows that the flag alone lets the weapon pass fire
// it.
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
    // The last argument links slot 2 to slot 1, which puts both guns in one ring; the ring fires
    // as one when slot 1 is active.
    a->pAttachments->AddItem(ItemLocation_Slot2, linked, ItemType_Blaster, ItemLocation_Slot1);
    a->ActivateWeapon(ItemLocation_Slot1);
    linked->ready = false;  // its own readiness does not count
    Frame(a);
    EXPECT_EQ(main->shots, 1);
    EXPECT_EQ(linked->shots, 1);
    // The linked gun is refilled after its shot, so its own rounds do not limit the ring.
    EXPECT_EQ(linked->refills, 1);
    main->ready = false;
    linked->ready = true;
    Frame(a);
    // The total is still 1 + 1 from the first frame: a ready linked gun does not fire on its own.
    EXPECT_EQ(main->shots + linked->shots, 2) << "the active gun is not ready";
    main->ready = true;
    // The active gun is ready again, but a request lasts for its own frame only, so the pass alone
    // adds no shot to the one from the first frame.
    a->UpdateWeapons();  // no request this frame
    EXPECT_EQ(main->shots, 1);
}

TEST_F(ActorWeaponsTest, AnActorWithoutAutoFireFiresOnlyWhenAStateSaysSo) {
    TestActor* a = Shooter("Manual");
    WeaponTestItem* gun = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, gun, ItemType_Blaster, ItemLocation_None);
    a->ActivateWeapon(ItemLocation_Slot1);
    // The default request would fire a Shooter's gun; with bAutoFire off in the type it fires
    // nothing.
    Frame(a);
    EXPECT_EQ(gun->shots, 0);
    // Here the state itself asks for automatic fire, which overrides the type's setting for this
    // frame.
    Frame(a, true, true);
    EXPECT_EQ(gun->shots, 1);
    Frame(a, false, false, true);
    EXPECT_EQ(gun->shots, 2) << "fire now";
    // The weapon pass has used up the request and leaves no attack flags behind for the next
    // frame.
    EXPECT_EQ(a->m_attackFlags, 0u);
}

TEST_F(ActorWeaponsTest, CutSceneSwitchActivatesTheLastMatchAndClearsOnlyAMatch) {
    TestActor* a = Shooter();
    WeaponTestItem *pistol = Item(), *rifle = Item(), *grenades = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, pistol, ItemType_Pistol, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, rifle, ItemType_Rifle, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot3, grenades, ItemType_Grenade, ItemLocation_None);
    // The mask takes in the pistol and the rifle but not the grenades. Each match is activated in
    // turn, so the later slot, 2, is the one that remains.
    a->CutsceneEnableWeapon(ItemType_AnyProjectile, true, 0);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot2);
    a->CutsceneEnableWeapon(ItemType_Grenade, false, 0);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot2) << "the active weapon did not match";
    // The active rifle matches, so the actor's active slot and the slot's own active mark are both
    // cleared.
    a->CutsceneEnableWeapon(ItemType_Rifle, false, 0);
    EXPECT_EQ(a->activeItem, ItemLocation_None);
    EXPECT_FALSE(a->pAttachments->IsActive(ItemLocation_Slot2));
}

TEST_F(ActorWeaponsTest, ChoosingTheActiveSlotByClassTakesTheFirstEnabledMatch) {
    TestActor* a = Shooter();
    WeaponTestItem *sword = Item("Sword"), *pistol = Item(), *rifle = Item(), *thrower = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, sword, ItemType_Blade, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, pistol, ItemType_Pistol, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot3, rifle, ItemType_Rifle, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot4, thrower, ItemType_Grenade, ItemLocation_None);
    a->pAttachments->m_slot[ItemLocation_Slot2].bEnabled = false;
    // The same name takes either an item class or a slot. By class the search runs from the first
    // slot and skips disabled ones, so slot 2 is passed over and slot 3 taken.
    a->SetPrimaryWeapon(ItemType_AnyProjectile);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot3) << "the pistol's slot is disabled";
    EXPECT_EQ(a->GetActiveItemType(), ItemType_Rifle);
    a->SetMeleeWeapon(ItemType_AnyMelee);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot1);
    a->SetSecondaryWeapon(ItemType_AnySecondary);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot4);
    // Three refusals in a row leave slot 4 active: a grenade is no primary type, slot 1 holds a
    // blade, and slot 2 is disabled. The call for slot 3 then shows that an enabled gun is
    // accepted.
    a->SetPrimaryWeapon(ItemType_Grenade);  // not of the primary class
    a->SetPrimaryWeapon(ItemLocation_Slot1);
    a->SetPrimaryWeapon(ItemLocation_Slot2);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot4);
    a->SetPrimaryWeapon(ItemLocation_Slot3);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot3);
    a->SetSecondaryWeapon(ItemLocation_Slot4);
    EXPECT_EQ(a->activeItem, ItemLocation_Slot4);
    // Melee types count as primary; an empty slot is neither.
    const std::pair<ItemLocation, bool> primary[] = {{ItemLocation_Slot1, true}, {ItemLocation_Slot2, true},
                                                     {ItemLocation_Slot4, false}, {ItemLocation_Slot5, false},
                                                     {ItemLocation_None, false}};
    // This asks only about the type in the slot, so slot 2 counts as primary although it is
    // disabled.
    for (const auto& [slot, expected] : primary) EXPECT_EQ(a->IsItemPrimary(slot), expected) << slot;
    EXPECT_EQ(a->GetItem(ItemLocation_Slot3), rifle);
    EXPECT_EQ(a->GetItemType(ItemLocation_None), ItemType_None);
}

// The kind comes from the item and not from the exact type in its slot: the gun in slot 2 was
// added as a pistol, yet it answers to a rifle, and it fails when a blade is asked for.
TEST_F(ActorWeaponsTest, WeaponInPlayerSlotMatchesTheItemsKindWithTheAskedClass) {
    TestActor* a = Shooter();
    WeaponTestItem *sword = Item("Sword"), *gun = Item(), *shield = Item("Shield");
    a->pAttachments->AddItem(ItemLocation_Slot1, sword, ItemType_Blade, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, gun, ItemType_Pistol, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot3, shield, ItemType_None, ItemLocation_None);
    struct Case {
        ItemLocation slot;
        ItemType asked;
        bool expected;
    } const cases[] = {
        {ItemLocation_Slot1, ItemType_Blade, true},   {ItemLocation_Slot1, ItemType_Pistol, false},
        {ItemLocation_Slot2, ItemType_Rifle, true},   {ItemLocation_Slot2, ItemType_Blade, false},
        {ItemLocation_Slot3, ItemType_Blade, false},  {ItemLocation_Slot4, ItemType_Blade, false},
        {ItemLocation_None, ItemType_Blade, false},
    };
    for (const Case& c : cases) {
        // It starts as the opposite of what is expected, so the check proves that the method
        // writes it in each case, even for a mismatch, an empty slot or no slot.
        bool enabled = false;
        EXPECT_EQ(a->WeaponInPlayerSlot(c.slot, c.asked, enabled), c.expected) << c.slot << " " << c.asked;
        EXPECT_TRUE(enabled);
    }
    sword->Disable();
    bool enabled = true;
    // A disabled item still matches; only the second answer changes, so a caller has to look at
    // both.
    EXPECT_TRUE(a->WeaponInPlayerSlot(ItemLocation_Slot1, ItemType_Blade, enabled));
    EXPECT_EQ(enabled, Entity_IsEnabledInWorkingChunk(sword));
    EXPECT_FALSE(enabled);
}

TEST_F(ActorWeaponsTest, IgnoreSwitchesFollowTheActiveRingUpToAnEmptySlot) {
    TestActor* a = Shooter();
    WeaponTestItem *main = Item(), *second = Item(), *third = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, main, ItemType_Blaster, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, second, ItemType_Blaster, ItemLocation_Slot1);
    // Slots 2 and 3 are both linked to slot 1, and the later one goes in directly behind it, which
    // gives the order used at the end of the test.
    a->pAttachments->AddItem(ItemLocation_Slot3, third, ItemType_Blaster, ItemLocation_Slot1);
    // With no active slot there is no ring to start from, so the call changes nothing.
    a->SetWeaponIgnore(a);
    EXPECT_EQ(main->ignore, nullptr) << "no active weapon";
    a->ActivateWeapon(ItemLocation_Slot1);
    a->SetWeaponIgnore(a);
    a->SetWeaponIgnoreTeams(true);
    for (WeaponTestItem* w : {main, second, third}) {
        EXPECT_EQ(w->ignore, a);
        EXPECT_TRUE(w->m_bIgnoreDifficultyLevel);
    }
    // The ring runs 1 -> 3 -> 2: with slot 3 emptied, slot 2 is not reached.
    a->pAttachments->RemoveItem(ItemLocation_Slot3, false);
    // The walk clears slot 1 and stops at the empty slot 3, so slot 2 keeps the actor set earlier.
    a->SetWeaponIgnore(nullptr);
    EXPECT_EQ(main->ignore, nullptr);
    EXPECT_EQ(second->ignore, a);
}

TEST_F(ActorWeaponsTest, BladeShieldAndReloadSwitchesReachTheirSlotsOnly) {
    TestActor* a = Shooter();
    WeaponTestItem *blade = Item("Sword"), *other = Item("Sword"), *gun = Item();
    a->pAttachments->AddItem(ItemLocation_Slot1, blade, ItemType_Blade, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot2, other, ItemType_VenaHossBlade, ItemLocation_None);
    a->pAttachments->AddItem(ItemLocation_Slot3, gun, ItemType_Pistol, ItemLocation_None);
    a->TurnBladeOn();
    a->TurnBladeOff(false);
    EXPECT_EQ(blade->bladeOn, 1);
    EXPECT_EQ(blade->bladeOff, 1);
    EXPECT_EQ(other->bladeOn + other->bladeOff, 0) << "only the plain blade type";
    // With true the item itself is disabled and its blade is not turned off, which is why the
    // count stays at 1.
    a->TurnBladeOff(true);
    EXPECT_FALSE(Entity_IsEnabledInWorkingChunk(blade));
    EXPECT_EQ(blade->bladeOff, 1);
    // The first slot of both masks is switched.
    a->ToggleWeaponActive(ItemType_AnyMelee, ItemType_Blade);
    EXPECT_TRUE(Entity_IsEnabledInWorkingChunk(blade));
    EXPECT_TRUE(Entity_IsEnabledInWorkingChunk(other));
    gun->rounds = 0;
    EXPECT_TRUE(a->NeedToReload(ItemLocation_Slot3));
    EXPECT_FALSE(a->NeedToReload(ItemLocation_Slot1));
    // Having no slot is a valid question and gives a plain no, as the blade with rounds left does.
    EXPECT_FALSE(a->NeedToReload(ItemLocation_None));
    a->Reload(ItemLocation_Slot3, true);
    // Slot 5 is empty, so this request reaches nothing and the gun's count stays at 1.
    a->Reload(ItemLocation_Slot5, true);
    EXPECT_EQ(gun->reloads, 1);
    AutoBlockAbility block(a);
    a->pAutoBlockAbility = &block;
    a->ActivateAutoBlock(false);
    EXPECT_FALSE(block.m_bEnabled);
    // The ability is a local while the actor lives on in the fixture, so the pointer is cleared
    // before the ability goes out of scope.
    a->pAutoBlockAbility = nullptr;
}

// Two conditions are tried one at a time: the mine must not be laid, and its slot must have a
// secondary type. An actor with no items at all has no secondary.
TEST_F(ActorWeaponsTest, ASecondaryIsUsableWhileItsMineIsNotLaid) {
    TestActor* a = Shooter();
    EXPECT_FALSE(a->HasASecondary());
    Mine* mine = Entity<Mine>(Descriptor<AttachedItemDescriptor, Mine>("Layer"));
    a->pAttachments->AddItem(ItemLocation_Slot1, mine, ItemType_Mine, ItemLocation_None);
    mine->m_state = 3;
    EXPECT_FALSE(a->HasASecondary()) << "laid and armed";
    mine->m_state = 0;
    EXPECT_TRUE(a->HasASecondary());
    // Only the slot's type changes; the mine is still there in state 0, so the answer follows the
    // slot and not the item.
    a->pAttachments->m_slot[ItemLocation_Slot1].animType = ItemType_Blade;
    EXPECT_FALSE(a->HasASecondary()) << "not in a secondary slot";
}

}  // namespace
