/*
 * Construction creates the button meter and looks up the boarding points by name in the owner's
 * model, writing their indices into the template's record rather than into this object.
 */
#include "game/Entities/Actors/Abilities/HVKAbility.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Abilities/SpamButtonAbility.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"

HVKAbility::HVKAbility(Actor* owner) {
    m_hOwner = owner;
    // Created before the early return below, so the meter exists even when the template has no
    // record; it just gets no data then.
    m_pSpamButton = QV_NEW SpamButtonAbility;
    const ActorTemplateReflect* t = owner ? owner->GetTemplateReflect() : nullptr;
    HVKData* data = t && t->iHVKAbilityCount > 0 ? &t->pHVKAbility[0] : nullptr;
    if (!data) return;
    m_pSpamButton->SetData(owner, &data->spamButtonData);
    QVModel* model = owner->pModel;
    data->iJumpFromBoneIndex = model ? QVAnimation_GetNodeIndex(QVModel_GetAnimation(model), data->pJumpFromBoneName) : -1;
    data->iJumpToRefPointIndex = QVModel_GetRefPointIndex(model, data->pJumpToRefPointName);
    data->iInsideRefPointIndex = QVModel_GetRefPointIndex(model, data->pInsideRefPointName);
}

HVKAbility::~HVKAbility() { delete m_pSpamButton; }
