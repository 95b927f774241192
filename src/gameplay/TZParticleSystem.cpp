/*
 * Holds particle settings and runs the particles built from them: ageing, movement, fading and,
 * for meshes and streaks, drawing. Descriptors get defaults in Init, take ini lines in LoadLine,
 * and derive the damping factor and envelope deltas in LoadDone. A system casts pDescriptor to the
 * descriptor type it expects, so the two must be paired correctly. MoveParticles is the shared
 * frame step and hands each surviving particle to a callback for envelope or texture work; mesh
 * particles have a loop of their own because their payload differs. Lifetimes compare the system's
 * age with the startAge recorded at emission.
 */
#include "gameplay/TZParticleSystem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

// ---- particle accessors --------------------------------------------------------

namespace {

unsigned char Saturate(float v) {
    const float x = v * 255.0f;
    // Written as a negated test so that NaN also ends up as 0, along with zero and negative
    // values. In between, the fraction is cut off: 0.5 gives 127.5 and is stored as 127.
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return (unsigned char)x;
}

}  // namespace

void QVParticle_SetPos(QVParticle* p, const QVVector3& v) {
    p->posX = v.x;
    p->posY = v.y;
    p->posZ = v.z;
}

QVVector3 QVParticle_GetPos(const QVParticle* p) { return QVVector3(p->posX, p->posY, p->posZ); }

// The bytes lie in memory as red, green, blue, alpha on any byte order, which is why
// QVParticle_SetAlpha can write byte 3 alone.
void QVParticle_SetColor(QVParticle* p, float r, float g, float b, float a) {
    const unsigned char c[4] = {Saturate(r), Saturate(g), Saturate(b), Saturate(a)};
    memcpy(&p->color, c, 4);
}

void QVParticle_SetAlpha(QVParticle* p, float a) { reinterpret_cast<unsigned char*>(&p->color)[3] = Saturate(a); }

