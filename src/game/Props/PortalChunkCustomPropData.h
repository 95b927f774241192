#pragma once
// The record placed right behind every created prop, in the same block, and
// reached through QVProp::pUserData: the scene container's per-prop data.
class Cell;
class QVProp;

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
