/*
 * Creates particles for a particle system and gives each its starting state. Update turns a
 * per-second rate into whole particles and Burst asks for a batch at once; both go through Emit,
 * which allocates each particle and runs two replaceable functions, one for position and one for
 * motion and size. Line, box and sphere emitters keep that path and install their own functions in
 * Init. pSys must be set before emitting, and LoadDone must follow loading, because the start
 * functions read values it prepares.
 */
#include "gameplay/TZParticleEmitter.h"

#include <cmath>
#include <strings.h>

#include "gameplay/TZMath.h"
#include "gameplay/TZParticleSystem.h"
#include "gameplay/TZPath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVMath.h"
#include "qv/math/QVRand.h"

namespace {

const float kPi = 3.14159265f;

float Rand(float lo, float hi) { return QVRand_Float(&gViewSeed, lo, hi); }

// Uses only the 3x3 part, so directions are turned but not moved; callers placing a point add
// row[3] themselves.
QVVector3 RotRow(const QVVector3& v, const Matrix& m) { return m.row[0] * v.x + m.row[1] * v.y + m.row[2] * v.z; }

// The frame particles leave along for each emission axis (rows X, Y, Z).
const float kAxisFrames[6][3][3] = {
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},   // PosX
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},   // NegX
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   // PosY
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // NegY
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // PosZ
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},  // NegZ
};

// Start velocities point along -Z, so row Z of the frame decides the direction: (0, 0, -5) becomes
// (5, 0, 0) with PosX and stays as it is with PosZ. An index outside 0 to 5 uses entry 4, the
// identity.
QVVector3 ApplyAxisFrame(const QVVector3& v, int axis) {
    const float(*f)[3] = kAxisFrames[axis < 0 || axis > 5 ? 4 : axis];
    return QVVector3(v.x * f[0][0] + v.y * f[1][0] + v.z * f[2][0], v.x * f[0][1] + v.y * f[1][1] + v.z * f[2][1],
                     v.x * f[0][2] + v.y * f[1][2] + v.z * f[2][2]);
}

}  // namespace

// Derived Inits call this first and set their start functions afterwards, since it resets both
// pointers to the point versions.
void TZParticleEmitter::Init() {
    bGroundColorInitialised = false;
    mOffset = Matrix::identity;
    pSys = nullptr;
    transform = Matrix::identity;
    lastPos = QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
    velocity = QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
    bActive = true;
    bEmitFromSurface = false;
    fLocalFloorHeight = 0.0f;
    pInitParticlePosition = InitPointParticlePosition;
    pInitParticleParameters = InitPointParticleParameters;
    fInheritVelocityMultiplier = 1.0f;
    emitAxis = EA_PosZ;
    timer = 0.0f;
    minVel = maxVel = 0.0f;
    minRot = -kPi;
    maxRot = kPi;
    minRotVel = maxRotVel = 0.0f;
    minScale = maxScale = 1.0f;
    maxTextureIndex = 1;
    color = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    rate = 0.0f;
    angle = 0.0f;
    angleCos = 1.0f;
}

int TZParticleEmitter::LoadLine(QVIniLine* line) {
    if (line->IsField("emitAxis")) {
        static const char* const kNames[6] = {"PosX", "NegX", "PosY", "NegY", "PosZ", "NegZ"};
        const char* s = line->GetString(0);
        for (int i = 0; s && i < 6; i++)
            if (!strcasecmp(s, kNames[i])) emitAxis = (EmitAxis)i;
        return 0;
    }
    if (line->LoadFloat("fInheritVelocityMultiplier", &fInheritVelocityMultiplier)) return 1;
    if (line->LoadBool("emitFromSurface", &bEmitFromSurface)) return 1;
    if (line->LoadMatrix("offsetMatrix", &mOffset)) return 1;
    if (line->LoadBool("active", &bActive) || line->LoadBool("bActive", &bActive)) return 1;
    if (line->LoadFloat("rate", &rate)) return 1;
    if (line->LoadFloat("angle", &angle)) return 1;
    if (line->LoadFloat("minScale", &minScale) || line->LoadFloat("maxScale", &maxScale)) return 1;
    if (line->LoadFloat("minVel", &minVel) || line->LoadFloat("maxVel", &maxVel)) return 1;
    if (line->LoadFloat("minRot", &minRot) || line->LoadFloat("maxRot", &maxRot)) return 1;
    if (line->LoadFloat("minRotVel", &minRotVel) || line->LoadFloat("maxRotVel", &maxRotVel)) return 1;
    if (line->LoadInt("maxTextureIndex", &maxTextureIndex)) return 1;
    if (line->LoadFloat("floorHeight", &fLocalFloorHeight)) return 1;
    if (line->LoadVector4("color", &color)) return 1;
    return 0;
}

