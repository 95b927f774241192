#pragma once
// Teams and cover points as the rest of the game reaches them.
#include "game/GameSystems/ShellPlaceholder.h"
class GameEntity;
struct QVMessage;

struct MemberData {
    GameEntity* pProp;
};

struct Team {
    int numActivteMembers = 0;  // the active members lead pList
    MemberData* pList = nullptr;
};

class TeamManager {
    SHELL_MANAGER_BODY(TeamManager)
    static TeamManager* Get();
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
    SHELL_MANAGER_BODY(CoverPointManager)
    CoverPoint* Find(const char* name) const;
};

// Registers the AI's script commands as a second command table.
void RegisterGameCommands();
