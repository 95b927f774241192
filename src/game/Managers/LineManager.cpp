/*
 * Passes a line search on to the single LineManager. Without a manager the free function returns
 * false and leaves linePoint untouched, so callers need no check of their own.
 */
#include "game/Managers/LineManager.h"

bool LineManager::GetClosestLineInSphereDir(const QVVector4&, const QVVector3&, LineFindResult&, int, LineList*, bool) {
    PLACEHOLDER();
    return false;
}

bool LineManager_GetClosestLineInSphereDir(const QVVector4& vSphere, const QVVector3& vDir, LineFindResult& linePoint,
                                           int iFilter, LineList* ignore, bool a_bIgnoreEnds) {
    LineManager* manager = LineManager::Get();
    return manager && manager->GetClosestLineInSphereDir(vSphere, vDir, linePoint, iFilter, ignore, a_bIgnoreEnds);
}
