#pragma once
// Teams and cover points as the rest of the game reaches them.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
class GameEntity;
class QVVector3;
struct QVMessage;

struct MemberData {
    GameEntity* pProp;
};

struct Team {
    char* pName = nullptr;  // compared without regard to case
    int uniqueID = 0;
    unsigned char* pAlliance = nullptr;  // one byte per team id, 1 = allied
    int numActivteMembers = 0;  // the active members lead pList
    MemberData* pList = nullptr;
    // Marks the member at that location active (or not).
    void SetActiveFlag(int member, bool on);
    // This team's alliance byte for the other team is exactly 1.
    bool IsAlliedWith(const Team* other) const { return other && pAlliance && pAlliance[other->uniqueID] == 1; }
};

// What a team knows of one member of another team.
struct LosData {
    bool bVisible = false;
    bool bVisibleBySquadMember = false;
    bool bInFOV = false;        // in the asking member's field of view
    float fDistSquared = 0.0f;  // between the two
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
    // How many teams the level has (ids 0 to that count - 1).
    int GetNumTeams();
    // The line-of-sight record of member `member` of team `otherTeam` as
    // seen by the member at `location` of team `team`, or null.
    LosData* GetLosDataForTarget(int team, int location, int otherTeam, int member);
    // Puts the entity in the team of that name / takes it out of its team.
    void AddToTeam(const char* name, GameEntity* entity);
    void RemoveFromTeam(GameEntity* entity);
    // The nearest active entity hostile to the team, or null.
    GameEntity* GetNearestEnemyTarget(unsigned int team, const QVVector3& pos);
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
