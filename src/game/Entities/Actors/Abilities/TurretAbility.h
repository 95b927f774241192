#pragma once
// One turret of an actor (a gun, head or cannon): turned toward a target by a
// look-at control that bends a bone chain (TRT_Yaw, TRT_Pitch), or by a
// custom matrix on one node (TRT_YawNew, TRT_PitchNew). Its target mode says
// what it aims at: the ranged target (0), the rider's stick (1), a force
// push (2), straight back (3, 4) or a spin (5); the mount states change it.
#include "game/GameUser/GameInput.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class Actor;
class TurretData;
class Reticle;
class CQVAnimSourceData;
struct QVAnimControl;

// The turret's state under a force push.
struct ForceControlData {
    Matrix mTurretMatrix = Matrix::identity;
    float fSpeedBuild = 0.0f, fSpeedDecay = 0.0f, fForceSpeed = 0.0f, fTurretSpeed = 0.0f, fTurretYaw = 0.0f,
          fTargetYaw = 0.0f, fYawDelta = 0.0f, fOrigYaw = 0.0f;
};

class TurretAbility : public QVHeapObject {
public:
    QVVector3 m_targetPos;       // the wanted aim point
    QVVector3 m_forceTargetPos;
    Actor* m_pOwner = nullptr;
    TurretData* m_pTurret = nullptr;
    QVAnimControl* m_pControl = nullptr;     // the look-at control; null for the custom-matrix kinds
    CQVAnimSourceData* m_pLookAt = nullptr;  // owned
    float m_oldYaw = 0.0f;       // the owner's yaw in the previous frame
    float m_currentYaw = 0.0f;   // relative to the owner
    float m_autoTimer = 0.0f;    // before manual aiming falls back to automatic
    unsigned int m_targetMode = 0;
    float m_forceTargetYaw = 0.0f, m_pitch = 0.0f, m_maxRotSpeed = 0.0f;
    int m_turretNodeIndex = -1;
    float m_fSpinValue = 0.0f;   // rad/s
    bool m_bSpinOpposite = false;
    float m_fSpinTime = 0.0f, m_fCurrentSpinTime = 0.0f;
    GameInputAction xAction = GIA_RightXDir, yAction = GIA_RightYDir;
    bool m_bControlStatus = false, m_bLastControlStatus = false, m_bLastControlStatusSet = false;
    bool m_customMatricesEnabled = false;  // this turret switched the owner's custom matrices on
    ForceControlData m_forceData;
    float m_fInitialYaw = 0.0f;
    bool m_bOverride = false;              // aim at the override angle (custom-matrix kinds)
    float m_fOverrideTargetAngle = 0.0f;
    int m_turretRefIndex = -1;             // the weapon's ref point (custom-matrix kinds)
    float m_currentPitch = 0.0f;
    Reticle* m_pReticle = nullptr;         // when set, the turret looks at its target point

    TurretAbility() {}
    ~TurretAbility();
    void Setup(Actor* owner, TurretData* data);
    // Aims the turret for this frame.
    void Update();
    // Asks the active item to fire when its type is a turret weapon.
    void FireWeapon();
    // Turns the turret by the angle at once, its pose shown this frame.
    void RotateInstantly(float angle);
    void SetControlStatus(bool on);
    // Targeting switched off (mode 4) comes back on in mode 0.
    void EnableTargeting() {
        if (m_targetMode == 4) m_targetMode = 0;
    }
    // A new target mode, unless targeting is switched off (mode 4 is kept).
    void SetTargetMode(unsigned int mode) {
        if (m_targetMode != 4) m_targetMode = mode;
    }

private:
    void UpdateCustomMatrix();
    // The look target of the spin mode.
    void UpdateSpin(const QVVector3& node, float yaw);
    void UpdateForce();
};

// The up axis of a look-at source and of its node controller.
void QVAnimSourceData_SetLookAtUpAxis(CQVAnimSourceData* source, const QVVector3& up);
