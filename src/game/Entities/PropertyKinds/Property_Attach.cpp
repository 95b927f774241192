/*
 * Places one prop on another by reference points, and runs a second collision body that follows a
 * point of its entity's model. In both halves Init resolves reference point names to indices, with
 * -1 for none, and Update reads those indices each frame to build a world matrix. The attached
 * prop is reached through a handle that is tested before use, while the body's mesh model and
 * collision data are held as plain pointers that Deinit destroys. Init must have run before
 * Update, as it sets the indices and pointers the rest depends on.
 */
#include "game/Entities/PropertyKinds/Property_Attach.h"

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/TZProp.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {
constexpr unsigned int kCollisionMaterialBit = 0x4000;

// Clears bit 0x4000 of the entity type's material word for a scope.
class MaterialBitCleared {
public:
    // Without an entity, or with a descriptor of another kind, d is null and the whole object does
    // nothing.
    explicit MaterialBitCleared(GameEntity* e)
        : d(e ? dynamic_cast<TZPropDescriptor*>(e->pDescriptor) : nullptr), saved(d ? d->materialID : 0) {
        if (d) d->materialID &= ~(int)kCollisionMaterialBit;
    }
    ~MaterialBitCleared() {
        // The word belongs to the type, so it must go back as it was or other entities of that
        // type would see the bit cleared.
        if (d) d->materialID = saved;
    }

private:
    TZPropDescriptor* d;
    int saved;
};

// A missing model or name gives -1, the value callers treat as "no reference point".
int RefPointOf(QVModel* model, const char* name) {
    return model && name ? QVModel_GetRefPointIndex(model, name) : -1;
}
}  // namespace

// ---------------------------------------------------------------------------
// Attach prop

void Property_AttachProp::Init() {
    m_hAttachedProp = nullptr;
    m_ownerRefPoint = m_attachedRefPoint = -1;
    QVProp* prop = gQV && Record()->pPropName ? gQV->CreateProp(Record()->pPropName, nullptr, nullptr) : nullptr;
    GameEntity* attached = prop ? dynamic_cast<GameEntity*>(prop) : nullptr;
    if (attached) {
        m_hAttachedProp = attached;
        if (attached->gameEntityFlags & GEFLAG_AttachedItem)
            if (auto* item = dynamic_cast<AttachedItem*>(attached)) item->Setup(pEntity);
        attached->Enable();
        m_attachedRefPoint = RefPointOf(attached->pModel, Record()->pAttachRefPointName);
    }
    m_ownerRefPoint = RefPointOf(pEntity ? pEntity->pModel : nullptr, Record()->pOwnerRefPointName);
}

void Property_AttachProp::Update() {
    // The prop is reached only while its handle still holds it.
    if (!pEntity || !m_hAttachedProp.IsValid()) return;
    GameEntity* attached = m_hAttachedProp.pEntity;
    // The owner's own transform is the fallback; a valid owner reference point overwrites it.
    Matrix O = pEntity->pLocalToWorld ? *pEntity->pLocalToWorld : Matrix::identity;
    if (m_ownerRefPoint > -1 && pEntity->pModel) QVModel_CalculateRefPointWorldMatrix(pEntity->pModel, m_ownerRefPoint, &O);
    if (m_attachedRefPoint > -1 && attached->pModel) {
        Matrix R;
        QVModel_GetRefPointMatrix(attached->pModel, m_attachedRefPoint, &R, false);
        Matrix inv;
        // Undoing the prop's local reference point before applying the target makes the two points
        // meet, not the origins. With no rotation, a point 2 units along an axis and a target at
        // 10 put the prop's origin at 8.
        inv.InverseSimple(&R);
        Matrix placed;
        placed.Multiply(&inv, &O);
        attached->TeleportTransform(placed);
    } else {
        attached->TeleportTransform(O);
    }
}

void Property_AttachProp::Message(QVMessage* msg) {
    if (msg->eType == MSG_Fire && m_hAttachedProp.IsValid()) {
        QVMessage fire{MSG_Fire, nullptr};
        m_hAttachedProp.Message(&fire);
    }
    Property::Message(msg);
}

// ---------------------------------------------------------------------------
// Physics actor

void Property_PhysicsActor::Init() {
    m_pPhysicsModel = nullptr;
    m_pPhysicsActor = nullptr;
    m_refPointIndex = -1;
    // Leaving here keeps both pointers null and the index at -1, which the other methods test for.
    if (!pEntity || !pEntity->pModel || !Record()->pMeshFile) return;
    m_pPhysicsModel = QVModel_Create(Record()->pMeshFile, nullptr, 2, nullptr);
    if (!m_pPhysicsModel) return;
    if (const Matrix* world = QVModel_GetWorldMatrix(pEntity->pModel)) QVModel_SetWorldMatrix(m_pPhysicsModel, *world);
    {
        // The inner block ends the guard's life right after creation, so the type's material word
        // is restored before anything else runs.
        MaterialBitCleared cleared(pEntity);
        m_pPhysicsActor = CollisionData::Create(pEntity, m_pPhysicsModel, QVCM_Dynamic);
    }
    if (m_pPhysicsActor) m_pPhysicsActor->physInfo.pDesc = &m_PhysDesc;
    m_refPointIndex = RefPointOf(pEntity->pModel, Record()->pRefPointAttachName);
    if (m_pPhysicsActor) {
        MaterialBitCleared cleared(pEntity);
        m_pPhysicsActor->Enable();
    }
}

void Property_PhysicsActor::Deinit() {
    // The collision data was created from the model, so it goes first, while the model still
    // exists.
    if (m_pPhysicsActor) CollisionData::Destroy(m_pPhysicsActor);
    m_pPhysicsActor = nullptr;
    if (m_pPhysicsModel) QVModel_Destroy(m_pPhysicsModel);
    m_pPhysicsModel = nullptr;
    m_PhysDesc.Deinit();
}

void Property_PhysicsActor::Update() {
    // Without a reference point the body stays where Init placed it.
    if (m_refPointIndex == -1 || !pEntity || !pEntity->pModel) return;
    Matrix M;
    QVModel_CalculateRefPointWorldMatrix(pEntity->pModel, m_refPointIndex, &M);
    if (m_pPhysicsActor) m_pPhysicsActor->SetTransform(M);
    if (m_pPhysicsModel) QVModel_SetWorldMatrix(m_pPhysicsModel, M);
}

void Property_PhysicsActor::Message(QVMessage* msg) {
    // The answer is written into the sender's message, and is -1 when no point was found.
    if (msg->eType == MSG_GetRefPointIndex) static_cast<MsgInt*>(msg)->iValue = m_refPointIndex;
    Property::Message(msg);
}

void Property_PhysicsActor::Enable() {
    if (m_pPhysicsActor && m_pPhysicsActor->PhysicsData) QVPhysicsActor_Enable(m_pPhysicsActor->PhysicsData);
}

void Property_PhysicsActor::Disable() {
    if (m_pPhysicsActor && m_pPhysicsActor->PhysicsData) QVPhysicsActor_Disable(m_pPhysicsActor->PhysicsData);
}
