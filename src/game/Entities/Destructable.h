#pragma once
// A prop that breaks in stages; a stage may be sliced by the sword.
#include "game/Entities/GameEntity.h"

class Destructable : public GameEntity {
public:
    bool bPropDestroyed = false;  // set once it has been destroyed
    GameEntityHandle hLastEntityToDamageProp;  // the last sender of damage before destruction
    bool IsDestructable() const override { return true; }
    // How the current stage is sliced: 0 none, 1 horizontally, 2 vertically.
    int GetCurrentStageSliceType();
};
