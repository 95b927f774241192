#pragma once
// The single game world: it owns the registry of the level's props by
// broadcast category and holds the level's default ground colour.
#include "game/Entities/PropRegistry.h"
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVVector4.h"

class GameEntity;

class World : public QVHeapObject, public Singleton<World> {
public:
    // The broadcast categories of the level's props.
    PropRegistry propRegistry;
    // The level's ground colour, for ground rays that find none.
    QVVector4 defaultGroundColour{1.0f, 1.0f, 1.0f, 1.0f};

    World() { pInstance = this; }
    void Init();
    void Deinit();
    void Update();
    void Draw() { PLACEHOLDER(); }

    // The registry's operations: join, leave, membership and broadcasts.
    void BroadcastListAdd(QVProp* prop, int mask) { propRegistry.Add(mask, prop); }
    bool BroadcastListExists(QVProp* prop, int mask) const { return propRegistry.BroadcastListExists(prop, mask); }
    void BroadcastListRemove(QVProp* prop, int mask) { propRegistry.Remove(mask, prop); }
    void BroadcastMessage(QVMessage* msg, int mask) { propRegistry.SendMessage(mask, msg); }
    // To the props near the sphere (x, y, z the centre, w the radius), except `except`.
    void BroadcastMessage(QVMessage* msg, const QVVector4& sphere, int mask, GameEntity* except);
    // The prop whose unique id is the text read as a decimal number, or null.
    static GameEntity* Find(const char* text);
    static GameEntity* Find(int id);
    void EnableWeather(bool on);
    // The combat data, open while the global chunk is loaded.
    QVIni meleeAttacks{};
    // The level's weather, read when its world chunk loads and freed when it goes.
    void LoadWeather() { PLACEHOLDER(); }
    void FreeWeather() { PLACEHOLDER(); }
};
