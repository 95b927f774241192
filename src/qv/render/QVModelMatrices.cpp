// Matrices of a model's nodes, reference points, sub-objects and attachment.
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

namespace {

// Results of the parent-matrix functions live here until the next call.
Matrix sAttachmentMatrix;

Animation* AnimOf(const QVModel* m) { return QVModel_GetAnimation(m); }

// The node's matrix with the parent matrix applied to the roots.
Matrix NodeMatrix(const QVModel* model, int node, const Matrix* parent) {
    Matrix out;
    short n = (short)node;
    // Asks for a single node through a one-entry index list and gets the result by value, so it
    // does not depend on the animation's shared matrices.
    AnimOf(model)->CalculateMatrices(&out, 1, &n, parent);
    return out;
}

QVVector3 Transform(const QVVector3& p, const Matrix& m) {
    // Points are row vectors: the first three rows are weighted by x, y and z, and row 3 is the
    // translation.
    return m.row[0] * p.x + m.row[1] * p.y + m.row[2] * p.z + m.row[3];
}

void SetXYZ(QVVector3* out, const QVVector3& v) {
    out->x = v.x;
    out->y = v.y;
    out->z = v.z;
}

}  // namespace

// The attachment type decides what pTarget points at: a bare matrix for type 0, a model for 1 to
// 4. Types 2 to 4 pass through QVModel_CalculateParentMatrix for the target, so a chain of
// attached models resolves by recursion; type 1 takes the target's world matrix alone.
void QVAttachment_CalculateMatrix(const QVAttachment* att, Matrix* out, const Matrix* local) {
    const QVModel* target = (const QVModel*)att->pTarget;
    switch (att->Type()) {
    case 0: *out = *(const Matrix*)att->pTarget; break;
    case 1: *out = *QVModel_GetWorldMatrix(target); break;
    case 2: QVModel_CalculateSubObjectLocalToWorldMatrix(target, SOT_Mesh, att->Index(), out); break;
    case 3: QVModel_GetRefPointMatrix(target, att->Index(), out, true); break;
    case 4: QVModel_CalculateNodeWorldMatrix(target, att->Index(), out); break;
    default: return;
    }
    if (local && local != &Matrix::identity) {
        Matrix r;
        // The local matrix applies before the attachment's. The product goes through r because out
        // is also an input.
        r.Multiply(local, out);
        *out = r;
    }
}

// Returns either the model's own world matrix or scratch, so callers must use the returned
// pointer; without an attachment scratch is never written.
const Matrix* QVModel_CalculateParentMatrix(const QVModel* model, Matrix* scratch) {
    const Matrix* W = QVModel_GetWorldMatrix(model);
    if (model->ToBeDestroyed() || !model->pAttachment) return W;
    // A nested call for the target may overwrite sAttachmentMatrix, which can also be this call's
    // scratch. Collecting the result in a local and writing scratch last keeps the two apart.
    Matrix a;
    QVAttachment_CalculateMatrix(model->pAttachment, &a, nullptr);
    if (W != &Matrix::identity) scratch->Multiply(W, &a);
    else *scratch = a;
    return scratch;
}

void QVModel_CalculateNodeWorldMatrix(const QVModel* model, int node, Matrix* out) {
    const Matrix* P = QVModel_CalculateParentMatrix(model, &sAttachmentMatrix);
    Matrix N = NodeMatrix(model, node, P);
    QVVector4 o = AnimOf(model)->GetNodeOrigin(node);
    // Moves the translation to the node's origin as the matrix places it: with no rotation,
    // translation (10,0,0) and origin (1,2,3) give (11,2,3).
    N.row[3] += N.row[0] * o.x + N.row[1] * o.y + N.row[2] * o.z;
    N.row[3].w = 1.0f;
    *out = N;
}

void QVModel_CalculateNodeWorldPosition(const QVModel* model, int node, QVVector3* out) {
    const Matrix* P = QVModel_CalculateParentMatrix(model, &sAttachmentMatrix);
    // Node -1 means the model itself and is answered before the animation is touched, so it also
    // works for a model without one.
    if (node == -1) {
        *out = P->row[3];
        return;
    }
    Matrix N = NodeMatrix(model, node, P);
    QVVector4 o = AnimOf(model)->GetNodeOrigin(node);
    SetXYZ(out, Transform(QVVector3(o.x, o.y, o.z), N));
}

