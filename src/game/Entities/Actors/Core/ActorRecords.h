#pragma once
// Small records an actor holds by value: the link of a rider to its mount
// and the slope slide's progress (the attackers' queue has its own header).
#include "game/AI/AttackerQueue.h"
#include "game/Entities/Actors/Mounts/ActorMountOrders.h"  // the rider's operations, a base of Actor
#include "game/GameUser/GameActorHandle.h"
#include "qv/math/QVVector3.h"

class MountSetup;

// The link of a rider to the actor it rides.
struct MountData {
    unsigned short stepupAnimSet = 0;
    unsigned short deathType = 0;
    int refPoint = 0;
    bool bReleaseAll = false;
    GameActorHandle hActor;
    MountSetup* pSetup = nullptr;
};

// Slope slide state.
struct SlopeSlide {
    bool bWasFacingUphill = false;
    bool bStartPlayed = false;
    bool bEndPlayed = false;
    float fFinishSlideTimer = 0.0f;
    QVVector3 vSlideDir;
    float fAirSlideTime = 0.0f;
    int iChestNode = 0xFFFF;
    float fCurentSlideSpeed = 2000.0f;
    float fLastSpeed = 2000.0f;

    // A fresh slide: no wind-down, no direction, full speed (the time allowed
    // in the air is left as it was).
    void Reset() {
        bWasFacingUphill = bStartPlayed = bEndPlayed = false;
        fFinishSlideTimer = 0.0f;
        vSlideDir = QVVector3::zero;
        iChestNode = -1;
        fCurentSlideSpeed = fLastSpeed = 2000.0f;
    }
};
