/*
 * Takes a camera override from loading to teardown and answers what the cameras ask of it.
 * LoadDone registers it with the camera manager, makes room for its transition targets and
 * compiles its scripts; Resolve then binds the targets by name, and Deinit releases these and
 * unregisters. The rail and feature kinds call the base step and add their splines, withdrawing
 * from the manager when their data cannot be used.
 */
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"

#include "game/Camera/CameraManager.h"
#include "game/Script/Language/ScriptManager.h"
#include "platform/OS.h"

const EnumReflect CameraOverrideSweepFrustumFlagTable[] = {
    {"SFP_Left", SFP_Left}, {"SFP_Right", SFP_Right}, {"SFP_Bottom", SFP_Bottom},
    {"SFP_Top", SFP_Top},   {"SFP_Near", SFP_Near},   {"SFP_Far", SFP_Far},
    {nullptr, 0},
};
const int CameraOverrideSweepFrustumFlagFlags = 0;

namespace {
const float kDegToRad = 0.0174532924f;

const char* EntityName(const GameEntity* e) {
    return e->pDescriptor && e->pDescriptor->pName ? e->pDescriptor->pName : "camera override";
}
}  // namespace

// ---- records

int CameraOverrideReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    // The compiled script pointers are not in the field list, so the per-field calls below do not
    // reach them and they are cleared by hand.
    if (m == RM_Init) pCompiledScriptOnEnter = pCompiledScriptOnExit = nullptr;
    CAMERAOVERRIDEREFLECT_FIELDS(REFLECT_CALL)
    return GameEntityReflect::ReflectAll(line, m);
}

REFLECT_RECORD_REFLECTALL_BASE(CameraOverrideBoxVolumeReflect, CAMERAOVERRIDEBOXVOLUMEREFLECT_FIELDS,
                               CameraOverrideReflect)
REFLECT_RECORD_REFLECTALL_BASE(CameraOverrideSphereVolumeReflect, CAMERAOVERRIDESPHEREVOLUMEREFLECT_FIELDS,
                               CameraOverrideReflect)
REFLECT_RECORD_REFLECTALL_BASE(CameraOverrideRailReflect, CAMERAOVERRIDERAILREFLECT_FIELDS, CameraOverrideReflect)
REFLECT_RECORD_REFLECTALL(CameraOverrideFeatureNode, CAMERAOVERRIDEFEATURENODE_FIELDS)

int CameraOverrideFeatureReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    if (m == RM_Init) pCompiledScriptOnComplete = nullptr;
    CAMERAOVERRIDEFEATUREREFLECT_FIELDS(REFLECT_CALL)
    return CameraOverrideReflect::ReflectAll(line, m);
}

// ---- descriptors

bool CameraOverrideDescriptor::CreateReflect() {
    pReflect = QV_NEW CameraOverrideTemplateReflect;
    return true;
}
#define CAMERA_OVERRIDE_DESCRIPTOR_BODY(Kind)     \
    bool Kind##Descriptor::CreateReflect() {      \
        pReflect = QV_NEW Kind##TemplateReflect;  \
        return true;                              \
    }
CAMERA_OVERRIDE_DESCRIPTOR_BODY(CameraOverrideBoxVolume)
CAMERA_OVERRIDE_DESCRIPTOR_BODY(CameraOverrideSphereVolume)
CAMERA_OVERRIDE_DESCRIPTOR_BODY(CameraOverrideRail)
CAMERA_OVERRIDE_DESCRIPTOR_BODY(CameraOverrideFeature)

// ---- the override base

void CameraOverride::Init() {
    m_IsEnabled = 0;
    m_pTransitionTargets = nullptr;
    GameEntity::Init();
    if (CameraOverrideReflect* r = Record()) r->pCompiledScriptOnEnter = r->pCompiledScriptOnExit = nullptr;
}

