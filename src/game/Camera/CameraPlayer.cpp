/*
 * Runs the player camera one frame at a time. Update picks the override around the targets'
 * average position, lets the current state place the camera through UpdateCamera, and then carries
 * m_cameraDataTarget, where the camera should be, into m_cameraDataVisual, what is shown, by a
 * transition, a tween or a plain copy. Shake and roll go onto the visual matrix last, while
 * m_preShakeMatrix keeps the matrix from before them for the next frame. A feature suspends the
 * running state, and its end leads back through RestoreLastCameraStateEntity.
 */
#include "game/Camera/CameraPlayer.h"

#include <cmath>
#include <initializer_list>

#include "game/Camera/CameraEffects.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraOverrideBase.h"
#include "game/Camera/States/CameraState.h"
#include "game/GameUser/PlayerManager.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVView.h"

namespace {
// Margin round every tested position: a target nearer than 50 units to a plane already counts as
// outside.
const float kTargetRadius = 50.0f;

// True when the sphere lies wholly inside all six planes.
bool SphereInside(const QVFrustum& f, const QVVector3& p, float radius) {
    return Tools_IsSphereInsideEnabledFrustumPlanes(&f, QVVector4(p.x, p.y, p.z, radius), 0x3F, false, nullptr);
}
}  // namespace

CameraPlayer::CameraPlayer(const char* name) : Camera(name) {
    pStates[CST_Free] = QV_NEW CameraStateFree("Free");
    pStates[CST_Orbit] = QV_NEW CameraStateOrbit("Orbit");
    pStates[CST_Manual] = QV_NEW CameraStateManual("Manual");
    SetCameraState(CST_Rail, 0.0f);
    m_pEffect = QV_NEW CameraEffects();
    m_pCameraOverrideTransition = QV_NEW CameraOverrideTransition();
    // Both copies start equal to the visual data, because the first Update reads the matrix back
    // from m_preShakeMatrix.
    m_cameraDataTarget = m_cameraDataVisual;
    m_preShakeMatrix = m_cameraDataVisual.matrix;
    m_fTweenTime = 0.0f;
}

CameraPlayer::~CameraPlayer() {
    delete m_pCameraOverrideTransition;
    m_pCameraOverrideTransition = nullptr;
    delete m_pEffect;
    m_pEffect = nullptr;
}

// The null test matters: with no current state and an empty Feature slot, the comparison alone
// would be true.
bool CameraPlayer::IsFeatureCamActive() const { return pStateCur && pStateCur == pStates[CST_Feature]; }

bool CameraPlayer::IsStateTransitioning() const {
    return m_pCameraOverrideTransition && m_pCameraOverrideTransition->IsActive();
}

void CameraPlayer::Update(bool paused) {
    // A skipped frame changes nothing, so a pending CF_Snap waits for the next frame that runs.
    if (paused || !(iFlags & CF_Active)) return;
    // Drops last frame's shake and roll; otherwise they would pile up and leak into transitions
    // and tweens that start from the visual data.
    m_cameraDataVisual.matrix = m_preShakeMatrix;
    UpdateCameraEntities();
    if (IsFeatureCamActive()) m_fTweenTime = 0.0f;
    if (iFlags & CF_Snap) {
        // A snap places the camera at once, and the branches below then still run in the same
        // frame from the snapped data.
        m_cameraDataTarget = UpdateCamera(m_cameraDataTarget, true);
        m_cameraDataVisual = m_cameraDataTarget;
    }
    if (IsStateTransitioning()) {
        m_cameraDataTarget = UpdateCamera(m_cameraDataTarget, true);
        m_cameraDataVisual = m_pCameraOverrideTransition->Update(m_cameraDataTarget);
    } else if (m_fTweenTime > 0.0f) {
        m_fTweenTime -= gUpdateTimeDelta;
        m_cameraDataTarget = UpdateCamera(m_cameraDataTarget, false);
        m_fTweenTime = m_fTweenTime < 0.0f ? 0.0f : m_fTweenTime > 1.0f ? 1.0f : m_fTweenTime;
        // The weight rises as the tween time runs out: 0.1 at 1, 0.55 at 0.5 and 1.0 at 0, so the
        // view catches up smoothly with the target.
        m_cameraDataVisual = Tween(m_cameraDataVisual, m_cameraDataTarget, 0.9f * (1.0f - m_fTweenTime) + 0.1f);
    } else {
        m_cameraDataVisual = UpdateCamera(m_cameraDataTarget, false);
        // When a feature ends inside UpdateCamera, the restore has already put the saved view into
        // m_cameraDataTarget. If it also started a transition, copying the visual data over the
        // target would lose the view being blended to.
        if (iFlags & CF_FeatureEnded) {
            iFlags &= ~CF_FeatureEnded;
            if (!IsStateTransitioning()) m_cameraDataTarget = m_cameraDataVisual;
        } else {
            m_cameraDataTarget = m_cameraDataVisual;
        }
    }
    m_preShakeMatrix = m_cameraDataVisual.matrix;
    if (m_pEffect) {
        m_cameraDataVisual.matrix = m_pEffect->m_shake.Update(m_cameraDataVisual.matrix, false);
        m_cameraDataVisual.matrix = m_pEffect->m_roll.Update(m_cameraDataVisual.matrix, m_cameraDataVisual.fRoll, false);
    }
    iFlags &= ~CF_Snap;
    SetProjectionMatrix(nullptr, 0.0f, 0.0f, 0.0f);
}

