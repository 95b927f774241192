#pragma once
// Per-actor effect state: hit flash, the electricity target, the outline
// flag and the hero's respawn, death and power-up effects. Only the parts
// the actor touches so far.
class VardanRespawnFX;
class VardanDeathFX;
class VardanPowerupFX;

struct ActorFX {
    bool bPayAttention = false;  // draw the attention outline
    VardanRespawnFX* respawnFX = nullptr;
    VardanDeathFX* deathFX = nullptr;
    VardanPowerupFX* powerupFX = nullptr;
};
