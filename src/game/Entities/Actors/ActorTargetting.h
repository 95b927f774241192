#pragma once
// The actor's target finder: which kinds of target it looks for (a mask of
// target types) and the targets it holds. The searches come with targetting.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

class Actor;

class ActorTargetting : public QVHeapObject {
public:
    unsigned int targetTypeMask = 0;
    unsigned int lockMask = 0;
    float fAttack_AdditionalRange = 0.0f;

    explicit ActorTargetting(unsigned int _targetTypeMask) : targetTypeMask(_targetTypeMask) {}
    // Refreshes the targets held; once a frame.
    void Update(Actor*) { PLACEHOLDER(); }
};
