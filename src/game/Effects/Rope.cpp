/*
 * Simulates the rope in fixed steps and feeds the result to a spline tube. Init builds the points
 * and links that the other methods walk. Each step in Update integrates all points, relaxes the
 * links iIterations times and ties the ends to the owner's positions again; the time left over
 * stays in fElapsedTime, which Draw uses to blend vOldPos and vPos. A point's velocity exists only
 * as the gap between those two positions.
 */
#include "game/Effects/Rope.h"

#include "qv/core/FrameGlobals.h"
#include "qv/math/QVVector4.h"

// ---- points and links --------------------------------------------------------

void Rope::Point::Init(const QVVector3& position, float mass) {
    vPos = vOldPos = position;
    vAccelleration = QVVector3(0.0f, 0.0f, 0.0f);
    invMass = mass;
}

void Rope::Point::Update(float dt, QVVector3& acceleration) {
    const QVVector3 a = (vAccelleration + acceleration) * (invMass * dt * dt);
    const QVVector3 old = vPos;
    vPos += (vPos - vOldPos) + a;
    vOldPos = old;
    vAccelleration = QVVector3(0.0f, 0.0f, 0.0f);
}

void Rope::Link::Init(Point* p1, Point* p2, float length) {
    pPoint1 = p1;
    pPoint2 = p2;
    fMaxLengthSq = length * length;
}

void Rope::Link::Update() {
    const QVVector3 d = pPoint2->vPos - pPoint1->vPos;
    const float q = d.Dot(d);
    // Besides saving work, this keeps 0 / 0 out of the division below when two points coincide in
    // a link of zero rest length.
    if (q == fMaxLengthSq) return;
    const float w1 = pPoint1->invMass, w2 = pPoint2->invMass;
    if (w1 + w2 <= 0.0f) return;  // both ends fixed: nothing can move
    // The shares add up to 2. With equal masses and a link at 1.1 times its rest length, s is 1 /
    // 2.21 - 0.5 = -0.0475, so each end moves 0.0475 d inward and the link ends at about 0.9955
    // times its rest length.
    const float k1 = 2.0f * w1 / (w1 + w2), k2 = 2.0f * w2 / (w1 + w2);
    // Negative when stretched, positive when compressed; converges over the
    // passes without a square root.
    const float s = fMaxLengthSq / (q + fMaxLengthSq) - 0.5f;
    pPoint1->vPos -= d * (s * k1);
    pPoint2->vPos += d * (s * k2);
}

// ---- rope --------------------------------------------------------------------

bool Rope::Init(QVVector3* source, QVVector3* target, unsigned int flags, const Matrix* owner, float length,
                int numberOfLinks, QVMaterial* material, float tubeRadius, int sides, int iterations, float timeStep,
                float gravity) {
    vGravity = QVVector3(0.0f, -gravity, 0.0f);
    vWind = QVVector3(0.0f, 0.0f, 0.0f);
    fTimeStep = timeStep;
    fElapsedTime = 0.0f;
    iIterations = iterations;
    pSourcePos = source;
    pTargetPos = target;
    pOwnerMatrix = owner;
    iFlags = (int32_t)flags;
    numLinks = numberOfLinks > 0 ? numberOfLinks : 0;

    // A rope of no links is a single point at the source.
    const float linkLength = numLinks > 0 ? length / (float)numLinks : 0.0f;
    const QVVector3 start = source ? *source : QVVector3(0.0f, 0.0f, 0.0f);

    points.InitPool(numLinks + 1);
    // Every point is taken at once, because PointFromStart counts on a list with all numLinks + 1
    // points in use.
    while (points.Take()) {
    }
    for (int i = 0; i <= numLinks; i++)
        PointFromStart(i)->Init(start + QVVector3(0.0f, -linkLength * (float)i, 0.0f), 1.0f);

    links.InitPool(numLinks);
    while (links.Take()) {
    }
    for (int k = 0; k < numLinks; k++) LinkAt(k)->Init(PointFromStart(k), PointFromStart(k + 1), linkLength);

    tube.Init(material, numLinks, sides + 1, tubeRadius, 1.0f);
    return true;
}

