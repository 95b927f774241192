#include "qv/render/QVPrimitive.h"
#include "qv/core/Debug.h"

void QVPrimitive_DeinitModule() { PLACEHOLDER(); }
void QVPrimitive(int, int) { PLACEHOLDER(); }
void QVBegin(int) { PLACEHOLDER(); }
void QVSetColorV(const QVVector4&) { PLACEHOLDER(); }
void QVSetTexCoord1F(float, float) { PLACEHOLDER(); }
void QVSetPositionF(float, float, float) { PLACEHOLDER(); }
void QVEnd() { PLACEHOLDER(); }
void QVEndPrimitive() { PLACEHOLDER(); }
