#pragma once
// The property system: builds, for each entity with property records, its
// block of components (Properties) from the records of its type and of its
// instance, and tears it down again. It keeps the creator table, which maps
// a record's kind to the class to construct and to that class's flags
// (updates, draws, takes messages, shared per entity type), and the table of
// blocks of components shared by all entities of one type.
#include <cstddef>

#include "game/Properties/PropertyReflect.h"
#include "game/Tools/GameModule.h"

class GameEntity;
class Properties;
class Property;

// One row of the creator table.
struct PropertyCreator {
    int eType;                                 // PropertyReflectType: the sort and search key
    const char* pName;                         // the component's class name
    int iFlags;                                // PRF_Update, PRF_Draw, PRF_Messages, PRF_Shared
    int instanceSize;                          // bytes in a block: the class's size rounded up to 16
    Property* (*pCreatePropertyFunc)(char*);   // constructs the class in place (nothing for null)
};

// The components shared by every entity of one type: a header, a null-ended
// array and the components.
struct PropertyDesc {
    const char* pName;        // the type's name (not a copy)
    PropertyDesc* pNextDesc;  // the descriptor added before this one
    PropertyDesc* pNextHash;  // the next in its bucket
    int iRefCount;            // entities using it

    static size_t HeaderBytes();
    Property** Array();
};

#define PROPERTY_DESC_BUCKETS 64

class PropertySystem : public GameModule, public Singleton<PropertySystem> {
public:
    const PropertyCreator* pCreationTable = nullptr;  // the sorted rows below
    PropertyCreator sortedCreators[PRT_MAX] = {};
    int iCreatorCount = 0;
    PropertyDesc* pDescListHead = nullptr;
    PropertyDesc* pDescHashBuckets[PROPERTY_DESC_BUCKETS] = {};

    static inline int s_uidGenerator = 0;

    // Counts and sorts the creator table.
    PropertySystem();
    ~PropertySystem() override {}
    void Init() override {}
    // Forgets every shared descriptor without freeing (their memory goes with the game's heaps).
    void Deinit() override;

    // Builds the entity's block into its pProperties (null when it has no
    // records or no property system exists).
    static Properties* Create(GameEntity* entity);
    // Runs Deinit of every own component, last first, frees the block and
    // clears pProperties.
    static void Destroy(GameEntity* entity);

    // The creator row of a kind; null when the kind has none.
    const PropertyCreator* FindCreator(int type) const;
    PropertyDesc* CreateDescriptor(const char* name, GameEntity* entity, PropertyReflect** records, int count,
                                   const PropertyCreator** creators, int sharedCount, int sharedBytes);
    void AddDescriptor(PropertyDesc* desc);
    PropertyDesc* FindDescriptor(const char* name);
    void DestroyDescriptor(const char* name);
};

// The flags a record takes from its kind's creator row (bit 2 dropped when
// the data sets bit 1; an instance record never shared), merged into the
// record's own "flags"; the flags taken.
int PropertySystem_MergeFlags(PropertyReflect* record, const PropertyCreator* creator, bool instance);

// Moves the entries whose flags have the update bit behind all the others:
// from the last entry down, a non-updating entry swaps with the nearest
// updating one before it. The index of the first updating entry, or -1.
template <class T, class FlagsOf>
int PropertySystem_UpdatingLast(T* a, int count, FlagsOf flagsOf) {
    for (int i = count - 1; i >= 1; i--) {
        if (flagsOf(a[i]) & PRF_Update) continue;
        for (int j = i - 1; j >= 0; j--) {
            if (!(flagsOf(a[j]) & PRF_Update)) continue;
            T t = a[i];
            a[i] = a[j];
            a[j] = t;
            break;
        }
    }
    for (int i = 0; i < count; i++)
        if (flagsOf(a[i]) & PRF_Update) return i;
    return -1;
}

// Constructs one component into the slot from the current memory, sets it up
// for the entity and record, numbers it, and moves memory and count on.
void PROPERTY_ADD(Property** slot, const PropertyCreator* creator, PropertyReflect* record, GameEntity* entity,
                  char*& memory, int& count);
// Orders two creator rows (or a key and a row) by their kind.
int ComparePropertyCreatorFunc(const void* a, const void* b);

// The creator rows of the kinds built, in table order, ended by a PRT_MAX row.
extern const PropertyCreator gPropertyCreationTable[];
