#pragma once
// The level's cover regions, held by the game systems: the AI's cover search
// visits the enabled regions that contain its target, in registration order.
#include "game/Tools/GameEntityHandle.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class CoverRegion;
class GameEntity;

class CoverRegionManager : public QVHeapObject, public Singleton<CoverRegionManager> {
public:
    static constexpr int kMaxRegions = 200;

    GameEntityHandle* m_list = nullptr;  // the regions, in registration order
    int m_capacity = 0;
    int m_count = 0;

    CoverRegionManager() { pInstance = this; }
    ~CoverRegionManager() { Deinit(); }
    // Room for 200 regions.
    void Init();
    void Deinit();
    // Lists a region; a region beyond the 200 is refused with a message (the
    // ones listed stay). False when refused.
    bool Add(GameEntity* region);
    // Takes a region out; the last one moves into its place.
    void Remove(GameEntity* region);
    // From index `iterator` on, the first listed region that is enabled and
    // holds pos, with `iterator` moved past it; null when none is left. Start
    // at 0 and call again until null to visit them all.
    CoverRegion* IsPointInsideRegion(const QVVector3& pos, int& iterator);
    void Update() {}
    void Draw() {}
};
