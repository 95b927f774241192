#pragma once
// Shared geometry helpers of the game: pushing a sphere out of collision
// contacts, memory sizes from ini text, node / reference-point / sub-object
// lookups by name, view-cone and frustum sweep tests, segment intersection in
// the ground plane, and small numeric and string helpers. No state.
#include "qv/collision/QVCollisionTypes.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Animation;
class QVIniLine;
struct QVModel;

// Contact planes the push-out keeps at most.
#define TOOLS_PUSHOUT_MAX_PLANES 30

struct PushOutResult {
    QVVector3 pos;
    QVVector3 normal;
};

struct FrustumInfo {
    QVVector3 cp;
    float sin_hfov;
    float icos_hfov;
    float sin_vfov;
    float icos_vfov;
};

// Moves pos out of the contact planes of `results` to radius * scale in front
// of them; `used[i]` tells whether result i became a plane. `dir` may be null.
void Tools_PushOut(QVCollisionResult* results, QVVector3& pos, int count, float radius, bool* used, float scale,
                   const QVVector3* dir, bool facing);
// One solve step over `planes`: true (with the plane in `out`, removed from
// the array) when a plane was reached.
bool GetClosest(PushOutResult* planes, int& count, QVVector3& pos, const QVVector3& dir, float& distance, float limit,
                PushOutResult& out);

int Tools_SizeToInt(const char* text, int fallback);
bool Tools_LoadSize(QVIniLine* line, const char* name, int* first, int* second, int fallback);
int Tools_GetMatchingNodeIndex(Animation* animation, const char* name);
int Tools_GetMatchingNodeIndex(QVModel* model, const char* name);
int Tools_GetMatchingRefPointIndex(QVModel* model, const char* name);
int Tools_GetMatchingSubobjectIndex(QVModel* model, const char* name);
int Tools_GetTimeInSeconds();

void CalcFustumInfo(FrustumInfo* info, const Matrix* camera, float hfov, float vfov);
bool SphereVisibilityTest(const Matrix* camera, float nearDist, const FrustumInfo* info, const QVVector3& centre,
                          float radius);
bool SweepSpherePlaneIntersect(const QVVector4& plane, const QVVector3& start, const QVVector3& end, float radius,
                               float& tBest, QVVector4& hitPlane);
bool Tools_SweepSphereFrustumIntersect(const QVFrustum* frustum, const QVVector3& start, const QVVector3& end,
                                       float radius, float* t, QVVector3* hitPos, QVVector4* hitPlane,
                                       unsigned int mask);
bool Tools_IsSphereInsideEnabledFrustumPlanes(const QVFrustum* frustum, const QVVector4& sphere, unsigned int mask,
                                              bool partial, const QVVector3* dir);
bool Tools_LineToLineIntersect2D(const QVVector3& a0, const QVVector3& a1, const QVVector3& b0, const QVVector3& b1,
                                 float* ta, float* tb);

QVVector3 Sub2D(const QVVector3& a, const QVVector3& b);
QVVector3 Tools_Normalize2D(const QVVector3& v);
QVVector3 Tools_Normalize2D_XY(const QVVector3& v);
float Tools_ApproxMagnitude(const QVVector3& v);
float Clamp(float lo, float v, float hi);
float naturalTransition(float t);
float Cube(float x);
int Tools_QuickStringCompare(const char* a, const char* b);
unsigned int Tools_Vector4ToInt(const QVVector4& colour);
// Debug overlay: a flat rectangle in the current view.
void QVUtil_DrawBox(const QVVector4& colour, float x0, float y0, float x1, float y1);
