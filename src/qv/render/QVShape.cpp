#include "qv/render/QVShape.h"
#include "qv/core/Debug.h"

void QVShape_Init() { PLACEHOLDER(); }
void QVShape_Deinit() { PLACEHOLDER(); }
