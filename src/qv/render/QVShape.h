#pragma once
// Debug shapes drawn through immediate mode in a caller's matrix and colour:
// boxes, spheres, capsules and planes (wire or solid) and a textured sprite.
// Boxes, spheres and capsules add a three-axis marker at their reference point.
class Matrix;
class QVVector3;
class QVVector4;
struct QVCollisionAABB;

void QVShape_Init();
void QVShape_Deinit();
void QVShape_DrawBox(const QVVector3& min, const QVVector3& max, const QVVector4& colour, const Matrix& matrix,
                     bool wire);
void QVShape_DrawBox(const QVCollisionAABB& box, const QVVector4& colour, const Matrix& matrix, bool wire);
// sphere: centre (x, y, z) and radius (w).
void QVShape_DrawSphere(const QVVector4& sphere, int segments, int rings, const QVVector4& colour,
                        const Matrix& matrix, bool wire);
void QVShape_DrawCapsule(const QVVector3& p0, const QVVector3& p1, float radius, int segments, int rings,
                         const QVVector4& colour, const Matrix& matrix, bool wire);
void QVShape_DrawPlane(const QVVector3& point, const QVVector3& normal, float radius, const QVVector4& colour,
                       const Matrix& matrix, bool wire);
void QVShape_DrawSprite(const QVVector3& a, const QVVector3& b, float uMin, float vMin, float uMax, float vMax,
                        const QVVector4& colour);
