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
};
