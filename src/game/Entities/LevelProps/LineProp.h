#pragma once
// An invisible entity holding one authored line (a walk line or spline, a
// platform path, an edge or a 2D-plane line), built from its "lineData"
// block when it loads; moving platforms and path followers find their path
// by asking it (MSG_GetLineList).
#include "game/Entities/Core/GameEntity.h"
#include "game/Tools/LineManager.h"

#define LINEPROPREFLECT_FIELDS(X) X(RECORD, lineData, _, LineData, _)
REFLECT_RECORD_CLASS_BASE(LinePropReflect, LINEPROPREFLECT_FIELDS, GameEntityReflect)

class LineProp : public GameEntity {
public:
    // The line's record when it was made (null when none was); records move
    // as earlier ones go, so it is looked up again when asked.
    LineDataLists* pLineList = nullptr;

    bool CreateReflect() override;
    void LoadDone() override;
    void Deinit() override;
    // Answers MSG_GetLineList with the line (null without one), then passes
    // every message on to the entity.
    void Message(QVMessage* msg) override;

    // The line of the live entity that `name` names (its unique id), asked
    // with MSG_GetLineList; null when none answers.
    static LineList* FindLineList(const char* name);
};
