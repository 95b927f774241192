#pragma once
// Models.
class Animation;
struct QVModel;
struct QVModelSLW;

// Sub-object sets of a model instance.
enum SubObjectType {
    SOT_Mesh = 0,
    SOT_Shadow = 1,
    SOT_Cloth = 2,
};

void QVModel_InitModule();
void QVModel_DeinitModule();
void QVModel_RemoveDestroyedModels();

QVModel* QVModel_Create(const char* name, const char* animName, int flags, QVModelSLW* storage);
void QVModel_Destroy(QVModel* model);
Animation* QVModel_GetAnimation(const QVModel* model);
bool QVModel_SubObjectExists(const QVModel* model, SubObjectType set, const char* name, int* index);
void QVModel_EnableSubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask);
void QVModel_EnableOnlySubObject(QVModel* model, SubObjectType set, int index, bool enable, unsigned char mask);
