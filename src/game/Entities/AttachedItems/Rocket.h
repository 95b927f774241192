#pragma once
// A grenade that flies straight or along a curved path shaped after the jump
// spline of its type's name, locks on to a target after its lock-on time and
// then steers toward it, hums in flight, and can be caught by a force push
// and sent back at whoever fired it; its blast then counts for the pusher.
#include "game/Entities/AttachedItems/Grenade.h"

struct JumpSpline;
struct MsgFindForceTarget;
struct MsgForceApplied;

// The type's record: the aim error without full lock, the path's wobble, the
// steering rate and the flight sound.
#define ROCKETTEMPLATEREFLECT_FIELDS(X)                            \
    X(FLOAT, noLockOffset, 500.0f, _, _, 500.0f)                   \
    X(FLOAT, pathOffset, 40.0f, _, _, 40.0f)                       \
    X(FLOAT, turnRate, 7.0f, _, _, 7.0f)                           \
    X(FLOAT, forceControlRange, 10.0f, _, _, 10.0f)                \
    X(STR, pRocketSound, _, _, _)
REFLECT_RECORD_CLASS_BASE(RocketTemplateReflect, ROCKETTEMPLATEREFLECT_FIELDS, GrenadeTemplateReflect)

// The placed rocket's record adds nothing to the grenade's.
class RocketReflect : public GrenadeReflect {};

class RocketDescriptor : public GrenadeDescriptor {
public:
    JumpSpline* m_pLocalSpline = nullptr;  // the path's shape; null without one
    float m_splineLength = 0.0f;           // from the shape's first point to its last
    float fForceControlRange = 0.0f;

    bool CreateReflect() override;
    void LoadDone() override;
};

class Rocket : public Grenade {
public:
    GameEntityHandle m_hTarget;
    float m_lockTime = 0.0f;  // seconds of lock-on still needed before homing
    QVSound* m_rocketSound = nullptr;
    bool m_rocketSoundOn = false;

    void LoadDone() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;

    bool Fire(const QVVector3& pos, const QVVector3& dir) override;
    // A path from start to target after the type's shape (the height is not used).
    void SetSpline(const QVVector3& start, const QVVector3& target, float height) override;
    void StartLockOn(const GameEntityHandle& target) override;
    void StopLockOn() override;

    void Explode(const QVVector3& pos, QVCollisionResult* res) override;
    void UpdateMovement() override;
    void UpdateSplineMovement() override;

    void MessageHandler_FindForceTarget(MsgFindForceTarget* msg);
    void MessageHandler_ForceApplied(MsgForceApplied* msg);

    // The type's record, or null without a descriptor.
    RocketTemplateReflect* GetRocketTemplate() const;

private:
    // A valid target and no lock time left.
    bool IsHoming() const;
    float LockOnTime() const;
};
