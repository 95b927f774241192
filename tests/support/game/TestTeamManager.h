#pragma once
// The game's team manager with the teams of a test's own "teamManager" block
// (made in code, as "levels.ini" would give it). Entities join through the
// manager; the destructor takes them out again and clears the teams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/AI/TeamManager.h"
#include "support/TestIni.h"

class TestTeamManager {
public:
    TeamManager* manager = nullptr;

    // `teams`: the lines inside the block; `names`: the lines of
    // "TeamNames.ini" (empty: no names file).
    explicit TestTeamManager(const std::string& teams, const std::string& names = "") {
        if (!TeamManager::Get()) m_owned = std::make_unique<TeamManager>();
        manager = TeamManager::Get();
        m_levels.Load("level = test\n{\n    teamManager\n    {\n" + teams + "\n    }\n}\n");
        if (!names.empty()) m_names.Load(names);
        char error[256] = "";
        if (!manager->LoadLevelDataFrom(&m_levels.ini, names.empty() ? nullptr : &m_names.ini, "test", error,
                                        sizeof error))
            ADD_FAILURE() << error;
    }
    ~TestTeamManager() {
        for (TeamMember* e : m_members) manager->RemoveFromTeam(e);
        for (TeamMember* e : m_given) e->pTeamData = nullptr;
        manager->Clear();
    }
    TestTeamManager(const TestTeamManager&) = delete;
    TestTeamManager& operator=(const TestTeamManager&) = delete;

    // Puts the entity in the named team, giving it team data of the helper's
    // when it has none; its index in the team (or -1).
    int Add(const char* team, TeamMember* e) {
        if (!e->pTeamData) {
            m_data.push_back(std::make_unique<TeamData>());
            e->pTeamData = m_data.back().get();
            m_given.push_back(e);
        }
        m_members.push_back(e);
        return manager->AddToTeam(team, e);
    }
    // Sets the line-of-sight cell of two members of two teams.
    void SetCell(int teamA, int memberA, int teamB, int memberB, LOSStruct bits) {
        LOSStruct* cell = manager->Cell(teamA, memberA, teamB, memberB);
        ASSERT_NE(cell, nullptr);
        *cell = bits;
    }

private:
    std::unique_ptr<TeamManager> m_owned;
    TestIni m_levels, m_names;
    std::vector<std::unique_ptr<TeamData>> m_data;
    std::vector<TeamMember*> m_members, m_given;
};
