#pragma once
// An entity's membership of a game team and its squad, as the AI module keeps
// it. The team records themselves belong to the team manager.
struct Team;

struct TeamTargetingData {
    float attackers;
    float modifier;
    unsigned int flags;
};

struct TeamData {
    Team* pTeam = nullptr;
    const char* pName = nullptr;
    int squadID = -1;
    int teamID = -1;
    int locationID = -1;
    TeamData* pSquadNext = nullptr;
    TeamTargetingData targeting = {0.0f, 1.0f, 4};
};
