/*
 * Turns elapsed time into a fraction of the current leg, or of the whole spline, and writes the
 * resulting place and rotation into a matrix component. Lines are read first, then Resolve swaps
 * the stored names for components, and SetupPath puts the iterator, leg length and matrix at the
 * start. Update moves nothing until bActive is set, then hands the frame to PlainStep or
 * SplineStep. Both work on the progress and legLength of the instance data, which Command also
 * changes to turn, restart or relocate the prop.
 */
#include "gameplay/TZPathFollower.h"

#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "gameplay/TZProp.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVMath.h"
#include "qv/math/QVQuaternion.h"
#include "qv/system/System.h"

namespace {

bool SameName(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

QVVector3 Pos3(const QVVector3* p) { return p ? QVVector3(p->x, p->y, p->z) : QVVector3::zero; }

// Rows 0-2 of m: yaw pi times the rotation of Euler angles r.
void SetTransformRotation(Matrix* m, const QuatRotation& q) {
    Matrix yaw, rot;
    yaw = Matrix::identity;
    yaw.SetRotationYaw(3.14159265f);
    rot = Matrix::identity;
    rot.SetRotationQ(&q);
    // The translation row is saved and put back, so setting the rotation leaves the position as it
    // was.
    const QVVector3 t = m->row[3];
    m->Multiply3x3(&yaw, &rot);
    m->row[3] = t;
}

QuatRotation EulerQuat(const TZTransformWaypoint* w) {
    QuatRotation q;
    q.ConvertEuler(QVVector3(w->rx, w->ry, w->rz), 0);
    return q;
}

TZSplinePathSegment* Spline(TZPathSegment* s) { return (TZSplinePathSegment*)s; }

}  // namespace

TZPROPERTY_DEFINE_CLASS(TZPathFollowerProperty, "TZPathFollower", nullptr);

void TZPathFollowerProperty::Init(const char* name) {
    TZProperty::Init(name);
    pMatrixName = "localtoworld";
    onLoop.Init();
}

void TZPathFollowerProperty::Deinit() { onLoop.Deinit(); }

// A key not known here goes on to onLoop, whose answer is returned. "FindPath" without a value
// counts as true.
bool TZPathFollowerProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("path"))
        pPathName = line->GetString(0);
    else if (line->IsField("pathendscript"))
        pPathEndScriptName = line->GetString(0);
    else if (line->IsField("DefaultSpeed"))
        defaultSpeed = line->GetFloat(0);
    else if (line->IsField("FindPath"))
        bFindPath = line->dataCount > 0 ? line->GetBool(0) : true;
    else
        return onLoop.LoadLine(line, "OnLoop");
    return true;
}

// Each name shares a union with the pointer that replaces it, so it must be read before that
// pointer is written. pathName is copied first because the report still needs the text after pPath
// has overwritten it.
void TZPathFollowerProperty::Resolve(TZPropertySet* set) {
    pMatrix = property_cast<TZMatrixProperty>(set->Find(pMatrixName));
    const char* pathName = pPathName;
    pPath = property_cast<TZPathProperty>(set->Find(pathName));
    if (pathName && !pPath)
        OSReport("%s: path follower \"%s\": line \"path\" names no path component \"%s\"\n", TZProperty_TypeName(),
                 pName, pathName);
    bTransformPath = pPath && pPath->IsOfType(&TZTransformPathProperty::classInfo);
    bSplinePath = bTransformPath || (pPath && pPath->IsOfType(&TZSplinePathProperty::classInfo));
    pPathEndScript = property_cast<TZScriptProperty>(set->Find(pPathEndScriptName));
    onLoop.Resolve(set);
}

// Gives the place of the name in the list, counted from 1 and ignoring case: "stop" is 2. Command
// switches on these numbers, so the order must match its cases. Unknown and null names give 0.
int TZPathFollowerProperty::ResolveCommand(const char* name) const {
    static const char* const kCommands[] = {"start", "stop", "switchDirection", "reset", "Teleport"};
    for (int i = 0; i < 5; i++)
        if (SameName(name, kCommands[i])) return i + 1;
    return 0;
}

