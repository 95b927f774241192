/*
 * Creates the reflected records for actors and their descriptors, and offers ini lines to an actor
 * record's nested parts before its base class.
 */
#include "game/Entities/Actors/ActorReflect.h"

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/ActorDescriptor.h"

int ActorReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    // The first part to accept the line ends the search.
    if (ReflectClass(line, spawnData, m, "spawnData")) return 1;
    if (ReflectClass(line, brainData, m, "brainData")) return 1;
    return GameEntityReflect::ReflectAll(line, m);
}

bool Actor::CreateReflect() {
    pReflect = QV_NEW ActorReflect;
    return pReflect != nullptr;
}

bool ActorDescriptor::CreateReflect() {
    ActorTemplateReflect* t = QV_NEW ActorTemplateReflect;
    pReflect = t;
    if (!t) return false;
    t->hudData.pAvatarName = nullptr;
    t->footStepEffects.pFootNodeIdx = nullptr;
    t->SetPhraseDefaults();
    return true;
}
