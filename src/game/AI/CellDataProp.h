#pragma once
// The cell-data prop: a landmark record on the navigation cell it stands in.
// Only what the cell map calls of it is here; the prop's loading and
// resolving belong to the level props.
#include "qv/scene/QVProp.h"

class CellDataProp : public QVProp {
public:
    // The prop's message: it sends nothing in this game.
    void SendMessage() {}
};
