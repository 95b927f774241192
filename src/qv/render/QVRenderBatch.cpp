#include "qv/render/QVRenderBatch.h"
#include "qv/core/Debug.h"

void QVRenderBatch::Draw() { PLACEHOLDER(); }

QVRenderBatch* QVRenderBatch::GetActiveRenderBatch() {
    PLACEHOLDER();
    return nullptr;
}

bool QVRenderBatch::GetRenderTargetLocation(int& x, int& y) {
    PLACEHOLDER();
    x = y = 0;
    return false;
}
