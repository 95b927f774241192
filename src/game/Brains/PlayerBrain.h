#pragma once
// The brain of a player-controlled actor (only what the actor calls so far).
#include "game/Brains/IBrain.h"

class PlayerBrain : public IBrain {
public:
    // The left stick's dead zone, 0 to 1.
    void SetLeftAnalogDeadZone(float zone);
};
