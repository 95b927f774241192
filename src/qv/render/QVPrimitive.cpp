#include "qv/render/QVPrimitive.h"
#include "qv/core/Debug.h"

void QVPrimitive_DeinitModule() { PLACEHOLDER(); }
