#pragma once
// The record placed right behind every created prop, in the same block, and
// reached through QVProp::pUserData: the scene container's per-prop data.
#include "game/AI/PathMap.h"
#include "qv/scene/QVProp.h"

enum : int {
    PCCPD_HasCell = 0x1,           // set when the prop's cell is refreshed
    PCCPD_FrustumCullOnly = 0x60,  // types culled by the view frustum alone
};

struct PortalChunkCustomPropData {
    Cell* pCell;  // the navigation cell the prop stands in
    QVProp* pNextCellProp;  // links of the cell's prop list
    QVProp* pPrevCellProp;
    int customFlags;
    float cameraAlpha;

    void Clear() {
        pCell = nullptr;
        pNextCellProp = nullptr;
        pPrevCellProp = nullptr;
        customFlags = 0;
        cameraAlpha = 1.0f;
    }
};

// The vis zone of the cell the prop stands in; null when the prop has no
// record, the record no cell or the cell no zone.
inline ViZoneData* PropViZone(const QVProp* prop) {
    const PortalChunkCustomPropData* c = prop ? static_cast<const PortalChunkCustomPropData*>(prop->pUserData) : nullptr;
    return c && c->pCell ? c->pCell->pViZone : nullptr;
}

// The chunk of that vis zone (its record's first field is the chunk's name).
inline ChunkInfo* PropChunkInfo(const QVProp* prop) {
    const ViZoneData* zone = PropViZone(prop);
    return zone ? zone->pChunkInfo : nullptr;
}
