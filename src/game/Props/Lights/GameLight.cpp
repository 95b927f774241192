/*
 * Reads light records from ini lines and computes how strongly a light reaches a point. The three
 * kinds share one base record whose fields change meaning with the kind, and no method is virtual,
 * so `type` must match the real object for CalcLightAny to pick the right cast.
 * GameLight_SetDefaults comes before a section's lines and, for a directional light, LoadDone
 * after them. The CalcLight methods write their outputs only when they return true.
 */
#include "game/Props/Lights/GameLight.h"

#include <cfloat>
#include <cmath>

#include "qv/ini/QVIni.h"

// Radius, colour and position are not touched here; GameLight_SetDefaults fills them. A light
// stays dark until bEnabled is set.
void GameLight::Init() {
    bUsedInCutscene = false;
    bEnabled = false;
    type = GLT_Point;
    bDynamic = false;
    bLightTerrain = false;
    innerRadSq = 0.0f;
}

void GameLight_SetDefaults(GameLight* light, GameLightType type) {
    light->Init();
    light->type = (unsigned char)type;
    light->fInvRadiusSq = 0.0f;
    light->color = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
    light->pos = QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
    // The casts need a record that really was allocated as the kind passed in.
    if (type == GLT_Spot) {
        GameSpotLight* s = static_cast<GameSpotLight*>(light);
        s->dir = QVVector3(0.0f, 0.0f, 1.0f);
        s->hotspotTan = 0.0f;
        s->falloffTan = 1.0f;
    } else if (type == GLT_Directional) {
        GameDirectionalLight* d = static_cast<GameDirectionalLight*>(light);
        d->dir = QVVector3(0.0f, 0.0f, 1.0f, 0.0f);
        // rangeStart shares its storage with fInvRadiusSq, so this must come after the zero
        // written above. FLT_MAX stands for no fade, and LoadDone lowers it to the beam's length.
        d->rangeStart = FLT_MAX;
    }
}

// Keeps the radius and its inverse square in step, as CalcLight uses both: a radius of 4 stores
// 0.0625. The radius must not be 0.
void GameLight::SetRadius(float r) {
    pos.w = r;
    fInvRadiusSq = 1.0f / (r * r);
}

void GameLight::SetPos(const QVVector3& p) { pos = QVVector3(p.x, p.y, p.z, pos.w); }

namespace {

// A line of the field `field`: `use` takes its float (a line without one is
// still the field's and changes nothing).
template <class Use>
bool FloatField(QVIniLine* line, const char* field, Use use) {
    if (!line->IsField(field)) return false;
    float f;
    if (line->AsFloat(0, &f)) use(f);
    return true;
}

// A line of the field `field`: its vector's x, y and z go into `v`, whose w stays.
bool VectorField(QVIniLine* line, const char* field, QVVector3* v) {
    if (!line->IsField(field)) return false;
    QVVector3 read;
    if (line->AsVector3(0, &read)) v->Set(read.x, read.y, read.z);
    return true;
}

// The "pos" and "color" lines, which every kind of light reads alike.
bool PosOrColour(GameLight* light, QVIniLine* line) {
    // Only x, y and z are replaced, so a "pos" line cannot wipe a range stored in w by an earlier
    // line.
    if (VectorField(line, "pos", &light->pos)) return true;
    if (!line->IsField("color")) return false;
    QVVector4 c;
    if (line->AsVector4(0, &c)) light->color = c;
    return true;
}

}  // namespace

bool GameLight::LoadLine(QVIniLine* line) {
    // The chain stops at the first field that claims the line; true means recognised, even if its
    // value could not be read.
    return FloatField(line, "range", [&](float f) { SetRadius(f); }) ||
           FloatField(line, "innerRadius", [&](float f) { innerRadSq = f * f; }) || PosOrColour(this, line);
}

bool GameSpotLight::LoadLine(QVIniLine* line) {
    // Angles are in radians and kept as tangents, so CalcLight can compare them with sideways over
    // forward distance without any trigonometry.
    return VectorField(line, "dir", &dir) || FloatField(line, "hotspot", [&](float f) { hotspotTan = tanf(f); }) ||
           FloatField(line, "falloff", [&](float f) { falloffTan = tanf(f); }) || GameLight::LoadLine(line);
}

// The directional light keeps its range in dir.w, its hotspot in innerRadSq
// and its falloff in pos.w.
bool GameDirectionalLight::LoadLine(QVIniLine* line) {
    // The base LoadLine is not used, because its "range" would go through SetRadius and overwrite
    // the falloff in pos.w and rangeStart.
    return FloatField(line, "range", [&](float f) { dir.w = f; }) || PosOrColour(this, line) ||
           VectorField(line, "dir", &dir) || FloatField(line, "hotspot", [&](float f) { innerRadSq = f * f; }) ||
           FloatField(line, "falloff", [&](float f) { pos.w = f; }) ||
           FloatField(line, "rangeStart", [&](float f) { rangeStart = f; });
}

