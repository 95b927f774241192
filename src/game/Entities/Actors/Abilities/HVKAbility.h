#pragma once
// The hover tank's part: its hatch's button-mash meter and the boarding
// points of its model (the bone a hero jumps from, the ref point it jumps
// to and the one inside), resolved into the tank's record.
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"

class Actor;
class SpamButtonAbility;

class HVKAbility : public QVHeapObject {
public:
    GameActorHandle m_hOwner;
    int m_animLoopCount = 0;  // kept for the hover tank's states
    int m_retryCount = 0;
    SpamButtonAbility* m_pSpamButton = nullptr;  // owned

    explicit HVKAbility(Actor* owner);
    ~HVKAbility();
};
