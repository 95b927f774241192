/*
 * Gives chosen skeleton nodes a springy motion of their own on top of the animation. The settings
 * of a bone are read from the model's custom data into a copy on the template, and AddModel ties
 * them to entries of a fixed pool. Once per update the system calls each active bone's updater;
 * the default one pulls a point mass toward its animated place and turns or shifts the node to
 * follow it. The result goes back to the Animation as a node matrix, so Init must come before
 * AddModel, and a model must be removed before it goes away.
 */
#include "qv/render/QVDynamicBones.h"

#include <cmath>
#include <cstring>

#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVHeap.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/Animation.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVModel.h"

QVDynamicBoneSystem gDynamicBones;
// When false, bones are still updated but hand the animated pose back unchanged.
bool gDynamicBoneEnable = true;

namespace {

QVVector3 ReadV(const u8* p) { return QVVector3(ReadLEF32(p), ReadLEF32(p + 4), ReadLEF32(p + 8), ReadLEF32(p + 12)); }

QVVector3 Normalised(QVVector3 v) {
    float s = v.MagSquared();
    if (s < 1e-12f) return QVVector3(0, 0, 0);
    return v * (1.0f / std::sqrt(s));
}

// Picks the bone's direction from the attachment matrix: 0x02, 0x04 and 0x08 select row 0, 1 or 2,
// and 0x10 reverses it, so 0x14 is the negative of row 1. Any other combination gives a zero
// vector.
QVVector3 AxisOf(const QVDynamicBoneTemplate* t, const Matrix& A) {
    switch (t->flags & 0x1E) {
    case 0x02: return Normalised(A.row[0]);
    case 0x04: return Normalised(A.row[1]);
    case 0x08: return Normalised(A.row[2]);
    case 0x12: return Normalised(-A.row[0]);
    case 0x14: return Normalised(-A.row[1]);
    case 0x18: return Normalised(-A.row[2]);
    default: return QVVector3(0, 0, 0);
    }
}

// World matrix of one node as the Animation now stands, including node matrices already set on it.
// Callers clear the node's own override first to get its animated pose.
Matrix NodeWorld(QVModel* model, int node) {
    Matrix out;
    short n = (short)node;
    QVModel_GetAnimation(model)->CalculateMatrices(&out, 1, &n, QVModel_GetWorldMatrix(model));
    return out;
}

}  // namespace

const QVDynamicBoneTemplate* QVDynamicBones_GetTemplates(QVModel* model, int* count) {
    QVModelTemplate* tpl = model->pTemplate;
    const CustomDataEntry* e = tpl->FindCustomData(MDL_CDT_DYNAMICBONES);
    if (!e || e->count <= 0 || !e->pCustomData) return nullptr;
    *count = e->count;
    // Read once per template and kept with it, so that every instance shares
    // one copy and a released template takes its bones along.
    if (tpl->pDynamicBones) return tpl->pDynamicBones;
    QVDynamicBoneTemplate* bones =
        (QVDynamicBoneTemplate*)QVHeap_AllocAndZero((unsigned)(e->count * sizeof(QVDynamicBoneTemplate)));
    // Nothing is kept on failure, so a later call tries again.
    if (!bones) return nullptr;
    for (int i = 0; i < e->count; i++) {
        const u8* r = e->pCustomData + i * MDL_DYNBONE_SIZE;
        QVDynamicBoneTemplate& t = bones[i];
        float* m = &t.attachment.row[0].x;
        // Fills the four rows as 16 floats in a run, which relies on each row being four floats
        // without gaps.
        for (int k = 0; k < 16; k++) m[k] = ReadLEF32(r + MDL_DB_ATTACHMENT + k * 4);
        t.gravity = ReadV(r + MDL_DB_GRAVITY);
        t.minimum = ReadV(r + MDL_DB_MIN);
        t.maximum = ReadV(r + MDL_DB_MAX);
        t.node = (s16)ReadLE16(r + MDL_DB_NODE);
        t.flags = ReadLE16(r + MDL_DB_FLAGS);
        t.length = ReadLEF32(r + MDL_DB_LENGTH);
        t.stiffness = ReadLEF32(r + MDL_DB_STIFFNESS);
        t.damping = ReadLEF32(r + MDL_DB_DAMPING);
    }
    tpl->pDynamicBones = bones;
    return bones;
}

