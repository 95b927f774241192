#include "game/Effects/NQScreenEffectManager.h"

CloakEffect* NQScreenEffectManager::CreateCloakEffect() {
    CloakEffect* e = new CloakEffect;
    e->pNext = pCloakEffect;
    pCloakEffect = e;
    return e;
}

void NQScreenEffectManager::DestroyCloakEffect(CloakEffect** effect) {
    if (!effect || !*effect) return;
    for (CloakEffect** link = &pCloakEffect; *link; link = &(*link)->pNext)
        if (*link == *effect) {
            *link = (*effect)->pNext;
            break;
        }
    delete *effect;
    *effect = nullptr;
}
