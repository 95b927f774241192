#pragma once
// The engine's particle-system prop. Particles live in chunks of 12 taken
// from one pool made at game start-up; a system keeps a list of the chunks it
// uses (chunks with free slots first, so allocation never searches), gives
// its subclasses allocation, iteration and destruction, runs their emission
// and update once a frame and draws every live particle as a camera-facing,
// rotated quad, sorted back to front inside each chunk for alpha blending.
#include "qv/core/QVPtrList.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "qv/scene/QVProp.h"

class QVSceneManager;

#define QVPARTICLES_PER_CHUNK 12
#define QVPARTICLE_USER_DATA_SIZE 64

struct QVParticle {
    float posX, posY, posZ;  // in the system's local space
    unsigned int color;      // bytes r, g, b, a in memory order; 255 is full
    float scale;
    float textureIndex;  // animation frame
    float rotAngle;      // radians around the view axis
    void* pUserData;     // this slot's 64 bytes of user data
};

struct QVParticleChunk {
    QVParticle particles[QVPARTICLES_PER_CHUNK];
    int marker;  // -1 once taken from the pool
    unsigned char userData[QVPARTICLES_PER_CHUNK * QVPARTICLE_USER_DATA_SIZE];
    int numLiveParticles;  // the live ones are the first of `particles`
    QVParticleChunk* pPrev;
    QVParticleChunk* pNext;
};

// The pool: free chunks below the list start, used ones from it on.
extern QVPtrListDL<QVParticleChunk> gParticleChunks;
extern int gTotalNumChunks;
// Set (once) when a system asked for a chunk and the pool had none.
extern bool bAssertTriggered;

// Makes the pool for `numParticles` particles ((n + 11) / 12 chunks) from the
// current heap; 0 chunks make it the shared empty list.
void QVParticleSystem_InitModule(int numParticles);
// Frees the pool; every system must have returned its chunks.
void QVParticleSystem_DeinitModule();
// Chunks of the pool not taken by any system (a host helper for tests and tools).
int QVParticleSystem_GetNumFreeChunks();

class QVBaseParticleSystemDescriptor : public QVPropDescriptor {
public:
    BoundingVolume volume;
    int numSubTextures = 1;  // frames side by side along u, a power of two
    float uStep = 1.0f;      // 1 / numSubTextures
    bool bPremultiplyAlpha = true;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
};

class QVBaseParticleSystem : public QVProp {
public:
    QVVector4 color;
    Matrix localToWorldMatrix;
    QVVector3* pLinkedPos = nullptr;
    bool bEnabled = true;
    float halfWidth = 500.0f, halfHeight = 500.0f;
    float textureIndexOffset = 0.0f;
    bool bLive = false;
    unsigned int updateTime = 0, drawTime = 0, peakUpdateTime = 0, peakDrawTime = 0;
    QVBaseParticleSystem* pTemplate = nullptr;
    int userDataSize = -1;
    QVParticleChunk* pFirstChunk = nullptr;
    int numChunks = 0;
    int numLiveParticles = 0;
    bool bTimeOutActive = false;
    float timeOut = 0.0f;
    QVSceneManager* pSceneManager = nullptr;

    struct ParticleRec {
        QVParticleChunk* pChunk;
        QVParticle* pParticle;
    };

    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void Message(QVMessage* msg) override;

    virtual const char* GetName() = 0;
    virtual QVParticle* CreateParticle();
    virtual void EmitParticles() {}
    virtual void UpdateParticles() = 0;
    // The end of a time-out; 0 stops this frame's update. Disables the prop.
    virtual int OnTimeOut();

    void Draw(Matrix* matrix, QVVector4* colour);
    void DrawChunk(Matrix* matrix, QVVector4* colour, QVParticleChunk* chunk);

    // A fresh slot for the caller to fill, or null (not live, an instance of
    // a template, or the pool is empty).
    QVParticle* AllocateParticle();
    QVParticle* GetFirstParticle(ParticleRec* rec);
    QVParticle* GetNextParticle(ParticleRec* rec);
    // Frees the cursor's particle; the cursor is left on the particle to
    // visit next, which is returned (null at the end).
    QVParticle* DestroyParticle(ParticleRec* rec);
    void DestroyAllParticles();
    // Moves chunks with free slots that follow a full one to the front.
    void PostUpdate();

private:
    const QVBaseParticleSystemDescriptor* Desc() const {
        return static_cast<const QVBaseParticleSystemDescriptor*>(pDescriptor);
    }
    void Unlink(QVParticleChunk* chunk);
    void PushFront(QVParticleChunk* chunk);
    void PushBack(QVParticleChunk* chunk);
};
