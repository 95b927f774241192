#include "game/Props/PortalAwareProp.h"

#include "qv/core/Debug.h"

void PortalAwareProp::Init() {
    TZPropEx::Init();
    portalAwareEntity.pContainer = nullptr;
}

void PortalAwareProp::Deinit() { TZPropEx::Deinit(); }

void PortalAwareProp::Update() {
    PLACEHOLDER();  // the move to the container now holding the prop comes with the portal scene manager
    TZPropEx::Update();
}

void PortalAwareProp::ChangeContainer(EntityContainer*) { PLACEHOLDER(); }
