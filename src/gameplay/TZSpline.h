#pragma once
// Cubic Hermite splines through appended points. TZSpline is parameterised by
// node index, TZUniformSpline by distance along its chords. Each append
// recomputes the last tangents, so a spline can be evaluated after any append.
// Evaluation gives a position, or its first or second derivative, depending
// on the basis matrix (mixer) passed.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

// The basis matrices: position, first and second derivative.
extern const Matrix splinePosMixer;
extern const Matrix splineVelMixer;
extern const Matrix splineAccMixer;
extern const Matrix* const TZSpline_PositionMixer;
extern const Matrix* const TZSpline_VelocityMixer;
extern const Matrix* const TZSpline_AccelerationMixer;

// One Hermite segment from p0 (tangent m0) to p1 (tangent m1) at t (not
// clamped: values outside [0, 1] extrapolate the cubic).
QVVector3 TZSpline_GetMeasure(const QVVector3& p0, const QVVector3& m0, const QVVector3& p1, const QVVector3& m1,
                              float t, const Matrix* mixer);

// Node of a TZSpline: the tangent is in chord units.
struct splineData {
    QVVector3 pos;
    QVVector3 velocity;
};

// Node of a TZUniformSpline: the tangent is a direction of length 1 or less,
// and velocity.w holds the length of the chord to the next node (1.0 for a
// lone first node).
struct uniformSplineData {
    QVVector3 pos;
    QVVector3 velocity;

    // Writes the tangent's x, y, z only, keeping the chord length.
    void SetVelocity(const QVVector3& v) {
        velocity.x = v.x;
        velocity.y = v.y;
        velocity.z = v.z;
    }
};

class TZSpline {
public:
    int maxNodes = 0;
    int nodeIndex = 0;
    float maxDistance = 0.0f;  // sum of the chord lengths
    splineData* list = nullptr;
    bool bLoop = false;  // selects the tangent rule

    // Room for count nodes from the current heap (none for count <= 0).
    void Init(int count, bool loop);
    void Deinit();
    // False when the spline is full.
    bool AddNode(const QVVector3& p);
    // Evaluates at the node parameter t in [0, 1]; the zero vector with fewer
    // than two nodes.
    QVVector3 GetMeasure(float t, const Matrix* mixer) const;
};

class TZUniformSpline {
public:
    int maxNodes = 0;
    int nodeIndex = 0;
    float maxDistance = 0.0f;  // total chord length
    uniformSplineData* list = nullptr;
    unsigned char bLoop : 1 = 0;      // tangents are normalised to unit length
    unsigned char bPreAlloc : 1 = 0;  // the node array belongs to the owner

    // Room for count nodes from the current heap (none for count <= 0).
    void Init(int count, bool loop);
    // Frees the node array unless the owner supplied it.
    void Deinit();
    // False when the spline is full.
    bool AddNode(const QVVector3& p);
    // Evaluates at the distance fraction t in [0, 1]; *invLength (may be null)
    // receives the reciprocal length of the chord used, by which derivatives
    // are turned into per-distance ones.
    QVVector3 GetMeasure(float t, const Matrix* mixer, float* invLength) const;
    // Joins the ends of a closed spline (first and last positions equal, three
    // nodes or more); false, changing nothing, otherwise.
    bool MergeEnds();
    // One pass that makes the tangents second-derivative continuous.
    void Smooth();

private:
    float ChordLength(int i) const { return list[i].velocity.w; }
};
