// The move object's traversal states: jumps (also toward and off carried
// nodes), rails, wall jumps, swings, slides and vaults.
#include "game/Entities/Brains/AIMoveObject.h"

#include "qv/core/Debug.h"

void AIMoveObject::Jump(QVVector3* target) { PLACEHOLDER(); (void)target; }
void AIMoveObject::JumpUpdate(const QVVector3& target) { PLACEHOLDER(); (void)target; }
void AIMoveObject::Swing() { PLACEHOLDER(); }
void AIMoveObject::Swing(const QVVector3& targetPos, const QVVector3& targetNormal) {
    PLACEHOLDER();
    (void)targetPos, (void)targetNormal;
}
bool AIMoveObject::CanDismountSwing() {
    PLACEHOLDER();
    return false;
}
void AIMoveObject::SwingChangeDirection() { PLACEHOLDER(); }
void AIMoveObject::SwingMount() { PLACEHOLDER(); }
void AIMoveObject::SwingDismount(const QVVector3& pos) { PLACEHOLDER(); (void)pos; }
void AIMoveObject::SwingDismountToSwing() { PLACEHOLDER(); }

void AIMoveObject::State_Jump_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_Jump_Exit() { PLACEHOLDER(); }
void AIMoveObject::State_Jump_Update() { PLACEHOLDER(); }
void AIMoveObject::State_OnRail_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_OnRail_Exit() {}
void AIMoveObject::State_OnRail_Update() { PLACEHOLDER(); }
void AIMoveObject::State_WallJump_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_WallJump_Exit() { PLACEHOLDER(); }
void AIMoveObject::State_WallJump_Update() { PLACEHOLDER(); }
void AIMoveObject::State_Swing_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_Swing_Exit() {}
void AIMoveObject::State_Swing_Update() { PLACEHOLDER(); }
void AIMoveObject::State_SwingChangeDirection_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_SwingChangeDirection_Exit() {}
void AIMoveObject::State_SwingChangeDirection_Update() { PLACEHOLDER(); }
void AIMoveObject::State_SwingDismount_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_SwingDismount_Exit() {}
void AIMoveObject::State_SwingDismount_Update() { PLACEHOLDER(); }
void AIMoveObject::State_MountSwing_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_MountSwing_Exit() {}
void AIMoveObject::State_MountSwing_Update() { PLACEHOLDER(); }
void AIMoveObject::State_Slide_Enter() {}
void AIMoveObject::State_Slide_Exit() {}
void AIMoveObject::State_Slide_Update() { PLACEHOLDER(); }
void AIMoveObject::State_Vault_Enter() { PLACEHOLDER(); }
void AIMoveObject::State_Vault_Exit() { PLACEHOLDER(); }
void AIMoveObject::State_Vault_Update() { PLACEHOLDER(); }
