// Jump targets on actors: building them from the template, reserving them by
// group, and answering other actors' jump-lock searches; with the actor's
// side of it (the search and reserve messages, reserving and releasing from
// the rider, the driver's attachment and the side position of a point).
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"

#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/render/QVModel.h"

namespace {

const ActorTemplateReflect* Template(const Actor* a) { return a->GetTemplateReflect(); }

// Entry indexes the template without checks of its own, so callers keep i below this count. It is
// 0 when the actor has no template or the template has no entries.
int EntryCount(const Actor* a) {
    const ActorTemplateReflect* t = Template(a);
    return t && t->pJumpTarget ? t->iJumpTargetCount : 0;
}

// The template's entries are resolved in place: the ref point index is written back.
ActorJumpTarget* Entry(const Actor* a, int i) { return const_cast<ActorJumpTarget*>(&Template(a)->pJumpTarget[i]); }

bool IsDriverOrGunner(int type) { return type == TMT_DriverTarget || type == TMT_GunnerTarget; }

// The state index is tested before the flags are read, so an actor with no state machine, or one
// not yet in a state, has no flags at all.
bool InStateWith(const Actor* a, unsigned long long flags) {
    return a && a->pSM && a->pSM->iState >= 0 && a->TestStateFlagsAny(flags);
}

// Without a model, or with an index of -1, the output keeps whatever it held. Callers therefore
// start from an identity matrix.
void RefPointMatrix(Actor* a, int index, Matrix* out) {
    if (a->pModel && index >= 0) QVModel_CalculateRefPointWorldMatrix(a->pModel, index, out);
}

}  // namespace

ActorJumpTargets::ActorJumpTargets(Actor* pActor) {
    iInstanceCount = EntryCount(pActor);
    pInstances = iInstanceCount > 0 ? new ActorJumpTargetData[iInstanceCount] : nullptr;
    for (int i = 0; i < iInstanceCount; i++) {
        ActorJumpTarget* e = Entry(pActor, i);
        // An entry with no model to search gets -1, which RefPointMatrix skips, so its point stays
        // at the identity matrix.
        e->iAttachRefPtIndex = pActor->pModel ? Tools_GetMatchingRefPointIndex(pActor->pModel, e->pAttachRefPtName) : -1;
        RefPointMatrix(pActor, e->iAttachRefPtIndex, &pInstances[i].mAttachMatrix);
        // A point that opens only once others are taken starts out reserved, which hides it from
        // searches until Reserve flips it.
        pInstances[i].bReserved = e->bEnableWhenOtherPointsInUse;
        pInstances[i].pSetup = Actor::FindMountEntry(e->pSetupFunc);
    }
    iRefPointID = 0xFFFF;
}

// The instances belong to this object alone. With no entries the pointer is null, and delete[]
// accepts that.
ActorJumpTargets::~ActorJumpTargets() { delete[] pInstances; }

void ActorJumpTargets::Update(Actor* pActor) {
    // The smaller of the two counts bounds the loop, because each index is used both on the
    // template's entries and on the instances allocated at construction.
    const int n = EntryCount(pActor) < iInstanceCount ? EntryCount(pActor) : iInstanceCount;
    for (int i = 0; i < n; i++) RefPointMatrix(pActor, Entry(pActor, i)->iAttachRefPtIndex, &pInstances[i].mAttachMatrix);
}

// The ref point only selects an entry; what gets reserved is that entry's whole group. With
// entries 0 and 1 in group 1 and a flagged entry 2 in group 2, reserving entry 0 sets 0 and 1 to
// true and 2 to false. Freeing it turns all three around.
void ActorJumpTargets::Reserve(Actor* pActor, int iRefPointIndex, bool bReserved) {
    const int n = EntryCount(pActor) < iInstanceCount ? EntryCount(pActor) : iInstanceCount;
    int k = 0;
    while (k < n && Entry(pActor, k)->iAttachRefPtIndex != iRefPointIndex) k++;
    if (k == n) return;
    const int group = Entry(pActor, k)->iGroupId;
    for (int j = 0; j < n; j++) {
        ActorJumpTarget* e = Entry(pActor, j);
        if (e->iGroupId == group) {
            pInstances[j].bReserved = bReserved;
            // Freeing clears the remembered ref point only if it is the one being freed, so
            // releasing an older point keeps the record of a later one.
            if (bReserved) iRefPointID = iRefPointIndex;
            else if (iRefPointID == iRefPointIndex) iRefPointID = 0xFFFF;
        }
        // This comes after the group assignment and overrides it: a flagged entry of the same
        // group, other than the one found at k, also ends up with the opposite value.
        if (e->bEnableWhenOtherPointsInUse && j != k) pInstances[j].bReserved = !bReserved;
    }
}

