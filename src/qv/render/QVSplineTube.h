#pragma once
// Tubes of circular section (ropes, cables) drawn along a chain of nodes
// joined by cubic Hermite segments. Each frame the owner lists the nodes and
// tangents and draws: segments outside the view are skipped, visible ones are
// halved adaptively by their distance from the camera, and each piece is one
// run of a triangle strip with colours blended between the nodes and a
// texture that repeats a fixed number of times per metre.
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVMaterial;

#define QVSPLINETUBE_MAX_POINTS 10
// Rings of one segment alive at once while it is halved: its start and the
// pending ends, enough for 18 halvings.
#define QVSPLINETUBE_MAX_RINGS 20
#define QVSPLINETUBE_SPACING_ENTRIES 128

// Builds the spacing table: a segment drawn at squared camera distance d may
// span spacing(d) of itself in one piece; 1 from `fullDetailDistance` on,
// divided by `detailPerDoubling` each time the distance halves, never below
// 1 / `maxDetail`. The game calls it once with (3000, 20, 1.5).
void QVSplineTube_InitModule(float fullDetailDistance, float maxDetail, float detailPerDoubling);

struct QVCrossSection {
    QVVector3 pos;  // the ring's centre
    QVVector3 vertices[QVSPLINETUBE_MAX_POINTS];
    float t;  // curve parameter within its segment, 0 to 1
};

class QVSplineTube {
public:
    struct Node {
        QVVector3 pos;
        QVVector3 up;  // the rings are oriented against it
        QVVector4 colour;
    };
    struct Segment {
        QVVector3 startTangent, endTangent;
        float detailDivisor;  // 1 / the segment's detail factor
        float centreRadius;   // half the distance between its nodes
        // The fraction of the segment one piece may span at a squared distance.
        float GetSpacing(float distSquared) const;
    };

    static float spacing[QVSPLINETUBE_SPACING_ENTRIES];
    static float distScale;

    QVMaterial* pMaterial = nullptr;
    QVCrossSection crossSection;
    int crossSectionPoints = 0;
    float crossSectionUs[QVSPLINETUBE_MAX_POINTS] = {};
    float textureRepeatsPerMetre = 0.0f;
    int maxSegments = 0;
    int index = 0;  // segments added since the owner last set it to 0
    float maxDrawDist = -1.0f;
    Node* nodes = nullptr;        // maxSegments + 1
    Segment* segments = nullptr;  // maxSegments

    // False (nothing kept) for fewer than 2 or more than 10 points or fewer
    // than 1 segment.
    bool Init(QVMaterial* material, int maxSegments, int points, float radius, float textureRepeatsPerMetre);
    void Deinit();
    void AddStartNode(const Node& node);
    // False (the segment is not added) once maxSegments segments are in.
    bool AddSegment(const Node& node, const QVVector3& startTangent, const QVVector3& endTangent, float detail);
    void Draw();

    // Ring `out` at a point of the curve.
    void FormCrossSection(QVCrossSection* out, const QVVector3& pos, const QVVector3& tangent, const QVVector3& up,
                          float t) const;
    // A sphere against the current view's world frustum and maxDrawDist.
    bool Visible(const QVVector3& centre, float radius) const;
    // Point and derivative of segment k's curve at t.
    QVVector3 CurvePoint(int k, float t) const;
    QVVector3 CurveTangent(int k, float t) const;

private:
    void DrawSection(const QVCrossSection& s, const QVCrossSection& e, const QVVector4& c0, const QVVector4& c1,
                     float vs, float dv) const;
};
