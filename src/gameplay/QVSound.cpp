/*
 * Plays named sounds through the TZSound channels, with fades and a range check, and tracks
 * created sounds so they can be released together. A QVSound holds a sound id and a channel, where
 * -1 means it has none and volume, pitch and position changes are dropped. ResourceTracker links
 * its sounds into a ring of nodes taken from one shared pool. Init must come before CreateSound,
 * and FreeResources before Deinit, because the nodes live in the block Deinit frees.
 */
#include "gameplay/QVSound.h"

#include <cstring>

#include "gameplay/TZSound.h"
#include "gameplay/TZSoundGlobalData.h"

ResourcePool s_resourcePool = {nullptr, nullptr, nullptr, 0};

// ---------------------------------------------------------------------------
// QVSound

QVSound* QVSound_Create(const char* name) {
    int id = TZSound_ResolveSound(name, nullptr);
    if (id == -1) return nullptr;
    QVSound* s = QV_NEW QVSound;
    s->id = id;
    s->channel = -1;
    s->m_CurrentVolume = 1.0f;
    s->m_bIsFading = false;
    s->m_FadeTime = s->m_CurrentFadeTime = 0.0f;
    s->m_VolumeSrc = s->m_VolumeDest = 1.0f;
    TZSoundEvent* e = gsData.GetSoundEvent(id);
    // Squared once here so that range checks need no square root: a zeroDist of 20 gives 400, and
    // a listener 15 away (225) is in range.
    s->m_ZeroDistSq = e ? e->zeroDist * e->zeroDist : 1.0f;
    return s;
}

void QVSound_Destroy(QVSound** sound) {
    if (!sound || !*sound) return;
    delete *sound;
    *sound = nullptr;
}

// A sound still playing keeps its channel, and the new position is ignored; use SetPosition to
// move it.
int QVSound::Play(QVVector3* position) {
    if (IsPlaying()) return channel;
    channel = TZSound_Play3D(id, position, 0, 1.0f, false);
    return channel;
}

void QVSound::Stop() {
    TZSound_Stop(channel);
    channel = -1;
}

bool QVSound::IsPlaying() { return TZSound_IsPlaying(channel); }

void QVSound::SetVolume(float volume) {
    if (channel == -1) return;
    TZSound_SetVolume(channel, volume);
    m_CurrentVolume = volume;
}

void QVSound::SetPitch(float pitch) {
    if (channel != -1) TZSound_SetPitch(channel, pitch);
}

void QVSound::SetPosition(QVVector3* position) {
    if (channel == -1) return;
    QVVector3 still = QVVector3::zero;
    TZSound_SetPosition(channel, position, &still);
}

void QVSound::FadeVolume(float from, float to, float time) {
    m_VolumeSrc = from;
    m_VolumeDest = to;
    m_FadeTime = time;
    m_CurrentFadeTime = 0.0f;
    m_bIsFading = true;
    SetVolume(from);
}

void QVSound::Update(float dt) {
    if (!m_bIsFading || channel == -1) return;
    m_CurrentFadeTime += dt;
    // Tested before the division below, so a fade time of 0 jumps straight to the target. Reaching
    // silence also gives up the channel.
    if (m_CurrentFadeTime >= m_FadeTime) {
        m_bIsFading = false;
        SetVolume(m_VolumeDest);
        if (m_VolumeDest <= 0.0f) Stop();
        return;
    }
    SetVolume(m_VolumeSrc + (m_VolumeDest - m_VolumeSrc) * m_CurrentFadeTime / m_FadeTime);
}

bool QVSound::IsInRange(QVVector3* position) {
    if (!position) return false;
    QVVector3 d = *position - *TZSound_GetListenerPosition();
    return d.Dot() < m_ZeroDistSq;
}

// True only when this call stopped the sound. A null position counts as out of range.
bool QVSound::UpdateRange(QVVector3* position) {
    if (channel == -1 || IsInRange(position)) return false;
    Stop();
    return true;
}

// ---------------------------------------------------------------------------
// The node pool

