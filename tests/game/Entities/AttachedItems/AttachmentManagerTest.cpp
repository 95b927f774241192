// The attachment manager: rings of linked slots and how they fire, the spare
// slot of a picked-up weapon, the per-frame pass and its one-frame overrides,
// and the slots that follow the owner's enabling.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/EntityFixture.h"

namespace {

// An item that counts what the manager asks of it.
class CountingItem : public AttachedItem {
public:
    // The tests set the flags and read the counters; the manager sees the flags through the
    // overrides below, so an item can pass for picked up or spent without real ammunition.
    int fired = 0, refills = 0, updates = 0, disables = 0;
    bool temp = false, empty = false, unlimited = false, unlimitedWhileFiring = false;
    QVVector3 lastDir;
    bool Fire(const QVVector3& dir, GameEntity*, GameEntity*, bool) override {
        fired++;
        lastDir = dir;
        // Copied at the moment of the shot: the manager switches unlimited ammunition off again
        // afterwards, so the final value alone would not show that it had been on.
        unlimitedWhileFiring = unlimited;
        return true;
    }
    void Refill() override { refills++; }
    void Update() override { updates++; }
    void Disable() override {
        disables++;
        AttachedItem::Disable();
    }
    bool IsTemp() override { return temp; }
    bool IsEmpty() override { return empty; }
    void SetUnlimitedAmmo(bool on) override { unlimited = on; }
    // A fixed facing along -z, unlike the (1, 0, 0) passed in the ring test, shows which of the
    // two a shot used.
    QVVector3 GetAttachmentFacing() override { return QVVector3(0, 0, -1); }
};

class AttachmentManagerTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load("[Item]\nbHasModel = 0\n");
    }
    CountingItem* Item() {
        return Entity<CountingItem>(Descriptor<AttachedItemDescriptor, CountingItem>("Item"));
    }
    AttachmentManager m;
};

TEST_F(AttachmentManagerTest, LinkedSlotsFormRingsThatFireTogether) {
    CountingItem *a = Item(), *b = Item(), *c = Item();
    m.AddItem(ItemLocation_Slot1, a, ItemType_Blaster, ItemLocation_None);
    m.AddItem(ItemLocation_Slot2, b, ItemType_Blaster, ItemLocation_Slot1);
    EXPECT_EQ(m.GetLinkedItem(ItemLocation_Slot1), ItemLocation_Slot2);
    EXPECT_EQ(m.GetLinkedItem(ItemLocation_Slot2), ItemLocation_Slot1);
    // A linked item goes in right behind the slot it names. Slot1 and Slot2 pointed at each other;
    // adding Slot3 with a link to Slot1 makes the ring 1, 3, 2 and back to 1.
    m.AddItem(ItemLocation_Slot3, c, ItemType_Blaster, ItemLocation_Slot1);
    EXPECT_EQ(m.GetLinkedItem(ItemLocation_Slot1), ItemLocation_Slot3);
    EXPECT_EQ(m.GetLinkedItem(ItemLocation_Slot3), ItemLocation_Slot2);
    EXPECT_EQ(m.GetLinkedItem(ItemLocation_Slot2), ItemLocation_Slot1);
    EXPECT_EQ(m.GetLinkedItem(ItemLocation_Slot4), ItemLocation_None) << "a slot alone";

    QVVector3 dir(1, 0, 0);
    m.Fire(&dir, nullptr, ItemLocation_Slot1);
    EXPECT_EQ(a->fired + b->fired + c->fired, 3);
    EXPECT_EQ(a->refills, 0) << "the fired slot is not refilled";
    EXPECT_EQ(b->refills + c->refills, 2);
    EXPECT_EQ(c->lastDir.x, 1.0f);

    // A member disabled for the frame is passed over; an empty one ends the walk.
    m.m_slot[ItemLocation_Slot3].bTempDisable = true;
    // The ring is still 1, 3, 2: Slot1 fires its second shot, Slot3 stays at one, and Slot2 behind
    // it still fires.
    m.Fire(nullptr, nullptr, ItemLocation_Slot1);
    EXPECT_EQ(a->fired, 2);
    EXPECT_EQ(c->fired, 1);
    EXPECT_EQ(b->fired, 2);
    EXPECT_EQ(b->lastDir.z, -1.0f) << "its own facing without a direction";
    // With the flag cleared, the missing item is what stops the walk at Slot3. Slot1 still leads
    // to the emptied slot, so Slot2 behind it is not reached.
    m.m_slot[ItemLocation_Slot3].bTempDisable = false;
    m.RemoveItem(ItemLocation_Slot3, false);
    m.Fire(nullptr, nullptr, ItemLocation_Slot1);
    EXPECT_EQ(a->fired, 3);
    EXPECT_EQ(b->fired, 2) << "the walk ends at the empty slot";
}

