/*
 * Turns a pointer position into an aimed world point and draws the mark that shows it. Update
 * scales the pointer to HUD pixels and hands over to UpdateProjection, which casts a ray from the
 * camera and, for an owner with a player brain, a second one along its gun, leaving the results in
 * members. Draw works from those members, so it shows what the last Update found. Init has to run
 * before CreateMaterials because it empties the material slots, and Deinit destroys what
 * CreateMaterials loaded. Enable and Disable tie the reticle to the HUD and to one input device.
 */
#include "game/UI/Hud/Reticle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/UI/Hud/HudActor.h"
#include "game/UI/Hud/PZHud.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"

namespace {
constexpr float kTwoPi = 6.2831853f;
// Distance that maps to a collision time of 1. It only scales the ring size; the ray itself runs
// to the world point found at depth 10000.
constexpr float kRayLength = 6000.0f;
}  // namespace

// One set of tuning values shared by all reticles, so a change here alters the size of every mark.
Reticle::ReticleData Reticle::s_reticleData;

// Overwrites the material pointers without destroying them and clears m_isEnabled without telling
// the HUD or the input device. On a reticle that has been in use, Deinit must therefore run first.
void Reticle::Init() {
    m_inputDevice = QVIDEV_Max;
    m_isEnabled = m_isLocked = m_isHidden = false;
    m_ShowTargetting = true;
    m_ownerShootingSecondary = m_bWeaponAimedAtTargetProp = false;
    m_reticleColour = QVVector4(1, 1, 1, 1);
    m_reticleRotation = 0.0f;
    m_reticleAlpha = 1.0f;
    m_screenPosRaw = m_screenPosPixel = m_weaponRayPixel = m_worldPos = QVVector3(0, 0, 0);
    for (ReticleMaterialSet& s : m_reticleSets) s = ReticleMaterialSet{};
    m_currentSet = AIR_Normal;
    m_usingAbsoluteScreenPosInput = false;
    ClearTargets();
    m_lockType = LockType_None;
    m_projectionCollisionTime = 0.0f;
    m_offScreenDir = OffScreen_None;
    m_minLockDistance = 500.0f;
    m_maxLockDistance = 15000.0f;
    m_DeadZone = 0.2f;
    m_flickEdge = 4;
    m_owner = nullptr;
    m_propUnderReticle = nullptr;
    m_numReticleRings = 0;
    ResetOwnerTargets();
    m_currentTarget.Init();
    m_ownerTargetCount = 0;
}

void Reticle::ResetOwnerTargets() {
    for (TargetProp& t : m_ownerTargets) t.Init();
}

void Reticle::ClearTargets() {
    for (ReticleTarget& t : m_targeted) t = ReticleTarget{};
}

// Sets fill the table in file order: the first "ReticleSet" goes to index 0, the next to index 1.
// If the file can't be opened the table stays as it was, and the normal set is still made current.
void Reticle::CreateMaterials() {
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.Init("ReticleSets.ini", 0, nullptr)) {
        int set = -1;
        QVIniLine* first = ini.GetFirstLine();
        // The sets are read as sub-lines of the file's first line, and the walk ends at the next
        // section name.
        for (QVIniLine* l = first ? ini.GetSubLine(first) : nullptr; l && !l->GetSectionName(); l = ini.GetNextLine(l)) {
            if (!l->IsField("ReticleSet")) continue;
            if (++set >= AIR_Max) break;  // a sixth set ends the scan
            ReticleMaterialSet& s = m_reticleSets[set];
            for (QVIniLine* k = ini.GetSubLine(l); k; k = ini.GetNextLine(k)) {
                QVMaterial** slot = k->IsField("ScanMaterial")   ? &s.m_materialScan
                                    : k->IsField("LockMaterial") ? &s.m_materialLock
                                    : k->IsField("SpinMaterial") ? &s.m_materialTargetting
                                                                 : nullptr;
                // A slot is filled once: a repeated key, or a second call of this method, keeps
                // the material already there instead of losing the pointer to it.
                if (slot && !*slot && k->GetString(0)) {
                    *slot = QVMaterial_Create(k->GetString(0));
                    if (*slot) QVMat_QV2_SetMaterialType(*slot, (QVMat_QV2_Standard_MaterialType)3);
                }
                if (k->IsField("ShowLockOnSecondary")) s.m_showOnSecondary = k->GetBool(0);
            }
        }
    }
    ini.Deinit();
    m_currentSet = AIR_Normal;
    // Mirrors what SetReticleSet does for the set made current here; without it the flag would
    // keep the value from before the file was read.
    m_ShowTargetting = m_reticleSets[AIR_Normal].m_showOnSecondary;
}