void CameraPlayer::UpdateCameraEntities() {
    // A locked camera and a running feature keep their state whatever override the targets stand
    // in.
    if ((iFlags & CF_Locked) || !HasTargets() || IsFeatureCamActive()) return;
    iFlags &= ~CF_Cut;
    const QVVector3 P = TargetGetAveragePos();
    CameraOverrideBase* C = GetCurrentOverride();
    CameraManager* cm = CameraManager::Get();
    CameraOverrideBase* best = cm ? cm->FindCameraOverrideAtPos(this, C, P) : nullptr;
    if (!best) {
        // No override at the very first update means a place without any for the targets, so the
        // orbit camera takes over, and CF_Locked makes later calls return early while it is set.
        if (iFlags & CF_FirstUpdate) {
            iFlags |= CF_Locked;
            SetCameraState(CST_Orbit, 0.0f);
        }
    } else if (C != best || (iFlags & CF_Snap)) {
        CameraTransitionData* T = C ? C->TransitionDataTo(best) : nullptr;
        // Leaving a state without an override, the cutscene fade replaces the override's own
        // transition. A snap, tested last, beats both and forces a cut.
        if (pStateCur && !C && m_cutsceneFadeTransition.fTransitionTime > 0.0f) T = &m_cutsceneFadeTransition;
        if (iFlags & CF_Snap) T = nullptr;
        SetCameraStateEntity(best, T);
        // The new state's own placement becomes the starting point, so UpdateCamera does not tween
        // away from the old override's position.
        if (pStateCur) m_cameraDataTarget = pStateCur->GetLocalCameraData();
        if (!T || T->fTransitionTime == 0.0f) {
            m_cameraDataVisual = m_cameraDataTarget;
            m_preShakeMatrix = m_cameraDataVisual.matrix;
            // CF_Cut marks a jump from one override to another; the first placement is not a cut.
            // The flag is cleared at the next search that gets past the early return.
            if (!(iFlags & CF_FirstUpdate) && C) iFlags |= CF_Cut;
        }
    }
    iFlags &= ~CF_FirstUpdate;
}

// Lets the current state write into a copy of from, then decides how much of that move to accept.
// With clamping, a move that would put a player outside the frustum is shortened or refused; when
// snapping it is accepted whole or not at all.
CameraData CameraPlayer::UpdateCamera(const CameraData& from, bool snap) {
    CameraData local = from;
    if (!pStateCur) return local;
    pStateCur->Update(&local);
    if (pStateCur->IsFeatureCamAtEnd()) {
        if (PlayerManager* pm = PlayerManager::Get()) pm->UnlockPlayerControls();
        const QVVector3 P = TargetGetAveragePos();
        CameraManager* cm = CameraManager::Get();
        CameraOverrideBase* current = GetCurrentOverride();
        CameraOverrideBase* best = cm ? cm->FindCameraOverrideAtPos(this, current, P) : nullptr;
        // The targets may have ended up in another override during the feature. Its state is
        // entered and put into pStatePrev before the restore call, and the type is range-checked
        // first because it indexes pStates.
        if (best && best != current) {
            const CameraStateType type = best->GetState();
            if (type > CST_None && type < CST_Max && pStates[type]) {
                pStatePrev = pStates[type];
                pStatePrev->OnEnter(this, best);
            }
        }
        RestoreLastCameraStateEntity();
        m_fTweenTime = 0.0f;
        iFlags |= CF_FeatureEnded;
        return m_cameraDataVisual;
    }
    // The manual state reports frustum clamping, but this return comes first, so a cutscene view
    // is never held back by the players.
    if (iFlags & CF_Manual) return local;
    const bool clamp = pStateCur->UseFrustumClamping();
    if (snap) {
        m_fTweenTime = 0.0f;
        if (!clamp) return local;
        return Passes(local) ? local : from;
    }
    if (!clamp || Passes(local)) return local;
    // Each blocked frame adds ten times the frame time, up to 1: a step of 0.02 s adds 0.2. Update
    // takes off only one frame time per frame, so the softened follow outlasts the blocking.
    m_fTweenTime = std::fmin(m_fTweenTime + 10.0f * gUpdateTimeDelta, 1.0f);
    const CameraData target = local;
    // Tries weights 0.95, 0.85 and so on down to 0.15 and takes the first that passes, which is
    // the largest allowed step among them. If none passes, the camera stays at from.
    for (int i = 0; i < 9; i++) {
        const float t = 0.95f - 0.1f * (float)i;
        local = Tween(from, target, t);
        if (Passes(local)) return local;
    }
    return from;
}

