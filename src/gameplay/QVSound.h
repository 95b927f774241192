#pragma once
// A game sound object that an entity owns for one sound event: it starts the
// event at a position unless it already plays, fades its volume over time
// and stops it out of range. Created by name (QVSound_Create) or through a
// ResourceTracker, which frees all the sounds of its owners together.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class QVSound : public QVHeapObject {
public:
    int id;       // the sound event id
    int channel;  // the voice handle, -1 for none
    float m_CurrentVolume;
    bool m_bIsFading;
    float m_FadeTime;
    float m_CurrentFadeTime;
    float m_VolumeSrc;
    float m_VolumeDest;
    float m_ZeroDistSq;  // the event's zeroDist squared (1 for an unknown event)

    // Starts the event at the position (mask 0, volume 1) unless its voice
    // still plays; the voice handle.
    int Play(QVVector3* position);
    void Stop();
    bool IsPlaying();
    void SetVolume(float volume);
    void SetPitch(float pitch);
    void SetPosition(QVVector3* position);
    void FadeVolume(float from, float to, float time);
    void Update(float dt);
    bool IsInRange(QVVector3* position);
    // With a voice out of range: stops it and returns true.
    bool UpdateRange(QVVector3* position);
};

// Null when the name is not in the sound database.
QVSound* QVSound_Create(const char* name);
// Deletes the sound and clears the pointer (nothing for null).
void QVSound_Destroy(QVSound** sound);

enum ResourceType {
    RT_None = 0,
    RT_Sound = 1,
};

struct ResourceNode {
    ResourceNode* next;
    ResourceNode* prev;
    QVSound* pSound;
    ResourceType m_type;
};

#define RESOURCE_POOL_NODES 16536

// The list nodes of every tracker: one block of nodes followed by a stack of
// node pointers (zero at both ends); the entries below `position` are free,
// those from `position` up are in use.
struct ResourcePool {
    void* pBlock;
    ResourceNode* pNodes;
    ResourceNode** ppStack;  // RESOURCE_POOL_NODES + 2 entries
    int position;
};

extern ResourcePool s_resourcePool;

class ResourceTracker {
public:
    QVHeap* pOwnerHeap;
    ResourceNode m_resources;  // the sentinel of a circular list

    void Init();
    // Creates a sound for `out` and tracks it; false (with *out null when the
    // name is unknown) when no node is free or the name is unknown.
    bool CreateSound(QVSound** out, const char* name);
    void FreeResources();
    void Deinit();
};
