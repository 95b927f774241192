/*
 * Builds a level chunk's props from its ini file, creates other props on request, and finds them
 * again by id. CreateDescriptor turns a type name into a descriptor through the alias chain of the
 * global model ini; a prop then goes through NewProp, LoadProp and AddProp in that order.
 * LoadChunk is a state machine that keeps its place in members, so BeginChunkLoad must run first
 * and LoadChunk is called again until it returns true. Creations queued by CreatePropDeferred are
 * carried out by CreateNextDeferred, which LoadChunk calls between its steps. The id resolver is a
 * separate static hash table with its own PropResolver_Init and PropResolver_Deinit.
 */
#include "qv/scene/QVSceneManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/OS.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVProp.h"

QVSceneManager* gQV = nullptr;
// While this is false, OverBudget answers false, so LoadChunk runs to the end of the chunk in one
// call.
bool QVSceneManager::bChunksUseHeaps = false;
// Open-addressed table of QVSCENE_RESOLVER_SLOTS entries, null outside PropResolver_Init and
// PropResolver_Deinit. An id of -1 marks an empty slot.
QVPropMapping* QVSceneManager::pPropMapping = nullptr;
int QVSceneManager::nmbrOfMappings = 0;
bool QVSceneManager::bPackageSystemInUse = false;

