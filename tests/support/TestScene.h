/*
 * The manager builds its chunks in Init and hands added props, descriptors and terrain models to
 * whichever chunk is the working one; with none set they are dropped. UpdateState and Update walk
 * the slots, making each chunk the working one just for its own call, so what a chunk adds lands
 * in its own lists. InitChunk and DeinitChunk work in steps: a call handles at most one stage and
 * returns true once the last is reached, so they must be called repeatedly. SetWorkingChunk keeps
 * the shared QVResource id and index in line with the working chunk.
 */
#pragma once
// A small scene manager and level chunk that fill the derived classes' slots
// minimally: a chunk keeps its props and descriptors in plain lists, resolves
// and resets them in one step, and tears them down in its own stages around
// the base stages. Header-only, so that test programs without the engine do
// not link it.
#include <cstdio>

#include "platform/OS.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/scene/QVLevelChunk.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

class TestLevelChunk : public QVLevelChunk {
public:
    QVProp* pProps = nullptr;
    QVPropDescriptor* pDescriptors = nullptr;
    int propCount = 0;
    int descriptorCount = 0;
    int terrainModels = 0;

    void SetActivePoint(const QVVector3&) override {}
    void SetActivePoint(int, const QVVector3&) override {}
    void ResetActivePoints() override {}
    bool ResetAllProps() override {
        for (QVProp* p = pProps; p; p = p->pNext) p->Reset();
        return true;
    }
    bool ResolveAllProps() override {
        for (QVProp* p = pProps; p; p = p->pNext) p->Resolve();
        return true;
    }
    void CalculateVisibility(bool) override {}
    void CalculateUpdateDistances() override {}
    bool Optimise() override { return true; }
    void UpdateProps() override {
        // The link is read after Update returns, so a prop must still be alive and linked then. As
        // AddProp appends at the tail, a prop added during this walk is reached in the same pass.
        for (QVProp* p = pProps; p; p = p->pNext)
            if (p->IsEnabled() && !(p->flags & QVPF_NoUpdate)) p->Update();
    }
    void DrawTerrain(int) override {}
    void DrawProps(int) override {}
    // All arguments but the message are ignored, so every prop in the chunk receives it, disabled
    // ones included.
    void SendMessage(QVMessage* msg, unsigned int, bool, QVVector3*, float, bool) override {
        for (QVProp* p = pProps; p; p = p->pNext) p->Message(msg);
    }
    void SetTerrainDrawCallback(QVTerrainDrawCallback callback) override { pTerrainDrawCallback = callback; }
    void SetTerrainUserData(const char*, void*) override {}
    QVPropDescriptor* GetDescriptorList() const override { return pDescriptors; }
    void Deinit() override;
    void AddProp(QVProp* prop) override {
        // Kept in creation order.
        prop->pNext = nullptr;
        prop->pPrev = nullptr;
        // Points at the link to fill: the list head for the first prop, the tail's pNext
        // afterwards. Adding A and then B gives pProps = A, A->pNext = B and B->pPrev = A.
        QVProp** at = &pProps;
        if (pLastProp) {
            prop->pPrev = pLastProp;
            at = &pLastProp->pNext;
        }
        *at = prop;
        pLastProp = prop;
        if (prop->pDescriptor) prop->pDescriptor->count++;
        propCount++;
    }
    void AddDescriptor(QVPropDescriptor* d) override {
        // Descriptors go in at the front, the reverse of props, so of two with the same name
        // FindDescriptor returns the one added last.
        d->pNext = pDescriptors;
        pDescriptors = d;
        descriptorCount++;
    }
    void AddTerrainModel(const char*, int) override { terrainModels++; }
    QVPropDescriptor* FindDescriptor(const char* name) override {
        // Descriptors without a name are skipped, and case does not matter.
        for (QVPropDescriptor* d = pDescriptors; d; d = d->pNext)
            if (d->pName && Str_CompareIgnoreCase(d->pName, name) == 0) return d;
        return nullptr;
    }
    QVProp* FindProp(const char*) override { return nullptr; }
    QVTerrainModel* FindTerrainModel(const char*) override { return nullptr; }
    void DrawWater(int) override {}
    void PostDrawWater() override {}
    bool InitChunk() override {
        // The first stage has no base work and just advances. From then on the base must report
        // its stage done before this one moves forward; until it does, the same stage is tried
        // again on the next call. IS_User is the end and is not advanced past.
        if (initStage != IS_Begin && !QVLevelChunk::InitChunk()) return false;
        if (initStage == IS_User) return true;
        initStage = (InitStage)(initStage + 1);
        return false;
    }
    bool DeinitChunk() override {
        switch (deinitStage) {
        case DS_Descriptors:
            // Props go before the descriptors they point to, so a prop's Deinit can still reach
            // its descriptor. The next link is saved first because the prop is deleted.
            for (QVProp* p = pProps; p;) {
                QVProp* next = p->pNext;
                p->Deinit();
                delete p;
                p = next;
            }
            pProps = pLastProp = nullptr;
            propCount = 0;
            // Descriptors are deinitialised but not deleted here, and pNext is read after Deinit,
            // so Deinit must leave both the object and its link intact.
            for (QVPropDescriptor* d = pDescriptors; d; d = d->pNext) d->Deinit();
            pDescriptors = nullptr;
            descriptorCount = 0;
            break;
        case DS_StaticProps:
        case DS_DynamicProps: break;
        case DS_Terrain: terrainModels = 0; break;
        default: QVLevelChunk::DeinitChunk(); break;
        }
        // One stage passes per call. At DS_Ini the stage stays where it is and the unload is
        // reported as done.
        if (deinitStage == DS_Ini) return true;
        deinitStage = (DeinitStage)(deinitStage + 1);
        return false;
    }
    float GetDistanceFromPoint(const QVVector3&) override { return 0.0f; }
    void EnableTerrainModel(const char*, bool) override {}
    int GetPropsInRange(QVProp**, int, const QVVector3&, float, int, bool) override { return 0; }
    void ResolveAllPropsBlocking() override { ResolveAllProps(); }
    void DrawEnvironment(unsigned int) override {}
    void AddEnvironmentModel(const char*) override {}
    float CalcDistanceSq(const QVVector3&) override { return 0.0f; }

private:
    // Tail of the prop list, null exactly when the list is empty; it must be cleared together with
    // pProps or the next AddProp would write through a deleted prop.
    QVProp* pLastProp = nullptr;
};

