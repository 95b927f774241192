/*
 * Carries an owner's items in eight slots and places, updates, fires and swaps them. Create
 * resolves the reference points, then sets up and adds each listed item; after that Update moves
 * the items to their slots' points each frame and drops the used-up ones. m_filledSlots mirrors
 * which slots hold an item, so a change of pItem has to be followed by Fill. Links join slots into
 * rings that fire together. One displaced slot can wait in m_tempSlot while a picked-up item
 * stands in for it.
 */
#include "game/Entities/AttachedItems/AttachmentManager.h"

#include <utility>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Script/Language/ScriptManager.h"
#include "platform/OS.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {
// Sets or clears the slot's bit from its item pointer: slot 3 is bit value 8. Call it after
// changing the pointer, not before.
void Fill(unsigned int* mask, int loc, const AttachmentManager::SlotData& s) {
    if (s.pItem) *mask |= 1u << loc;
    else *mask &= ~(1u << loc);
}
}  // namespace

AttachmentManager::AttachmentManager() {
    // A slot linked to itself is unlinked; GetLinkedItem reports it as ItemLocation_None.
    for (int i = 0; i < kSlots; i++) m_slot[i].link = (ItemLocation)i;
    m_tempSlot = m_slot[0];
}

AttachmentManager* AttachmentManager::Create(QVModel* model, const char* const* refPointNames, int count,
                                             ActorAttachment* attachments, GameEntity* owner) {
    AttachmentManager* m = QV_NEW AttachmentManager;
    if (!m) return nullptr;
    // Has to come before the items are added, because AddItem copies the slot's reference point
    // index into its override.
    m->Init(model, refPointNames);
    for (int i = 0; i < count; i++) {
        const ActorAttachment& a = attachments[i];
        const char* type = a.ModelName ? a.ModelName : "(none)";
        // The location must be a real slot, while the link may also be none. A refused entry is
        // skipped and the rest are still added.
        if (!InSlots(a.location) || !(a.link == ItemLocation_None || InSlots(a.link))) {
            OSReport("Attachments: item \"%s\" in slot %d linked to %d refused: slots are 0 to 7\n", type,
                     a.location, a.link);
            continue;
        }
        QVProp* prop = gQV && a.ModelName ? gQV->CreateProp(a.ModelName, nullptr, nullptr) : nullptr;
        if (!prop) continue;
        AttachedItem* item = dynamic_cast<AttachedItem*>(prop);
        if (!item) {
            OSReport("Attachments: \"%s\" is no attached item\n", type);
            continue;
        }
        // The owner is set before the item enters its slot, so a model-less item has its borrowed
        // model from the start.
        item->Setup(owner);
        // The item owns the compiled script and destroys it in Deinit.
        if (a.pOnFireScript) item->pOnFireScript = ScriptManager::Compile(a.pOnFireScript);
        m->AddItem((ItemLocation)a.location, item, (ItemType)a.animType, (ItemLocation)a.link);
    }
    return m;
}

void AttachmentManager::Init(QVModel* ownerModel, const char* const* refPointNames) {
    for (int i = 0; i < kSlots; i++) {
        // A non-null name array must have an entry for each of the kSlots slots; single entries
        // may be null and leave that slot's index as it was.
        const char* name = refPointNames ? refPointNames[i] : nullptr;
        if (name && ownerModel) m_slot[i].refPointIndex = QVModel_GetRefPointIndex(ownerModel, name);
        m_slot[i].overrideIndex = m_slot[i].refPointIndex;
    }
    m_pOwnerModel = ownerModel;
}

