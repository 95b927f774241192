/*
 * Gives an entity its components and takes them away again. The constructor sorts the creator
 * table once, and Create then looks up each record's kind in it, takes the shared components from
 * a descriptor found by the type's name, and builds the others in one allocation behind a
 * null-ended pointer array. The descriptors are counted by the entities that use them and sit both
 * in hash buckets and on one list. Destroy undoes a Create: it ends the entity's own components,
 * then gives back its hold on the descriptor.
 */
#include "game/Entities/PropertyKinds/PropertySystem.h"

#include <cstdlib>
#include <new>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_AnimPlayer.h"
#include "game/Entities/PropertyKinds/Property_ConsoleHack.h"
#include "game/Entities/PropertyKinds/Property_ElectricityFX.h"
#include "game/Entities/PropertyKinds/Property_Event.h"
#include "game/Entities/PropertyKinds/Property_FootStepFX.h"
#include "game/Entities/PropertyKinds/Property_JetFlame.h"
#include "game/Entities/PropertyKinds/Property_Trail.h"
#include "game/Entities/PropertyKinds/Property_Light.h"
#include "game/Entities/PropertyKinds/Property_MaterialAlias.h"
#include "game/Entities/PropertyKinds/Property_Message.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "game/Entities/PropertyKinds/Property_Attach.h"
#include "game/Entities/PropertyKinds/Property_Event.h"
#include "game/Entities/PropertyKinds/Property_FollowPath.h"
#include "game/Entities/PropertyKinds/Property_JumpPoint.h"
#include "game/Entities/PropertyKinds/Property_Light.h"
#include "game/Entities/PropertyKinds/Property_MaterialAlias.h"
#include "game/Entities/PropertyKinds/Property_Message.h"
#include "game/Entities/PropertyKinds/Property_MoveTarget.h"
#include "game/Entities/PropertyKinds/Property_Rail.h"
#include "game/Entities/PropertyKinds/Property_Rotate.h"
#include "game/Entities/PropertyKinds/Property_Sound.h"
#include "game/Entities/PropertyKinds/Property_Subobject.h"
#include "game/Entities/PropertyKinds/Property_VectorSequencer.h"
#include "game/Entities/LevelProps/Property_Force.h"
#include "game/Properties/Properties.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"

