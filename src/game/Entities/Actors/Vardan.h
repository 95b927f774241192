#pragma once
// The sword hero's actor class.
#include "game/Entities/Actors/Actor.h"

class Vardan : public Actor {
public:
    // Draws the sword (its blade lit).
    void TurnBladeOn();
};
