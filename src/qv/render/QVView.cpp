/*
 * Holds the stack of views and works out the matrices, frustum and coordinate conversions that
 * follow from its current entry. Setters write to that entry and advance QVView_SettingsCounter
 * when cached matrices may be out of date; getters rebuild a matrix only if it is not marked valid
 * for the present counter. World-to-screen is built from the world-to-view and projection caches,
 * and the frustum from the projection and camera. QVView_InitModule must run before the rest, and
 * a caller that changes the view for a while brackets its work with QVView_Push and QVView_Pop.
 */
#include "qv/render/QVView.h"

#include <cmath>
#include <cstring>

#include "platform/OS.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVMaterial.h"

u32 QVView_SettingsCounter = 0;

namespace {

// A matrix derived from the current view and the counter it was built for.
struct CachedMatrix {
    Matrix m;
    u32 counter;
    // Needed beside the counter because QVView_InitModule sets the counter back to 0, which an old
    // matrix could match.
    bool valid;

    bool Fresh() const { return valid && counter == QVView_SettingsCounter; }
    void Built() {
        counter = QVView_SettingsCounter;
        valid = true;
    }
};

struct ViewModule {
    QVView stack[QVVIEW_STACK_DEPTH];
    int current = 0;
    CachedMatrix worldToView;
    CachedMatrix projection;
    CachedMatrix worldToScreen;
    Frustum viewFrustum;
    Frustum worldFrustum;
};

ViewModule view;

QVView* Current() { return &view.stack[view.current]; }
void Changed() { QVView_SettingsCounter++; }

// Zero below a squared length of 0.000001.
QVVector3 Unit(const QVVector3& v) {
    QVVector3 u = v;
    u.Normalize();
    return u;
}

void RefreshWorldToView() {
    if (view.worldToView.Fresh()) return;
    view.worldToView.m.InverseSimple(&Current()->camera);
    view.worldToView.Built();
}

}  // namespace

void QVView_InitModule() {
    QVView& base = view.stack[0];
    memset((void*)&base, 0, sizeof base);
    base.camera = Matrix::identity;
    base.viewport = QVRect{0.0f, 0.0f, (float)gDisplay.displayWidth, (float)gDisplay.displayHeight};
    base.orthoRect = QVRect{0.0f, 0.0f, 640.0f, 512.0f};
    base.fov = 1.0471976f;
    base.nearZ = 1.0f;
    base.farZ = 100000.0f;
    base.aspect = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? 16.0f / 9.0f : 4.0f / 3.0f;
    base.flags = 0;
    base.pRenderTarget = base.pZTarget = nullptr;
    base.bOrtho = false;
    QVView_SettingsCounter = 0;
    view.worldToView.valid = view.projection.valid = view.worldToScreen.valid = false;
    QVView_ResetLights();
    view.stack[1] = base;
    view.current = 1;
    QVMaterial_SetLocalToWorld(nullptr, 1.0f);
}

// The counter stays as it is, because the copy equals the view the cached matrices were built for.
// After start-up 14 pushes fit; a refused one leaves the depth unchanged, so a pop paired with it
// would drop the caller's own view.
void QVView_Push() {
    if (view.current + 1 >= QVVIEW_STACK_DEPTH) {
        OSReport("QVView_Push: the view stack is full (%d entries); push refused\n", QVVIEW_STACK_DEPTH);
        return;
    }
    view.stack[view.current + 1] = view.stack[view.current];
    view.current++;
}

void QVView_Pop() {
    if (view.current == 0) {
        OSReport("QVView_Pop: already at the base view; pop refused\n");
        return;
    }
    view.current--;
    // The caches may have been built for the entry just left, so they must be marked old before
    // the restored view is used.
    Changed();
    QVMat_QV2_SetRenderTarget_480p(Current()->pRenderTarget, Current()->pZTarget);
}

int QVView_GetDepth() { return view.current; }

void QVView_SetRenderTarget(Texture* colour, Texture* depth) {
    QVMat_QV2_SetRenderTarget_480p(colour, depth);
    Current()->pRenderTarget = colour;
    Current()->pZTarget = depth;
    UpdateRenderTarget(colour);
    Changed();
}

Texture* QVView_GetRenderTarget(Texture** depth) {
    if (depth) *depth = Current()->pZTarget;
    return Current()->pRenderTarget;
}

void QVView_SetViewport(const QVRect* r) {
    Current()->viewport =
        r ? *r : QVRect{0.0f, 0.0f, (float)gDisplay.displayWidth, (float)gDisplay.displayHeight};
    Changed();
}

const QVRect* QVView_GetViewport() { return &Current()->viewport; }

void QVView_SetCameraMatrix(const Matrix& m) {
    Current()->camera = m;
    Changed();
}

const Matrix* QVView_GetCameraMatrix() { return &Current()->camera; }

