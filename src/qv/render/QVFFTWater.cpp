#include "qv/render/QVFFTWater.h"

#include "qv/core/Debug.h"

void QVFFTWater::Init(const char*) { PLACEHOLDER(); }
void QVFFTWater::Deinit() { PLACEHOLDER(); }
void QVFFTWater::InitModule() { PLACEHOLDER(); }
void QVFFTWater::DeinitModule() { PLACEHOLDER(); }