void QVDynamicBoneSystem::Init() {
    // A negative setting means the built-in size; zero is taken as it is and gives a pool without
    // bones.
    capacity = gQVDefaults.effects.maxDynamicBones < 0 ? 32 : gQVDefaults.effects.maxDynamicBones;
    spareCount = gQVDefaults.effects.maxDynamicBoneTemplates < 0 ? 128 : gQVDefaults.effects.maxDynamicBoneTemplates;
    // One block holds the bones and, right behind them, the list of pointers to the active ones,
    // so freeing pBones frees both.
    pBones = (QVDynamicBone*)QVHeap_AllocAndZero((unsigned)(capacity * sizeof(QVDynamicBone) + capacity * sizeof(void*)));
    ppActive = (QVDynamicBone**)(pBones + capacity);
    pSpareTemplates = spareCount ? (QVDynamicBoneTemplate*)QVHeap_AllocAndZero(spareCount * sizeof(QVDynamicBoneTemplate)) : nullptr;
    active = 0;
    paused = 0;
}

void QVDynamicBoneSystem::Deinit() {
    if (pBones) QVHeap::FreeFromAnyHeap(pBones, __FILE__, __LINE__);
    if (pSpareTemplates) QVHeap::FreeFromAnyHeap(pSpareTemplates, __FILE__, __LINE__);
    pBones = nullptr;
    ppActive = nullptr;
    pSpareTemplates = nullptr;
    capacity = active = 0;
}

// Takes a pool entry for each bone of the model whose node exists in its skeleton. It does nothing
// for a model without animation or before Init.
void QVDynamicBoneSystem::AddModel(QVModel* model) {
    Animation* anim = QVModel_GetAnimation(model);
    int count = 0;
    if (!anim || !pBones) return;
    const QVDynamicBoneTemplate* t = QVDynamicBones_GetTemplates(model, &count);
    if (!t) return;
    anim->EnableCustomMatrices(true, false);
    for (int i = 0; i < count; i++) {
        if (t[i].node < 0 || t[i].node >= anim->GetNmbrOfNodes()) continue;
        if (active >= capacity) return;  // the pool is sized for the scene; extra bones stay still
        QVDynamicBone* b = nullptr;
        for (int k = 0; k < capacity && !b; k++) {
            bool used = false;
            // A bone is free when the active list does not point to it. As active is below
            // capacity here, the search always finds one.
            for (int a = 0; a < active && !used; a++) used = ppActive[a] == &pBones[k];
            if (!used) b = &pBones[k];
        }
        b->pModel = model;
        b->pTemplate = &t[i];
        b->pUpdater = QVDynamicBone::DefaultUpdater;
        b->pUpdaterData = nullptr;
        b->bEnabled = true;
        ppActive[active++] = b;
        // Comes last because Reset reads the model and template set above.
        b->Reset();
    }
}

void QVDynamicBoneSystem::RemoveModel(QVModel* model) {
    for (int a = 0; a < active;) {
        if (ppActive[a]->pModel == model) {
            ppActive[a]->pModel = nullptr;
            // The last entry fills the gap and `a` stays put, so the moved entry is examined too.
            // The order of the list is not kept.
            ppActive[a] = ppActive[--active];
        } else {
            a++;
        }
    }
}

void QVDynamicBoneSystem::Update() {
    if (paused) return;
    for (int a = 0; a < active; a++) {
        QVDynamicBone* b = ppActive[a];
        if (QVModel_GetAnimation(b->pModel)) b->pUpdater(b, b->pUpdaterData);
    }
}

void QVDynamicBone::DefaultUpdater(QVDynamicBone* bone, void*) { bone->Update(); }

// Puts the point mass at rest where the animation wants it: with the attachment at (0, 5, 0),
// direction -y and length 2 that is (0, 3, 0). Equal positions mean no velocity in the next step.
void QVDynamicBone::Reset() {
    Animation* anim = QVModel_GetAnimation(pModel);
    anim->SetCustomMatrix(pTemplate->node, nullptr, AMP_PostMultiply, false);
    Matrix N = NodeWorld(pModel, pTemplate->node);
    Matrix A;
    A.Multiply(&pTemplate->attachment, &N);
    QVVector3 p = A.row[3] + AxisOf(pTemplate, A) * pTemplate->length;
    position = prevPosition = QVVector3(p.x, p.y, p.z);
}

