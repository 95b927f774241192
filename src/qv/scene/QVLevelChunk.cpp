/*
 * Drives one level slot from empty through loading to ready and back, a step per UpdateState call.
 * A request leaves names or flags behind; the state methods act on them and return the next state,
 * or 0 to stay. privateFlags records what has been set up, so that teardown can undo just that,
 * even for a load cut short by a newer request. When chunks use heaps, a load allocates above a
 * mark and StateRelease frees it by going back there. Create and then Init come before the first
 * update, Destroy at the end.
 */
#include "qv/scene/QVLevelChunk.h"

#include <cstring>

#include "platform/OS.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/sound/Sound.h"

QVChunkAppHooks gChunkApp = {};
int QVLevelChunk::idCounter = 1;
void (*QVLevelChunk::pResolver)(const char* chunkName) = nullptr;

namespace {

// Stands for "no mark taken"; StateRelease tests for it before it releases the heaps.
const QVHeapPos kNoMark = (QVHeapPos)-1;

const char* LevelExt() { return gQVDefaults.sys.pLevelExt ? gQVDefaults.sys.pLevelExt : ""; }

bool SoundOn() { return System_GetCommandLineParameter("sound", true) != nullptr; }

// A field's name compared by its part before the first "_".
bool FieldIs(const QVIniLine* line, const char* name) {
    // "overlay_03" is compared by its first 7 characters and matches "overlay"; "overlays" has 8
    // and does not.
    const char* f = line->GetFieldName();
    if (!f) return false;
    const char* end = strchr(f, '_');
    const int len = end ? (int)(end - f) : (int)strlen(f);
    return len == (int)strlen(name) && strnicmp(f, name, len) == 0;
}

bool NameIs(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

// A package is in once the queue says so; a request the queue refused
// (handle 0) has nothing to wait for: its files are read from the disc.
bool PackageIn(int handle) { return handle == 0 || QVPackage_QIsLoaded(handle, nullptr, nullptr); }

// The model name with ".mdl" (unless it holds it already) is on the disc, or the model is loaded.
bool ModelAvailable(const char* name) {
    const char* file = strstr(name, ".mdl") || strstr(name, ".MDL") ? name : Str_Printf("%s.mdl", name);
    return QVArchive_Exists(file, nullptr) || QVModel_IsAvailable(name);
}

}  // namespace

// ---------------------------------------------------------------------------
// Slot life

QVHeap* QVLevelChunk::Mem2BlockHeap() {
    // Takes the current heap if it is a mem2 one, else its partner, else the main heap.
    QVHeap* cur = QVHeap::Current();
    return cur && cur->mem2 ? cur : cur && cur->pPartnerHeap ? cur->pPartnerHeap : QVHeap::Main();
}

void QVLevelChunk::Create(int chunkMem, int soundMem, int maxSounds, int compareMem, const char* name, int chunkMem2,
                          int compareMem2) {
    if (QVSceneManager::bChunksUseHeaps) {
        void* mem = QV_ALLOC(chunkMem);
        chunkHeap.Init(chunkMem, 0, name, mem, false);
        // Taken while the heap is still empty, for Destroy. The mark for a single load is
        // heapMark, which MarkHeaps sets later and higher up.
        firstMark = chunkHeap.Mark();
        QVHeap* m2 = Mem2BlockHeap();
        if (m2) m2->Push();
        void* mem2 = QV_ALLOC(chunkMem2);
        if (m2) QVHeap::Pop();
        chunkMem2Heap.Init(chunkMem2, 0, Str_Printf("%sM2", name), mem2, true);
        firstMarkMem2 = chunkMem2Heap.Mark();
        // The link lets Mem2BlockHeap find the second heap while the first one is current.
        chunkHeap.pPartnerHeap = &chunkMem2Heap;
        chunkMem2Heap.pPartnerHeap = &chunkHeap;
    } else {
        firstMark = firstMarkMem2 = kNoMark;
    }
    heapMark = heapMarkMem2 = kNoMark;
    // A compare size of 0 falls back to the real size of the heap.
    memCompareValue = compareMem ? compareMem : chunkMem;
    mem2CompareValue = compareMem2 ? compareMem2 : chunkMem2;
    // With chunk heaps on, the prop file object and the collision manager lie below the mark each
    // load takes, so they survive an unload and serve the next load.
    if (QVSceneManager::bChunksUseHeaps) chunkHeap.Push();
    pLv3Ini = (QVIni*)QV_ALLOC(sizeof(QVIni));
    memset(pLv3Ini, 0, sizeof(QVIni));
    pColMan = new (__FILE__, __LINE__) QVCollisionManager;
    pColMan->pChunk = this;
    if (QVSceneManager::bChunksUseHeaps) QVHeap::Pop();
    // -2 means that the slot has not settled its bank area yet, -1 that it has none; from 0 up it
    // is the area's id. StateLoadSound settles it during the first load.
    soundBankMemID = -2;
    soundReservedCount = 0;
    loadQ = LoadQueue{};
    loadQ.flagsToApply = 7;
    publicFlags = 7;
    privateFlags = 0;
    customFlags = 3;
    maxTerrainDrawDist = 200000.0f;
    pDependentChunk = nullptr;
    refCountDependentChunks = 0;
    theme = false;
    workingChunkIndex = QVResource::sWorkingChunkIndex;
    // UpdateState does nothing in this state; Init makes the slot usable.
    currentState = CS_Invalid;
}

void QVLevelChunk::Init(QVLevelChunkInit* init) {
    currentState = CS_Unloaded;
    sceneGroupsEnabledMask = 0xFFFFFF;
    sceneGroupsDisabledMask = 0x80000000;
    bGlobalChunk = init && init->bGlobal;
    // The global chunk has the fixed id -1 and uses up no number of the counter.
    uniqueID = bGlobalChunk ? -1 : idCounter++;
    pWorkingProp = nullptr;
    pWorkingDescriptor = nullptr;
    pWaterModel = nullptr;
    pWaterSubobjects = nullptr;
    pTerrainDrawCallback = nullptr;
    pAppData = init ? init->pAppData : nullptr;
}

// Deinit first runs the slot down to unloaded. The objects made in Create are then freed before
// the heaps that may hold them are released.
void QVLevelChunk::Destroy() {
    Deinit();
    if (soundBankMemID >= 0) {
        Sound_UnloadBank(soundBankMemID);
        soundBankMemID = -1;
    }
    privateFlags &= ~QVCHUNK_SOUND_DONE;
    if (pLv3Ini) QVArchive_FreeBuffer(pLv3Ini);
    pLv3Ini = nullptr;
    delete pColMan;
    pColMan = nullptr;
    if (QVSceneManager::bChunksUseHeaps) {
        // The block addresses are fetched before DeInit, as they are needed afterwards to free the
        // blocks.
        void* mem = (void*)chunkHeap.startOfMem;
        void* mem2 = (void*)chunkMem2Heap.startOfMem;
        chunkHeap.Release(firstMark);
        chunkMem2Heap.Release(firstMarkMem2);
        chunkHeap.DeInit();
        chunkMem2Heap.DeInit();
        QVArchive_FreeBuffer(mem);
        QVArchive_FreeBuffer(mem2);
        firstMark = firstMarkMem2 = kNoMark;
    }
    currentState = CS_Invalid;
}

// There is room for one request, so a second call replaces the first. A slot that is loading sees
// the name through NewLoadOrLock, drops its load at the next check and starts this one once it is
// unloaded.
void QVLevelChunk::QueueChunkLoad(const char* levelName, const char* chunkName, bool enable) {
    QVString_CopySafe(loadQ.levelNameToLoad, levelName ? levelName : "", QVCHUNK_NAME_LENGTH);
    QVString_CopySafe(loadQ.chunkNameToLoad, chunkName ? chunkName : "", QVCHUNK_NAME_LENGTH);
    loadQ.flagsToApply = enable ? 7 : 0;
}

// A ready slot with a queued name does not count as ready, since its content is about to go.
bool QVLevelChunk::IsReady() const {
    return (currentState == CS_Ready || currentState == CS_ApplicationLocked) && !loadQ.chunkNameToLoad[0];
}

const char* QVLevelChunk::GetChunkName() const {
    const char* name = nullptr;
    // Once loaded, the name comes from the prop file, because StateReset empties the loading name.
    // Before that the name being loaded wins over one that is merely queued.
    if (currentState == CS_Ready || currentState == CS_ApplicationLocked || currentState == CS_Deinit)
        name = pLv3Ini ? pLv3Ini->name : nullptr;
    else if (loadQ.loadingChunkName[0])
        name = loadQ.loadingChunkName;
    else if (loadQ.chunkNameToLoad[0])
        name = loadQ.chunkNameToLoad;
    return QVSceneManager::StripExtension(name, '.');
}

// Drops a queued load and asks for the lock, which a later UpdateState takes. A keep lock goes
// from ready straight to locked with the content in place. The other kind hides the chunk at once,
// lets it unload and locks the empty slot.
void QVLevelChunk::LockChunk(int lockType, bool useAllResources) {
    loadQ.chunkNameToLoad[0] = 0;
    loadQ.levelNameToLoad[0] = 0;
    if (useAllResources) privateFlags |= QVCHUNK_USE_ALL_RESOURCES;
    privateFlags |= QVCHUNK_LOCK_REQUESTED;
    if (lockType == QVCHUNK_LOCK_TYPE_KEEP) {
        privateFlags = (privateFlags | QVCHUNK_LOCK_KEEP) & ~QVCHUNK_LOCK_EMPTY;
    } else {
        RegisterCollision(false);
        publicFlags = 0;
        privateFlags |= QVCHUNK_LOCK_EMPTY;
    }
}

// The request and taken flags stay set; StateApplicationLocked or StateUnloaded clears them when
// it ends the lock.
void QVLevelChunk::UnlockChunk() { privateFlags &= ~(QVCHUNK_LOCKED | QVCHUNK_LOCK_KEEP); }

void QVLevelChunk::UnloadChunkAsync() {
    // Sets the state directly, so it also does by hand what UpdateState does on the way into
    // CS_Deinit: the stage starts over and the application will be told.
    currentState = CS_Deinit;
    deinitStage = DS_Begin;
    privateFlags = (privateFlags | QVCHUNK_BUSY) & ~QVCHUNK_APP_TOLD_GOING;
}

// Blocks until the slot is unloaded by calling UpdateState in a loop. The names are cleared first,
// or a queued load would keep IsReady false.
void QVLevelChunk::Deinit() {
    if (currentState == CS_Invalid) return;
    loadQ.chunkNameToLoad[0] = 0;
    loadQ.levelNameToLoad[0] = 0;
    // Finish what is in progress first.
    while (!IsReady()) {
        if (currentState == CS_Unloaded) return;
        QVModel_RemoveDestroyedModels();
        // The bank load moves on through Sound_Update, and StateLoadSound would otherwise wait for
        // it in this loop without end.
        if (currentState == CS_LoadSound) Sound_Update();
        UpdateState();
    }
    LeaveDependency();
    theme = false;
    if (gChunkApp.ChunkInitComplete) gChunkApp.ChunkInitComplete(this, false);
    currentState = CS_Deinit;
    deinitStage = DS_Begin;
    // The hook has just been called above, so the flag keeps StateDeinit from calling it a second
    // time.
    privateFlags |= QVCHUNK_BUSY | QVCHUNK_APP_TOLD_GOING;
    while (currentState != CS_Unloaded) {
        QVModel_RemoveDestroyedModels();
        UpdateState();
    }
    uniqueID = -1;
}

// Counts on the other chunk how many depend on it; LeaveDependency takes the count back. Its theme
// mark stays until that chunk's own Deinit clears it.
void QVLevelChunk::SetDependentChunk(QVLevelChunk* chunk) {
    pDependentChunk = chunk;
    if (chunk) {
        chunk->refCountDependentChunks++;
        chunk->theme = true;
    }
}

void QVLevelChunk::LeaveDependency() {
    if (!pDependentChunk) return;
    pDependentChunk->refCountDependentChunks--;
    pDependentChunk = nullptr;
}

// The flag mirrors whether the manager is in the collision list, so repeated calls with the same
// value neither add it twice nor remove it twice.
void QVLevelChunk::RegisterCollision(bool on) {
    if (on && !(privateFlags & QVCHUNK_COLLISION_REGISTERED)) {
        QVCollision_AddManager(pColMan);
        privateFlags |= QVCHUNK_COLLISION_REGISTERED;
    } else if (!on && (privateFlags & QVCHUNK_COLLISION_REGISTERED)) {
        QVCollision_RemoveManager(pColMan);
        privateFlags &= ~QVCHUNK_COLLISION_REGISTERED;
    }
}

void QVLevelChunk::ApplyFlags(unsigned int flags) {
    RegisterCollision((flags & QVCHUNK_PUBLIC_COLLISION) != 0);
    publicFlags = flags;
}

// Must be paired with Deactivate, which pops whatever heap is on top.
void QVLevelChunk::Activate() {
    if (QVSceneManager::bChunksUseHeaps) chunkHeap.Push();
}

void QVLevelChunk::Deactivate() {
    if (QVSceneManager::bChunksUseHeaps) QVHeap::Pop();
}

QVHeap* QVLevelChunk::GetHeap() { return QVSceneManager::bChunksUseHeaps ? &chunkHeap : QVHeap::Current(); }

QVHeap* QVLevelChunk::GetMem2Heap() { return QVSceneManager::bChunksUseHeaps ? &chunkMem2Heap : QVHeap::Current(); }

void QVLevelChunk::SetHeapOverflow(bool main, bool mem2) {
    chunkHeap.allowOverflow = main;
    chunkMem2Heap.allowOverflow = mem2;
}

// ---------------------------------------------------------------------------
// The state machine

void QVLevelChunk::UpdateState() {
    int next = 0;
    switch (currentState) {
    case CS_Invalid: break;
    case CS_Unloaded: next = StateUnloaded(); break;
    case CS_LoadingIni: next = StateLoadingIni(); break;
    case CS_LoadSound: next = StateLoadSound(); break;
    case CS_Loading: next = StateLoading(); break;
    case CS_Init: next = StateInit(); break;
    case CS_Resolve: next = StateResolve(); break;
    case CS_Optimise:
        if (Optimise()) {
            pWorkingProp = nullptr;
            pWorkingDescriptor = nullptr;
            privateFlags |= QVCHUNK_OPTIMISED;
            next = CS_Reset;
        }
        break;
    case CS_Reset: next = StateReset(); break;
    case CS_Ready: next = StateReady(); break;
    case CS_Deinit: next = StateDeinit(); break;
    case CS_Release: next = StateRelease(); break;
    case CS_ApplicationLocked: next = StateApplicationLocked(); break;
    }
    if (next == 0) return;
    // Each entry to teardown through a state method restarts its stages and makes the application
    // hook due again.
    if (next == CS_Deinit) {
        deinitStage = DS_Begin;
        privateFlags &= ~QVCHUNK_APP_TOLD_GOING;
    }
    currentState = (ChunkState)next;
}

// A waiting load name or lock request makes the loading states give up. StateUnloaded has emptied
// the names of the current load by then, so a name found here belongs to a newer request.
bool QVLevelChunk::NewLoadOrLock() const {
    return loadQ.chunkNameToLoad[0] != 0 || (privateFlags & QVCHUNK_LOCK_REQUESTED) != 0;
}

void QVLevelChunk::MarkHeaps() {
    if (!QVSceneManager::bChunksUseHeaps) return;
    heapMark = chunkHeap.Mark();
    heapMarkMem2 = chunkMem2Heap.Mark();
}

void QVLevelChunk::SoundBankName(char* name, int size) const {
    QVString_CopySafe(name, loadQ.loadingChunkName, size);
    if (gChunkApp.LoadSoundGetFilename) gChunkApp.LoadSoundGetFilename(name, size);
}

static bool IsGlobalChunkName(const char* name) { return Str_CompareIgnoreCase(name, "global") == 0; }

int QVLevelChunk::StateUnloaded() {
    privateFlags &= ~QVCHUNK_PROGRESS_BITS;
    if (privateFlags & QVCHUNK_LOCK_REQUESTED) {
        // An empty lock passes here twice. The first time it takes the lock; after the unlock the
        // slot runs through teardown and returns with the taken flag set, which ends the lock.
        // Without that flag it would lock itself again.
        if (privateFlags & QVCHUNK_LOCK_TAKEN) {  // the lock is over
            privateFlags &= ~(QVCHUNK_LOCK_REQUESTED | QVCHUNK_LOCK_TAKEN);
            return 0;
        }
        MarkHeaps();
        privateFlags |= QVCHUNK_LOCKED | QVCHUNK_LOCK_TAKEN;
        return CS_ApplicationLocked;  // the application may now use the slot's empty heaps
    }
    // A load also waits here while another one holds the package system.
    if (!loadQ.chunkNameToLoad[0] || QVSceneManager::bPackageSystemInUse) return 0;
    MarkHeaps();
    if (gChunkApp.InitChunkBegin) gChunkApp.InitChunkBegin(this);
    // The request moves to the loading names and its own fields are emptied, so a later
    // QueueChunkLoad can be told apart from this load.
    memcpy(loadQ.loadingLevelName, loadQ.levelNameToLoad, QVCHUNK_NAME_LENGTH);
    memcpy(loadQ.loadingChunkName, loadQ.chunkNameToLoad, QVCHUNK_NAME_LENGTH);
    loadQ.levelNameToLoad[0] = 0;
    loadQ.chunkNameToLoad[0] = 0;
    privateFlags |= QVCHUNK_BUSY;
    if (!IsGlobalChunkName(loadQ.loadingChunkName)) StartSoundBank();
    return CS_LoadSound;
}

void QVLevelChunk::StartSoundBank() {
    bankLoadStarted = false;
    char name[QVCHUNK_NAME_LENGTH];
    SoundBankName(name, sizeof name);
    const char* bank = Str_Printf("sfx_%s", name);
    // An area of -1 means the slot has none, so no bank is loaded. Without a bank file or with
    // sound off there is nothing to do either.
    if (soundBankMemID == -1 || !QVArchive_Exists(Str_Printf("%s.wsb", bank), nullptr) || !SoundOn()) return;
    char bankName[QVCHUNK_NAME_LENGTH + 8];
    QVString_CopySafe(bankName, bank, sizeof bankName);
    // Waits for a bank of another load, but for a limited number of Sound_Update calls; after that
    // this chunk goes without its bank.
    for (int i = 0; i < QVCHUNK_BANK_WAIT && Sound_IsBankLoading(); i++) Sound_Update();
    if (Sound_IsBankLoading()) {
        OSReport("QVLevelChunk: chunk %s: another sound bank is still loading; %s is skipped\n",
                 loadQ.loadingChunkName, bankName);
        return;
    }
    // A slot that has an area passes its id again; the first load, still at -2, passes -1.
    Sound_LoadBank(bankName, true, soundBankMemID >= 0 ? soundBankMemID : -1);
    bankLoadStarted = true;
}

int QVLevelChunk::StateLoadSound() {
    // Holds the load while a bank is expected but not in. The global chunk, a slot without an
    // area, a missing bank file or sound being off means no bank is expected, and the load goes
    // on.
    if (!IsGlobalChunkName(loadQ.loadingChunkName)) {
        char name[QVCHUNK_NAME_LENGTH];
        SoundBankName(name, sizeof name);
        if (soundBankMemID != -1 && QVArchive_Exists(Str_Printf("sfx_%s%s", name, ".wsb"), nullptr) &&
            !(privateFlags & QVCHUNK_SOUND_DONE) && SoundOn() && !Sound_IsBankLoaded(nullptr))
            return 0;
    }
    if (soundBankMemID == -2) {
        // The slot's bank area is the one its first bank went into; a slot
        // that loaded none has none (never another slot's bank).
        s32 id = -1;
        if (!bankLoadStarted || !Sound_IsBankLoaded(&id)) id = -1;
        soundBankMemID = id;
    }
    bankLoadStarted = false;
    privateFlags |= QVCHUNK_SOUND_DONE;
    // Stops unloaded slots from starting a load until FreeHeldPackage clears it.
    QVSceneManager::bPackageSystemInUse = true;
    QVHeap::ActivateTempMemOverride();
    packageHandle =
        QVPackage_QLoadDynamic(Str_Printf("%s%s.bni", loadQ.loadingChunkName, LevelExt()), 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (packageHandle == 0)
        OSReport("QVLevelChunk: chunk %s: the package queue refused the prop-file package\n", loadQ.loadingChunkName);
    return CS_LoadingIni;
}

// Gives back the handle and the package system together, so other slots can start loading again.
void QVLevelChunk::FreeHeldPackage() {
    QVPackage_QFree(packageHandle);
    packageHandle = 0;
    QVSceneManager::bPackageSystemInUse = false;
}

int QVLevelChunk::StateLoadingIni() {
    if (!PackageIn(packageHandle)) return 0;
    // From here until the flag is cleared below, a load that is given up leaves this package for
    // StateDeinit to free.
    privateFlags |= QVCHUNK_PROPFILE_PACKAGE;
    if (NewLoadOrLock()) return CS_Deinit;
    const char* file = Str_Printf("%s%s", loadQ.loadingChunkName, LevelExt());
    QVHeap::ActivateTempMemOverride();
    const int opened = pLv3Ini->Init(file, 4, nullptr);
    QVHeap::DeactivateTempMemOverride();
    if (!opened)
        OSReport("QVLevelChunk: chunk %s: prop file %s.bni is missing or damaged; the chunk loads without props\n",
                 loadQ.loadingChunkName, file);
    // Set even if the file failed to open, so Deinit is called on the object in either case.
    privateFlags |= QVCHUNK_PROPFILE_OPEN;
    // The small prop file package is released before the chunk's main package is requested, as
    // packageHandle can hold just one.
    FreeHeldPackage();
    privateFlags &= ~QVCHUNK_PROPFILE_PACKAGE;
    if (NewLoadOrLock()) return CS_Deinit;
    // FreeHeldPackage has just cleared this, and the main package needs the package system again.
    QVSceneManager::bPackageSystemInUse = true;
    const char* package = gChunkApp.GetAlternatePackageFilename
                              ? gChunkApp.GetAlternatePackageFilename(loadQ.loadingChunkName)
                              : loadQ.loadingChunkName;
    packageHandle = QVPackage_QLoad(package, 0);
    if (packageHandle == 0)
        OSReport("QVLevelChunk: chunk %s: the package queue refused package %s\n", loadQ.loadingChunkName,
                 package ? package : "(none)");
    initStage = IS_Begin;
    return CS_Loading;
}

int QVLevelChunk::StateLoading() {
    privateFlags &= ~QVCHUNK_SOUND_DONE;
    if (!PackageIn(packageHandle)) return 0;
    privateFlags |= QVCHUNK_PACKAGE_LOADED;
    // Tested on each call, so a load can be given up between set-up stages. After this state the
    // next test is in StateReset, so a newer request waits until the props are created, resolved
    // and reset.
    if (NewLoadOrLock()) return CS_Deinit;
    if (!InitChunk()) return 0;
    if (gQV) gQV->BeginChunkLoad(pLv3Ini);
    return CS_Init;
}

int QVLevelChunk::StateInit() {
    // LoadChunk is called once per update until it reports that the props are done.
    if (gQV && !gQV->LoadChunk()) return 0;
    QVGrass_LevelInit();
    // The package flag is dropped here although the package stays held; StateResolve frees it.
    privateFlags = (privateFlags & ~QVCHUNK_PACKAGE_LOADED) | QVCHUNK_PROPS_CREATED;
    pWorkingProp = nullptr;
    pWorkingDescriptor = nullptr;
    if (pResolver) pResolver(QVSceneManager::StripExtension(pLv3Ini->name, '.'));
    return CS_Resolve;
}

int QVLevelChunk::StateResolve() {
    // The package is kept until the props have been resolved, and is then freed along with the
    // open prop file.
    if (!ResolveAllProps()) return 0;
    FreeHeldPackage();
    privateFlags |= QVCHUNK_PROPS_RESOLVED;
    if (privateFlags & QVCHUNK_PROPFILE_OPEN) {
        pLv3Ini->Deinit();
        privateFlags &= ~QVCHUNK_PROPFILE_OPEN;
    }
    return CS_Optimise;
}

int QVLevelChunk::StateReset() {
    if (!ResetAllProps()) return 0;
    privateFlags |= QVCHUNK_RESET;
    if (NewLoadOrLock()) return CS_Deinit;
    // InitChunk has registered the collision already, so a load queued with enable false takes it
    // out of the list again here.
    RegisterCollision((loadQ.flagsToApply & QVCHUNK_PUBLIC_COLLISION) != 0);
    publicFlags = loadQ.flagsToApply;
    if (gChunkApp.ChunkInitComplete) gChunkApp.ChunkInitComplete(this, true);
    pWorkingProp = nullptr;
    pWorkingDescriptor = nullptr;
    loadQ.loadingLevelName[0] = 0;
    loadQ.loadingChunkName[0] = 0;
    // Used up by this load; the next QueueChunkLoad sets it anew.
    loadQ.flagsToApply = 0;
    privateFlags &= ~QVCHUNK_BUSY;
    return CS_Ready;
}

int QVLevelChunk::StateReady() {
    if (!NewLoadOrLock()) return 0;
    // A keep lock skips the unload. For an empty lock or a new load the content has to go first.
    if (privateFlags & QVCHUNK_LOCK_KEEP) {
        privateFlags |= QVCHUNK_LOCKED | QVCHUNK_LOCK_TAKEN;
        return CS_ApplicationLocked;
    }
    privateFlags |= QVCHUNK_BUSY;
    return CS_Deinit;  // a queued load starts once the slot is unloaded
}

int QVLevelChunk::StateApplicationLocked() {
    if (privateFlags & QVCHUNK_LOCKED) return 0;
    // After an empty lock the slot is torn down again, which also releases what was allocated in
    // its heaps meanwhile. The request flag stays set on purpose, as StateUnloaded needs it to see
    // that the lock is over.
    if (privateFlags & QVCHUNK_LOCK_EMPTY) {
        privateFlags = (privateFlags | QVCHUNK_BUSY) & ~QVCHUNK_USE_ALL_RESOURCES;
        return CS_Deinit;
    }
    privateFlags &= ~(QVCHUNK_LOCK_REQUESTED | QVCHUNK_LOCK_TAKEN | QVCHUNK_USE_ALL_RESOURCES);
    return CS_Ready;
}

int QVLevelChunk::StateDeinit() {
    // DeinitChunk may need several updates, and the flag keeps the hook to one call for all of
    // them.
    if (!(privateFlags & QVCHUNK_APP_TOLD_GOING)) {
        if (gChunkApp.ChunkInitComplete) gChunkApp.ChunkInitComplete(this, false);
        privateFlags |= QVCHUNK_APP_TOLD_GOING;
    }
    if (!DeinitChunk()) return 0;
    // At most one package is held, and these flags tell at which point the load stopped. With
    // neither set there is none to free here.
    if (privateFlags & QVCHUNK_PROPFILE_PACKAGE) {
        FreeHeldPackage();
        privateFlags &= ~QVCHUNK_PROPFILE_PACKAGE;
    } else if (privateFlags & QVCHUNK_PACKAGE_LOADED) {
        FreeHeldPackage();
        privateFlags &= ~QVCHUNK_PACKAGE_LOADED;
    }
    LeaveDependency();
    frameDestroyCount = 0;
    privateFlags |= QVCHUNK_TORN_DOWN;
    return CS_Release;
}

int QVLevelChunk::StateRelease() {
    // Lets some updates pass between teardown and the release of the memory. With a wait of 2, the
    // third call would go on.
    if (++frameDestroyCount <= QVCHUNK_RELEASE_WAIT) return 0;
    // Only marks set when the load (or lock) began are released to: a slot
    // sent here without one (an unload of an empty slot) keeps its heaps as they are.
    if (QVSceneManager::bChunksUseHeaps && heapMark != kNoMark) {
        // Frees in one go what was allocated since MarkHeaps, so nothing may still point into it.
        // The marks are then reset so that they are not used twice.
        chunkHeap.Release(heapMark);
        chunkMem2Heap.Release(heapMarkMem2);
        heapMark = heapMarkMem2 = kNoMark;
    }
    if (System_GetCommandLineParameter("AutoLevelSwitch", false) && soundBankMemID >= 0) {
        Sound_UnloadBank(soundBankMemID);
        soundBankMemID = -1;
    }
    loadQ.loadingLevelName[0] = 0;
    loadQ.loadingChunkName[0] = 0;
    privateFlags = (privateFlags | QVCHUNK_RELEASED) & ~QVCHUNK_BUSY;
    return CS_Unloaded;
}

// ---------------------------------------------------------------------------
// Base set-up and tear-down stages

template <class F>
void QVLevelChunk::ForEachEntryLine(F fn) {
    // Finds this chunk's entry in the global level file and calls fn for each line under it. It
    // depends on the loading names, which StateReset empties, so it is of use during a load only.
    QVIni* ini = gQV ? gQV->pGlobalLevelIni : nullptr;
    if (!ini) return;
    const char* chunk = loadQ.loadingChunkName;
    QVIniLine* found = nullptr;
    bool isSection = false;
    for (QVIniLine* l = ini->GetFirstLine(); l;) {
        if (FieldIs(l, "chunk") && NameIs(l->GetString(0), chunk)) {
            found = l;
            break;
        }
        // The line of the right level leads into its sub-lines, where the search for the chunk
        // goes on.
        if (FieldIs(l, "level") && NameIs(l->GetString(0), loadQ.loadingLevelName)) {
            l = ini->GetSubLine(l);
            continue;
        }
        if (NameIs(l->GetSectionName(), chunk)) {
            found = l;
            isSection = true;
            break;
        }
        l = ini->GetNextLine(l);
    }
    if (!found) return;
    for (QVIniLine* l = ini->GetSubLine(found); l; l = ini->GetNextLine(l)) {
        // An entry found as a section ends where the next section begins.
        if (isSection && l->GetSectionName()) break;
        fn(l);
    }
}

bool QVLevelChunk::InitChunk() {
    // Runs the one stage that initStage names and does not move it on; true says that this stage
    // is done. Each stage sets a flag that DeinitChunk or a later state relies on.
    switch (initStage) {
    case IS_Terrain:
        ForEachEntryLine([&](QVIniLine* l) {
            if (!FieldIs(l, "overlay") || !l->GetString(0)) return;
            const char* model = l->GetString(0);
            if (ModelAvailable(model)) AddTerrainModel(QVSceneManager::StripExtension(model, '.'), l->GetInt(1));
        });
        privateFlags |= QVCHUNK_TERRAIN_ADDED;
        return true;
    case IS_Collision: {
        const int max = gQVDefaults.collision.maxGroundPlanes > 0 ? gQVDefaults.collision.maxGroundPlanes : 0;
        const char** names = max ? (const char**)QV_TALLOC(sizeof(char*) * max) : nullptr;
        char* text = max ? (char*)QV_TALLOC(QVCHUNK_NAME_LENGTH * max) : nullptr;
        int count = 0;
        ForEachEntryLine([&](QVIniLine* l) {
            if (!l->IsField("ground") || !l->GetString(0)) return;
            // Also covers a maximum of 0, where no buffers exist and nothing may be written.
            if (count >= max) {
                OSReport("QVLevelChunk: chunk %s: more than %d ground lines; %s is left out\n",
                         loadQ.loadingChunkName, max, l->GetString(0));
                return;
            }
            // The names lie one after another in a single block of fixed-size entries, so the
            // third starts at twice QVCHUNK_NAME_LENGTH, and names[] points into it.
            char* name = text + QVCHUNK_NAME_LENGTH * count;
            QVString_CopySafe(name, QVSceneManager::StripExtension(l->GetString(0), '.'), QVCHUNK_NAME_LENGTH);
            names[count++] = name;
        });
        pColMan->Init(count ? names : nullptr, -1, gQV, count);
        QVCollision_AddManager(pColMan);
        // Both buffers are temporary and go in the reverse order of their allocation, once Init
        // has returned.
        QVArchive_FreeBuffer(text);
        QVArchive_FreeBuffer(names);
        // The manager was added directly, so the registered flag is set by hand to keep
        // RegisterCollision in step with the list.
        privateFlags |= QVCHUNK_COLLISION_INIT | QVCHUNK_COLLISION_REGISTERED;
        return true;
    }
    case IS_Water:
        ForEachEntryLine([&](QVIniLine* l) {
            // The first water line whose model is available wins; later ones are passed over.
            if (pWaterModel || !FieldIs(l, "fftwater") || !l->GetString(0)) return;
            const char* name = l->GetString(0);
            if (!QVArchive_Exists(Str_Printf("%s.mdl", name), nullptr) && !QVModel_IsAvailable(name)) return;
            pWaterModel = QV_NEW QVFFTWater;
            pWaterModel->Init(name);
            QVModel* model = pWaterModel->pModel;
            if (model) QVModel_EnableScissoring(model, true);
            const int n = model ? QVModel_GetNmbrOfSubObjects(model, (SubObjectType)0) : 0;
            // Two entries more than the model has sub-objects, so there is a valid array even
            // without a model.
            pWaterSubobjects = (short*)QV_ALLOC(sizeof(short) * (n + 2));
            privateFlags |= QVCHUNK_WATER_CREATED;
        });
        return true;
    case IS_User:
        if (gChunkApp.UserInit) gChunkApp.UserInit(this, true);
        // Set even without a hook, so teardown calls UserInit with false if one is installed by
        // then.
        privateFlags |= QVCHUNK_USER_INIT;
        return true;
    default: return false;
    }
}

bool QVLevelChunk::DeinitChunk() {
    // Runs the stage in deinitStage without moving it on. Apart from the first, the stages test
    // what was set up, so a load that stopped early is undone as far as it got.
    switch (deinitStage) {
    case DS_Begin:
        QVGrass_LevelDeinit();
        pColMan->Enable(false);
        return true;
    case DS_User:
        if (privateFlags & QVCHUNK_USER_INIT) {
            if (gChunkApp.UserInit) gChunkApp.UserInit(this, false);
            privateFlags &= ~QVCHUNK_USER_INIT;
        }
        return true;
    case DS_Water:
        if (privateFlags & QVCHUNK_WATER_CREATED) {
            if (pWaterModel) {
                pWaterModel->Deinit();
                delete pWaterModel;
            }
            pWaterModel = nullptr;
            QVArchive_FreeBuffer(pWaterSubobjects);
            pWaterSubobjects = nullptr;
            privateFlags &= ~QVCHUNK_WATER_CREATED;
        }
        return true;
    case DS_Collision:
        if (privateFlags & QVCHUNK_COLLISION_INIT) {
            pColMan->Deinit();
            privateFlags &= ~QVCHUNK_COLLISION_INIT;
        }
        // Does nothing if LockChunk or ApplyFlags has already taken the manager out of the list.
        RegisterCollision(false);
        return true;
    case DS_Ini:
        // Still set when the load ended before StateResolve closed the file.
        if (privateFlags & QVCHUNK_PROPFILE_OPEN) {
            pLv3Ini->Deinit();
            privateFlags &= ~QVCHUNK_PROPFILE_OPEN;
        }
        return true;
    default: return false;
    }
}
