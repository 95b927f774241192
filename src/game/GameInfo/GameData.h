#pragma once
// The generic game-data store: objects whose changes are saved, each of a
// kind (the low two bits of its type word). A changed object marks its kind
// dirty in its store; a collection may also ask the store for an autosave.

// The store the objects belong to.
struct GameData {
    unsigned int dirtyFlags = 0;  // kinds with unsaved changes
    unsigned int autosaveType = 0;  // the kind an autosave was asked for
};

class GameDataObject {
public:
    unsigned int gdoType = 0;  // low two bits: the kind; bit 16: a collection that asks for an autosave
    GameData* pGameData = nullptr;

    // Marks the object's kind as changed in its store.
    void MakeDirty();
};

// Which items of a collection were collected, one bit per item.
class Collection : public GameDataObject {
public:
    unsigned int* pBitArray = nullptr;
    int numItems = 0;  // bits in pBitArray

    // Sets or clears an item's bit (an item outside the collection changes
    // nothing), marks the collection changed and, with bit 16 of its type,
    // asks for an autosave.
    void SetCollected(int item, bool collected);
    void ActivateAutosave();
};
