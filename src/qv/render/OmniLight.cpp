#include "qv/render/OmniLight.h"

#include <cstring>

#include "qv/core/QVHeap.h"
#include "qv/render/QVView.h"

int OmniLight::totalEnabled = 0;
bool bSuspendAll_OmniLights = false;

namespace {

// One block: the records, then a list of pointers (a null, the 64 records, a
// null). Free records lie before `lightList`, lights in use from it to the
// closing null.
struct OmniPool {
    OmniLight lights[OMNILIGHT_POOL_SIZE];
    OmniLight* list[OMNILIGHT_POOL_SIZE + 2];
};

OmniPool* pool = nullptr;
OmniLight** lightList = nullptr;

float CameraDistanceSq(const OmniLight* l) {
    return (l->position - QVView_GetCameraMatrix()->Translation3()).MagSquared();
}

bool Overlaps(const OmniLight* l, const QVVector3& p, float r) {
    float reach = r + l->radius;
    return l->enabled && (p - l->position).MagSquared() < reach * reach;
}

}  // namespace

void OmniLight_InitModule() {
    if (pool) OmniLight_DeinitModule();
    pool = (OmniPool*)QVHeapObject::operator new(sizeof(OmniPool));
    memset((void*)pool, 0, sizeof *pool);
    pool->list[0] = nullptr;
    for (int i = 0; i < OMNILIGHT_POOL_SIZE; i++) pool->list[i + 1] = &pool->lights[i];
    pool->list[OMNILIGHT_POOL_SIZE + 1] = nullptr;
    lightList = &pool->list[OMNILIGHT_POOL_SIZE + 1];
    OmniLight::totalEnabled = 0;
}

void OmniLight_DeinitModule() {
    if (!pool) return;
    QVHeapObject::operator delete(pool);
    pool = nullptr;
    lightList = nullptr;
    OmniLight::totalEnabled = 0;
}

OmniLight* OmniLight_Create() {
    if (!pool || lightList[-1] == nullptr) return nullptr;
    lightList--;
    OmniLight* l = *lightList;
    memset((void*)l, 0, sizeof *l);
    return l;
}

void OmniLight_Destroy(OmniLight* light) {
    if (!pool || !light) return;
    light->Enable(false);
    for (OmniLight** e = lightList; *e; e++) {
        if (*e != light) continue;
        *e = *lightList;
        *lightList = light;
        lightList++;
        return;
    }
}

bool OmniLight_SuspendAll(bool on) {
    bool old = bSuspendAll_OmniLights;
    bSuspendAll_OmniLights = on;
    return old;
}

OmniLight* OmniLight_FindNearest(const QVVector3& p, float r) {
    if (!pool || bSuspendAll_OmniLights || OmniLight::totalEnabled == 0) return nullptr;
    OmniLight* best = nullptr;
    float bestSq = 0.0f;
    for (OmniLight** e = lightList; *e; e++) {
        if (!Overlaps(*e, p, r)) continue;
        float d = CameraDistanceSq(*e);
        if (!best || d < bestSq) {
            best = *e;
            bestSq = d;
        }
    }
    return best;
}

int OmniLight_FindNearestGroup(const QVVector3& p, float r, OmniLight** out, int max) {
    if (!pool || !out || bSuspendAll_OmniLights || OmniLight::totalEnabled == 0) return 0;
    if (max > OMNILIGHT_POOL_SIZE) max = OMNILIGHT_POOL_SIZE;
    if (max <= 0) return 0;
    OmniLight* found[OMNILIGHT_POOL_SIZE];
    float dist[OMNILIGHT_POOL_SIZE];
    int n = 0;
    for (OmniLight** e = lightList; *e; e++) {
        if (!Overlaps(*e, p, r)) continue;
        float d = CameraDistanceSq(*e);
        // Full: only a light nearer than the farthest listed one gets in.
        if (n == max && !(d < dist[n - 1])) continue;
        int at = n < max ? n : n - 1;
        // Equal distances keep their order of arrival.
        while (at > 0 && dist[at - 1] > d) {
            found[at] = found[at - 1];
            dist[at] = dist[at - 1];
            at--;
        }
        found[at] = *e;
        dist[at] = d;
        if (n < max) n++;
    }
    memcpy(out, found, sizeof(OmniLight*) * (size_t)n);
    return n;
}

QVVector4 OmniLight::CalculateColor(const QVVector3& point, const QVVector3& normal) const {
    QVVector3 d = point - position;
    float sq = d.MagSquared();
    if (sq >= radiusSq) return QVVector4(0.0f, 0.0f, 0.0f, 1.0f);
    float t = sq * invRadiusSq;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    float a = 1.0f - t;
    d.Normalize();
    float f = d.Dot(normal);
    if (f < 0.0f) f = -f;
    return QVVector4(color.x * a * f, color.y * a * f, color.z * a * f, 1.0f);
}
