/*
 * Keeps entities on doubly linked lists whose links live in the entity itself, so joining or
 * leaving a container allocates nothing. AddEntity and RemoveEntity also pass the container's
 * custom-data head through the entity's prop and store whatever head comes back. AddEntity
 * overwrites the links without reading them, so an entity has to leave its old container first.
 */
#include "game/Props/EntityContainer.h"

#include "game/Props/PortalAwareProp.h"

// Blanks the links without unlinking, so an entity that is still listed must be removed before
// this.
void PortalAwareEntity::Init(QVModel* model, PortalAwareProp* prop) {
    entityPrivate = EntityPrivate{};
    m_pModel = model;
    m_pProp = prop;
    m_isVisible = true;
}

void* PortalAwareEntity::AddCustomData(void* head) { return m_pProp ? m_pProp->AddCustomData(head) : head; }

void* PortalAwareEntity::RemoveCustomData(void* head) { return m_pProp ? m_pProp->RemoveCustomData(head) : head; }

void PortalAwareEntity::RemoveFromCurrentContainer() {
    if (EntityContainer* c = entityPrivate.pCurrentContainer) c->RemoveEntity(this);
    entityPrivate.pCurrentContainer = nullptr;
}

void EntityContainer::AddEntity(PortalAwareEntity* e) {
    e->entityPrivate.pPrevInContainer = nullptr;
    e->entityPrivate.pNextInContainer = entities.pHead;
    if (entities.pHead) entities.pHead->entityPrivate.pPrevInContainer = e;
    entities.pHead = e;
    e->entityPrivate.pCurrentContainer = this;
    pCustomData = e->AddCustomData(pCustomData);
}

void EntityContainer::RemoveEntity(PortalAwareEntity* e) {
    EntityPrivate& p = e->entityPrivate;
    // Without a predecessor the head moves only if it is this entity, so removing an unlisted one
    // leaves the list's links alone.
    if (p.pPrevInContainer)
        p.pPrevInContainer->entityPrivate.pNextInContainer = p.pNextInContainer;
    else if (entities.pHead == e)
        entities.pHead = p.pNextInContainer;
    if (p.pNextInContainer) p.pNextInContainer->entityPrivate.pPrevInContainer = p.pPrevInContainer;
    p.pNextInContainer = p.pPrevInContainer = nullptr;
    p.pCurrentContainer = nullptr;
    pCustomData = e->RemoveCustomData(pCustomData);
}

void EntityContainer::Clear() {
    // The head is read afresh each pass, because RemoveEntity clears the links of the entity it
    // takes out.
    while (PortalAwareEntity* e = entities.pHead) {
        if (e->entityPrivate.pCurrentContainer == this) {
            RemoveEntity(e);
        } else {
            // A link that names another container (or none) is dropped from this list only.
            entities.pHead = e->entityPrivate.pNextInContainer;
            e->entityPrivate.pNextInContainer = e->entityPrivate.pPrevInContainer = nullptr;
        }
        e->entityPrivate.pCurrentContainer = nullptr;
    }
    entities.pHead = nullptr;
    pCustomData = nullptr;
}

void EntityContainer::SetEntitiesVisible(bool visible) {
    for (PortalAwareEntity* e = entities.pHead; e; e = e->entityPrivate.pNextInContainer) e->m_isVisible = visible;
}
