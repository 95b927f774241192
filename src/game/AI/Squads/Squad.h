#pragma once
// A squad: members of one team that share a squad id, with a commander and a
// second-in-command (the "2IC"). Members are chained through their team data's
// squad record. Slot-giving kinds take each member's slot record from one
// pool of 16 shared by every squad of the level.
#include "game/AI/TeamData.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

#define SQUAD_DATA_ITEMS 16
#define SQUAD_DATA_SIZE 56

struct SquadDataItem {
    alignas(16) unsigned char data[SQUAD_DATA_SIZE];
    bool inUse;
};

// The first free slot record, marked in use; null when all 16 are in use.
void* GetSquadData();
// Frees a slot record (nothing for a pointer that is no pool record).
void ReturnSquadData(void* p);
// Frees every slot record (a new level).
void ResetSquadData();

class Squad : public QVHeapObject {
public:
    TeamMember* m_pStart;      // first member of the chain
    TeamMember* m_pCommander;  // may be null
    TeamMember* m_p2IC;        // may be null
    int m_count;
    int m_uniqueID;  // the squad id served; -1 when idle

    Squad() { Reset(-1); }
    virtual ~Squad() {}
    // Empties the chain and the roles; only these base fields.
    void Reset(int id);

    // Chooses the commander and the 2IC, then puts e at the front of the chain.
    virtual void AddMember(TeamMember* e);
    // The member's formation slot: zero for a plain squad.
    virtual QVVector3 GetPos(TeamMember* e);
    virtual void Update() {}
    // Unlinks e (prev is its predecessor in the chain, or null); a leader that
    // leaves is not replaced.
    void RemoveMember(TeamMember* e, TeamMember* prev);

    static SquadInterface& DataOf(TeamMember* e) { return e->pTeamData->m_squadData; }
    static TeamMember* Next(TeamMember* e) { return e->pTeamData->m_squadData.m_pNext; }
};
