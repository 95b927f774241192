#pragma once
// A Catmull-Rom curve (tension 0.5) through a list of nodes, open or closed,
// parameterised 0..1 over its segments. Used by spline lines and the camera
// rails.
#include "qv/math/QVVector3.h"

class CardinalSpline {
public:
    QVVector3* pNodes = nullptr;
    float* fTimes = nullptr;
    int* pkn1 = nullptr;  // previous node of each node
    int* pk1 = nullptr;   // next node
    int* pk2 = nullptr;   // second-next node
    int iMaxNodes = 0;
    int iNodeCount = 0;
    float fLength = 0.0f;
    bool bStraightLines = false;
    bool bOpen = true;

    // Room for max(n, 1) nodes, all cleared; empty, open and curved.
    void Init(int n);
    void Deinit();
    // Ignored when full.
    void AddNode(const QVVector3& p);
    void Reset() { iNodeCount = 0; }
    // Neighbour indices and chord lengths, after the nodes and bOpen are set.
    void Finalize();
    QVVector3 GetPoint(float t) const;
    void GetPoint(QVVector3& out, float t) const { out = GetPoint(t); }
    // The curve of segment `seg` for T = (u^3, u^2, u) (or derivatives of it).
    void GetVal(QVVector3& out, const QVVector3& T, int seg) const;
    void FirstDerivative(QVVector3& out, float t) const;
    void SecondDerivative(QVVector3& out, float t) const;
    float DistanceSecondDerivative(float t, const QVVector3& x) const;
    // The parameter of the point nearest x (0 with fewer than two nodes).
    float GetClosestTime(const QVVector3& x) const;

private:
    int Segments() const { return bOpen ? iNodeCount - 1 : iNodeCount; }
    // Segment and fraction of t; false when t maps to no curved segment.
    void Locate(float t, int* seg, float* u) const;
    void Derivative(QVVector3& out, float t, bool second) const;
    float Wrap(float t) const;
};

CardinalSpline* CardinalSpline_Create(int maxNodes);
void CardinalSpline_Destroy(CardinalSpline* spline);
