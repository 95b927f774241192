#pragma once
// A deployable energy shield carried as an attached item: it stands up with
// a body of its own that stops shots, and breaks and regenerates.
#include "game/Entities/AttachedItems/AttachedItem.h"

class BlasterShield : public AttachedItem {
public:
    // Deploys / retracts the shield.
    void Activate();
    void Deactivate();
    // Moves the shield's own state machine to the state (5: knocked against a wall).
    void SetState(int state, bool immediate);
};
