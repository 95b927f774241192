#pragma once
// A jump along an authored spline: fitted between the actor and a target
// point (or laid along a direction) when the jump starts, by stretching its
// horizontal length and bending its height to meet the target, then followed
// frame by frame.
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Tools/GameEntityHandle.h"
#include "qv/math/Matrix.h"

class Actor;
struct QVAnim;

// Init flags.
enum : int {
    ASJ_ToPoint = 1,      // vec is a world point to land on (else a direction)
    ASJ_NoAnim = 2,       // do not start the animation
    ASJ_AdjustRate = 4,   // adjust the playing animation's rate instead (wins over ASJ_NoAnim)
};

class ActorSplineJump : public QVHeapObject {
public:
    Matrix mInitialMatrix;  // rotation (z row = -jump direction) and the start point
    QVVector3 vTargetPos;
    QVVector3 vTargetNormal;
    QVVector3 vLastSplinePos;
    QVVector3 vScale;       // (1, 1, z scale)
    JumpSpline* pCurSpline = nullptr;
    float fSplineTime = 0.0f;  // 0 to 1
    GameEntityHandle hTarget;
    float fInvMaxHorizontalDistance = 0.0f;
    float fTargetYOffset = 0.0f;  // extra height at the end, spread along the path
    int iJumpTargetGroup = -1;
    unsigned int animIndex = 0;
    float fJumpBoostYOffset = 0.0f;
    unsigned char bJumpingToTarget : 1 = 0;
    unsigned char bUseTeleport : 1 = 0;
    unsigned char bChangeFromTeleportToMoveWhenOutOfCollision : 1 = 0;

    ActorSplineJump() { mInitialMatrix.SetIdentity(); }

    // Fits the spline (flags ASJ_*); a spline that cannot be evaluated gives no
    // jump: the jump has ended at once (fSplineTime 1).
    void Init(Actor* actor, unsigned int animIndex, JumpSpline* spline, QVVector3* vec, int flags, float scale,
              QVVector3* normal);
    void Update(Actor* actor);
    QVVector3 GetSplinePos() const;
    float GetYaw() const;
    // The speed at which the animation lasts exactly the jump.
    float GetAnimSpeed(const QVAnim* anim) const;
    void SetAnim(Actor* actor, const QVAnim* anim);
    void SetAnimDelayed(Actor* actor);
    void AdjustAnimRate(Actor* actor, const QVAnim* anim);
    void UseTeleport(bool b) {
        bUseTeleport = true;
        bChangeFromTeleportToMoveWhenOutOfCollision = b;
    }
    void SetRotationYawAboutCurrentSplinePos(float yaw, float extraDistance);
    void UpdateDynamicTargetPos(const QVVector3& p);

    // The current jump's animation of index animIndex in the actor type's set;
    // null past the spline's list or when the set lacks it.
    QVAnim* FindAnim(Actor* actor) const;

private:
    // The path point at t, with the height offset when `withOffset`.
    QVVector3 PathPoint(float t, float offset) const;
    float EndHeightOffset() const;
};

// The jump ability: the actor's spline jump and what it is attached to.
class JumpAbility : public QVHeapObject {
public:
    ActorSplineJump* pSplineJump;
    GameEntityHandle m_hAttachProp;
    int m_iAttachpropertyUID = 0;

    JumpAbility() : pSplineJump(new ActorSplineJump) {}
    ~JumpAbility() { delete pSplineJump; }
};
