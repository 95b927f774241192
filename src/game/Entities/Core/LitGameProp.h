#pragma once
// A game entity drawn with the game's dynamic lights (the base of actors and
// attached items): it marks itself lit, so that every draw is wrapped in a
// light set-up, and re-samples its lights when it moves into new lighting.
#include "game/Entities/Core/GameEntity.h"

class LitGameProp : public GameEntity {
public:
    ~LitGameProp() override {}
    void Init() override;
    void LoadDone() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
};