TEST_F(AttachmentManagerTest, APickedUpWeaponGivesTheSlotBackWhenItRunsDry) {
    CountingItem *own = Item(), *picked = Item();
    m.AddItem(ItemLocation_Slot2, own, ItemType_Grenade, ItemLocation_None);
    m.SetActive(ItemLocation_Slot2, true);
    picked->temp = true;
    // The owner must not be null, or the later check for a cleared pOwner would pass without a
    // release.
    picked->Setup(own);  // any owner
    // Passing true sets the slot's content aside in m_tempSlot instead of dropping it, which has
    // to happen before the picked-up item takes the slot.
    m.RemoveItem(ItemLocation_Slot2, true);
    m.AddItem(ItemLocation_Slot2, picked, ItemType_Rocket, ItemLocation_None);
    EXPECT_EQ(m.m_tempSlotOriginalLocation, ItemLocation_Slot2);
    EXPECT_EQ(m.GetAnimType(ItemLocation_Slot2), ItemType_Rocket);

    m.Update();
    EXPECT_EQ(m.m_slot[ItemLocation_Slot2].pItem, picked) << "still loaded";
    // Its last shot fired, the weapon disables itself.
    picked->empty = true;
    picked->Disable();
    // This pass finds the picked-up weapon spent and brings back the saved item together with its
    // animation type and active state.
    m.Update();
    EXPECT_EQ(m.m_slot[ItemLocation_Slot2].pItem, own);
    EXPECT_EQ(m.GetAnimType(ItemLocation_Slot2), ItemType_Grenade);
    EXPECT_TRUE(m.IsActive(ItemLocation_Slot2));
    EXPECT_EQ(picked->pOwner, nullptr) << "released";
    EXPECT_EQ(m.m_tempSlotOriginalLocation, ItemLocation_None);
    EXPECT_EQ(m.m_tempSlot.pItem, nullptr);
    // One update from each pass: the frame that gives the slot back still updates the outgoing
    // weapon.
    EXPECT_EQ(picked->updates, 2);
}

// The record of slots in use follows every way an item goes in or out.
TEST_F(AttachmentManagerTest, TheSlotsInUseFollowItemsInAndOut) {
    // The bit number in m_filledSlots is the location itself.
    auto bit = [](ItemLocation l) { return 1u << l; };
    CountingItem *own = Item(), *picked = Item(), *other = Item();
    EXPECT_EQ(m.m_filledSlots, 0u);
    m.AddItem(ItemLocation_Slot2, own, ItemType_Grenade, ItemLocation_None);
    m.AddItem(ItemLocation_Slot5, other, ItemType_Blaster, ItemLocation_None);
    EXPECT_EQ(m.m_filledSlots, bit(ItemLocation_Slot2) | bit(ItemLocation_Slot5));
    m.AddItem(ItemLocation_Slot5, nullptr, ItemType_None, ItemLocation_None);
    EXPECT_EQ(m.m_filledSlots, bit(ItemLocation_Slot2)) << "an empty item empties the slot";

    // A picked-up weapon stands in the slot, then gives it back when spent.
    picked->temp = true;
    picked->Setup(own);
    // A weapon set aside does not count as filled, so the mask is 0 until the picked-up one goes
    // in.
    m.RemoveItem(ItemLocation_Slot2, true);
    EXPECT_EQ(m.m_filledSlots, 0u);
    m.AddItem(ItemLocation_Slot2, picked, ItemType_Rocket, ItemLocation_None);
    EXPECT_EQ(m.m_filledSlots, bit(ItemLocation_Slot2));
    // The same call has two results. While a slot is saved, removing the picked-up item restores
    // the saved one and the bit is set; with nothing saved, the second call empties the slot.
    m.RemoveItem(ItemLocation_Slot2, false);
    EXPECT_EQ(m.m_slot[ItemLocation_Slot2].pItem, own);
    EXPECT_EQ(m.m_filledSlots, bit(ItemLocation_Slot2)) << "the saved slot came back";
    m.RemoveItem(ItemLocation_Slot2, false);
    EXPECT_EQ(m.m_filledSlots, 0u);
}

