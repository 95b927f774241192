#include "game/Tools/LineManager.h"

bool LineManager::GetClosestLineInSphereDir(const QVVector4&, const QVVector3&, LineFindResult&, int, LineList*, bool) {
    PLACEHOLDER();
    return false;
}

bool LineManager::GetClosestLineInSphere(const QVVector4&, LineFindResult&, int, LineList*) {
    PLACEHOLDER();
    return false;
}

bool LineManager::PlaneToLineIntersect(const QVVector3&, const QVVector3&, float, float, LineFindResult&, int) {
    PLACEHOLDER();
    return false;
}

bool LineManager::GetClosestLineEndPtInFrustum(const QVVector4&, QVFrustum*, LineFindResult&, int) {
    PLACEHOLDER();
    return false;
}