void QVView_SetCameraLookAt(const QVVector3& eye, const QVVector3& target, float roll) {
    QVVector3 f = Unit(target - eye);
    // With world up first in the product, looking along +z gives right = +x and up = +y. The
    // target must not be straight above or below the eye, nor at it: Unit then returns a zero
    // axis.
    QVVector3 r = Unit(QVVector3(0.0f, 1.0f, 0.0f).Cross(f));
    QVVector3 u = f.Cross(r);
    Matrix& c = Current()->camera;
    c.SetXAxis(r);
    c.SetYAxis(u);
    c.SetZAxis(f);
    c.SetTranslation(eye);
    if (roll != 0.0f) {
        // Turns the camera about its own forward axis.
        Matrix rz = Matrix::identity;
        rz.SetRotationRoll(roll);
        c.Multiply3x3(&rz, &c);
    }
    Changed();
}

const Matrix* QVView_GetWorldToViewMatrix() {
    RefreshWorldToView();
    return &view.worldToView.m;
}

const Matrix* QVView_GetProjectionMatrix() {
    if (view.projection.Fresh()) return &view.projection.m;
    const QVView* v = Current();
    Matrix& p = view.projection.m;
    memset((void*)&p, 0, sizeof p);
    if (!v->bOrtho) {
        float t = std::tan(v->fov * 0.5f);
        p.m[0][0] = (1.0f / t) / v->aspect;
        p.m[1][1] = 1.0f / t;
        // View depth becomes w through m[2][3], and the m[2][2] and m[3][2] terms send nearZ to 0
        // and farZ to w, so to 1 after the divide. nearZ and farZ must differ.
        p.m[2][2] = v->farZ / (v->farZ - v->nearZ);
        p.m[2][3] = 1.0f;
        p.m[3][2] = -v->nearZ * v->farZ / (v->farZ - v->nearZ);
    } else {
        // Maps the rectangle onto -1 to 1 with y turned over: at 640 by 512 from the origin, x = 0
        // gives -1 and 640 gives 1, while y = 0 gives 1 and 512 gives -1. Depth passes through
        // unchanged.
        const QVRect& r = v->orthoRect;
        p.m[0][0] = 2.0f / r.width;
        p.m[1][1] = -2.0f / r.height;
        p.m[2][2] = 1.0f;
        p.m[3][0] = -(1.0f + 2.0f * r.x / r.width);
        p.m[3][1] = 1.0f + 2.0f * r.y / r.height;
        p.m[3][3] = 1.0f;
    }
    view.projection.Built();
    return &p;
}

const Matrix* QVView_GetWorldToScreenMatrix() {
    if (view.worldToScreen.Fresh()) return &view.worldToScreen.m;
    RefreshWorldToView();
    view.worldToScreen.m.Multiply4x4(&view.worldToView.m, QVView_GetProjectionMatrix());
    view.worldToScreen.Built();
    return &view.worldToScreen.m;
}

void QVView_SetProjection(float fov, float nearZ, float farZ) {
    QVView* v = Current();
    v->bOrtho = false;
    if (fov != 0.0f) v->fov = fov;
    if (nearZ != 0.0f) v->nearZ = nearZ;
    if (farZ != 0.0f) v->farZ = farZ;
    Changed();
}

void QVView_GetProjection(float* fov, float* nearZ, float* farZ) {
    const QVView* v = Current();
    if (fov) *fov = v->fov;
    if (nearZ) *nearZ = v->bOrtho ? 0.0f : v->nearZ;
    if (farZ) *farZ = v->bOrtho ? 1.0f : v->farZ;
}

void QVView_SetOrtho(const QVRect* rect) {
    QVView* v = Current();
    // The perspective camera is lost here and QVView_SetProjection does not bring it back; push
    // first if it is needed again.
    v->camera = Matrix::identity;
    v->bOrtho = true;
    Changed();
    if (rect) v->orthoRect = *rect;
    Changed();
}

void QVView_SetOrthoRect(const QVRect* rect) {
    if (!rect) return;
    Current()->orthoRect = *rect;
    // In orthographic mode the projection is built from the rectangle, so the
    // cached one must not outlive it.
    if (Current()->bOrtho) Changed();
}

const QVRect* QVView_GetOrthoRect() { return &Current()->orthoRect; }
bool QVView_IsOrtho() { return Current()->bOrtho; }
u32 QVView_GetFlags() { return Current()->flags; }

void QVView_SetAspectRatio(float a) {
    Current()->aspect = a;
    Changed();
}

float QVView_GetAspectRatio() { return Current()->aspect; }

float QVView_TransformPoint3Dto2D(QVVector3* out, const QVVector3& p) {
    const Matrix* m = QVView_GetWorldToScreenMatrix();
    float h[4];
    for (int c = 0; c < 4; c++) h[c] = p.x * m->m[0][c] + p.y * m->m[1][c] + p.z * m->m[2][c] + m->m[3][c];
    float inv = 0.0f;
    if (h[3] != 0.0f) {
        inv = 1.0f / h[3];
        out->x = h[0] * inv;
        out->y = h[1] * inv;
        out->z = h[2] * inv;
    }
    const QVRect& r = Current()->orthoRect;
    // From -1..1 to the rectangle, y downwards: with the default rectangle (0.5, 0.5) lands at 320
    // + 160 = 480 and 256 - 128 = 128.
    out->x = r.x + 0.5f * r.width + 0.5f * r.width * out->x;
    out->y = r.y + 0.5f * r.height + 0.5f * r.height * -out->y;
    return inv;
}

