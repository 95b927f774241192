#include "qv/render/QVModel.h"
#include "qv/core/Debug.h"
#include "qv/math/Matrix.h"

void QVModel_InitModule() { PLACEHOLDER(); }
void QVModel_DeinitModule() { PLACEHOLDER(); }
void QVModel_RemoveDestroyedModels() { PLACEHOLDER(); }

QVModel* QVModel_Create(const char*, const char*, int, QVModelSLW*) {
    PLACEHOLDER();
    return nullptr;
}
void QVModel_Destroy(QVModel*) { PLACEHOLDER(); }
bool QVModel_IsAvailable(const char*) {
    PLACEHOLDER();
    return false;
}
Animation* QVModel_GetAnimation(const QVModel*) {
    PLACEHOLDER();
    return nullptr;
}
BoundingVolume* QVModel_GetBoundingVolume(const QVModel*, SubObjectType, int) {
    PLACEHOLDER();
    return nullptr;
}
Matrix* QVModel_GetWorldMatrix(QVModel*) {
    PLACEHOLDER();
    return nullptr;
}
void QVModel_SetWorldMatrix(QVModel*, const Matrix&) { PLACEHOLDER(); }
int QVModel_GetNmbrOfSubObjects(const QVModel*, SubObjectType) {
    PLACEHOLDER();
    return 0;
}
void QVModel_EnableClothUpdate(QVModel*, bool) { PLACEHOLDER(); }
void QVModel_EnableScissoring(QVModel*, bool) { PLACEHOLDER(); }
int QVModel_GetNmbrOfMaterials(const QVModel*) {
    PLACEHOLDER();
    return 0;
}
QVMaterial* QVModel_GetMaterial(const QVModel*, int, bool) {
    PLACEHOLDER();
    return nullptr;
}
bool QVModel_SubObjectExists(const QVModel*, SubObjectType, const char*, int*) {
    PLACEHOLDER();
    return false;
}
void QVModel_EnableSubObject(QVModel*, SubObjectType, int, bool, unsigned char) { PLACEHOLDER(); }
void QVModel_EnableOnlySubObject(QVModel*, SubObjectType, int, bool, unsigned char) { PLACEHOLDER(); }
void QVModel_CalculateSubObjectLocalToWorldMatrix(const QVModel*, SubObjectType, int, Matrix* out) {
    PLACEHOLDER();
    if (out) *out = Matrix::identity;
}
unsigned char QVModel_GetSubObjectFlag(const QVModel*, SubObjectType, int) {
    PLACEHOLDER();
    return 0;
}
const char* QVModel_GetName(const QVModel*) {
    PLACEHOLDER();
    return nullptr;
}
