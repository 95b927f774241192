#pragma once
// The team manager's test seam: game tests link this stand-in (TestTeamManager.cpp)
// in place of the team manager's placeholders. A test sets the teams with
// their members and what the asking team sees of each; the manager exists
// (TeamManager::Get) while teams are set.
#include <vector>

#include "game/AI/TeamManager.h"

struct TestTeamRecord {
    Team team;
    std::vector<MemberData> members;  // every member active
    std::vector<LosData> seen;        // by member
};

// The teams by id (the caller keeps them alive); empty: no team manager.
void TestTeamManager_Set(const std::vector<TestTeamRecord*>& teams);
