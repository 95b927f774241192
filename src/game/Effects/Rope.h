#pragma once
// A simulated rope between two end points drawn as a tube: a chain of point
// masses joined by length constraints, integrated with Verlet steps at a
// fixed time step (so it behaves the same at any frame rate) and drawn
// between the last two steps. Either end can be pinned to a position the
// owner supplies, or report its position back to the owner.
#include <cstdint>

#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"
#include "qv/render/QVSplineTube.h"

class Matrix;
struct QVMaterial;

// Rope::Init flags: how the ends are tied to the owner's positions.
enum : unsigned int {
    ROPE_PinSource = 0x1,    // the start point is set from the source position
    ROPE_PinTarget = 0x2,    // the far end is set from the target position
    ROPE_ReportSource = 0x4,  // (without PinSource) the source position is set from the start point
    ROPE_ReportTarget = 0x8,  // (without PinTarget) the target position is set from the far end
};

class Rope {
public:
    // Kept to a multiple of a pointer's size: the pool's pointer slots follow the records.
    struct alignas(8) Point {
        QVVector3 vPos;
        QVVector3 vOldPos;         // at the previous step
        QVVector3 vAccelleration;  // extra, for the next step only
        float invMass = 1.0f;

        void Init(const QVVector3& position, float invMass);
        // One Verlet step.
        void Update(float dt, QVVector3& acceleration);
    };
    struct Link {
        Point* pPoint1 = nullptr;  // on the start's side
        Point* pPoint2 = nullptr;
        float fMaxLengthSq = 0.0f;  // rest length squared

        void Init(Point* p1, Point* p2, float length);
        // One square-root-free relaxation toward the rest length.
        void Update();
    };

    QVSplineTube tube;
    QVVector3 vGravity;
    QVVector3 vWind;
    QVPtrListDL<Point> points;  // numLinks + 1, all in use: far end first, the start last
    QVPtrListDL<Link> links;    // numLinks, from the start: link k joins point k and point k + 1
    float fTimeStep = 0.0f;     // 0 or less: not simulated
    float fElapsedTime = 0.0f;  // not yet simulated
    int32_t iIterations = 0;    // constraint passes per step
    QVVector3* pSourcePos = nullptr;  // tied to the start point, or null; not owned
    QVVector3* pTargetPos = nullptr;  // tied to the far end, or null; not owned
    const Matrix* pOwnerMatrix = nullptr;  // kept for the owner
    int32_t iFlags = 0;
    int numLinks = 0;

    // Builds the rope hanging straight down from the source position (the
    // origin without one) in `links` links of length / links each.
    bool Init(QVVector3* source, QVVector3* target, unsigned int flags, const Matrix* owner, float length,
              int links, QVMaterial* material, float tubeRadius, int sides, int iterations, float timeStep,
              float gravity);
    // Frees its points and links.
    void Deinit();
    // Every link's rest length becomes length divided by the links.
    void SetMaxLength(float length);
    // Runs the fixed steps that fit into the time gone by (the flag is not used).
    void Update(bool followEnds);
    void Draw();
    // Moves every point by the offset, keeping the rope's motion.
    void Teleport(const QVVector3& offset);
    // Ties the ends to the owner's positions as the flags say.
    void UpdateEndPositions();

    // Point i counted from the start (0) to the far end (numLinks); null without points.
    Point* PointFromStart(int i) const { return points.list ? points.list[numLinks - i] : nullptr; }
    // Link k from the start; null without links.
    Link* LinkAt(int k) const { return links.list && k < numLinks ? links.list[k] : nullptr; }
};
