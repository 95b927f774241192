/*
 * Owns a fixed pool of level chunks and passes each engine call on to them: state steps, updates,
 * drawing, loading, searches and zone switches. Init builds the pool and Deinit takes it down in
 * stages; ppChunks holds the chunks, while the draw and update lists hold the same pointers in
 * orders that can be changed. Code that must run in the context of one chunk is put between
 * SetWorkingChunk(chunk) and SetWorkingChunk(nullptr), and what is added in between goes to that
 * chunk. Load requests are first matched against what the chunks already hold or have queued, and
 * then ChunkManager picks a slot.
 */
#include "game/LoadLevel/PortalChunkSceneManager.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "game/Effects/NQScreenEffectManager.h"
#include "game/LoadLevel/ChunkManager.h"
#include "game/LoadLevel/PortalLevelChunk.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVView.h"

namespace {

// A null on either side never matches, so two unnamed chunks do not count as the same.
bool Same(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

// The cast is unchecked. It relies on Init having made the pool with
// PortalLevelChunk::ChunkCreator, so a different creator must still yield that type.
PortalLevelChunk* AsPortal(QVLevelChunk* c) { return static_cast<PortalLevelChunk*>(c); }

}  // namespace

// Null is accepted and gives false, so callers can pass list entries without testing them first.
bool PortalChunkSceneManager::IsLive(const QVLevelChunk* c) {
    return c && (c->currentState == CS_Ready || c->currentState == CS_ApplicationLocked);
}

// A disabled bit beats an enabled one. With groupMask 0x5 and enabled 0x4, a disabled mask of 0x1
// gives false because it shares bit 0 with the group, while 0x2 gives true. A group mask of zero
// is never enabled, since it has no bit to match.
bool PortalChunkSceneManager::ZoneEnabled(unsigned int groupMask, unsigned int enabled, unsigned int disabled,
                                          unsigned int bits) {
    // Bit 31 in the group's own mask turns it off, whatever the chunk's masks say.
    if (groupMask & 0x80000000u) return false;
    if (!(enabled & groupMask & bits)) return false;
    return !(disabled & groupMask & bits);
}

void PortalChunkSceneManager::Init(QVSceneManagerInit* init) {
    QVSceneManager::Init(init);
    pathMap.Init();
    // Heaps are used unless the pool has exactly two chunks or the enginechunks parameter is
    // given.
    bChunksUseHeaps = !(init->maxLoadedChunks == 2 || System_GetCommandLineParameter("enginechunks", false));
    pChunkCreator = PortalLevelChunk::ChunkCreator;
    PropResolver_Init();
    maxLoadedChunks = init->maxLoadedChunks;
    activeSection = -1;
    ppChunks = (QVLevelChunk**)QV_ALLOC(sizeof(QVLevelChunk*) * maxLoadedChunks);
    ppChunkDrawList = (QVLevelChunk**)QV_ALLOC(sizeof(QVLevelChunk*) * maxLoadedChunks);
    ppChunkUpdateList = (QVLevelChunk**)QV_ALLOC(sizeof(QVLevelChunk*) * maxLoadedChunks);
    for (int i = 0; i < maxLoadedChunks; i++) {
        const QVChunkInit& ci = init->chunkInit[i];
        char name[24];
        snprintf(name, sizeof name, "Chunk%d", i);
        // Set by hand because SetWorkingChunk can only find chunks that are already in ppChunks,
        // and this one does not exist yet.
        QVResource::sWorkingChunkIndex = i;
        QVLevelChunk* c = pChunkCreator(name);
        c->Create(ci.chunkMem, ci.soundMem, ci.maxSounds, ci.compareMem, name, ci.chunkMem2, ci.compareMem2);
        c->SetHeapOverflow(true, true);
        // Must come before SetWorkingChunk, which looks the chunk up by ID. The search then stops
        // at this slot at the latest and does not reach slots that are still unfilled.
        ppChunks[i] = c;
        SetWorkingChunk(c);
        QVLevelChunk::QVLevelChunkInit li{ci.bGlobal, ci.pAppData};
        c->Init(&li);
        SetWorkingChunk(nullptr);
        // The chunks all share the manager's one path map, so it has to outlive them; Deinit
        // releases it after they are deleted.
        AsPortal(c)->pPathMap = &pathMap;
        // Both lists start in pool order, until SetChunkDrawOrder or SetChunkUpdateOrder changes
        // them.
        ppChunkDrawList[i] = ppChunkUpdateList[i] = c;
    }
    QVResource::sWorkingChunkIndex = -1;
    pWorkingChunk = nullptr;
    // Set last: until then UpdateState does nothing and the Find methods return null, even when
    // called from a chunk's own Init.
    bInitialised = true;
}

// Tears down in stages, with each stage finished for the whole pool before the next one starts:
// Deinit, Destroy, delete, then the shared tables and arrays.
void PortalChunkSceneManager::Deinit() {
    pathMap.FreeASPoolMemory();
    auto deinit = [&](int i) {
        if (!ppChunks[i]) return;
        SetWorkingChunk(ppChunks[i]);
        ppChunks[i]->Deinit();
        SetWorkingChunk(nullptr);
    };
    // Slots from 4 up that no other chunk depends on go first, then slots from 4 up whatever their
    // count, and the lowest four last. With six slots the last pass runs 3, 2, 1, 0.
    for (int i = maxLoadedChunks - 1; i >= 4; i--)
        if (ppChunks[i] && ppChunks[i]->refCountDependentChunks == 0) deinit(i);
    for (int i = maxLoadedChunks - 1; i >= 4; i--) deinit(i);
    for (int i = (maxLoadedChunks < 4 ? maxLoadedChunks : 4) - 1; i >= 0; i--) deinit(i);
    for (int i = maxLoadedChunks - 1; i >= 0; i--) {
        if (!ppChunks[i]) continue;
        SetWorkingChunk(ppChunks[i]);
        ppChunks[i]->Destroy();
        SetWorkingChunk(nullptr);
    }
    // Deleting waits until each chunk has been through Destroy, so none is freed while another is
    // still being taken down.
    for (int i = maxLoadedChunks - 1; i >= 0; i--) {
        delete ppChunks[i];
        ppChunks[i] = nullptr;
    }
    // Read after the chunks are gone and before the resolver closes, so it counts the mappings
    // they left behind.
    propsLeftAtDeinit = nmbrOfMappings;
    PropResolver_Deinit();
    bHasBeenOptimised = false;
    QVH_FREE(ppChunks, __FILE__, __LINE__);
    ppChunks = nullptr;
    bInitialised = false;
    QVH_FREE(ppChunkDrawList, __FILE__, __LINE__);
    QVH_FREE(ppChunkUpdateList, __FILE__, __LINE__);
    ppChunkDrawList = ppChunkUpdateList = nullptr;
    maxLoadedChunks = 0;
    pathMap.Deinit();
    QVSceneManager::Deinit();
}

bool PortalChunkSceneManager::Optimise() {
    bHasBeenOptimised = true;
    return true;
}

// The list ends at a null entry. A shorter list replaces only the leading entries and the
// remaining ones keep their old values.
void PortalChunkSceneManager::SetChunkUpdateOrder(QVLevelChunk** list) {
    for (int i = 0; list && list[i] && i < maxLoadedChunks; i++) ppChunkUpdateList[i] = list[i];
}

void PortalChunkSceneManager::SetChunkDrawOrder(QVLevelChunk** list) {
    for (int i = 0; list && list[i] && i < maxLoadedChunks; i++) ppChunkDrawList[i] = list[i];
}

// Publishes the chunk's ID and slot to QVResource and activates it; null undoes this. Calls do not
// nest: null leaves no working chunk instead of bringing back an earlier one, and going straight
// from one chunk to another would skip the first one's Deactivate.
void PortalChunkSceneManager::SetWorkingChunk(QVLevelChunk* chunk) {
    if (chunk) {
        QVResource::sWorkingChunkID = chunk->uniqueID;
        // Stays -1 if no slot has this chunk's ID.
        QVResource::sWorkingChunkIndex = -1;
        for (int i = 0; i < maxLoadedChunks; i++)
            if (ppChunks[i] && ppChunks[i]->uniqueID == chunk->uniqueID) {
                QVResource::sWorkingChunkIndex = i;
                break;
            }
        chunk->Activate();
        pWorkingChunk = chunk;
    } else {
        QVResource::sWorkingChunkID = -1;
        QVResource::sWorkingChunkIndex = -1;
        if (pWorkingChunk) pWorkingChunk->Deactivate();
        pWorkingChunk = nullptr;
    }
}

// Null whenever no working chunk is set, so callers outside such a bracket must test the result.
QVCollisionManager* PortalChunkSceneManager::GetCollisionManager() {
    return pWorkingChunk ? pWorkingChunk->pColMan : nullptr;
}

// Without a working chunk the prop is silently dropped; the descriptor and terrain versions below
// do the same.
void PortalChunkSceneManager::AddProp(QVProp* prop) {
    if (pWorkingChunk) pWorkingChunk->AddProp(prop);
}
void PortalChunkSceneManager::AddPropDescriptor(QVPropDescriptor* d) {
    if (pWorkingChunk) pWorkingChunk->AddDescriptor(d);
}
void PortalChunkSceneManager::AddTerrainModel(const char* name, int layer) {
    if (pWorkingChunk) pWorkingChunk->AddTerrainModel(name, layer);
}
QVPropDescriptor* PortalChunkSceneManager::FindDescriptorInLocalChunk(const char* name) {
    return pWorkingChunk ? pWorkingChunk->FindDescriptor(name) : nullptr;
}

// ---------------------------------------------------------------------------
// Frame operations

void PortalChunkSceneManager::UpdateState() {
    if (!bInitialised) return;
    // There is no IsLive test here, so chunks that are not ready yet get their state step too.
    for (int i = 0; i < maxLoadedChunks; i++) {
        SetWorkingChunk(ppChunks[i]);
        ppChunks[i]->UpdateState();
        SetWorkingChunk(nullptr);
    }
}

void PortalChunkSceneManager::Update() {
    // Distances are refreshed for the whole pool before any chunk updates its props.
    CalculateUpdateDistances();
    for (int i = 0; i < maxLoadedChunks; i++) {
        QVLevelChunk* c = ppChunkUpdateList[i];
        if (!IsLive(c)) continue;
        SetWorkingChunk(c);
        c->UpdateProps();
        SetWorkingChunk(nullptr);
    }
}

void PortalChunkSceneManager::CalculateVisibility(bool cameraUnderWater) {
    for (int i = 0; i < maxLoadedChunks; i++) {
        SetWorkingChunk(ppChunks[i]);
        ppChunks[i]->CalculateVisibility(cameraUnderWater);
        SetWorkingChunk(nullptr);
    }
}

void PortalChunkSceneManager::CalculateUpdateDistances() {
    for (int i = 0; i < maxLoadedChunks; i++) {
        SetWorkingChunk(ppChunks[i]);
        ppChunks[i]->CalculateUpdateDistances();
        SetWorkingChunk(nullptr);
    }
}

void PortalChunkSceneManager::DrawProps(int layer) {
    // The screen effects for this layer are drawn once, ahead of the props of every chunk.
    if (NQScreenEffectManager* fx = NQScreenEffectManager::Get()) fx->Draw(layer);
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunkDrawList[i])) ppChunkDrawList[i]->DrawProps(layer);
}

