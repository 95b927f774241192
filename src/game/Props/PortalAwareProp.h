#pragma once
// A gameplay prop that keeps itself in the scene container holding its
// position, and through which a container links container-local data (the
// obstruction records) of the props entering or leaving it.
#include "game/Props/EntityContainer.h"
#include "gameplay/TZPropEx.h"

// The prop flag of a portal-aware prop: it lives in a sector container.
#define PORTALAWARE_PROP_FLAG 0x80000000u

class PortalAwareProp : public TZPropEx {
public:
    PortalAwareEntity m_portalAwareEntity;

    void Init() override;
    void Deinit() override;
    void Update() override;
    // Moves the entity to another container; null takes it out of every container.
    void ChangeContainer(EntityContainer* container);
    // Both return the container's new custom-data list head.
    virtual void* AddCustomData(void* head) { return head; }
    virtual void* RemoveCustomData(void* head) { return head; }
};
