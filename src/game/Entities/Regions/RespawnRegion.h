#pragma once
// Respawn regions: a volume where a character cannot stay alive (a pit, a
// stretch of deadly ground). A player who enters is killed and comes back at
// the active progress checkpoint; a registered respawnable actor is sent
// straight back there; enemies are caught by their own update through the
// manager's lookup.
#include "game/Entities/Regions/RegionHelper.h"

#define RESPAWNREGIONREFLECT_FIELDS(X)              \
    X(RECORD, region, _, RegionReflect, _)          \
    X(BOOLTYPE, bInitiallyEnabled, 1, _, _, 1)      \
    X(BOOLTYPE, bCanRespawn, 0, _, _)               \
    X(BOOLTYPE, bUsedByPlayer, 1, _, _, 1)          \
    X(BOOLTYPE, bUsedByEnemies, 1, _, _, 1)
REFLECT_RECORD_CLASS_BASE(RespawnRegionReflect, RESPAWNREGIONREFLECT_FIELDS, GameEntityReflect)

class RespawnRegion : public GameEntity {
public:
    bool m_bEnabled = false;

    bool CreateReflect() override;
    // Registers the region with the manager (refused, with a message, past its 200).
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    // MSG_Enable and MSG_Disable switch the region; nothing goes on.
    void Message(QVMessage* msg) override;
    virtual bool IsEnabled() { return m_bEnabled; }

    RespawnRegionReflect* Record() const { return static_cast<RespawnRegionReflect*>(pReflect); }
    bool CanRespawn() const { return Record() && Record()->bCanRespawn; }
    bool IsWithin(const QVVector3& p) { return m_bEnabled && IsWithinEnabledOrDisabled(p); }
    bool IsWithinEnabledOrDisabled(const QVVector3& p);
    // The entity as a respawn region; null for anything else.
    static RespawnRegion* Of(GameEntity* e);
};
