#pragma once
// A squad that scatters its members in random slots inside an oval spanning
// the commander and the 2IC, regrouping when only one leader moves.
#include "game/AI/Squads/Squad.h"
#include "qv/math/Matrix.h"

struct VexanSquadData {
    QVVector3 normal;  // unit, in the XZ plane
    QVVector3 pos;     // the slot in the world
    float scale;       // in [0.5, 1)
    bool bValid;
};
static_assert(sizeof(VexanSquadData) <= SQUAD_DATA_SIZE, "a slot record fits the pool's items");

class VexanSquad : public Squad {
public:
    Matrix m_bounds;  // the formation frame, its rows scaled
    float m_radius = 500.0f;  // the leash
    bool m_bResetPositions = true;

    VexanSquad();
    void AddMember(TeamMember* e) override;
    // The member's slot, or its own position when it has no slot record.
    QVVector3 GetPos(TeamMember* e) override;
    void Update() override;

    void UpdatePositions();
    void CreatePosition(VexanSquadData* d);
    bool ValidatePosition(VexanSquadData* d);
    void ValidateSquadPosition();
};
