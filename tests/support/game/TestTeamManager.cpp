// The team manager's test seam (TestTeamManager.h).
// Stands in for: src/game/AI/TeamManager.cpp
#include "support/game/TestTeamManager.h"

#include "game/Entities/GameEntity.h"

namespace {

std::vector<TestTeamRecord*>& SeamTeams() {
    static std::vector<TestTeamRecord*> teams;
    return teams;
}

TeamManager& SeamTeamManager() {
    static TeamManager manager;
    return manager;
}

}  // namespace

// The records stay the caller's and must outlive their use here. Each team's list points straight
// into its record's members vector, so a test that grows or shrinks that vector has to call this
// again.
void TestTeamManager_Set(const std::vector<TestTeamRecord*>& teams) {
    SeamTeams() = teams;
    for (TestTeamRecord* t : teams) {
        t->team.pList = t->members.data();
        t->team.numActivteMembers = (int)t->members.size();
    }
}

// The manager exists only while teams are set; passing an empty list takes it away again.
TeamManager* TeamManager::Get() { return SeamTeams().empty() ? nullptr : &SeamTeamManager(); }
int TeamManager::GetTeamID(const char*) { return -1; }
// The id is unsigned, so the -1 that GetTeamID answers turns into a huge number and gives null.
Team* TeamManager::GetTeam(unsigned int id) { return id < SeamTeams().size() ? &SeamTeams()[id]->team : nullptr; }
int TeamManager::GetNumTeams() { return (int)SeamTeams().size(); }
// The seer's team and member are ignored: everyone who looks at a given target gets the same
// record.
LosData* TeamManager::GetLosDataForTarget(int, int, int otherTeam, int member) {
    if (otherTeam < 0 || otherTeam >= (int)SeamTeams().size()) return nullptr;
    std::vector<LosData>& seen = SeamTeams()[otherTeam]->seen;
    return member >= 0 && member < (int)seen.size() ? &seen[member] : nullptr;
}
// The nearest active member of another team not allied to this one.
GameEntity* TeamManager::GetNearestEnemyTarget(unsigned int team, const QVVector3& pos) {
    GameEntity* best = nullptr;
    float bestDist = 0.0f;
    for (size_t id = 0; id < SeamTeams().size(); id++) {
        const Team& t = SeamTeams()[id]->team;
        // The other team's alliance table decides, indexed by the asking team; a team without a
        // table counts as an enemy.
        if (id == team || (t.pAlliance && t.pAlliance[team] == 1)) continue;
        for (int i = 0; i < t.numActivteMembers; i++) {
            GameEntity* e = t.pList[i].pProp;
            if (!e || !e->pLocalToWorld) continue;
            const float d = (e->pLocalToWorld->Translation3() - pos).MagSquared();
            // Testing best first lets the first candidate in despite the starting distance of 0.
            // On a tie the earlier one stays.
            if (!best || d < bestDist) best = e, bestDist = d;
        }
    }
    return best;
}
void TeamManager::AddToTeam(const char*, GameEntity*) {}
void TeamManager::RemoveFromTeam(GameEntity*) {}
void CoverPoint::Message(QVMessage*) {}
CoverPoint* CoverPointManager::Find(const char*) const { return nullptr; }
void RegisterGameCommands() {}
void Team::SetActiveFlag(int, bool) {}