void CameraOverride::LoadDone() {
    GameEntity::LoadDone();
    CameraOverrideReflect* r = Record();
    // Registration comes before the record check, so derived kinds that refuse their data
    // afterwards have to remove themselves again.
    if (CameraManager* cm = CameraManager::Get()) cm->AddCameraOverride(this);
    // Just the value 1 enables; a 2 in the record would leave the override off.
    m_IsEnabled = r && r->bInitiallyEnabled == 1;
    if (!r) return;
    if (r->iTransitionCount > 0) {
        // One handle per transition, with index i matching pTransitions[i]. The block is raw
        // memory, so each handle is constructed in place. With no transitions the pointer stays
        // null, which Resolve and GetCameraTransitionData take as nothing to do.
        m_pTransitionTargets = (GameEntityHandle*)QV_ALLOC(sizeof(GameEntityHandle) * r->iTransitionCount);
        for (int i = 0; i < r->iTransitionCount; i++) new (&m_pTransitionTargets[i]) GameEntityHandle();
    }
    if (r->pScriptOnEnter) r->pCompiledScriptOnEnter = ScriptManager::Compile(r->pScriptOnEnter);
    if (r->pScriptOnExit) r->pCompiledScriptOnExit = ScriptManager::Compile(r->pScriptOnExit);
}

void CameraOverride::Resolve() {
    GameEntity::Resolve();
    RegionHelper::Resolve(GetRegionReflect());
    CameraOverrideReflect* r = Record();
    if (!r || !m_pTransitionTargets) return;
    // A name that finds nothing yet is not final: GetCameraTransitionData tries unresolved handles
    // again.
    for (int i = 0; i < r->iTransitionCount; i++) m_pTransitionTargets[i].Resolve(r->pTransitions[i].pTransitionCameraName);
}

void CameraOverride::Deinit() {
    if (m_pTransitionTargets) {
        QVH_FREE(m_pTransitionTargets, __FILE__, __LINE__);
        m_pTransitionTargets = nullptr;
    }
    if (CameraOverrideReflect* r = Record()) {
        ScriptManager::Destroy(&r->pCompiledScriptOnEnter);
        ScriptManager::Destroy(&r->pCompiledScriptOnExit);
    }
    // A rail or feature refused in LoadDone was removed there already, so this can be a second
    // removal of the same override.
    if (CameraManager* cm = CameraManager::Get()) cm->RemoveCameraOverride(this);
    GameEntity::Deinit();
}

void CameraOverride::Message(QVMessage* msg) {
    if (msg && msg->eType == MSG_Enable) {
        m_IsEnabled = 1;
    } else if (msg && msg->eType == MSG_Disable) {
        // Disabling stops here, while enabling also goes on to GameEntity::Message. The effect
        // shows when IsTargetWithin next answers false.
        m_IsEnabled = 0;
        return;
    }
    GameEntity::Message(msg);
}

bool CameraOverride::IsTargetWithin(const QVVector3& p) {
    return m_IsEnabled && RegionHelper::IsTargetWithin(GetRegionReflect(), p, nullptr, nullptr);
}

int CameraOverride::GetPriority() { return Record() ? Record()->iPriority : 0; }

float CameraOverride::GetNearPlaneOffset() { return Record() ? Record()->fNearPlaneOffset : 0.0f; }

int CameraOverride::GetPushPlanes() { return Record() ? Record()->iPlayerPushPlanesEnabled : 0; }

int CameraOverride::GetKillPlanes() { return Record() ? Record()->iPlayerKillPlanesEnabled : 0; }

// Every CameraOverrideBase is a CameraOverride: the cameras know overrides
// only by this base, which nothing else derives from.
CameraTransitionData* CameraOverride::TransitionDataTo(CameraOverrideBase* to) {
    // CameraOverrideBase is the second base class, so its address inside the object can differ
    // from the CameraOverride's; static_cast makes that adjustment and a reinterpreting cast would
    // not.
    return to ? GetCameraTransitionData(static_cast<CameraOverride*>(to)) : nullptr;
}

void CameraOverride::OnEnter() {
    if (CameraOverrideReflect* r = Record()) ScriptManager::Run(r->pCompiledScriptOnEnter, this);
}

void CameraOverride::OnExit() {
    if (CameraOverrideReflect* r = Record()) ScriptManager::Run(r->pCompiledScriptOnExit, this);
}

// Looks for the transition leading to the given entity, comparing uniqueID rather than pointers.
// The first match wins: with targets A, B, A, asking for A returns entry 0. The result points into
// the record, so the caller must not free it; null means none was found.
CameraTransitionData* CameraOverride::GetCameraTransitionData(GameEntity* to) {
    CameraOverrideReflect* r = Record();
    if (!to || !r || !m_pTransitionTargets) return nullptr;
    for (int i = 0; i < r->iTransitionCount; i++) {
        GameEntityHandle& h = m_pTransitionTargets[i];
        if (!h.IsValid()) h.Resolve(r->pTransitions[i].pTransitionCameraName);
        if (h.IsValid() && h.pEntity->uniqueID == to->uniqueID) return &r->pTransitions[i];
    }
    return nullptr;
}

