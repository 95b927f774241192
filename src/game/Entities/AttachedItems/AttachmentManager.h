#pragma once
// The items an actor carries: eight slots, each bound to a reference point of
// the actor's model, plus one spare slot that remembers what a picked-up
// weapon displaced. Slots may be linked into rings whose items fire together.
// The manager never destroys its items: they are props of the scene.
#include "game/Reflection/ReflectTables.h"
#include "qv/core/QVHeap.h"

class Actor;
class ActorAttachment;
class AttachedItem;
class GameEntity;
class QVVector3;
class QVVector4;
struct QVModel;

class AttachmentManager : public QVHeapObject {
public:
    // One slot; a fresh one is empty, enabled and linked to itself.
    struct SlotData {
        AttachedItem* pItem = nullptr;
        int refPointIndex = -1;
        int overrideIndex = -1;  // the reference point the item follows this frame; -1: not moved
        ItemLocation link = ItemLocation_None;
        ItemType animType = ItemType_None;
        bool bActive = false;
        bool bTempDisable = false;  // the item may not fire this frame
        bool bEnabled = true;
    };
    static constexpr int kSlots = 8;
    // Bit n set: m_slot[n] holds an item. Kept by the calls below that put
    // items in and take them out, so that a search of the slots (the shield
    // an attacker asks about every frame) reads only the slots in use.
    unsigned int m_filledSlots = 0;
    SlotData m_slot[kSlots];
    SlotData m_tempSlot;  // what a temporary (picked-up) item displaced
    ItemLocation m_tempSlotOriginalLocation = ItemLocation_None;
    QVModel* m_pOwnerModel = nullptr;

    AttachmentManager();

    // A manager with the slots at the named reference points (eight names,
    // any of them null) and an item made for each record. A record naming a
    // slot outside the eight is refused with a message naming its type.
    static AttachmentManager* Create(QVModel* model, const char* const* refPointNames, int count,
                                     ActorAttachment* attachments, GameEntity* owner);
    // Binds the slots to the owner's reference points.
    void Init(QVModel* ownerModel, const char* const* refPointNames);
    // The items of slots with a reference point follow the owner: enabled (as
    // their templates say) or disabled, and reset.
    void Enable();
    void Disable();
    void Reset();
    // Moves the items to their reference points, updates them, and takes out
    // spent temporary items and laid mines.
    void Update();
    // Ends the animation events' redirections and disabling of the last frame.
    void ResetTempDisable();
    // The slot's item type when it holds an item, else ItemType_None.
    ItemType GetAnimType(ItemLocation loc) const;
    // Puts the item into the slot, inactive and enabled; a link joins the
    // slot to that slot's ring. Always true.
    bool AddItem(ItemLocation loc, AttachedItem* item, ItemType type, ItemLocation link);
    // Takes the item out; with a_bStoreItem the slot is saved for the
    // temporary item that takes its place, without it a temporary item gives
    // the saved slot back.
    void RemoveItem(ItemLocation loc, bool a_bStoreItem);
    // Takes the temporary (picked-up) items out and restores what they displaced.
    void RemoveTemp();
    void SetActive(ItemLocation loc, bool active);
    bool IsActive(ItemLocation loc) const;
    // Enabled and not disabled for this frame.
    bool IsEnabled(ItemLocation loc) const;
    // The next slot of the ring, or ItemLocation_None when the slot is alone.
    ItemLocation GetLinkedItem(ItemLocation loc) const;
    // From the slot *index names on, the first item whose type shares a bit
    // with the mask (its slot into *index); null, index kept, when none.
    AttachedItem* GetNextItemType(ItemType mask, int* index);
    void SetColour(const QVVector4& colour);
    void ModifyWeaponDamage(float factor);
    // Fires the slot's item (and the rest of its ring) along the direction
    // (each item's own facing without one) or at the target.
    void Fire(QVVector3* dir, GameEntity* target, ItemLocation loc);
    // Fires every active item once at the point (along its facing without one).
    void FireAtTargetPos(QVVector3* pos);
    // Switches the slot's item entity on or off.
    void ToggleItemStatus(ItemLocation loc);
    void CutsceneEnable(bool) {}
    // A picked-up item of the slot type fires without end while its cheat is on.
    static bool UnlimitedByCheat(AttachedItem* item, ItemType type);

private:
    static bool InSlots(int loc) { return loc >= 0 && loc < kSlots; }
    void FireItem(AttachedItem* item, QVVector3* dir, GameEntity* target);
    // Gives a temporary item's slot back from the saved one.
    void RestoreTempSlot(ItemLocation loc);
};