void TZPathFollowerProperty::InitInstance() {
    TZPathFollowerData* d = Data<TZPathFollowerData>();
    d->iterator.Init();
    d->bActive = d->bFunctioning = d->bAdjustRotation = false;
    // A leg length of 0 makes Update return early, so the prop stays put until SetupPath or
    // "Teleport" supplies a length.
    d->legLength = 0.0f;
    d->progress = 0.0f;
    d->speedFactor = 1.0f;
    d->startRotation = QVVector3::zero;
    d->speed = defaultSpeed;
}

bool TZPathFollowerProperty::LoadLineInstance(QVIniLine* line) {
    TZPathFollowerData* d = Data<TZPathFollowerData>();
    // Sets both flags, so the prop can move without a start command. False is returned although
    // the value was used, so the line counts as not taken.
    if (line->IsField("bFunctioning")) {
        d->bFunctioning = d->bActive = line->GetBool(0);
        return false;
    }
    if (line->IsField("pathSpeed"))
        d->speed = line->GetFloat(0);
    else if (line->IsField("bAdjustRotation"))
        d->bAdjustRotation = line->GetBool(0);
    else if (line->IsField("bPingPong"))
        d->iterator.bPingPong = line->GetBool(0);
    else if (line->IsField("bLooping"))
        d->iterator.bLoop = line->GetBool(0);
    else
        return false;
    return true;
}

void TZPathFollowerProperty::LoadDoneInstance() { Data<TZPathFollowerData>()->startRotation = QVProp::loadInfo.rot; }

void TZPathFollowerProperty::ResolveInstance() {
    TZPathFollowerData* d = Data<TZPathFollowerData>();
    if (d->iterator.bLoop) d->iterator.bUseAllBranches = false;
    SetupPath();
}

// The w of a point is the length of the leg joining it to the point before it in path order. In
// reverse that leg's higher end is the point just left, so the previous point is read.
float TZPathFollowerProperty::PlainLeg(const TZPathFollowerData* d) {
    const QVVector3* p = d->iterator.bReverse ? d->iterator.GetPreviousPoint() : d->iterator.GetCurrentPoint();
    return p ? p->w : 0.0f;
}

void TZPathFollowerProperty::SetupPath() {
    TZPathFollowerData* d = Data<TZPathFollowerData>();
    Matrix* m = pMatrix ? pMatrix->GetMatrixRef() : nullptr;
    TZPathSegment* s = pPath ? pPath->GetSegment() : nullptr;
    d->progress = 0.0f;
    if (!m || !s || s->nPoints < 2) return;
    if (bTransformPath) {
        TZTransformPathSegment* t = (TZTransformPathSegment*)s;
        d->iterator.SetTo(s, 1);
        d->legLength = t->spline.maxDistance;
        SetTransformRotation(m, EulerQuat(t->GetWaypoint(0)));
        m->SetTranslation(Pos3(s->GetPoint(0)));
    } else if (bSplinePath) {
        TZSplinePathSegment* sp = Spline(s);
        d->iterator.SetTo(s, 1);
        d->legLength = sp->spline.maxDistance;
        if (d->bAdjustRotation) {
            float inv = 1.0f;
            const QVVector3 tangent = sp->spline.GetMeasure(0.0f, TZSpline_VelocityMixer, &inv) * inv;
            TZMath_BuildMatrixFromFwd(m, tangent, nullptr);
        } else {
            m->SetRotationPYR(d->startRotation);
        }
        m->SetTranslation(Pos3(s->GetPoint(0)));
    } else if (!bFindPath) {
        // The iterator's current point is the one being walked to, so a start at point 0 means
        // index 1. With bFindPath set, a plain path waits for "Teleport" instead.
        d->iterator.SetTo(s, 1);
        d->legLength = s->GetPoint(1)->w;
        if (d->bAdjustRotation) TZMath_BuildMatrixFromFwd(m, Normalise(Pos3(s->GetPoint(1)) - Pos3(s->GetPoint(0))), nullptr);
        m->SetTranslation(Pos3(s->GetPoint(0)));
    }
}