namespace {

// Must give the same case-blind order as CompareNameToCreator: Init sorts the table with this one,
// and FindCreator searches it with the other.
int CompareCreators(const void* a, const void* b) {
    return Str_CompareIgnoreCase(((const QVPropCreationTable*)a)->pName, ((const QVPropCreationTable*)b)->pName);
}

int CompareNameToCreator(const void* key, const void* row) {
    return Str_CompareIgnoreCase((const char*)key, ((const QVPropCreationTable*)row)->pName);
}

// Sections of a chunk file that hold no props.
bool IsSkippedSection(const char* name) {
    return Str_CompareIgnoreCase(name, "HEADER") == 0 || Str_CompareIgnoreCase(name, "BOUNDING_REGION") == 0 ||
           Str_CompareIgnoreCase(name, "SWAP_GROUP_INFO") == 0 ||
           Str_CompareIgnoreCase(name, "QVPortalSceneEntityData") == 0;  // the chunk's sectors and portals
}

// The first line of a section with that field name, or none.
QVIniLine* FindSectionField(QVIni* ini, QVIniLine* sectionLine, const char* field) {
    // The scan ends at the next line that has a section name, so a field of a later section is not
    // found by mistake. A null section gives null, which lets CreateDescriptor pass on the result
    // of a failed GotoLine.
    if (!ini || !sectionLine) return nullptr;
    for (QVIniLine* l = ini->GetSubLine(sectionLine); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField(field)) return l;
    return nullptr;
}

// Needs an id of 1 or more, which FindMapping and PropResolver_Add check, since a negative id
// would give a negative index.
int HomeSlot(int id) { return id % QVSCENE_RESOLVER_SLOTS; }

// The slot holding the prop's id, or -1.
int FindMapping(int id) {
    // Rejecting ids below 1 also keeps -1, the empty mark, from being looked up as an id.
    if (!QVSceneManager::pPropMapping || id < 1) return -1;
    // Linear probing from the home slot, wrapping at the end of the table. The probe count ends
    // the search in a table that is completely full and lacks the id.
    for (int probe = 0, i = HomeSlot(id); probe < QVSCENE_RESOLVER_SLOTS;
         probe++, i = (i + 1) % QVSCENE_RESOLVER_SLOTS) {
        const QVPropMapping& m = QVSceneManager::pPropMapping[i];
        // An empty slot proves the id absent, because PropResolver_Add takes the first empty slot
        // from home onwards and PropResolver_Remove closes the gaps it makes.
        if (m.id == -1) return -1;
        if (m.id == id) return i;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up

namespace {

// Whether the working chunk may share resources of chunk `sectionID`: one it
// depends on along its chain, or any when it may use every loaded resource.
// Answered here for QVResource because the scene sits above the modules that
// own resources.
bool QVScene_ChunkMayUse(int sectionID) {
    QVLevelChunk* working = gQV ? gQV->GetWorkingChunk() : nullptr;
    if (!working) return false;
    // A dependency loop is a broken set-up, not a reason to hang: the chain is
    // never longer than the number of slots.
    int hops = 0;
    // The walk starts at the chunk the working one depends on, not at the working chunk itself.
    for (QVLevelChunk* c = working->pDependentChunk; c && hops < QVSCENE_MAX_CHUNKS; c = c->pDependentChunk, hops++)
        if (c->uniqueID == sectionID) return true;
    return (working->privateFlags & QVCHUNK_USE_ALL_RESOURCES) != 0;
}

// The collision managers' questions about props, answered here because the
// scene sits above the collision module.
bool QVScene_PropZoneEnabled(QVSceneManager* sceneMan, const QVProp* prop, int chunkID) {
    return sceneMan->IsEnabled(prop, chunkID);
}
// True for a prop marked cell-dirty or one whose type has an animation; the second test covers
// props that carry no such flag.
bool QVScene_PropMovesOnItsOwn(const QVProp* prop) {
    return (prop->flags & QVPF_CellDirty) || (prop->pDescriptor && prop->pDescriptor->pAnimation);
}

}  // namespace

// Stores the set-up values, installs the callbacks through which lower modules ask about chunks
// and props, sorts the creation table and empties the deferred queue. It has to run before
// FindCreator or CreatePropDeferred can succeed.
void QVSceneManager::Init(QVSceneManagerInit* init) {
    pGlobalModelIni = init->pGlobalModelIni;
    pGlobalLevelIni = init->pGlobalLevelIni;
    pSceneCreationTable = init->pPropCreationTable;
    propDistMultiplier = init->propDistMultiplier;
    minPropDist = init->minPropDist;
    availableFrameFraction = init->availableFrameTime;
    bInitialised = true;
    bHasBeenOptimised = false;
    pCurrentLv3Line = nullptr;
    QVLevelChunk::pResolver = init->chunkResolver;
    QVResource::sChunkMayUse = QVScene_ChunkMayUse;
    QVCollisionManager::sPropZoneEnabled = QVScene_PropZoneEnabled;
    QVCollisionManager::sPropMovesOnItsOwn = QVScene_PropMovesOnItsOwn;
    numberOfCreatorFunctions = 0;
    // The table ends at the first row with a null name. It is sorted in place, so the caller's own
    // array is reordered and must stay alive for as long as types are looked up.
    if (pSceneCreationTable) {
        while (pSceneCreationTable[numberOfCreatorFunctions].pName) numberOfCreatorFunctions++;
        qsort(pSceneCreationTable, (size_t)numberOfCreatorFunctions, sizeof(QVPropCreationTable), CompareCreators);
    }
    pDeferredPropQueue = (DeferredProp*)QV_ALLOC(sizeof(DeferredProp) * QVSCENE_DEFERRED_PROPS);
    // Zeroing matters: a null pPropName is what marks a queue entry as free.
    memset(pDeferredPropQueue, 0, sizeof(DeferredProp) * QVSCENE_DEFERRED_PROPS);
    deferredPropHead = deferredPropTail = 0;
    deferredDepth = 0;
    // -1 means that no deferred creation is running, so the next request starts a family of its
    // own.
    deferredFamily = -1;
    memset(deferredFamilies, 0, sizeof deferredFamilies);
}

void QVSceneManager::Deinit() {
    QVArchive_FreeBuffer(pDeferredPropQueue);
    // With a null queue, CreatePropDeferred and CreateNextDeferred both return false instead of
    // touching freed memory.
    pDeferredPropQueue = nullptr;
    bInitialised = false;
}

const char* QVSceneManager::WorkingChunkName() {
    QVLevelChunk* c = GetWorkingChunk();
    const char* name = c ? c->GetChunkName() : nullptr;
    return name ? name : "(none)";
}

// Cuts the name at the first occurrence of c: "tree.old.x" with '.' gives "tree". A name without
// c, or starting with it, comes back as the same pointer, so a caller must not assume that the
// result is a new string.
const char* QVSceneManager::StripExtension(const char* name, char c) {
    if (!name) return nullptr;
    const char* at = strchr(name, c);
    if (!at || at == name) return name;
    return Str_CopyString(name, (int)(at - name));
}

// ---------------------------------------------------------------------------
// Descriptors and props

QVPropCreationTable* QVSceneManager::FindCreator(const char* name) const {
    if (!name || !pSceneCreationTable || numberOfCreatorFunctions == 0) return nullptr;
    // Binary search, valid only because Init sorted the table; case does not matter.
    return (QVPropCreationTable*)bsearch(name, pSceneCreationTable, (size_t)numberOfCreatorFunctions,
                                         sizeof(QVPropCreationTable), CompareNameToCreator);
}

// Finds or builds the descriptor for a type name. It gathers the alias chain, takes the class from
// the first name in it that has one, reuses a descriptor the local chunk already has, and
// otherwise makes and loads a new one. On failure it returns null and leaves *creatorOut null.
QVPropDescriptor* QVSceneManager::CreateDescriptor(const char* name, QVPropCreationTable** creatorOut) {
    if (creatorOut) *creatorOut = nullptr;
    if (!name) return nullptr;
    QVIni* ini = pGlobalModelIni;
    QVIniLine* section = ini ? ini->GotoLine(name, nullptr) : nullptr;
    const bool isDefault = section == nullptr;
    // A type without a section of its own falls back to the "*" section, yet keeps its own name as
    // the first of the chain.
    if (isDefault && ini) section = ini->GotoLine("*", nullptr);

    // The chain of sections, the type's own first.
    const char* chainNames[QVSCENE_MAX_ALIAS_CHAIN];
    QVIniLine* chainLines[QVSCENE_MAX_ALIAS_CHAIN];
    int chain = 0;
    chainNames[chain] = name;
    chainLines[chain++] = section;
    // Each round looks for an alias in the section added last. For example, [oak] with alias tree
    // and [tree] with alias plant give the chain oak, tree, plant. An alias without a section is
    // still added, as its name may have a class, but it ends the chain.
    for (QVIniLine* alias = FindSectionField(ini, section, "alias"); alias;
         alias = FindSectionField(ini, chainLines[chain - 1], "alias")) {
        const char* next = alias->GetString(0);
        if (!next) break;
        for (int i = 0; i < chain; i++) {
            const char* own = chainLines[i] ? chainLines[i]->GetSectionName() : nullptr;
            // Both the name asked for and the section's real name are compared, since they differ
            // when "*" stands in for a missing section. An alias leading back to "*" is then
            // caught as well.
            if (Str_CompareIgnoreCase(next, chainNames[i]) == 0 || (own && Str_CompareIgnoreCase(next, own) == 0)) {
                OSReport("QVSceneManager: chunk %s: section [%s]: its alias chain comes back to [%s]; no descriptor\n",
                         WorkingChunkName(), name, next);
                return nullptr;
            }
        }
        if (chain == QVSCENE_MAX_ALIAS_CHAIN) {
            OSReport("QVSceneManager: chunk %s: section [%s]: alias chain longer than %d sections; no descriptor\n",
                     WorkingChunkName(), name, QVSCENE_MAX_ALIAS_CHAIN);
            return nullptr;
        }
        chainNames[chain] = next;
        chainLines[chain++] = ini->GotoLine(next, nullptr);
    }

    QVPropCreationTable* creator = nullptr;
    // The type's own name is tried first, so a class registered for it wins over one registered
    // for an alias.
    for (int i = 0; i < chain && !creator; i++) creator = FindCreator(chainNames[i]);
    if (!creator) {
        OSReport("QVSceneManager: chunk %s: section [%s]: no class for the type or its aliases; nothing created\n",
                 WorkingChunkName(), name);
        return nullptr;
    }
    if (creatorOut) *creatorOut = creator;

    // Comes after the class lookup so that *creatorOut is filled in for a shared descriptor too;
    // the caller needs it to make the prop.
    if (QVPropDescriptor* shared = FindDescriptorInLocalChunk(name)) return shared;

    QVPropDescriptor* desc = creator->pCreateDescFunc ? creator->pCreateDescFunc() : QV_NEW QVPropDescriptor;
    if (!desc) {
        OSReport("QVSceneManager: chunk %s: section [%s]: the class made no descriptor\n", WorkingChunkName(), name);
        if (creatorOut) *creatorOut = nullptr;
        return nullptr;
    }
    AddPropDescriptor(desc);
    char* copy = nullptr;
    if (isDefault || !section) {
        // The "*" section's name would be the wrong one here, so the descriptor gets its own copy
        // of the requested name. Otherwise it points at the section's name in the ini, which must
        // then outlive the descriptor.
        copy = (char*)QV_ALLOC(QVCHUNK_NAME_LENGTH);
        QVString_CopySafe(copy, name, QVCHUNK_NAME_LENGTH);
        desc->pName = copy;
    } else {
        desc->pName = section->GetSectionName();
    }
    desc->Init();
    // Set after Init, which gives the flags their default value and would wipe the bit.
    if (copy) desc->flags |= QVPF_OwnsName;
    desc->pCreator = creator;
    // Base section first, so a type's own lines override what it inherits.
    for (int i = chain - 1; i >= 0; i--) desc->ParseGMSection(ini, chainLines[i]);
    desc->LoadDone();
    return desc;
}

// Makes a prop and initialises it, but neither loads its lines nor adds it to the scene; the
// caller does both. A class without a create function is reported like one that returned null.
QVProp* QVSceneManager::NewProp(QVPropCreationTable* creator, QVPropDescriptor* descriptor, const char* what) {
    QVProp* prop = creator && creator->pCreatePropFunc ? creator->pCreatePropFunc(descriptor) : nullptr;
    if (!prop) {
        OSReport("QVSceneManager: chunk %s: section [%s]: the class made no prop\n", WorkingChunkName(), what);
        return nullptr;
    }
    // Must precede Init, which copies the descriptor's flags into the prop.
    prop->pDescriptor = descriptor;
    prop->Init();
    return prop;
}

// Runs LoadDone with the prop's type on the loadingTypes stack, where MayCreateNow sees it if
// LoadDone creates further props.
void QVSceneManager::LoadProp(QVProp* prop) {
    const bool tracked = loadingDepth < QVSCENE_MAX_LOADING_DEPTH;
    // When the stack is full the type is not pushed, and tracked remembers this so that the pop
    // below matches the push.
    if (tracked) loadingTypes[loadingDepth++] = prop->pDescriptor ? prop->pDescriptor->pName : nullptr;
    prop->LoadDone();
    if (tracked) loadingDepth--;
}

// Stops endless recursion of CreateProp through LoadDone. If A's LoadDone creates B and B's
// creates A, the stack holds A and B, so the second A is refused and reported as "A > B > A". A
// chain of different types is refused once the stack is full. A null name passes, because
// CreateDescriptor turns it away.
bool QVSceneManager::MayCreateNow(const char* name) {
    if (!name) return true;
    bool loading = false;
    for (int i = 0; i < loadingDepth && !loading; i++)
        loading = loadingTypes[i] && Str_CompareIgnoreCase(loadingTypes[i], name) == 0;
    if (!loading && loadingDepth < QVSCENE_MAX_LOADING_DEPTH) return true;
    char chain[256] = "";
    size_t used = 0;
    for (int i = 0; i <= loadingDepth && used < sizeof chain; i++) {
        const char* type = i < loadingDepth ? (loadingTypes[i] ? loadingTypes[i] : "?") : name;
        // snprintf returns the length it wanted to write, so used can pass the buffer's size when
        // the text is cut; the loop condition then ends the loop before the subtraction could
        // wrap.
        const int n = snprintf(chain + used, sizeof chain - used, i < loadingDepth ? "%s > " : "%s", type);
        if (n < 0) break;
        used += (size_t)n;
    }
    if (loading)
        OSReport("QVSceneManager: chunk %s: [%s] not created: the type contains itself (%s)\n", WorkingChunkName(),
                 name, chain);
    else
        OSReport("QVSceneManager: chunk %s: [%s] not created: props created inside the loads of others nested "
                 "deeper than %d (%s)\n",
                 WorkingChunkName(), name, QVSCENE_MAX_LOADING_DEPTH, chain);
    return false;
}

// Creates a prop at once, in the middle of whatever is running. Returns null when the type is
// refused, has no class or makes no prop.
QVProp* QVSceneManager::CreateProp(const char* name, QVPropCallback callback, void* userData) {
    if (!MayCreateNow(name)) return nullptr;
    QVPropCreationTable* creator = nullptr;
    QVPropDescriptor* desc = CreateDescriptor(name, &creator);
    if (!desc) return nullptr;
    QVProp* prop = NewProp(creator, desc, name);
    if (!prop) return nullptr;
    // Runs after Init and before LoadDone, so values the callback sets are in place when the prop
    // finishes loading.
    if (callback) callback(prop, userData);
    LoadProp(prop);
    AddProp(prop);
    return prop;
}

// Queues a creation for CreateNextDeferred. The name and out pointers are stored as they are, so
// both must stay valid until the request is handled. *out is null until then, and stays null if
// the creation fails. False means that nothing was queued.
bool QVSceneManager::CreatePropDeferred(const char* name, QVProp** out, QVPropCallback callback, void* userData) {
    if (out) *out = nullptr;
    if (!pDeferredPropQueue || !name) return false;
    DeferredProp& e = pDeferredPropQueue[deferredPropHead];
    // The queue is a ring, written at the head and read at the tail. A head entry still in use
    // means that the ring is full.
    if (e.pPropName) {
        OSReport("QVSceneManager: deferred creation of [%s] refused: all %d requests are waiting\n", name,
                 QVSCENE_DEFERRED_PROPS);
        return false;
    }
    // Asked for outside a deferred creation: a new family; inside one: the
    // running creation's family, while it has creations left.
    int family = deferredFamily;
    if (family < 0) {
        for (int i = 0; i < QVSCENE_DEFERRED_FAMILIES && family < 0; i++)
            if (deferredFamilies[i].live == 0) family = i;
        if (family < 0) return false;  // cannot happen: each live family holds a waiting request
        deferredFamilies[family].left = QVSCENE_MAX_DEFERRED_FAMILY;
    }
    // The budget is shared by a whole family. Were it 3, a request from outside could lead to two
    // more, whether nested or side by side, before the next is refused.
    if (deferredFamilies[family].left <= 0) {
        OSReport("QVSceneManager: chunk %s: deferred creation of [%s] refused: one request led to %d already\n",
                 WorkingChunkName(), name, QVSCENE_MAX_DEFERRED_FAMILY);
        return false;
    }
    deferredFamilies[family].left--;
    // live counts the family's requests that are waiting or being created; at 0 its slot can serve
    // a new family.
    deferredFamilies[family].live++;
    e.family = family;
    e.ppProp = out;
    e.pPropName = name;
    e.pCallback = callback;
    e.pUserData = userData;
    // Requests from outside a deferred creation get depth 0, and those made while one runs get its
    // depth plus one.
    e.depth = deferredDepth;
    deferredPropHead = (deferredPropHead + 1) % QVSCENE_DEFERRED_PROPS;
    return true;
}

// Handles the oldest request. True means that an entry was taken off the queue, even if no prop
// came of it, so a caller can go on until it gets false.
bool QVSceneManager::CreateNextDeferred() {
    if (!pDeferredPropQueue) return false;
    DeferredProp e = pDeferredPropQueue[deferredPropTail];
    if (!e.pPropName) return false;
    // The entry is free again before anything it creates may queue more.
    pDeferredPropQueue[deferredPropTail] = DeferredProp{};
    deferredPropTail = (deferredPropTail + 1) % QVSCENE_DEFERRED_PROPS;
    if (e.depth >= QVSCENE_MAX_DEFERRED_DEPTH) {
        OSReport("QVSceneManager: chunk %s: deferred creation of [%s] nested deeper than %d; not created\n",
                 WorkingChunkName(), e.pPropName, QVSCENE_MAX_DEFERRED_DEPTH);
        deferredFamilies[e.family].live--;
        return true;
    }
    const int outer = deferredDepth;
    const int outerFamily = deferredFamily;
    // Requests made by the descriptor, the callback or LoadDone below pick up this depth and
    // family. The previous values are put back afterwards, which keeps nested calls correct.
    deferredDepth = e.depth + 1;
    deferredFamily = e.family;
    QVPropCreationTable* creator = nullptr;
    QVPropDescriptor* desc = CreateDescriptor(e.pPropName, &creator);
    QVProp* prop = desc ? NewProp(creator, desc, e.pPropName) : nullptr;
    if (prop) {
        if (e.pCallback) e.pCallback(prop, e.pUserData);
        LoadProp(prop);
        AddProp(prop);
    }
    deferredDepth = outer;
    deferredFamily = outerFamily;
    // Released only now, so the family's slot cannot be handed out again while its creation is
    // still running.
    deferredFamilies[e.family].live--;
    if (e.ppProp) *e.ppProp = prop;
    return true;
}

// ---------------------------------------------------------------------------
// Chunk loading

void QVSceneManager::BeginChunkLoad(QVIni* chunkIni) {
    propInitState = PIS_Descriptor;
    propDependentCount = 0;
    propinit_instancePoolCount = 0;
    propinit_pIni = chunkIni;
    pCurrentLv3Line = chunkIni ? chunkIni->GetFirstLine() : nullptr;
    propinit_pOldLine = nullptr;
    propinit_pCreator = nullptr;
    propinit_pDescriptor = nullptr;
    propinit_pInstance = nullptr;
}

bool QVSceneManager::OverBudget(OSTick start) const {
    if (!bChunksUseHeaps) return false;
    // The budget is a share of one frame: a fraction of 0.25 allows a quarter of
    // QVSCENE_FRAME_TICKS.
    const double budget = (double)availableFrameFraction * QVSCENE_FRAME_TICKS;
    return (double)(OSTick)(OSGetTick() - start) > budget;
}

// Returns true when the whole chunk is read and false when the time is used up. Each section goes
// through Descriptor, DescriptorDependents, Instance and InstanceDependents. In the switch, break
// ends a piece of work and leads to the time check, while continue goes to the next state without
// it. As the check follows the work, every call makes some progress.
bool QVSceneManager::LoadChunk() {
    const OSTick start = OSGetTick();
    QVIni* ini = propinit_pIni;
    for (;;) {
        switch (propInitState) {
        case PIS_Descriptor: {
            // The end of the file is noticed only here, after the last section's dependents are
            // done.
            if (!pCurrentLv3Line) return true;
            propinit_pOldLine = pCurrentLv3Line;
            propinit_instancePoolCount = 0;
            propDependentCount = 0;
            propinit_pDescriptor = nullptr;
            propinit_pCreator = nullptr;
            propinit_pInstance = nullptr;
            propInitState = PIS_DescriptorDependents;
            const char* section = propinit_pOldLine->GetSectionName();
            if (section && !IsSkippedSection(section)) {
                // The pool count has to be known before the instances, as it decides whether the
                // section makes pooled or placed props.
                QVIniLine* pool = FindSectionField(ini, propinit_pOldLine, "pool");
                propinit_instancePoolCount = pool ? pool->GetInt(0) : 0;
                if (propinit_instancePoolCount < 0) propinit_instancePoolCount = 0;
                propinit_pDescriptor = CreateDescriptor(section, &propinit_pCreator);
            }
            break;
        }
        case PIS_DescriptorDependents:
        case PIS_InstanceDependents: {
            // One request is handled per pass, and the state stays the same until the queue is
            // empty, so props the descriptor asked for exist before its first instance is made.
            if (propinit_pDescriptor && CreateNextDeferred()) {
                propDependentCount++;
                break;
            }
            // A section with "pool 2" goes Instance, InstanceDependents, Instance,
            // InstanceDependents, with the count falling from 2 to 0, and then moves on to the
            // next section. Its placed instances are thus not read.
            if (propInitState == PIS_DescriptorDependents) {
                propInitState = PIS_Instance;
            } else if (propinit_instancePoolCount != 0 && propinit_pDescriptor) {
                propInitState = PIS_Instance;
            } else {
                pCurrentLv3Line = ini ? ini->GetNextLine(propinit_pOldLine) : nullptr;
                propInitState = PIS_Descriptor;
            }
            continue;  // a change of state is no work of its own
        }
        case PIS_Instance: {
            // Skipped sections and types that failed to load pass through here without making any
            // prop.
            if (!propinit_pDescriptor) {
                propInitState = PIS_InstanceDependents;
                continue;
            }
            if (propinit_instancePoolCount != 0) {
                propinit_instancePoolCount--;
                const char* what = propinit_pOldLine->GetSectionName();
                if (QVProp* prop = NewProp(propinit_pCreator, propinit_pDescriptor, what)) {
                    LoadProp(prop);
                    AddProp(prop);
                    prop->Disable();  // pooled props wait disabled until they are used
                }
                propInitState = PIS_InstanceDependents;
                break;
            }
            // Placed instances, one per step: pCurrentLv3Line walks the
            // section's lines from its first sub-line.
            if (pCurrentLv3Line == propinit_pOldLine) pCurrentLv3Line = ini->GetSubLine(propinit_pOldLine);
            // Lines with neither a section nor a field name separate one instance from the next,
            // and several in a row count as one gap.
            while (pCurrentLv3Line && !pCurrentLv3Line->GetSectionName() && !pCurrentLv3Line->GetFieldName())
                pCurrentLv3Line = ini->GetNextLine(pCurrentLv3Line);
            // No further instance: the cursor goes back to the section line, from which
            // InstanceDependents finds the next section.
            if (!pCurrentLv3Line || pCurrentLv3Line->GetSectionName()) {
                pCurrentLv3Line = propinit_pOldLine;
                propInitState = PIS_InstanceDependents;
                continue;
            }
            QVProp* prop = NewProp(propinit_pCreator, propinit_pDescriptor, propinit_pOldLine->GetSectionName());
            propinit_pInstance = prop;
            // The lines are stepped over even when no prop was made; otherwise the cursor would
            // stay put and the same instance would be tried forever.
            for (; pCurrentLv3Line && !pCurrentLv3Line->GetSectionName() && pCurrentLv3Line->GetFieldName();
                 pCurrentLv3Line = ini->GetNextLine(pCurrentLv3Line))
                if (prop) prop->LoadLine(pCurrentLv3Line);
            if (prop) {
                LoadProp(prop);
                AddProp(prop);
            }
            propinit_pInstance = nullptr;
            // A section's last instance leaves the cursor on the next section
            // (or the end); the instance loop returns it to the section line.
            if (!pCurrentLv3Line || pCurrentLv3Line->GetSectionName()) {
                pCurrentLv3Line = propinit_pOldLine;
                propInitState = PIS_InstanceDependents;
            }
            break;
        }
        }
        if (OverBudget(start)) return false;
    }
}

// ---------------------------------------------------------------------------
// The id resolver

void QVSceneManager::PropResolver_Init() {
    // The table is allocated once and reused; a later call only empties it.
    if (!pPropMapping) pPropMapping = (QVPropMapping*)QV_ALLOC(sizeof(QVPropMapping) * QVSCENE_RESOLVER_SLOTS);
    for (int i = 0; i < QVSCENE_RESOLVER_SLOTS; i++) pPropMapping[i] = QVPropMapping{-1, nullptr};
    nmbrOfMappings = 0;
}

void QVSceneManager::PropResolver_Deinit() {
    QVArchive_FreeBuffer(pPropMapping);
    pPropMapping = nullptr;
    nmbrOfMappings = 0;
}

// Registers a prop under its unique id; ids below 1 are ignored without a report. Nothing checks
// whether the id is already there, so a second prop with it gets a separate entry, and a lookup
// returns whichever is reached first.
void QVSceneManager::PropResolver_Add(QVProp* prop, const char* name) {
    if (!prop || prop->uniqueID < 1 || !pPropMapping) return;
    // Also what lets the search for a free slot end: in a full table it would go round forever.
    if (nmbrOfMappings >= QVSCENE_RESOLVER_SLOTS) {
        const char* chunk = gQV ? gQV->WorkingChunkName() : "(none)";
        const char* type = QVProp_TypeName(prop);
        OSReport("QVSceneManager: chunk %s: section [%s]: id %d (%s) not registered: the id resolver holds %d ids\n",
                 chunk, type, prop->uniqueID, name ? name : "", QVSCENE_RESOLVER_SLOTS);
        return;
    }
    // Two ids a whole table size apart share a home slot: 5 and QVSCENE_RESOLVER_SLOTS + 5 both
    // start at slot 5, so the later one lands in slot 6 if that is free.
    int i = HomeSlot(prop->uniqueID);
    while (pPropMapping[i].id != -1) i = (i + 1) % QVSCENE_RESOLVER_SLOTS;
    pPropMapping[i] = QVPropMapping{prop->uniqueID, prop};
    nmbrOfMappings++;
}

void QVSceneManager::PropResolver_Remove(QVProp* prop) {
    if (!prop || prop->uniqueID < 1) return;
    int hole = FindMapping(prop->uniqueID);
    if (hole < 0) return;
    pPropMapping[hole] = QVPropMapping{-1, nullptr};
    nmbrOfMappings--;
    // Re-pack the run after the hole so that every entry stays reachable from its home slot.
    for (int step = 1, j = (hole + 1) % QVSCENE_RESOLVER_SLOTS; step < QVSCENE_RESOLVER_SLOTS;
         step++, j = (j + 1) % QVSCENE_RESOLVER_SLOTS) {
        if (pPropMapping[j].id == -1) break;
        const int h = HomeSlot(pPropMapping[j].id);
        // An entry may stay if its home lies after the hole, up to its own slot j, going round the
        // table. With the hole at 5 and j at 6, an entry with home 6 stays, but one with home 5
        // must move into the hole, or a search would stop at the empty slot 5. The second form
        // covers a run that wraps past the end.
        const bool homeInRange = hole <= j ? (hole < h && h <= j) : (h > hole || h <= j);
        if (homeInRange) continue;
        pPropMapping[hole] = pPropMapping[j];
        pPropMapping[j] = QVPropMapping{-1, nullptr};
        // Moving the entry opened a new hole at j, so the rest of the run is checked against that
        // one.
        hole = j;
    }
}

// Returns the prop with that id, or null when it is unknown or its chunk is not available yet.
QVProp* QVSceneManager::PropResolver_Resolve(int id) {
    const int i = FindMapping(id);
    if (i < 0) return nullptr;
    QVProp* prop = pPropMapping[i].pProp;
    // The working chunk's own props resolve whatever state the chunk is in, so they can refer to
    // each other while it is still loading.
    if (prop->parentChunkID == QVResource::sWorkingChunkIndex) return prop;
    if (!gQV || prop->parentChunkID < 0 || prop->parentChunkID >= QVSCENE_MAX_CHUNKS) return nullptr;
    QVLevelChunk** chunks = gQV->GetChunkArray();
    QVLevelChunk* chunk = chunks ? chunks[prop->parentChunkID] : nullptr;
    // Props of another chunk are handed out only once that chunk is ready or locked by the
    // application, not while it is in any other state.
    if (chunk && (chunk->currentState == CS_Ready || chunk->currentState == CS_ApplicationLocked)) return prop;
    return nullptr;
}
