// The actor's operations on the items in its slots: which slot holds the
// active weapon, and the once-a-frame firing of it and of the weapons
// linked to it, which the firing states request frame by frame.
#include <cstdio>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/AttachedItems/Mine.h"
#include "game/Entities/AttachedItems/PlacementWeapon.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Core/EntityQueries.h"
#include "qv/core/Debug.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Script/Language/ScriptManager.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "qv/scene/QVProp.h"

namespace {

// The bounds test that the methods here make before indexing m_slot. It takes an int, so callers
// may pass raw slot numbers as well as ItemLocation values.
bool InSlots(int loc) { return loc >= 0 && loc < AttachmentManager::kSlots; }

// Not a gun, or a gun with ammunition left: an item whose class keeps no
// ammunition never runs out.
bool UsableWithoutAmmoCheck(AttachedItem* item) {
    ProjectileWeapon* gun = ProjectileWeapon::AsGun(item);
    return !gun || gun->HaveAnyAmmo();
}

}  // namespace

// ---------------------------------------------------------------------------
// Choosing the active slot

// The first enabled slot whose type shares a bit with both masks and whose
// item passes `usable`; ItemLocation_None when none.
template <class F>
static ItemLocation FirstSlot(AttachmentManager* m, unsigned int type, unsigned int classMask, F usable) {
    // All three masks are combined in one AND, so one and the same bit must be set in the slot's
    // type, the asked type and the class. With an asked type of binary 0110 and a class of 0100, a
    // slot of type 0010 is passed over although it matches the asked type. The lowest slot that
    // passes wins.
    if (!m) return ItemLocation_None;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        const ItemLocation loc = (ItemLocation)i;
        if ((m->GetAnimType(loc) & type & classMask) && m->IsEnabled(loc) && usable(m->m_slot[i].pItem)) return loc;
    }
    return ItemLocation_None;
}

// The test used for primary and melee weapons: they are chosen even when out of ammunition, while
// the secondary search asks UsableWithoutAmmoCheck.
static bool Anything(AttachedItem*) { return true; }

// When no slot fits, nothing is called and the weapon that was active stays so. The same holds for
// the secondary and melee versions.
void Actor::SetPrimaryWeapon(ItemType a_type) {
    const ItemLocation loc = FirstSlot(pAttachments, a_type, ItemType_AnyProjectile, Anything);
    if (loc != ItemLocation_None) ActivateWeapon(loc);
}

// The slot becomes active when its type is of the class and it is enabled.
static void ActivateIfOfClass(Actor* a, ItemLocation loc, unsigned int classMask) {
    // Ammunition isn't looked at here. Choosing a secondary by location can therefore activate an
    // empty gun, which choosing it by type would pass over.
    if (a->pAttachments && InSlots(loc) && (a->GetItemType(loc) & classMask) && a->pAttachments->IsEnabled(loc))
        a->ActivateWeapon(loc);
}

void Actor::SetPrimaryWeapon(ItemLocation a_location) { ActivateIfOfClass(this, a_location, ItemType_AnyProjectile); }

// A gun without ammunition is skipped and the search goes on, so a later slot of the same type can
// still be chosen.
void Actor::SetSecondaryWeapon(ItemType a_type) {
    const ItemLocation loc = FirstSlot(pAttachments, a_type, ItemType_AnySecondary, UsableWithoutAmmoCheck);
    if (loc != ItemLocation_None) ActivateWeapon(loc);
}

void Actor::SetSecondaryWeapon(ItemLocation a_location) {
    ActivateIfOfClass(this, a_location, ItemType_AnySecondary);
}

void Actor::SetMeleeWeapon(ItemType a_type) {
    const ItemLocation loc = FirstSlot(pAttachments, a_type, ItemType_AnyMelee, Anything);
    if (loc != ItemLocation_None) ActivateWeapon(loc);
}

// Only the first matching slot is toggled. Unlike FirstSlot, this doesn't ask whether the slot is
// enabled, and it leaves activeItem as it is.
void Actor::ToggleWeaponActive(ItemType a_type, ItemType a_mask) {
    if (!pAttachments) return;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        AttachedItem* item = pAttachments->m_slot[i].pItem;
        if (!(pAttachments->GetAnimType((ItemLocation)i) & a_type & a_mask) || !UsableWithoutAmmoCheck(item)) continue;
        pAttachments->ToggleItemStatus((ItemLocation)i);
        return;
    }
}

