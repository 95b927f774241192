// The actor's handlers of animation requests, the hero-target marker, the
// collection of weapons, artefacts and power-ups, its own weapon's hits,
// named events and the attack queries.
#include "game/Entities/Actors/Actor.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/Debug.h"

void Actor::MessageHandler_PlayAnimation(MsgPlayAnimation*) { PLACEHOLDER(); }
void Actor::MessageHandler_EnableHeroTarget() { PLACEHOLDER(); }
void Actor::MessageHandler_DisableHeroTarget() { PLACEHOLDER(); }
void Actor::MessageHandler_CollectWeapon(MsgCollectWeapon*) { PLACEHOLDER(); }
void Actor::MessageHandler_CollectArtefact(MsgCollectArtefact*) { PLACEHOLDER(); }
void Actor::MessageHandler_CollectPowerUp(MsgCollectPowerUp*) { PLACEHOLDER(); }
void Actor::MessageHandler_MyWeaponHit(MsgMyWeaponHit*) { PLACEHOLDER(); }
void Actor::MessageHandler_Event(MsgString*) { PLACEHOLDER(); }
void Actor::MessageHandler_AreYouAttackable(MsgAreYouAttackable*) { PLACEHOLDER(); }
void Actor::MessageHandler_GetAttackPos(MsgVector*) { PLACEHOLDER(); }