namespace {

// Rounds up to a multiple of 16: 1 gives 16, 16 stays 16, 17 gives 32. Components are packed one
// behind the other by these sizes, so each starts at a multiple of 16 from the first.
constexpr size_t Round16(size_t n) { return (n + 15) & ~size_t(15); }

// Constructs class T in place (one helper per class).
template <class T>
struct PropertyCreatorHelper {
    static Property* Create(char* memory) { return memory ? new (memory) T : nullptr; }
};

constexpr int U = PRF_Update, D = PRF_Draw, M = PRF_Messages;

// One name makes the whole row: PROPERTY_ROW(Rail, U | M) gives PRT_PropertyReflect_Rail,
// "Property_Rail" and the size and creator of class Property_Rail. The enum value and the class
// must therefore end alike, and the class must be fully defined here for sizeof.
#define PROPERTY_ROW(kind, flags) \
    {PRT_PropertyReflect_##kind, "Property_" #kind, flags, (int)Round16(sizeof(Property_##kind)), \
     PropertyCreatorHelper<Property_##kind>::Create}

// Frees a block of a descriptor or an entity (current heap, or the C library).
void FreeBlock(void* p) { QVH_FREE(p, __FILE__, __LINE__); }

// The template's records, or none.
PropertyReflect** TemplateRecords(GameEntity* e, int* count) {
    // The count is written even when there is no template, so Create can add both counts without a
    // check.
    GameEntityTemplateReflect* t = e->Template();
    *count = t ? t->iPropertyCount : 0;
    return t ? t->ppProperty : nullptr;
}

PropertyReflect** InstanceRecords(GameEntity* e, int* count) {
    GameEntityReflect* r = e->Instance();
    *count = r ? r->iPropertyCount : 0;
    return r ? r->ppProperty : nullptr;
}

}  // namespace

// The kinds built so far. The rows of the other kinds join the table as
// their components are built; a record has no kind without a row.
const PropertyCreator gPropertyCreationTable[] = {
    PROPERTY_ROW(ChatterEvent, M),
    PROPERTY_ROW(Event, M),
    PROPERTY_ROW(MaterialAlias, U | M),
    PROPERTY_ROW(MultiMaterialAlias, U | M),
    PROPERTY_ROW(Light, U | M),
    PROPERTY_ROW(SubobjectVisibility, M),
    PROPERTY_ROW(SubobjectEnable, U | M),
    PROPERTY_ROW(SubobjectCamFace, U),
    PROPERTY_ROW(Rotate, U),
    PROPERTY_ROW(ScriptVariable, 0),
    PROPERTY_ROW(ParticleSystem, U | D | M),
    PROPERTY_ROW(ParticleSystemRef, U | D | M),
    PROPERTY_ROW(Force, U | D | M),
    PROPERTY_ROW(Message, U | D | M),
    PROPERTY_ROW(Timer, U),
    PROPERTY_ROW(VectorSequencer, U | M),
    PROPERTY_ROW(AnimEvent, U),
    PROPERTY_ROW(MessageEvent, M),
    PROPERTY_ROW(Sound, U | M),
    PROPERTY_ROW(DamageEvent, M),
    PROPERTY_ROW(HudTarget, U | D | M),
    PROPERTY_ROW(Model, D | M),
    PROPERTY_ROW(AnimPlayer, U | M),
    PROPERTY_ROW(ConsoleHack, U | M),
    PROPERTY_ROW(ElectricityFX, U | D | M),
    PROPERTY_ROW(JetFlame, U | D | M),
    PROPERTY_ROW(Trail, U | M),
    PROPERTY_ROW(FootStepFX, U),
    PROPERTY_ROW(WaterFX, U),
    PROPERTY_ROW(Rail, U | M),
    PROPERTY_ROW(JumpPoint, U | M),
    PROPERTY_ROW(Boost, U | M),
    PROPERTY_ROW(SlideTarget, U | M),
    PROPERTY_ROW(SwingTarget, U | M),
    PROPERTY_ROW(PhysicsActor, U),
    PROPERTY_ROW(FollowPath, U | M),
    PROPERTY_ROW(AttachProp, U | M),
    {PRT_MAX, nullptr, 0, 0, nullptr},
};

// Reads just the first int of each argument, so eType must stay the first member of
// PropertyCreator. This is what lets FindCreator pass a bare kind as the key.
int ComparePropertyCreatorFunc(const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

// The rounding keeps the pointer array, which begins right behind the header, at a multiple of 16
// from the block's start.
size_t PropertyDesc::HeaderBytes() { return Round16(sizeof(PropertyDesc)); }
Property** PropertyDesc::Array() {
    return reinterpret_cast<Property**>(reinterpret_cast<char*>(this) + HeaderBytes());
}

PropertySystem::PropertySystem() {
    pInstance = this;
    iCreatorCount = 0;
    // The PRT_MAX row ends the copy, and the count is held to the size of sortedCreators. The copy
    // is needed because the constant table is in written order, while the binary search wants
    // ascending kinds.
    while (gPropertyCreationTable[iCreatorCount].eType != PRT_MAX && iCreatorCount < PRT_MAX) {
        sortedCreators[iCreatorCount] = gPropertyCreationTable[iCreatorCount];
        iCreatorCount++;
    }
    qsort(sortedCreators, (size_t)iCreatorCount, sizeof(PropertyCreator), ComparePropertyCreatorFunc);
    pCreationTable = sortedCreators;
}

// Both the list head and the buckets must go, since either would still lead to old descriptors. A
// later DestroyDescriptor finds no entry and returns, and a later Create builds its descriptor
// anew.
void PropertySystem::Deinit() {
    pDescListHead = nullptr;
    for (PropertyDesc*& b : pDescHashBuckets) b = nullptr;
}

const PropertyCreator* PropertySystem::FindCreator(int type) const {
    return static_cast<const PropertyCreator*>(QVUtil_BinarySearch(&type, (void*)pCreationTable, iCreatorCount,
                                                                   (int)sizeof(PropertyCreator),
                                                                   ComparePropertyCreatorFunc));
}

// A row of U | M gives M for a record with PRF_NoUpdate, and U | M for one without. The bits are
// or-ed into the record, so merging the same record again for another entity changes nothing.
int PropertySystem_MergeFlags(PropertyReflect* record, const PropertyCreator* creator, bool instance) {
    int f = creator->iFlags;
    if (record->flags & PRF_NoUpdate) f &= ~PRF_Update;
    // An instance record belongs to one entity, so its component goes into that entity's own block
    // even when the kind is shared.
    if (instance) f &= ~PRF_Shared;
    record->flags |= f;
    return f;
}

// The memory must have instanceSize bytes left, and the slot is filled before Init runs. The uid
// comes after Init, so a component cannot use its number there. Since count goes up by reference,
// a caller's &array[count] names the next slot on the next call.
void PROPERTY_ADD(Property** slot, const PropertyCreator* creator, PropertyReflect* record, GameEntity* entity,
                  char*& memory, int& count) {
    Property* p = creator->pCreatePropertyFunc(memory);
    *slot = p;
    p->Init(entity, record);
    memory += creator->instanceSize;
    p->uid = ++PropertySystem::s_uidGenerator;
    count++;
}

Properties* PropertySystem::Create(GameEntity* entity) {
    PropertySystem* sys = pInstance;
    if (!sys || !entity || !entity->pDescriptor) return nullptr;
    int templateCount = 0, instanceCount = 0;
    PropertyReflect** templates = TemplateRecords(entity, &templateCount);
    PropertyReflect** instances = InstanceRecords(entity, &instanceCount);
    if (templateCount <= 0 && instanceCount <= 0) return nullptr;

    // Each record's creator, its flags merged into the record and the block;
    // a record whose kind has no row (or a null entry) makes nothing.
    const int total = templateCount + instanceCount;
    // Up to 16 records use the stack array; from 17 on the array is allocated, and each return
    // below has to free it.
    const PropertyCreator* local[16];
    const PropertyCreator** creators =
        total <= 16 ? local : (const PropertyCreator**)QV_ALLOC(sizeof(PropertyCreator*) * (size_t)total);
    int blockFlags = 0, sharedCount = 0, sharedBytes = 0, ownCount = 0, ownBytes = 0;
    // The first pass only looks up and measures, as the block's size must be known before anything
    // is built in it. Template records come first: with 3 of them, i = 4 is instances[1].
    for (int i = 0; i < total; i++) {
        PropertyReflect* r = i < templateCount ? templates[i] : instances[i - templateCount];
        const PropertyCreator* c = r ? sys->FindCreator(r->type) : nullptr;
        creators[i] = c;
        if (!c) continue;
        const int f = PropertySystem_MergeFlags(r, c, i >= templateCount);
        // The union tells what at least one component does. PRF_NoUpdate is left out because it
        // speaks for a single record and not for the block.
        blockFlags |= r->flags & ~PRF_NoUpdate;
        if (f & PRF_Shared) {
            sharedCount++;
            sharedBytes += c->instanceSize;
        } else {
            ownCount++;
            ownBytes += c->instanceSize;
        }
    }
    PropertyDesc* desc = sys->CreateDescriptor(entity->pDescriptor->pName, entity, templates, templateCount,
                                               creators, sharedCount, sharedBytes);
    // Without a descriptor, as for a type with no name, the shared records get no slots. The
    // building loop below passes over them as well, so the count still fits.
    if (!desc) sharedCount = 0;
    const int entries = sharedCount + ownCount;
    if (entries == 0) {
        if (creators != local) QVH_FREE(creators, __FILE__, __LINE__);
        return nullptr;
    }
    // Header, pointers and own components share one allocation, so a single free releases them.
    // ArrayBytes has to cover the closing null besides the entries, and the shared components'
    // bytes are not counted because they lie in the descriptor's block.
    const size_t bytes = Properties::HeaderBytes() + Properties::ArrayBytes(entries) + (size_t)ownBytes;
    char* block = (char*)QV_ALLOC(bytes);
    Properties* props = new (block) Properties;
    props->flags = blockFlags;
    props->ppUpdate = nullptr;
    Property** array = props->Array();
    char* memory = block + Properties::HeaderBytes() + Properties::ArrayBytes(entries);
    int count = 0;
    // Only the pointers of the shared components are copied, ahead of the entity's own.
    if (desc)
        for (Property** p = desc->Array(); *p; p++) array[count++] = *p;
    for (int i = 0; i < total; i++) {
        const PropertyCreator* c = creators[i];
        if (!c) continue;
        PropertyReflect* r = i < templateCount ? templates[i] : instances[i - templateCount];
        // The descriptor already holds this one. An instance record of a shared kind does not stop
        // here and gets its own component.
        if (i < templateCount && (c->iFlags & PRF_Shared)) continue;
        PROPERTY_ADD(&array[count], c, r, entity, memory, count);
    }
    array[count] = nullptr;
    if (creators != local) QVH_FREE(creators, __FILE__, __LINE__);

    // The updating components to the end, keeping the others' order.
    if (blockFlags & PRF_Update) {
        // With A and C updating, the array A B C D becomes D B A C, and ppUpdate points at index
        // 2. From there to the closing null stand just the updating components. The flags are read
        // from the records, where the merge has put the kind's bits.
        const int first = PropertySystem_UpdatingLast(array, count, [](Property* p) { return p->pReflect->flags; });
        props->ppUpdate = first >= 0 ? &array[first] : nullptr;
    }
    // Set last, so during the Init calls above the entity does not yet point at this block, and a
    // component cannot reach its neighbours through it.
    entity->pProperties = props;
    return props;
}

// Works from the last component back to the first, so that one built later ends before those it
// may rely on. An empty array is skipped, as it has no last component to start from.
void PropertySystem::Destroy(GameEntity* entity) {
    if (!entity || !entity->pProperties) return;
    Properties* props = entity->pProperties;
    Property** first = props->Array();
    if (*first) {
        for (Property** p = props->GetLastProperty();; p--) {
            // Shared components stay alive for the other entities of the type; the descriptor ends
            // them with its last user. The record must still exist here, because the flag is read
            // from it.
            if (!((*p)->pReflect->flags & PRF_Shared)) {
                (*p)->Deinit();
                (*p)->~Property();
            }
            if (p == first) break;
        }
    }
    // This has to follow the loop, which reads the shared components too: the last release frees
    // them.
    if (pInstance && entity->pDescriptor) pInstance->DestroyDescriptor(entity->pDescriptor->pName);
    FreeBlock(props);
    entity->pProperties = nullptr;
}

PropertyDesc* PropertySystem::CreateDescriptor(const char* name, GameEntity* entity, PropertyReflect** records,
                                               int count, const PropertyCreator** creators, int sharedCount,
                                               int sharedBytes) {
    // The first entity of a type builds the descriptor, and its shared components are set up with
    // that entity. Later entities find it by name and only add to the count.
    PropertyDesc* desc = count >= 1 && name ? FindDescriptor(name) : nullptr;
    if (!desc && sharedCount > 0 && name) {
        const size_t bytes = PropertyDesc::HeaderBytes() + Properties::ArrayBytes(sharedCount) + (size_t)sharedBytes;
        char* block = (char*)QV_ALLOC(bytes);
        desc = new (block) PropertyDesc{};
        Property** array = desc->Array();
        char* memory = block + PropertyDesc::HeaderBytes() + Properties::ArrayBytes(sharedCount);
        int n = 0;
        for (int i = 0; i < count; i++)
            if (creators[i] && (creators[i]->iFlags & PRF_Shared))
                PROPERTY_ADD(&array[n], creators[i], records[i], entity, memory, n);
        array[n] = nullptr;
        desc->pName = name;
        // Must come before the count goes up, because AddDescriptor sets it to 0. The first entity
        // leaves it at 1, the second at 2.
        AddDescriptor(desc);
    }
    if (desc) desc->iRefCount++;
    return desc;
}

// The name must be set already, since it chooses the bucket. No check is made for a name that is
// present; CreateDescriptor looks for it first.
void PropertySystem::AddDescriptor(PropertyDesc* desc) {
    desc->pNextDesc = pDescListHead;
    desc->iRefCount = 0;
    pDescListHead = desc;
    PropertyDesc*& bucket = pDescHashBuckets[QVUtil_StringHash(desc->pName, PROPERTY_DESC_BUCKETS)];
    desc->pNextHash = bucket;
    bucket = desc;
}

PropertyDesc* PropertySystem::FindDescriptor(const char* name) {
    if (!name) return nullptr;
    // Different names can fall into one bucket, so the name itself is compared along the chain.
    for (PropertyDesc* d = pDescHashBuckets[QVUtil_StringHash(name, PROPERTY_DESC_BUCKETS)]; d; d = d->pNextHash)
        if (QVString_CaseCompare(d->pName, name) == 0) return d;
    return nullptr;
}

void PropertySystem::DestroyDescriptor(const char* name) {
    if (!name) return;
    // Holds the address of the pointer that leads to the descriptor, be it the bucket or the
    // previous entry's pNextHash. The entry can then be unlinked without knowing which of the two
    // it was.
    PropertyDesc** link = &pDescHashBuckets[QVUtil_StringHash(name, PROPERTY_DESC_BUCKETS)];
    for (; *link; link = &(*link)->pNextHash)
        if (QVString_CaseCompare((*link)->pName, name) == 0) break;
    PropertyDesc* desc = *link;
    // A type with no shared components has no descriptor and ends here. With three users the first
    // two calls return here as well, and the third goes on to free.
    if (!desc || --desc->iRefCount > 0) return;
    for (Property** p = desc->Array(); *p; p++) {
        (*p)->Deinit();
        (*p)->~Property();
    }
    *link = desc->pNextHash;
    // Off the list of all descriptors too, so that it never names freed memory.
    for (PropertyDesc** l = &pDescListHead; *l; l = &(*l)->pNextDesc)
        if (*l == desc) {
            *l = desc->pNextDesc;
            // The loop must stop now: its step reads through *l, which is null if this was the
            // last descriptor.
            break;
        }
    FreeBlock(desc);
}