// Makes one slot the active weapon and turns the others off. The two kinds of failure differ: a
// location outside the slots clears activeItem, while an empty slot or an item that is no weapon
// leaves the current weapon untouched. Both return false.
bool Actor::ActivateWeapon(int location) {
    if (!pAttachments || !InSlots(location)) {
        activeItem = ItemLocation_None;
        return false;
    }
    AttachedItem* item = pAttachments->m_slot[location].pItem;
    if (!item || !(item->GetAttachedType() & AIT_WeaponMask)) return false;  // a shield is never the weapon
    // activeItem reads None while the slots are being switched, and names the new slot only after
    // its SetActive call. The old slots go off first, so two weapons aren't active at once.
    activeItem = ItemLocation_None;
    for (int i = 0; i < AttachmentManager::kSlots; i++)
        if (i != location && pAttachments->IsActive((ItemLocation)i)) pAttachments->SetActive((ItemLocation)i, false);
    pAttachments->SetActive((ItemLocation)location, true);
    activeItem = (ItemLocation)location;
    const ActorDescriptor* d = Descriptor();
    // The animation set is looked up by the type of the new slot, so this has to follow the change
    // of activeItem. Without a descriptor it is -1.
    activeItemAnimSet = d ? d->GetAnimSet(pAttachments->GetAnimType(activeItem)) : -1;
    m_NetActiveItem = activeItem;
    return true;
}

// Null covers three cases: an actor without slots, an activeItem outside them, and an active slot
// that is empty.
AttachedItem* Actor::GetActiveItem() {
    return pAttachments && InSlots(activeItem) ? pAttachments->m_slot[activeItem].pItem : nullptr;
}

// ---------------------------------------------------------------------------
// Queries

ItemType Actor::GetActiveItemType() { return GetItemType(activeItem); }

// Answers ItemType_None for a bad location instead of asserting, so it may be asked about
// activeItem while no weapon is active.
ItemType Actor::GetItemType(ItemLocation location) {
    return pAttachments && InSlots(location) ? pAttachments->GetAnimType(location) : ItemType_None;
}

// The caller must know that the actor has slots and that the location is one of them; the assert
// is the only check. An empty slot still gives null.
AttachedItem* Actor::GetItem(ItemLocation location) {
    QV_ASSERT(pAttachments && InSlots(location), "GetItem of slot %d of an actor %s slots", (int)location,
              pAttachments ? "with" : "without");
    return pAttachments->m_slot[location].pItem;
}

// Gives one step of the ring that UpdateWeapons and ForActiveRing walk. It has the same
// precondition as GetItem.
ItemLocation Actor::GetLinkedItem(ItemLocation location) {
    QV_ASSERT(pAttachments && InSlots(location), "GetLinkedItem of slot %d of an actor %s slots", (int)location,
              pAttachments ? "with" : "without");
    return pAttachments->GetLinkedItem(location);
}

// Every type without a secondary bit counts as primary, melee types included. A type that carries
// both kinds of bits counts as secondary.
bool Actor::IsItemPrimary(ItemLocation location) {
    const ItemType type = GetItemType(location);
    return type != ItemType_None && !(type & ItemType_AnySecondary);
}

// Goes by the class of the item and not by the slot's type: a melee item fits when eType has a
// melee bit, a gun or beam when it has a projectile bit. bIsEnabled is written in every case and
// stays true for an empty slot, so it means something only when there is an item.
bool Actor::WeaponInPlayerSlot(ItemLocation location, ItemType eType, bool& bIsEnabled) {
    bIsEnabled = true;
    AttachedItem* item = pAttachments && InSlots(location) ? pAttachments->m_slot[location].pItem : nullptr;
    if (!item) return false;
    bIsEnabled = Entity_IsEnabledInWorkingChunk(item);
    const unsigned int kind = item->GetAttachedType();
    if (kind == AIT_MeleeWeapon) return (eType & ItemType_AnyMelee) != 0;
    if (kind == AIT_ProjectileWeapon || kind == AIT_BeamLaser) return (eType & ItemType_AnyProjectile) != 0;
    return false;
}

