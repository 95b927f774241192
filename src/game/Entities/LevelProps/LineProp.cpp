/*
 * Registers a line with the LineManager under the entity's own pointer at load and drops it again
 * at Deinit. In between, other code fetches the line by sending MSG_GetLineList to an entity
 * looked up by name.
 */
#include "game/Entities/LevelProps/LineProp.h"

static_assert(LineList::kLineMoveMessage == MSG_LineMove, "lines send the game's line-move message");

REFLECT_RECORD_REFLECTALL_BASE(LinePropReflect, LINEPROPREFLECT_FIELDS, GameEntityReflect)

bool LineProp::CreateReflect() {
    pReflect = QV_NEW LinePropReflect;
    return pReflect != nullptr;
}

void LineProp::LoadDone() {
    GameEntity::LoadDone();
    pLineList = nullptr;
    LineManager* lines = LineManager::Get();
    if (lines && pReflect) pLineList = lines->CreateLineLists(this, &static_cast<LinePropReflect*>(pReflect)->lineData);
}

void LineProp::Deinit() {
    // The record is keyed by this entity, so it has to go while the entity still exists.
    if (LineManager* lines = LineManager::Get()) lines->DestroyLineLists(this);
    pLineList = nullptr;
    GameEntity::Deinit();
}

void LineProp::Message(QVMessage* msg) {
    if (msg && msg->eType == MSG_GetLineList) {
        // Records move down as earlier ones go: look the record up afresh.
        LineManager* lines = LineManager::Get();
        LineDataLists* r = pLineList && lines ? lines->Find(this) : nullptr;
        static_cast<MsgGetLineList*>(msg)->pLineList = r ? r->pLinesStatic : nullptr;
    }
    GameEntity::Message(msg);
}

LineList* LineProp::FindLineList(const char* name) {
    if (!name) return nullptr;
    GameEntityHandle h;
    h.Resolve(name);
    if (!h.IsValid()) return nullptr;
    MsgGetLineList ask;
    ask.eType = MSG_GetLineList;
    ask.pSender = nullptr;
    // Cleared first, so an entity that does not handle the message yields null instead of garbage.
    ask.pLineList = nullptr;
    h.Message(&ask);
    return ask.pLineList;
}