void TZPathFollowerProperty::EndPath(TZPathFollowerData* d) {
    d->bActive = false;
    if (pPathEndScript) pPathEndScript->Command(1);
}

void TZPathFollowerProperty::PlainStep(TZPathFollowerData* d, Matrix* m) {
    TZPathIterator& it = d->iterator;
    // With a factor of 1, speed 5 on a leg of 10 adds 0.01 for a time step of 0.02. Update has
    // already turned away a length of 0.
    d->progress += gUpdateTimeDelta * d->speed * d->speedFactor / d->legLength;
    if (d->progress >= 1.0f) {
        onLoop.Execute();
        if (!it.GetNextPoint()) {
            // Exactly on the last point.
            d->progress = 1.0f;
            const QVVector3 end = it.GetCurrentPos();
            m->SetTranslation(end);
            EndPath(d);
            return;
        }
        const QVVector3 remembered = it.GetCurrentPos();
        it.Next();
        // When a loop wraps to point 0 and the gap from the last point is wider than the join
        // distance, a second Next makes point 0 the one just left. The prop then jumps the gap
        // instead of travelling across it.
        if (it.bLoop && it.index == 0 && (it.GetCurrentPos() - remembered).MagSquared() > TZPATH_JOIN_DIST_SQ) it.Next();
        d->legLength = PlainLeg(d);
        d->progress -= 1.0f;
        if (d->legLength <= 0.0f) return;
    }
    const QVVector3 prev = Pos3(it.GetPreviousPoint());
    const QVVector3 cur = it.GetCurrentPos();
    const QVVector3 pos = prev + (cur - prev) * d->progress;
    if (d->bAdjustRotation) TZMath_BuildMatrixFromFwd(m, Normalise(cur - prev), nullptr);
    m->SetTranslation(pos);
}

void TZPathFollowerProperty::SplineStep(TZPathFollowerData* d, Matrix* m) {
    TZPathIterator& it = d->iterator;
    d->progress += gUpdateTimeDelta * d->speed * d->speedFactor / d->legLength;
    if (d->progress >= 1.0f) {
        // Progress covers the whole spline here, so 1 means its end, not the next point. Ping-pong
        // turns round and never calls EndPath; otherwise a loop starts over and a single run
        // stops.
        if (it.bPingPong) {
            it.bReverse = !it.bReverse;
            it.Next();
            d->progress -= 1.0f;
            if (it.bLoop) onLoop.Execute();
        } else if (!it.bLoop) {
            d->progress = 1.0f;
            EndPath(d);
        } else {
            it.Next();
            d->progress -= 1.0f;
            onLoop.Execute();
        }
    }
    TZSplinePathSegment* s = it.pSegment ? Spline(it.pSegment) : nullptr;
    if (!s || s->spline.nodeIndex < 2) return;
    // In reverse the curve is read from its far end: progress 0.1 after a turn gives u = 0.9.
    const float u = QVMath_Clamp(0.0f, it.bReverse ? 1.0f - d->progress : d->progress, 1.0f);
    const QVVector3 pos = s->spline.GetMeasure(u, TZSpline_PositionMixer, nullptr);
    if (d->bAdjustRotation) {
        float inv = 1.0f;
        const QVVector3 tangent = s->spline.GetMeasure(u, TZSpline_VelocityMixer, &inv) * inv;
        TZMath_BuildMatrixFromFwd(m, tangent, nullptr);
    }
    if (bTransformPath && (s->typeFlags & TZSPF_Transform)) {
        const TZTransformWaypoint* prev = (const TZTransformWaypoint*)it.GetPreviousPoint();
        const TZTransformWaypoint* cur = (const TZTransformWaypoint*)it.GetCurrentPoint();
        if (prev && cur) {
            // Projects pos on the line from a to b, giving 0 at a and 1 at b: with a at the
            // origin, b at (10, 0, 0) and pos at (4, 3, 0) it is 40 / 100 = 0.4. Values above 1
            // pass through to show that b is behind; coinciding points give 0.
            auto fraction = [&](const TZTransformWaypoint* a, const TZTransformWaypoint* b) {
                const QVVector3 pa(a->x, a->y, a->z), pb(b->x, b->y, b->z);
                const QVVector3 ab = pb - pa;
                const float len = ab.Dot(ab);
                return len > 0.0f ? Max((pos - pa).Dot(ab) / len, 0.0f) : 0.0f;
            };
            float f = fraction(prev, cur);
            // The current waypoint has been passed, so the next pair is taken with the excess as
            // its fraction: 1.2 becomes 0.2.
            if (f > 1.0f) {
                it.Next();
                const TZTransformWaypoint* p2 = (const TZTransformWaypoint*)it.GetPreviousPoint();
                const TZTransformWaypoint* c2 = (const TZTransformWaypoint*)it.GetCurrentPoint();
                if (p2 && c2) {
                    prev = p2;
                    cur = c2;
                }
                f = Min(f - 1.0f, 1.0f);
            }
            // The blend scales the movement of the next frame: waypoint speeds 1 and 3 with f =
            // 0.25 give 1.5.
            d->speedFactor = prev->speed + f * (cur->speed - prev->speed);
            const QuatRotation qa = EulerQuat(prev), qb = EulerQuat(cur);
            QuatRotation q, qn;
            q.InterpolateSlerp(&qa, &qb, f);
            qn.Normalise(&q);
            SetTransformRotation(m, qn);
        }
        if (it.IsPastPoint(pos)) it.Next();
    }
    m->SetTranslation(pos);
}

