#pragma once
// The world: the loaded level's record, the broadcast registry of props, the
// AI heap, the level's weather and "MeleeAttacks.ini", the world part of the
// in-game frame and draw, and the conversions between level names, records
// and ids (ids are positions in the level list minus 3).
#include "game/Entities/Core/PropRegistry.h"
#include "game/GameInfo/WorldLevel.h"
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Actor;
class GameEntity;
class PathMap;
class QVProp;
struct LevelInfo;
class CQVParticleDrawInstance;
struct WarpPointDescriptor;

struct AIMemory {
    QVHeap heap;
    // The heap's start: the mark taken right after its set-up.
    QVHeapPos firstMark;
};

class World : public QVHeapObject, public Singleton<World>, public WorldLevel {
public:
    unsigned chunkHandleId = 0;
    // The broadcast categories of the level's props.
    PropRegistry propRegistry;
    CQVParticleDrawInstance* pWeatherDrawInstance = nullptr;
    QVProp* pWeatherParticleSystem = nullptr;
    QVVector3 vWeatherCameraOffset;
    WarpPointDescriptor* pWarpPointDescriptor = nullptr;
    AIMemory aiMem{};
    PathMap* pPathMap = nullptr;
    QVIni meleeAttacks{};
    unsigned short m_discoEnable[2] = {0, 0};
    // The level's ground colour, for ground rays that find none.
    QVVector4 defaultGroundColour{1.0f, 1.0f, 1.0f, 1.0f};

    World() {
        pInstance = this;
        pLive = this;
    }
    ~World() {
        if (pInstance == this) pInstance = nullptr;
        if (pLive == this) pLive = nullptr;
    }
    void Init();
    void Deinit();
    void Update();
    bool Draw();
    // Switches the level on once its load completes: sun, music, chunks.
    void EnableLevel();

    void LoadWeather();
    void UpdateWeather();
    void EnableWeather(bool on);
    void FreeWeather();

    // The level record at position id + 3 of the level list, or null.
    static LevelInfo* GetLevel(int id);
    int GetCurrentLevelID() const;
    static int GetLevelIDFromName(const char* name);
    // 0, 1 or 2: where the challenge stands in the level's row; 0 when not there.
    static int GetLevelChallengeIDFromID(int levelId, unsigned challenge);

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
    // The actor a script names: a player's slot name ("Player1", "Player2") or
    // a placed prop's id; null when the name finds none or no actor.
    static Actor* FindActor(const char* name);

    void EnableDiscoMode(int player);
    void DisableDiscoMode(int player);
};
