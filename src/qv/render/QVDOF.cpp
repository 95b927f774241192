#include "qv/render/QVDOF.h"
#include "qv/core/Debug.h"

void QVDOF_InitModule() { PLACEHOLDER(); }
void QVDOF_DeinitModule() { PLACEHOLDER(); }
