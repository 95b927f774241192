/*
 * Places a landmark record on the navigation cell under it. LoadLine gathers the position and
 * landmark, Resolve uses that position to find the cell and offers the prop to it, and Deinit
 * undoes the link.
 */
#include "game/Entities/Placements/CellDataProp.h"

#include "game/AI/PathMap.h"
#include "game/Entities/Placements/NavigationProps.h"
#include "platform/OS.h"
#include "qv/ini/QVIni.h"

void CellDataProp::Init() {
    QVProp::Init();
    position = QVVector3::zero;
    pCurrentCell = nullptr;
    weenieData = WeenieData();
}

int CellDataProp::LoadLine(QVIniLine* line) {
    if (!line) return 0;
    if (line->LoadVector3("pos", &position)) return 1;
    if (line->IsField("weeniedata")) {
        QVIni* ini = line->GetIni();
        // Each sub-line is offered to every field, so the keys may come in any order, and absent
        // keys keep their defaults from Init.
        for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
            int id;
            sub->LoadBool("bhighdetail", &weenieData.highDetail);
            sub->LoadVector3("pos", &weenieData.pos);
            sub->LoadVector3("rot", &weenieData.rot);
            sub->LoadVector3("scale", &weenieData.scale);
            if (sub->LoadInt("weenieid", &id)) weenieData.id = (unsigned int)id;
        }
        return 1;
    }
    return QVProp::LoadLine(line);
}

void CellDataProp::Resolve() {
    QVProp::Resolve();
    pCurrentCell = PathMap_CurrentCell(position);
    if (pCurrentCell && pCurrentCell->AddDataProp(this)) SendMessage();
    OSReport("CellDataProp: %d at (%g, %g, %g) in %s\n", LogID(), position.x, position.y, position.z,
             PathMap_CellText(pCurrentCell));
}

void CellDataProp::Deinit() {
    QVProp::Deinit();
    // The cell may hold a different prop, whose link must survive this one's removal.
    if (pCurrentCell && pCurrentCell->pCellDataProp == this) pCurrentCell->pCellDataProp = nullptr;
    pCurrentCell = nullptr;
}
