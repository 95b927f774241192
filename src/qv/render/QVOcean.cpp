#include "qv/render/QVOcean.h"

#include "qv/core/Debug.h"

void QVOcean::InitModule() { PLACEHOLDER(); }
void QVOcean::DeinitModule() { PLACEHOLDER(); }
