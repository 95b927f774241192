#pragma once
// Two small curve classes for following a path through a handful of points:
// PZSpline, a cubic Hermite spline evaluated by a parameter 0 to 1 that gives
// every segment an equal share, and PZUniformSpline, the same curve evaluated
// by the distance travelled along its chords, with unit tangents and a
// relaxation pass. Plain structures: the owner allocates them and calls Init
// and Deinit. Build with Init, AddNode for each point in order, evaluate with
// GetMeasure (a curve is evaluated only once it has two nodes).
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

// Evaluation matrices: the position mixer yields the Hermite point, the
// velocity mixer its derivative by the segment parameter.
extern const Matrix PZSpline_PositionMixer;
extern const Matrix PZSpline_VelocityMixer;

// The game's own node records are nested: the engine's splines have
// node records of the same names and another layout.
struct PZSpline {
    struct splineData {
        QVVector3 pos;
        QVVector3 velocity;  // tangent, units per segment
    };

    splineData* list;
    int maxNodes;
    int nodeIndex;  // nodes added so far
    int bLoop;      // length-preserving tangents

    void Init(int n, bool loop);
    // Appends a node and updates the tangents of the last nodes; false, with
    // nothing changed, when the spline is full.
    bool AddNode(const QVVector3& v);
    // The point (position mixer) or derivative (velocity mixer) at t, 0 to 1
    // over the whole curve; t outside is clamped, and a curve of under two
    // nodes gives its one node (or zero).
    QVVector3 GetMeasure(float t, const Matrix* mixer) const;
    void Deinit();
};

struct PZUniformSpline {
    struct uniformSplineData {
        QVVector3 pos;
        QVVector3 velocity;  // unit tangent
        float distance;      // chord length to the next node
        float invDistance;   // 1 / distance, 1.0 for a zero length

        void SetVelocity(const QVVector3& v) {
            velocity.x = v.x;
            velocity.y = v.y;
            velocity.z = v.z;
        }
        void SetDistance(float d) {
            distance = d;
            invDistance = d != 0.0f ? 1.0f / d : 1.0f;
        }
    };

    uniformSplineData* list;
    int maxNodes;
    int nodeIndex;
    int bLoop;        // normalise tangents
    int bPreAlloc;    // the node array is someone else's
    float maxDistance;  // the polyline's length

    void Init(int n, bool loop);
    bool AddNode(const QVVector3& v);
    // The point or derivative at m, the fraction 0 to 1 of maxDistance; writes
    // the invDistance of the segment used (a derivative times it is per unit of
    // distance). A target beyond the end extrapolates the last segment.
    QVVector3 GetMeasure(float m, const Matrix* mixer, float* outInvDistance) const;
    // The node whose own segment length lies nearest m's distance; -1 when none
    // comes closer than maxDistance.
    int GetClosestNode(float m) const;
    // One relaxation pass of the tangents toward second-derivative continuity.
    void Smooth();
    void Deinit();
};