// Of the tracked targets only living players can refuse a move, whereas every entry of
// frustumTargetList can. With nothing to test, the move is allowed.
bool CameraPlayer::FrustumCanMove(const QVFrustum& f) {
    for (CameraTrackTarget** p = targetList.Begin(); p && *p; p++) {
        MsgGetCameraTargetInfo info;
        if (!AskTarget((*p)->hTarget, &info)) continue;
        if (!info.m_bIsPlayerBrain || info.m_bIsDead) continue;
        if (!SphereInside(f, Camera_TargetPos(info, (*p)->vPos), kTargetRadius)) return false;
    }
    for (CameraPlayerMoveTarget** p = frustumTargetList.Begin(); p && *p; p++) {
        QVVector3 pos = (*p)->vTargetPos;
        if ((*p)->hTargetActor.IsValid()) {
            MsgGetCameraTargetInfo info;
            (*p)->hTargetActor.Message(&info);
            pos = info.m_vPos;
        }
        if (!SphereInside(f, pos, kTargetRadius)) return false;
    }
    return true;
}

bool CameraPlayer::AreAllTargetsWithinFrustum(CameraOverrideBase* ov) {
    CameraState* s = StateOf(ov);
    return s ? s->AreAllTargetsWithinFrustum(this, ov) : false;
}

// Finds how far a camera at m can move forward, up to zoom, before a target's frame touches the
// frustum. Moving the camera forward equals moving the targets back, so each frame corner is swept
// against the view direction through a fixed frustum. With zoom 300 and hits at 200 and 120 the
// result is 120; without a hit it is 300.
float CameraPlayer::CalculateZoom(const Matrix& m, float fov, float zoom) {
    if (zoom == 0.0f) return 0.0f;
    CameraManager* cm = CameraManager::Get();
    if (!cm) return zoom;
    Matrix view, proj, vp;
    view.Inverse(&m);
    proj.SetProjection(fov, QVView_GetAspectRatio(), m_cameraDataVisual.fNearPlane + GetNearPlaneShiftedOffset(),
                       m_cameraDataVisual.fFarPlane);
    vp.Multiply4x4(&view, &proj);
    QVFrustum F;
    QVFrustum_FromMatrix(vp, &F);
    const float W = 0.5f * cm->cameraZoomFrameWidth;
    const QVVector3 D = m.YAxis3() * -cm->cameraZoomFrameHeightOffset;
    const QVVector3 H = QVVector3(0.0f, 1.0f, 0.0f) * cm->cameraZoomFrameHeight;
    const QVVector3 right = m.XAxis3(), view3 = m.ZAxis3();
    const bool boss = (iFlags & CF_BossTarget) != 0;
    float R = zoom;
    for (CameraTrackTarget** p = targetList.Begin(); p && *p; p++) {
        MsgGetCameraTargetInfo info;
        if (!AskTarget((*p)->hTarget, &info)) continue;
        // With a boss target every target that answers is framed, including dead players and
        // non-players.
        if (!boss && (!info.m_bIsPlayerBrain || info.m_bIsDead)) continue;
        const QVVector3 Q = Camera_TargetPos(info, (*p)->vPos);
        const QVVector3 A = Q - right * W + D;
        const QVVector3 B = A + H;
        const QVVector3 C = Q + right * W + D;
        const QVVector3 E = C + H;
        for (const QVVector3& X : {A, B, C, E}) {
            float t;
            QVVector3 hit;
            QVVector4 plane;
            if (Tools_SweepSphereFrustumIntersect(&F, X, X - view3 * zoom, 0.1f, &t, &hit, &plane, 0x13)) {
                const float d = (hit - X).Magnitude();
                if (d < R) R = d;
            }
        }
    }
    return R;
}