bool AttachmentManager::AddItem(ItemLocation loc, AttachedItem* item, ItemType type, ItemLocation link) {
    if (!InSlots(loc)) return true;
    SlotData& s = m_slot[loc];
    s.pItem = item;
    Fill(&m_filledSlots, loc, s);
    s.animType = type;
    s.bActive = false;
    s.bTempDisable = false;
    s.bEnabled = true;
    s.overrideIndex = s.refPointIndex;
    // Swapping links inserts the slot into the other's ring. Linking 1 to 0 gives 0 to 1 to 0;
    // linking 2 to 0 then gives 0 to 2 to 1 to 0. Swapping two slots already in the same ring
    // would split it instead.
    if (InSlots(link)) std::swap(s.link, m_slot[link].link);
    return true;
}

void AttachmentManager::RestoreTempSlot(ItemLocation loc) {
    // The item the picked-up one displaced comes back: one line naming both.
    if (AttachedItem* back = m_tempSlot.pItem) {
        GameEntity* owner = back->pOwner;
        // Logged before the slot is overwritten, while both items can still be named.
        OSReport("Attachments: %s back in slot %d of %s %d in place of %s\n", QVProp_TypeName(back), (int)loc,
                 QVProp_TypeName(owner), owner ? (int)owner->uniqueID : 0, QVProp_TypeName(m_slot[loc].pItem));
    }
    // The whole slot comes back, with its link, reference point and flags as they were when
    // stored. The store is then emptied so that the same item cannot be restored twice.
    m_slot[loc] = m_tempSlot;
    Fill(&m_filledSlots, loc, m_slot[loc]);
    m_tempSlot.pItem = nullptr;
    m_tempSlotOriginalLocation = ItemLocation_None;
}

// With a_bStoreItem set, an item of the slot's own is put aside and the slot emptied. Without it,
// removing a temporary item brings the stored one back into loc. A temporary item is never stored
// itself.
void AttachmentManager::RemoveItem(ItemLocation loc, bool a_bStoreItem) {
    if (!InSlots(loc)) return;
    SlotData& s = m_slot[loc];
    const bool temp = s.pItem && s.pItem->IsTemp();
    if (a_bStoreItem && !temp) {
        // There is room for one stored slot; storing again replaces the earlier one.
        m_tempSlot = s;
        m_tempSlotOriginalLocation = loc;
    }
    if (!a_bStoreItem && m_tempSlot.pItem && temp) {
        // Clearing the owner also makes a model-less item give up the borrowed model.
        s.pItem->Setup(nullptr);
        RestoreTempSlot(loc);
        return;
    }
    if (!s.pItem) return;
    if (temp) s.pItem->Setup(nullptr);
    s.pItem = nullptr;
    Fill(&m_filledSlots, loc, s);
}

void AttachmentManager::RemoveTemp() {
    for (int i = 0; i < kSlots; i++) {
        SlotData& s = m_slot[i];
        if (!s.pItem || s.refPointIndex == -1 || !s.pItem->IsTemp()) continue;
        // Disabled and detached while the slot still points to it; the pointer is replaced or
        // cleared below.
        s.pItem->Disable();
        s.pItem->Detach();
        // The stored item returns only to the slot it came from. Any other slot is emptied,
        // unlinked and set back to enabled and inactive.
        if (m_tempSlotOriginalLocation == i) {
            RestoreTempSlot((ItemLocation)i);
        } else {
            s.pItem = nullptr;
            Fill(&m_filledSlots, i, s);
            s.link = (ItemLocation)i;
            s.bActive = false;
            s.bTempDisable = false;
            s.bEnabled = true;
        }
    }
}

void AttachmentManager::SetActive(ItemLocation loc, bool active) {
    if (InSlots(loc) && m_slot[loc].pItem) m_slot[loc].bActive = active;
}

bool AttachmentManager::IsActive(ItemLocation loc) const {
    return InSlots(loc) && m_slot[loc].pItem && m_slot[loc].bActive;
}

bool AttachmentManager::IsEnabled(ItemLocation loc) const {
    // Two switches count: bEnabled lasts until Enable or Disable changes it, bTempDisable only
    // until the next ResetTempDisable. An empty slot can be enabled too.
    return InSlots(loc) && m_slot[loc].bEnabled && !m_slot[loc].bTempDisable;
}

