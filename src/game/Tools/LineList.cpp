#include "game/Tools/LineList.h"

#include "qv/core/Debug.h"

bool LineList::GetClosestLineInSphereDirection(const QVVector4&, const QVVector3&, LineFindResult&, int, bool) {
    PLACEHOLDER();
    return false;
}

void LineList::GetPositionAndDirection2D(float, QVVector3& pos, QVVector3& dir) {
    PLACEHOLDER();
    pos = QVVector3();
    dir = QVVector3();
}

bool LineList::GetClosestLineInSphere(const QVVector4&, LineFindResult&, int) {
    PLACEHOLDER();
    return false;
}
