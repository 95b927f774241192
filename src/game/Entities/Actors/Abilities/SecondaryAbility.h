#pragma once
// The aim of a secondary weapon (grenades, rockets and the other secondary
// items): an end point on the ground ahead of the actor, steered by either
// stick or the pointer reticle, or locked onto the ranged target; the arc the
// projectile will follow, shown to a player by a guide arrow; and the spine
// turned toward the aim. The secondary-fire states enable it, update it each
// frame of the aim, tween it out and disable it.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class Actor;
class GameEntity;
class SplineArrow;

class SecondaryAbility : public QVHeapObject {
public:
    bool bRotateToFacing = false;
    QVVector3 m_targetDir;        // from the actor (or the muzzle) toward the end point; unit length
    QVVector3 m_end;              // where the arc lands
    SplineArrow* m_pArrow = nullptr;  // the guide arrow, a prop of the scene; null when it could not be made
    Actor* m_pOwner = nullptr;
    float m_distance = 1000.0f;
    float m_xOffset = 60.0f;      // a fresh end point's offset along the actor's right
    float m_maxYaw = 0.707f;
    float m_currentYaw = 0.0f;    // the spine's turn
    float m_autoTimer = 0.0f;     // time left before manual aim falls back to automatic
    float m_maxPitch = 0.707f;
    float m_currentPitch = 0.0f;
    bool m_pitchEnable = false;
    unsigned short m_overrideNodeIndex = 0;  // "z_Spine01" while the node override is used
    unsigned short m_targetMode = 0;         // 0 automatic (target lock), 1 manual (stick or reticle)

    explicit SecondaryAbility(Actor* owner);
    // Aiming starts: the mode, direction and a fresh end point.
    void Enable();
    // Aiming ends: the spine is let go, the target unlocked, the lock-on stopped.
    void Disable();
    // One frame of the aim while a secondary projectile weapon is active.
    void Update();
    // The spine eases back to straight; a player's arrow fades out.
    void TweenOut();
    // Stores both; the spine node is turned by the yaw only.
    void SetYawAndPitch(float yaw, float pitch);
    // The ranged target in automatic mode, null in manual mode.
    GameEntity* GetTargetProp();
    // The anim set of the active secondary weapon asks for the spine turn.
    bool UseNodeOverride();
};