QVVector4 QVParticle_GetColor(const QVParticle* p) {
    unsigned char c[4];
    memcpy(c, &p->color, 4);
    return QVVector4(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
}

// ---- descriptors -------------------------------------------------------------------

TZParticleEnvelope gDefaultEnvelope[2] = {{0.0f, 1.0f, 1.0f, 0, 0}, {1.0f, 1.0f, 1.0f, 0, 0}};

void TZParticleSystemDescriptor::Init() {
    QVBaseParticleSystemDescriptor::Init();
    textureAnimSpeed = 0.0f;
    halfWidth = halfHeight = 10.0f;
    drift = accel = QVVector3(0.0f, 0.0f, 0.0f);
    damping = 1.0f;
    damp = 1.0f;
    maxParticleAge = 1.0f;
    iParticleType = 0;
}

int TZParticleSystemDescriptor::LoadLine(QVIniLine* line) {
    if (QVBaseParticleSystemDescriptor::LoadLine(line)) return 1;
    if (line->LoadInt("numSubTextures", &numSubTextures)) return 1;
    if (line->LoadFloat("textureAnimSpeed", &textureAnimSpeed)) return 1;
    if (line->LoadFloat("halfWidth", &halfWidth)) return 1;
    if (line->LoadFloat("halfHeight", &halfHeight)) return 1;
    if (line->LoadVector3("accel", &accel)) return 1;
    if (line->LoadVector3("drift", &drift)) return 1;
    if (line->LoadFloat("damping", &damping)) return 1;
    if (line->LoadFloat("lifetime", &maxParticleAge)) return 1;
    return 0;
}

void TZParticleSystemDescriptor::LoadDone() {
    QVPropDescriptor::LoadDone();
    // A strip of sub-textures is a power of two wide; anything else is one frame.
    if (numSubTextures < 1) numSubTextures = 1;
    uStep = 1.0f / (float)numSubTextures;
    // damping is the share of speed kept after one second, and damp the share kept per frame: 0.5
    // at 1/60 s gives about 0.9885, and sixty such frames multiply back to 0.5. The fallback of
    // 1/60 serves loading before a frame time exists.
    damp = std::pow(damping, gUpdateTimeDelta > 0.0f ? gUpdateTimeDelta : 1.0f / 60.0f);
}

// Run this before the systems move, so that damp fits the current frame time and the slowdown per
// second stays the same at any frame rate.
void TZParticleSystemDescriptor::Update() { damp = std::pow(damping, gUpdateTimeDelta); }

void TZEnvParticleSystemDescriptor::Init() {
    TZParticleSystemDescriptor::Init();
    numEnvelopeNodes = 2;
    pEnvelope = gDefaultEnvelope;
    bOwnsEnvelopeMem = false;
    CalculateEnvelope();
}

// An Envelope line gives the key count, and the lines below it give one column each (Time, Alpha,
// Scale). A refused count still returns 1, as the line was recognised, and leaves the present
// envelope in place.
int TZEnvParticleSystemDescriptor::LoadLine(QVIniLine* line) {
    if (!line->IsField("Envelope")) return TZParticleSystemDescriptor::LoadLine(line);
    const int n = line->GetInt(0);
    if (n < 1 || n > 256) {
        OSReport("Particles: \"%s\": an envelope of %d keys is refused (1 to 256); the default is kept\n",
                 pName ? pName : "", n);
        return 1;
    }
    // A repeated Envelope line replaces the earlier array. The shared default is not owned, so it
    // is not freed here.
    if (bOwnsEnvelopeMem) QVH_FREE(pEnvelope, __FILE__, __LINE__);
    pEnvelope = (TZParticleEnvelope*)QV_ALLOC(sizeof(TZParticleEnvelope) * n);
    memset(pEnvelope, 0, sizeof(TZParticleEnvelope) * n);  // keys no value reaches start at zero
    numEnvelopeNodes = n;
    bOwnsEnvelopeMem = true;
    QVIni* ini = line->GetIni();
    // Reading stops at the next section name or the end of the lines; lines with other names are
    // passed over.
    for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub && !sub->GetSectionName();
         sub = ini->GetNextLine(sub)) {
        float TZParticleEnvelope::*field = sub->IsField("Time")    ? &TZParticleEnvelope::age
                                           : sub->IsField("Alpha") ? &TZParticleEnvelope::alpha
                                           : sub->IsField("Scale") ? &TZParticleEnvelope::scale
                                                                   : nullptr;
        if (!field) continue;
        // Bounded by both counts: surplus values are ignored, and a short line leaves the
        // remaining keys at the zero set above.
        for (int i = 0; i < n && i < sub->dataCount; i++) pEnvelope[i].*field = sub->GetFloat(i);
    }
    TZParticleSystemDescriptor::LoadLine(line);
    return 1;
}

// The deltas need neighbouring keys, so they are worked out only once the whole envelope has been
// read.
void TZEnvParticleSystemDescriptor::LoadDone() {
    TZParticleSystemDescriptor::LoadDone();
    CalculateEnvelope();
}

void TZEnvParticleSystemDescriptor::CalculateEnvelope() {
    if (pEnvelope == gDefaultEnvelope) return;  // shared and constant
    for (int i = 0; i < numEnvelopeNodes; i++) {
        TZParticleEnvelope& k = pEnvelope[i];
        if (i + 1 < numEnvelopeNodes) {
            k.SetDeltaAlpha(pEnvelope[i + 1].alpha - k.alpha);
            k.SetDeltaScale(pEnvelope[i + 1].scale - k.scale);
        } else {
            // The last key has no successor to move towards, so its deltas are zero.
            k.ideltaAlpha = k.ideltaScale = 0;
        }
    }
}

