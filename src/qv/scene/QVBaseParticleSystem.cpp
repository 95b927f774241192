/*
 * Runs particle systems on one shared pool of fixed-size chunks. Each frame Update emits, updates
 * and then reorders the system's chunk list, and Draw builds quads from what is live at that
 * moment. AllocateParticle fills the first chunk and DestroyParticle closes the gap it makes, so a
 * chunk's live particles stay packed at its start and a chunk that runs empty leaves the list at
 * once. The pool has to exist before particles can be allocated, and chunks must come back before
 * it is freed. A system with pTemplate set allocates nothing and draws its template's particles
 * instead.
 */
#include "qv/scene/QVBaseParticleSystem.h"

#include <cmath>
#include <cstring>

#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVTrig.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVMessage.h"

QVPtrListDL<QVParticleChunk> gParticleChunks;
int gTotalNumChunks = 0;
bool bAssertTriggered = false;

namespace {

// Where each used chunk's slot is in the pool's list, so that a chunk is
// given back without a search.
struct ParticlePoolState {
    QVParticleChunk* base = nullptr;      // the first chunk of the pool block
    QVParticleChunk*** slotOf = nullptr;  // by chunk index
} sPool;

// p × m for a point (row vectors, translation in the fourth row).
QVVector3 TransformPoint(const Matrix& m, float x, float y, float z) {
    return m.row[0] * x + m.row[1] * y + m.row[2] * z + m.row[3];
}

// Gives null without a pool or with one of 0 chunks, as slotOf is null then. After Take the list
// start is the slot of the chunk just handed out, so it has to be recorded before the next Take
// moves it on.
QVParticleChunk* TakeFromPool() {
    if (!gParticleChunks.list || !sPool.slotOf) return nullptr;
    QVParticleChunk* c = gParticleChunks.Take();
    if (c) sPool.slotOf[c - sPool.base] = gParticleChunks.list;
    return c;
}

// The chunk must already be unlinked from its system, because its own links are wiped here and its
// neighbours would go on pointing at it.
void ReturnToPool(QVParticleChunk* chunk) {
    chunk->numLiveParticles = 0;
    chunk->pPrev = chunk->pNext = nullptr;
    QVParticleChunk** slot = sPool.slotOf[chunk - sPool.base];
    gParticleChunks.Destroy(slot);  // the first used chunk moves into the slot
    // The chunk that moved has a stale entry in slotOf. If slots 5, 6 and 7 hold X, Y and Z,
    // returning Z puts X into slot 7, and the entry of X must change from 5 to 7.
    sPool.slotOf[*slot - sPool.base] = slot;
}

}  // namespace

void QVParticleSystem_InitModule(int numParticles) {
    // Rounds up: 25 particles need (25 + 11) / 12 = 3 chunks, 24 need 2.
    gTotalNumChunks = numParticles > 0 ? (numParticles + QVPARTICLES_PER_CHUNK - 1) / QVPARTICLES_PER_CHUNK : 0;
    gParticleChunks.InitPool(gTotalNumChunks);
    sPool = ParticlePoolState();
    if (gTotalNumChunks > 0) {
        // All free: the slots below the list start hold the chunks in order.
        sPool.base = gParticleChunks.list[-gTotalNumChunks];
        sPool.slotOf = (QVParticleChunk***)QV_ALLOC(sizeof(QVParticleChunk**) * gTotalNumChunks);
    }
    bAssertTriggered = false;
}

// A system that still holds chunks now could not return them later, since ReturnToPool looks up
// their slots in slotOf.
void QVParticleSystem_DeinitModule() {
    if (sPool.slotOf) QVPtrList_FreeBlock(sPool.slotOf);
    sPool = ParticlePoolState();
    gParticleChunks.DeinitPool();
    gTotalNumChunks = 0;
}

