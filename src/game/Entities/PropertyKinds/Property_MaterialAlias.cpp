/*
 * Swaps one material of the entity's model for an override and back. Both components find the slot
 * by name in Resolve and remember the material there; Deinit puts it back before destroying the
 * overrides, so the model is not left holding a destroyed one. Update chooses by animation event
 * states while messages set the material directly, so the next Update can replace what a message
 * has shown. Show and Set do nothing without a model or a found slot.
 */
#include "game/Entities/PropertyKinds/Property_MaterialAlias.h"

#include "game/Animation/Animator.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/QVString.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"

namespace {

// Types carrying a material component are marked on their descriptor.
constexpr int kPropFlagMaterialAlias = 0x20;

void MarkType(GameEntity* entity) {
    if (entity && entity->pDescriptor) entity->Desc()->propFlags |= kPropFlagMaterialAlias;
}

// A missing animator or event name counts as not firing.
bool EventFires(GameEntity* entity, const char* name) {
    return entity && entity->pAnimator && name && entity->pAnimator->GetEventState(name);
}

}  // namespace

int Property_FindMaterial(QVModel* model, const char* name) {
    const int count = model ? QVModel_GetNmbrOfMaterials(model) : 0;
    if (!name) return -1;
    for (int i = 0; i < count; i++) {
        QVMaterial* m = QVModel_GetMaterial(model, i, false);
        const char* n = m ? QVMaterial_GetName(m) : nullptr;
        if (n && QVString_CaseCompare(n, name) == 0) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Material alias

bool Property_MaterialAlias::CreateReflect() { return MakeReflect<PropertyReflect_MaterialAlias>(); }

void Property_MaterialAlias::Init(GameEntity* entity, PropertyReflect* record) {
    Property::Init(entity, record);
    MarkType(entity);
}

void Property_MaterialAlias::Show(bool override) {
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    if (!model || m_materialIndex < 0) return;
    QVModel_SetMaterial(model, m_materialIndex, override ? m_pMaterialNew : m_pMaterialOld);
}

void Property_MaterialAlias::Resolve() {
    m_materialIndex = -1;
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    if (!model) {
        m_enabled = false;
        return;
    }
    const PropertyReflect_MaterialAlias* r = Record();
    m_enabled = r->iEnabled > 0;
    m_materialIndex = Property_FindMaterial(model, r->pModelMaterialName);
    // Must be read before the override is shown, or the override would be remembered as the
    // model's own.
    m_pMaterialOld = m_materialIndex >= 0 ? QVModel_GetMaterial(model, m_materialIndex, false) : nullptr;
    // A repeated Resolve keeps the override already made, since creating another would overwrite
    // the only pointer held to it here.
    if (!m_pMaterialNew && r->pOverrideMaterialName) m_pMaterialNew = QVMaterial_Create(r->pOverrideMaterialName);
    // With a disable event the override shows from the start if enabled; with no events the
    // enabled flag alone decides. With just an enable event the material is left alone until
    // Update.
    if (r->pDisableAnimEvent && m_enabled) Show(true);
    if (!r->pEnableAnimEvent && !r->pDisableAnimEvent) Show(m_enabled);
}

void Property_MaterialAlias::Update() {
    if (!m_enabled || !pEntity || !pEntity->pAnimator) return;
    const PropertyReflect_MaterialAlias* r = Record();
    // The event state is read afresh at every update, so the model's own material returns once the
    // enable event stops firing. When both events are named, the second call decides.
    if (r->pEnableAnimEvent) Show(EventFires(pEntity, r->pEnableAnimEvent));
    if (r->pDisableAnimEvent) Show(!EventFires(pEntity, r->pDisableAnimEvent));
}

void Property_MaterialAlias::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_On:
        case MSG_TrapOn:
        case MSG_WarningOn:
        case MSG_EnableMaterialAlias:
            Show(true);
            m_enabled = true;
            break;
        case MSG_Off:
        case MSG_TrapOff:
        case MSG_WarningOff:
        case MSG_DisableMaterialAlias:
            Show(false);
            // Clearing the flag also stops Update, so animation events cannot bring the override
            // back until an On message.
            m_enabled = false;
            break;
        default: break;
    }
    Property::Message(msg);
}

