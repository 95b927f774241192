#pragma once
// Shaped trails: tubes that follow a moving object, and their manager held by
// the game systems. While active, a trail records the object's position each
// update (a given point, the model's origin or one of its reference points)
// into a ring of 20 points that each live a fixed time, and draws a tube of
// circular cross-section through the recorded points, newest to oldest.
#include "game/Effects/TrailHandle.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVMaterial;
struct QVModel;

#define SHAPEDTRAIL_POINTS 20
#define SHAPEDTRAIL_POOL 10

struct ShapedTrailPoint {
    QVVector3 vPos;
    float fLifeTimer = 0.0f;  // seconds the point has lived
    bool bActive = false;
};

class ShapedTrailFX {
public:
    QVVector4 m_vColor;
    const QVVector3* m_pPosition = nullptr;  // followed when set; otherwise the model
    QVModel* m_pModel = nullptr;
    QVMaterial* m_pDrawMat = nullptr;
    ShapedTrailPoint* m_pTrailPoints = nullptr;  // SHAPEDTRAIL_POINTS
    int m_iNextPoint = 0;                        // ring slot of the next point to record
    int m_iRefPtIndex = -1;                      // reference point followed; -1 the model's origin
    int m_iNumOffs = 0;                          // points round the tube's cross-section
    float m_fRadius = 25.0f;
    float m_fScale = 1.0f;
    float m_fMaxPointLife = 0.2f;  // seconds
    bool m_bActive = false;        // records new points
    bool m_bEnabled = false;       // has live points (drawn)
    bool m_bAutoUpdate = true;     // the manager's update records
    bool bUsed = false;            // lent out by the manager
    unsigned short generation = 0;  // bumped each time the manager takes it back

    void Init();
    void Deinit();
    // Model (or null), material, reference point, `numOffsets` + 1 points
    // round the tube, colour, scale, whether the manager updates it, and the
    // life of a recorded point.
    void Setup(QVModel* model, QVMaterial* material, int refPoint, int numOffsets, const QVVector4& colour,
               float scale, bool autoUpdate, float maxPointLife);
    // No recorded points.
    void Reset();
    void Update();
    // Records or stops recording the followed point.
    void SetActive(bool on) { m_bActive = on; }
    // Lets the trail update and draw (until its last point dies).
    void Enable() { m_bEnabled = true; }
    // The point the tube follows (read each update); null follows the model.
    void SetFollowPos(const QVVector3* pos) { m_pPosition = pos; }
    // Ages the points and, while active, records the followed point.
    void UpdateTrail();
    void Draw();
};

typedef TrailHandle<ShapedTrailFX> ShapedTrailHandle;

class ShapedTrailFXManager : public Singleton<ShapedTrailFXManager> {
public:
    QVPtrListDL<ShapedTrailFX> m_trailList;
    ShapedTrailFX* pTrails = nullptr;  // the records, in block order

    ShapedTrailFXManager() { pInstance = this; }
    void Init();
    void Deinit();
    // Updates every trail in use (those that update themselves).
    void Update();
    void Draw();
    // A free trail, reset and set up with the arguments (see ShapedTrailFX::
    // Setup), or null when none is free. Recording is left off until its
    // owner switches it on.
    ShapedTrailFX* AllocTrail(QVModel* model, QVMaterial* material, int refPoint, int numOffsets,
                              const QVVector4& colour, float scale, bool autoUpdate, float maxPointLife);
    // Gives a trail back; null or a trail not in use: nothing.
    void FreeTrail(ShapedTrailFX* trail);

    // The same through handles, for owners that keep a trail across frames:
    // a stale handle (its trail already given back) names no trail.
    ShapedTrailHandle AllocTrailHandle(QVModel* model, QVMaterial* material, int refPoint, int numOffsets,
                                       const QVVector4& colour, float scale, bool autoUpdate, float maxPointLife);
    ShapedTrailFX* GetTrail(ShapedTrailHandle handle);
    void FreeTrail(ShapedTrailHandle handle);
};
