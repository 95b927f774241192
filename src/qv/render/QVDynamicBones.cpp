#include "qv/render/QVDynamicBones.h"
#include "qv/core/Debug.h"

QVDynamicBoneSystem gDynamicBones;
void QVDynamicBoneSystem::Init() { PLACEHOLDER(); }
void QVDynamicBoneSystem::Deinit() { PLACEHOLDER(); }
void QVDynamicBoneSystem::Update() { PLACEHOLDER(); }