// Splits each offset row into direction and length: (0, 3, 0) becomes (0, 1, 0) with w 3. The rows
// then turn velocities without scaling them, while w sizes the emitting surface. A second run
// would measure unit rows and overwrite the lengths with 1.
void TZParticleEmitter::LoadDone() {
    for (int r = 0; r < 3; r++) {
        QVVector3 row = mOffset.row[r];
        const float length = row.Normalise();
        mOffset.row[r] = QVVector3(row.x, row.y, row.z, length);
    }
    if (minScale > maxScale) Swap<float>(minScale, maxScale);
    if (minVel > maxVel) Swap<float>(minVel, maxVel);
    if (minRot > maxRot) Swap<float>(minRot, maxRot);
    if (minRotVel > maxRotVel) Swap<float>(minRotVel, maxRotVel);
    // A choice among fewer than one sub-texture would divide by zero: it is one.
    if (maxTextureIndex < 1) maxTextureIndex = 1;
    // A sine shifted by a quarter turn is the cosine, so this is cos(angle) with angle in radians:
    // 0.5 gives about 0.878.
    angleCos = std::sin(angle + kPi * 0.5f);
}

void TZParticleEmitter::SetOrientation(const Matrix* m) {
    const QVVector3 t = transform.row[3];
    transform = *m;
    transform.SetTranslation(t.x, t.y, t.z, 1.0f);
}

void TZParticleEmitter::SetPosition(const QVVector3* p) {
    lastPos = transform.row[3];
    transform.SetTranslation(p->x, p->y, p->z, 1.0f);
    velocity = QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
}

void TZParticleEmitter::SetActive(bool on) {
    bActive = on;
    // Clears the stored frame time, which Update tests before deriving a speed from the distance
    // moved.
    if (!on) lastPos.w = 0.0f;
}

void TZParticleEmitter::Update() {
    if (!bActive || !pSys) {
        timer = 0.0f;
        return;
    }
    const QVVector3 t = transform.row[3];
    QVVector3 v(0.0f, 0.0f, 0.0f);
    if (lastPos.w > 0.0f) v = (t - lastPos) * (1.0f / lastPos.w);
    v = v * fInheritVelocityMultiplier;
    lastPos = QVVector3(t.x, t.y, t.z, gUpdateTimeDelta);
    // Blending in one eighth of the new speed evens out jerky movement: from rest, a steady 80
    // reads 10 after one frame and 18.75 after two.
    velocity = v * 0.125f + velocity * 0.875f;
    timer = rate * gUpdateTimeDelta + timer;
    const int n = (int)timer;
    Emit(n, &velocity);
    // The fraction carries over: a rate of 50 at 1/60 s adds 0.833 a frame, giving no particle at
    // first, then one with 0.667 left. Particles Emit could not allocate are subtracted too, so
    // they are not made up later.
    timer -= (float)n;
}

// Here rate is a count, cut to a whole number (2.9 emits 2). bActive is not consulted.
void TZParticleEmitter::Burst() {
    QVVector3 zero(0.0f, 0.0f, 0.0f);
    Emit((int)rate, &zero);
}

void TZParticleEmitter::Emit(int count, QVVector3* addVelocity) {
    if (!pSys) return;
    const TZParticleSystemDescriptor* d = pSys->Desc();
    const int type = d ? d->iParticleType : 0;
    for (int i = 0; i < count; i++) {
        QVParticle* p = pSys->AllocateParticle();
        if (!p) return;
        if (pInitParticlePosition) pInitParticlePosition(this, p, type);
        if (pInitParticleParameters) pInitParticleParameters(this, p, type);
        const QVVector3 add = addVelocity ? *addVelocity : QVVector3(0.0f, 0.0f, 0.0f);
        if (type == 0) {
            auto* r = static_cast<QVParticleSystem::ParticleData*>(p->pUserData);
            r->vel.x += add.x;
            r->vel.y += add.y;
            r->vel.z += add.z;
        } else if (type == 1) {
            auto* r = static_cast<TZMeshParticleData*>(p->pUserData);
            r->vel.x += add.x;
            r->vel.y += add.y;
            r->vel.z += add.z;
            const QVVector3 axis = TZRand_UnitVector();
            r->axis = QVVector4(axis.x, axis.y, axis.z, 0.0f);
            // Fixed at birth, so moving the emitter later does not shift the floor of particles
            // already out: y 12 with a local floor of -2 gives 10.
            r->floorHeight = fLocalFloorHeight + transform.row[3].y;
        }
        // The configure function resets texture index and colour, so it must run before the
        // emitter's own values are written below. Only its alpha is kept.
        if (pSys->pConfigureSystemDataFunction) pSys->pConfigureSystemDataFunction(pSys, p);
        p->textureIndex = (float)QVRand_Int(&gViewSeed, 0, maxTextureIndex);
        const QVVector4 c = QVParticle_GetColor(p);
        QVParticle_SetColor(p, color.x, color.y, color.z, c.w);
    }
}

