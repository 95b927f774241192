// The rider messages an actor answers: a rider mounting it, its own placing
// on the mount it rides, a mount asking it how to move, and the news that
// another actor was mounted.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/GameInput.h"
#include "game/Messages/GameMessages.h"
#include "game/Messages/MsgListType.h"

void Actor::MessageHandler_MountActor(MsgMountActor* msg) {
    if (pMountableAbility) {
        const ActorTemplateReflect* t = GetTemplateReflect();
        // The mount's template alone decides the rider's role; the sender has no say in it.
        const ActorRiderMountType type = t && t->bPassengersOnly ? ARMT_Passenger : ARMT_Driver;
        pMountableAbility->AddRider(msg->pRider, type, msg->iAttachRefPtIndex, msg->tweenTime, false);
    }
    // The panic news does not depend on the rider having been added: it needs only a rider taking
    // control and a mount of the alarming kind.
    if (msg->m_bTakingControl && HasAbility2(AA2_CausesPanicWhenMounted)) {
        MsgGameEntityMounted mounted(this);
        if (World* w = World::Get()) w->BroadcastMessage(&mounted, MLT_Actors);
    }
}

void Actor::MessageHandler_MoveAttachedRider(MsgMoveAttachedRider* msg) {
    // The movement object and the transform are placed from the same matrix, so the two cannot
    // drift apart while the rider is carried.
    if (pMovementObject) pMovementObject->Teleport(msg->mMat.Translation3(), 0x1ff);
    TeleportTransform(msg->mMat, true);
    if (pBigHeadAbility) pBigHeadAbility->Update();
    // The angles are kept separately from the transform and have to follow it, or the rider would
    // keep its old facing.
    const QVVector3 pyr = msg->mMat.GetRotationPYR();
    fPitch = pyr.x;
    SetYaw(pyr.y);
    fRoll = pyr.z;
}

void Actor::MessageHandler_GetRiderSpeed(MsgGetRiderSpeed* msg) {
    if (pBrain) {
        msg->fSpeed = pBrain->GetMoveMagnitude();
        msg->vMoveDir = pBrain->GetMoveDirection();
        // The melee press is taken out of the rider's brain here, so one press reaches the mount
        // as fire once. Without a brain these three fields keep what the sender put in.
        msg->bFire = pBrain->PopPressed(GIA_Melee);
    }
    msg->bSprint = pSprintAbility && !pSprintAbility->ShouldSlowDown();
}

void Actor::MessageHandler_GameEntityMounted(MsgGameEntityMounted* msg) {
    // The broadcast can reach the mounted actor too, which must not react to itself.
    if (msg->m_pMountedEntity != this && pAIBrain) pAIBrain->OtherGameEntityMounted(msg->m_pMountedEntity);
}
