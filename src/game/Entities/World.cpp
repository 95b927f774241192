#include "game/Entities/World.h"

#include <cstdlib>

#include "game/Entities/GameEntity.h"
#include "qv/scene/QVSceneManager.h"

void World::Init() {
    PLACEHOLDER();  // the z-requests and the path manager
    propRegistry.Init();
}

void World::Deinit() {
    PLACEHOLDER();  // the z-requests and the path manager
    propRegistry.Deinit();
}

void World::Update() {
    PLACEHOLDER();  // the time scale, the scene manager, collision, grass, weather and lights
    propRegistry.ActorPushOut();
}

void World::BroadcastMessage(QVMessage* msg, const QVVector4& sphere, int mask, GameEntity* except) {
    propRegistry.SendMessageWithBB(mask, msg, QVVector3(sphere.x, sphere.y, sphere.z), sphere.w, except);
}

GameEntity* World::Find(const char* text) { return text ? Find(atoi(text)) : nullptr; }
GameEntity* World::Find(int id) { return static_cast<GameEntity*>(QVSceneManager::PropResolver_Resolve(id)); }
void World::EnableWeather(bool) { PLACEHOLDER(); }
