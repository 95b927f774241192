#pragma once
// A gameplay-layer prop (not a game entity) drawn with the game's dynamic lights.
#include "game/Props/Lights/GameLightManager.h"
#include "gameplay/TZPropEx.h"

class LitPropEx : public TZPropEx {
public:
    GameLightHint lightHint;

    ~LitPropEx() override {}
    void Init() override;
    void LoadDone() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
};