void CameraPlayer::SetCameraStateInternal(CameraOverrideBase* ov, CameraStateType type, CameraTransitionData* t) {
    Camera::SetCameraStateInternal(ov, type, t);
    // Starts from the visual data, which UpdateCameraEntities overwrites only after this call and
    // only for a cut.
    m_pCameraOverrideTransition->Start(m_cameraDataVisual, t);
}

void CameraPlayer::SetAndSuspendLastCameraStateEntity(CameraOverrideBase* ov, CameraTransitionData* t) {
    CameraState* s = StateOf(ov);
    if (!s) return;
    // Only the first feature saves the view. Another one started while suspended re-enters the
    // current state and leaves the save alone, so the return still leads to the view before the
    // first.
    if (!(iFlags & CF_FeatureSuspended)) {
        m_cameraDataSave = m_cameraDataVisual;
        Camera::SetAndSuspendLastCameraStateEntity(ov, t);
    } else {
        pStateCur->OnEnter(this, ov);
        m_cameraDataTarget = pStateCur->GetLocalCameraData();
        m_cameraDataVisual = m_cameraDataTarget;
    }
    m_pCameraOverrideTransition->Start(m_cameraDataVisual, t);
    iFlags |= CF_FeatureSuspended;
}

CameraTransitionData* CameraPlayer::RestoreLastCameraStateEntity() {
    CameraTransitionData* t = Camera::RestoreLastCameraStateEntity();
    m_cameraDataTarget = m_cameraDataSave;
    // With a transition the visual data stays as the start of the blend; without one it jumps to
    // the saved view.
    if (t) m_pCameraOverrideTransition->Start(m_cameraDataVisual, t);
    else m_cameraDataVisual = m_cameraDataTarget;
    m_preShakeMatrix = m_cameraDataVisual.matrix;
    iFlags &= ~CF_FeatureSuspended;
    return t;
}

float CameraPlayer::GetNearPlaneShiftedOffset() {
    CameraOverrideBase* ov = GetCurrentOverride();
    if (!ov || !pStateCur->UseFrustumClamping()) return 0.0f;
    return ov->GetNearPlaneOffset();
}

void CameraPlayer::SetProjection(float nearPlane, float farPlane, float fov) {
    Camera::SetProjection(nearPlane, farPlane, fov);
    m_cameraDataTarget.fNearPlane = nearPlane;
    m_cameraDataTarget.fFarPlane = farPlane;
    // The states hand out their local data as camera data, so old planes left there would come
    // back at the next state change.
    for (int i = 0; i < CST_Max; i++) {
        if (!pStates[i]) continue;
        pStates[i]->m_cameraDataLocal.fNearPlane = nearPlane;
        pStates[i]->m_cameraDataLocal.fFarPlane = farPlane;
    }
}

void CameraPlayer::MessageHandler_CameraRoll(MsgCameraRoll* msg) {
    if (!m_pEffect) return;
    m_pEffect->m_roll.m_fTargetRoll = msg->m_fRoll;
    m_pEffect->m_roll.m_fRate = msg->m_fRate;
    // A rate of 0 means no gradual turn, so the current roll is set to the target at once.
    if (msg->m_fRate == 0.0f) m_pEffect->m_roll.m_fCurRoll = msg->m_fRoll;
}

void CameraPlayer::Message(QVMessage* msg) {
    if (!msg) return;
    switch (msg->eType) {
        case MSG_CameraShake: {
            MsgCameraShake* m = static_cast<MsgCameraShake*>(msg);
            if (m_pEffect) m_pEffect->Shake(m->m_pName, m->m_duration);
            break;
        }
        case MSG_CameraRoll:
            MessageHandler_CameraRoll(static_cast<MsgCameraRoll*>(msg));
            break;
        case MSG_CameraSetManual:
        case MSG_CameraCutsceneFade:
            // Cutscene messages go to the current state alone, so the manual state has to be
            // current before they are sent.
            if (pStateCur) pStateCur->Message(msg);
            break;
        default:
            break;
    }
}
