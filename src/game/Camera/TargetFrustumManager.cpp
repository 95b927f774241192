/*
 * Loads named view volumes from an ini file and places them in the world around a model.
 * LoadFromIni builds one frame per record, with a projection that stays fixed until the next load.
 * CalculateFrustums then combines it with the model's matrix, and GetFrustum hands out the result
 * of the latest calculation. Frames and records share one index and are created and dropped
 * together, since each frame points into the list.
 */
#include "game/Camera/TargetFrustumManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL(TargetFrustum, TARGETFRUSTUM_FIELDS)
REFLECT_RECORD_REFLECTALL(TargetFrustumList, TARGETFRUSTUMLIST_FIELDS)

const char* const kTargetFrustumFileName = "TargetFrustum.ini";

namespace {

const float kDegToRad = 3.14159265358979f / 180.0f;

// Why a record can hold nothing, or null when it is a frustum. Written so
// that a NaN fails too.
const char* EmptyReason(const TargetFrustum& d) {
    if (!(d.xAngle > 0.0f) || !(d.yAngle > 0.0f)) return "a half-angle (\"xAngle\", \"yAngle\") is not above 0";
    if (!(d.farDistance > d.nearDistance)) return "\"farDistance\" is not beyond \"nearDistance\"";
    return nullptr;
}

// A projection that BuildProjection made (a refused record keeps the
// identity, whose [2][3] is 0).
bool IsProjection(const Matrix& p) { return p.m[2][3] == 1.0f; }

// Planes that every point lies behind, whatever its radius: a record that
// can hold nothing tests as empty, without inf or NaN.
void SetEmpty(QVFrustum* f) {
    for (int i = 0; i < 6; i++) f->SetPlane(i, QVVector4(0.0f, 0.0f, 0.0f, -1.0e30f));
}

}  // namespace

// Builds a perspective projection from half-angles in degrees and returns null, or the reason for
// refusal with out left as identity. Depth runs from 0 at the near distance to 1 at the far one:
// with 100 and 1100, q is 1.1 and the offset -110, so z = 100 gives 0 and z = 1100 gives 1100 /
// 1100 = 1.
const char* TargetFrustumManager::BuildProjection(const TargetFrustum& d, Matrix* out) {
    *out = Matrix::identity;
    if (const char* why = EmptyReason(d)) return why;
    const float n = d.nearDistance, f = d.farDistance, q = f / (f - n);
    const float cx = 1.0f / std::tan(d.xAngle * kDegToRad), cy = 1.0f / std::tan(d.yAngle * kDegToRad);
    // Catches what the comparisons let through, such as an infinite farDistance, which makes q a
    // NaN.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(q) || !std::isfinite(q * n))
        return "its projection is not finite";
    out->m[0][0] = cx;
    out->m[1][1] = cy;
    out->m[2][2] = q;
    out->m[2][3] = 1.0f;
    out->m[3][2] = -q * n;
    return nullptr;
}

void TargetFrustumManager::Init() {
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    QVHeap::ActivateTempMemOverride();
    const int loaded = ini.Init(kTargetFrustumFileName, 0, nullptr);
    // The override is off while LoadFromIni allocates, because the list and frames outlive this
    // function, and on again to release the ini.
    QVHeap::DeactivateTempMemOverride();
    if (!loaded) {
        OSReport("%s: not found or damaged; no target frustums\n", kTargetFrustumFileName);
        // Clears whatever an earlier load left, so a failed reload does not keep old frustums.
        LoadFromIni(nullptr);
        return;
    }
    if (!LoadFromIni(&ini)) OSReport("%s: no section \"TargetFrustumList\"; no target frustums\n", kTargetFrustumFileName);
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
}

// Can be called repeatedly, since each pointer is nulled after its release; LoadFromIni relies on
// this.
void TargetFrustumManager::Deinit() {
    if (m_pTargetFrustumList) {
        m_pTargetFrustumList->Deinit();
        delete m_pTargetFrustumList;
        m_pTargetFrustumList = nullptr;
    }
    if (m_pInternal) {
        QVH_FREE(m_pInternal, __FILE__, __LINE__);
        m_pInternal = nullptr;
    }
}