int QVParticleSystem_GetNumFreeChunks() {
    if (!gParticleChunks.list) return 0;
    int n = 0;
    // Walks down from the slot below the first used one to the null entry that ends the free part.
    for (QVParticleChunk** s = gParticleChunks.list - 1; *s; s--) n++;
    return n;
}

// ---------------------------------------------------------------------------
// Descriptor

void QVBaseParticleSystemDescriptor::Init() {
    QVPropDescriptor::Init();
    volume.v1.Set(-100000.0f, -100000.0f, -100000.0f);
    volume.v2.Set(-100000.0f, -100000.0f, -100000.0f);
    // Points into this object, so a bytewise copy of the descriptor would still refer to the
    // volume of the original.
    pVolume = &volume;
    numSubTextures = 1;
    uStep = 1.0f;
    bPremultiplyAlpha = true;
    updatePriority = -10000;
}

int QVBaseParticleSystemDescriptor::LoadLine(QVIniLine* line) {
    // The base class sees the line first, so a field it takes does not reach the test below. 1
    // means the line was used, 0 that nobody here knew it.
    if (QVPropDescriptor::LoadLine(line)) return 1;
    if (line->IsField("premultiplyAlpha")) {
        bPremultiplyAlpha = line->GetBool(0);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The system

void QVBaseParticleSystem::Init() {
    QVProp::Init();
    color = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    localToWorldMatrix = Matrix::identity;
    pLocalToWorld = &localToWorldMatrix;
    pModel = nullptr;
    pLinkedPos = nullptr;
    bEnabled = true;
    halfWidth = halfHeight = 500.0f;
    textureIndexOffset = 0.0f;
    bLive = false;
    updateTime = drawTime = peakUpdateTime = peakDrawTime = 0;
    pTemplate = nullptr;
    userDataSize = -1;
    pFirstChunk = nullptr;
    numChunks = numLiveParticles = 0;
    bTimeOutActive = false;
    timeOut = 0.0f;
    pSceneManager = nullptr;
}

void QVBaseParticleSystem::LoadDone() {
    QVProp::LoadDone();
    // Without this flag AllocateParticle returns null until QVMSG_JoinedUpdate sets bLive.
    if (flags & 0x2) bLive = true;
}

void QVBaseParticleSystem::Deinit() {
    DestroyAllParticles();
    QVProp::Deinit();
}

void QVBaseParticleSystem::Message(QVMessage* msg) {
    if (msg && msg->eType == QVMSG_JoinedUpdate) {
        bLive = true;
    } else if (msg && msg->eType == QVMSG_LeftUpdate) {
        // Leaving the update returns the chunks to the pool for other systems, so a system that
        // joins again starts empty.
        bLive = false;
        DestroyAllParticles();
    }
    QVProp::Message(msg);
}

int QVBaseParticleSystem::OnTimeOut() {
    Disable();
    return 1;
}

// A reused slot still holds the values of an earlier particle, so the fields are set one by one.
// pUserData must be left alone, as it refers to the slot's data area, whose bytes are not cleared.
QVParticle* QVBaseParticleSystem::CreateParticle() {
    QVParticle* p = AllocateParticle();
    if (!p) return nullptr;
    if (pLinkedPos) {
        p->posX = pLinkedPos->x;
        p->posY = pLinkedPos->y;
        p->posZ = pLinkedPos->z;
    } else {
        p->posX = p->posY = p->posZ = 0.0f;
    }
    p->scale = 1.0f;
    p->color = 0xFFFFFFFFu;
    p->textureIndex = 0.0f;
    p->rotAngle = 0.0f;
    return p;
}

// ---- the chunk list ----

void QVBaseParticleSystem::Unlink(QVParticleChunk* c) {
    if (c->pPrev)
        c->pPrev->pNext = c->pNext;
    else
        pFirstChunk = c->pNext;
    if (c->pNext) c->pNext->pPrev = c->pPrev;
    c->pPrev = c->pNext = nullptr;
}

void QVBaseParticleSystem::PushFront(QVParticleChunk* c) {
    c->pPrev = nullptr;
    c->pNext = pFirstChunk;
    if (pFirstChunk) pFirstChunk->pPrev = c;
    pFirstChunk = c;
}

void QVBaseParticleSystem::PushBack(QVParticleChunk* c) {
    QVParticleChunk* last = pFirstChunk;
    while (last && last->pNext) last = last->pNext;
    c->pNext = nullptr;
    c->pPrev = last;
    if (last)
        last->pNext = c;
    else
        pFirstChunk = c;
}

QVParticle* QVBaseParticleSystem::AllocateParticle() {
    if (!bLive || pTemplate) return nullptr;
    // Looking at the first chunk is enough while chunks with room come before full ones. If
    // DestroyParticle has just opened a slot in a later chunk, a new chunk may be taken here until
    // PostUpdate restores that order.
    if (!pFirstChunk || pFirstChunk->numLiveParticles >= QVPARTICLES_PER_CHUNK) {
        QVParticleChunk* c = TakeFromPool();
        if (!c) {
            bAssertTriggered = true;
            return nullptr;
        }
        c->numLiveParticles = 0;
        c->pPrev = c->pNext = nullptr;
        c->marker = -1;
        // Destroying and sorting shuffle these pointers among the particles of a chunk, so they
        // are rebuilt whenever it leaves the pool. Particle 3 gets bytes 192 to 255.
        for (int i = 0; i < QVPARTICLES_PER_CHUNK; i++)
            c->particles[i].pUserData = &c->userData[i * QVPARTICLE_USER_DATA_SIZE];
        PushFront(c);
        numChunks++;
    }
    QVParticleChunk* c = pFirstChunk;
    QVParticle* p = &c->particles[c->numLiveParticles++];
    // A chunk that has just filled up goes to the back so that the next call finds room in front.
    // If it is the sole chunk it stays, and the next call pushes a new one before it.
    if (c->numLiveParticles == QVPARTICLES_PER_CHUNK && c->pNext) {
        Unlink(c);
        PushBack(c);
    }
    numLiveParticles++;
    if (pLinkedPos) {
        p->posX = pLinkedPos->x;
        p->posY = pLinkedPos->y;
        p->posZ = pLinkedPos->z;
    }
    return p;
}

QVParticle* QVBaseParticleSystem::GetFirstParticle(ParticleRec* rec) {
    rec->pChunk = pFirstChunk;
    rec->pParticle = pFirstChunk && pFirstChunk->numLiveParticles > 0 ? &pFirstChunk->particles[0] : nullptr;
    if (!rec->pParticle) rec->pChunk = nullptr;
    return rec->pParticle;
}

QVParticle* QVBaseParticleSystem::GetNextParticle(ParticleRec* rec) {
    QVParticleChunk* c = rec->pChunk;
    if (!c || !rec->pParticle) return rec->pParticle = nullptr;
    const int i = (int)(rec->pParticle - c->particles) + 1;
    if (i < c->numLiveParticles) return rec->pParticle = &c->particles[i];
    // No check for live particles is needed in the next chunk, since a listed chunk holds at least
    // one.
    rec->pChunk = c->pNext;
    rec->pParticle = rec->pChunk ? &rec->pChunk->particles[0] : nullptr;
    return rec->pParticle;
}

// A loop that destroys must go on with the returned particle; calling GetNextParticle as well
// would skip one.
QVParticle* QVBaseParticleSystem::DestroyParticle(ParticleRec* rec) {
    QVParticleChunk* c = rec->pChunk;
    if (!c || !rec->pParticle) return nullptr;
    const int i = (int)(rec->pParticle - c->particles);
    const int k = c->numLiveParticles - 1;
    if (k == 0) {
        // Read before Unlink, which clears the link.
        QVParticleChunk* next = c->pNext;
        Unlink(c);
        ReturnToPool(c);
        numChunks--;
        rec->pChunk = next;
        rec->pParticle = next ? &next->particles[0] : nullptr;
    } else if (i == k) {
        c->numLiveParticles--;
        rec->pChunk = c->pNext;
        rec->pParticle = c->pNext ? &c->pNext->particles[0] : nullptr;
    } else {
        // With 5 live and index 1 destroyed, particle 4 moves into slot 1 and the cursor stays
        // there, as that particle is still to be visited. The two slots swap pUserData, so the
        // moved particle keeps its data and no two slots share an area.
        void* hole = c->particles[i].pUserData;
        c->particles[i] = c->particles[k];
        c->particles[k].pUserData = hole;
        c->numLiveParticles--;
        rec->pParticle = &c->particles[i];
    }
    numLiveParticles--;
    return rec->pParticle;
}

void QVBaseParticleSystem::DestroyAllParticles() {
    while (pFirstChunk) {
        QVParticleChunk* c = pFirstChunk;
        Unlink(c);
        ReturnToPool(c);
    }
    numChunks = 0;
    numLiveParticles = 0;
}

void QVBaseParticleSystem::PostUpdate() {
    bool passedFull = false;
    for (QVParticleChunk* c = pFirstChunk; c;) {
        // PushFront rewrites pNext, so the successor is read first. Chunks with 5, 12 and 7 live
        // particles end up as 7, 5, 12.
        QVParticleChunk* next = c->pNext;
        if (c->numLiveParticles >= QVPARTICLES_PER_CHUNK) {
            passedFull = true;
        } else if (passedFull) {
            Unlink(c);
            PushFront(c);
        }
        c = next;
    }
}

void QVBaseParticleSystem::Update() {
    if (pTemplate) return;
    if (bTimeOutActive) {
        // The test comes before the subtraction: 1.0 with a step of 0.5 goes to 0.5, then 0, and
        // fires on the third update. The time-out is cleared before OnTimeOut, so an override can
        // start a new one. It runs down even when the system is not live.
        if (timeOut <= 0.0f) {
            bTimeOutActive = false;
            timeOut = 0.0f;
            if (OnTimeOut() == 0) return;
        } else {
            timeOut -= gUpdateTimeDelta;
        }
    }
    if (!bLive) return;
    const OSTick start = OSGetTick();
    EmitParticles();
    UpdateParticles();
    // Comes last because UpdateParticles may have opened slots in full chunks.
    PostUpdate();
    updateTime = (unsigned int)(OSGetTick() - start);
    if (updateTime > peakUpdateTime) peakUpdateTime = updateTime;
}

// ---- drawing ----

void QVBaseParticleSystem::Draw() {
    QVVector4 c = color;
    c.w *= alpha;
    if (pDescriptor && !pDescriptor->pModel && pDescriptor->pMaterial && pDescriptor->pMaterial->pParams) {
        const float* m = pDescriptor->pMaterial->pParams->color;
        c = QVVector4(c.x * m[0], c.y * m[1], c.z * m[2], c.w * m[3]);
    }
    if (pTemplate)
        pTemplate->Draw(&localToWorldMatrix, &c);
    else
        Draw(&localToWorldMatrix, &c);
}

void QVBaseParticleSystem::Draw(Matrix* matrix, QVVector4* colour) {
    if (!bLive || numLiveParticles <= 0 || !matrix || !colour) return;
    QVMaterial* material = pDescriptor ? pDescriptor->pMaterial : nullptr;
    QVMaterial_SetMaterial(material ? material : gpQVWhiteMaterial);
    const bool sort = material && material->pParams && material->pParams->blendMode == 3;
    const QVVector3 eye = QVView_GetCameraMatrix()->row[3];
    QVPrimitive(0xe, 0x10);
    for (QVParticleChunk* c = pFirstChunk; c; c = c->pNext) {
        if (sort) {
            // Back to front: insertion sort by decreasing squared distance.
            float dist[QVPARTICLES_PER_CHUNK];
            for (int i = 0; i < c->numLiveParticles; i++) {
                const QVParticle& p = c->particles[i];
                dist[i] = (TransformPoint(*matrix, p.posX, p.posY, p.posZ) - eye).MagSquared();
            }
            // Sorts the chunk's own array, so a particle pointer kept across a draw may refer to
            // another particle afterwards; user data moves along with its particle. Squared
            // distances 4, 9, 1 become 9, 4, 1. Chunks are not sorted against each other.
            for (int i = 1; i < c->numLiveParticles; i++) {
                const QVParticle p = c->particles[i];
                const float d = dist[i];
                int j = i - 1;
                for (; j >= 0 && dist[j] < d; j--) {
                    c->particles[j + 1] = c->particles[j];
                    dist[j + 1] = dist[j];
                }
                c->particles[j + 1] = p;
                dist[j + 1] = d;
            }
        }
        DrawChunk(matrix, colour, c);
    }
    QVEndPrimitive();
}

void QVBaseParticleSystem::DrawChunk(Matrix* matrix, QVVector4* colour, QVParticleChunk* chunk) {
    const Matrix* cam = QVView_GetCameraMatrix();
    const QVVector3 R = cam->row[0], U = cam->row[1];
    const QVBaseParticleSystemDescriptor* d = Desc();
    const int subTextures = d && d->numSubTextures > 0 ? d->numSubTextures : 1;
    const float uStep = d ? d->uStep : 1.0f;
    const bool premultiply = d ? d->bPremultiplyAlpha : true;
    QVBegin(4 * chunk->numLiveParticles);
    for (int n = 0; n < chunk->numLiveParticles; n++) {
        const QVParticle& p = chunk->particles[n];
        // The mask wraps the frame number and needs a power of two. With 4 frames, an offset of 0
        // and index 5.7, the frame is 5 & 3 = 1, so u runs from 0.25 to 0.5 for a uStep of 0.25.
        const int f = (int)(textureIndexOffset + p.textureIndex) & (subTextures - 1);
        float s, co;
        QVSinCos(p.rotAngle, &s, &co);
        // Turns the camera's right and up axes by the particle's angle: at a quarter turn right
        // becomes U and up becomes -R.
        const QVVector3 right = (R * co + U * s) * halfWidth;
        const QVVector3 up = (U * co - R * s) * halfHeight;
        const QVVector3 A = (up - right) * p.scale;
        const QVVector3 B = (up + right) * p.scale;
        unsigned char b[4];
        // Copying bytes keeps the r, g, b, a order the same whatever the byte order of the
        // machine.
        memcpy(b, &p.color, 4);
        QVVector4 c(b[0] / 255.0f * colour->x, b[1] / 255.0f * colour->y, b[2] / 255.0f * colour->z,
                    b[3] / 255.0f * colour->w);
        // Colour is scaled by the alpha first, then the alpha is replaced by 2a², capped at 1:
        // 0.25 becomes 0.125, 0.5 stays 0.5 and 0.8 becomes 1.
        if (premultiply) {
            c.x *= c.w;
            c.y *= c.w;
            c.z *= c.w;
            c.w = fminf(2.0f * c.w * c.w, 1.0f);
        }
        QVSetColorV(c);
        const QVVector3 P = TransformPoint(*matrix, p.posX, p.posY, p.posZ);
        const float u0 = (float)f * uStep, u1 = (float)(f + 1) * uStep;
        // Goes round the quad from A over B to their opposites, four vertices a particle, which
        // matches the count given to QVBegin.
        QVSetTexCoord1F(u0, 0.0f);
        QVSetPositionV(P + A);
        QVSetTexCoord1F(u1, 0.0f);
        QVSetPositionV(P + B);
        QVSetTexCoord1F(u1, 1.0f);
        QVSetPositionV(P - A);
        QVSetTexCoord1F(u0, 1.0f);
        QVSetPositionV(P - B);
    }
    QVEnd();
}
