#pragma once
// Immediate-mode primitives: open a primitive of a type, optionally set its
// matrix, send runs of vertices one attribute at a time (the position
// completes a vertex), close it. Drawn through the material back end.
class Matrix;
class QVVector3;
class QVVector4;

// Type word: bits 0-2 kind (0 points, 1 lines, 2 line strip, 3 triangles,
// 4 triangle strip, 5 fan, 6 quads), 0x8 unlit, 0x10 lit, 0x40 cull front
// faces, 0x100 the white material. Flags: 0x80 cull by the material, 0x100
// keep the geometry colour.
void QVPrimitive(int type, int flags);
void QVSetMatrix(const Matrix& m);
void QVBegin(int vertices);
void QVSetColorF(float r, float g, float b, float a);
void QVSetColorV(const QVVector4& colour);
void QVSetTexCoord1F(float u, float v);
void QVSetTexCoord1V(const QVVector3& uv);
void QVSetNormalF(float x, float y, float z);
void QVSetPositionF(float x, float y, float z);
void QVSetPositionV(const QVVector3& p);
void QVEnd();
void QVEndPrimitive();
void QVPrimitive_DeinitModule();