class TestSceneManager : public QVSceneManager {
public:
    QVLevelChunk* slots[QVSCENE_MAX_CHUNKS] = {};
    int slotCount = 0;
    // Null outside a chunk's turn; change it through SetWorkingChunk, which also activates and
    // deactivates the chunks.
    QVLevelChunk* pWorking = nullptr;
    // Ticks the fake clock advances for each prop or descriptor added: the
    // cost of the work, so that the loading budget can run out.
    OSTick ticksPerAdd = 0;
    // The collision manager of the scene's chunks (none by default).
    QVCollisionManager* pCollisionManager = nullptr;

    // The cast holds because Init fills the slots with TestLevelChunk objects. The index is not
    // checked, and a slot that is not filled gives null.
    TestLevelChunk* Slot(int i) { return (TestLevelChunk*)slots[i]; }

    void Init(QVSceneManagerInit* init) override {
        QVSceneManager::Init(init);
        // Only a setup of exactly two chunks turns the chunk heaps off; one or three leave them
        // on.
        bChunksUseHeaps = init->maxLoadedChunks != 2;
        PropResolver_Init();
        // Must not exceed QVSCENE_MAX_CHUNKS, the size of the slots array.
        slotCount = init->maxLoadedChunks;
        for (int i = 0; i < slotCount; i++) {
            const QVChunkInit& ci = init->chunkInit[i];
            // Set before the chunk is constructed, so that code running while it is built and
            // initialised sees the number of its own slot; -1 is put back after the loop.
            QVResource::sWorkingChunkIndex = i;
            TestLevelChunk* c = QV_NEW TestLevelChunk;
            char name[16];
            snprintf(name, sizeof name, "Chunk%d", i);
            c->Create(ci.chunkMem, ci.soundMem, ci.maxSounds, ci.compareMem, name, ci.chunkMem2, ci.compareMem2);
            c->SetHeapOverflow(true, true);
            QVLevelChunk::QVLevelChunkInit li{ci.bGlobal, ci.pAppData};
            c->Init(&li);
            slots[i] = c;
        }
        QVResource::sWorkingChunkIndex = -1;
    }
    void Deinit() override {
        // Undoes Init in reverse: the chunks first, then the prop resolver, then the base manager.
        // Each chunk is destroyed before its object is deleted.
        for (int i = 0; i < slotCount; i++) {
            slots[i]->Destroy();
            delete slots[i];
            slots[i] = nullptr;
        }
        slotCount = 0;
        PropResolver_Deinit();
        QVSceneManager::Deinit();
    }
    bool Optimise() override { return true; }
    void ResetAll() override {}
    bool ResolveAllProps() override { return true; }
    void Update() override {
        for (int i = 0; i < slotCount; i++) {
            // Chunks in other states, such as those still loading, get no prop updates.
            if (slots[i]->currentState != CS_Ready && slots[i]->currentState != CS_ApplicationLocked) continue;
            SetWorkingChunk(slots[i]);
            slots[i]->UpdateProps();
            SetWorkingChunk(nullptr);
        }
    }
    void UpdateState() override {
        // Unlike Update, this visits each slot whatever its state, so that loading and unloading
        // can progress. No chunk is left working afterwards, even if one was set before the call.
        for (int i = 0; i < slotCount; i++) {
            SetWorkingChunk(slots[i]);
            slots[i]->UpdateState();
            SetWorkingChunk(nullptr);
        }
    }
    void DrawProps(int) override {}
    void DrawTerrain(int) override {}
    QVLevelChunk** GetChunkArray() override { return slots; }
    bool IsChunkLoaded(const char*) override { return false; }
    bool QueueChunkLoad(const char*, QVChunkRequest*, char**, int, const char*, bool, bool) override { return false; }
    QVLevelChunk* LockChunk(QVChunkRequest*, char**, int) override { return nullptr; }
    void UnlockChunk(QVLevelChunk* chunk) override { chunk->UnlockChunk(); }
    bool IsLockedChunkReadyForUse(QVLevelChunk* chunk) override {
        return chunk->currentState == CS_ApplicationLocked;
    }
    void EnableAllChunks(bool) override {}
    void AddProp(QVProp* prop) override {
        if (pWorking) pWorking->AddProp(prop);
        // The clock moves even when no chunk took the prop. With ticksPerAdd at 100, three props
        // and one descriptor cost 400 ticks.
        OSHostAdvanceTime(ticksPerAdd);
    }
    void AddTerrainModel(const char* name, int n) override {
        if (pWorking) pWorking->AddTerrainModel(name, n);
    }
    void AddPropDescriptor(QVPropDescriptor* d) override {
        if (pWorking) pWorking->AddDescriptor(d);
        OSHostAdvanceTime(ticksPerAdd);
    }
    QVPropDescriptor* FindDescriptor(const char* name) override {
        return pWorking ? pWorking->FindDescriptor(name) : nullptr;
    }
    QVProp* FindProp(const char*) override { return nullptr; }
    void DrawWater() override {}
    void PostDrawWater() override {}
    void SetWorkingChunk(QVLevelChunk* chunk) override {
        // The old chunk is deactivated before the new one is activated, so two are not active at
        // once. Passing the current chunk again deactivates and reactivates it; passing null
        // leaves none working and sets both the id and the index to -1.
        if (pWorking) pWorking->Deactivate();
        pWorking = chunk;
        if (chunk) chunk->Activate();
        QVResource::sWorkingChunkID = chunk ? chunk->uniqueID : -1;
        QVResource::sWorkingChunkIndex = chunk ? chunk->workingChunkIndex : -1;
    }
    void SetActivePoint(const QVVector3&) override {}
    void SetActivePoint(int, const QVVector3&) override {}
    void ResetActivePoints() override {}
    QVLevelChunk* GetWorkingChunk() override { return pWorking; }
    QVLevelChunk* GetChunkAt(const QVVector3&) override { return nullptr; }
    QVCollisionManager* GetCollisionManager() override { return pCollisionManager; }
    void EnableTerrainModel(const char*, bool) override {}
    void CalculateVisibility(bool) override {}
    void CalculateUpdateDistances() override {}
    void SendMessage(QVMessage*, unsigned int, bool, QVVector3*, float, bool) override {}
    int GetPropsInRange(QVProp**, int, const QVVector3&, float, int, bool) override { return 0; }
    bool IsEnabled(const QVTerrainModel*, int) const override { return true; }
    bool IsEnabled(const QVProp* prop, int) const override { return prop->IsEnabled(); }
    void EnableZones(unsigned int, bool, int) override {}
    void DisableZones(unsigned int, bool, int) override {}
    void SetChunkUpdateOrder(QVLevelChunk**) override {}
    void SetChunkDrawOrder(QVLevelChunk**) override {}
    QVPropDescriptor* FindDescriptorInLocalChunk(const char* name) override { return FindDescriptor(name); }
    void DrawEnvironment() override {}
    void DrawViZoneTerrain(int, int) override {}
    QVTerrainModel* FindTerrainModel(const char*) override { return nullptr; }
};

// The blocking unload runs with the slot as the working chunk, as a frame's update would.
inline void TestLevelChunk::Deinit() {
    // The previous working chunk, possibly null, is put back afterwards, so an unload in the
    // middle of another chunk's turn does not redirect later additions. Without a manager the base
    // unload runs on its own.
    QVLevelChunk* before = gQV ? gQV->GetWorkingChunk() : nullptr;
    if (gQV) gQV->SetWorkingChunk(this);
    QVLevelChunk::Deinit();
    if (gQV) gQV->SetWorkingChunk(before);
}
