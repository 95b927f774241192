/*
 * Advances the path iterator by speed times frame time on each update, reads position and
 * direction at the path time it returns, and puts both the entity and its physics actor there.
 * Resolve must bind the iterator to a line list first; without one Update does nothing. Messages
 * change only the iterator, so their effect shows at the next update.
 */
#include "game/Entities/PropertyKinds/Property_FollowPath.h"

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/LevelProps/LineProp.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Tools/LineList.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
}

void Property_FollowPath::Resolve() {
    PropertyReflect_FollowPath* r = static_cast<PropertyReflect_FollowPath*>(pReflect);
    m_iterator.Init(LineProp::FindLineList(r->pPathName), r->pNodeEvents, r->iNodeEventCount, r->bMoveBackwards != 0, r->bStopInitially != 0,
                    r->fStartTime, r->eMoveType, r->fDistanceToStartSlowingDown, pEntity);
    if (CollisionData* c = pEntity ? pEntity->GetPhysicsActor() : nullptr) c->SetKinematic(true);
}

// The sign of the second node's roll picks the turning direction, and a full turn is added where
// needed to keep the distance positive. From 6.0 to 0.5 the target becomes 6.78, so the turn is
// 0.78 forward, and halfway the roll is 6.39. From 0.5 to -0.5 it turns back by 1, passing 0
// halfway.
bool Property_FollowPath::RollAt(float t, float* roll) const {
    LineList* path = m_iterator.pList;
    const int a = m_iterator.iNodeIndexFrom;
    const LineNode_Line* A = path->GetLinePathNodeData(a);
    const int n = path->GetNodeCount();
    if (!A || n <= 0) return false;
    // The last node pairs with the first, as on a closed path.
    const int b = (a + 1) % n;
    const LineNode_Line* B = path->GetLinePathNodeData(b);
    if (!B) return false;
    const float tA = path->GetNodeTime(a);
    float tB = path->GetNodeTime(b);
    // Two nodes with equal times would otherwise divide by zero below.
    if (tB == tA) tB += 0.001f;
    const float u = (t - tA) / (tB - tA);
    const float s = B->fRoll < 0.0f ? -1.0f : 1.0f;
    float from = A->fRoll, to = B->fRoll;
    if (s > 0.0f && to < from) to += kTwoPi;
    if (s < 0.0f && to > from) from += kTwoPi;
    float distance = (to - from) * s;
    while (distance >= kTwoPi) distance -= kTwoPi;
    *roll = A->fRoll + u * s * distance;
    return true;
}

void Property_FollowPath::Update() {
    LineList* path = m_iterator.pList;
    if (!path || !pEntity) return;
    const float t = m_iterator.Move(Record()->fMoveSpeed * gUpdateTimeDelta);
    QVVector3 p, d;
    path->GetPositionAndDirection(t, p, d);
    Matrix M;
    if (Record()->eRotateType == PRT_MoveDir) {
        QVVector3 f = m_iterator.IsForward() ? d : -d;
        // A zero direction cannot be normalised, so the entity faces along positive z instead.
        f = f.MagSquared() > 0.0f ? f * (1.0f / f.Magnitude()) : QVVector3(0.0f, 0.0f, 1.0f);
        const QVVector3 up(0.0f, 1.0f, 0.0f);
        M = Matrix::identity;
        TZMath_BuildMatrixFromFwd(&M, f, &up);
        float roll;
        if (RollAt(t, &roll)) {
            Matrix r = Matrix::identity;
            r.SetRotationRoll(roll);
            // The product is written to a copy, because M is still being read as an operand.
            Matrix turned = M;
            turned.Multiply3x3(&r, &M);
            M = turned;
        }
    } else {
        // Keeps the entity's present orientation; only the translation is replaced below.
        M = pEntity->pLocalToWorld ? *pEntity->pLocalToWorld : Matrix::identity;
    }
    M.SetTranslation(p);
    pEntity->TeleportTransform(M);
    if (CollisionData* c = pEntity->GetPhysicsActor()) c->SetTransform(M);
}

void Property_FollowPath::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On:
            MessageHandler_On();
            break;
        case MSG_Off:
            m_iterator.SwitchOff();
            break;
        case MSG_Restart:
            m_iterator.fCurTime = 0.0f;
            m_iterator.NextSegment(true);
            break;
        default:
            break;
    }
    Property::Message(msg);
}
