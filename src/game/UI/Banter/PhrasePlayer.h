#pragma once
// The manager of spoken phrases, held by the game systems.
#include "qv/core/Debug.h"

class Actor;
struct ChatterDescriptor;

class PhrasePlayer {
public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // Says a chatter phrase of the actor when its timers allow.
    static void PlayChatter(ChatterDescriptor* chatter, Actor* actor);
};