// True as soon as one secondary could be used right now. A mine must be in state 0, a gun must
// have ammunition and not be firing, and a placement weapon must have ammunition and be ready.
// Other kinds don't count. The breaks leave only the switch, so a spent item doesn't end the
// search.
bool Actor::HasASecondary() {
    if (!pAttachments) return false;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        AttachedItem* item = pAttachments->m_slot[i].pItem;
        if (!item || !(pAttachments->GetAnimType((ItemLocation)i) & ItemType_AnySecondary)) continue;
        // An item whose class keeps no mine state, ammunition or placing is
        // taken as off, stocked and ready.
        switch (item->GetAttachedType()) {
            case AIT_Mine: {
                const Mine* mine = dynamic_cast<Mine*>(item);
                if (!mine || mine->m_state == 0) return true;
                break;
            }
            case AIT_ProjectileWeapon: {
                const ProjectileWeapon* gun = ProjectileWeapon::AsGun(item);
                if (!gun || (gun->HaveAnyAmmo() && !gun->IsFiring())) return true;
                break;
            }
            case AIT_PlacementWeapon: {
                PlacementWeapon* layer = dynamic_cast<PlacementWeapon*>(item);
                if (!layer || (layer->HaveAnyAmmo() && layer->IsReadyToPlace())) return true;
                break;
            }
            default:
                break;
        }
    }
    return false;
}

// An empty slot or a bad location gives false, since there is nothing to reload.
bool Actor::NeedToReload(ItemLocation location) {
    AttachedItem* item = pAttachments && InSlots(location) ? pAttachments->m_slot[location].pItem : nullptr;
    return item && item->IsEmpty();
}

AttachedItem* Actor::GetShield() {
    if (!pAttachments) return nullptr;
    // Visits only the filled slots, lowest first. The count of trailing zeros is the slot number,
    // and the AND clears that bit: 10100 in binary gives slot 2, then 10000 gives slot 4, then the
    // loop ends. The loop condition also keeps __builtin_ctz from being called with 0, where its
    // result is undefined.
    for (unsigned int filled = pAttachments->m_filledSlots; filled; filled &= filled - 1) {
        AttachedItem* item = pAttachments->m_slot[__builtin_ctz(filled)].pItem;
        if (item && (item->GetAttachedType() & AIT_Shield)) return item;
    }
    return nullptr;
}

void Actor::CutsceneEnableWeapon(int itemMask, bool enable, int) {
    if (!pAttachments) return;
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        const ItemLocation loc = (ItemLocation)i;
        AttachedItem* item = pAttachments->m_slot[i].pItem;
        if (!item || !(pAttachments->GetAnimType(loc) & itemMask)) continue;
        if (enable) {
            item->Enable();
            // Each activation turns the other slots off. If slots 1 and 3 both match the mask and
            // both hold weapons, both items get enabled but slot 3 ends up as the active one.
            ActivateWeapon(i);
        } else if (pAttachments->IsActive(loc)) {
            pAttachments->SetActive(loc, false);
            item->Disable();
            activeItem = ItemLocation_None;
        }
    }
}

// Actors under a player's control keep their damage; the factor reaches the weapons of the others
// only.
void Actor::ModifyWeaponDamage(float factor) {
    if (!pAttachments || IsPlayerBrainActive()) return;
    pAttachments->ModifyWeaponDamage(factor);
    OSReport("Actor: the weapons of %s %d deal %g times their damage\n", QVProp_TypeName(this), uniqueID, factor);
}

// Only records a request in m_attackFlags; the UpdateWeapons without parameters acts on it and
// clears it. Bit 0x1 asks for fire while the button is held, 0x2 drops the need for the button,
// and 0x10 fires by itself. Auto fire alone gives 0x1 and waits for the button; with the brain
// check skipped it gives 0x3 and fires at once. 0x2 alone fires nothing.
void Actor::UpdateWeapons(bool bSkipBrainTypeCheck, bool, bool bAutoFire, bool bFireNow) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if ((t && t->bAutoFire) || bAutoFire) m_attackFlags |= 0x1;
    if (bSkipBrainTypeCheck) m_attackFlags |= 0x2;
    if (bFireNow) m_attackFlags = 0x10;
}