// Does nothing on an enabled reticle, even for another device; to change device, call Disable
// first.
void Reticle::Enable(QVInputDevices device) {
    if (m_isEnabled) return;
    m_inputDevice = device;
    QVInput_EnableDPD(device, true);
    if (PZHud* hud = PZHud::Get()) hud->AddReticle(this);
    m_isEnabled = true;
}

// The device is remembered from Enable so that DPD is switched off on the same one. It is reset
// last, because the call above still needs it.
void Reticle::Disable() {
    if (!m_isEnabled) return;
    m_isEnabled = false;
    if (PZHud* hud = PZHud::Get()) hud->RemoveReticle(this);
    if (m_inputDevice != QVIDEV_Max) QVInput_EnableDPD(m_inputDevice, false);
    m_inputDevice = QVIDEV_Max;
}

// Disables first, so the HUD has let go of the reticle before its materials are destroyed. Each
// slot is nulled, which makes a second call harmless and lets CreateMaterials fill it again.
void Reticle::Deinit() {
    Disable();
    for (ReticleMaterialSet& s : m_reticleSets)
        for (QVMaterial** m : {&s.m_materialScan, &s.m_materialLock, &s.m_materialTargetting})
            if (*m) {
                QVMaterial_Destroy(*m);
                *m = nullptr;
            }
}

// Takes a fraction of the HUD rectangle, not pixels: x 0.5 on a rectangle 640 wide becomes pixel
// 320 in Update. Clearing the flag is what makes Update do that conversion.
void Reticle::SetScreenPos(const QVVector3& pos) {
    m_screenPosRaw = pos;
    m_usingAbsoluteScreenPosInput = false;
}

void Reticle::SetReticleSet(AttachItemReticle set) {
    m_currentSet = set;
    // "itemReticle" takes a number too: one past the table reads no set.
    m_ShowTargetting = set >= 0 && set < AIR_Max && m_reticleSets[set].m_showOnSecondary;
}

// Each call with true restarts the fade at full alpha. UpdateProjection then takes off 0.3 per
// second, so the rocket mark is gone after about 3.3 seconds.
void Reticle::SetOwnerShootingSecondary(bool shooting) {
    m_ownerShootingSecondary = shooting;
    if (shooting) m_reticleAlpha = 1.0f;
}

void Reticle::Update(Camera* camera) {
    PZHud* hud = PZHud::Get();
    // Refreshed before the early return, so the dimensions stay current while the reticle is
    // disabled, hidden or locked.
    if (hud) m_viewDimensions = QVVector3(hud->m_rect.width, hud->m_rect.height, 0.0f);
    if (!m_isEnabled || m_isHidden || m_isLocked) return;
    if (!m_usingAbsoluteScreenPosInput)
        m_screenPosPixel = QVVector3(m_screenPosRaw.x * m_viewDimensions.x, m_screenPosRaw.y * m_viewDimensions.y, 0.0f);
    UpdateProjection(camera);
}

void Reticle::ClampScreenPos() {
    QVVector3& p = m_screenPosPixel;
    const float w = m_viewDimensions.x, h = m_viewDimensions.y;
    // The direction has to be taken before the clamp, which would hide how far out the pointer
    // was. The edge itself counts as off screen, and left or right wins over top or bottom in a
    // corner.
    m_offScreenDir = p.x <= 0.0f   ? OffScreen_Left
                     : p.x >= w    ? OffScreen_Right
                     : p.y <= 0.0f ? OffScreen_Top
                     : p.y >= h    ? OffScreen_Bottom
                                   : OffScreen_None;
    p.x = std::clamp(p.x, 0.0f, w);
    p.y = std::clamp(p.y, 0.0f, h);
    p.z = 0.0f;
}

