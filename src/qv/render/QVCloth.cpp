#include "qv/render/QVCloth.h"
#include "qv/core/Debug.h"

QVClothManager gClothManager;
void QVCloth::UpdateGlobalCollisionPrims() { PLACEHOLDER(); }
void QVCloth::DisableClothCreate(bool) { PLACEHOLDER(); }
void QVClothManager::Init() { PLACEHOLDER(); }
void QVClothManager::Deinit() { PLACEHOLDER(); }
void QVClothManager::Update() { PLACEHOLDER(); }