void ActorJumpTargets::FreeAll(Actor* pActor) {
    // Every entry belongs to its own group at least, so every entry is freed.
    for (int i = 0; i < iInstanceCount; i++) pInstances[i].bReserved = false;
}

bool ActorJumpTargets::AnyTargetLocked(Actor*) {
    for (int i = 0; i < iInstanceCount; i++)
        if (pInstances[i].bReserved) return true;
    return false;
}

// Each free point is offered in turn, and the message carries the best answer so far from one
// point to the next.
void ActorJumpTargets::FindMoveTarget(Actor* pActor, MsgFindMoveTargetJumpLock* pMsg) {
    const int n = EntryCount(pActor) < iInstanceCount ? EntryCount(pActor) : iInstanceCount;
    for (int i = 0; i < n; i++)
        if (!pInstances[i].bReserved) FindMoveTarget(pActor, Entry(pActor, i), &pInstances[i], pMsg);
}

// The tests run as a chain of early returns and the message is written only at the end, so a
// rejected point leaves the earlier answer whole.
void ActorJumpTargets::FindMoveTarget(Actor* pActor, ActorJumpTarget* pTemplate, ActorJumpTargetData* pInstance,
                                      MsgFindMoveTargetJumpLock* pMsg) {
    Actor* searcher = pMsg->pSender;
    const QVVector3 vAttach = pInstance->mAttachMatrix.Translation3();
    QVVector3 d = vAttach - pMsg->vPos;
    const float fDistY = d.y;
    const bool bInAir = InStateWith(searcher, ASF_InAir);
    const int type = pTemplate->iType;

    // The template's heights are scaled by 100 before comparison: a fMaxHeight of 2.5 admits
    // points up to 250 above the search position. A driver's point may lie below the minimum. A
    // searcher in the air skips both limits.
    if (!bInAir) {
        if (fDistY > pTemplate->fMaxHeight * 100.0f) return;
        if (fDistY < pTemplate->fMinHeight * 100.0f && type != TMT_DriverTarget) return;
    }
    // Height has been dealt with through fDistY; from here on the distance and direction are
    // horizontal.
    d.y = 0.0f;

    QVVector3 vDir;
    // On a wall the stick counts only when pushed at least 0.1 and clearly against vDir (dot
    // product of -0.2 or less); otherwise the search looks straight opposite to vDir. Off the
    // wall, a stick beyond 0.01 replaces vDir.
    if (pMsg->iFlags & ASF_OnWall)
        vDir = pMsg->fJoyMag >= 0.1f && pMsg->vJoyDir.Dot(pMsg->vDir) <= -0.2f ? pMsg->vJoyDir : -pMsg->vDir;
    else
        vDir = pMsg->fJoyMag > 0.01f ? pMsg->vJoyDir : pMsg->vDir;

    // These limits by type stand outside the ground-only block, so they bind a searcher in the air
    // as well.
    if (IsDriverOrGunner(type) && fDistY > pTemplate->fMaxDriverHeight * 100.0f) return;
    if (type == TMT_PassengerTarget && fDistY > pTemplate->fMaxPassengerHeight * 100.0f) return;
    if (type == TMT_StepupTarget && fDistY > pTemplate->fMaxDriverHeight * 100.0f) return;

    const float fDistZ = d.Magnitude();
    // A point exactly above or below leaves d at zero instead of dividing by zero. Its dot product
    // with vDir is then 0, so on the ground it passes only if fArcAngle is negative.
    if (fDistZ > 0.0f) d = d * (1.0f / fDistZ);

    // In the air the point is tested as a sphere against the searcher's named frustum, the larger
    // stick push choosing "JumpLock". An override of -1 means the template's radius applies; a
    // radius of 1.5 becomes 150. On the ground the test is a reach of 460 and a dot product above
    // fArcAngle.
    if (bInAir) {
        const float radius = pActor->m_JumpLock_fTargetSphereRadiusOverride != -1.0f
                                 ? pActor->m_JumpLock_fTargetSphereRadiusOverride
                                 : pTemplate->fTargetSphereRadius;
        if (!searcher->FrustumTargetCheck(pMsg->fJoyMag > 0.6f ? "JumpLock" : "JumpLockSmall", vAttach,
                                          radius * 100.0f))
            return;
    } else if (!(fDistZ < 460.0f && d.Dot(vDir) > pMsg->fArcAngle)) {
        return;
    }

    // Drivers and gunners rank above step-ups; otherwise the nearer wins.
    if (IsDriverOrGunner(pMsg->iTargetType) && type == TMT_StepupTarget) return;
    // If a step-up at distance 100 is held, a driver's point at 300 still replaces it, and a later
    // step-up at 50 is turned away by the check before this one. Between other types only a
    // strictly smaller distance wins, so on a tie the first one found stays.
    if (!(fDistZ < pMsg->fBestWeight) && !(IsDriverOrGunner(type) && pMsg->iTargetType == TMT_StepupTarget)) return;

    if (!pActor->IsPlayerTargetPosInFrustum(vAttach)) return;

    const ActorTemplateReflect* t = Template(pActor);
    if (!(t && t->bDisableTargetLineOfSightTest)) {
        // The searcher's own body is kept out of the cast.
        QVPhysicsActor* own = searcher && searcher->pCollisionData ? searcher->pCollisionData->PhysicsData : nullptr;
        QVCollisionResult hit;
        hit.Init();
        // Only a hit on a prop other than the target blocks the point. A hit that carries no prop,
        // or that lands on the target itself, lets it through.
        if (QVPhysics_RayCollide(pMsg->vPos, vAttach, &hit, own, QVCM_All, 0x4000) && hit.pInfo &&
            hit.pInfo->pProp && hit.pInfo->pProp != pActor)
            return;
    }

    pMsg->pBestTarget = pActor;
    pMsg->vTargetPos = vAttach;
    pMsg->iTargetType = type;
    // The weight is the horizontal distance, so height never decides which point is nearer. The
    // caller has to set a starting weight before the search, since the first candidate is compared
    // against it too.
    pMsg->fBestWeight = fDistZ;
    pMsg->iTargetRefPointIndex = pTemplate->iAttachRefPtIndex;
    pMsg->m_pSetup = pInstance->pSetup;
}