ItemType AttachmentManager::GetAnimType(ItemLocation loc) const {
    return InSlots(loc) && m_slot[loc].pItem ? m_slot[loc].animType : ItemType_None;
}

ItemLocation AttachmentManager::GetLinkedItem(ItemLocation loc) const {
    if (!InSlots(loc) || m_slot[loc].link == loc) return ItemLocation_None;
    return m_slot[loc].link;
}

AttachedItem* AttachmentManager::GetNextItemType(ItemType mask, int* index) {
    // The search includes *index itself, so a caller stepping through the matches must add one
    // before the next call. On null, *index is unchanged.
    for (int i = *index < 0 ? 0 : *index; i < kSlots; i++)
        if (GetAnimType((ItemLocation)i) & mask) {
            *index = i;
            return m_slot[i].pItem;
        }
    return nullptr;
}

void AttachmentManager::Update() {
    for (int i = 0; i < kSlots; i++) {
        SlotData& s = m_slot[i];
        AttachedItem* item = s.pItem;
        if (!item) continue;
        // The override index, not the slot's own, decides the place, so an item can be shown at
        // another point for a while. An item without a point or in a disabled slot is not moved
        // but is still updated.
        if (s.overrideIndex != -1 && s.bEnabled && m_pOwnerModel) {
            Matrix m;
            QVModel_CalculateRefPointWorldMatrix(m_pOwnerModel, s.overrideIndex, &m);
            if (!item->m_bDisableTransform) item->SetWorldMatrix(m);
        }
        item->flags |= 4;  // the manager updates the item, not the scene
        // Runs after the placement, so the item sees this frame's matrix.
        item->Update();
        // A temporary item goes once it is disabled, empty and no longer uncharging. The item
        // restored in its place is first placed and updated on the next call.
        if (item->IsTemp() && !Entity_IsEnabledInWorkingChunk(item) && item->IsEmpty() && !item->IsUncharging())
            RemoveItem((ItemLocation)i, false);
        else if (item->IsPlaced())
            RemoveItem((ItemLocation)i, false);
    }
}

// Every slot's redirection and disabling last one frame. Slots whose
// reference point an event left unfound (-1) come back too.
void AttachmentManager::ResetTempDisable() {
    for (SlotData& s : m_slot) {
        // Slots switched off by Disable are passed over and keep their override until they are
        // enabled again.
        if (!s.pItem || !s.bEnabled) continue;
        s.overrideIndex = s.refPointIndex;
        s.bTempDisable = false;
    }
}

void AttachmentManager::Enable() {
    for (SlotData& s : m_slot) {
        if (!s.pItem || s.refPointIndex == -1) continue;
        const AttachedItemTemplateReflect* t = s.pItem->GetTemplateReflect();
        // An item whose template has bEnable off is disabled here, although its slot is marked
        // enabled like the others.
        if (t && t->bEnable) s.pItem->Enable();
        else s.pItem->Disable();
        s.bEnabled = true;
        s.bTempDisable = false;
    }
}

void AttachmentManager::Disable() {
    for (SlotData& s : m_slot) {
        if (!s.pItem || s.refPointIndex == -1) continue;
        s.pItem->Disable();
        s.bEnabled = false;
    }
}

void AttachmentManager::Reset() {
    for (SlotData& s : m_slot) {
        if (!s.pItem || s.refPointIndex == -1) continue;
        s.bTempDisable = false;
        s.pItem->Reset();
    }
}

void AttachmentManager::SetColour(const QVVector4& colour) {
    // HasModel keeps the colour off a borrowed model, which is the owner's own.
    for (SlotData& s : m_slot)
        if (s.pItem && s.refPointIndex != -1 && s.pItem->HasModel() && s.pItem->pModel)
            QVModel_SetColor(s.pItem->pModel, colour);
}

void AttachmentManager::ModifyWeaponDamage(float factor) {
    for (SlotData& s : m_slot)
        if (s.pItem) s.pItem->ModifyDamage(factor);
}