// The result tells only whether the section was found: an empty list or a failed allocation also
// returns true. Old contents go first in every case, so pointers from GetFrustum do not survive a
// reload.
bool TargetFrustumManager::LoadFromIni(QVIni* ini, bool report) {
    Deinit();
    QVIniLine* section = ini ? ini->GotoLine("TargetFrustumList", nullptr) : nullptr;
    if (!section) return false;
    TargetFrustumList* list = QV_NEW TargetFrustumList;
    if (!list) return true;
    {
        ReflectOwnerScope owner(kTargetFrustumFileName);
        list->Init();
        // The section ends at the next line that carries a section name.
        for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            list->LoadLine(l);
        list->LoadDone();
    }
    m_pTargetFrustumList = list;
    const int n = list->iFrustumCount;
    if (n <= 0) return true;
    m_pInternal = (TargetFrustumInternal*)QV_ALLOC(sizeof(TargetFrustumInternal) * (size_t)n);
    if (!m_pInternal) {
        // No room for the frames: the records go too, so that Find and the
        // frames never disagree.
        list->Deinit();
        list->iFrustumCount = 0;
        return true;
    }
    for (int i = 0; i < n; i++) {
        // The memory is raw, so each frame is constructed in place before its fields are set.
        TargetFrustumInternal* f = new (&m_pInternal[i]) TargetFrustumInternal;
        f->pFrustumData = &list->pFrustum[i];
        f->offset = Matrix::identity;
        // A refused record keeps its slot with an identity projection, so the indexes of later
        // records do not shift. Turning report off silences only the message.
        const char* why = BuildProjection(*f->pFrustumData, &f->projectionMatrix);
        if (why && report) {
            const char* name = f->pFrustumData->pName;
            OSReport("%s: frustum %d \"%s\" holds nothing: %s\n", kTargetFrustumFileName, i, name ? name : "", why);
        }
        // Nothing tests as inside until CalculateFrustums has run.
        SetEmpty(&f->frustum);
    }
    return true;
}

int TargetFrustumManager::GetFrustumCount() const {
    // Requires both arrays, so a count above 0 means that m_pInternal can be indexed.
    return m_pTargetFrustumList && m_pInternal ? m_pTargetFrustumList->iFrustumCount : 0;
}

// Ignores case and skips unnamed records; among duplicates the first one wins.
int TargetFrustumManager::Find(const char* name) const {
    if (!name) return -1;
    const int n = GetFrustumCount();
    for (int i = 0; i < n; i++) {
        const char* own = m_pInternal[i].pFrustumData ? m_pInternal[i].pFrustumData->pName : nullptr;
        if (own && Str_CompareIgnoreCase(own, name) == 0) return i;
    }
    return -1;
}

void TargetFrustumManager::DebugEnable(const char* name, bool enable) {
    TargetFrustumManager* m = Get();
    const int i = m ? m->Find(name) : -1;
    if (i >= 0) m->m_pInternal[i].bDraw = enable;
}

void TargetFrustumManager::CalculateFrustums(QVModel* model, const Matrix& mat) {
    // The model's frame with z along its facing, without the translation.
    Matrix W = mat;
    W.SetTranslationToNone();
    W.SetZAxis(-mat.ZAxis3());
    QVVector3 origin = mat.Translation3();
    const int n = GetFrustumCount();
    for (int i = 0; i < n; i++) {
        TargetFrustumInternal& f = m_pInternal[i];
        const TargetFrustum* d = f.pFrustumData;
        if (!d) continue;
        Matrix pitch = Matrix::identity;
        pitch.SetRotationPitch(d->pitchAngle * kDegToRad);
        Matrix R = Matrix::identity;
        // The pitch comes before the model's rotation, so it tilts about the model's own x axis.
        R.Multiply3x3(&pitch, &W);
        // The model's position stands in when there is no model, no reference point name or no
        // such point.
        QVVector3 src = origin;
        if (model && d->pRefPointName) {
            const int ref = QVModel_GetRefPointIndex(model, d->pRefPointName);
            if (ref >= 0) QVModel_CalculateRefPointWorldPosition(model, ref, &src);
        }
        // The offset follows the model's axes before the pitch: a z of 50 moves the apex along the
        // facing, however far the frustum is tilted.
        const QVVector3 apex = src + W.XAxis3() * d->localOffset.x + W.YAxis3() * d->localOffset.y +
                               W.ZAxis3() * d->localOffset.z;
        R.SetTranslation(apex);
        // Stored even for a refused record, so GetFrustum still reports a current apex.
        f.offset = R;
        if (!IsProjection(f.projectionMatrix)) {
            SetEmpty(&f.frustum);
            continue;
        }
        Matrix view, viewProjection;
        view.Inverse(&R);
        viewProjection.Multiply4x4(&view, &f.projectionMatrix);
        QVFrustum_FromMatrix(viewProjection, &f.frustum);
    }
}

// The info receives pointers into the manager's own data, valid until the next load or Deinit, and
// their contents change with each CalculateFrustums. On failure the info is not touched.
bool TargetFrustumManager::GetFrustum(const char* name, TargetFrustumInfo* info) {
    const int i = Find(name);
    if (i < 0 || !info) return false;
    TargetFrustumInternal& f = m_pInternal[i];
    info->vSrcPos = f.offset.Translation3();
    info->pFrustum = &f.frustum;
    info->pFrustumData = f.pFrustumData;
    return true;
}
