#include "gameplay/GameplayNeighbours.h"

#include "qv/core/Debug.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVModel.h"

namespace {

// Engine functions that exist, adapted to the table's plain int types.
QVModel* EngModelCreate(const char* name, const char* anim, int flags, QVModelSLW* slw) {
    return QVModel_Create(name, anim, flags, slw);
}
Matrix* EngModelGetWorldMatrix(QVModel* model) { return QVModel_GetWorldMatrix(model); }
int EngModelGetNmbrOfSubObjects(const QVModel* model, int type) {
    return QVModel_GetNmbrOfSubObjects(model, (SubObjectType)type);
}
void EngModelEnableScissoring(QVModel* model, bool on) { QVModel_EnableScissoring(model, on); }
void EngModelEnableClothUpdate(QVModel* model, bool on) { QVModel_EnableClothUpdate(model, on); }
Animation* EngModelGetAnimation(const QVModel* model) { return QVModel_GetAnimation(model); }
int EngModelGetNmbrOfMaterials(const QVModel* model) { return QVModel_GetNmbrOfMaterials(model); }
QVMaterial* EngModelGetMaterial(const QVModel* model, int i, bool templateOnly) {
    return QVModel_GetMaterial(model, i, templateOnly);
}
QVMaterial* EngMaterialCreate(const char* name) { return QVMaterial_Create(name); }
void EngMaterialDestroy(QVMaterial* material) { QVMaterial_Destroy(material); }
const char* EngMaterialGetName(QVMaterial* material) { return QVMaterial_GetName(material); }
unsigned int EngMaterialGetMaterialIDMask(const char* name) { return QVMaterial_GetMaterialIDMask(name); }
void EngSetMatrix(const Matrix* matrix) {
    if (matrix) QVSetMatrix(*matrix);
    else QVMaterial_SetLocalToWorld(nullptr, 1.0f);
}
QVMaterial* EngWhiteMaterial() { return gpQVWhiteMaterial; }
int EngMaterialGetParameter(QVMaterial* material, int parameter) {
    return QVMaterial_GetParameter(material, (QVMaterialParameter)parameter);
}
void EngMaterialSetParameter(QVMaterial* material, int parameter, int value) {
    QVMaterial_SetParameter(material, (QVMaterialParameter)parameter, value);
}

// Placeholders of the modules still to come.
void PhModelSetPosition(QVModel*, const QVVector3&) { PLACEHOLDER(); }
QVVector4 PhModelGetColor(const QVModel*) {
    PLACEHOLDER();
    return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
void PhModelSetColor(QVModel*, const QVVector4&) { PLACEHOLDER(); }
QVVector3 PhModelCalculateCentre(QVModel*) {
    PLACEHOLDER();
    return QVVector3::zero;
}
const char* PhModelGetSubObjectName(const QVModel*, int, int) {
    PLACEHOLDER();
    return nullptr;
}
void PhModelEnableSubObject(QVModel*, int, int, bool, int) { PLACEHOLDER(); }
bool PhModelSubObjectExists(const QVModel*, int, const char*, int*) {
    PLACEHOLDER();
    return false;
}
int PhModelGetSubObjectIndex(const QVModel*, int, const char*) {
    PLACEHOLDER();
    return -1;
}
void PhModelSetAlpha(QVModel*, float) { PLACEHOLDER(); }
void PhModelDraw(QVModel*) { PLACEHOLDER(); }
void PhModelSetMaterialOverride(QVModel*, int, QVMaterial*) { PLACEHOLDER(); }
int PhModelGetNmbrOfRefPoints(const QVModel*) {
    PLACEHOLDER();
    return 0;
}
const char* PhModelGetRefPointName(const QVModel*, int) {
    PLACEHOLDER();
    return nullptr;
}
int PhModelGetRefPointIndex(const QVModel*, const char*) {
    PLACEHOLDER();
    return -1;
}
void PhModelGetRefPointMatrix(QVModel*, int, Matrix* out) {
    PLACEHOLDER();
    *out = Matrix::identity;
}
QVVector3 PhModelCalculateRefPointWorldPosition(QVModel*, int) {
    PLACEHOLDER();
    return QVVector3::zero;
}
void PhClothReset(QVModel*, int) { PLACEHOLDER(); }
void PhClothSetForce(QVModel*, int, int, const QVVector3&, int) { PLACEHOLDER(); }
void PhClothSetFriction(QVModel*, int, float) { PLACEHOLDER(); }
void PhClothSetIterations(QVModel*, int, int) { PLACEHOLDER(); }
void PhClothSetLit(QVModel*, int, int) { PLACEHOLDER(); }
QVAnimScript* PhAnimScriptCreateFor(QVAnimScript*, QVModel*) {
    PLACEHOLDER();
    return nullptr;
}
void PhAnimScriptDestroy(QVAnimScript*) { PLACEHOLDER(); }
const char* PhAnimScriptGetName(QVAnimScript*) {
    PLACEHOLDER();
    return nullptr;
}
QVAnim* PhAnimScriptGetAnim(QVAnimScript*, const char*) {
    PLACEHOLDER();
    return nullptr;
}
void PhAnimScriptSetAnim(QVAnimScript*, QVAnim*, float, float, int, int) { PLACEHOLDER(); }
void PhAnimScriptJumpToPos(QVAnimScript*, float, int) { PLACEHOLDER(); }
void PhAnimScriptAnimate(QVAnimScript*, Animation*, int, QVVector3*) { PLACEHOLDER(); }
QVAnim* PhAnimScriptGetCurrentAnim(QVAnimScript*) {
    PLACEHOLDER();
    return nullptr;
}
int PhAnimScriptGetCurrentAnimFlags(QVAnimScript*) {
    PLACEHOLDER();
    return 0;
}
float PhAnimScriptGetRelPos(QVAnimScript*) {
    PLACEHOLDER();
    return 0.0f;
}
int PhAnimScriptGetCurrentFrame(QVAnimScript*) {
    PLACEHOLDER();
    return 0;
}
void PhAnimGetRange(const QVAnim*, int* from, int* to) {
    PLACEHOLDER();
    *from = *to = 0;
}
const char* PhAnimScriptGetEventByName(QVAnimScript*, const char*, int) {
    PLACEHOLDER();
    return nullptr;
}
const char* PhAnimScriptGetEvent(QVAnimScript*, int, int) {
    PLACEHOLDER();
    return nullptr;
}
void PhEventGetFrames(const QVAnimScriptedEvent*, int* from, int* to) {
    PLACEHOLDER();
    *from = *to = 0;
}
int PhAnimationGetNmbrOfNodes(Animation*) {
    PLACEHOLDER();
    return 0;
}
const char* PhAnimationGetNodeName(Animation*, int) {
    PLACEHOLDER();
    return nullptr;
}
int PhAnimationGetLveNodeIdx(Animation*) {
    PLACEHOLDER();
    return -1;
}
QVVector3 PhAnimationGetPositionalOffset(Animation*, float) {
    PLACEHOLDER();
    return QVVector3::zero;
}
bool PhRayCollide(const QVVector3&, const QVVector3&, QVCollisionResult*, int, int) {
    PLACEHOLDER();
    return false;
}
void PhCollisionAddModel(QVCollisionManager*, QVModel*, int, int, QVCollisionInfo*, int) { PLACEHOLDER(); }
QVVector4 PhViewGetAmbient() {
    PLACEHOLDER();
    return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
void PhViewSetAmbient(const QVVector4&) { PLACEHOLDER(); }

}  // namespace

const GameplayNeighbours kGameplayNeighboursDefault = {
    EngModelCreate,
    EngModelGetWorldMatrix,
    PhModelSetPosition,
    PhModelGetColor,
    PhModelSetColor,
    PhModelCalculateCentre,
    EngModelGetNmbrOfSubObjects,
    PhModelGetSubObjectName,
    PhModelEnableSubObject,
    PhModelSubObjectExists,
    PhModelGetSubObjectIndex,
    EngModelEnableScissoring,
    EngModelEnableClothUpdate,
    PhModelSetAlpha,
    PhModelDraw,
    EngModelGetAnimation,
    EngModelGetNmbrOfMaterials,
    EngModelGetMaterial,
    PhModelSetMaterialOverride,
    PhModelGetNmbrOfRefPoints,
    PhModelGetRefPointName,
    PhModelGetRefPointIndex,
    PhModelGetRefPointMatrix,
    PhModelCalculateRefPointWorldPosition,
    PhClothReset,
    PhClothSetForce,
    PhClothSetFriction,
    PhClothSetIterations,
    PhClothSetLit,
    EngMaterialCreate,
    EngMaterialDestroy,
    EngMaterialGetName,
    EngMaterialGetMaterialIDMask,
    PhAnimScriptCreateFor,
    PhAnimScriptDestroy,
    PhAnimScriptGetName,
    PhAnimScriptGetName,
    PhAnimScriptGetAnim,
    PhAnimScriptSetAnim,
    PhAnimScriptJumpToPos,
    PhAnimScriptAnimate,
    PhAnimScriptGetCurrentAnim,
    PhAnimScriptGetCurrentAnimFlags,
    PhAnimScriptGetRelPos,
    PhAnimScriptGetCurrentFrame,
    PhAnimGetRange,
    PhAnimScriptGetEventByName,
    PhAnimScriptGetEvent,
    PhEventGetFrames,
    PhAnimationGetNmbrOfNodes,
    PhAnimationGetNodeName,
    PhAnimationGetLveNodeIdx,
    PhAnimationGetPositionalOffset,
    PhRayCollide,
    PhCollisionAddModel,
    PhViewGetAmbient,
    PhViewSetAmbient,
    EngSetMatrix,
    EngWhiteMaterial,
    EngMaterialGetParameter,
    EngMaterialSetParameter,
};

GameplayNeighbours gGameplayNeighbours = kGameplayNeighboursDefault;

void TZParticleEffects_RegisterAll(TZPropertyClassRegistry*) { PLACEHOLDER(); }