bool AttachmentManager::UnlimitedByCheat(AttachedItem* item, ItemType type) {
    // Only temporary items qualify, each weapon type through its own cheat bit.
    return item->IsTemp() && (((gb.m_cheatMask & 0x80) && (type & ItemType_Grenade)) ||
                              ((gb.m_cheatMask & 0x100) && (type & ItemType_Rocket)) ||
                              ((gb.m_cheatMask & 0x200) && (type & ItemType_MiniGun)));
}

void AttachmentManager::FireItem(AttachedItem* item, QVVector3* dir, GameEntity* target) {
    // Without a direction each item fires along its own facing, so the items of a ring may fire
    // different ways.
    const QVVector3 d = dir ? *dir : item->GetAttachmentFacing();
    item->Fire(d, target, nullptr, true);
}

void AttachmentManager::Fire(QVVector3* dir, GameEntity* target, ItemLocation loc) {
    if (!InSlots(loc)) return;
    SlotData& s = m_slot[loc];
    if (s.pItem && IsEnabled(loc)) {
        // Set again at each shot, so a change of the cheat mask takes effect with the next one.
        s.pItem->SetUnlimitedAmmo(UnlimitedByCheat(s.pItem, s.animType));
        FireItem(s.pItem, dir, target);
        GameEntity* owner = s.pItem->pOwner;
        Actor* actor = owner && owner->IsActor() ? static_cast<Actor*>(owner) : nullptr;
        PlayerProgressData* progress =
            actor && actor->pPlayerInfo ? actor->pPlayerInfo->GetPlayerProgressData() : nullptr;
        if (progress) {
            // The first matching type picks the counter, and other types are not counted. Only the
            // slot named in the call counts, not the rest of its ring.
            const int index = (s.animType & ItemType_Grenade) ? 2
                              : (s.animType & ItemType_Rocket) ? 3
                              : (s.animType & ItemType_MiniGun) ? 4
                                                                 : -1;
            if (index >= 0) progress->m_weaponFiredCount[index]++;
        }
    }
    // The rest of the ring fires with it and is refilled at once. The walk
    // is bounded: a ring restored into another slot need not lead back here.
    ItemLocation l = GetLinkedItem(loc);
    // From slot 0 in the ring 0 to 2 to 1 to 0, this fires 2 and then 1. It runs even if the first
    // slot was empty or disabled. A disabled slot is skipped, but an empty one ends the walk.
    for (int steps = 0; l != ItemLocation_None && l != loc && steps < kSlots; steps++, l = GetLinkedItem(l)) {
        AttachedItem* item = m_slot[l].pItem;
        if (!item) break;
        if (!IsEnabled(l)) continue;
        FireItem(item, dir, target);
        item->Refill();
    }
}

void AttachmentManager::FireAtTargetPos(QVVector3* pos) {
    for (SlotData& s : m_slot) {
        AttachedItem* item = s.pItem;
        if (!item || !s.bActive || !s.bEnabled) continue;
        // Aimed from each item's own fire position, so several items converge on pos. The vector
        // is not normalised and its length is the distance.
        const QVVector3 d = pos ? *pos - item->GetFirePos() : item->GetAttachmentFacing();
        // Unlimited ammo covers just this shot and is off afterwards, whatever it was before.
        item->SetUnlimitedAmmo(true);
        item->Fire(d, nullptr, nullptr, true);
        item->SetUnlimitedAmmo(false);
    }
}

void AttachmentManager::ToggleItemStatus(ItemLocation loc) {
    if (!InSlots(loc) || !m_slot[loc].pItem) return;
    AttachedItem* item = m_slot[loc].pItem;
    // Goes by the item's own state and leaves the slot's flags alone, so IsEnabled does not change
    // with it.
    if (Entity_IsEnabledInWorkingChunk(item)) item->Disable();
    else item->Enable();
}
