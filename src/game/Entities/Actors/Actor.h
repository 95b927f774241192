#pragma once
// The game's characters. Only the class exists yet: what other parts of the
// game ask of actors goes through the entity neighbours until it lands.
#include "game/Entities/LitGameProp.h"

class Actor : public LitGameProp {
public:
    bool IsActor() const override { return true; }
};
