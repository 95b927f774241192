/*
 * Decides from the movement body's floor contact which platform an actor rides, and applies the
 * transforms that platforms and jump points send to it. UpdateAttachments asks the prop underfoot
 * whether it is a platform and then calls Attach or Detach, which change hPlatform and
 * MOVE_OnPlatform and tell the platform by message. That flag turns off the movement body's edge
 * test. The two Actor handlers are the receiving half: they place the movement body, turn the
 * actor's matrix and yaws through TurnActor, and refresh the attachments last.
 */
#include "game/Entities/Actors/Movement/Player_Platform.h"

#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZMath.h"
#include "qv/render/QVModel.h"

void Player_Platform::Attach(GameEntity* platform, Actor* actor) {
    // Reached each frame while riding, so the same platform must not be sent a second attach
    // message.
    if (hPlatform.IsValid() && hPlatform.pEntity == platform) return;
    Detach(actor);
    hPlatform = platform;
    if (!hPlatform.IsValid()) return;
    if (actor && actor->pMovementObject) actor->pMovementObject->flags |= MOVE_OnPlatform;
    MsgEntity attach(MSG_Attach, actor);
    hPlatform.pEntity->Message(&attach);
}

void Player_Platform::Detach(Actor* actor) {
    if (!hPlatform.IsValid()) return;
    if (actor && actor->pMovementObject) actor->pMovementObject->flags &= ~MOVE_OnPlatform;
    MsgEntity detach(MSG_Detach, actor);
    hPlatform.pEntity->Message(&detach);
    hPlatform = nullptr;
}

void Player_Platform::UpdateAttachments(Actor* actor) {
    MovementObject* mo = actor ? actor->pMovementObject : nullptr;
    if (!mo) return;
    // Checked before the floor, whose contact record may still name the platform when a jump
    // begins.
    if (mo->flags & (MOVE_JumpStarted | MOVE_Rising)) {
        Detach(actor);
        return;
    }
    QVCollisionResult* floor = mo->GetFloorContactAlways();
    QVProp* prop = floor && floor->bCollide && floor->pInfo ? floor->pInfo->pProp : nullptr;
    if (prop && (mo->flags & MOVE_OnFloor)) {
        MsgIsType ask;
        ask.eType = MSG_IsTypePlatform;
        ask.pSender = nullptr;
        // Stays null unless the prop answers, and null means it is no platform.
        ask.m_pEntity = nullptr;
        prop->Message(&ask);
        if (ask.m_pEntity) {
            Attach(ask.m_pEntity, actor);
            return;
        }
    }
    Detach(actor);
}

// ---------------------------------------------------------------------------
// The actor carried by a platform or a moving jump point.

namespace {

const int kJumpFlags = 0x1c0;
const float kYawTolerance = 0.001f;

Matrix ActorMatrix(const Actor* a) {
    const Matrix* m = a->pModel ? QVModel_GetWorldMatrix(a->pModel) : a->pLocalToWorld;
    return m ? *m : Matrix::identity;
}

// The actor's rotation turned by `turn` (3 by 3), placed at `pos`; the yaw
// follows the new matrix and the wanted yaw turns by as much.
void TurnActor(Actor* actor, const Matrix& turn, const QVVector3& pos) {
    const Matrix old = ActorMatrix(actor);
    Matrix m = old;
    m.Multiply3x3(&old, &turn);
    m.SetTranslation(pos);
    actor->TeleportTransform(m, true);
    const float yaw = TZMath_NormaliseAngle(TZMath_GetYaw(&m));
    // With actor yaw 1.0, target 1.5 and matrix yaw 1.2, the yaw becomes 1.2 and the target 1.7.
    const float diff = TZMath_NormaliseAngle(yaw - actor->fYaw);
    if (std::fabs(diff) >= kYawTolerance) {
        actor->fYaw = yaw;
        actor->fTargetYaw = TZMath_NormaliseAngle(actor->fTargetYaw + diff);
    }
}

}  // namespace

void Actor::MessageHandler_PlatformTransform(MsgPlatformTransform* msg) {
    MovementObject* mo = pMovementObject;
    if (!mo || !msg || !msg->pmTransformXYZ) return;
    const QVVector3 p = mo->GetPosition();
    QVVector3 q = ApplyMatrix(p, msg->pmTransformXYZ);
    if (IsAttachedTo2DPlane()) {
        // Only the height follows the platform: the plane line keeps x and z.
        q.x = p.x;
        q.z = p.z;
        mo->Teleport(q, kJumpFlags);
        mo->Move(QVVector3());
    } else {
        mo->TeleportAndPushout(q);
        // The position is read back after the push-out, so the matrix goes where the body ended
        // up, not to q. A null pmTransformXZ means no turn.
        TurnActor(this, msg->pmTransformXZ ? *msg->pmTransformXZ : Matrix::identity, mo->GetPosition());
    }
    if (pAttachments) pAttachments->Update();
}

void Actor::MessageHandler_JumpPointMoveAttached(MsgJumpPointMoveAttached* msg) {
    if (!msg) return;
    // The translation is the final position, while the rotation is applied on top of the actor's
    // own.
    const QVVector3 pos = msg->mTransform.Translation3();
    TurnActor(this, msg->mTransform, pos);
    if (pMovementObject) {
        pMovementObject->Teleport(pos, kJumpFlags);
        pMovementObject->Move(QVVector3());
    }
    if (pAttachments) pAttachments->Update();
}
