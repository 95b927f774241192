#pragma once
// Scorch trails: burnt tracks left on the ground by a sweeping beam or a
// rolling body, and the pool of them held by the game systems. The owner
// adds nodes (ground point, normal, width, life) as it moves; the trail draws
// one stretched box per pair of consecutive nodes, lying along the ground
// between them and fading out as the nodes age.
#include "game/Effects/TrailHandle.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVPtrList.h"
#include "qv/core/TZCircularQueue.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

struct QVMaterial;
struct QVModel;

#define SCORCHTRAIL_NODES 200
#define SCORCHTRAIL_POOL 10
#define SCORCHTRAIL_SEGMENTS 200

struct ScorchTrailNode {
    QVVector3 vPos;     // ground point, w kept
    QVVector3 vNormal;  // ground normal, w kept
    float fWidth = 0.0f;
    float fAge = 0.0f;     // seconds of life left
    float fMaxAge = 0.0f;  // the life it was given
};

class ScorchTrail {
public:
    TZCircularQueue<ScorchTrailNode> trailNodes;  // the first node is the newest
    float fFadeTimer = 0.0f;  // seconds an emptied trail fades before it ends
    float fMaxFadeTime = 0.0f;
    float fSmoothMultiplier = 0.0f;
    float fLife = 0.0f;
    float fAlphaScale = 1.0f;
    unsigned char bFading : 1 = 0;
    unsigned char bActive : 1 = 0;  // cleared once the trail has faded out
    unsigned char bUsed : 1 = 0;    // lent out by the pool
    unsigned short generation = 0;  // bumped each time the pool takes it back

    void Init();
    void Deinit();
    // No nodes, no fade time, active.
    void Reset();
    // A mark at the position, facing along the normal, `width` across,
    // gone after `maxAge` seconds. A trail that had faded out is active again.
    void AddNode(const QVVector3& pos, const QVVector3& normal, float width, float maxAge);
    // Ages the nodes and drops the newest once its life is over (one a frame);
    // an emptied trail fades, and false is returned once the fade is over.
    bool Update();
    // Places and draws a box for each live pair of nodes.
    void Draw();
};

// Where one drawn box lies; kept in the pool until the frame is rendered.
struct ScorchTrailSegment {
    Matrix mLTW;
    Matrix mInvLTW;  // not set
};

typedef TrailHandle<ScorchTrail> ScorchTrailHandle;

class ScorchTrailPool : public Singleton<ScorchTrailPool> {
public:
    int iSegmentCount = 0;                    // boxes placed this frame
    ScorchTrailSegment* pSegments = nullptr;  // SCORCHTRAIL_SEGMENTS records
    QVModel* pBoxModel = nullptr;             // "FX_ScorchTrail"
    QVMaterial* pDrawMaterial = nullptr;
    QVPtrListDL<ScorchTrail> trailPool;
    ScorchTrail* pTrails = nullptr;  // the pool's records, in block order

    ScorchTrailPool() { pInstance = this; }
    void Init();
    void Deinit();
    // Ages every trail in use. A trail that has faded out stays lent to its
    // owner, inactive, until the owner gives it back: it is never taken back
    // under an owner that still holds it.
    void Update();
    // Places the frame's boxes afresh and draws every trail in use.
    void Draw();
    // The box placement for the next drawn box, or null when the frame has
    // placed all it may.
    ScorchTrailSegment* NextSegment();

    // A free trail, reset, or null when every trail is lent out.
    static ScorchTrail* AllocTrail();
    // Gives the trail back (null, or a trail not lent: nothing).
    static void FreeTrail(ScorchTrail* trail);

    // The same through handles, for owners that keep a trail across frames:
    // a stale handle (its trail already given back) names no trail.
    static ScorchTrailHandle AllocTrailHandle();
    static ScorchTrail* GetTrail(ScorchTrailHandle handle);
    static void FreeTrail(ScorchTrailHandle handle);
};
