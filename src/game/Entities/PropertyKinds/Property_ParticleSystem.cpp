/*
 * Runs a particle system that belongs to an entity component and lets messages switch or burst it.
 * Init creates the system by name, Resolve adds a draw instance and sets the starting emitter
 * state, and then Update places and advances the system before Draw renders it. The reference form
 * reuses all of this and changes only where the effect stands, by passing its own Placement to the
 * shared Update. A record without a system name leaves pParticleSystem null, so the code that
 * walks the update instances checks for that first.
 */
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"

#include <strings.h>

#include "game/Effects/VISFXParticleSystem.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "gameplay/TZParticleSystem.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVMessage.h"

namespace {

Matrix At(const QVVector3& pos) {
    Matrix m = Matrix::identity;
    m.SetTranslation(pos);
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------
// The component

bool Property_ParticleSystem::CreateReflect() { return MakeReflect<PropertyReflect_ParticleSystem>(); }

void Property_ParticleSystem::Init() {
    bOn = false;
    pParticleSystem = nullptr;
    pParticleDrawInstance = nullptr;
    m_pData = nullptr;
    m_emitterCount = 0;
    PropertyReflect_ParticleSystem* r = Record();
    if (!r) return;
    r->bInstance = 0;
    if (r->pParticleSystemName) pParticleSystem = QVParticleSystem_Create(r->pParticleSystemName);
}

void Property_ParticleSystem::Deinit() {
    QVParticleDrawInstance_Destroy(&pParticleDrawInstance);
    // The system is owned by the chunk, so its pointer is only dropped.
    pParticleSystem = nullptr;
}

void Property_ParticleSystem::Resolve() {
    if (!pParticleSystem) return;
    const PropertyReflect_ParticleSystem* r = Record();
    bOn = true;
    for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem)
        u->SetFlags(u->flags | (r->bForceUpdate ? 2u : 1u));
    pParticleDrawInstance = QVParticleDrawInstance_CreateForSystem(pParticleSystem);
    if (!r->bLocalSpace) pParticleDrawInstance->flags |= 2;
    if (r->bForceDraw) pParticleDrawInstance->flags |= 4;
    // Both switch-offs must follow the loop above: EnableEmitters clears bit 2, which bForceUpdate
    // may just have set there. A component with an emitter id of 0 or more thus starts with its
    // emitters off.
    if (r->iEmitterID >= 0) EnableEmitters(false, -1);
    if (!r->bInitEnabled) {
        EnableEmitters(false, -1);
        bOn = false;
    }
}

void Property_ParticleSystem::Update() { Update(Matrix::identity); }

void Property_ParticleSystem::Update(const Matrix& placement) {
    if (!pParticleSystem) return;
    // Local space: the particles live in the component's frame and are drawn
    // through the placement; otherwise they are born at it and stay in the world.
    const bool local = Record()->bLocalSpace != 0;
    if (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance)
        u->SetGroupMatrix(local ? Matrix::identity : placement);
    if (pParticleDrawInstance) pParticleDrawInstance->localToWorld = local ? placement : Matrix::identity;
    // Replaces whatever On, Off or Resolve stored, so their value of bOn lasts only until the next
    // update.
    bOn = QVParticleSystem_Update(pParticleSystem);
}

void Property_ParticleSystem::Draw() { QVParticleDrawInstance_Draw(pParticleDrawInstance); }

int Property_ParticleSystem::EnableEmitters(bool on, int id) {
    // With a record id of 3, calls with 3 or -1 act and a call with 5 changes nothing.
    if (!pParticleSystem || (id != -1 && id != Record()->iEmitterID)) return 0;
    for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem)
        u->SetFlags(on ? (u->flags | 2u) : (u->flags & ~2u));
    return 0;
}

void Property_ParticleSystem::On() {
    EnableEmitters(true, -1);
    StartUpdate();
    bOn = true;
}

// Particles already in the air are left to live out their time; Disable kills them too.
void Property_ParticleSystem::Off() {
    EnableEmitters(false, -1);
    bOn = false;
}

// A component that starts disabled and is not on now stays off. After Disable has cleared bOn,
// such a component needs On, for example through MSG_On, to start again.
void Property_ParticleSystem::Enable() {
    if (!Record()->bInitEnabled && !bOn) return;
    On();
}

void Property_ParticleSystem::Disable() {
    QVParticleSystem_KillAllActiveParticles(pParticleSystem);
    StopUpdate();
    EnableEmitters(false, -1);
    bOn = false;
}

void Property_ParticleSystem::StopUpdate() { QVParticleSystem_KillAllActiveParticles(pParticleSystem); }

void Property_ParticleSystem::SetColor(const QVVector4& colour) {
    if (pParticleDrawInstance) pParticleDrawInstance->color = colour;
}

void Property_ParticleSystem::Message(QVMessage* msg) {
    if (msg->eType == QVMSG_LeftUpdate) QVParticleSystem_KillAllActiveParticles(pParticleSystem);
    switch (msg->eType) {
        case MSG_On:
        case MSG_TrapOn:
        case MSG_WarningOn: On(); break;
        case MSG_Off:
        case MSG_TrapOff:
        case MSG_WarningOff: Off(); break;
        case MSG_Reset: QVParticleSystem_KillAllActiveParticles(pParticleSystem); break;
        case MSG_BurstEmitter: Burst(0, nullptr, nullptr); break;
        case MSG_Burst: MessageHandler_Burst(static_cast<MsgInt*>(msg)); break;
        default: break;
    }
    Property::Message(msg);
}