void TZParticleEmitter::InitPointParticlePosition(TZParticleEmitter* e, QVParticle* p, int) {
    QVVector3 pos = e->transform.row[3];
    if (e->bEmitFromSurface) {
        // A full turn of a and a half turn of b cover an ellipsoid whose half-axes are the lengths
        // LoadDone stored in w. As a is uniform, points gather towards the two z ends.
        const float a = Rand(0.0f, 2.0f * kPi), b = Rand(0.0f, kPi);
        const float sx = e->mOffset.row[0].w, sy = e->mOffset.row[1].w, sz = e->mOffset.row[2].w;
        pos += QVVector3(sx * std::sin(a) * std::cos(b), sy * std::sin(a) * std::sin(b), sz * std::cos(a));
    }
    const QVVector3 off = e->mOffset.row[3];
    QVParticle_SetPos(p, QVVector3(pos.x + off.x, pos.y + off.y, pos.z + off.z));
}

// Fills the payload that matches the particle type; size goes into vel.w for type 0 and into scale
// for type 1. Emit adds the inherited velocity afterwards.
void TZParticleEmitter::InitPointParticleParameters(TZParticleEmitter* e, QVParticle* p, int type) {
    p->rotAngle = Rand(e->minRot, e->maxRot);
    QVVector4* vel;
    if (type == 0) {
        auto* r = static_cast<QVParticleSystem::ParticleData*>(p->pUserData);
        r->startAge = e->pSys->age;
        r->SetVelocityToZero();
        r->rotVel = Rand(e->minRotVel, e->maxRotVel);
        r->vel.w = Rand(e->minScale, e->maxScale);
        vel = &r->vel;
    } else if (type == 1) {
        auto* r = static_cast<TZMeshParticleData*>(p->pUserData);
        r->startAge = e->pSys->age;
        r->vel = QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
        r->rotVel = Rand(e->minRotVel, e->maxRotVel);
        r->scale = Rand(e->minScale, e->maxScale);
        vel = &r->vel;
    } else {
        return;
    }
    QVVector3 v;
    if (e->angle > 0.0f) {
        const float phi = Rand(-kPi, kPi);
        // Drawing the cosine instead of the angle spreads directions evenly over the cone's cap; a
        // uniform theta would crowd them round the axis.
        float c = Rand(e->angleCos, 1.0f);
        // acos gives NaN outside -1 to 1, so a rounding error must not get through.
        c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
        const float theta = std::acos(c);
        const float s = -Rand(e->minVel, e->maxVel);
        v = QVVector3(std::cos(phi) * std::sin(theta) * s, std::sin(phi) * std::sin(theta) * s, std::cos(theta) * s);
    } else {
        v = QVVector3(0.0f, 0.0f, -Rand(e->minVel, e->maxVel));
    }
    // Rotations do not commute: axis frame, emitter and offset must stay in this order to keep the
    // direction.
    v = ApplyAxisFrame(v, e->emitAxis);
    v = RotRow(v, e->transform);
    v = RotRow(v, e->mOffset);
    vel->x = v.x;
    vel->y = v.y;
    vel->z = v.z;
}

void TZParticleLineEmitter::Init() {
    TZParticleEmitter::Init();
    pPathSegment = nullptr;
    pInitParticlePosition = InitLineParticlePostion;
}

namespace {
float PathScale(TZPathSegment* seg) { return seg ? 0.01f * seg->GetTotalLength() : 1.0f; }
}  // namespace

// The rate is per 100 units of path: 20 on a segment 250 long is stored as 50. Without a segment
// the factor is 1.
void TZParticleLineEmitter::SetEmissionRate(float r) { rate = r * PathScale(pPathSegment); }

