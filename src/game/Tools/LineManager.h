#pragma once
// The lines of the level's entities and the queries over them, held by the
// game systems.
#include "game/Tools/LineList.h"
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"

class LineManager : public Singleton<LineManager> {
public:
    LineManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    // The closest line of the filtered types inside the sphere for a movement
    // in `vDir`, over every line but `ignore`; true when one was found.
    bool GetClosestLineInSphereDir(const QVVector4& vSphere, const QVVector3& vDir, LineFindResult& linePoint,
                                   int iFilter, LineList* ignore, bool a_bIgnoreEnds);
    // The closest line of the filtered types inside the sphere, over every
    // line but `ignore`; true when one was found.
    bool GetClosestLineInSphere(const QVVector4& vSphere, LineFindResult& linePoint, int iFilter, LineList* ignore);
    // The nearest crossing, seen from above, of the probe from `start` to
    // `end` with a line of the filtered types, at least minDist along the
    // probe and within heightTol of the start's height; true when found.
    bool PlaneToLineIntersect(const QVVector3& start, const QVVector3& end, float minDist, float heightTol,
                              LineFindResult& linePoint, int iFilter);
    // The line end nearest the sphere's centre that is visible in the
    // frustum; true when one was found.
    bool GetClosestLineEndPtInFrustum(const QVVector4& vSphere, QVFrustum* frustum, LineFindResult& linePoint,
                                      int iFilter);
};
