#pragma once
// The ability of an actor that others ride: its list of riders (two at
// most), the hand-over of its control to a driver's brain, and the placing
// of each attached rider on its reference point of the mount's model.
#include "game/Tools/GameEntityHandle.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVPtrList.h"

class Actor;
struct QVModel;

enum ActorRiderMountType : int { ARMT_None = -1, ARMT_Driver = 0, ARMT_Gunner = 1, ARMT_Passenger = 2 };

// One rider of a mount: who, how, at which reference point, and the time
// left of its slide from where it stood onto that point (may go negative).
struct ActorRiderData {
    GameEntityHandle hRider;
    int iType = ARMT_None;  // ActorRiderMountType
    int iAttachRefPoint = -1;
    float tweenTime = 0.0f;
};

class MountableAbility : public QVHeapObject {
public:
    // The most riders a mount carries.
    static constexpr int kMaxRiders = 2;
    // The longest slide onto the reference point, in seconds.
    static constexpr float kMaxTweenTime = 0.2f;

    Actor* m_pOwner = nullptr;
    // The riders in use first (newest first, changed by swaps on removal),
    // then the free records; both records and the pointers in one block.
    QVPtrListDL<ActorRiderData> riders;

    explicit MountableAbility(Actor* owner);
    ~MountableAbility();
    MountableAbility(const MountableAbility&) = delete;
    MountableAbility& operator=(const MountableAbility&) = delete;

    // Adds a rider (refused when full or already riding). A driver's brain
    // steers the mount from then on. The last argument is not used.
    void AddRider(Actor* rider, ActorRiderMountType type, int refPoint, float tweenTime, bool);
    // Gives every rider back; the driver's brain returns the mount's control
    // (not for a rider whose handle went stale). Engine sound stops once empty.
    void RemoveRiders();
    // Places every attached rider but passengers on its reference point of the model.
    void MoveAttachedRiders(QVModel* mountModel);
    // The first rider in use of that kind, or null.
    ActorRiderData* GetDriverData();
    ActorRiderData* GetPassengerData();
    // The number of riders in use.
    int RiderCount() const;

private:
    ActorRiderData* FirstOfType(int type);
};

// Every rider of the ability leaves (MountableAbility::RemoveRiders).
void MountableAbility_RemoveAllRiders(MountableAbility* a);