void Reticle::UpdateProjection(Camera*) {
    // The returned value must go back to HudRestoreCollision after both rays have been cast, so
    // any new exit from this method has to restore it and pop the view too.
    const int suspended = m_owner ? m_owner->HudSuspendCollision() : 0;
    QVView_Push();
    ClampScreenPos();
    CameraManager* cams = CameraManager::Get();
    Camera* cam = cams ? cams->GetActiveCamera() : nullptr;
    PZHud* hud = PZHud::Get();
    const float rectX = hud ? hud->m_rect.x : 0.0f;
    QVVector3 camPos(0, 0, 0);
    if (cam) {
        const CameraData& d = cam->m_cameraDataVisual;
        QVView_SetProjection(gGlobalCameraFOV, d.fNearPlane, d.fFarPlane);
        QVView_SetCameraMatrix(d.matrix);
        QVView_SetAspectRatio(1.3333334f);
        camPos = d.matrix.Translation3();
    }
    // The pointer is relative to the HUD rectangle, so the rectangle's x is added to get a
    // position in the whole view. The view set up above must still be active here.
    QVView_TransformPoint2Dto3D(m_screenPosPixel.x + rectX, m_screenPosPixel.y, 10000.0f, &m_worldPos);
    QVVector3 dir = m_worldPos - camPos;
    const float len2 = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
    // A near-zero vector can't be normalised without dividing by almost nothing, so it becomes a
    // zero direction.
    dir = len2 < 0.000001f ? QVVector3(0, 0, 0) : dir * (1.0f / sqrtf(len2));
    // Starting 200 units ahead of the camera means that anything nearer than that is never hit.
    const QVVector3 start = camPos + dir * 200.0f;
    QVVector3 hitPos;
    QVProp* hitProp = nullptr;
    m_projectionCollisionTime = 1.0f;
    const bool hit = cam && m_owner && m_owner->HudRayCollide(start, m_worldPos, &hitPos, &hitProp);
    if (hit) {
        // The aimed point lies 20 units beyond the hit, along the ray. A hit 1480 units from the
        // start gives 1500 / 6000 = 0.25 as the collision time; with no hit it stays 1.
        m_worldPos = hitPos + dir * 20.0f;
        m_projectionCollisionTime = std::clamp((m_worldPos - start).Magnitude() / kRayLength, 0.0f, 1.0f);
    }
    m_propUnderReticle = nullptr;
    if (m_owner && m_owner->HudHasPlayerBrain()) {
        if (hit && hitProp && m_owner->HudIsHostileLiving(hitProp)) m_propUnderReticle = hitProp;
        QVVector3 from, to;
        if (m_owner->HudGunRay(&from, &to)) {
            QVVector3 gunHit;
            QVProp* gunProp = nullptr;
            const bool hit2 = m_owner->HudRayCollide(from, to, &gunHit, &gunProp);
            // Needs the camera view pushed above, so it must come before QVView_Pop. A gun ray
            // that hits nothing is marked at its far end.
            QVView_TransformPoint3Dto2D(&m_weaponRayPixel, hit2 ? gunHit : to);
            // True only when the camera ray and the gun ray meet the same hostile prop; something
            // standing between gun and target makes it false.
            m_bWeaponAimedAtTargetProp = m_propUnderReticle && hit2 && gunProp == m_propUnderReticle;
        }
    }
    QVView_Pop();
    if (m_owner) m_owner->HudRestoreCollision(suspended);
    m_reticleRotation += 1.5f * kTwoPi * gUpdateTimeDelta;
    // The mark turns 1.5 times per second. One subtraction is enough as long as a frame is shorter
    // than two thirds of a second.
    if (m_reticleRotation > kTwoPi) m_reticleRotation -= kTwoPi;
    m_reticleAlpha = std::max(m_reticleAlpha - 0.3f * gUpdateTimeDelta, 0.0f);
}

// Shrinks with distance down to a minimum. With the default values, a collision time of 0.25 gives
// 25 * 0.75 = 18.75, and from 0.6 upwards the result stays at 10.
float Reticle::Radius() const {
    return std::max(s_reticleData.defaultReticleRadius * (1.0f - m_projectionCollisionTime),
                    s_reticleData.minReticleRadius);
}

// `h` is half the side, so the quad covers 2h by 2h around x, y. The corners go in zigzag order,
// left then right, upper pair before lower.
void Reticle::DrawQuad(QVMaterial* material, float x, float y, float h, float rotation, const QVVector4& colour) {
    Matrix m = Matrix::identity;
    if (rotation != 0.0f) m.SetRotationPYR(QVVector3(0.0f, 0.0f, rotation));
    m.SetTranslation(QVVector3(x, y, 0.0f));
    QVMaterial_SetMaterial(material);
    QVPrimitive(12, 1);
    QVSetMatrix(m);
    QVBegin(4);
    QVSetColorV(colour);
    QVSetTexCoord1F(0, 0);
    QVSetPositionV(QVVector3(-h, -h, 0));
    QVSetTexCoord1F(1, 0);
    QVSetPositionV(QVVector3(h, -h, 0));
    QVSetTexCoord1F(0, 1);
    QVSetPositionV(QVVector3(-h, h, 0));
    QVSetTexCoord1F(1, 1);
    QVSetPositionV(QVVector3(h, h, 0));
    QVEnd();
    QVEndPrimitive();
}

