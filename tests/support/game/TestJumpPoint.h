#pragma once
// A jump point for actor tests and benches: it says it is one, answers where
// its point is, whether it is active and whether it moves, and counts the
// actors settling on it and leaving it (logging each, by point, unless told
// not to: +uid for an attach, -1000 - uid for a detach). Header-only.
#include <vector>

#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"

struct TestJumpPoint : public GameEntity {
    QVVector3 point = QVVector3(0, 0, -300);
    bool active = true, dynamic = false;
    int attached = 0;  // attaches less detaches
    bool logging = true;
    std::vector<int> log;

    void Message(QVMessage* m) override {
        switch (m->eType) {
        case MSG_IsTypeJumpPoint:
            static_cast<MsgIsType*>(m)->m_pEntity = this;
            break;
        case MSG_GetJumpPoint: {
            auto* q = static_cast<MsgGetJumpPoint*>(m);
            q->m_vTargetPos = point;
            q->m_bIsActive = active;
            q->m_bIsDynamicTarget = dynamic;
            break;
        }
        case MSG_JumpPointAttach:
            attached++;
            if (logging) log.push_back(static_cast<MsgJumpPointAttach*>(m)->uid);
            break;
        case MSG_JumpPointDetach:
            attached--;
            if (logging) log.push_back(-1000 - static_cast<MsgJumpPointDetach*>(m)->uid);
            break;
        default:
            break;
        }
    }
};
