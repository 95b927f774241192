#include "game/Animation/QVAnimDataLookAt.h"

#include "qv/core/Debug.h"

// The look-at source, until its work lands: none is made, so no control binds one.
CQVAnimSourceData* QVAnimDataLookAt::Create(const char*, const char*, const QVVector3&, int, const char*) {
    PLACEHOLDER();
    return nullptr;
}
void QVAnimDataLookAt::Destroy(CQVAnimSourceData**) { PLACEHOLDER(); }
QVAnimDataLookAt::~QVAnimDataLookAt() {}
void QVAnimDataLookAt::Init(QVAnimScript*) { PLACEHOLDER(); }
void QVAnimDataLookAt::SetActive(bool) { PLACEHOLDER(); }
void QVAnimDataLookAt::SetAngleLimits(float, float) { PLACEHOLDER(); }
QVAnimDataLookAt* QVAnimLookAt_Source(QVAnimControl*) {
    PLACEHOLDER();
    return nullptr;
}
void QVAnimLookAt_SetTargetPosition(QVAnimControl*, const QVVector3&) { PLACEHOLDER(); }
QVVector3 QVAnimLookAt_GetTargetPosition(QVAnimControl*) {
    PLACEHOLDER();
    return QVVector3();
}
void QVAnimControl_SetMaxYaw(QVAnimControl*, float) { PLACEHOLDER(); }
void QVAnimControl_SetMaxPitch(QVAnimControl*, float) { PLACEHOLDER(); }
void QVAnimControl_SetWeight(QVAnimControl*, float) { PLACEHOLDER(); }
