/*
 * Turns immediate-mode drawing into calls on the material back end. QVPrimitive sets up the
 * material state and opens the primitive, QVBegin and QVEnd bracket each run of vertices, and
 * QVEndPrimitive closes it. A matrix must be set after QVPrimitive, which resets the transform.
 */
#include "qv/render/QVPrimitive.h"

#include "qv/core/QVDefaults.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/render/QVMaterial.h"

void QVPrimitive(int type, int flags) {
    QVMaterial* bound = QVMaterialInternal_GetCurrent();
    // Tested on the caller's material, before the white one can replace it; QVEndPrimitive clears
    // the switch again.
    if (bound && bound->pParams->materialType == 3)
        QVPrimitive_EnableOverBright = gQVDefaults.qvMaterialSettings.qvPrimitiveOverbright;
    if ((type & 0x100) || !bound) QVMaterial_SetMaterial(gpQVWhiteMaterial);
    GeometryTransformationInfo info = {{1, 0}};
    QVMaterial_SetGeometryTransformInfo(&info);
    QVMaterial_SetLocalToWorld(nullptr, 1.0f);
    QVMaterial_SetLocalities(nullptr, nullptr, 1, 0);
    QVMaterial_UseLocality(0);
    // This 0x100 belongs to the flags and is unrelated to the white-material bit of the type.
    if (!(flags & 0x100)) QVMaterial_SetGeometryColor(QVVector4::one);
    QVMaterial_Begin();
    QVMaterial_RenderImmediateBegin((unsigned)type, (unsigned)flags);
}

void QVSetMatrix(const Matrix& m) { QVMaterial_SetLocalToWorld(&m, 1.0f); }

void QVBegin(int vertices) {
    QVMaterial_BeginInternal();
    QVMaterial_RenderVerticesBegin(vertices);
}

void QVSetColorF(float r, float g, float b, float a) { QVMaterial_SetVertex4F(VC_COLOR, r, g, b, a); }
void QVSetColorV(const QVVector4& c) { QVMaterial_SetVertex4F(VC_COLOR, c.x, c.y, c.z, c.w); }
void QVSetTexCoord1F(float u, float v) { QVMaterial_SetVertex4F(VC_TEXCOORD, u, v, 0.0f, 1.0f); }
void QVSetTexCoord1V(const QVVector3& uv) { QVMaterial_SetVertex4F(VC_TEXCOORD, uv.x, uv.y, uv.z, 1.0f); }
// A normal is a direction, so w is 0, where positions carry 1.
void QVSetNormalF(float x, float y, float z) { QVMaterial_SetVertex4F(VC_NORMAL, x, y, z, 0.0f); }
void QVSetPositionF(float x, float y, float z) { QVMaterial_SetVertex4F(VC_POSITION, x, y, z, 1.0f); }
void QVSetPositionV(const QVVector3& p) { QVMaterial_SetVertex4F(VC_POSITION, p.x, p.y, p.z, 1.0f); }

void QVEnd() {
    QVMaterial_RenderVerticesEnd();
    // The condition does the work: it steps the back end until it reports nothing left to begin.
    while (QVMaterial_BeginInternal()) {
    }
}

void QVEndPrimitive() {
    while (QVMaterial_Begin()) {
    }
    QVMaterial_RenderImmediateEnd();
    QVPrimitive_EnableOverBright = false;
}

void QVPrimitive_DeinitModule() {}