void TZParticleLineEmitter::SetPathSegment(TZPathSegment* seg) {
    const float l = PathScale(pPathSegment);
    // Undoes the old segment's scaling before the pointer changes: 50 on a length of 250 returns
    // to 20, which the new length then scales afresh. A zero factor skips the division.
    const float r = l != 0.0f ? rate / l : rate;
    pPathSegment = seg;
    SetEmissionRate(r);
}

void TZParticleLineEmitter::InitLineParticlePostion(TZParticleEmitter* e, QVParticle* p, int) {
    auto* line = static_cast<TZParticleLineEmitter*>(e);
    const float t = Rand(0.0f, 1.0f);
    QVVector3 pos = line->transform.row[3];
    if (line->pPathSegment) line->pPathSegment->GetPositionAlongPath(t, pos);
    QVParticle_SetPos(p, pos);
}

void TZParticleBoxEmitter::Init() {
    TZParticleEmitter::Init();
    pInitParticlePosition = InitBoxParticlePostion;
    boxV1 = boxV2 = instancePos = unused = instanceScale = QVVector3(0.0f, 0.0f, 0.0f);
}

// boxV1 is a corner and boxV2 the size, not the opposite corner: x values of -5 and 10 span -5 to
// 5. The emitter's rotation turns the box.
void TZParticleBoxEmitter::InitBoxParticlePostion(TZParticleEmitter* e, QVParticle* p, int) {
    auto* box = static_cast<TZParticleBoxEmitter*>(e);
    const float u1 = Rand(0.0f, 1.0f), u2 = Rand(0.0f, 1.0f), u3 = Rand(0.0f, 1.0f);
    const QVVector3 q = box->boxV1 + QVVector3(box->boxV2.x * u1, box->boxV2.y * u2, box->boxV2.z * u3);
    QVParticle_SetPos(p, RotRow(q, box->transform) + box->transform.row[3]);
}

void TZParticleSphereEmitter::Init() {
    TZParticleEmitter::Init();
    pInitParticlePosition = InitSphereParticlePostion;
    pInitParticleParameters = InitSphereParticleParameters;
    vMinRadius = QVVector3(0.0f, 0.0f, 0.0f);
    vMaxRadius = QVVector3(100.0f, 100.0f, 100.0f);
    bVelToCentre = false;
}

int TZParticleSphereEmitter::LoadLine(QVIniLine* line) {
    if (TZParticleEmitter::LoadLine(line)) return 1;
    if (line->LoadBool("VelToCentre", &bVelToCentre)) return 1;
    if (line->LoadVector3("MinRadius", &vMinRadius)) return 1;
    if (line->LoadVector3("MaxRadius", &vMaxRadius)) return 1;
    return 0;
}

// Empty because InitSphereParticleParameters sets the position, from the random direction that the
// velocity may share.
void TZParticleSphereEmitter::InitSphereParticlePostion(TZParticleEmitter*, QVParticle*, int) {}

// Reads the payload as ParticleData whatever the type, so it needs a system with iParticleType 0.
void TZParticleSphereEmitter::InitSphereParticleParameters(TZParticleEmitter* e, QVParticle* p, int) {
    auto* s = static_cast<TZParticleSphereEmitter*>(e);
    auto* r = static_cast<QVParticleSystem::ParticleData*>(p->pUserData);
    p->rotAngle = Rand(s->minRot, s->maxRot);
    r->startAge = s->pSys->age;
    r->SetVelocityToZero();
    r->rotVel = Rand(s->minRotVel, s->maxRotVel);
    r->vel.w = Rand(s->minScale, s->maxScale);
    QVVector3 d = TZRand_UnitVector();
    const float sq = d.x * d.x + d.y * d.y + d.z * d.z;
    d = sq < 1e-12f ? QVVector3(0.0f, 0.0f, 0.0f) : d * QVFastRsqrt(sq);
    const QVVector3 offset(d.x * s->vMaxRadius.x, d.y * s->vMaxRadius.y, d.z * s->vMaxRadius.z);
    QVParticle_SetPos(p, RotRow(offset, s->transform) + s->transform.row[3]);
    // Keeping d ties the velocity to the direction used for the offset: positive speeds lead
    // outward, negative ones inward. Otherwise a fresh direction is drawn.
    if (!s->bVelToCentre) d = TZRand_UnitVector();
    r->SetVelocity(RotRow(d * Rand(s->minVel, s->maxVel), s->transform));
}
