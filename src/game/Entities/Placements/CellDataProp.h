#pragma once
// The cell-data prop: a landmark record on the navigation cell it stands in.
#include "qv/scene/QVProp.h"

class Cell;

// The landmark placed with the prop (the "weeniedata" block).
struct WeenieData {
    bool highDetail = false;  // "bhighdetail"
    QVVector3 pos = QVVector3::zero;
    QVVector3 rot = QVVector3::zero;
    QVVector3 scale = QVVector3(1.0f, 1.0f, 1.0f);
    unsigned int id = 0;  // "weenieid"
};

class CellDataProp : public QVProp {
public:
    QVVector3 position = QVVector3::zero;  // "pos"
    Cell* pCurrentCell = nullptr;
    WeenieData weenieData;

    void Init() override;
    // "pos" and the "weeniedata" block.
    int LoadLine(QVIniLine* line) override;
    // Hangs the prop on the cell holding its position (none outside every cell).
    void Resolve() override;
    void Deinit() override;
    // The prop's message: it sends nothing in this game.
    void SendMessage() {}
};
