#pragma once
// The look-at controller: turns a short chain of skeleton nodes (a neck and
// head, a spine and arm) so that one node's forward axis points at a target,
// on top of the animation. The top of the chain takes a small share of the
// turn and the lowest node the rest; each node's result replaces its local
// matrix as a custom matrix. Rotations can be free, heading only (about an up
// axis) or heading then pitch, with optional yaw and pitch clamps and a cone
// around the forward axis.
#include "qv/math/QVQuaternion.h"
#include "qv/math/QVVector3.h"

struct QVModel;

enum QVAnimDataLookAt_RotationFreedom {
    ADLA_Free = 0,
    ADLA_HeadingPitch = 1,
    ADLA_Heading = 2,
    ADLA_Max = 3,
};

class NodeLookAtIK {
public:
    // State for owners (smoothing, assist); Update reads only maxYaw and maxPitch.
    float smoothFactor = 6.0f;
    float maxYaw = 3.14159265f;    // radians; pi: no clamp
    float maxPitch = 3.14159265f;
    float assistThreshold = 0.0f;
    float assistWeight = 0.5f;
    float yaw = 0.0f, pitch = 0.0f, yawVel = 0.0f, pitchVel = 0.0f;
    float targetYaw = 0.0f, targetPitch = 0.0f;
    int m_iLookAtNodeIndex = -1;   // the node whose forward axis must face the target
    int m_iDrivenNodeIndex = -1;   // the lowest node turned
    int chainLength = 0;           // the driven node and its chainLength - 1 nearest ancestors
    QVVector3 forwardAxis;         // the look-at node's forward, in its own frame
    QVVector3 upAxis = QVVector3(0.0f, 1.0f, 0.0f);  // world up of the heading modes; the owner's
    QVAnimDataLookAt_RotationFreedom rotationFreedom = ADLA_Free;  // the owner's
    // The cone: sin and cos of the soft angle (Update keeps the direction
    // within it) and cos of the hard angle; 0, -1, -1 is no limit.
    float softAngleSin = 0.0f, softAngleCos = -1.0f, hardAngleCos = -1.0f;
    QVVector3 vTargetPos;
    bool bEnabled = false;
    QVModel* pModel = nullptr;
    NodeLookAtIK* pParent = nullptr;
    NodeLookAtIK* pChild = nullptr;

    virtual ~NodeLookAtIK() = default;
    // A negative drivenNode drives the look-at node itself. With both nodes
    // given, the model's animation gets custom matrices and the driven node's
    // is cleared.
    virtual void Init(QVModel* model, int chainLength, QVVector3& forward, int lookAtNode, int drivenNode);
    // One pass along the chain toward the target; a null target (or a disabled
    // controller) puts the chain back to its animated rotations.
    virtual void Update(QVVector3* target);
    // The cone limits, angles in radians from the forward axis: Update keeps
    // the direction within the soft angle; the hard angle is kept for owners.
    void SetAngleLimits(float softAngle, float hardAngle);
};

// The turn about `up` that takes direction a to direction b, both seen in the
// plane perpendicular to `up`; the identity when either is (nearly) along up.
QuatRotation GetLookAtRotationHeading(const QVVector3& a, const QVVector3& up, const QVVector3& b);
// That heading turn followed by the turn that takes the turned a onto b.
QuatRotation GetLookAtRotationHeadingPitch(QVVector3& a, const QVVector3& up, const QVVector3& b);