// Burst is virtual, so in the reference form the entity's position also becomes vManualPos and
// holds the effect there afterwards.
void Property_ParticleSystem::MessageHandler_Burst(MsgInt* msg) {
    QVVector3 at = QVVector3::zero;
    if (pEntity && pEntity->pLocalToWorld) at = pEntity->pLocalToWorld->Translation3();
    Burst(msg->iValue, nullptr, &at);
}

// Each instance's group matrix is set to pos just before its emitters burst, so the particles are
// born there, and then goes back to identity. The next Update puts the regular placement back. The
// result is false when there is no system, no name matches or no emitter has a pTZEmitter.
bool Property_ParticleSystem::Burst(int count, const char* updateInstanceName, QVVector3* pos) {
    bool burst = false;
    const QVVector3 still = QVVector3::zero;
    for (CQVParticleUpdateInstance* u = pParticleSystem ? pParticleSystem->pUpdateInstance : nullptr; u;
         u = u->pNextInSystem) {
        u->SetGroupMatrix(Matrix::identity);
        if (updateInstanceName) {
            const char* name = u->pTZParticleSystem ? u->pTZParticleSystem->GetName() : nullptr;
            // The comparison ignores case. An instance without a name must be dropped first, since
            // strcasecmp cannot take null.
            if (!name || strcasecmp(name, updateInstanceName) != 0) continue;
        }
        if (pos) u->SetGroupMatrix(At(*pos));
        for (CQVEmitter* e = u->pEmitters; e; e = e->pNext) {
            QVEmitter_Burst(u, e, count, -1, still, false);
            if (e->pTZEmitter) burst = true;
        }
        if (pos) u->SetGroupMatrix(Matrix::identity);
    }
    return burst;
}

// ---------------------------------------------------------------------------
// The reference form

bool Property_ParticleSystemRef::CreateReflect() { return MakeReflect<PropertyReflect_ParticleSystemRef>(); }

void Property_ParticleSystemRef::Init() {
    Property_ParticleSystem::Init();
    ResolveRefPoint();
    vManualPos = QVVector3::zero;
    // Placement multiplies by this scale, so it has to be 1 on each axis before Resolve or Update
    // first asks for a placement.
    vGroupMatrixScale = QVVector3(1.0f, 1.0f, 1.0f, 1.0f);
}

void Property_ParticleSystemRef::ResolveRefPoint() {
    iRefPointIndex = -1;
    const char* name = RefRecord() ? RefRecord()->pRefPointName : nullptr;
    // A separate variable keeps iRefPointIndex at -1 unless the lookup reports that the point
    // exists.
    int index = -1;
    if (name && pEntity && pEntity->pModel && QVModel_RefPointExists(pEntity->pModel, name, &index))
        iRefPointIndex = index;
}

// The first source available wins: the manual position, the reference point, the model's matrix,
// the entity's matrix, then identity. A manual position of exactly zero counts as none. The scale
// is applied last, to whichever was chosen, and affects the axes but not the position.
Matrix Property_ParticleSystemRef::Placement() const {
    Matrix p = Matrix::identity;
    if (vManualPos.MagSquared() != 0.0f) {
        p = At(vManualPos);
    } else if (QVModel* model = pEntity ? pEntity->pModel : nullptr) {
        if (iRefPointIndex != -1) QVModel_CalculateRefPointWorldMatrix(model, iRefPointIndex, &p);
        else p = *QVModel_GetWorldMatrix(model);
    } else if (pEntity && pEntity->pLocalToWorld) {
        p = *pEntity->pLocalToWorld;
    }
    p.Scale3x3(&p, vGroupMatrixScale);
    return p;
}

void Property_ParticleSystemRef::Resolve() {
    Property_ParticleSystem::Resolve();
    // A component that never updates is placed once.
    if (!pParticleSystem || !(Record()->flags & PRF_NoUpdate)) return;
    const Matrix p = Placement();
    for (CQVParticleUpdateInstance* u = pParticleSystem->pUpdateInstance; u; u = u->pNextInSystem)
        u->SetGroupMatrix(p);
}

void Property_ParticleSystemRef::Update() { Update(Placement()); }

// Passing a zero vector gives up the manual position and returns the effect to the model or
// entity; null changes nothing.
void Property_ParticleSystemRef::SetPos(QVVector3* pos) {
    if (pos) vManualPos = *pos;
}

bool Property_ParticleSystemRef::Burst(int count, const char* updateInstanceName, QVVector3* pos) {
    // The position outlives the burst: later updates keep placing the effect here until vManualPos
    // changes again.
    if (pos) vManualPos = *pos;
    // In local space the placement (now at pos) carries the particles there
    // when they are drawn: born at pos as well, they would show at twice it.
    const bool local = Record() && Record()->bLocalSpace;
    return Property_ParticleSystem::Burst(count, updateInstanceName, local ? nullptr : pos);
}
