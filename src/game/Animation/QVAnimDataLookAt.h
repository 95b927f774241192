#pragma once
// A procedural animation source that turns a chain of nodes so that one node
// looks at a point: the look-at controller with the node names, chain length,
// axes and angle limits it needs. Bound to an animation script through
// Animator::CreateControl; steered through the control functions below.
#include "game/Tools/AnimShaders.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/render/QVAnimControl.h"

class QVAnimDataLookAt : public CQVAnimSourceData, public QVHeapObject {
public:
    NodeLookAtIK nodeLookAt;
    QVVector3 forwardAxis;                        // the looking node's forward, normalised
    QVVector3 upAxis = QVVector3(0.0f, 1.0f, 0.0f);
    QVAnimDataLookAt_RotationFreedom rotationFreedom = ADLA_Free;
    float softAngle = 3.14159265f;                // radians
    float hardAngle = 3.14159265f;
    char* pLookAtNodeName = nullptr;              // owned copies; null for none
    char* pDrivenNodeName = nullptr;
    int chainLength = 0;

    // A new source (the label only names the call site); null when out of memory.
    static CQVAnimSourceData* Create(const char* lookAtNode, const char* label, const QVVector3& forward,
                                     int chainLength, const char* drivenNode);
    // Frees the source and clears the pointer.
    static void Destroy(CQVAnimSourceData** pSource);
    ~QVAnimDataLookAt() override;

    // Resolves the node names on the script's model (-1 for a missing one, and
    // for all without a script or model) and sets the controller up.
    void Init(QVAnimScript* script) override;
    // Switches the controller; off also puts the chain back to its animation.
    void SetActive(bool on) override;
    void SetAngleLimits(float soft, float hard);
};

// The look-at source of a control, or null.
QVAnimDataLookAt* QVAnimLookAt_Source(QVAnimControl* control);
// Turns the chain toward the point.
void QVAnimLookAt_SetTargetPosition(QVAnimControl* control, const QVVector3& target);
// The point the controller last looked at.
QVVector3 QVAnimLookAt_GetTargetPosition(QVAnimControl* control);
void QVAnimControl_SetMaxYaw(QVAnimControl* control, float maxYaw);
void QVAnimControl_SetMaxPitch(QVAnimControl* control, float maxPitch);
// Kept for callers that blend; the look-at has no weight.
void QVAnimControl_SetWeight(QVAnimControl* control, float weight);