// ---- kinds

bool CameraOverrideBoxVolume::CreateReflect() {
    // Box() casts pReflect to this type without a check, so the type allocated here and that cast
    // must change together; the other kinds pair up the same way.
    pReflect = QV_NEW CameraOverrideBoxVolumeReflect;
    return true;
}

bool CameraOverrideSphereVolume::CreateReflect() {
    pReflect = QV_NEW CameraOverrideSphereVolumeReflect;
    return true;
}

bool CameraOverrideRail::CreateReflect() {
    pReflect = QV_NEW CameraOverrideRailReflect;
    return true;
}

void CameraOverrideRail::LoadDone() {
    CameraOverride::LoadDone();
    // Check returns null for a usable rail, otherwise the text of the problem. The base LoadDone
    // has already registered this override, hence the removal, and the splines are not built.
    if (const char* problem = CameraRailSplines::Check(Rail())) {
        OSReport("%s (id %d): %s; the rail is not used\n", EntityName(this), LogID(), problem);
        if (CameraManager* cm = CameraManager::Get()) cm->RemoveCameraOverride(this);
        return;
    }
    splines.Init(Rail());
}

void CameraOverrideRail::Deinit() {
    splines.Deinit();
    CameraOverride::Deinit();
}

void CameraOverrideFeature::Init() {
    pPositionSpline = nullptr;
    fTimeMod = 0.2f;
    fTimeStep = 1.0f;
    hTargetEntity = nullptr;
    CameraOverride::Init();
}

bool CameraOverrideFeature::CreateReflect() {
    pReflect = QV_NEW CameraOverrideFeatureReflect;
    return true;
}

void CameraOverrideFeature::LoadDone() {
    CameraOverride::LoadDone();
    CameraOverrideFeatureReflect* r = Feature();
    if (!r) return;
    if (r->iNodeCount < 1) {
        OSReport("%s (id %d): a feature camera without nodes (\"pNode\"); it is not used\n", EntityName(this),
                 LogID());
        if (CameraManager* cm = CameraManager::Get()) cm->RemoveCameraOverride(this);
        return;
    }
    // Placement new into QV_ALLOC memory, which is why Deinit calls the destructor itself before
    // QVH_FREE.
    pPositionSpline = new (QV_ALLOC(sizeof(TZSpline))) TZSpline;
    pPositionSpline->Init(r->iNodeCount, false);
    for (int i = 0; i < r->iNodeCount; i++) pPositionSpline->AddNode(r->pNode[i].mWorldMatrix.Translation3());
    // Share of the path flown per unit of time: a duration of 4 gives 0.25. A zero or negative
    // duration falls back to 1 instead of dividing by it.
    fTimeMod = r->fDuration > 0.0f ? 1.0f / r->fDuration : 1.0f;
    // Share of the path between neighbouring nodes: 5 nodes make 4 segments of 0.25. A single node
    // has no segment, and the 1 avoids a division by zero.
    fTimeStep = r->iNodeCount > 1 ? 1.0f / (float)(r->iNodeCount - 1) : 1.0f;
    hTargetEntity = nullptr;
    if (r->pScriptOnComplete) r->pCompiledScriptOnComplete = ScriptManager::Compile(r->pScriptOnComplete);
}

void CameraOverrideFeature::Resolve() {
    CameraOverride::Resolve();
    // The target is optional: without a valid handle the camera state takes its aim from the node
    // rotations.
    if (CameraOverrideFeatureReflect* r = Feature()) hTargetEntity.Resolve(r->pTargetName);
}

void CameraOverrideFeature::Deinit() {
    if (CameraOverrideFeatureReflect* r = Feature()) ScriptManager::Destroy(&r->pCompiledScriptOnComplete);
    if (pPositionSpline) {
        pPositionSpline->Deinit();
        pPositionSpline->~TZSpline();
        QVH_FREE(pPositionSpline, __FILE__, __LINE__);
        pPositionSpline = nullptr;
    }
    CameraOverride::Deinit();
}

void CameraOverrideFeature::RunCompletionScript() {
    if (CameraOverrideFeatureReflect* r = Feature()) ScriptManager::Run(r->pCompiledScriptOnComplete, this);
}
