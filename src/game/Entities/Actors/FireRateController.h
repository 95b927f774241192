#pragma once
// Each player's fire-rate controller: how many AI shooters may fire at the
// player, and the damage cool-down after a hit. Not built yet: only what the
// player's actor calls of it.
#include "qv/core/QVHeap.h"

struct MsgFireControl;

class FireRateController : public QVHeapObject {
public:
    // An AI shooter's request to fire at the player, answered in the message.
    void FireControlMessage(MsgFireControl* msg);
};
