#include "game/AI/TeamManager.h"

#include "qv/core/Debug.h"

TeamManager* TeamManager::Get() {
    PLACEHOLDER();
    return nullptr;
}
int TeamManager::GetTeamID(const char*) {
    PLACEHOLDER();
    return -1;
}
Team* TeamManager::GetTeam(unsigned int) {
    PLACEHOLDER();
    return nullptr;
}
int TeamManager::GetNumTeams() {
    PLACEHOLDER();
    return 0;
}
LosData* TeamManager::GetLosDataForTarget(int, int, int, int) {
    PLACEHOLDER();
    return nullptr;
}
void TeamManager::AddToTeam(const char*, GameEntity*) { PLACEHOLDER(); }
void TeamManager::RemoveFromTeam(GameEntity*) { PLACEHOLDER(); }
GameEntity* TeamManager::GetNearestEnemyTarget(unsigned int, const QVVector3&) {
    PLACEHOLDER();
    return nullptr;
}
void CoverPoint::Message(QVMessage*) { PLACEHOLDER(); }
CoverPoint* CoverPointManager::Find(const char*) const {
    PLACEHOLDER();
    return nullptr;
}
void RegisterGameCommands() { PLACEHOLDER(); }

void Team::SetActiveFlag(int, bool) { PLACEHOLDER(); }
