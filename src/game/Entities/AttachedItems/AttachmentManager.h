#pragma once
// The items an actor holds in its eight slots, attached to the model's
// reference points. Its behaviour comes with the weapons; until then no
// manager is made and the actor holds nothing.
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
        int overrideIndex = -1;  // the reference point the item follows this frame
        ItemLocation link = ItemLocation_None;
        ItemType animType = ItemType_None;
        bool bActive = false;
        bool bTempDisable = false;  // the item may not fire this frame
        bool bEnabled = true;
    };
    static constexpr int kSlots = 8;
    SlotData m_slot[kSlots];

    // A manager for the template's attachments, the slots at the named
    // reference points (eight names, slot order); null when none is made.
    static AttachmentManager* Create(QVModel* model, const char* const* refPointNames, int count,
                                     ActorAttachment* attachments, Actor* owner);
    void Enable();
    void Disable();
    void Reset();
    // Moves the actor's attached items to their reference points.
    void Update();
    // Ends the items' disabling for the frame (done before each actor update).
    void ResetTempDisable();
    // The slot's item type when it holds an item, else ItemType_None.
    ItemType GetAnimType(ItemLocation loc) const;
    // Puts the item into the slot, inactive and enabled.
    bool AddItem(ItemLocation loc, AttachedItem* item, ItemType type, ItemLocation link);
    void RemoveItem(ItemLocation loc, bool a_bStoreItem);
    // Takes the temporary (picked-up) items out and restores what they displaced.
    void RemoveTemp();
    void SetColour(const QVVector4& colour);
    // Fires the slot's item (and its ring) toward the direction or the target.
    void Fire(QVVector3* dir, GameEntity* target, ItemLocation loc);
};
