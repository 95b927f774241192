#pragma once
// Teams: the level's declared teams with their alliances, member lists and
// squad pools, and the line-of-sight table between the members of every two
// teams, refreshed by a time-sliced pass of ray tests each in-game frame.
#include "game/AI/TeamData.h"
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"

class GameEntity;
class QVHeap;
class QVIni;
class QVIniLine;
class QVVector3;
class Squad;
struct QVMessage;

// Capacity of every team's member list.
#define TEAM_MAX_MEMBERS 70
// Most teams a level may declare: their pair tables take 4,900 bytes a pair.
#define TEAM_MAX_TEAMS 32

// A squad kind of a team ("squadType").
enum SquadType : unsigned int {
    ST_None = 0,    // plain squads, no formation slots
    ST_Vexan = 1,   // slots scattered in an oval between the leaders
    ST_Mekkan = 2,  // two columns along the commander's trail
};

class TeamManager;

struct MemberData {
    GameEntity* pProp;     // the entity, for those that read member lists
    TeamMember* pMember;   // the same entity, as the teams read it
    float LOSOffset;       // eye height above its position
    float fov;             // cosine threshold of its field of view
    bool bActive;
};

struct Team {
    unsigned int ID = (unsigned int)-1;  // line of "TeamNames.ini"; -1 until named there
    unsigned int uniqueID = 0;           // index in the manager's array: its team id
    int numberOfMembers = 0;             // capacity of pList
    int numActivteMembers = 0;           // entries in use, 0 .. count - 1
    unsigned char* pAlliance = nullptr;  // one byte per team id, 1 = allied (one-sided)
    int numberOfAllies = 0;              // names on the "pAllied" line
    char* pName = nullptr;               // compared without regard to case
    MemberData* pList = nullptr;
    // The squad pool: idle squads first, then the active ones.
    Squad** squadList = nullptr;
    int numSquads = 0;
    int numIdleSquads = 0;

    Team() = default;
    ~Team();
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // The first "name" sub-line names the team.
    void LoadName(QVIniLine* line);
    void CreateMemberData(int index, int capacity, int teamCount, int id);
    // "pAllied" (names of the manager's teams) and "squadType", then the squad pool.
    void LoadLine(QVIniLine* line, const TeamManager& teams);
    // The new member's index, or -1 when the list is full.
    int AddMember(TeamMember* e, float losOffset, float fov, int squadID);
    void RemoveMember(TeamMember* e);
    // Marks the member at that location active (or not); clearing it clears
    // its line-of-sight cells.
    void SetActiveFlag(int member, bool on);
    void CreateSquads(unsigned int type);
    void AddSquadMember(int squadID, TeamMember* e);
    void RemoveSquadMember(TeamMember* e);
    void Update();
    // Shares what each squad member sees with its squad mates.
    void UpdateSquadData();

    // This team's alliance byte for the other team is exactly 1.
    bool IsAlliedWith(const Team* other) const { return other && pAlliance && pAlliance[other->uniqueID] == 1; }
    Squad* const* ActiveSquads() const { return squadList + numIdleSquads; }
    int NumActiveSquads() const { return numSquads - numIdleSquads; }
};

// One cell of a pair table: what member a of the lower team and member b of
// the higher one know of each other. The low four bits stay 0.
typedef unsigned char LOSStruct;
enum : unsigned char {
    LOS_ClearLOSToTarget = 0x80,   // a ray between their eyes is clear
    LOS_InFOV_AtoB = 0x40,         // a faces b within a's field of view
    LOS_InFOV_BtoA = 0x20,         // b faces a within b's field of view
    LOS_SeenBySquadMember = 0x10,  // another member of a's squad sees b
};

// The answer of a line-of-sight query.
struct LOSReadable {
    float distSqr = 0.0f;
    bool bInFOV = false;  // the asker faces the target within its own field of view
    bool bVisible = false;
    bool bVisibleBySquadMember = false;
};

class TeamManager : public GameModule, public Singleton<TeamManager> {
public:
    Team* pTeam = nullptr;
    int numberOfTeams = 0;
    // Where the line-of-sight pass resumes.
    int cTeamA = 0, cTeamB = 1, cTeamAMember = 0, cTeamBMember = 0, currentLos = 0;
    LOSReadable data;
    // One pointer per team pair, then the pairs' 70 x 70 cell tables.
    LOSStruct** pLOS = nullptr;
    float maxVisDistSqr = 25000000.0f;
    bool bInit = false;
    QVHeap* pHeap = nullptr;

    TeamManager() { pInstance = this; }
    ~TeamManager() override;

    void Init() override;
    void Deinit() override;
    // Every team's update, then the line-of-sight pass.
    void Update() override;
    void Draw() {}
    // Destroys the teams and the pair tables.
    void Clear();
    // The teams of the level's "teamManager" block in "levels.ini".
    void LoadLevelData(const char* level);
    // 1 when the line is the "teamManager" block (loaded), else 0.
    int LoadLine(QVIniLine* line);
    // The level's teams from an open "levels.ini" and "TeamNames.ini" (names
    // may be null). False, with the message in `error`, when the level's block
    // is refused (no teams then); a note may be left in `error` on success.
    bool LoadLevelDataFrom(QVIni* levels, QVIni* names, const char* level, char* error, int errorSize);

    // The index of the team of that name (ignoring case), or -1.
    int GetTeamID(const char* name) const;
    Team* GetTeam(unsigned int id);
    // How many teams the level has (ids 0 to that count - 1).
    int GetNumTeams() const { return numberOfTeams; }
    // Puts the entity in the team of that name; its index there, or -1.
    int AddToTeam(const char* name, TeamMember* entity);
    void RemoveFromTeam(TeamMember* entity);
    // The member of a team not allied to `team` nearest to pos, or null.
    GameEntity* GetNearestEnemyTarget(unsigned int team, const QVVector3& pos);
    // What member A (the asker) knows of member B; null for one team on both
    // sides or an index of -1. The answer is valid until the next query.
    LOSReadable* GetLosDataForTarget(int teamA, int memberA, int teamB, int memberB);
    void SeenBySquadMember(int teamA, int memberA, int teamB, int memberB);
    void ClearSeenBySquadMember(int teamA, int memberA, int teamB, int memberB);
    // Clears every cell of that member of that team.
    void ClearLOSData(int team, int member);

    // The number of the pair (a, b), a < b, of n teams.
    static int PairNumber(int n, int a, int b);
    // The cell of (member a of team A, member b of team B), either order; null
    // outside the tables.
    LOSStruct* Cell(int teamA, int memberA, int teamB, int memberB);

private:
    void UpdateLOS();
    bool CheckBlock(QVIniLine* block, const char* level, char* error, int errorSize);
    void LoadBlock(QVIniLine* block, QVIni* names, char* note, int noteSize);
    void AllocatePairTables();
};

