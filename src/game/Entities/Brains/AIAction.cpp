/*
 * Supplies the default life cycle of an action, a status that moves between Inactive, Active and
 * Finished, and small helpers that reach the actor through the owning brain.
 */
#include "game/Entities/Brains/AIAction.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Brains/AIBrain.h"

bool AIAction::Reset() {
    m_status = Inactive;
    return true;
}
bool AIAction::Activate(bool bMakeCurrent) {
    m_status = Active;
    // A nested action passes false, which leaves its parent as the brain's current action.
    if (bMakeCurrent && m_pOwner) m_pOwner->pCurrentAction = this;
    return true;
}
void AIAction::Deactivate() { m_status = Finished; }

Actor* AIAction::OwnerActor() const { return m_pOwner ? m_pOwner->GetActor() : nullptr; }

void AIAction::Emote(const char* anim, GameEntity* target, float duration) {
    if (Actor* actor = OwnerActor()) actor->AIEmote(anim, target, duration);
}
AttachedItem* AIAction::GetActiveItem() const {
    Actor* actor = OwnerActor();
    return actor ? actor->GetActiveItem() : nullptr;
}
void AIAction::SetDesiredMoveDirection(const QVVector3& v) { m_pOwner->vDesiredMoveDirection = v; }
