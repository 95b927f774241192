#pragma once
// The level's node graphs, the AI's navigation network.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class GameEntity;

class NodeGraphManager : public Singleton<NodeGraphManager> {
public:
    NodeGraphManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }

    // Forgets every reference of the node graphs to the entity.
    void RemoveEntity(GameEntity* entity);
};
