#include "qv/render/QVSplineTube.h"

#include "qv/core/Debug.h"

void QVSplineTube_InitModule(float, float, float) { PLACEHOLDER(); }