void QVDynamicBone::Update() {
    Animation* anim = QVModel_GetAnimation(pModel);
    const QVDynamicBoneTemplate* t = pTemplate;
    const int node = t->node;
    const int parent = anim->GetNodeParentIndex(node);
    Matrix P = parent >= 0 ? NodeWorld(pModel, parent) : *QVModel_GetWorldMatrix(pModel);
    // Removes last frame's result before the node is read; otherwise the swing would be added on
    // top of itself.
    anim->SetNodeMatrix(node, nullptr, false);
    Matrix N = NodeWorld(pModel, node);
    Matrix C = N;
    const float dt = gUpdateTimeDelta;
    // Bits 0x1E make the bone swing at a fixed length, bits 0xE0 let it slide within limits.
    // Swinging wins when both are set.
    const bool swing = (t->flags & 0x1E) != 0, point = (t->flags & 0xE0) != 0;
    // The test of dt also guards the divisions below. When the step is skipped, C is still the
    // animated matrix N.
    if (gDynamicBoneEnable && bEnabled && dt > 0.0f && (swing || point)) {
        Matrix A;
        A.Multiply(&t->attachment, &N);
        QVVector3 origin(A.row[3].x, A.row[3].y, A.row[3].z);
        QVVector3 target = swing ? origin + AxisOf(t, A) * t->length : origin;
        QVVector3 vel = (position - prevPosition) / dt;
        // The limits keep long steps stable: damping can at most cancel the whole velocity in one
        // step, and the spring at most cover the whole distance to the target. At dt = 0.02 they
        // are 50 and 2500.
        float damp = t->damping < 1.0f / dt ? t->damping : 1.0f / dt;
        float stiff = t->stiffness < 1.0f / (dt * dt) ? t->stiffness : 1.0f / (dt * dt);
        QVVector3 acc = -vel * damp + (target - position) * stiff + QVVector3(t->gravity.x, t->gravity.y, t->gravity.z);
        // Velocity is advanced first and the new value moves the point.
        vel += acc * dt;
        prevPosition = position;
        position += vel * dt;
        if (swing) {
            // Puts the point back at the bone's length from the origin, so the spring changes only
            // its direction.
            position = origin + Normalised(position - origin) * t->length;
            QVVector3 a = position - origin, b = target - origin;
            QVVector3 axis = a.Cross(b);
            float s = std::sqrt(axis.MagSquared());
            // atan2 of the cross product's length and the dot product gives the angle from 0 to pi
            // without needing unit vectors.
            float angle = std::atan2(s, a.Dot(b));
            if (angle != 0.0f) {
                Matrix R = Matrix::identity;
                // The node turns from the target toward the point (SetRotateAroundAxis
                // turns the other way from a right-handed turn of a onto b).
                if (s > 1e-4f) R.SetRotateAroundAxis(axis * (1.0f / s), -angle);
                QVVector4 o = anim->GetNodeOrigin(node);
                // The node's origin in world space. The turn is made about it by moving it to
                // zero, rotating and moving back; w is cleared so that the translation row keeps
                // its own w.
                QVVector3 pivot = N.row[0] * o.x + N.row[1] * o.y + N.row[2] * o.z + N.row[3];
                pivot.w = 0.0f;
                C.row[3] -= pivot;
                Matrix r;
                r.Multiply(&C, &R);
                C = r;
                C.row[3] += pivot;
            }
        } else {
            for (int k = 0; k < 3; k++) {
                QVVector3 axis = Normalised(A.row[k]);
                // Offset from the target along one attachment axis, held between the minimum and
                // maximum for that axis: at 5 with a maximum of 3 the point moves back by 2.
                float d = axis.Dot(position - target);
                float mx = (&t->maximum.x)[k], mn = (&t->minimum.x)[k];
                if (d > mx) position += axis * (mx - d);
                else if (d < mn) position += axis * (mn - d);
            }
            QVVector3 shift = position - target;
            C.row[3] += QVVector3(shift.x, shift.y, shift.z, 0.0f);
        }
    }
    // Takes the world matrix back into the parent's space, so that combining it with the parent's
    // matrix gives C again. This also runs when the simulation was skipped, and then restores the
    // animated pose.
    Matrix Pi;
    Pi.Inverse(&P);
    Matrix local;
    local.Multiply4x4(&C, &Pi);
    anim->SetNodeMatrix(node, &local, true);
}