// Writes the matrix in both cases; the return value only tells whether the point has an
// orientation of its own. With world false the result stays in model space.
bool QVModel_GetRefPointMatrix(const QVModel* model, int index, Matrix* out, bool world) {
    const RefPoint& r = model->pTemplate->pRefPoints[index];
    Matrix m = Matrix::identity;
    if (r.type) {
        for (int k = 0; k < 3; k++) {
            m.row[k] = r.orientation.row[k];
            m.row[k].w = 0.0f;
        }
    }
    m.row[3] = QVVector3(r.position.x, r.position.y, r.position.z, 1.0f);
    Animation* A = AnimOf(model);
    // Only a point tied to a single node follows it. With a second matrix index set, the point
    // gets the parent matrix alone, or nothing in model space.
    if (A && r.matrixIndex2 <= -1 && r.matrixIndex1 >= 0) {
        const Matrix* P = world ? QVModel_CalculateParentMatrix(model, &sAttachmentMatrix) : nullptr;
        Matrix M = NodeMatrix(model, r.matrixIndex1, P);
        out->Multiply(&m, &M);
    } else if (world) {
        const Matrix* P = QVModel_CalculateParentMatrix(model, &sAttachmentMatrix);
        out->Multiply(&m, P);
    } else {
        *out = m;
    }
    return r.type != 0;
}

void QVModel_CalculateRefPointWorldPosition(const QVModel* model, int index, QVVector3* out) {
    const Matrix* P = QVModel_CalculateParentMatrix(model, &sAttachmentMatrix);
    // A negative index stands for the model's origin, the parent's translation.
    if (index < 0) {
        *out = P->row[3];
        return;
    }
    const RefPoint& r = model->pTemplate->pRefPoints[index];
    QVVector3 p(r.position.x, r.position.y, r.position.z);
    if (r.matrixIndex1 == -1 || !AnimOf(model)) SetXYZ(out, Transform(p, *P));
    else SetXYZ(out, Transform(p, NodeMatrix(model, r.matrixIndex1, P)));
}

void QVModel_CalculateRefPointWorldMatrix(const QVModel* model, int index, Matrix* out) {
    const Matrix* P = QVModel_CalculateParentMatrix(model, &sAttachmentMatrix);
    if (index < 0) {
        *out = *P;
        return;
    }
    const RefPoint& r = model->pTemplate->pRefPoints[index];
    QVVector3 p(r.position.x, r.position.y, r.position.z);
    if (r.matrixIndex1 == -1 || !AnimOf(model)) {
        Matrix m = *P;
        // Keeps the parent's axes and replaces just the translation, so a point without a usable
        // node has the model's orientation.
        m.row[3] = Transform(p, *P);
        m.row[3].w = P->row[3].w;
        *out = m;
        return;
    }
    Matrix M = NodeMatrix(model, r.matrixIndex1, P);
    if (r.type) {
        // p is not used on this path: the translation comes from the orientation matrix itself.
        out->Multiply4x4(&r.orientation, &M);
    } else {
        Matrix m = M;
        m.row[3] = Transform(p, M);
        m.row[3].w = M.row[3].w;
        *out = m;
    }
}

void QVModel_CalculateSubObjectLocalToWorldMatrix(const QVModel* model, SubObjectType, int s, Matrix* out) {
    const Matrix* P = QVModel_CalculateParentMatrix(model, &sAttachmentMatrix);
    Animation* A = AnimOf(model);
    // The -1 for a model without animation also keeps the range test below from reading A when it
    // is null.
    int node = A ? model->pTemplate->pSubObjects[s].matrixIndex : -1;
    if (node >= 0 && node < A->GetNmbrOfNodes()) {
        *out = NodeMatrix(model, node, P);
    } else if (model->Type() >= 1 && model->Type() <= 2 && QVModel_Inst(model)->ppLocalMatrices[s]) {
        out->Multiply(QVModel_Inst(model)->ppLocalMatrices[s], P);
    } else {
        *out = *P;
    }
}