// Fires one slot without asking whether it is enabled or ready; UpdateWeapons tests that first,
// and other callers must do so too.
void Actor::FireWeapon(ItemLocation location, GameEntity* pTarget, GameEntity* a_pOverride) {
    if (!pAttachments || !InSlots(location)) return;
    AttachedItem* item = pAttachments->m_slot[location].pItem;
    if (!item) return;
    const ItemType type = pAttachments->GetAnimType(location);
    // Set anew before each shot, so that a change of the cheat counts from the next shot on.
    item->SetUnlimitedAmmo(AttachmentManager::UnlimitedByCheat(item, type));
    item->Fire(item->GetAttachmentFacing(), pTarget, a_pOverride, true);
    if (item->pOnFireScript) ScriptManager::Run(item->pOnFireScript, this);
    if (!pPlayerInfo) return;
    // An exact comparison, not a mask test: a type with further bits beside the rifle's isn't
    // counted.
    if (type == ItemType_Rifle)
        if (PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData()) progress->m_weaponFiredCount[1]++;
    if (type & ItemType_AnySecondary) {
        PZHud* hud = PZHud::Get();
        // Only players 0 and 1 are shown on the HUD, and the index is checked before it is used on
        // m_player.
        if (!hud || pPlayerInfo->index < 0 || pPlayerInfo->index > 1) return;
        char text[16];
        // Read after the shot, so the text shows what is left. At the last round the text is set
        // first and the collectable is then removed.
        snprintf(text, sizeof text, "%d", item->GetNumRounds());
        hud->m_player[pPlayerInfo->index].SetCollectableText(text);
        if (item->IsEmpty()) hud->m_player[pPlayerInfo->index].RemoveCollectable();
    }
}

// Carries out the requests gathered in m_attackFlags. The flags are cleared at the end whether or
// not anything fired, so a request lasts for one update and has to be made again to keep firing.
void Actor::UpdateWeapons() {
    const bool fire = ((m_attackFlags & 0x1) && ((m_attackFlags & 0x2) || (pBrain && pBrain->Held(fireButton)))) ||
                      (m_attackFlags & 0x10);
    AttachedItem* active = fire && pAttachments ? GetActiveItem() : nullptr;
    if (active) {
        // A vehicle's weapons deal their damage on behalf of its driver.
        GameEntity* damager = pMountableAbility ? GetDriver() : nullptr;
        GameEntity* target = pBrain ? pBrain->GetTarget() : nullptr;
        const int count = active->GetNumRounds();
        // Taken before the active weapon fires and then used for the linked ones too. Asking again
        // after the shot could find the weapon no longer ready and keep the linked weapons silent.
        const bool ready = active->IsReady();
        const ItemType type = pAttachments->GetAnimType(activeItem);
        // An active secondary isn't fired from here unless the actor is a boss. The walk over the
        // linked weapons below still takes place.
        if (pAttachments->IsEnabled(activeItem) && ready && (!(type & ItemType_AnySecondary) || IsBoss()))
            FireWeapon(activeItem, target, damager);
        const ActorTemplateReflect* t = GetTemplateReflect();
        // For this actor type the linked weapons fall silent once the active one has no rounds
        // left. The count is read after the shot above.
        if (!(t && t->eGameActorType == GAT_HarrierMekkan && active->GetNumRounds() <= 0)) {
            ItemLocation l = pAttachments->GetLinkedItem(activeItem);
            // Ends at None, back at the active slot, or after kSlots steps. The step limit matters
            // for links that never return to the start: from active slot 2, links going 3, 4, 3, 4
            // would otherwise loop for good.
            for (int steps = 0; l != ItemLocation_None && l != activeItem && steps < AttachmentManager::kSlots;
                 steps++, l = pAttachments->GetLinkedItem(l)) {
                AttachedItem* linked = pAttachments->m_slot[l].pItem;
                if (!linked) break;
                // A disabled slot is skipped and the walk goes on from its link, whereas an empty
                // slot ends the walk.
                if (!pAttachments->IsEnabled(l) || !ready) continue;
                FireWeapon(l, target, damager);
                linked->Refill();
            }
        }
        // Counts at most one per update, however many linked weapons fired, and only when the
        // active weapon's own number of rounds changed.
        if (active->GetNumRounds() != count) m_shotCounter++;
    }
    m_attackFlags = 0;
}

void Actor::Reload(ItemLocation location, bool immediate) {
    AttachedItem* item = pAttachments && InSlots(location) ? pAttachments->m_slot[location].pItem : nullptr;
    if (item) item->Reload(immediate);
}