void TZPathFollowerProperty::Update() {
    TZPathFollowerData* d = Data<TZPathFollowerData>();
    if (!d->bActive) return;
    Matrix* m = pMatrix ? pMatrix->GetMatrixRef() : nullptr;
    if (!m || !d->iterator.pSegment || d->legLength <= 0.0f) return;
    if (bSplinePath)
        SplineStep(d, m);
    else
        PlainStep(d, m);
    if (TZProp* prop = TZProperty_CurrentProp()) prop->flags |= QVPF_CellDirty;
}

void TZPathFollowerProperty::Command(int command) {
    TZPathFollowerData* d = Data<TZPathFollowerData>();
    switch (command) {
        case 1:
            if (TZProp* prop = TZProperty_CurrentProp()) prop->Enable();
            d->bActive = true;
            break;
        case 2:
            d->bActive = false;
            break;
        case 3:
            // Step back to the point just left, then turn: the prop keeps its
            // place, the same fraction now measured from the other end.
            d->iterator.Previous();
            d->iterator.bReverse = !d->iterator.bReverse;
            // On a spline, 0.3 forwards becomes 0.7 in reverse, which SplineStep reads as 1 - 0.7
            // = 0.3, the same spot.
            d->progress = 1.0f - d->progress;
            break;
        case 4:
            SetupPath();
            break;
        case 5: {
            if (!bFindPath) break;
            TZProp* prop = TZProperty_CurrentProp();
            d->iterator = TZPathManager::NearestNode(0, prop ? prop->GetPos() : QVVector3::zero);
            TZPathSegment* s = d->iterator.pSegment;
            if (!s) break;
            // The segment found may be of another kind than the named path, so the flags that
            // choose the step method are worked out again, using the point size to recognise a
            // spline.
            bSplinePath = s->stride == (int)sizeof(uniformSplineData);
            bTransformPath = bSplinePath && (Spline(s)->typeFlags & TZSPF_Transform);
            // Next leaves the found node as the previous point, so progress 0 starts there.
            d->iterator.Next();
            if (bSplinePath)
                d->legLength = Spline(s)->spline.maxDistance;
            else
                d->legLength = PlainLeg(d);
            d->progress = 0.0f;
            break;
        }
        default:
            break;
    }
}