TEST_F(AttachmentManagerTest, SlotsWithoutAReferencePointAreUpdatedButNotEnabledOrDisabled) {
    CountingItem *held = Item(), *loose = Item();
    // 0 is a valid reference point and must be told apart from having none. Slot3 keeps its
    // default and stands for the slot without one.
    m.m_slot[ItemLocation_Slot1].refPointIndex = 0;
    m.AddItem(ItemLocation_Slot1, held, ItemType_Blade, ItemLocation_None);
    m.AddItem(ItemLocation_Slot3, loose, ItemType_Blaster, ItemLocation_None);
    m.Disable();
    EXPECT_EQ(held->disables, 1);
    EXPECT_FALSE(m.IsEnabled(ItemLocation_Slot1));
    EXPECT_EQ(loose->disables, 0);
    EXPECT_TRUE(m.IsEnabled(ItemLocation_Slot3));
    m.Enable();
    EXPECT_TRUE(m.IsEnabled(ItemLocation_Slot1));
    m.Update();
    EXPECT_EQ(loose->updates, 1);
    EXPECT_EQ(held->updates, 1);
}

TEST_F(AttachmentManagerTest, AnEventsRedirectionAndDisablingLastOneFrame) {
    CountingItem* a = Item();
    m.m_slot[ItemLocation_Slot1].refPointIndex = 3;
    m.AddItem(ItemLocation_Slot1, a, ItemType_Blaster, ItemLocation_None);
    // Both redirections must fall back to the slot's own point, 3; the -1 case catches a reset
    // that would leave negative overrides alone.
    for (int redirect : {5, -1}) {  // -1: the event's reference point was not found
        SCOPED_TRACE(redirect);
        m.m_slot[ItemLocation_Slot1].overrideIndex = redirect;
        m.m_slot[ItemLocation_Slot1].bTempDisable = true;
        EXPECT_FALSE(m.IsEnabled(ItemLocation_Slot1));
        m.ResetTempDisable();
        EXPECT_EQ(m.m_slot[ItemLocation_Slot1].overrideIndex, 3);
        EXPECT_TRUE(m.IsEnabled(ItemLocation_Slot1));
    }
}

TEST_F(AttachmentManagerTest, FindingItemsByTypeAndScriptedFire) {
    CountingItem *gun = Item(), *grenades = Item(), *linked = Item();
    m.AddItem(ItemLocation_Slot1, gun, ItemType_Blaster, ItemLocation_None);
    m.AddItem(ItemLocation_Slot3, grenades, ItemType_Grenade, ItemLocation_None);
    m.AddItem(ItemLocation_Slot4, linked, ItemType_Blaster, ItemLocation_Slot1);
    // The index is input and result: the search begins there and leaves the found position in it,
    // here 2 for the grenades in Slot3.
    int index = 0;
    EXPECT_EQ(m.GetNextItemType(ItemType_AnySecondary, &index), grenades);
    EXPECT_EQ(index, 2);
    // The search does not wrap round, so starting behind the grenades finds nothing.
    index = 3;
    EXPECT_EQ(m.GetNextItemType(ItemType_AnySecondary, &index), nullptr);
    EXPECT_EQ(index, 3) << "left as it was";
    EXPECT_EQ(m.GetNextItemType(ItemType_AnyMelee, &index), nullptr);

    m.SetActive(ItemLocation_Slot1, true);
    // Without a target position the gun fires along its own facing. Slot4 is linked to Slot1 but
    // is not pulled along, unlike with Fire.
    m.FireAtTargetPos(nullptr);
    EXPECT_EQ(gun->fired, 1);
    EXPECT_EQ(gun->lastDir.z, -1.0f);
    EXPECT_TRUE(gun->unlimitedWhileFiring);
    EXPECT_FALSE(gun->unlimited);
    EXPECT_EQ(linked->fired + grenades->fired, 0) << "neither linked nor inactive items fire";
}

TEST_F(AttachmentManagerTest, ARecordOutsideTheEightSlotsIsRefusedByName) {
    ActorAttachment records[2];
    records[0].ModelName = "Cannon";
    // Slots are numbered from 0 to 7, so 8 is the first location too high. The second record has a
    // good location and is refused for its link.
    records[0].location = 8;
    records[1].ModelName = "Pistol";
    records[1].location = ItemLocation_Slot1;
    records[1].link = -3;
    // The capture has to start before Create, which prints the refusals, and end before the
    // ASSERT, whose early return would leave it running.
    testing::internal::CaptureStdout();
    AttachmentManager* made = AttachmentManager::Create(nullptr, nullptr, 2, records, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(out.find("\"Cannon\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"Pistol\""), std::string::npos) << out;
    for (const AttachmentManager::SlotData& s : made->m_slot) EXPECT_EQ(s.pItem, nullptr);
    // Create hands the manager to its caller; refused records leave slots empty but do not make it
    // return null.
    delete made;
}

}  // namespace
