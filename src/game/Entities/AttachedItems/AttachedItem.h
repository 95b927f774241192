#pragma once
// An item an actor carries in one of its attachment slots (swords, guns,
// throwers, mine layers, shields). The item kinds come with the weapons; the
// base answers here are those every kind starts from.
#include "game/Entities/LitGameProp.h"

class Actor;

// Kind bits of an item's template ("attachedType").
enum AttachedItemType : unsigned int {
    AIT_None = 0,
    AIT_MeleeWeapon = 0x1,
    AIT_Mine = 8,
};

class AttachedItem : public LitGameProp {
public:
    // A picked-up item that stands in for the slot's own.
    virtual bool IsTemp() { return false; }
    virtual void Refill() {}
    virtual int GetNumRounds() { return 0; }
    virtual void DoubleAmmo() {}
    virtual bool IsEmpty() { return false; }
    // Ready to be used (a shield: up).
    virtual bool IsReady();
    // Gives the item its owner.
    virtual void Setup(Actor* owner);
    virtual QVVector3 GetAttachmentFacing();
    // The item's targeting range (ranged target search); 0 unless the item sets one.
    virtual float GetMessageRange() { return 0.0f; }
    // The template's "attachedType" and "bHasModel".
    unsigned int GetAttachedType() const;
    bool HasModel() const;
};
