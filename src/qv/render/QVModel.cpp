#include "qv/render/QVModel.h"
#include "qv/core/Debug.h"

void QVModel_InitModule() { PLACEHOLDER(); }
void QVModel_DeinitModule() { PLACEHOLDER(); }
void QVModel_RemoveDestroyedModels() { PLACEHOLDER(); }

QVModel* QVModel_Create(const char*, const char*, int, QVModelSLW*) {
    PLACEHOLDER();
    return nullptr;
}
void QVModel_Destroy(QVModel*) { PLACEHOLDER(); }
Animation* QVModel_GetAnimation(const QVModel*) {
    PLACEHOLDER();
    return nullptr;
}
bool QVModel_SubObjectExists(const QVModel*, SubObjectType, const char*, int*) {
    PLACEHOLDER();
    return false;
}
void QVModel_EnableSubObject(QVModel*, SubObjectType, int, bool, unsigned char) { PLACEHOLDER(); }
void QVModel_EnableOnlySubObject(QVModel*, SubObjectType, int, bool, unsigned char) { PLACEHOLDER(); }
