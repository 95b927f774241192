#pragma once
// The record placed right behind every created prop and reached through
// QVProp::pUserData: the scene container's per-prop data.
class Cell;

enum : unsigned int {
    PCCPD_HasCell = 0x1,
    PCCPD_FrustumCullOnly = 0x60,
};

struct PortalChunkCustomPropData {
    unsigned int flags;
    Cell* pCell;  // the navigation cell now holding the prop
};
