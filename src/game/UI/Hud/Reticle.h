#pragma once
// The aiming mark of a player-controlled gunner: the pointer's screen
// position inside the HUD rectangle, the world point under it (what weapons
// aim at), the hostile entity under it and the active gun's ray, drawn as
// quads or as an arrow at the screen edge. Art from "ReticleSets.ini".
#include "game/Reflection/ReflectTables.h"
#include "qv/core/QVHeap.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Camera;
class HudActor;
class QVProp;
struct QVMaterial;

enum OffScreenDir {
    OffScreen_None = 0,
    OffScreen_Top = 1,
    OffScreen_Bottom = 2,
    OffScreen_Left = 3,
    OffScreen_Right = 4,
    OffScreen_Max = 5,
};

struct ReticleMaterialSet {
    QVMaterial* m_materialScan = nullptr;
    QVMaterial* m_materialLock = nullptr;
    QVMaterial* m_materialTargetting = nullptr;  // the spin quad
    bool m_showOnSecondary = false;
};

struct ReticleTarget {
    QVProp* m_prop = nullptr;
    QVVector3 m_screenPos;
};

struct TargetProp {
    QVVector3 vPos;
    QVProp* pProp = nullptr;
    bool bForceControlled = false;
    float timer = 0.0f;
    float radius = 0.0f;
    void Init() { *this = TargetProp{}; }
};

class Reticle : public QVHeapObject {
public:
    enum LockType { LockType_None = 0, LockType_Single = 1, LockType_Multi = 2, LockType_Max = 3 };
    struct ReticleData {
        bool invertY = false;
        float speedMultX = 4.0f, speedMultY = 4.0f;
        float maxReach = 1000.0f;
        float sweepSphereRadius = 0.5f;
        float defaultReticleRadius = 25.0f;
        float minReticleRadius = 10.0f;
        float lockedReticleRadiusFactor = 1.5f;
        float offScreenArrowLength = 40.0f;
        float offScreenArrowWidth = 20.0f;
        bool showDebugInfo = false;
        float targetedReticleSize = 30.0f;
        int lockStrategy = 1;
    };
    static ReticleData s_reticleData;
    static constexpr int kTargets = 10;

    QVInputDevices m_inputDevice = QVIDEV_Max;
    bool m_isEnabled = false, m_isLocked = false, m_isHidden = false;
    bool m_ShowTargetting = true;
    bool m_ownerShootingSecondary = false;
    bool m_bWeaponAimedAtTargetProp = false;
    QVVector4 m_reticleColour{1.0f, 1.0f, 1.0f, 1.0f};
    float m_reticleRotation = 0.0f;
    float m_reticleAlpha = 1.0f;
    bool m_usingAbsoluteScreenPosInput = false;
    QVVector3 m_screenPosRaw, m_screenPosPixel, m_weaponRayPixel, m_prevWeaponRayPixel, m_worldPos;
    ReticleMaterialSet m_reticleSets[AIR_Max];
    AttachItemReticle m_currentSet = AIR_Normal;
    QVVector3 m_LookAt;
    ReticleTarget m_targeted[kTargets];
    LockType m_lockType = LockType_None;
    float m_minLockDistance = 500.0f, m_maxLockDistance = 15000.0f;
    float m_DeadZone = 0.2f;
    int m_flickEdge = 4;
    QVVector3 m_flickScreenPos;
    float m_projectionCollisionTime = 0.0f;
    QVVector3 m_viewDimensions;
    HudActor* m_owner = nullptr;
    OffScreenDir m_offScreenDir = OffScreen_None;
    QVProp* m_propUnderReticle = nullptr;
    int m_numReticleRings = 0;
    int m_ownerTargetCount = 0;
    TargetProp m_ownerTargets[kTargets];
    TargetProp m_currentTarget;

    void Init();
    // Reads "ReticleSets.ini"; the normal set becomes current.
    void CreateMaterials();
    void Enable(QVInputDevices device);
    void Disable();
    void Deinit();
    void SetScreenPos(const QVVector3& pos);
    void Lock(LockType type) { m_lockType = type; }
    // Makes the item kind's set current; a value outside the sets shows no targeting marks.
    void SetReticleSet(AttachItemReticle set);
    void SetOwnerShootingSecondary(bool shooting);
    void Update(Camera* camera);
    void Draw();
    QVVector3 GetTargetPos() const { return m_worldPos; }
    void ClampScreenPos();
    void UpdateProjection(Camera* camera);
    void ClearTargets();
    void ResetOwnerTargets();
    // The quad half-size for the current distance of the aimed point.
    float Radius() const;

private:
    void DrawQuad(QVMaterial* material, float x, float y, float h, float rotation, const QVVector4& colour);
    void DrawArrow();
};