// The tip sits at the origin, which Draw has moved to the clamped pointer position, and the base
// lies inwards so the arrow stays on screen. The default case serves the bottom edge, as Draw
// calls this only with a direction set.
void Reticle::DrawArrow() {
    const float L = s_reticleData.offScreenArrowLength, W = s_reticleData.offScreenArrowWidth;
    QVVector3 a, b;
    switch (m_offScreenDir) {
    case OffScreen_Left: a = QVVector3(L, -W / 2, 0); b = QVVector3(L, W / 2, 0); break;
    case OffScreen_Right: a = QVVector3(-L, -W / 2, 0); b = QVVector3(-L, W / 2, 0); break;
    case OffScreen_Top: a = QVVector3(-W / 2, L, 0); b = QVVector3(W / 2, L, 0); break;
    default: a = QVVector3(-W / 2, -L, 0); b = QVVector3(W / 2, -L, 0); break;
    }
    QVMaterial_SetMaterial(nullptr);
    QVPrimitive(12, 1);
    QVBegin(3);
    QVSetColorV(m_reticleColour);
    QVSetTexCoord1F(0, 0);
    QVSetPositionV(QVVector3(0, 0, 0));
    QVSetTexCoord1F(0, 0);
    QVSetPositionV(a);
    QVSetTexCoord1F(0, 0);
    QVSetPositionV(b);
    QVEnd();
    QVEndPrimitive();
}

void Reticle::Draw() {
    CameraManager* cams = CameraManager::Get();
    if (cams && cams->IsFeatureCamPlaying()) return;
    if (!m_isEnabled || m_isHidden || m_isLocked) {
        ClearTargets();
        return;
    }
    // Grows by 5 after each ring, and the marks below use the final value. With no extra rings and
    // a radius of 18.75, the scan quad is drawn at 18.75 and the lock quad at 23.75.
    float r = Radius();
    PZHud* hud = PZHud::Get();
    const float x = m_screenPosPixel.x + (hud ? hud->m_rect.x : 0.0f), y = m_screenPosPixel.y;
    QVView_Push();
    QVView_SetOrtho(nullptr);
    if (m_offScreenDir != OffScreen_None) {
        Matrix m = Matrix::identity;
        m.SetTranslation(QVVector3(x, y, 0.0f));
        QVSetMatrix(m);
        DrawArrow();
        QVView_Pop();
        return;
    }
    // An index outside the table borrows the normal set's art here, while the switch below still
    // sees the raw value and draws no spin quad for it.
    const ReticleMaterialSet& set =
        m_reticleSets[m_currentSet >= 0 && m_currentSet < AIR_Max ? m_currentSet : AIR_Normal];
    for (int i = 0; i <= m_numReticleRings; ++i) {
        DrawQuad(set.m_materialScan, x, y, r, 0.0f, m_reticleColour);
        r += 5.0f;
    }
    if (m_ShowTargetting) {
        // This point came out of the view transform, so unlike the pointer it gets no rectangle
        // offset.
        const QVVector3 ray(m_weaponRayPixel.x, m_weaponRayPixel.y, 0.0f);
        if (m_currentSet == AIR_Vehicle) {
            DrawQuad(set.m_materialLock, ray.x, ray.y, r, 0.0f, m_reticleColour);
            m_prevWeaponRayPixel = m_weaponRayPixel;
        } else {
            DrawQuad(set.m_materialLock, x, y, r, 0.0f, m_reticleColour);
        }
        switch (m_currentSet) {
        case AIR_Normal:
            if (m_bWeaponAimedAtTargetProp) DrawQuad(set.m_materialTargetting, x, y, r, m_reticleRotation, m_reticleColour);
            break;
        case AIR_Rocket:
            // This mark does not turn; it fades through m_reticleAlpha while the secondary fire
            // lasts.
            if (m_ownerShootingSecondary)
                DrawQuad(set.m_materialTargetting, x, y, r, 0.0f,
                         QVVector4(m_reticleColour.x, m_reticleColour.y, m_reticleColour.z, m_reticleAlpha));
            break;
        case AIR_Minigun:
            if (m_ownerShootingSecondary) DrawQuad(set.m_materialTargetting, x, y, r, m_reticleRotation, m_reticleColour);
            break;
        case AIR_Vehicle:
            if (m_bWeaponAimedAtTargetProp)
                DrawQuad(set.m_materialTargetting, ray.x, ray.y, r, m_reticleRotation, m_reticleColour);
            break;
        default:
            break;
        }
    }
    QVView_Pop();
}