// Only the matrix comes from the caller; field of view, aspect and rectangle are the current
// view's, and the perspective formula is used in orthographic mode too. The point's view depth
// must not be 0, as x and y are divided by it.
void QVView_TransformPoint3Dto2D(const QVVector3& p, const Matrix& worldToView, float* x, float* y, float* z) {
    const QVView* v = Current();
    const QVRect& r = v->orthoRect;
    float t = std::tan(v->fov * 0.5f);
    QVVector3 q = QVMath_ApplyMatrix(p, worldToView);
    if (x) *x = (0.5f * r.width * q.x) / (q.z * t * v->aspect) + 0.5f * r.width + r.x;
    if (y) *y = -(0.5f * r.height * q.y) / (q.z * t) + 0.5f * r.height + r.y;
    if (z) *z = q.z;
}

// Undoes the overload above for the current camera. depth runs along the forward axis, not along
// the ray: with the default rectangle and field of view at 4:3, x = 640 and depth 100 lie 100 *
// 0.577 * 1.333, about 77 units, to the right of the axis.
void QVView_TransformPoint2Dto3D(float x, float y, float depth, QVVector3* out) {
    const QVView* v = Current();
    const QVRect& r = v->orthoRect;
    float t = std::tan(v->fov * 0.5f);
    float dx = x - (r.x + 0.5f * r.width);
    float dy = y - (r.y + 0.5f * r.height);
    const Matrix& c = v->camera;
    *out = c.Translation3() + c.ZAxis3() * depth + c.XAxis3() * (depth * t * v->aspect * dx / (0.5f * r.width)) +
           c.YAxis3() * (depth * t * -dy / (0.5f * r.height));
}

const Frustum* QVView_GetWorldFrustum() {
    const Matrix* p = QVView_GetProjectionMatrix();
    float a = p->m[0][0], b = p->m[1][1];
    const QVView* v = Current();
    Frustum& f = view.viewFrustum;
    f.forwardNormal = QVVector3(0.0f, 0.0f, 1.0f);
    // The left edge of a perspective view is x = -z / a, so (a, 0, 1) is its inward normal; the
    // other three follow by sign and axis.
    f.leftNormal = Unit(QVVector3(a, 0.0f, 1.0f));
    f.rightNormal = Unit(QVVector3(-a, 0.0f, 1.0f));
    f.bottomNormal = Unit(QVVector3(0.0f, b, 1.0f));
    f.topNormal = Unit(QVVector3(0.0f, -b, 1.0f));
    f.pos = QVVector3(0.0f, 0.0f, 0.0f);
    f.xRatio = 1.0f / a;
    f.yRatio = 1.0f / b;
    f.nearDist = v->bOrtho ? 0.0f : v->nearZ;
    f.farDist = v->bOrtho ? 1.0f : v->farZ;
    Frustum& w = view.worldFrustum;
    const Matrix* c = &v->camera;
    w.forwardNormal = ApplyRotMatrix(f.forwardNormal, c);
    w.leftNormal = ApplyRotMatrix(f.leftNormal, c);
    w.rightNormal = ApplyRotMatrix(f.rightNormal, c);
    w.bottomNormal = ApplyRotMatrix(f.bottomNormal, c);
    w.topNormal = ApplyRotMatrix(f.topNormal, c);
    w.pos = ApplyMatrix(f.pos, c);
    w.nearDist = f.nearDist;
    w.farDist = f.farDist;
    w.xRatio = f.xRatio;
    w.yRatio = f.yRatio;
    // The result is shared storage that the next call overwrites, so copy it to keep it across a
    // change of view.
    return &w;
}

int QVView_VisibilityTest(const BoundingVolume& box, const Matrix& localToWorld, const Matrix& worldToScreen) {
    Matrix m;
    m.Multiply4x4(&localToWorld, &worldToScreen);
    const QVVector3& lo = box.v1;
    QVVector3 hi = box.v1 + box.v2;
    unsigned all = 0x3F, any = 0;
    for (int i = 0; i < 8; i++) {
        float x = (i & 1) ? hi.x : lo.x;
        float y = (i & 2) ? hi.y : lo.y;
        float z = (i & 4) ? hi.z : lo.z;
        float h[4];
        for (int c = 0; c < 4; c++) h[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
        unsigned code = 0;
        if (h[2] < 0.0f) code |= 1;
        if (h[2] > h[3]) code |= 2;
        if (h[0] < -h[3]) code |= 4;
        if (h[1] < -h[3]) code |= 8;
        if (h[0] > h[3]) code |= 16;
        if (h[1] > h[3]) code |= 32;
        all &= code;
        any |= code;
    }
    // A bit stays in all when the eight corners share an outside plane, which proves the box
    // misses the view. Corners with codes 4 and 8 leave all at 0 and any at 12: partial, though
    // such a box may still miss the view.
    if (all) return QVVT_Rejected;
    return any ? QVVT_Partial : QVVT_Visible;
}