void TZEnvParticleSystemDescriptor::Deinit() {
    QVPropDescriptor::Deinit();
    // Clearing the pointer and the ownership flag afterwards means a second Deinit frees nothing,
    // and ApplyEnvelope leaves particles alone when it finds no keys.
    if (bOwnsEnvelopeMem) QVH_FREE(pEnvelope, __FILE__, __LINE__);
    numEnvelopeNodes = 0;
    pEnvelope = nullptr;
    bOwnsEnvelopeMem = false;
}

void TZMeshParticleSystemDescriptor::Init() {
    TZParticleSystemDescriptor::Init();
    // Must come after the base Init, which sets 0. Emitters read this number to decide that the
    // payload is TZMeshParticleData.
    iParticleType = 1;
    bounceDamp = 1.0f;
    bCollide = false;
}

int TZMeshParticleSystemDescriptor::LoadLine(QVIniLine* line) {
    if (TZParticleSystemDescriptor::LoadLine(line)) return 1;
    if (line->LoadFloat("BounceDamp", &bounceDamp)) return 1;
    if (line->LoadBool("Collide", &bCollide)) return 1;
    return 0;
}

void TZMeshParticleSystemDescriptor::LoadDone() {
    TZParticleSystemDescriptor::LoadDone();
    if (pModel) QVModel_BlobPreprocess(pModel);
}

void TZMeshParticleSystemDescriptor::Deinit() { QVPropDescriptor::Deinit(); }

// ---- systems ---------------------------------------------------------------------

void TZParticleSystem::Init() {
    QVBaseParticleSystem::Init();
    age = 0.0f;
    // The sizes are copied, so the descriptor must be attached before Init, and later changes to
    // it do not reach this system.
    if (const TZParticleSystemDescriptor* d = Desc()) {
        halfWidth = d->halfWidth;
        halfHeight = d->halfHeight;
    }
    pConfigureSystemDataFunction = TZConfigureSystemData;
    pNextManaged = nullptr;
}

const char* TZParticleSystem::GetName() { return pDescriptor ? pDescriptor->pName : nullptr; }

// Gives a new particle neutral values. The emitter calls this through the function pointer and
// then overwrites texture index, red, green and blue, so scale and alpha are what remain.
void TZParticleSystem::TZConfigureSystemData(TZParticleSystem*, QVParticle* p) {
    p->scale = 1.0f;
    p->textureIndex = 0.0f;
    QVParticle_SetColor(p, 1.0f, 1.0f, 1.0f, 1.0f);
}

// Shared frame step: advances the system's clock, removes expired particles, moves the rest and
// then calls after with the particle's age in seconds. Drift shifts the position directly and does
// not enter the velocity, whereas the acceleration step is handed to UpdateVelocity. The payload
// must be ParticleData.
template <class After>
void TZParticleSystem::MoveParticles(After after) {
    const TZParticleSystemDescriptor* d = Desc();
    if (!d) return;
    const float dt = gUpdateTimeDelta;
    age += dt;
    const QVVector3 driftStep = d->drift * dt, accelStep = d->accel * dt;
    const float factor = d->damp;
    ParticleRec rec;
    for (QVParticle* p = GetFirstParticle(&rec); p;) {
        auto* r = static_cast<QVParticleSystem::ParticleData*>(p->pUserData);
        const float life = age - r->startAge;
        // The test is strict, so a particle exactly at its lifetime lives one more frame and the
        // envelope can reach its end.
        if (life > d->maxParticleAge) {
            // DestroyParticle already yields the next particle to visit; stepping on as well would
            // skip one.
            p = DestroyParticle(&rec);
            continue;
        }
        // Uses the velocity from before this frame's update, so a change of speed shows in the
        // position one frame later.
        p->posX += driftStep.x + r->vel.x * dt;
        p->posY += driftStep.y + r->vel.y * dt;
        p->posZ += driftStep.z + r->vel.z * dt;
        r->UpdateVelocity(accelStep, factor);
        p->rotAngle += r->rotVel * dt;
        after(p, r, life);
        p = GetNextParticle(&rec);
    }
}

