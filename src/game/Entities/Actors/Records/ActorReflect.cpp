/*
 * Allocates the reflection records behind actors and their descriptors; a descriptor's template
 * passes through AdoptTemplate, which keeps the pointer even when it is null and reports that as
 * failure.
 */
#include "game/Entities/Actors/Records/ActorReflect.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"

REFLECT_RECORD_REFLECTALL_BASE(ActorReflect, ACTORREFLECT_FIELDS, GameEntityReflect)

bool Actor::CreateReflect() {
    pReflect = QV_NEW ActorReflect;
    return pReflect != nullptr;
}

bool ActorDescriptor::CreateReflect() { return AdoptTemplate(QV_NEW ActorTemplateReflect); }

bool ActorDescriptor::AdoptTemplate(ActorTemplateReflect* t) {
    pReflect = t;
    if (!t) return false;
    // Deinit frees any avatar name that is not null, so the pointer has to start as null.
    t->hudData.pAvatarName = nullptr;
    t->footStepEffects.pFootNodeIdx = nullptr;
    t->SetPhraseDefaults();
    return true;
}
