#include "game/AI/PathMap.h"

#include "qv/core/Debug.h"

Cell* PathMap::UpdateCell(const QVVector3&, Cell* current) {
    PLACEHOLDER();
    return current;
}