void Property_MaterialAlias::Deinit() {
    Show(false);
    if (m_pMaterialNew) QVMaterial_Destroy(&m_pMaterialNew);
    m_pMaterialNew = nullptr;
}

// ---------------------------------------------------------------------------
// Multi-material alias

bool Property_MultiMaterialAlias::CreateReflect() { return MakeReflect<PropertyReflect_MultiMaterialAlias>(); }

void Property_MultiMaterialAlias::Init(GameEntity* entity, PropertyReflect* record) {
    Property::Init(entity, record);
    MarkType(entity);
}

// The array runs parallel to the record's pAliases, with null for an alias that names no override.
// With no aliases it stays null, which the other methods test for.
void Property_MultiMaterialAlias::Init() {
    const PropertyReflect_MultiMaterialAlias* r = Record();
    m_ppMaterials = nullptr;
    if (r->aliasCount <= 0) return;
    m_ppMaterials = (QVMaterial**)QV_ALLOC(sizeof(QVMaterial*) * (size_t)r->aliasCount);
    for (int i = 0; i < r->aliasCount; i++) {
        const char* name = r->pAliases[i].pOverrideMaterialName;
        m_ppMaterials[i] = name ? QVMaterial_Create(name) : nullptr;
    }
}

void Property_MultiMaterialAlias::Resolve() {
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    m_materialIndex = Property_FindMaterial(model, Record()->pModelMaterialName);
    m_pMaterialOld = m_materialIndex >= 0 ? QVModel_GetMaterial(model, m_materialIndex, false) : nullptr;
}

void Property_MultiMaterialAlias::Set(QVMaterial* material) {
    QVModel* model = pEntity ? pEntity->pModel : nullptr;
    if (model && m_materialIndex >= 0) QVModel_SetMaterial(model, m_materialIndex, material);
}

void Property_MultiMaterialAlias::Update() {
    if (!pEntity || !pEntity->pAnimator || !m_ppMaterials) return;
    const PropertyReflect_MultiMaterialAlias* r = Record();
    // The first matching alias wins. One with a disable event matches whenever that event is not
    // firing, so the aliases after it are reached only while it fires. When none matches, the
    // material set last stays.
    for (int i = 0; i < r->aliasCount; i++) {
        const MaterialAlias& a = r->pAliases[i];
        if ((a.pDisableAnimEvent && !EventFires(pEntity, a.pDisableAnimEvent)) ||
            (a.pEnableAnimEvent && EventFires(pEntity, a.pEnableAnimEvent))) {
            Set(m_ppMaterials[i]);
            return;
        }
    }
}

void Property_MultiMaterialAlias::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_TrapOn:
        case MSG_WarningOn:
            // Index 0 exists whenever the array does, as Init allocates only for a count above
            // zero.
            if (m_ppMaterials) Set(m_ppMaterials[0]);
            break;
        case MSG_TrapOff:
        case MSG_WarningOff: Set(m_pMaterialOld); break;
        default: break;
    }
    Property::Message(msg);
}

void Property_MultiMaterialAlias::Deinit() {
    Set(m_pMaterialOld);
    if (!m_ppMaterials) return;
    // The array does not keep its own length, so the record's count must still be the one Init
    // allocated for.
    for (int i = 0; i < Record()->aliasCount; i++)
        if (m_ppMaterials[i]) QVMaterial_Destroy(&m_ppMaterials[i]);
    QVH_FREE(m_ppMaterials, __FILE__, __LINE__);
    m_ppMaterials = nullptr;
}