void GameDirectionalLight::LoadDone() {
    // The length is saved around the normalising, which is meant for x, y and z only. Capping
    // rangeStart at the length means an unset one never starts a fade.
    float length = dir.w;
    dir = QVMath_Normalize(dir);
    dir.w = length;
    if (rangeStart > length) rangeStart = length;
}

bool GameLight::CalcLight(QVVector3 p, float minimum, float* brightness, QVVector3* outDir) const {
    if (!bEnabled) return false;
    QVVector3 v = p - pos;
    float d2 = v.MagSquared();
    float r2 = pos.w * pos.w;
    if (type != GLT_Directional && d2 >= r2) return false;
    // Brightness falls from 1 at the light to 0 at the radius: with radius 4 and distance 2 it is
    // 0.0625 * (16 - 4) = 0.75.
    float b = fInvRadiusSq * (r2 - d2);
    // Written as a negated test so that a NaN brightness is refused too.
    if (!(b > minimum)) return false;
    // At the light's own position there is no direction: zero.
    *outDir = QVMath_Normalize(v);
    *brightness = b;
    return true;
}

bool GameSpotLight::CalcLight(QVVector3 p, float minimum, float* brightness, QVVector3* outDir) const {
    if (!bEnabled) return false;
    QVVector3 v = p - pos;
    float d2 = v.MagSquared();
    float r2 = pos.w * pos.w;
    if (d2 >= r2) return false;
    // Splits the offset into a, the distance along the axis, and s, the distance sideways from it,
    // which needs a dir of unit length. Points level with the light or behind it get nothing.
    float a = v.Dot(dir);
    if (a <= 0.0f) return false;
    float s = sqrtf((v - dir * a).MagSquared());
    if (s >= falloffTan * a) return false;
    float t = s / a;
    // Equal hotspot and falloff: everything inside the cone is in the hotspot.
    float cone = falloffTan > hotspotTan ? 1.0f - (t - hotspotTan) / (falloffTan - hotspotTan) : 1.0f;
    // Within the hotspot the formula goes above 1 and is capped. With tangents 0.5 and 1, t = 0.75
    // gives 0.5, while t = 0.25 gives 1.5 and becomes 1.
    if (cone > 1.0f) cone = 1.0f;
    float b = cone * fInvRadiusSq * (r2 - d2);
    if (!(b > minimum)) return false;
    *outDir = QVMath_Normalize(v);
    *brightness = b;
    return true;
}

bool GameDirectionalLight::CalcLight(QVVector3 p, float minimum, float* brightness, QVVector3* outDir) const {
    if (!bEnabled) return false;
    QVVector3 v = p - pos;
    float length = dir.w;
    float a = v.Dot(dir);
    if (a < 0.0f || a > length) return false;
    float s2 = (v - dir * a).MagSquared();
    float f2 = pos.w * pos.w;
    if (s2 >= f2) return false;
    // The fade runs on squared distances: hotspot 1, falloff 3 and s2 = 5 give 1 - 4 / 8 = 0.5.
    float over = s2 - innerRadSq;
    // Equal hotspot and falloff radii: the whole beam is the hotspot.
    float b = (over > 0.0f && f2 > innerRadSq) ? 1.0f - over / (f2 - innerRadSq) : 1.0f;
    // Fades out along the rest of the beam: length 10, rangeStart 6 and a = 8 halve the
    // brightness. The second test avoids a division by zero when the two are equal.
    if (a > rangeStart && length > rangeStart) b *= (length - a) / (length - rangeStart);
    if (!(b > minimum)) return false;
    *outDir = QVVector3(dir.x, dir.y, dir.z);
    *brightness = b;
    return true;
}

bool GameLight::CalcLightAny(const QVVector3& p, float minimum, float* brightness, QVVector3* outDir) const {
    // Without virtual methods, a call through a GameLight pointer would run the point version,
    // hence the casts. Any other type value is treated as a point light.
    switch (type) {
        case GLT_Spot:
            return static_cast<const GameSpotLight*>(this)->CalcLight(p, minimum, brightness, outDir);
        case GLT_Directional:
            return static_cast<const GameDirectionalLight*>(this)->CalcLight(p, minimum, brightness, outDir);
        default:
            return CalcLight(p, minimum, brightness, outDir);
    }
}

// The struct has no initialisers, so its fields are indeterminate until this has run.
void GameLightHint::Init() {
    for (int i = 0; i < 4; i++) {
        pLight[i] = nullptr;
        brightness[i] = 0.0f;
        chunkSlot[i] = -1;
        chunkID[i] = 0;
    }
    bShadowDirty = true;
    bResample = true;
    bTintSpec = false;
    bGenerateSpecMap = false;
    bGenerateDiffuseMap = false;
}