void PortalChunkSceneManager::DrawTerrain(int layer) {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunkDrawList[i])) ppChunkDrawList[i]->DrawTerrain(layer);
}

// Both ends are included; nothing is drawn when first is greater than last.
void PortalChunkSceneManager::DrawViZoneTerrain(int first, int last) {
    for (int layer = first; layer <= last; layer++) DrawTerrain(layer);
}

void PortalChunkSceneManager::DrawEnvironment() {
    const Matrix* cam = QVView_GetCameraMatrix();
    Matrix m = cam ? *cam : Matrix::identity;
    // Dropping the position and keeping the rotation makes the environment turn with the view but
    // never come nearer. Push and Pop keep this camera away from later drawing.
    m.SetTranslation(0.0f, 0.0f, 0.0f, 1.0f);
    QVView_Push();
    QVView_SetCameraMatrix(m);
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunkDrawList[i])) ppChunkDrawList[i]->DrawEnvironment(0);
    QVView_Clear(2, QVVector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0);
    QVView_Pop();
}

// Pass 0 runs for all chunks, then the shared FFT water, then pass 1, so no chunk's second pass
// comes before another's first. It goes in pool order, not by the draw list.
void PortalChunkSceneManager::DrawWater() {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunks[i]) && (ppChunks[i]->publicFlags & QVCHUNK_PUBLIC_UPDATED)) ppChunks[i]->DrawWater(0);
    QVFFTWater::ManagedDraw();
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunks[i]) && (ppChunks[i]->publicFlags & QVCHUNK_PUBLIC_UPDATED)) ppChunks[i]->DrawWater(1);
}