namespace {

// Makes a heap current for a scope, early returns included; a null heap is neither pushed nor
// popped.
struct HeapScope {
    QVHeap* heap;
    explicit HeapScope(QVHeap* h) : heap(h) {
        if (heap) heap->Push();
    }
    ~HeapScope() {
        if (heap) QVHeap::Pop();
    }
};

// Free nodes occupy slots 1 to position - 1, so position 1 means none are left. A taken node's
// pointer stays in its slot, just past the free part.
ResourceNode* TakeNode() {
    ResourcePool& p = s_resourcePool;
    if (!p.ppStack || p.position <= 1) return nullptr;
    return p.ppStack[--p.position];
}

// Swaps the node to the boundary, then moves the boundary over it. With B and C in used slots 2
// and 3 and position 2, returning C puts C in 2, B in 3 and position at 3.
void ReturnNode(ResourceNode* node) {
    ResourcePool& p = s_resourcePool;
    for (int i = p.position; i <= RESOURCE_POOL_NODES; i++) {
        if (p.ppStack[i] != node) continue;
        p.ppStack[i] = p.ppStack[p.position];
        p.ppStack[p.position] = node;
        p.position++;
        return;
    }
}

}  // namespace

void ResourceTracker::Init() {
    pOwnerHeap = QVHeap::Current();
    // The list head links to itself when empty, so linking and unlinking need no null cases.
    m_resources.next = m_resources.prev = &m_resources;
    m_resources.pSound = nullptr;
    m_resources.m_type = RT_None;
    size_t nodes = sizeof(ResourceNode) * RESOURCE_POOL_NODES;
    size_t bytes = nodes + sizeof(ResourceNode*) * (RESOURCE_POOL_NODES + 2);
    void* block = QVH_ALLOC((int)bytes, __FILE__, __LINE__);
    memset(block, 0, bytes);
    ResourcePool& p = s_resourcePool;
    p.pBlock = block;
    p.pNodes = (ResourceNode*)block;
    p.ppStack = (ResourceNode**)((char*)block + nodes);
    for (int i = 0; i < RESOURCE_POOL_NODES; i++) {
        p.pNodes[i].next = p.pNodes[i].prev = &p.pNodes[i];
        p.ppStack[i + 1] = &p.pNodes[i];
    }
    p.position = RESOURCE_POOL_NODES + 1;
}

// The tracker owns the sound; the caller's pointer is not cleared when FreeResources deletes it.
// With no node left, out is not written.
bool ResourceTracker::CreateSound(QVSound** out, const char* name) {
    HeapScope scope(pOwnerHeap);
    ResourceNode* node = TakeNode();
    if (!node) return false;
    *out = QVSound_Create(name);
    if (!*out) {
        ReturnNode(node);
        return false;
    }
    node->pSound = *out;
    node->m_type = RT_Sound;
    node->prev = m_resources.prev;
    node->next = &m_resources;
    m_resources.prev->next = node;
    m_resources.prev = node;
    return true;
}

void ResourceTracker::FreeResources() {
    HeapScope scope(pOwnerHeap);
    // A tracker never started (a run that ends before the game's globals
    // load) holds nothing.
    while (m_resources.prev && m_resources.prev != &m_resources) {
        // Newest first. The node is unlinked before going back to the pool, where it may be handed
        // out again.
        ResourceNode* node = m_resources.prev;
        QVSound_Destroy(&node->pSound);
        node->prev->next = &m_resources;
        m_resources.prev = node->prev;
        node->next = node->prev = node;
        node->m_type = RT_None;
        ReturnNode(node);
    }
}

void ResourceTracker::Deinit() {
    HeapScope scope(pOwnerHeap);
    if (s_resourcePool.pBlock) QVH_FREE(s_resourcePool.pBlock, __FILE__, __LINE__);
    // Clearing the pool makes a later CreateSound fail cleanly and a repeated Deinit free nothing.
    s_resourcePool = {nullptr, nullptr, nullptr, 0};
}
