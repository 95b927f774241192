#include "qv/collision/QVCollision.h"
#include "qv/core/Debug.h"

void QVCollision_InitModule() { PLACEHOLDER(); }
void QVCollision_DeinitModule() { PLACEHOLDER(); }
void QVCollision_Draw() { PLACEHOLDER(); }