void PortalChunkSceneManager::PostDrawWater() {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunks[i]) && (ppChunks[i]->publicFlags & QVCHUNK_PUBLIC_UPDATED)) ppChunks[i]->PostDrawWater();
}

// ---------------------------------------------------------------------------
// Chunk loading

bool PortalChunkSceneManager::IsChunkLoaded(const char* name) {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (Same(ppChunks[i]->GetChunkName(), name)) return ppChunks[i]->currentState == CS_Ready;
    return false;
}

QVLevelChunk* PortalChunkSceneManager::ChooseChunk(QVChunkRequest* request) {
    return ChunkManager::Game_ChunkChooser(request, nullptr, 0, ppChunks, maxLoadedChunks);
}

// True means the chunk is already there, on its way or now queued; false means a null request or
// no slot to be had. Global requests skip the search for an existing copy and go straight to the
// chooser.
bool PortalChunkSceneManager::QueueChunkLoad(const char* levelName, QVChunkRequest* request, char**, int,
                                             const char*, bool, bool sync) {
    if (!request) return false;
    if (!request->bGlobal) {
        for (int i = 0; i < maxLoadedChunks; i++) {
            QVLevelChunk* c = ppChunks[i];
            const LoadQueue& q = c->loadQ;
            // A loading name counts only while nothing is queued behind it. With A loading and B
            // queued, the second test rejects A, which B is to replace, and the third accepts B.
            if ((c->currentState == CS_Ready && Same(c->GetChunkName(), request->pChunkName)) ||
                (Same(q.loadingChunkName, request->pChunkName) && !q.chunkNameToLoad[0]) ||
                Same(q.chunkNameToLoad, request->pChunkName))
                return true;
        }
    }
    request->sizeInKB = 0;
    request->bTemporary = false;
    QVLevelChunk* c = ChooseChunk(request);
    if (!c) return false;
    c->QueueChunkLoad(levelName, request->pChunkName, sync);
    return true;
}

