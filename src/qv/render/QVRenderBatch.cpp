#include "qv/render/QVRenderBatch.h"
#include "qv/core/Debug.h"

void QVRenderBatch::Draw() { PLACEHOLDER(); }
