/*
 * Answers the searches that actors send out for the end point of a slide, a swing or a boost jump.
 * Init adds the entity to a broadcast category, Resolve finds the named reference point and stores
 * its position, and Message hands each query to its handler. The searches work as a contest: the
 * message carries the best distance so far, and a target that is strictly nearer and passes its
 * other tests writes itself in and lowers that distance. A handler must therefore leave the
 * message alone when it declines.
 */
#include "game/Entities/PropertyKinds/Property_MoveTarget.h"

#include <cstdio>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/MsgListType.h"
#include "gameplay/Tools.h"
#include "qv/render/QVModel.h"

namespace {
// Bits of a move-target search's iFlags: the boost tests the first, the swing target the second.
constexpr unsigned long long kOnWallFlag = 0x100;
constexpr unsigned long long kSwingingFlag = 0x100000;

QVVector3 EntityPos(const GameEntity* e) {
    return e && e->pLocalToWorld ? e->pLocalToWorld->Translation3() : QVVector3::zero;
}

// A reference point's world position, or the entity's position for -1.
QVVector3 PointOf(const GameEntity* e, int index) {
    if (index == -1 || !e || !e->pModel) return EntityPos(e);
    QVVector3 p;
    QVModel_CalculateRefPointWorldPosition(e->pModel, index, &p);
    return p;
}

QVVector3 Flat(QVVector3 v) {
    v.y = 0.0f;
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Slide target

void Property_SlideTarget::Init() {
    iTargetRefPtIndex = -1;
    // Added with OR so that categories already set on the entity by other components survive.
    if (pEntity) pEntity->broadcastCategories |= MLT_SlideTargets;
}

void Property_SlideTarget::RefreshPosition() { vTargetPos = PointOf(pEntity, iTargetRefPtIndex); }

void Property_SlideTarget::Resolve() {
    if (pEntity && pEntity->pModel && Record()->pSlideTargetRefPointName)
        iTargetRefPtIndex = Tools_GetMatchingRefPointIndex(pEntity->pModel, Record()->pSlideTargetRefPointName);
    RefreshPosition();
    bIsActive = Record()->bIsInitiallyActive != 0;
}

// Refreshed on every update, so the target follows a moving entity; the swing target's vAttachPos
// stays where Resolve found it.
void Property_SlideTarget::Update() { RefreshPosition(); }

// Cases that return keep the message from the base class; those that break fill in their answer
// and still pass it on.
void Property_SlideTarget::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_SlideTargetOn:
            bIsActive = true;
            return;
        case MSG_SlideTargetOff:
            bIsActive = false;
            return;
        case MSG_FindSlideTarget:
            MessageHandler_FindSlideTarget(static_cast<MsgFindSlideTarget*>(msg));
            return;
        case MSG_GetSlidePos:
            static_cast<MsgVector*>(msg)->vValue = vTargetPos;
            break;
        case MSG_GetSlideTargetCallbackName:
            static_cast<MsgString*>(msg)->pStr = Record()->pSetupFunc;
            break;
        default:
            break;
    }
    Property::Message(msg);
}

// The result fields are written only after the last test, so a target that is too far, out of view
// or dead leaves an earlier target's answer whole. At an equal distance the earlier target stays.
void Property_SlideTarget::MessageHandler_FindSlideTarget(MsgFindSlideTarget* msg) {
    if (!bIsActive) return;
    const float dist = (vTargetPos - msg->vPos).Magnitude();
    if (!(dist < msg->fBestWeight)) return;
    if (msg->pSender && !msg->pSender->FrustumTargetCheck("SlideTarget", vTargetPos, Record()->fTargetRadius)) return;
    const bool actor = pEntity && pEntity->IsActor();
    if (actor) {
        const Actor* a = static_cast<const Actor*>(pEntity);
        // An actor with no state machine gets -1, which matches neither death state, so it can
        // still be chosen.
        const int state = a->pSM ? a->pSM->iState : -1;
        if (state == ACTORSTATE_Death || state == ACTORSTATE_Dead) return;
    }
    msg->pBestTarget = pEntity;
    msg->fBestWeight = dist;
    msg->vTargetPos = vTargetPos;
    msg->fMoveSpeed = Record()->fSlideSpeed;
    // vSlideEndPoint is an offset from msg->vPos, not a world position. With the target 300 away
    // horizontally and 100 to slide past it, H is multiplied by (300 + 100) / 300 and becomes 400
    // long, with no height change.
    const QVVector3 H = Flat(vTargetPos - msg->vPos);
    const float h = H.Magnitude();
    // Straight above or below the actor there is no horizontal line to slide
    // along: the slide ends at the target.
    msg->vSlideEndPoint = h > 1e-3f ? H * ((h + Record()->fDistanceToSlidePastTarget) / h) : vTargetPos - msg->vPos;
    msg->bIsEnemy = actor;
}