// Can return null when the chooser finds no chunk, in which case nothing was locked.
QVLevelChunk* PortalChunkSceneManager::LockChunk(QVChunkRequest* request, char**, int) {
    QVLevelChunk* c = ChooseChunk(request);
    if (c) c->LockChunk(request->lockType, request->bTemporary);
    return c;
}

void PortalChunkSceneManager::UnlockChunk(QVLevelChunk* chunk) {
    if (chunk) chunk->UnlockChunk();
}

// Tests the lock flag rather than the load state; null gives false.
bool PortalChunkSceneManager::IsLockedChunkReadyForUse(QVLevelChunk* chunk) {
    return chunk && (chunk->privateFlags & QVCHUNK_LOCKED) != 0;
}

void PortalChunkSceneManager::EnableAllChunks(bool enable) {
    for (int i = 0; i < maxLoadedChunks; i++) ppChunks[i]->ApplyFlags(enable ? 7 : 0);
}

// ---------------------------------------------------------------------------
// Queries

QVPropDescriptor* PortalChunkSceneManager::FindDescriptor(const char* name) {
    if (!bInitialised) return nullptr;
    if (pWorkingChunk)
        if (QVPropDescriptor* d = pWorkingChunk->FindDescriptor(name)) return d;
    for (int i = 0; i < maxLoadedChunks; i++)
        if (ppChunks[i] != pWorkingChunk)
            if (QVPropDescriptor* d = ppChunks[i]->FindDescriptor(name)) return d;
    return nullptr;
}

QVProp* PortalChunkSceneManager::FindProp(const char* name) {
    if (!bInitialised) return nullptr;
    if (pWorkingChunk)
        if (QVProp* p = pWorkingChunk->FindProp(name)) return p;
    for (int i = 0; i < maxLoadedChunks; i++)
        if (ppChunks[i] != pWorkingChunk)
            if (QVProp* p = ppChunks[i]->FindProp(name)) return p;
    return nullptr;
}

QVTerrainModel* PortalChunkSceneManager::FindTerrainModel(const char* name) {
    if (!bInitialised) return nullptr;
    if (pWorkingChunk)
        if (QVTerrainModel* t = pWorkingChunk->FindTerrainModel(name)) return t;
    for (int i = 0; i < maxLoadedChunks; i++)
        if (ppChunks[i] != pWorkingChunk)
            if (QVTerrainModel* t = ppChunks[i]->FindTerrainModel(name)) return t;
    return nullptr;
}

// Gives the nearest live chunk, or null if none is live. The comparison is strict, so on a tie the
// lower slot wins: distances 3, 0, 0 pick slot 1.
QVLevelChunk* PortalChunkSceneManager::GetChunkAt(const QVVector3& p) {
    QVLevelChunk* best = nullptr;
    float bestDist = FLT_MAX;
    for (int i = 0; i < maxLoadedChunks; i++) {
        if (!IsLive(ppChunks[i])) continue;
        const float d = ppChunks[i]->GetDistanceFromPoint(p);
        if (d < bestDist) {
            bestDist = d;
            best = ppChunks[i];
        }
    }
    return best;
}

