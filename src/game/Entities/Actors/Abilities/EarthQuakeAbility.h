#pragma once
// A ground shock sent from an actor's body: targets in a cone ahead of it (or
// behind) take an explosion hit that knocks them back or forward, and a
// distortion wave plays. The actor's own attacks fire it on two animation
// events; a ridden quake machine fires it with a charge level.
#include "qv/core/QVHeap.h"

class Actor;

class EarthQuakeAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    bool m_bSuperQuake = false;  // set by the state that charges a super quake

    explicit EarthQuakeAbility(Actor* owner) : m_pOwner(owner) {}
    // Fires on the owner's animation events: 30 forward, 31 backward.
    void Update();
    // The shock: power (0 to 1) sets its reach from minDist to maxDist (a
    // super quake reaches superDist), large the larger effect, backward looks behind.
    void Fire(float power, bool large, bool backward);
};
