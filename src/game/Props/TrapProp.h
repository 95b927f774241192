#pragma once
// Traps that cycle on and off. Not built yet: what other parts of the game
// call on a trap does the least until the trap module lands.
class GameEntity;

// Stores the three times and, when the trap is idle, starts its cycle under
// the trap's own conditions (TrapProp::EnableTrap).
void TrapProp_EnableTrap(GameEntity* trap, float timeOn, float timeOff, float warningTime);
// Stores the three times and, when the trap is idle, starts its cycle at once (TrapProp::StartTrap).
void TrapProp_StartTrap(GameEntity* trap, float timeOn, float timeOff, float warningTime);
