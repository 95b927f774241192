/*
 * Keeps the prop's embedded entity in the scene container found at its world position, looking
 * again after each base update and moving the entity when the container differs.
 */
#include "game/Props/PortalAwareProp.h"

#include "game/Props/GameSceneManager.h"

void PortalAwareProp::Init() {
    TZPropEx::Init();
    flags |= PORTALAWARE_PROP_FLAG;
    m_portalAwareEntity.Init(nullptr, this);
}

void PortalAwareProp::Deinit() {
    TZPropEx::Deinit();
    ChangeContainer(nullptr);
}

void PortalAwareProp::Update() {
    TZPropEx::Update();
    GameSceneManager* scene = GameSceneManager::Get();
    if (!scene || !pLocalToWorld) return;
    // A null result also reaches ChangeContainer, which then takes the entity out and adds it
    // nowhere.
    EntityContainer* now = scene->FindContainer(pLocalToWorld->Translation3());
    if (now != m_portalAwareEntity.Container()) ChangeContainer(now);
}

void PortalAwareProp::ChangeContainer(EntityContainer* container) {
    if (container == m_portalAwareEntity.Container()) return;
    m_portalAwareEntity.RemoveFromCurrentContainer();
    if (container) container->AddEntity(&m_portalAwareEntity);
}
