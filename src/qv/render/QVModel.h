#pragma once
// Models.
void QVModel_InitModule();
void QVModel_DeinitModule();
void QVModel_RemoveDestroyedModels();