void TZParticleSystem::UpdateParticles() {
    MoveParticles([](QVParticle*, QVParticleSystem::ParticleData*, float) {});
}

void TZEnvParticleSystem::Init() {
    TZParticleSystem::Init();
    // Replaces the plain version the base Init has just installed; the order cannot be swapped.
    pConfigureSystemDataFunction = TZEnvConfigureSystemData;
}

const char* TZEnvParticleSystem::GetName() { return "TZEnvParticles"; }

// Starts the particle at the first key, so it has the right alpha even before its first update.
// The emitter's random size joins in when ApplyEnvelope runs.
void TZEnvParticleSystem::TZEnvConfigureSystemData(TZParticleSystem* s, QVParticle* p) {
    const auto* d = static_cast<const TZEnvParticleSystemDescriptor*>(s->pDescriptor);
    const TZParticleEnvelope& k = d && d->pEnvelope ? d->pEnvelope[0] : gDefaultEnvelope[0];
    p->textureIndex = 0.0f;
    p->scale = k.scale;
    QVParticle_SetColor(p, 1.0f, 1.0f, 1.0f, k.alpha);
}

void TZEnvParticleSystem::ApplyEnvelope(QVParticle* p, float life) {
    const auto* d = static_cast<const TZEnvParticleSystemDescriptor*>(pDescriptor);
    const auto* r = static_cast<const QVParticleSystem::ParticleData*>(p->pUserData);
    const TZParticleEnvelope* key = d->pEnvelope;
    const int n = d->numEnvelopeNodes;
    if (!key || n < 1) return;
    if (n == 1) {
        QVParticle_SetAlpha(p, key[0].alpha);
        p->scale = key[0].scale * r->vel.w;
        return;
    }
    // Key times are fractions of the lifetime. With keys at 0, 0.25 and 1, a lifetime of 2 and an
    // age of 1, t is 0.5, the search stops at k = 2, and f is 0.25 / 0.75, or one third.
    const float t = d->maxParticleAge > 0.0f ? life / d->maxParticleAge : 1.0f;
    // The search stops at the last key, whatever its time, so that no data can read past the keys.
    int k = 1;
    while (k < n - 1 && t > key[k].age) k++;
    const int j = k - 1;
    const float span = key[k].age - key[j].age;
    // Two keys at the same time would divide by zero; f = 0 then takes the earlier one.
    const float f = span != 0.0f ? (t - key[j].age) / span : 0.0f;
    // Deltas are whole numbers in units of 1/4096: from an alpha of 1, a delta of -3072 at f = 0.5
    // gives 1 - 0.375 = 0.625.
    QVParticle_SetAlpha(p, key[j].alpha + f * key[j].ideltaAlpha / 4096.0f);
    p->scale = (key[j].scale + f * key[j].ideltaScale / 4096.0f) * r->vel.w;
}

void TZEnvParticleSystem::UpdateParticles() {
    MoveParticles([this](QVParticle* p, QVParticleSystem::ParticleData*, float life) { ApplyEnvelope(p, life); });
}

void TZEnvAnimParticleSystem::UpdateParticles() {
    const TZParticleSystemDescriptor* d = Desc();
    const float speed = d ? d->textureAnimSpeed : 0.0f;
    const float frames = d ? (float)d->numSubTextures : 1.0f;
    const float dt = gUpdateTimeDelta;
    MoveParticles([&](QVParticle* p, QVParticleSystem::ParticleData*, float life) {
        // Wraps the running frame number: with 4 frames, 3.9 plus a step of 0.2 gives 0.1. The
        // emitter's random start index keeps particles from animating in step.
        p->textureIndex = std::fmod(p->textureIndex + dt * speed, frames);
        ApplyEnvelope(p, life);
    });
}

void TZMeshParticleSystem::Init() { TZParticleSystem::Init(); }

