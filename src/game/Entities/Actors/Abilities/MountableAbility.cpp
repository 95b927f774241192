// The mountable ability: the two rider records of a mount, the driver's brain
// taking over its control, and the riders carried on the mount's model.
#include "game/Entities/Actors/Abilities/MountableAbility.h"

#include <algorithm>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

namespace {

// The type test comes before the cast, so a stale handle and a handle to something that is no
// actor both come back as null.
Actor* RiderOf(const ActorRiderData& r) {
    return r.hRider.IsValid() && r.hRider.pEntity->IsActor() ? static_cast<Actor*>(r.hRider.pEntity) : nullptr;
}

void SendToOwner(Actor* owner, int id) {
    QVMessage msg{id, nullptr};
    owner->Message(&msg);
}

}  // namespace

MountableAbility::MountableAbility(Actor* owner) : m_pOwner(owner) { riders.InitPool(kMaxRiders); }

MountableAbility::~MountableAbility() { riders.DeinitPool(); }

int MountableAbility::RiderCount() const {
    int n = 0;
    // A null entry ends the riders in use, so the walk stops there and does not run on into the
    // free records.
    for (ActorRiderData** p = riders.Begin(); *p; p++) n++;
    return n;
}

ActorRiderData* MountableAbility::FirstOfType(int type) {
    for (ActorRiderData** p = riders.Begin(); *p; p++)
        if ((*p)->iType == type) return *p;
    return nullptr;
}

ActorRiderData* MountableAbility::GetDriverData() { return FirstOfType(ARMT_Driver); }
ActorRiderData* MountableAbility::GetPassengerData() { return FirstOfType(ARMT_Passenger); }

void MountableAbility::AddRider(Actor* rider, ActorRiderMountType type, int refPoint, float tweenTime, bool) {
    // A null just before the list means that no free record is left, so this has to be tested
    // before Take.
    if (!rider || !riders.list[-1]) return;
    const GameEntityHandle h(rider);
    for (ActorRiderData** p = riders.Begin(); *p; p++)
        if ((*p)->hRider == h) return;
    ActorRiderData* r = riders.Take();
    r->hRider = h;
    r->iType = type;
    r->iAttachRefPoint = refPoint;
    // The cap keeps the blend share in MoveAttachedRiders at 1 or below: a request of 0.5 is
    // stored as 0.2, which starts as 0.2 / 0.2 = 1.
    r->tweenTime = std::min(tweenTime, kMaxTweenTime);
    if (type == ARMT_Driver) m_pOwner->AddDriverBrain(static_cast<IBrain*>(rider->GetActiveBrain()));
    m_pOwner->SetWeaponIgnore(m_pOwner);
    SendToOwner(m_pOwner, MSG_StartEngineSound);
}

void MountableAbility::RemoveRiders() {
    if (!*riders.Begin()) return;
    // Begin is read again on every pass because Destroy rearranges the entries; the loop ends when
    // none is left in use.
    for (ActorRiderData** first = riders.Begin(); *first; first = riders.Begin()) {
        ActorRiderData* r = *first;
        // A rider gone stale is given back all the same, but there is no
        // brain of it to hand back.
        if (r->iType == ARMT_Driver && RiderOf(*r)) {
            m_pOwner->RemoveDriverBrain(static_cast<IBrain*>(m_pOwner->GetActiveBrain()));
            m_pOwner->SetWeaponIgnore(nullptr);
        }
        *r = ActorRiderData();
        riders.Destroy(first);
    }
    SendToOwner(m_pOwner, MSG_StopEngineSound);
}

void MountableAbility::MoveAttachedRiders(QVModel* mountModel) {
    MsgMoveAttachedRider msg;
    msg.pSender = nullptr;
    for (ActorRiderData** p = riders.Begin(); *p; p++) {
        ActorRiderData* r = *p;
        if (r->iType == ARMT_Passenger) continue;
        Actor* rider = RiderOf(*r);
        if (mountModel) QVModel_CalculateRefPointWorldMatrix(mountModel, r->iAttachRefPoint, &msg.mMat);
        else if (m_pOwner->pLocalToWorld) msg.mMat = *m_pOwner->pLocalToWorld;
        // With 0.05 left, t is 0.25 and the rider is placed a quarter of the way back from the
        // point toward its present position. At zero or below, the point's matrix is sent as it
        // is.
        if (r->tweenTime > 0.0f) {
            // Slides from where the rider stood onto the point, already turned as the point is.
            const float t = r->tweenTime / kMaxTweenTime;
            // Read anew on each call, not kept from the moment of mounting. Zero stands in when
            // there is no live rider, and then no message is sent either.
            const QVVector3 riderPos =
                rider && rider->pLocalToWorld ? rider->pLocalToWorld->Translation3() : QVVector3::zero;
            const QVVector3 refPos = msg.mMat.Translation3();
            msg.mMat.SetTranslation(riderPos * t + refPos * (1.0f - t));
        }
        if (rider) rider->Message(&msg);
        // Counted down after the message, so the first call still uses the full stored time.
        r->tweenTime -= gUpdateTimeDelta;
    }
}

void MountableAbility_RemoveAllRiders(MountableAbility* a) {
    if (a) a->RemoveRiders();
}

void MountableAbility_RemoveRiders(Actor* mount) {
    if (mount && mount->pMountableAbility) mount->pMountableAbility->RemoveRiders();
}
