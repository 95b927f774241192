#pragma once
// Models.
class Animation;
class BoundingVolume;
class Matrix;
struct QVMaterial;
struct QVModel;
struct QVModelSLW;

// Sub-object sets of a model instance.
enum SubObjectType : int {
    SOT_Mesh = 0,
    SOT_Shadow = 1,
    SOT_Cloth = 2,
};

void QVModel_InitModule();
void QVModel_DeinitModule();
void QVModel_RemoveDestroyedModels();

// Creates a model instance from the named template (and animation), sharing
// or loading the template; flags' low 3 bits are the instance type (2 for
// props). Null when the model cannot be made.
QVModel* QVModel_Create(const char* name, const char* animation, int flags, QVModelSLW* slw);
// Queues the instance for destruction.
void QVModel_Destroy(QVModel* model);
// A template of that name is loaded and usable from the working chunk.
bool QVModel_IsAvailable(const char* name);
Animation* QVModel_GetAnimation(const QVModel* model);
// The volume of the whole model for (0, -1).
BoundingVolume* QVModel_GetBoundingVolume(const QVModel* model, SubObjectType type, int index);
Matrix* QVModel_GetWorldMatrix(QVModel* model);
void QVModel_SetWorldMatrix(QVModel* model, const Matrix& matrix);
int QVModel_GetNmbrOfSubObjects(const QVModel* model, SubObjectType type);
void QVModel_EnableClothUpdate(QVModel* model, bool on);
void QVModel_EnableScissoring(QVModel* model, bool on);
int QVModel_GetNmbrOfMaterials(const QVModel* model);
// The instance's override of material i unless templateOnly, else the template's.
QVMaterial* QVModel_GetMaterial(const QVModel* model, int i, bool templateOnly);
bool QVModel_SubObjectExists(const QVModel* model, SubObjectType set, const char* name, int* index);
void QVModel_EnableSubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask);
void QVModel_EnableOnlySubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask);
// The local-to-world matrix of one sub-object (its node or animation matrix
// combined with the model's world matrix).
void QVModel_CalculateSubObjectLocalToWorldMatrix(const QVModel* model, SubObjectType type, int index, Matrix* out);
// The raw flag byte of a sub-object (0 when the instance keeps none): 1 hides
// it, 2 takes it out of play (its collision item is disabled).
unsigned char QVModel_GetSubObjectFlag(const QVModel* model, SubObjectType type, int index);
// The name of the model's template.
const char* QVModel_GetName(const QVModel* model);