void PortalChunkSceneManager::SendMessage(QVMessage* msg, unsigned int searchMask, bool includeStatic,
                                          QVVector3* pos, float radius, bool onlyEnabled) {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunks[i])) ppChunks[i]->SendMessage(msg, searchMask, includeStatic, pos, radius, onlyEnabled);
}

int PortalChunkSceneManager::GetPropsInRange(QVProp** out, int max, const QVVector3& centre, float radius,
                                             int searchMask, bool unused) {
    int found = 0;
    // Each chunk writes after the results so far and gets only the room left. With max 10 and 4
    // found in the first chunk, the second gets out + 4 and a limit of 6.
    for (int i = 0; i < maxLoadedChunks && found < max; i++)
        found += ppChunks[i]->GetPropsInRange(out + found, max - found, centre, radius, searchMask, unused);
    return found;
}

void PortalChunkSceneManager::SetActivePoint(const QVVector3& point) {
    for (int i = 0; i < maxLoadedChunks; i++) ppChunks[i]->SetActivePoint(point);
}

void PortalChunkSceneManager::SetActivePoint(int player, const QVVector3& point) {
    for (int i = 0; i < maxLoadedChunks; i++) ppChunks[i]->SetActivePoint(player, point);
}

void PortalChunkSceneManager::ResetActivePoints() {
    for (int i = 0; i < maxLoadedChunks; i++) ppChunks[i]->ResetActivePoints();
}

void PortalChunkSceneManager::EnableTerrainModel(const char* name, bool enable) {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (IsLive(ppChunks[i])) ppChunks[i]->EnableTerrainModel(name, enable);
}

// Sets or clears bits in the enabled mask of one chunk, or of all when chunk is -1. The number is
// a uniqueID, not a slot. Mask 0x3 on 0x6 gives 0x7 when set and 0x4 when cleared.
void PortalChunkSceneManager::EnableZones(unsigned int mask, bool set, int chunk) {
    for (int i = 0; i < maxLoadedChunks; i++) {
        QVLevelChunk* c = ppChunks[i];
        if (chunk != -1 && c->uniqueID != chunk) continue;
        c->sceneGroupsEnabledMask = set ? c->sceneGroupsEnabledMask | mask : c->sceneGroupsEnabledMask & ~mask;
    }
}

// Works on a separate mask that ZoneEnabled lets win. A zone disabled here stays off after
// EnableZones, until this is called again with set false.
void PortalChunkSceneManager::DisableZones(unsigned int mask, bool set, int chunk) {
    for (int i = 0; i < maxLoadedChunks; i++) {
        QVLevelChunk* c = ppChunks[i];
        if (chunk != -1 && c->uniqueID != chunk) continue;
        c->sceneGroupsDisabledMask = set ? c->sceneGroupsDisabledMask | mask : c->sceneGroupsDisabledMask & ~mask;
    }
}

QVLevelChunk* PortalChunkSceneManager::ChunkOfID(int id) const {
    for (int i = 0; i < maxLoadedChunks; i++)
        if (ppChunks[i]->uniqueID == id) return ppChunks[i];
    return nullptr;
}

bool PortalChunkSceneManager::IsEnabled(const QVProp* prop, int chunk) const {
    // With no chunk given, only the prop's own bit 31 can turn it off.
    if (chunk == -1) return !(prop->groupMask & 0x80000000u);
    const QVLevelChunk* c = ChunkOfID(chunk);
    // An ID that matches no chunk counts as enabled.
    if (!c) return true;
    // Bit 30 is left out for props: one whose mask is only 0x40000000 is never enabled through a
    // chunk. The terrain version below keeps that bit.
    return ZoneEnabled(prop->groupMask, c->sceneGroupsEnabledMask, c->sceneGroupsDisabledMask, 0x3FFFFFFFu);
}

bool PortalChunkSceneManager::IsEnabled(const QVTerrainModel* model, int chunk) const {
    // Unlike the prop version, this does not look at the model's bit 31 when no chunk is given.
    if (chunk == -1) return true;
    const QVLevelChunk* c = ChunkOfID(chunk);
    if (!c) return true;
    // The cast is unchecked, so the model passed in must really be a PortalTerrainModel for
    // groupMask to mean anything.
    const unsigned int mask = reinterpret_cast<const PortalTerrainModel*>(model)->groupMask;
    return ZoneEnabled(mask, c->sceneGroupsEnabledMask, c->sceneGroupsDisabledMask, 0x7FFFFFFFu);
}
