#pragma once
// Weapon trails: the fading ribbons swept by blades and flying objects, and
// the pool of them held by the game systems. Each frame a trail's owner adds
// a node of two points (a sword's hilt side and tip); the trail draws a
// smooth strip through its live nodes, opaque at the newest node and clear at
// the oldest. A flat trail draws the strip once in its colour; a blade trail
// twice, a coloured glow and a white core, from the two halves of its texture.
#include "game/Effects/TrailHandle.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVPtrList.h"
#include "qv/core/TZCircularQueue.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class CardinalSpline;
struct QVMaterial;

// How a trail's ribbon is drawn.
enum TrailDrawType : int {
    TDT_Flat = 0,
    TDT_Blade = 1,
};

struct WeaponTrailNode {
    QVVector3 vTop;     // w kept
    QVVector3 vBottom;  // w kept
    float fAge = 0.0f;  // life left; a node at 0 or below ends the visible trail
};

#define WEAPONTRAIL_NODES 200
#define WEAPONTRAIL_POOL 10

class WeaponTrail {
public:
    TZCircularQueue<WeaponTrailNode> trailNodes;  // the first node is the newest
    QVVector4 vColor;
    QVMaterial* pDrawMaterial = nullptr;
    float fFadeTimer = 0.0f;    // seconds of fade left
    float fMaxFadeTime = 0.0f;  // seconds the fade lasts
    float fSmoothMultiplier = 0.0f;
    float fLife = 0.0f;
    float fAlphaScale = 1.0f;  // multiplies every vertex alpha
    TrailDrawType drawType = TDT_Flat;
    unsigned char bFading : 1 = 0;
    unsigned char bActive : 1 = 0;
    unsigned char bUsed : 1 = 0;    // lent out by the pool
    unsigned short generation = 0;  // bumped each time the pool takes it back

    // The node ring and the defaults; then an empty white flat trail.
    void Init();
    void Deinit();
    // Starts an empty trail drawn with the material, kind and colour.
    void Reset(QVMaterial* material, int drawType, const QVVector4& colour);
    // Lays a node between the two points, living `age` (a third of a second per unit).
    void AddNode(const QVVector3& top, const QVVector3& bottom, float age);
    // Lets the trail fade out over t seconds; the pool then takes it back.
    void SetFadeout(float t);
    // Ages the nodes; false once a fade-out has run its course.
    bool Update();
    // Draws the strip through the live nodes with the two shared splines
    // (index 0 for the top points, 1 for the bottom points).
    void Draw(CardinalSpline** splines);
    void DrawFlat(int segments, float step, CardinalSpline** splines);
    void DrawBlade(int segments, float step, CardinalSpline** splines);

private:
    // Alpha factor of a fading trail (1 otherwise).
    float Fade() const;
};

typedef TrailHandle<WeaponTrail> WeaponTrailHandle;

class WeaponTrailPool : public Singleton<WeaponTrailPool> {
public:
    QVPtrListDL<WeaponTrail> trailPool;
    CardinalSpline* ppDrawSplines[2] = {};  // shared by every trail's draw
    WeaponTrail* pTrails = nullptr;         // the pool's records, in block order

    WeaponTrailPool() { pInstance = this; }
    void Init();
    void Deinit();
    // Ages every trail in use; a trail that has faded out goes back to the pool.
    void Update();
    // Draws every trail in use.
    void Draw();

    // A free trail of the pool, reset to an empty white flat trail, or null
    // when all are in use (or there is no pool).
    static WeaponTrail* AllocTrail();
    // Takes the trail back at once (a trail not in use: nothing).
    static void FreeTrail(WeaponTrail* trail);

    // The same through handles, for owners that keep a trail across frames:
    // a stale handle (its trail already taken back) names no trail.
    static WeaponTrailHandle AllocTrailHandle();
    static WeaponTrail* GetTrail(WeaponTrailHandle handle);
    static void FreeTrail(WeaponTrailHandle handle);

private:
    void Release(WeaponTrail** slot);
};
