/*
 * Keeps each squad's chain of members and its two leading roles, and lends slot records from one
 * static pool. The links live in the members' own team data, so joining allocates nothing, and
 * RemoveMember gives the slot record back.
 */
#include "game/AI/Squads/Squad.h"

#include <cstring>

namespace {

// The slot records shared by every squad of the level.
struct SquadPool {
    SquadDataItem dataFreeList[SQUAD_DATA_ITEMS];
};
SquadPool sPool = {};

}  // namespace

void* GetSquadData() {
    for (SquadDataItem& item : sPool.dataFreeList)
        if (!item.inUse) {
            item.inUse = true;
            // A returned record keeps its old bytes, so they are cleared when it is lent again.
            memset(item.data, 0, sizeof item.data);
            return item.data;
        }
    return nullptr;
}

void ReturnSquadData(void* p) {
    for (SquadDataItem& item : sPool.dataFreeList)
        if (p == item.data) item.inUse = false;
}

void ResetSquadData() {
    for (SquadDataItem& item : sPool.dataFreeList) item.inUse = false;
}

void Squad::Reset(int id) {
    m_pStart = m_pCommander = m_p2IC = nullptr;
    m_count = 0;
    m_uniqueID = id;
}

void Squad::AddMember(TeamMember* e) {
    const bool player = e->IsTeamPlayer();
    if (!m_pCommander) {
        m_pCommander = e;
    } else if (m_pCommander->IsTeamPlayer() || (!player && !e->TeamSettings().bCommander)) {
        // A joining member never displaces a player commander, and takes over a filled 2IC role
        // only as a player replacing a non-player.
        if (!m_p2IC || (player && !m_p2IC->IsTeamPlayer())) m_p2IC = e;
    } else {
        // A player or a marked leader takes over; the old commander stays on.
        m_pCommander = e;
    }
    m_count++;
    SquadInterface& d = DataOf(e);
    d.m_pSquad = this;
    d.m_pNext = m_pStart;
    m_pStart = e;
}

QVVector3 Squad::GetPos(TeamMember*) { return QVVector3::zero; }

void Squad::RemoveMember(TeamMember* e, TeamMember* prev) {
    m_count--;
    // The role stays empty until the next AddMember, which gives the command to whoever joins,
    // even with a 2IC present.
    if (e == m_pCommander) m_pCommander = nullptr;
    else if (e == m_p2IC) m_p2IC = nullptr;
    SquadInterface& d = DataOf(e);
    ReturnSquadData(d.pData);
    d.pData = nullptr;
    if (prev) DataOf(prev).m_pNext = d.m_pNext;
    else m_pStart = d.m_pNext;
    d.m_pNext = nullptr;
}
