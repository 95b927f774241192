#pragma once
// A gameplay prop that keeps itself in the scene container matching its
// position, and through which a container links container-local data of the
// props entering or leaving it.
#include "gameplay/TZPropEx.h"

class EntityContainer;

struct PortalAwareEntity {
    void* pContainer = nullptr;
};

class PortalAwareProp : public TZPropEx {
public:
    PortalAwareEntity portalAwareEntity;

    void Init() override;
    void Deinit() override;
    void Update() override;
    // Moves the entity to another container; null takes it out of every container.
    void ChangeContainer(EntityContainer* container);
    // Both return the container's new list head.
    virtual void* AddCustomData(void* head) { return head; }
    virtual void* RemoveCustomData(void* head) { return head; }
};
