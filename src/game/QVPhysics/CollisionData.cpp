#include "game/QVPhysics/CollisionData.h"

#include "qv/core/Debug.h"
#include "qv/math/Matrix.h"

void ColObjDescriptor::Init() {
    *this = ColObjDescriptor{};
}

int ColObjDescriptor::LoadLine(QVIniLine* line) {
    PLACEHOLDER();
    return 0;
}

void CollisionData::Init(const QVVector3&, const QVVector3&, int, float, int, TZProp*, ColObjDescriptor*,
                         QVPhys_AttachedProps*, QVPropLoadInfo&, QVPhysicsActor_Descriptor*, int, int, bool, bool, bool,
                         PhysicsIsland*, bool) {
    PLACEHOLDER();
}
void CollisionData::Init(TZProp*, QVModel*) { PLACEHOLDER(); }
void CollisionData::CreateAttachedPhysicsProps() { PLACEHOLDER(); }
void CollisionData::Release() { PLACEHOLDER(); }
void CollisionData::Deinit() { PLACEHOLDER(); }
void CollisionData::Reset() { PLACEHOLDER(); }
void CollisionData::SetKinematic(bool) { PLACEHOLDER(); }
void CollisionData::Enable() { PLACEHOLDER(); }
void CollisionData::Disable() { PLACEHOLDER(); }
void CollisionData::EnableIsland() { PLACEHOLDER(); }
void CollisionData::DisableIsland() { PLACEHOLDER(); }
void CollisionData::Message(QVMessage*) { PLACEHOLDER(); }
bool CollisionData::IsAttached() {
    PLACEHOLDER();
    return false;
}
void CollisionData::SetGroundColor(QVVector4*) { PLACEHOLDER(); }
Matrix CollisionData::GetTransform() {
    PLACEHOLDER();
    return Matrix::identity;
}
void CollisionData::UpdateZoneMask() { PLACEHOLDER(); }
void CollisionData::InitAllAttachFlags(CollisionData*) { PLACEHOLDER(); }
