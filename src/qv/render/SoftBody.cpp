#include "qv/render/SoftBody.h"
#include "qv/core/Debug.h"

void SoftBody_Init() { PLACEHOLDER(); }
void SoftBody_Deinit() { PLACEHOLDER(); }
