#include "game/QVPhysics/CollisionData.h"

#include "qv/core/Debug.h"

void ColObjDescriptor::Init() {
    *this = ColObjDescriptor{};
}

int ColObjDescriptor::LoadLine(QVIniLine* line) {
    PLACEHOLDER();
    return 0;
}

void QVPhysicsActor_Descriptor::Init() {
    bodyCount = 0;
    ignoredMaterialID = 0;
}

void QVPhysicsActor_Descriptor::Deinit() { PLACEHOLDER(); }

int QVPhysicsActor_Descriptor::LoadLine(QVIniLine* line) {
    PLACEHOLDER();
    return 0;
}

int QVPhys_AttachedProps::ReadAttachments(QVIniLine* line) {
    PLACEHOLDER();
    count = 0;
    return 1;
}

void QVPhys_AttachedProps::LoadDetachedChildScripts(QVPropDescriptor* descriptor) { PLACEHOLDER(); }

void QVPhys_AttachedProps::Deinit() {
    PLACEHOLDER();
    count = 0;
}
