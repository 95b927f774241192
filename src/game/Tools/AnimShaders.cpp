// The look-at controller (see AnimShaders.h).
#include "game/Tools/AnimShaders.h"

#include <cmath>

#include "gameplay/TZMath.h"
#include "qv/math/Matrix.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

// Everything up to the end of this namespace is unit-vector help for the two look-at functions and
// for NodeLookAtIK::Update.
const float kPi = 3.14159265f;

float Dot3(const QVVector3& a, const QVVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

QVVector3 Normalised(const QVVector3& v) {
    const float s = Dot3(v, v);
    if (s <= 0.0f) return QVVector3(0.0f, 0.0f, 0.0f);
    const float r = 1.0f / std::sqrt(s);
    return QVVector3(v.x * r, v.y * r, v.z * r);
}

// v with its part along the unit direction `up` removed, normalised; false
// when too little is left.
bool Flattened(const QVVector3& v, const QVVector3& up, QVVector3* out) {
    const QVVector3 f = v - up * Dot3(v, up);
    // The limit is on the squared length, so for a unit v it rejects directions within about
    // 0.0032 radians (0.18 degrees) of `up`, where normalising would mostly magnify rounding.
    if (Dot3(f, f) < 1e-5f) return false;
    *out = Normalised(f);
    return true;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

QuatRotation GetLookAtRotationHeading(const QVVector3& a, const QVVector3& up, const QVVector3& b) {
    QVVector3 fa, fb;
    if (!Flattened(b, up, &fb) || !Flattened(a, up, &fa)) return QuatRotation::identity;
    QuatRotation q;
    QVMath_QuaternionFromVectorRotation(&q, fa, fb);
    return q;
}

// The second turn starts from where the heading left a, so it holds only the remaining tilt; when
// the heading falls back to the identity, it carries the whole turn.
QuatRotation GetLookAtRotationHeadingPitch(QVVector3& a, const QVVector3& up, const QVVector3& b) {
    QuatRotation h = GetLookAtRotationHeading(a, up, b);
    const QVVector3 turned = Normalised(ApplyQuaternion(&a, &h));
    QuatRotation p;
    QVMath_QuaternionFromVectorRotation(&p, turned, b);
    QuatRotation out;
    out.Multiply(&h, &p);
    return out;
}

void NodeLookAtIK::Init(QVModel* model, int length, QVVector3& forward, int lookAtNode, int drivenNode) {
    smoothFactor = 6.0f;
    maxYaw = kPi;
    maxPitch = kPi;
    assistThreshold = 0.0f;
    assistWeight = 0.5f;
    yaw = pitch = yawVel = pitchVel = 0.0f;
    targetYaw = targetPitch = 0.0f;
    softAngleSin = 0.0f;
    softAngleCos = -1.0f;
    hardAngleCos = -1.0f;
    bEnabled = true;
    pParent = pChild = nullptr;
    forwardAxis = Normalised(forward);
    chainLength = length;
    vTargetPos = QVVector3(0.0f, 0.0f, 0.0f);
    pModel = model;
    m_iLookAtNodeIndex = lookAtNode;
    m_iDrivenNodeIndex = drivenNode < 0 ? lookAtNode : drivenNode;
    // The resolved driven node: a controller that drives its look-at node
    // needs the custom matrices too.
    if (lookAtNode >= 0 && m_iDrivenNodeIndex >= 0) {
        if (Animation* anim = QVModel_GetAnimation(model)) {
            anim->EnableCustomMatrices(true, false);
            anim->SetCustomMatrix(m_iDrivenNodeIndex, nullptr, AMP_PostMultiply, false);
        }
    }
}

void NodeLookAtIK::SetAngleLimits(float softAngle, float hardAngle) {
    softAngleSin = std::sin(softAngle);
    softAngleCos = std::cos(softAngle);
    hardAngleCos = std::cos(hardAngle);
}

void NodeLookAtIK::Update(QVVector3* target) {
    Animation* anim = pModel ? QVModel_GetAnimation(pModel) : nullptr;
    if (!anim || m_iLookAtNodeIndex < 0) return;
    const int nodeCount = anim->GetNmbrOfNodes();
    if (m_iLookAtNodeIndex >= nodeCount || m_iDrivenNodeIndex >= nodeCount) return;
    // Runs from the top of the chain down, as each world matrix depends on the turns above it.
    // With chainLength 3 it visits grandparent, parent and driven node with weights 1/3, 2/3 and
    // 1; for turns about one axis that is roughly 1/3, 4/9 and 2/9 of the total, since each weight
    // applies to what is still left.
    for (int i = 0; i < chainLength; i++) {
        int node = m_iDrivenNodeIndex;
        for (int k = 0; k < chainLength - 1 - i && node >= 0; k++) node = anim->GetNodeParentIndex(node);
        // A chain longer than the path to the root skips the missing ancestors; a negative driven
        // node ends here too.
        if (node < 0) continue;
        // Without its own turn, but with the turns given above it this pass.
        anim->SetCustomMatrix(node, nullptr, AMP_Replace, false);
        Matrix W, Wi;
        QVModel_CalculateNodeWorldMatrix(pModel, node, &W);
        Wi.Inverse(&W);
        // Stays the identity when there is no target, which makes the mix below equal to the
        // animated rotation.
        QuatRotation q = QuatRotation::identity;
        if (target && bEnabled) {
            vTargetPos = *target;
            // Aim from the look-at node, not from the node that turns.
            Matrix lookAt;
            QVModel_CalculateNodeWorldMatrix(pModel, m_iLookAtNodeIndex, &lookAt);
            // Shifting the target by the gap between the nodes gives this node the look-at node's
            // direction. With this node at height 1, the look-at node at 3 and the target at 5,
            // the shifted target is at 3, again 2 above.
            const QVVector3 offset = lookAt.row[3] - W.row[3];
            QVVector3 t = Normalised(QVMath_ApplyMatrix(*target - offset, Wi));
            QVVector3 f = forwardAxis;
            // t is in this node's frame but forwardAxis is in the look-at node's, so the axis is
            // carried across before the two are compared.
            if (node != m_iLookAtNodeIndex) {
                QuatRotation chain;
                anim->BuildQuaternion(chain, m_iLookAtNodeIndex, node);
                f = ApplyQuaternion(&forwardAxis, &chain);
            }
            f = Normalised(f);
            const float tf = Dot3(t, f);
            // Pulls t in to the rim of the cone on the side it was on. For a 60-degree soft angle
            // (cos 0.5, sin 0.866) and a target at 90 degrees, tf is 0 and t becomes 0.5 along f
            // plus 0.866 along the sideways part.
            if (tf < softAngleCos) t = f * softAngleCos + Normalised(t - f * tf) * softAngleSin;
            if (maxPitch < kPi || maxYaw < kPi) {
                const float p = Clamp(TZMath_GetPitch(t), -maxPitch, maxPitch);
                const float y = Clamp(TZMath_GetYaw(t), -maxYaw, maxYaw);
                t = TZMath_GetDirection(y, p);
            }
            QVVector3 up(0.0f, 1.0f, 0.0f);
            if (rotationFreedom == ADLA_HeadingPitch || rotationFreedom == ADLA_Heading) {
                Matrix parent, parentInverse;
                // A root node has no parent node to read, so the model's parent matrix is used for
                // it.
                const int parentNode = anim->GetNodeParentIndex(node);
                if (parentNode >= 0) QVModel_CalculateNodeWorldMatrix(pModel, parentNode, &parent);
                else parent = *QVModel_CalculateParentMatrix(pModel, &parent);
                parentInverse.Inverse(&parent);
                up = Normalised(ApplyRotMatrix(upAxis, &parentInverse));
            }
            switch (rotationFreedom) {
            case ADLA_Free: QVMath_QuaternionFromVectorRotation(&q, f, t); break;
            case ADLA_Heading: q = GetLookAtRotationHeading(f, up, t); break;
            case ADLA_HeadingPitch: q = GetLookAtRotationHeadingPitch(f, up, t); break;
            default: break;
            }
        }
        const QVVector4& fr = anim->frames[node].rotation;
        const QuatRotation r(fr.x, fr.y, fr.z, fr.w);
        QuatRotation qt;
        // Multiply takes the rotation that applies first as its first argument: the turn, then the
        // animated rotation.
        qt.Multiply(&q, &r);
        // The top node takes 1/n of what it needs, the lowest all of the rest.
        // The mix runs along the shorter arc (the turn's quaternion may have a
        // negative w) and is normalised, so the node gets a pure rotation.
        const float w = (float)(i + 1) / (float)chainLength;
        const float s = r.Dot(qt) < 0.0f ? -w : w;
        QuatRotation mixed(r.x * (1.0f - w) + qt.x * s, r.y * (1.0f - w) + qt.y * s, r.z * (1.0f - w) + qt.z * s,
                           r.w * (1.0f - w) + qt.w * s);
        mixed.Normalise(&mixed);
        const QVVector4 o = anim->GetNodeOrigin(node);
        const QVVector3 pivot(o.x, o.y, o.z);
        // The rotation is about the origin, so the node's pivot is moved there and back; a point
        // on the pivot stays where it is.
        Matrix M = Matrix::identity;
        M.SetTranslation(-pivot);
        M.RotateQ(&M, &mixed);
        M.Translate(pivot);
        anim->SetCustomMatrix(node, &M, AMP_Replace, false);
    }
}
