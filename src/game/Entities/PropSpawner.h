#pragma once
// A level entity that owns a pool of props of one type and puts one into
// play each time it is switched on (MSG_On). Not built yet: only what the
// force throw reads of it.
#include "game/Entities/GameEntity.h"

class PropSpawner : public GameEntity {
public:
    GameEntityHandle m_hLastSpawned;  // the prop spawned last
};
