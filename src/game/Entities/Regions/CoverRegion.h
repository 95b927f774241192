#pragma once
// Cover regions: a level entity with a volume and cover points of its own.
// The AI looks for cover in the enabled regions that contain its target; a
// region's first 24 points take part in that search (every point of it is
// still made and listed with the cover point manager, so scripts reach named
// ones).
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Regions/RegionHelper.h"

// Its instance record: a name, the region volume, and the point list (one
// entry per line named "pCoverPoints" or "CoverPointReflect").
#define COVERREGIONREFLECT_FIELDS(X)        \
    X(NAME, pName, _, _, _)                 \
    X(RECORD, region, _, RegionReflect, _)  \
    X(RECORDS, pCoverPoints, _, CoverPointReflect, iCoverPointCount)
REFLECT_RECORD_CLASS_BASE(CoverRegionReflect, COVERREGIONREFLECT_FIELDS, GameEntityReflect)

class CoverRegion : public GameEntity {
public:
    static constexpr int kSearchedPoints = 24;

    bool m_bEnabled = false;
    // The points the cover search visits, in record order: the first 24.
    CoverPoint** m_pCoverPoints = nullptr;
    int m_iCoverPointCapacity = 0;
    int m_iCoverPointCount = 0;
    // One point per record entry, owned.
    CoverPoint* m_pOwnedCoverPoints = nullptr;
    int m_iOwnedCoverPointCount = 0;

    bool CreateReflect() override;
    // The "pName" line is the prop's and the record's both.
    int LoadLine(QVIniLine* line) override;
    // Registers the region and makes, registers and lists its points. A
    // point whose record fails CoverPoint::Check is refused with a message.
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    // MSG_Enable and MSG_Disable turn the region on and off for the search.
    void Message(QVMessage* msg) override;
    void Update() override {}
    void Draw() override {}

    CoverRegionReflect* Record() const { return static_cast<CoverRegionReflect*>(pReflect); }
    bool IsEnabled() const { return m_bEnabled; }
    // Enabled, and pos inside the region's volume.
    bool IsWithin(const QVVector3& pos) const;
    int GetCount() const { return m_iCoverPointCount; }
    CoverPoint* GetPoint(int i) const { return i >= 0 && i < m_iCoverPointCount ? m_pCoverPoints[i] : nullptr; }
};
