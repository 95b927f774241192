// The actor's death script, compiled and freed through the script language's
// way in for the folders below it.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Script/Language/ScriptManager.h"

void Actor::CreateDeathScript() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    m_pDeathScript = t && t->pDeathScript ? ScriptManager::Compile(t->pDeathScript) : nullptr;
}

void Actor::DestroyDeathScript() {
    if (m_pDeathScript) ScriptManager::Destroy(&m_pDeathScript);
}