// ---------------------------------------------------------------------------
// The actor's side.

void Actor::MessageHandler_FindMoveTargetJumpLock(MsgFindMoveTargetJumpLock* msg) {
    if (!pJumpTargets) return;
    bool bMoveTargetOverrideAllowed = false;
    // The entry on the ref point reserved last decides whether the override applies. With nothing
    // reserved the ID is 0xFFFF, which an unresolved entry's -1 does not match.
    for (int i = 0; i < EntryCount(this); i++)
        if (Entry(this, i)->iAttachRefPtIndex == pJumpTargets->iRefPointID) {
            bMoveTargetOverrideAllowed = Entry(this, i)->bDisableTargetLinkCheck;
            break;
        }
    // An actor finds points on itself only with the override; pIgnoreMe is left out even then.
    if ((msg->pSender == this && !bMoveTargetOverrideAllowed) || msg->pIgnoreMe == this) return;
    if (HasAbility2(AA2_TargetOnWall) || (InStateWith(this, ASF_JumpLockTarget) && !AttackSystem_IsActorBlocking()) ||
        bMoveTargetOverrideAllowed)
        pJumpTargets->FindMoveTarget(this, msg);
}

void Actor::MessageHandler_JumpTargetReserve(MsgJumpTargetReserve* msg) {
    if (!pJumpTargets) return;
    pJumpTargets->Reserve(this, msg->iRefPtId, msg->bReserve);
    // The rest handles a release only: it picks the state this actor goes to once its point is
    // free.
    if (msg->bReserve) return;
    // While a passenger remains aboard, the actor keeps its present state.
    if (pMountableAbility && pMountableAbility->GetPassengerData()) return;
    if (!msg->bReturnToIdle || !(m_health > 0.0f)) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->JumpTargetRelease_bReturnToPreviousState) {
        SetState(ACTORSTATE_Disabled, false, false);
    } else {
        // A flinch is left to run its course, and the attachment update below is skipped with it.
        if (pSM && (pSM->iState == ACTORSTATE_Flinch || pSM->iState == ACTORSTATE_StabFlinch)) return;
        SetState_IdleWalkRunJumpAttackFall();
    }
    if (pAttachments) pAttachments->Update();
}

