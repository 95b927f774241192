#include "game/Tools/LineManager.h"

bool LineManager::GetClosestLineInSphereDir(const QVVector4&, const QVVector3&, LineFindResult&, int, LineList*, bool) {
    PLACEHOLDER();
    return false;
}
