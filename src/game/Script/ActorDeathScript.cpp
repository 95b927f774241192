// The actor's death script, compiled on the game's script system (which sits
// above the entities).
#include "game/Entities/Actors/Actor.h"
#include "game/Script/GameScript.h"

void Actor::CreateDeathScript() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    m_pDeathScript = t && t->pDeathScript ? GameScript::Create(t->pDeathScript) : nullptr;
}

void Actor::DestroyDeathScript() {
    if (m_pDeathScript) GameScript::Destroy(&m_pDeathScript);
}