void Actor::ReserveJumpTarget(GameEntity* pJumpTarget, int iTargetGroupId) {
    // The detach comes before the checks, so it happens even when there is no target to reserve.
    Detach(false);
    if (!pJumpTarget || iTargetGroupId == -1) return;
    // Whatever its name says, iTargetGroupId goes where ReleaseJumpTarget passes a ref point
    // index, and the receiver looks it up as one.
    MsgJumpTargetReserve msg(iTargetGroupId, true, true);
    pJumpTarget->Message(&msg);
}

void Actor::ReleaseJumpTarget(GameEntity* pOldJumpTarget, int iRefPntIndex, bool bReturnToIdleState) {
    // The buttons are hidden before the target is checked, so a call with no target still clears
    // them.
    if (PZHud* hud = PZHud::Get())
        if (pPlayerInfo && pPlayerInfo->index >= 0 && pPlayerInfo->index < 2)
            hud->m_player[pPlayerInfo->index].ShowConsoleButtons(false, nullptr);
    if (!pOldJumpTarget || iRefPntIndex == -1) return;
    MsgJumpTargetReserve msg(iRefPntIndex, false, bReturnToIdleState);
    pOldJumpTarget->Message(&msg);
}

bool Actor::ActorOnJumpTarget() { return pJumpTargets && pJumpTargets->AnyTargetLocked(this); }

void Actor::FindVehicleAttachPoint(MsgGetRiderAttachment* a_pMsg) {
    // The first driver entry wins. With none, the message goes back untouched, so the caller has
    // to preset its fields.
    for (int i = 0; i < EntryCount(this); i++)
        if (Entry(this, i)->iType == TMT_DriverTarget) {
            a_pMsg->iTargetRefPointIndex = Entry(this, i)->iAttachRefPtIndex;
            a_pMsg->m_pSetup = pJumpTargets && i < pJumpTargets->iInstanceCount ? pJumpTargets->pInstances[i].pSetup
                                                                                 : nullptr;
            return;
        }
}

QVVector3 Actor::GetSideTargetPos(const QVVector3& vSrcPos, int iAttachRefPtIndex, int* piQuadrant) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (t && t->bDisableJumpTargetSidePositionAdjustment) {
        Matrix world = Matrix::identity;
        RefPointMatrix(this, iAttachRefPtIndex, &world);
        return world.Translation3();
    }
    Matrix local = Matrix::identity;
    if (pModel && iAttachRefPtIndex >= 0) QVModel_GetRefPointMatrix(pModel, iAttachRefPtIndex, &local, false);
    // The point's facing in model space decides which way the frame turns. An identity matrix
    // gives (0, 0, -1): z is not above 0, so the forward is reversed to point away from the source
    // and the quadrant is 0.
    const QVVector3 vLocalFacing = -local.ZAxis3();
    QVVector3 vForward = vSrcPos - GetPosition();
    vForward.y = 0.0f;
    const float len = vForward.Magnitude();
    // A source straight above or below gives no horizontal direction, so the actor's own facing
    // stands in.
    vForward = len > 0.0f ? vForward * (1.0f / len) : GetFacing();
    int quadrant = 2;
    if (!(vLocalFacing.z > 0.0f)) {
        vForward = -vForward;
        quadrant = 0;
    }
    // The quadrant is written only where the caller asked for it.
    if (piQuadrant) *piQuadrant = quadrant;
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, vForward, &QVVector3::up);
    // The point's model-space offset is turned by the new frame instead of the actor's own
    // rotation, so the result follows the side the source is on.
    return GetPosition() + ApplyRotMatrix(local.Translation3(), &m);
}