// ---------------------------------------------------------------------------
// Switches over the slots

// Sets or clears the override-rate bit of every slotted gun's fire mode.
static void SetOverrideRate(AttachmentManager* m, bool on) {
    if (!m) return;
    for (const AttachmentManager::SlotData& s : m->m_slot) {
        // The type bit is tested first, and the cast then covers an item that has the bit but
        // isn't of the class. Other bits of the fire mode stay as they are.
        ProjectileWeapon* gun = s.pItem && (s.pItem->GetAttachedType() & AIT_ProjectileWeapon)
                                    ? dynamic_cast<ProjectileWeapon*>(s.pItem)
                                    : nullptr;
        if (!gun) continue;
        if (on) gun->m_fireMode |= ProjectileWeapon::kFireModeOverrideRate;
        else gun->m_fireMode &= ~ProjectileWeapon::kFireModeOverrideRate;
    }
}

void Actor::SetOverrideWeaponRate() { SetOverrideRate(pAttachments, true); }
void Actor::ClearOverrideWeaponRate() { SetOverrideRate(pAttachments, false); }

// The active item, then each item along its ring up to an empty slot or back
// at the active one.
template <class F>
static void ForActiveRing(Actor* a, F f) {
    AttachmentManager* m = a->pAttachments;
    AttachedItem* active = a->GetActiveItem();
    if (!m || !active) return;
    f(active);
    ItemLocation l = m->GetLinkedItem(a->activeItem);
    // Stops under the same conditions as the walk in UpdateWeapons, but disabled slots are visited
    // too, so they get the setting as well.
    for (int steps = 0; l != ItemLocation_None && l != a->activeItem && steps < AttachmentManager::kSlots;
         steps++, l = m->GetLinkedItem(l)) {
        AttachedItem* item = m->m_slot[l].pItem;
        if (!item) return;
        f(item);
    }
}

// Reaches only the weapon active now and those linked to it. After ActivateWeapon picks another
// weapon, the call has to be repeated for that one.
void Actor::SetWeaponIgnore(GameEntity* a_pProp) {
    ForActiveRing(this, [a_pProp](AttachedItem* item) { item->SetIgnoreProp(a_pProp); });
}

void Actor::SetWeaponIgnoreTeams(bool a_bIgnore) {
    ForActiveRing(this, [a_bIgnore](AttachedItem* item) { item->SetIgnoreTeams(a_bIgnore); });
}

// The swords: only slots of the plain blade type.
template <class F>
static void ForBladeSlots(AttachmentManager* m, F f) {
    // Active or not, every filled blade slot is visited, so an actor with two swords switches
    // both.
    if (!m) return;
    for (int i = 0; i < AttachmentManager::kSlots; i++)
        if (m->m_slot[i].pItem && (m->GetAnimType((ItemLocation)i) & ItemType_Blade)) f(m->m_slot[i].pItem);
}

void Actor::TurnBladeOn() {
    ForBladeSlots(pAttachments, [](AttachedItem* item) { item->TurnBladeOn(); });
}

// With bLevelOff the whole item is disabled and TurnBladeOff isn't called.
void Actor::TurnBladeOff(bool bLevelOff) {
    ForBladeSlots(pAttachments, [bLevelOff](AttachedItem* item) {
        if (bLevelOff) item->Disable();
        else item->TurnBladeOff();
    });
}

// Switches every shield the actor carries, not just the first one that GetShield would find.
// Shields need this switch of their own because ActivateWeapon refuses items that are no weapon.
void Actor::ActivateShield(bool a_bActive) {
    if (!pAttachments) return;
    for (const AttachmentManager::SlotData& s : pAttachments->m_slot) {
        BlasterShield* shield =
            s.pItem && (s.pItem->GetAttachedType() & AIT_Shield) ? dynamic_cast<BlasterShield*>(s.pItem) : nullptr;
        if (!shield) continue;
        if (a_bActive) shield->Activate();
        else shield->Deactivate();
    }
}

// Does nothing for an actor without the auto-block ability.
void Actor::ActivateAutoBlock(bool a_bEnable) {
    if (pAutoBlockAbility) pAutoBlockAbility->m_bEnabled = a_bEnable;
}