// ---------------------------------------------------------------------------
// Swing target

void Property_SwingTarget::Init() {
    iTargetRefPtIndex = -1;
    if (pEntity) pEntity->broadcastCategories |= MLT_MoveTargets;
    m_bEnabled = true;
}

void Property_SwingTarget::Resolve() {
    if (pEntity && pEntity->pModel)
        iTargetRefPtIndex = Tools_GetMatchingRefPointIndex(pEntity->pModel, Record()->pSwingTargetRefPointName);
    vAttachPos = PointOf(pEntity, iTargetRefPtIndex);
    m_bEnabled = Record()->bIsInitiallyActive != 0;
}

void Property_SwingTarget::Update() {
    Animator* animator = pEntity ? pEntity->pAnimator : nullptr;
    if (!animator) return;
    const PropertyReflect_SwingTarget* r = Record();
    if (r->bEnableOnAnimationEventName && animator->GetEventState(r->bEnableOnAnimationEventName)) m_bEnabled = true;
    // Tested after the enabling event, so disabling wins when both events are set in the same
    // update.
    if (r->bDisableOnAnimationEventName && animator->GetEventState(r->bDisableOnAnimationEventName)) m_bEnabled = false;
}

// Picks the sign of the axis that does not oppose the approach. For axis (1, 0, 0) and approach
// (-0.6, 0, 0.8) the dot product is -0.6, so (-1, 0, 0) is returned. A zero approach gives 0 and
// returns the axis unflipped, which is what callers get when they stand at the point.
QVVector3 Property_SwingTarget::NormalAlong(const QVVector3& approach) const {
    Matrix m = Matrix::identity;
    if (pEntity && pEntity->pModel)
        m = *QVModel_GetWorldMatrix(pEntity->pModel);
    else if (pEntity && pEntity->pLocalToWorld)
        m = *pEntity->pLocalToWorld;
    const QVVector3 axis = m.row[0];
    return approach.Dot(axis) < 0.0f ? -axis : axis;
}

// Computes the reference point from the model's present pose, so the answer can differ from
// vAttachPos once the model has moved.
QVVector3 Property_SwingTarget::MessageHandler_GetSwingPos() const {
    // Without a reference point the search position is the answer.
    if (iTargetRefPtIndex == -1 || !pEntity || !pEntity->pModel) return vAttachPos;
    Matrix m;
    QVModel_CalculateRefPointWorldMatrix(pEntity->pModel, iTargetRefPtIndex, &m);
    return m.Translation3();
}

void Property_SwingTarget::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_FindMoveTarget:
            MessageHandler_FindMoveTarget(static_cast<MsgFindMoveTarget*>(msg));
            return;
        case MSG_GetMoveTargetData:
            MessageHandler_GetMoveTargetData(static_cast<MsgGetMoveTargetData*>(msg));
            return;
        case MSG_GetAttachPointOnRail:
            MessageHandler_GetAttachPointOnRail(static_cast<MsgGetAttachPointOnRail*>(msg));
            return;
        case MSG_GetSwingPos:
            static_cast<MsgVector*>(msg)->vValue = MessageHandler_GetSwingPos();
            break;
        case MSG_Enable:
            m_bEnabled = true;
            break;
        case MSG_Disable:
            m_bEnabled = false;
            return;
        case MSG_IsSwingEnabled:
            static_cast<MsgInt*>(msg)->iValue = m_bEnabled ? 1 : 0;
            break;
        default:
            break;
    }
    Property::Message(msg);
}

void Property_SwingTarget::MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg) {
    if (!m_bEnabled) return;
    const bool swinging = (msg->iFlags & kSwingingFlag) != 0;
    QVVector3 from = msg->vPos;
    if (swinging && msg->pSender) {
        // A swinging sender is measured from the point it swings on, which it is asked for by a
        // nested message. The question starts out holding vPos, the position to use if no
        // component supplies another.
        MsgVector ask(MSG_GetSwingPos, msg->vPos);
        msg->pSender->Message(&ask);
        from = ask.vValue;
    }
    const QVVector3 D = vAttachPos - from;
    const float dist = D.Magnitude();
    if (!(dist < msg->fBestWeight)) return;
    if (msg->pSender && !msg->pSender->FrustumTargetCheck(swinging ? "SwingFromSwing" : "SwingFromGround", vAttachPos,
                                                         Record()->fTargetRadius))
        return;
    msg->fBestWeight = dist;
    msg->pBestTarget = pEntity;
    msg->vTargetPos = vAttachPos;
    msg->iTargetType = TMT_SwingTarget;
    msg->vTargetNormal = NormalAlong(dist > 0.0f ? D * (1.0f / dist) : D);
}

