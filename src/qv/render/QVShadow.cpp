#include "qv/render/QVShadow.h"
#include "qv/core/Debug.h"

void QVShadow_InitModule() { PLACEHOLDER(); }
