/*
 * Loads the named shakes with one sound slot each, starts a shake by name and applies it to a
 * camera matrix. CameraEffects hands CameraShake a pointer into its table, so the table must
 * outlive the shake. CameraShake's update advances six channels through ShakeIt and turns them
 * into an offset and a rotation. CameraRoll works independently of the shakes. While paused, both
 * updates still apply their last values but do not advance them.
 */
#include "game/Camera/CameraEffects.h"

#include <cstring>

#include "gameplay/QVSound.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVTrig.h"

namespace {
const char* const kEffectsIniName = "CameraEffects.ini";
const float kTwoPi = 6.28318531f;

float Lerp(float a, float b, float u) { return a + (b - a) * u; }
}  // namespace

REFLECT_RECORD_REFLECTALL(CameraShakeEnvelope, CAMERASHAKEENVELOPE_FIELDS)
REFLECT_RECORD_REFLECTALL(CameraShakeData, CAMERASHAKEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(CameraShakeDataReflect, CAMERASHAKEDATAREFLECT_FIELDS)

void ShakeIt(float t, CameraOff* ch, const CameraShakeEnvelope* env, int count) {
    // A channel without keys keeps its value, which is zero from the start of the shake.
    if (count <= 0 || !env) return;
    // Before the first key the first key applies.
    int k = 0;
    // Keys must be in ascending time order, because the search stops at the first later one. With
    // keys at 0, 0.25 and 1, t = 0.5 picks k = 1 and u = 0.25 / 0.75, about 0.33.
    for (int i = 0; i < count && env[i].timePercentage <= t; i++) k = i;
    const CameraShakeEnvelope& a = env[k];
    const CameraShakeEnvelope& b = k + 1 < count ? env[k + 1] : env[k];
    float u = 1.0f;
    if (k + 1 < count) {
        const float span = b.timePercentage - a.timePercentage;
        u = span > 0.0f ? (t - a.timePercentage) / span : 1.0f;
        // Before the first key u would be negative and extrapolate, so it is held at 0.
        u = u < 0.0f ? 0.0f : u;
    }
    const float scale = Lerp(a.scale, b.scale, u);
    const float rate = Lerp(a.rate, b.rate, u);
    const float scaleVar = Lerp(a.scaleVariation, b.scaleVariation, u);
    const float rateVar = Lerp(a.rateVariation, b.rateVariation, u);
    // The phase is accumulated rather than computed from t, so a changing rate bends the wave
    // without making it jump. A rate of 5 and a time step of 0.02 add about 0.63 radians before
    // variation.
    ch->fRate += kTwoPi * gUpdateTimeDelta * (rate + QVRand_Float(&gViewSeed, 0.0f, rateVar));
    // The amplitude is drawn anew on each call: a scaleVariation of 0.25 gives between 0.75 and 1
    // times the scale.
    ch->fScale = scale * QVRand_Float(&gViewSeed, 1.0f - scaleVar, 1.0f) * _table_sinf(ch->fRate);
}

void CameraShake::Shake(CameraShakeData* data, float duration) {
    m_pData = data;
    // Null data ends the shake, as Update then returns its input matrix. Other data replaces a
    // running shake and clears its phases.
    if (!data) return;
    m_duration = duration;
    m_currentTime = 0.0f;
    for (int i = 0; i < 3; i++) m_pOffset[i] = m_pRotate[i] = CameraOff();
}

Matrix CameraShake::Update(const Matrix& m, bool paused) {
    if (!m_pData) return m;
    const CameraShakeData& d = *m_pData;
    if (!paused) {
        if (m_currentTime < m_duration) {
            m_currentTime += gUpdateTimeDelta;
            if (m_currentTime > m_duration) m_currentTime = m_duration;
            const float t = m_duration > 0.0f ? m_currentTime / m_duration : 1.0f;
            ShakeIt(t, &m_pOffset[0], d.pPosX, d.iPosXCount);
            ShakeIt(t, &m_pOffset[1], d.pPosY, d.iPosYCount);
            ShakeIt(t, &m_pOffset[2], d.pPosZ, d.iPosZCount);
            ShakeIt(t, &m_pRotate[0], d.pPitch, d.iPitchCount);
            ShakeIt(t, &m_pRotate[1], d.pYaw, d.iYawCount);
            ShakeIt(t, &m_pRotate[2], d.pRoll, d.iRollCount);
        } else {
            // Once the time is up, each unpaused update keeps a tenth of the value, as in 0.5,
            // 0.05, 0.005, so the camera settles instead of snapping back.
            for (int i = 0; i < 3; i++) {
                m_pOffset[i].fScale *= 0.1f;
                m_pRotate[i].fScale *= 0.1f;
            }
        }
    }
    // Moves along the camera's own axes, with each channel as a signed fraction of its maximum.
    const QVVector3 offset = m.XAxis3() * (m_pOffset[0].fScale * d.offsetMax.x) +
                             m.YAxis3() * (m_pOffset[1].fScale * d.offsetMax.y) +
                             m.ZAxis3() * (m_pOffset[2].fScale * d.offsetMax.z);
    const QVVector3 angles(m_pRotate[0].fScale * d.rotateMax.x, m_pRotate[1].fScale * d.rotateMax.y,
                           m_pRotate[2].fScale * d.rotateMax.z);
    Matrix rot, out = m;
    rot = Matrix::identity;
    rot.SetRotationPYR(angles);
    out.Multiply3x3(&rot, &m);
    out.SetTranslation(m.Translation3() + offset);
    return out;
}

Matrix CameraRoll::Update(const Matrix& m, float extraRoll, bool paused) {
    if (!paused) {
        const float step = m_fRate * gUpdateTimeDelta;
        const float d = m_fTargetRoll - m_fCurRoll;
        // A remainder within one step lands exactly on the target, so the roll cannot overshoot:
        // with a step of 0.04, a distance of 0.1 goes to 0.06, 0.02, then 0.
        if (d > step) m_fCurRoll += step;
        else if (d < -step) m_fCurRoll -= step;
        else m_fCurRoll = m_fTargetRoll;
    }
    Matrix rot = Matrix::identity, out = m;
    // The extra roll is added for this matrix only and is not limited by the rate.
    rot.SetRotationRoll(m_fCurRoll + extraRoll);
    out.Multiply3x3(&rot, &m);
    out.SetTranslation(m.Translation3());
    return out;
}

bool CameraEffects::LoadTable(QVIni* ini, CameraShakeDataReflect* table) {
    // Init and LoadDone run even without an ini or section, so the caller gets a completed table
    // either way.
    table->Init();
    QVIniLine* section = ini ? ini->GotoLine("CameraShakeDataReflect", nullptr) : nullptr;
    for (QVIniLine* l = section ? ini->GetSubLine(section) : nullptr; l && !l->GetSectionName(); l = ini->GetNextLine(l))
        table->LoadLine(l);
    table->LoadDone();
    return section != nullptr;
}

CameraEffects::CameraEffects() {
    m_pReflect = QV_NEW CameraShakeDataReflect;
    QVIni ini;
    // Only the ini's own loading and closing run under the temporary override; the table and sound
    // array are allocated outside it.
    QVHeap::ActivateTempMemOverride();
    const int loaded = ini.Init(kEffectsIniName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    {
        ReflectOwnerScope owner(kEffectsIniName);
        if (!LoadTable(loaded ? &ini : nullptr, m_pReflect) && loaded)
            OSReport("%s: no section \"CameraShakeDataReflect\"; no camera shakes\n", kEffectsIniName);
    }
    if (loaded) {
        QVHeap::ActivateTempMemOverride();
        ini.Deinit();
        QVHeap::DeactivateTempMemOverride();
    }
    const int n = m_pReflect->iDataCount;
    m_pSound = (QVSound**)QV_ALLOC(sizeof(QVSound*) * (n > 0 ? n : 1));
    for (int i = 0; i < n; i++) {
        const char* sound = m_pReflect->pData[i].soundName;
        m_pSound[i] = sound && sound[0] ? QVSound_Create(sound) : nullptr;
    }
}

CameraEffects::~CameraEffects() {
    if (m_pSound) {
        // The sound count lives in the table, so the sounds must be destroyed before the table is.
        for (int i = 0; i < (m_pReflect ? m_pReflect->iDataCount : 0); i++) QVSound_Destroy(&m_pSound[i]);
        QVH_FREE(m_pSound, __FILE__, __LINE__);
        m_pSound = nullptr;
    }
    m_shake.m_pData = nullptr;
    if (m_pReflect) {
        m_pReflect->Deinit();
        delete m_pReflect;
        m_pReflect = nullptr;
    }
}

int CameraEffects::FindShakeData(const char* name) const {
    if (!name || !m_pReflect) return -1;
    for (int i = 0; i < m_pReflect->iDataCount; i++) {
        const char* n = m_pReflect->pData[i].pName;
        // Case is ignored and the first match wins.
        if (n && QVString_CaseCompare(n, name) == 0) return i;
    }
    return -1;
}

void CameraEffects::Shake(const char* name, float duration) {
    const int i = FindShakeData(name);
    // An unknown name leaves a running shake untouched.
    if (i < 0) return;
    m_shake.Shake(&m_pReflect->pData[i], duration);
    if (m_pSound && m_pSound[i]) TZSound_Play(m_pSound[i]->id, 0, 1.0f, 0.0f);
}
