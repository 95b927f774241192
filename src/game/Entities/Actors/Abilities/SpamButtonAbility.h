#pragma once
// A button-mash meter: each press of one button (the sprint or the melee
// button, as its data says) raises a value that decays again after a pause;
// the value is read on an output range (an animation speed, say) and is
// finished once it has fallen to its minimum.
#include "game/GameUser/GameActorHandle.h"
#include "qv/core/QVHeap.h"

class Actor;
class SpamButtonData;

class SpamButtonAbility : public QVHeapObject {
public:
    GameActorHandle m_hOwner;
    SpamButtonData* m_pSpamParams = nullptr;
    float m_fValue = 0.0f;
    float m_fTimer = 0.0f;

    void SetData(Actor* owner, SpamButtonData* data);
    // The start value, with a second before any decay.
    void Reset();
    // One frame: a press of the owner's counted button raises the value; after
    // the delay the value decays by the rate each frame.
    void Update();
    // The value on the output range; at or beyond the ends of the clamped
    // range exactly the output at that end.
    float GetCurrent();
    bool IsFinished();
    void DebugDraw();
};
