/*
 * Gives a carried item its base behaviour, along with the name tables and records of its type.
 * HasModel splits most of the entity operations: an item with a model is drawn and moved as a
 * LitGameProp, while one without keeps a matrix of its own and borrows its owner's model. LoadDone
 * settles that and clears the owner, so Setup has to come after it. From then on SetWorldMatrix
 * moves the item, and Deinit lets go of the borrowed model before the base class tears down.
 */
#include "game/Entities/AttachedItems/AttachedItem.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Properties/Properties.h"
#include "game/Script/Language/ScriptManager.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"

// The entry with a null name ends the table, so new kinds go before it.
const EnumReflect AttachedItemTypeTable[] = {
    {"AIT_None", AIT_None},
    {"AIT_MeleeWeapon", AIT_MeleeWeapon},
    {"AIT_ProjectileWeapon", AIT_ProjectileWeapon},
    {"AIT_PlacementWeapon", AIT_PlacementWeapon},
    {"AIT_Mine", AIT_Mine},
    {"AIT_Shield", AIT_Shield},
    {"AIT_BeamLaser", AIT_BeamLaser},
    {"AIT_WeaponMask", AIT_WeaponMask},
    {nullptr, 0},
};
const int AttachedItemTypeFlags = 0;

// AIR_Vehicle and AIR_Max are values in code only.
const EnumReflect AttachItemReticleTable[] = {
    {"AIR_Normal", AIR_Normal},
    {"AIR_Grenade", AIR_Grenade},
    {"AIR_Rocket", AIR_Rocket},
    {"AIR_Minigun", AIR_Minigun},
    {nullptr, 0},
};
const int AttachItemReticleFlags = 0;

const EnumReflect MatrixAxisTable[] = {
    {"MA_PosX", MA_PosX}, {"MA_NegX", MA_NegX}, {"MA_PosY", MA_PosY}, {"MA_NegY", MA_NegY},
    {"MA_PosZ", MA_PosZ}, {"MA_NegZ", MA_NegZ}, {nullptr, 0},
};
const int MatrixAxisFlags = 0;

