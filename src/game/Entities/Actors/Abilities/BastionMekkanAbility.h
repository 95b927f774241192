#pragma once
// The rolling robot's ball: momentum that builds with the throttle and
// coasts without it, turning that slows as the momentum grows, bounces off
// walls, and a sphere ahead of the ball that damages what it rolls into
// (each entity once per hold time). Super-charged and riderless it leaves a
// scorch trail and sparks and draws a speed sphere round itself.
#include "game/Effects/ScorchTrailPool.h"
#include "game/GameUser/GameActorHandle.h"
#include "game/Tools/DamageFilter.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
struct QVAnim;
struct QVModel;

class BastionMekkanAbility : public QVHeapObject {
public:
    // Shakes of the remote that charge the ridden ball.
    static constexpr int SHAKES_TO_CHARGE = 15;

    QVVector3 currentDir;        // the rolling direction (unit, horizontal)
    QVVector3 normal;            // the wall normal hit in the last update, zero for none
    Actor* pOwner = nullptr;
    GameActorHandle previousRider;  // the last actor that drove the ball
    float currentAccel = 0.0f;   // the momentum, 0 to runMultiplier
    float rotVel = 0.0f;         // the turn rate, rad/s
    DamageFilter m_damageFilter;
    bool bSuperCharge = false;
    bool bDismount = false;      // an enemy was hit: the rolling state throws the rider off
    QVAnim* pSuperChargeAnim = nullptr;
    int iShakeCount = 0;
    QVModel* pChargingFlare = nullptr;  // "FX_DesMekkanSpeedSphere", owned
    float collisionDamage = 10.0f;
    bool bRelease = false;
    ScorchTrailHandle hScorchTrail;  // the trail it lays while super-charged

    BastionMekkanAbility(Actor* owner, float holdTime);
    ~BastionMekkanAbility();
    // The rolling step: accel is the throttle in and the effective momentum out.
    void UpdateMovement(float& accel, const QVVector3& wantedDir, float, bool run);
    // Damages what the ball runs into (damage times scale when scale > 1,
    // else times the momentum); true when anything was hit.
    bool ResolveCollisions(float scale);
    // The super charge's trail and sparks.
    void Update();
    // The speed sphere, while super-charged without a rider (or once the rider has shaken enough).
    void Draw();
};
