/*
 * Offers a point on an entity as a jump target and looks after the actors attached to it. Resolve
 * stores the point's world matrix in m_lastMatrix, and Update renews it for points not marked
 * static, after testing the tilt, dropping actors and carrying those still attached. The search
 * and query handlers read that stored matrix. A search handler overwrites the message's result
 * only when it beats the weight already there, so one message can be passed over many points.
 */
#include "game/Entities/PropertyKinds/Property_JumpPoint.h"

#include <math.h>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/MsgListType.h"
#include "gameplay/Tools.h"
#include "qv/render/QVModel.h"

namespace {
constexpr float kPi = 3.14159265f;
// For a unit axis, a y of 0.9 is a lean of about 26 degrees from the vertical.
constexpr float kMinUp = 0.9f;
constexpr unsigned long long kDeadFlag = 0x20;
constexpr unsigned long long kOnWallFlag = 0x100;
constexpr unsigned long long kAirborneFlag = 0x4;
}  // namespace

void Property_JumpPoint::Init() {
    iAttachRefPtIndex = -1;
    if (pEntity) pEntity->broadcastCategories |= MLT_MoveTargets;
    m_attachList.Alloc(kMaxAttached);
    m_bIsTooSteep = 0;
    m_bEnabled = Record()->bIsInitiallyActive == 1;
}

void Property_JumpPoint::Resolve() {
    if (pEntity && pEntity->pModel)
        iAttachRefPtIndex = Tools_GetMatchingRefPointIndex(pEntity->pModel, Record()->pDynamicAttachRefPointName);
    // Taken here so that the first Update measures movement from the real start and not from
    // identity.
    m_lastMatrix = GetMatrix();
}

// A reference point, when found, gives the whole matrix. Otherwise the entity's axes are kept and
// only the position changes, to the record's static point taken through the entity's matrix.
Matrix Property_JumpPoint::GetMatrix() const {
    Matrix m = Matrix::identity;
    if (!pEntity) return m;
    if (iAttachRefPtIndex != -1 && pEntity->pModel) {
        QVModel_CalculateRefPointWorldMatrix(pEntity->pModel, iAttachRefPtIndex, &m);
        return m;
    }
    if (pEntity->pLocalToWorld) m = *pEntity->pLocalToWorld;
    m.SetTranslation(QVMath_ApplyMatrix(Record()->vStaticAttachPoint, m));
    return m;
}

void Property_JumpPoint::Update() {
    // A static point keeps the matrix from Resolve, and its attached actors are neither checked
    // nor moved here.
    if (Record()->isPropStatic == 1 || !pEntity) return;
    const Matrix M = GetMatrix();
    const Matrix own = pEntity->pLocalToWorld ? *pEntity->pLocalToWorld : Matrix::identity;
    // Upright entities judge by the point's up axis; one lying on its side by its Z axis.
    m_bIsTooSteep = own.row[1].y > kMinUp ? M.row[1].y < kMinUp : M.row[2].y < kMinUp;
    // Runs after the tilt test, whose result it reads, and before the move, so that actors just
    // dropped are not carried along.
    CheckAutoDetach();
    MoveAttached(m_lastMatrix, M);
    m_lastMatrix = M;
}

void Property_JumpPoint::CheckAutoDetach() {
    for (int i = 0; i < m_attachList.count;) {
        const GameEntityHandle& h = m_attachList.pItems[i];
        // An actor that has gone has no state to read: its entry is dropped.
        if (!h.IsValid() || !h.pEntity->IsActor()) {
            m_attachList.Remove(i);
            continue;
        }
        Actor* a = static_cast<Actor*>(h.pEntity);
        // For a mounted actor the mount's state tells whether it is dead, but the fall below goes
        // to the listed actor.
        Actor* s = a->GetMount() ? a->GetMount() : a;
        const bool dead = s->pSM && s->TestStateFlagsAny(kDeadFlag);
        if (!dead && !m_bIsTooSteep && m_bEnabled) {
            i++;
            continue;
        }
        // Dead actors and those on a soft-lock point are let go without being made to fall.
        if (!dead && Record()->isSoftLock != 1) a->SetState(ACTORSTATE_Fall, false, false);
        m_attachList.Remove(i);
        i++;
    }
}

void Property_JumpPoint::MoveAttached(const Matrix& previous, const Matrix& current) {
    if (m_attachList.count <= 0) return;
    // The inverse of the old pose times the new one is the change since the last update.
    Matrix inv;
    inv.Inverse(&previous);
    Matrix D;
    D.Multiply(&inv, &current);
    // The point's heading change turned about the vertical only, at its new place.
    MsgJumpPointMoveAttached msg;
    msg.eType = MSG_JumpPointMoveAttached;
    msg.pSender = nullptr;
    msg.mTransform = PlatformObject::FlatTurn(D, current.Translation3());
    for (int i = 0; i < m_attachList.count; i++)
        if (m_attachList.pItems[i].IsValid()) m_attachList.pItems[i].Message(&msg);
}

