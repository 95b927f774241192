#pragma once
#include "game/Tools/Singleton.h"
// The base of the game's managers and the single-instance link each manager
// keeps to itself. The game's module set constructs the managers, runs Init
// when the level's global data loads, Update once per in-game frame and
// Deinit when it releases them.

class GameModule {
public:
    virtual ~GameModule() {}
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void Update() {}
};