void TZMeshParticleSystem::Deinit() { QVBaseParticleSystem::Deinit(); }

// Follows the same steps as MoveParticles on the mesh payload and adds fading and the floor
// bounce. A change to movement or expiry usually has to be made in both loops.
void TZMeshParticleSystem::UpdateParticles() {
    const auto* d = static_cast<const TZMeshParticleSystemDescriptor*>(pDescriptor);
    if (!d) return;
    const float dt = gUpdateTimeDelta;
    age += dt;
    const QVVector3 driftStep = d->drift * dt, accelStep = d->accel * dt;
    const float factor = d->damp;
    ParticleRec rec;
    for (QVParticle* p = GetFirstParticle(&rec); p;) {
        auto* r = static_cast<TZMeshParticleData*>(p->pUserData);
        const float life = age - r->startAge;
        if (life > d->maxParticleAge) {
            p = DestroyParticle(&rec);
            continue;
        }
        p->posX += driftStep.x + r->vel.x * dt;
        p->posY += driftStep.y + r->vel.y * dt;
        p->posZ += driftStep.z + r->vel.z * dt;
        r->vel.x = r->vel.x * factor + accelStep.x;
        r->vel.y = r->vel.y * factor + accelStep.y;
        r->vel.z = r->vel.z * factor + accelStep.z;
        // Alpha stays at 1 for the first nine tenths of the lifetime and then falls to 0: at 1.9
        // of 2 seconds it is 10 * 0.05 = 0.5.
        float a = d->maxParticleAge > 0.0f ? 10.0f * (1.0f - life / d->maxParticleAge) : 0.0f;
        a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
        QVParticle_SetAlpha(p, a);
        // The floor is a level plane at the height stored on emission, so only y is tested.
        if (d->bCollide && p->posY <= r->floorHeight) {
            p->posY = r->floorHeight;
            // Taking the absolute value sends the particle upwards even if it was already rising;
            // a plain sign change would push that one back down. With a bounceDamp of 0.5, a fall
            // of -8 leaves at 4.
            r->vel.y = std::fabs(r->vel.y);
            r->vel.x *= d->bounceDamp;
            r->vel.y *= d->bounceDamp;
            r->vel.z *= d->bounceDamp;
            // The spin reverses as it loses strength, and the angle does not advance in the frame
            // of the bounce.
            r->rotVel *= -d->bounceDamp;
        } else {
            // A particle not bouncing gets the acceleration a second time this frame.
            r->vel.x += accelStep.x;
            r->vel.y += accelStep.y;
            r->vel.z += accelStep.z;
            p->rotAngle += r->rotVel * dt;
        }
        p = GetNextParticle(&rec);
    }
}

void TZMeshParticleSystem::Draw() {
    QVModel* model = pDescriptor ? pDescriptor->pModel : nullptr;
    const int n = numLiveParticles;
    if (!model || n <= 0) return;
    // This one test decides both where the temporary array comes from and how it is released at
    // the end, so heap must not change in between.
    QVHeap* heap = QVHeap::Current();
    const int bytes = (int)sizeof(QVModel_Blob) * n;
    QVModel_Blob* blobs = heap ? (QVModel_Blob*)QVHeap::Main()->TAlloc(bytes, __FILE__, __LINE__, true)
                               : (QVModel_Blob*)malloc(bytes);
    if (!blobs) return;
    ParticleRec rec;
    int i = 0;
    // The i < n limit keeps writes inside the array, and i, the number actually filled, is what
    // gets drawn.
    for (QVParticle* p = GetFirstParticle(&rec); p && i < n; p = GetNextParticle(&rec), i++) {
        const auto* r = static_cast<const TZMeshParticleData*>(p->pUserData);
        QVModel_Blob& b = blobs[i];
        b.subObject = 0;
        b.colour = QVParticle_GetColor(p);
        Matrix m = Matrix::identity;
        m.SetRotateAroundAxis(QVVector3(r->axis.x, r->axis.y, r->axis.z), p->rotAngle);
        m.Scale3x3(&m, r->scale);
        m.SetTranslation(QVVector3(p->posX, p->posY, p->posZ));
        b.matrix = m;
    }
    QVModel_BlobBegin(model);
    QVModel_BlobDraw(model, i, blobs);
    if (heap)
        QVHeap::Main()->TFree(blobs, __FILE__, __LINE__);
    else
        free(blobs);
}

