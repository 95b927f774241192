/*
 * Holds the settings of a look-at chain and passes them to its controller, nodeLookAt. Create
 * stores names and axes only; Init turns the names into node indices once a script with a model is
 * known. The free functions then steer the controller through a control's source data, and do
 * nothing when there is none.
 */
#include "game/Animation/QVAnimDataLookAt.h"

#include "qv/core/QVString.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

char* Copy(const char* s) { return s ? QVString_Dup(s) : nullptr; }

void Free(char*& s) {
    if (s) QVH_FREE(s, __FILE__, __LINE__);
    s = nullptr;
}

int NodeIndex(Animation* anim, const char* name) { return anim && name ? QVAnimation_GetNodeIndex(anim, name) : -1; }

}  // namespace

CQVAnimSourceData* QVAnimDataLookAt::Create(const char* lookAtNode, const char*, const QVVector3& forward,
                                            int chainLength, const char* drivenNode) {
    QVAnimDataLookAt* s = QV_NEW QVAnimDataLookAt;
    if (!s) return nullptr;
    // The axis is normalised and the names are copied, so the caller's strings need not outlive
    // this call.
    s->forwardAxis = Normalise(forward);
    s->pLookAtNodeName = Copy(lookAtNode);
    s->pDrivenNodeName = Copy(drivenNode);
    s->chainLength = chainLength;
    return s;
}

void QVAnimDataLookAt::Destroy(CQVAnimSourceData** pSource) {
    if (!pSource) return;
    delete *pSource;
    *pSource = nullptr;
}

QVAnimDataLookAt::~QVAnimDataLookAt() {
    Free(pLookAtNodeName);
    Free(pDrivenNodeName);
}

void QVAnimDataLookAt::Init(QVAnimScript* script) {
    QVModel* model = script ? script->pModel : nullptr;
    Animation* anim = model ? QVModel_GetAnimation(model) : nullptr;
    // Limits set before Init are kept in softAngle and hardAngle and handed on again below. A
    // later change to upAxis or rotationFreedom reaches the controller only through another Init.
    nodeLookAt.Init(model, chainLength, forwardAxis, NodeIndex(anim, pLookAtNodeName), NodeIndex(anim, pDrivenNodeName));
    nodeLookAt.upAxis = upAxis;
    nodeLookAt.rotationFreedom = rotationFreedom;
    SetAngleLimits(softAngle, hardAngle);
}

void QVAnimDataLookAt::SetActive(bool on) {
    nodeLookAt.bEnabled = on;
    // A null target makes the controller let go of the chain.
    if (!on) nodeLookAt.Update(nullptr);
}

void QVAnimDataLookAt::SetAngleLimits(float soft, float hard) {
    softAngle = soft;
    hardAngle = hard;
    nodeLookAt.SetAngleLimits(soft, hard);
}

QVAnimDataLookAt* QVAnimLookAt_Source(QVAnimControl* control) {
    // The cast is unchecked, so the control must carry a look-at source or none.
    return control ? static_cast<QVAnimDataLookAt*>(control->pSourceData) : nullptr;
}

void QVAnimLookAt_SetTargetPosition(QVAnimControl* control, const QVVector3& target) {
    if (QVAnimDataLookAt* s = QVAnimLookAt_Source(control)) {
        // Update takes a pointer it may write through, hence the local copy.
        QVVector3 t = target;
        s->nodeLookAt.Update(&t);
    }
}

QVVector3 QVAnimLookAt_GetTargetPosition(QVAnimControl* control) {
    QVAnimDataLookAt* s = QVAnimLookAt_Source(control);
    return s ? s->nodeLookAt.vTargetPos : QVVector3();
}

void QVAnimControl_SetMaxYaw(QVAnimControl* control, float maxYaw) {
    if (QVAnimDataLookAt* s = QVAnimLookAt_Source(control)) s->nodeLookAt.maxYaw = maxYaw;
}

void QVAnimControl_SetMaxPitch(QVAnimControl* control, float maxPitch) {
    if (QVAnimDataLookAt* s = QVAnimLookAt_Source(control)) s->nodeLookAt.maxPitch = maxPitch;
}

void QVAnimControl_SetWeight(QVAnimControl*, float) {}
