#pragma once
// Teams and cover points as the rest of the game reaches them.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
class GameEntity;
struct QVMessage;

struct MemberData {
    GameEntity* pProp;
};

struct Team {
    char* pName = nullptr;  // compared without regard to case
    int numActivteMembers = 0;  // the active members lead pList
    MemberData* pList = nullptr;
    // Marks the member at that location active (or not).
    void SetActiveFlag(int member, bool on);
};

class TeamManager {
    public:
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    static TeamManager* Get();
    // The team data of the level, read when its world chunk loads.
    static void LoadLevelData(const char*) { PLACEHOLDER(); }
    // The index of the team of that name (ignoring case), or -1.
    int GetTeamID(const char* name);
    Team* GetTeam(unsigned int id);
    // Puts the entity in the team of that name / takes it out of its team.
    void AddToTeam(const char* name, GameEntity* entity);
    void RemoveFromTeam(GameEntity* entity);
};

class CoverPoint {
public:
    void Message(QVMessage* msg);
};

class CoverPointManager : public Singleton<CoverPointManager> {
    public:
    CoverPointManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    CoverPoint* Find(const char* name) const;
};

// Registers the AI's script commands as a second command table.
void RegisterGameCommands();
