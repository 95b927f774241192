#pragma once
// The sword hero's actor class.
#include "game/Entities/Actors/Actor.h"

class Vardan : public Actor {
public:
    // Sabotage robots holding a swarm position round the hero (at most 3), and
    // which of the positions 0, 1 and 2 are taken.
    int m_iTotalSabotageMekkansSwarming = 0;
    bool m_bSwarmLevelRadius1Active = false, m_bSwarmLevelRadius2Active = false, m_bSwarmLevelRadius3Active = false;
    // Draws the sword (its blade lit).
    void TurnBladeOn();
};
