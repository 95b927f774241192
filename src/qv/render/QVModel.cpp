#include "qv/render/QVModel.h"
#include "qv/core/Debug.h"

void QVModel_InitModule() { PLACEHOLDER(); }
void QVModel_DeinitModule() { PLACEHOLDER(); }
void QVModel_RemoveDestroyedModels() { PLACEHOLDER(); }
