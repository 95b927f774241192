#pragma once
// Named teams for tests until the team manager fills them: an entity with
// team data joins one by pointing its team data at the record.
#include <cstring>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Core/GameEntity.h"

class TestTeam {
public:
    explicit TestTeam(const char* name) {
        std::strncpy(m_name, name, sizeof(m_name) - 1);
        team.pName = m_name;
    }
    TestTeam(const TestTeam&) = delete;
    TestTeam& operator=(const TestTeam&) = delete;
    // The entity must have team data (its template's GEFLAG_TeamData).
    void Join(GameEntity* e) {
        e->pTeamData->pTeam = &team;
        e->pTeamData->pTeamName = m_name;
    }

    Team team;

private:
    char m_name[32] = {};
};
