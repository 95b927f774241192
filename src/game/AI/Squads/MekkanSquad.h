#pragma once
// A squad that files its members in two columns along the breadcrumb trail
// its commander leaves.
#include "game/AI/Squads/Squad.h"

#define MEKKAN_TRAIL_POINTS 40

struct MekkanSquadData {
    QVVector3 pos;  // the slot
    bool bPlaced;   // pos has been computed once (a new member's first slot is taken as it is)
};
static_assert(sizeof(MekkanSquadData) <= SQUAD_DATA_SIZE, "a slot record fits the pool's items");

class MekkanSquad : public Squad {
public:
    QVVector3 m_point[MEKKAN_TRAIL_POINTS];  // the trail, newest first
    float m_timer = 0.0f;

    MekkanSquad();
    void AddMember(TeamMember* e) override;
    // The member's slot, or its own position when it has no slot record.
    QVVector3 GetPos(TeamMember* e) override;
    void Update() override;

    void UpdatePositions();
};
