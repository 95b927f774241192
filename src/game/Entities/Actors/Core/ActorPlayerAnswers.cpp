// What the player records ask of the actor a player controls.
#include "game/Entities/Actors/Core/ActorPlayerAnswers.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Props/Lights/GameLightManager.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"

namespace {
// The downcast holds only because each of these objects is the base part of an Actor; deriving
// anything else from the class would make it undefined behaviour.
const Actor* Self(const ActorPlayerAnswers* a) { return static_cast<const Actor*>(a); }
}  // namespace

HandleTarget* ActorPlayerAnswers::PlayerHandleTarget() { return static_cast<Actor*>(this); }

// Tests against the AI brain instead of the player brain, so a non-null active brain counts as the
// player's whenever it is not the AI one.
bool ActorPlayerAnswers::ActiveBrainIsPlayers() const {
    void* active = Self(this)->GetActiveBrain();
    return active && active != Self(this)->GetAIBrain();
}

const char* ActorPlayerAnswers::TemplateName() const {
    const GameEntityTemplateReflect* t = Self(this)->Template();
    return t ? t->pName : nullptr;
}

// Fighting from a robot: its force jump kill, or landing on or driving a robot.
bool ActorPlayerAnswers::IsDATing() const {
    const Actor* a = Self(this);
    // With no state machine the state is -1, which matches none of the states tested below, so the
    // answer is false.
    const int state = a->pSM ? a->pSM->iState : -1;
    if (state == ACTORSTATE_ForceJumpKill) return true;
    // The force jump kill has already answered without a mount; landing and driving count only if
    // the mount's template carries the Mekkan flag.
    if (state != ACTORSTATE_JumpToActorLand && state != ACTORSTATE_Driver) return false;
    const Actor* mount = a->GetMount();
    const ActorTemplateReflect* t = mount ? mount->GetTemplateReflect() : nullptr;
    return t && (t->gameEntityFlags & GEFLAG_Mekkan);
}

bool ActorPlayerAnswers::HasStrafe() const { return Self(this)->HasAbility(AA_Strafe, false); }

// Returns true only when the lock really changed, so a repeated request neither drops input again
// nor reports success.
bool ActorPlayerAnswers::LockPlayerInput(bool lock) {
    PlayerBrain* brain = Self(this)->pPlayerBrain;
    if (!brain || brain->m_bLockInput == lock) return false;
    brain->LockControls(lock);  // locking drops the input held so far
    return true;
}

const void* ActorPlayerAnswers::FindAttackState(const char* name) const {
    ActorDescriptor* d = Self(this)->Descriptor();
    return d ? d->AttackSystem_FindState(name) : nullptr;
}

const void* ActorPlayerAnswers::CurrentAttackState() const { return Self(this)->pCurrentAttackState; }

bool ActorPlayerAnswers::IsAttacking() const {
    const Actor* a = Self(this);
    return a->pSM && a->pSM->iState == ACTORSTATE_Attack;
}

bool ActorPlayerAnswers::IsComboActive() const { return Self(this)->comboManager.isComboActivated; }

bool ActorPlayerAnswers::RidesMount() const { return Self(this)->GetMount() != nullptr; }

bool ActorPlayerAnswers::MountHoversOnJetPack() const {
    const Actor* mount = Self(this)->GetMount();
    const ActorTemplateReflect* t = mount ? mount->GetTemplateReflect() : nullptr;
    // A non-null template implies a mount, so the mount itself is not tested again here.
    return t && (t->defaultAbilities2 & AA2_Hover) && mount->pHoverAbility &&
           mount->pHoverAbility->IsJetPackEnabled();
}

GameInput* ActorPlayerAnswers::ActiveInput() const {
    const Actor* a = Self(this);
    // The active brain is compared as an IBrain address, so the player brain is converted to that
    // base first; if the base sat at an offset inside PlayerBrain, the raw addresses would differ.
    if (!a->pPlayerBrain || a->GetActiveBrain() != static_cast<IBrain*>(a->pPlayerBrain)) return nullptr;
    return a->pPlayerBrain->pInput;
}

// The owner is set before InitForcePower runs, so the set-up already sees it. The caller receives
// the meter and gives it back through DestroyForcePower, which accepts null.
ForcePower* ActorPlayerAnswers::CreateForcePower() {
    ForcePower* meter = QV_NEW ForcePower;
    if (!meter) return nullptr;
    meter->m_pOwner = static_cast<Actor*>(this);
    meter->InitForcePower();
    return meter;
}

void ActorPlayerAnswers::InitForcePower(ForcePower* meter) {
    if (meter) meter->InitForcePower();
}

void ActorPlayerAnswers::DestroyForcePower(ForcePower* meter) { delete meter; }

// Without a descriptor the mask is empty.
unsigned int ActorPlayerAnswers::SearchMask() const {
    const Actor* a = Self(this);
    return a->pDescriptor ? a->pDescriptor->searchMask : 0u;
}

QVModel* ActorPlayerAnswers::BodyModel() const { return Self(this)->pModel; }

void ActorPlayerAnswers::DrawLitModel(QVModel* model, const QVVector3& at, GameLightHint* hint) {
    const Actor* a = Self(this);
    GameLightManager::LightBegin(model, at, a->CustomData() ? a->CustomData()->pCell : nullptr, hint, false);
    // Drawn as a lit prop is: the model's colour is the ambient light it takes.
    const QVVector4 ambient = *QVView_GetAmbientColor();
    // The old ambient colour was copied by value above, because the getter returns a pointer and
    // this call may change what it points to. It is put back after the draw so later models don't
    // inherit this one's colour.
    QVView_SetAmbientColor(*QVModel_GetColor(model));
    QVModel_Draw(model, nullptr);
    QVView_SetAmbientColor(ambient);
    GameLightManager::LightEnd();
}