// ---- streaks ----------------------------------------------------------------------------

void SVRTrailParticleSystemDescriptor::Init() {
    TZEnvParticleSystemDescriptor::Init();
    fLengthMultiplier = 1.0f;
}

int SVRTrailParticleSystemDescriptor::LoadLine(QVIniLine* line) {
    if (TZEnvParticleSystemDescriptor::LoadLine(line)) return 1;
    return line->LoadFloat("lengthMultiplier", &fLengthMultiplier) ? 1 : 0;
}

// Draws each particle as one triangle: a base across its position, turned to the camera, and a tip
// trailing against the velocity.
void SVRTrailParticleSystem::Draw() {
    if (!bLive || numLiveParticles <= 0) return;
    const auto* d = static_cast<const SVRTrailParticleSystemDescriptor*>(pDescriptor);
    const Matrix* cam = QVView_GetCameraMatrix();
    const QVVector3 v = cam ? cam->row[2] : QVVector3(0.0f, 0.0f, 1.0f);
    QVMaterial_SetMaterial(d && d->pMaterial ? d->pMaterial : gpQVWhiteMaterial);
    QVPrimitive(11, 0xA2);
    // The system's own matrix: world particles keep it at the identity while
    // pLocalToWorld follows the prop that emits them.
    QVSetMatrix(localToWorldMatrix);
    // Three vertices are announced per live particle, so the loop must submit exactly three for
    // each and may not skip any.
    QVBegin(3 * numLiveParticles);
    // The tail covers a thirtieth of a second of travel, times the multiplier: at speed 60 and
    // multiplier 1 it is 2 units long.
    const float length = (d ? d->fLengthMultiplier : 1.0f) / 30.0f;
    ParticleRec rec;
    for (QVParticle* p = GetFirstParticle(&rec); p; p = GetNextParticle(&rec)) {
        const auto* r = static_cast<const QVParticleSystem::ParticleData*>(p->pUserData);
        const QVVector4 c = QVParticle_GetColor(p);
        const float a = c.w * alpha;
        // Colour is multiplied by alpha beforehand: with particle and system alpha both 0.5, a is
        // 0.25 and a red of 0.8 is sent as 0.2.
        QVSetColorV(QVVector4(c.x * a, c.y * a, c.z * a, a));
        QVVector3 b = -r->GetVelocity();
        QVVector3 s = b.Cross(v);
        const float sq = s.MagSquared();
        // A particle at rest or moving straight along the view axis has no sideways direction. The
        // zero vector avoids a division by zero and gives the triangle no width.
        s = sq < 1e-12f ? QVVector3(0.0f, 0.0f, 0.0f) : s * (1.0f / std::sqrt(sq));
        s = s * (halfWidth * p->scale);
        b = b * length;
        const QVVector3 pos = QVParticle_GetPos(p);
        QVSetTexCoord1F(0.0f, 0.5f);
        QVSetPositionV(pos + s);
        QVSetTexCoord1F(1.0f, 0.5f);
        QVSetPositionV(pos - s);
        QVSetTexCoord1F(0.5f, 1.0f);
        QVSetPositionV(pos + b);
    }
    QVEnd();
    QVEndPrimitive();
    // A halfHeight of zero or less leaves only the streaks; otherwise the base class draws its
    // particles over them.
    if (halfHeight > 0.0f) QVBaseParticleSystem::Draw(&localToWorldMatrix, &color);
}