// Distances are compared squared here, so fClosestDistanceSq must hold a square as well. Nearness
// is measured from vTestPos, while the normal is turned by the sender's own position when there is
// a sender. m_bEnabled plays no part in this answer.
void Property_SwingTarget::MessageHandler_GetMoveTargetData(MsgGetMoveTargetData* msg) {
    const float d = (msg->vTestPos - vAttachPos).MagSquared();
    if (!(d < msg->fClosestDistanceSq)) return;
    msg->fClosestDistanceSq = d;
    msg->vTargetPos = vAttachPos;
    const QVVector3 from = msg->pSender ? msg->pSender->GetPos() : msg->vTestPos;
    QVVector3 h = Flat(vAttachPos - from);
    // The limit of 1e-6 is a squared length, so anything shorter than 0.001 counts as no direction
    // and is not divided by its tiny length.
    h = h.MagSquared() < 1e-6f ? QVVector3::zero : h * (1.0f / h.Magnitude());
    msg->vTargetNormal = NormalAlong(h);
}

void Property_SwingTarget::MessageHandler_GetAttachPointOnRail(MsgGetAttachPointOnRail* msg) {
    if (!pEntity || !pEntity->pModel) return;
    QVModel* model = pEntity->pModel;
    const QVVector3 from = msg->m_pSender ? msg->m_pSender->GetPos() : QVVector3::zero;
    int best = -1;
    QVVector3 bestPos;
    // Keeps the nearest point in best and bestPos while lowering the message's own limit, so a
    // point must beat both this model's earlier points and any nearer answer already in the
    // message.
    auto consider = [&](const char* name) {
        const int i = Tools_GetMatchingRefPointIndex(model, name);
        if (i == -1) return;
        QVVector3 p;
        QVModel_CalculateRefPointWorldPosition(model, i, &p);
        const float d = (p - from).MagSquared();
        if (!(d < msg->m_fClosestDistSq)) return;
        msg->m_fClosestDistSq = d;
        best = i;
        bestPos = p;
    };
    consider("R_Attach");
    const int n = QVModel_GetNmbrOfRefPoints(model);
    char name[32];
    for (int k = 0; k < n; k++) {
        // The 0 is literal text, not padding: k = 3 gives R_Attach03 and k = 12 gives R_Attach012.
        // The model's point count only bounds the numbers tried; a number with no matching point
        // is passed over.
        snprintf(name, sizeof name, "R_Attach0%d", k);
        consider(name);
    }
    if (best == -1) return;
    msg->m_vPosOnRail = bestPos;
    msg->m_bFound = true;
    // The normal points along the approach from the asking actor to the point,
    // as the other two answers orient it.
    QVVector3 h = Flat(bestPos - from);
    h = h.MagSquared() < 1e-6f ? QVVector3::zero : h * (1.0f / h.Magnitude());
    msg->m_vTargetNormal = NormalAlong(h);
}

// ---------------------------------------------------------------------------
// Boost

void Property_Boost::Init() {
    iAttachRefPtIndex = -1;
    if (pEntity) pEntity->broadcastCategories |= MLT_MoveTargets;
}

void Property_Boost::Resolve() {
    if (pEntity && pEntity->pModel)
        iAttachRefPtIndex = Tools_GetMatchingRefPointIndex(pEntity->pModel, Record()->pRefPointAttachName);
    vAttachPos = PointOf(pEntity, iAttachRefPtIndex);
}

void Property_Boost::Update() {
    // Without a reference point the entity position read in Resolve is kept.
    if (iAttachRefPtIndex != -1) vAttachPos = PointOf(pEntity, iAttachRefPtIndex);
}

void Property_Boost::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_IsTypeBoost:
            static_cast<MsgIsType*>(msg)->m_pEntity = pEntity;
            break;
        case MSG_FindMoveTarget:
            MessageHandler_FindMoveTarget(static_cast<MsgFindMoveTarget*>(msg));
            return;
        default:
            break;
    }
    Property::Message(msg);
}

// The weight ignores height: a point 300 across and 400 up weighs 300 here, where a swing target
// would weigh it at 500 in the same fBestWeight. Away from a wall the stick must also be pushed
// beyond 0.01.
void Property_Boost::MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg) {
    const QVVector3 D = Flat(vAttachPos - msg->vPos);
    const float dist = D.MagSquared() < 1e-6f ? 0.0f : D.Magnitude();
    if (!(msg->iFlags & kOnWallFlag) && msg->fJoyMag <= 0.01f) return;
    if (!(dist < msg->fBestWeight)) return;
    if (msg->pSender && !msg->pSender->FrustumTargetCheck("Boost", vAttachPos, Record()->fTargetRadius)) return;
    msg->pBestTarget = pEntity;
    msg->vTargetPos = vAttachPos;
    msg->iTargetType = TMT_JumpPoint;
    msg->fBestWeight = dist;
    // This carries the component's uid, not iAttachRefPtIndex, so it must not be used to index the
    // model's reference points.
    msg->iTargetRefPointIndex = uid;
}