void Rope::Deinit() {
    points.DeinitPool();
    links.DeinitPool();
    numLinks = 0;
    tube.Deinit();
}

void Rope::SetMaxLength(float length) {
    if (numLinks <= 0 || !links.list) return;
    const float l = length / (float)numLinks;
    for (Link** it = links.Begin(); *it; it++) (*it)->fMaxLengthSq = l * l;
}

// A pinned end keeps its inverse mass, so a step moves it like any other point; running this
// before the first step and after each one puts it back. Pinning an end overrules reporting it.
void Rope::UpdateEndPositions() {
    if (!points.list || (!pSourcePos && !pTargetPos)) return;
    Point* far = PointFromStart(numLinks);
    if (iFlags & ROPE_PinTarget) {
        if (pTargetPos) far->vPos = *pTargetPos;
    } else if (iFlags & ROPE_ReportTarget) {
        if (pTargetPos) *pTargetPos = far->vPos;
    }
    Point* start = PointFromStart(0);
    if (iFlags & ROPE_PinSource) {
        if (pSourcePos) start->vPos = *pSourcePos;
    } else if (iFlags & ROPE_ReportSource) {
        if (pSourcePos) *pSourcePos = start->vPos;
    }
}

void Rope::Update(bool) {
    // A time step of zero would never use up fElapsedTime, and the loop below would not end.
    if (fTimeStep <= 0.0f || !points.list) return;
    fElapsedTime += gUpdateTimeDelta;
    QVVector3 acceleration = vWind + vGravity;
    UpdateEndPositions();
    // No cap on the steps of one frame: a long frame catches up in full.
    while (fElapsedTime >= fTimeStep) {
        for (Point** it = points.Begin(); *it; it++) (*it)->Update(fTimeStep, acceleration);
        fElapsedTime -= fTimeStep;
        for (int pass = 0; pass < iIterations; pass++)
            for (Link** it = links.Begin(); *it; it++) (*it)->Update();
        UpdateEndPositions();
    }
}

void Rope::Draw() {
    if (numLinks <= 0 || !links.list || !tube.nodes) return;
    // How far the frame lies past the last step: draw between the two steps.
    const float f = fTimeStep > 0.0f ? fElapsedTime / fTimeStep : 0.0f;
    // With a step of 0.02 and 0.05 accumulated, two steps run, 0.01 is left over and f is 0.5.
    auto at = [f](const Point* p) { return p->vOldPos + (p->vPos - p->vOldPos) * f; };

    tube.index = 0;
    QVVector3 normal = (PointFromStart(0)->vPos - PointFromStart(1)->vPos).Cross(QVVector3(1.0f, 0.0f, 0.0f));
    normal.Normalize();
    const QVVector4 white(1.0f, 1.0f, 1.0f, 1.0f);

    QVSplineTube::Node node;
    node.pos = at(PointFromStart(0));
    node.up = normal;
    node.colour = white;
    tube.AddStartNode(node);
    // Relies on the links running from the start to the far end, as each one adds only its second
    // point.
    for (Link** it = links.Begin(); *it; it++) {
        const Link* l = *it;
        const QVVector3 tangent = l->pPoint2->vPos - l->pPoint1->vPos;
        node.pos = at(l->pPoint2);
        tube.AddSegment(node, tangent, tangent, 1.0f);
    }
    tube.Draw();
}

// Shifting vPos alone would read as extra velocity in the next step. The owner's positions are not
// shifted, so a pinned end goes back to its own at the next Update.
void Rope::Teleport(const QVVector3& offset) {
    if (fTimeStep <= 0.0f || !points.list) return;
    for (Point** it = points.Begin(); *it; it++) {
        (*it)->vPos += offset;
        (*it)->vOldPos += offset;
    }
}
