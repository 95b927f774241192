// The actor's operations on the items in its slots: which slot holds the
// active weapon, and the once-a-frame firing of it and of the weapons
// linked to it, which the firing states request frame by frame.
#include <cstdio>

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Script/Language/ScriptManager.h"
#include "game/UI/Hud/PZHud.h"

namespace {

bool InSlots(int loc) { return loc >= 0 && loc < AttachmentManager::kSlots; }

}  // namespace

// Makes the weapon at location the active one. A location outside the slots only resets
// activeItem, while an empty slot or a shield fails and keeps the current weapon.
bool Actor::ActivateWeapon(int location) {
    if (!pAttachments || !InSlots(location)) {
        activeItem = ItemLocation_None;
        return false;
    }
    AttachedItem* item = pAttachments->m_slot[location].pItem;
    if (!item || !(item->GetAttachedType() & AIT_WeaponMask)) return false;  // a shield is never the weapon
    activeItem = ItemLocation_None;
    // Every other active slot is switched off first, so one slot at most is left active by this
    // loop and the call after it.
    for (int i = 0; i < AttachmentManager::kSlots; i++)
        if (i != location && pAttachments->IsActive((ItemLocation)i)) pAttachments->SetActive((ItemLocation)i, false);
    pAttachments->SetActive((ItemLocation)location, true);
    activeItem = (ItemLocation)location;
    const ActorDescriptor* d = Descriptor();
    // The animation set follows the item's type; -1 stands for no descriptor.
    activeItemAnimSet = d ? d->GetAnimSet(pAttachments->GetAnimType(activeItem)) : -1;
    m_NetActiveItem = activeItem;
    return true;
}

AttachedItem* Actor::GetActiveItem() {
    return pAttachments && InSlots(activeItem) ? pAttachments->m_slot[activeItem].pItem : nullptr;
}

AttachedItem* Actor::GetShield() {
    if (!pAttachments) return nullptr;
    for (const AttachmentManager::SlotData& s : pAttachments->m_slot)
        if (s.pItem && (s.pItem->GetAttachedType() & AIT_Shield)) return s.pItem;
    return nullptr;
}

// Switches the items whose type matches the mask. When enabling, each match is activated in turn
// and replaces the one before, so weapons in slots 1 and 3 leave slot 3 active. When disabling, a
// match that is not active is left as it is.
void Actor::CutsceneEnableWeapon(int itemMask, bool enable, int) {
    if (!pAttachments) return;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        const ItemLocation loc = (ItemLocation)i;
        AttachedItem* item = pAttachments->m_slot[i].pItem;
        if (!item || !(pAttachments->GetAnimType(loc) & itemMask)) continue;
        if (enable) {
            item->Enable();
            ActivateWeapon(i);
        } else if (pAttachments->IsActive(loc)) {
            pAttachments->SetActive(loc, false);
            item->Disable();
            activeItem = ItemLocation_None;
        }
    }
}

void Actor::ModifyWeaponDamage(float factor) {
    if (pAttachments && !IsPlayerBrainActive()) pAttachments->ModifyWeaponDamage(factor);
}

// Only records a request in m_attackFlags; the overload without parameters acts on it and clears
// it. Bit 0x1 asks for fire, 0x2 waives the held button and 0x10 fires by itself.
void Actor::UpdateWeapons(bool bSkipBrainTypeCheck, bool, bool bAutoFire, bool bFireNow) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if ((t && t->bAutoFire) || bAutoFire) m_attackFlags |= 0x1;
    if (bSkipBrainTypeCheck) m_attackFlags |= 0x2;
    // Assigned rather than added, because 0x10 needs no other bit.
    if (bFireNow) m_attackFlags = 0x10;
}

// Fires one slot without testing whether the item is enabled or ready; UpdateWeapons tests that
// before calling.
void Actor::FireWeapon(ItemLocation location, GameEntity* pTarget, GameEntity* a_pOverride) {
    if (!pAttachments || !InSlots(location)) return;
    AttachedItem* item = pAttachments->m_slot[location].pItem;
    if (!item) return;
    const ItemType type = pAttachments->GetAnimType(location);
    item->SetUnlimitedAmmo(AttachmentManager::UnlimitedByCheat(item, type));
    item->Fire(item->GetAttachmentFacing(), pTarget, a_pOverride, true);
    if (item->pOnFireScript) ScriptManager::Run(item->pOnFireScript, this);
    // The rest is player bookkeeping, which other actors skip.
    if (!pPlayerInfo) return;
    if (type == ItemType_Rifle)
        if (PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData()) progress->m_weaponFiredCount[1]++;
    if (type & ItemType_AnySecondary) {
        PZHud* hud = PZHud::Get();
        if (!hud || pPlayerInfo->index < 0 || pPlayerInfo->index > 1) return;
        char text[16];
        // Read after Fire, so the text shows the rounds left after this shot.
        snprintf(text, sizeof text, "%d", item->GetNumRounds());
        hud->m_player[pPlayerInfo->index].SetCollectableText(text);
        if (item->IsEmpty()) hud->m_player[pPlayerInfo->index].RemoveCollectable();
    }
}

// Carries out the requests gathered since the last call: the active weapon first, then those
// linked to it.
void Actor::UpdateWeapons() {
    // Flags 0x1 fire only while the brain holds the button, 0x3 fire without it, and 0x2 alone
    // does nothing.
    const bool fire = ((m_attackFlags & 0x1) && ((m_attackFlags & 0x2) || (pBrain && pBrain->Held(fireButton)))) ||
                      (m_attackFlags & 0x10);
    AttachedItem* active = fire && pAttachments ? GetActiveItem() : nullptr;
    if (active) {
        // A vehicle's weapons deal their damage on behalf of its driver.
        GameEntity* damager = pMountableAbility ? GetDriver() : nullptr;
        GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr;
        const int count = active->GetNumRounds();
        // Sampled before the shot, since firing can change it; the linked weapons below use this
        // same answer and so fire along with the active one.
        const bool ready = active->IsReady();
        const ItemType type = pAttachments->GetAnimType(activeItem);
        // A secondary item fires here only for a boss, but the weapons linked to it are still
        // considered.
        if (pAttachments->IsEnabled(activeItem) && ready && (!(type & ItemType_AnySecondary) || IsBoss()))
            FireWeapon(activeItem, target, damager);
        const ActorTemplateReflect* t = GetTemplateReflect();
        // A harrier whose active weapon has no rounds left after the shot does not fire its linked
        // weapons.
        if (!(t && t->eGameActorType == GAT_HarrierMekkan && active->GetNumRounds() <= 0)) {
            ItemLocation l = pAttachments->GetLinkedItem(activeItem);
            // The walk ends at the end of the chain or back at the active slot. The step limit
            // covers a loop that misses the active slot: with 2 active and links 2 to 3, 3 to 4
            // and 4 to 3, it would otherwise not end.
            for (int steps = 0; l != ItemLocation_None && l != activeItem && steps < AttachmentManager::kSlots;
                 steps++, l = pAttachments->GetLinkedItem(l)) {
                AttachedItem* linked = pAttachments->m_slot[l].pItem;
                if (!linked) break;
                if (!pAttachments->IsEnabled(l) || !ready) continue;
                FireWeapon(l, target, damager);
                // Refilled after each shot, so the active weapon's rounds are what limit the
                // group.
                linked->Refill();
            }
        }
        // Adds one at most per call, however many linked weapons fired.
        if (active->GetNumRounds() != count) m_shotCounter++;
    }
    // Cleared even when nothing fired, so a firing state must repeat its request for each update.
    m_attackFlags = 0;
}
