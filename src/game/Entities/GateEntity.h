#pragma once
// Gates that the force can open. Not built yet: what other parts of the game
// call on a gate does the least until the gate module lands.
class GameEntity;

// Lets the gate react to the force (it joins the world's broadcast list), or
// stops it (GateEntity::EnableForce / DisableForce).
void GateEntity_EnableForce(GameEntity* gate, bool on);
