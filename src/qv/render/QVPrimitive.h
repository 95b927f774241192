#pragma once
// Immediate-mode primitives.
void QVPrimitive_DeinitModule();
class QVVector4;
// Immediate-mode drawing: a primitive of `type` with the bound material (the
// white material when none is bound or flag 0x100 is set) and an identity
// transform; vertices between QVBegin and QVEnd.
void QVPrimitive(int type, int flags);
void QVBegin(int vertices);
void QVSetColorV(const QVVector4& colour);
void QVSetTexCoord1F(float u, float v);
void QVSetPositionF(float x, float y, float z);
void QVEnd();
void QVEndPrimitive();