REFLECT_RECORD_REFLECTALL_BASE(AttachedItemTemplateReflect, ATTACHEDITEMTEMPLATEREFLECT_FIELDS,
                               GameEntityTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(AttachedItemReflect, ATTACHEDITEMREFLECT_FIELDS, GameEntityReflect)
REFLECT_RECORD_REFLECTALL(MeleeDamagePoint, MELEEDAMAGEPOINT_FIELDS)

// ---------------------------------------------------------------------------
// The type

bool AttachedItemDescriptor::CreateReflect() {
    pReflect = QV_NEW AttachedItemTemplateReflect;
    return pReflect != nullptr;
}

void AttachedItemDescriptor::LoadDone() {
    const AttachedItemTemplateReflect* t = static_cast<const AttachedItemTemplateReflect*>(pReflect);
    if (t && !t->bHasModel) pModel = nullptr;
    GameEntityDescriptor::LoadDone();
}

// ---------------------------------------------------------------------------
// The item

bool AttachedItem::CreateReflect() {
    pReflect = QV_NEW AttachedItemReflect;
    return pReflect != nullptr;
}

const AttachedItemTemplateReflect* AttachedItem::GetTemplateReflect() const {
    return pDescriptor ? static_cast<const AttachedItemTemplateReflect*>(Desc()->pReflect) : nullptr;
}

unsigned int AttachedItem::GetAttachedType() const {
    const AttachedItemTemplateReflect* t = GetTemplateReflect();
    return t ? t->attachedType : AIT_None;
}

bool AttachedItem::HasModel() const {
    const AttachedItemTemplateReflect* t = GetTemplateReflect();
    // An item without a template counts as model-less and takes the borrowed-model paths.
    return t && t->bHasModel;
}

float AttachedItem::GetDamageAmount() const {
    const AttachedItemTemplateReflect* t = GetTemplateReflect();
    if (!t) return 0.0f;
    // Any mode other than TGM_Normal uses the hard multiplier. An amount of 10 with a hard
    // multiplier of 1.5 gives 15 there, and 10 times the normal one if the item ignores
    // difficulty.
    const bool normal = m_bIgnoreDifficultyLevel || gb.gameMode == TGM_Normal;
    return t->damageAmount * (normal ? t->normalModeMultiplier : t->hardModeMultiplier);
}

void AttachedItem::LoadDone() {
    pOwner = nullptr;
    if (!HasModel()) {
        // A model-less item keeps a world matrix of its own, which the
        // attachment manager overwrites every frame.
        pModel = nullptr;
        LitGameProp::LoadDone();
        // Allocated once and kept if LoadDone runs again. The item is pointed at it after the base
        // LoadDone, so this matrix is the one that stays in use.
        if (!pOwnedLocalToWorld) pOwnedLocalToWorld = (Matrix*)QV_ALLOC(sizeof(Matrix));
        *pOwnedLocalToWorld = Matrix::identity;
        pLocalToWorld = pOwnedLocalToWorld;
    } else {
        LitGameProp::LoadDone();
        const AttachedItemTemplateReflect* t = GetTemplateReflect();
        AttachedItemDescriptor* d = static_cast<AttachedItemDescriptor*>(pDescriptor);
        int index = -1;
        // The index is stored on the descriptor, which items of one type share. If the point is
        // not found, the descriptor keeps its value, -1 by default.
        if (pModel && t && t->pAttachRef && QVModel_RefPointExists(pModel, t->pAttachRef, &index))
            d->attachRefIndex = index;
    }
    fDamageMultiplier = 1.0f;
    eFlinchReaction = 0;
    m_responseType = 0;
    m_bDisableTransform = false;
    m_bIgnoreDifficultyLevel = false;
    pOnFireScript = nullptr;
}

void AttachedItem::Deinit() {
    // The model a model-less item holds is its owner's, borrowed: the
    // owner destroys it, not the item.
    if (!HasModel()) pModel = nullptr;
    if (pOnFireScript) ScriptManager::Destroy(&pOnFireScript);
    LitGameProp::Deinit();
}

void AttachedItem::Draw() {
    if (!HasModel()) {
        if (pProperties) pProperties->Draw();
        return;
    }
    // The owner's colour is copied at each draw, so a tint on the carrier shows on the item too.
    // The item is then left undrawn while the carrier's respawn effect is entering.
    if (pOwner && pOwner->pModel && pModel)
        if (const QVVector4* colour = QVModel_GetColor(pOwner->pModel)) QVModel_SetColor(pModel, *colour);
    if (pOwner && pOwner->IsActor() && ActorFX_RespawnEntering(static_cast<Actor*>(pOwner)->actorFX)) return;
    LitGameProp::Draw();
}

void AttachedItem::TeleportTransform(const Matrix& m) {
    if (!HasModel()) {
        if (pLocalToWorld) *pLocalToWorld = m;
        return;
    }
    LitGameProp::TeleportTransform(m);
}

void AttachedItem::Setup(GameEntity* owner) {
    pOwner = owner;
    // A null owner also drops the borrowed model. An item with its own model keeps it.
    if (!HasModel()) pModel = owner ? owner->pModel : nullptr;
}

void AttachedItem::SetWorldMatrix(const Matrix& m) {
    // attachRefIndex belongs to the item's own model, so a borrowed model must not reach the
    // lookup below.
    if (!pModel || !HasModel()) {
        TeleportTransform(m);
        return;
    }
    const AttachedItemDescriptor* d = static_cast<const AttachedItemDescriptor*>(pDescriptor);
    Matrix w = m;
    Matrix ref, inverse;
    if (d->attachRefIndex > -1) {
        QVModel_GetRefPointMatrix(pModel, d->attachRefIndex, &ref, false);
        inverse.InverseSimple(&ref);
        // Undoing the item's own attach point first makes that point, not the model's origin, land
        // on m. If it lies 10 along the item's x axis, the origin ends up 10 back along that axis.
        w.Multiply(&inverse, &m);
    }
    TeleportTransform(w);
    // The collision gets the same corrected matrix as the model, which keeps the two together.
    if (pCollisionData) pCollisionData->SetTransform(w);
}

QVVector3 AttachedItem_SparkDirection() {
    QVVector3 r;
    // Separate statements fix the order of the three draws; as arguments of one call, C++ would
    // leave their order open.
    r.x = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
    r.y = QVRand_Float(&gViewSeed, -0.5f, 2.5f);
    r.z = QVRand_Float(&gViewSeed, -0.5f, 0.5f);
    r.Normalise();
    return r;
}
