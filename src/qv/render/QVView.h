#pragma once
// Views: a stack of 16 points of view (camera, viewport, projection, the 2-D
// rectangle and the render targets), the matrices derived from the current one
// (cached against a settings counter), conversions between world and screen,
// the world frustum and the box visibility test; beside them the view's four
// directional lights and ambient colour, and clearing.
#include "platform/GX.h"
#include "platform/Types.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Texture;

struct QVView {
    Matrix camera;     // camera-to-world: rows right, up, forward, position
    QVRect viewport;   // target rectangle in display pixels
    QVRect orthoRect;  // the 2-D coordinate space (640 by 512 by default)
    float fov;         // vertical field of view, radians
    float nearZ;
    float farZ;
    float aspect;      // width / height of the perspective projection
    u32 flags;         // read by the material passes; the engine leaves it 0
    Texture* pRenderTarget;  // null: the frame buffer
    Texture* pZTarget;
    bool bOrtho;
};

#define QVVIEW_STACK_DEPTH 16

// Advanced by every change of the current view; caches of view-derived data
// compare against it.
extern u32 QVView_SettingsCounter;

void QVView_InitModule();
// Copies the current view onto the next entry; refused (with a message) at the
// last entry.
void QVView_Push();
// Back to the previous entry, whose render targets go to the material back
// end; refused (with a message) at the base entry.
void QVView_Pop();
// Entries in use above the base view (1 after start-up).
int QVView_GetDepth();
void QVView_SetRenderTarget(Texture* colour, Texture* depth);
Texture* QVView_GetRenderTarget(Texture** depth);
void QVView_SetViewport(const QVRect* r);
const QVRect* QVView_GetViewport();
void QVView_SetCameraMatrix(const Matrix& m);
const Matrix* QVView_GetCameraMatrix();
void QVView_SetCameraLookAt(const QVVector3& eye, const QVVector3& target, float roll);
const Matrix* QVView_GetWorldToViewMatrix();
const Matrix* QVView_GetProjectionMatrix();
const Matrix* QVView_GetWorldToScreenMatrix();
// Leaves orthographic mode; an argument of exactly 0 keeps its value.
void QVView_SetProjection(float fov, float nearZ, float farZ);
void QVView_GetProjection(float* fov, float* nearZ, float* farZ);
// Switches the current view to an orthographic screen view of the rectangle
// (null keeps the rectangle it has) with an identity camera.
void QVView_SetOrtho(const QVRect* rect);
void QVView_SetOrthoRect(const QVRect* rect);
const QVRect* QVView_GetOrthoRect();
bool QVView_IsOrtho();
u32 QVView_GetFlags();
void QVView_SetAspectRatio(float a);
float QVView_GetAspectRatio();
// World point to 2-D coordinates of the ortho rectangle, z the depth (0 at
// near, 1 at far); returns 1/w, 0 when w is 0 (out then left as it was).
float QVView_TransformPoint3Dto2D(QVVector3* out, const QVVector3& p);
// World point through a given world-to-view matrix; z is the view depth.
void QVView_TransformPoint3Dto2D(const QVVector3& p, const Matrix& worldToView, float* x, float* y, float* z);
// 2-D point at a view depth back to world space.
void QVView_TransformPoint2Dto3D(float x, float y, float depth, QVVector3* out);

// ---- frustum and visibility ----
enum QVVisibilityTest { QVVT_Partial = -1, QVVT_Rejected = 0, QVVT_Visible = 1 };
// The world-space frustum of the current view, rebuilt by every call.
const Frustum* QVView_GetWorldFrustum();
// A box (minimum corner and size) under a local-to-world matrix against the
// world-to-screen matrix: 0 outside, 1 wholly inside, -1 crossing.
int QVView_VisibilityTest(const BoundingVolume& box, const Matrix& localToWorld, const Matrix& worldToScreen);

// ---- lighting and clearing ----
extern bool QVView_LightsChanged;
// Bit i: hardware light i in use; bits 0-3 are the directional lights.
extern u8 QVLight_LightMask;
extern GXColor gAmbientColor;

void QVView_SetLightDirection(int i, const QVVector3& d);
void QVView_SetLightColor(int i, const QVVector4& c);
void QVView_SetAmbientColor(const QVVector4& c);
const QVVector3* QVView_GetLightDirection(int i);
const QVVector4* QVView_GetLightColor(int i);
const QVVector4* QVView_GetAmbientColor();
// The start-up lights: ambient grey 0.2, lights 0-2 red, green and blue along
// x, y and z, light 3 black.
void QVView_ResetLights();
// Loads the four lights and the ambient colour into the hardware.
void QVView_UpdateLighting();
// Flags: 1 colour, 2 depth, 4 alpha (the low byte of `alpha`). Depth is always
// cleared to the farthest value.
void QVView_Clear(int flags, const QVVector4& colour, float depth, unsigned int alpha);