void Property_JumpPoint::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_JumpPointOn:
            m_bEnabled = 1;
            return;
        case MSG_JumpPointOff:
            // Nobody is dropped here: that is left to CheckAutoDetach, which Update runs for
            // points that are not static.
            m_bEnabled = 0;
            return;
        case MSG_IsTypeJumpPoint:
            static_cast<MsgIsType*>(msg)->m_pEntity = pEntity;
            break;
        case MSG_FindMoveTarget:
            MessageHandler_FindMoveTarget(static_cast<MsgFindMoveTarget*>(msg));
            return;
        case MSG_FindBestAIJumpPoint:
            MessageHandler_FindBestAIJumpPoint(static_cast<MsgFindBestAIJumpPoint*>(msg));
            return;
        case MSG_FindClosestValidJumpPoint:
            MessageHandler_FindClosestValidJumpPoint(static_cast<MsgFindClosestValidJumpPoint*>(msg));
            return;
        case MSG_GetJumpPoint:
            MessageHandler_GetJumpPoint(static_cast<MsgGetJumpPoint*>(msg));
            return;
        case MSG_JumpPointAttach:
            MessageHandler_JumpPointAttach(static_cast<MsgJumpPointAttach*>(msg));
            return;
        case MSG_JumpPointDetach:
            MessageHandler_JumpPointDetach(static_cast<MsgJumpPointDetach*>(msg));
            return;
        default:
            break;
    }
    Property::Message(msg);
}

void Property_JumpPoint::MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg) {
    if (m_bIsTooSteep || !m_bEnabled) return;
    const QVVector3 P = m_lastMatrix.Translation3();
    QVVector3 F = P - msg->vPos;
    F.y = 0.0f;
    const float dist = F.Magnitude();
    F = F.MagSquared() < 1e-6f ? QVVector3::zero : F * (1.0f / dist);
    QVVector3 W;
    // On a wall the stick counts only when pushed at least 0.1 and away from the facing direction;
    // otherwise the jump is taken as straight backwards. Off the wall an idle stick finds no
    // target.
    if (msg->iFlags & kOnWallFlag) {
        W = msg->fJoyMag >= 0.1f && msg->vJoyDir.Dot(msg->vDir) <= -0.2f ? msg->vJoyDir : -msg->vDir;
    } else {
        if (msg->fJoyMag <= 0.01f) return;
        W = msg->vJoyDir;
    }
    float c = F.Dot(W);
    // Rounding can push the dot product just past 1, where acosf gives NaN.
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    // Lower is better: horizontal distance plus a penalty for the angle off the wanted direction.
    // With fDirectionScale 10 and a distance of 4, a point straight ahead weighs 4, one at a right
    // angle 9 and one behind 14.
    const float weight = acosf(c) / kPi * Record()->fDirectionScale + dist;
    if (!(weight < msg->fBestWeight)) return;
    if (msg->pSender &&
        !msg->pSender->FrustumTargetCheck((msg->iFlags & kAirborneFlag) ? "JumpLock" : "JumpPoint", P,
                                          Record()->fTargetRadius))
        return;
    msg->pBestTarget = pEntity;
    msg->vTargetPos = P;
    msg->iTargetType = Record()->isSoftLock == 1 ? TMT_JumpPointSoftLock : TMT_JumpPoint;
    msg->fBestWeight = weight;
    // This is the uid that the get, attach and detach handlers compare.
    msg->iTargetRefPointIndex = uid;
}

void Property_JumpPoint::MessageHandler_GetJumpPoint(MsgGetJumpPoint* msg) {
    // A uid of 0 or less matches any jump point, while attach and detach need an exact match.
    if (msg->m_uid > 0 && msg->m_uid != uid) return;
    msg->m_vTargetPos = m_lastMatrix.Translation3();
    msg->m_bIsDynamicTarget = Record()->isPropStatic != 1;
    msg->m_bIsActive = m_bEnabled && !m_bIsTooSteep;
}

void Property_JumpPoint::MessageHandler_JumpPointAttach(MsgJumpPointAttach* msg) {
    if (msg->uid != uid || !msg->pActor) return;
    // The point holds three actors; a fourth is refused.
    if (m_attachList.count >= m_attachList.maxItems) return;
    m_attachList.pItems[m_attachList.count++] = msg->pActor;
}

void Property_JumpPoint::MessageHandler_JumpPointDetach(MsgJumpPointDetach* msg) {
    if (msg->uid != uid || m_attachList.count < 1) return;
    for (int i = 0; i < m_attachList.count; i++) {
        if (m_attachList.pItems[i].pEntity != msg->pActor) continue;
        // One entry goes per message, the first that matches, so each attach needs its own detach.
        m_attachList.Remove(i);
        return;
    }
}

void Property_JumpPoint::MessageHandler_FindClosestValidJumpPoint(MsgFindClosestValidJumpPoint* msg) {
    if (Record()->isSoftLock == 1) return;
    const QVVector3 P = m_lastMatrix.Translation3();
    // The weight here is a squared distance, so the caller's starting fBestWeight must be squared
    // too.
    const float d = (P - msg->vPos).MagSquared();
    if (!(d < msg->fBestWeight)) return;
    msg->vTargetPos = P;
    msg->fBestWeight = d;
    msg->bIsSoftLock = false;
    msg->uid = uid;
    msg->pTarget = pEntity;
}

// Also compares squared distances, but soft-lock points take part and are flagged for the caller.
void Property_JumpPoint::MessageHandler_FindBestAIJumpPoint(MsgFindBestAIJumpPoint* msg) {
    const QVVector3 P = m_lastMatrix.Translation3();
    const float d = (P - msg->vPos).MagSquared();
    if (!(d < msg->fBestWeight)) return;
    msg->vTargetPos = P;
    msg->fBestWeight = d;
    msg->bIsSoftLock = Record()->isSoftLock == 1;
    msg->uid = uid;
}
