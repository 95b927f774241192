/*
 * Adapts the game's managers, actors and props to one table of function pointers, through which
 * script commands can reach them. The small wrappers look up a singleton at the time of the call
 * and turn its absence into a null, false, zero or no-op result, while wrappers that are handed an
 * object mostly use it unchecked. The constant table holds the defaults, and the writable global
 * starts as a copy, so single entries can be replaced and later restored.
 */
#include "game/Script/GameCommandTargets.h"

#include "game/AI/TeamManager.h"
#include "game/Camera/CameraManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Actor.h"
#include "game/Entities/GateEntity.h"
#include "game/Entities/PlatformEntity.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/GameSystems/GameFlow.h"
#include "game/GameSystems/GameSystems.h"
#include "game/Managers/VibrationManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property_Rotate.h"
#include "game/Props/TrapProp.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/render/QVModel.h"

namespace {

GameEntity* PlayerEntity(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerEntity(slot) : nullptr;
}
bool PlayerRecordExists(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    return pm && pm->HasPlayerRecord(slot);
}
bool IsMultiplayer() {
    PlayerManager* pm = PlayerManager::Get();
    return pm && pm->IsMultiplayer();
}
bool IsReplayMode() { return gameSystems.worldInfo.bReplayMode; }
bool LevelExists(const char* name) { return gameSystems.worldInfo.GetLevel(name) != nullptr; }
void EnableWeather(bool on) {
    if (World* w = World::Get()) w->EnableWeather(on);
}
// A missing input reads as 0.0f, the same as a button at rest.
float GetButtonState(GameInput* input, const char* action) { return input ? input->GetButtonState(action) : 0.0f; }

// Null without a camera manager. The camera wrappers below dereference their argument, so a caller
// has to test this result before passing it on.
Camera* PlayerCamera() {
    CameraManager* cm = CameraManager::Get();
    return cm ? cm->GetCamera(CAMID_Player) : nullptr;
}
void CameraMessage(Camera* c, QVMessage* m) { c->Message(m); }
void CameraTargetRemoveAll(Camera* c) { c->TargetRemoveAll(); }
void CameraTargetAdd(Camera* c, GameEntity* e) { c->TargetAdd(e); }
// The transition data is looked up for the same entity that becomes the camera's subject, so the
// two arguments cannot disagree.
void CameraPlayFeature(Camera* c, GameEntity* o) { c->SetAndSuspendLastCameraStateEntity(o, c->GetTransitionData(o)); }

void WipeCrossFade(float t) {
    // The Begin call sets up the kind and duration of the wipe and Wipe comes after it; the circle
    // and directional versions keep the same order.
    if (ScreenWipeFX* w = ScreenWipeFX::Get()) {
        w->BeginCrossFade(t, false);
        w->Wipe();
    }
}
void WipeCircle(float t) {
    if (ScreenWipeFX* w = ScreenWipeFX::Get()) {
        w->BeginCircleWipe(t, false);
        w->Wipe();
    }
}
void WipeDirectional(const QVVector3& d, float t) {
    if (ScreenWipeFX* w = ScreenWipeFX::Get()) {
        w->BeginDirectionalWipe(d, t, false);
        w->Wipe();
    }
}
EffectType* FindEffectType(const char* name) {
    VISFXManager* fx = VISFXManager::Get();
    // The type array is tested as well as the manager, since the name lookup yields an index into
    // it. An index of -1 means the name is unknown and becomes null instead of reading before the
    // array.
    if (!fx || !fx->ppEffectTypes) return nullptr;
    const int i = fx->ResolveEffectID(name);
    return i == -1 ? nullptr : fx->ppEffectTypes[i];
}
// Takes an effect's id, not the type pointer that FindEffectType returns.
void DoEffect(int id, const EffectData& data) {
    if (VISFXManager* fx = VISFXManager::Get()) fx->DoEffect(id, data);
}
void SetFogParameters(const FogParams& fog, float t) {
    if (VISFXManager* fx = VISFXManager::Get()) fx->SetFogParameters(fog, t);
}
void DisableFog() {
    // Clears only the flag here; the fog parameters set earlier are not touched.
    if (VISFXManager* fx = VISFXManager::Get()) fx->fogEnabled = false;
}

bool BanterIsActive() {
    BanterSystem* b = BanterSystem::Get();
    return b && b->IsActive();
}
void PlayBanter(const char* name) {
    if (BanterSystem* b = BanterSystem::Get()) b->PlayBanter(name);
}
void PlayBanterLine(const char* name, int mode, float delay, bool holo) {
    // The mode arrives as a plain int and is cast without a range check, so it has to be a valid
    // BanterType value already.
    if (BanterSystem* b = BanterSystem::Get()) b->PlayBanterLine(name, (BanterType)mode, delay, holo);
}
void ChallengeActivate(GameEntity* e) {
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->Activate(e);
}
void ChallengeDeActivatePrompt() {
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->DeActivatePrompt();
}
void ChallengeSetStateWinDelay() {
    if (InstantChallengeManager* m = InstantChallengeManager::Get()) m->SetStateWinDelay();
}
bool CreditsActive() {
    CreditsLayer* c = CreditsLayer::Get();
    return c && c->m_bActive;
}
void CreditsActivate(bool on) {
    if (CreditsLayer* c = CreditsLayer::Get()) c->Activate(on);
}
void FrontEndGoto(int state) { FrontEnd_Goto((FrontEndStates)state); }

CoverPoint* FindCoverPoint(const char* name) {
    CoverPointManager* m = CoverPointManager::Get();
    return m ? m->Find(name) : nullptr;
}
void CoverPointMessage(CoverPoint* p, QVMessage* msg) { p->Message(msg); }
Team* FindTeam(const char* name) {
    TeamManager* tm = TeamManager::Get();
    if (!tm) return nullptr;
    const int id = tm->GetTeamID(name);
    // A negative id means no team has this name. It must be caught before the cast, which would
    // turn -1 into 4294967295.
    return id < 0 ? nullptr : tm->GetTeam((unsigned int)id);
}

// An entity without team data has no team, but the entity itself must not be null.
Team* EntityTeam(GameEntity* e) { return e->pTeamData ? e->pTeamData->pTeam : nullptr; }

bool IsPlayerBrainActive(GameEntity* e) { return e && e->IsActor() && static_cast<Actor*>(e)->IsPlayerBrainActive(); }
// The IsActor test has to come before the static_cast, which checks nothing at run time. Null and
// entities that are not actors both give null, so callers can pass any entity pointer.
Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }
// As an actor handle resolves a name: exactly "Player1" or "Player2" (ignoring
// case) is the actor of that player slot; any other name resolves to nothing.
Actor* ResolveActor(const char* name) {
    int slot = -1;
    if (QVString_CaseCompare(name, "Player1") == 0) slot = 0;
    else if (QVString_CaseCompare(name, "Player2") == 0) slot = 1;
    // Goes through the global table and not straight to PlayerEntity above, so a replaced entry
    // also decides which actor a name resolves to. "player2" gives slot 1, and AsActor then drops
    // an entity that is not an actor.
    return slot < 0 ? nullptr : AsActor(gGameCommandTargets.PlayerEntity(slot));
}
bool ActorHasPlayer(Actor* a) { return a->pPlayerInfo != nullptr; }
void AlterHealth(Actor* a, float amount, int flags) { a->AlterHealth(amount, flags); }
void CutsceneEnableWeapon(Actor* a, int mask, bool on, int flags) { a->CutsceneEnableWeapon(mask, on, flags); }
// Folds the actor's separate enable and disable methods into one entry with a switch.
void EnableCheatMove(Actor* a, bool on) {
    if (on) a->EnableCheatMove();
    else a->DisableCheatMove();
}
void AttachActorToVehicle(Actor* vehicle, Actor* rider) { SpawnAbility_AttachActorToVehicle(vehicle, rider, 0); }
void ModifyWeaponDamage(Actor* a, float factor) { a->ModifyWeaponDamage(factor); }
// The actor is ignored: the unlockable goes to the players' collective data, whichever actor the
// command names.
void CollectUnlockable(Actor*, int id) { PlayerCollectiveData_CollectUnlockable(id); }
Actor* GetMount(Actor* a) { return a->GetMount(); }
// The movement object and the actor's own position are both set to the same point; changing just
// one would leave the two apart.
void TeleportMount(Actor* mount, const QVVector3& pos) {
    MovementObject_Teleport(mount, pos, 511);
    mount->SetPos(pos);
}
// A result meant for RotateAmount must be non-null and come from the name "Rotate", because the
// cast there is unchecked.
Property* FindProperty(GameEntity* e, const char* name) { return e->FindProperty(name); }
// The component named "Rotate" is always a Property_Rotate.
float RotateAmount(Property* rotate) { return static_cast<Property_Rotate*>(rotate)->m_rotateAmount; }

void NodeWorldMatrix(QVModel* model, int node, Matrix* out) { QVModel_CalculateNodeWorldMatrix(model, node, out); }


void VibrationPlay(int player, int type, float magnitude, float speed) {
    // Without a vibration manager the request is dropped. The type is cast unchecked, here and in
    // the 3D version, which also passes two positions and a maximum distance.
    if (VibrationManager* v = VibrationManager::Get())
        v->VibrationPlay(player, (VibrationEffectType)type, magnitude, speed);
}
void VibrationPlay3D(int player, int type, const QVVector3& pp, const QVVector3& src, float maxDist, float mag,
                     float speed) {
    if (VibrationManager* v = VibrationManager::Get())
        v->VibrationPlay3D(player, (VibrationEffectType)type, pp, src, maxDist, mag, speed);
}

}  // namespace

// Entries are matched to the struct's members by position alone, so this order must follow the
// declaration. Swapping two neighbours of the same signature, such as WipeCrossFade and
// WipeCircle, would still compile and call the wrong one. Functions whose signature already fits,
// such as Music_Play, are listed directly without a wrapper.
const GameCommandTargets kGameCommandTargetsDefault = {
    PlayerEntity,
    PlayerRecordExists,
    IsPlayerBrainActive,
    IsMultiplayer,
    IsReplayMode,
    LevelExists,
    LoadLevel_SetLevel,
    LoadLevel_Activate,
    ChunkManager::UnloadChunk,
    ChunkManager::QueueChunk,
    EnableWeather,
    Music_AddToStack,
    Music_Play,
    Music_Stop,
    GetButtonState,
    GameMessages_FindMessage,
    PlayerCamera,
    CameraManager::Get,
    CameraMessage,
    CameraTargetRemoveAll,
    CameraTargetAdd,
    CameraPlayFeature,
    TargetFrustumManager::DebugEnable,
    WipeCrossFade,
    WipeCircle,
    WipeDirectional,
    FindEffectType,
    DoEffect,
    SetFogParameters,
    DisableFog,
    BanterIsActive,
    PlayBanter,
    PlayBanterLine,
    PZHud::Get,
    ChallengeActivate,
    ChallengeDeActivatePrompt,
    ChallengeSetStateWinDelay,
    EndLevelAndDisplayRatingsScreen,
    PauseMenu_IsFMVPlaying,
    PauseMenu_ShowFMVScreen,
    PauseMenu_AllowStartToQuit,
    CreditsActive,
    CreditsActivate,
    FrontEndGoto,
    FindCoverPoint,
    CoverPointMessage,
    FindTeam,
    EntityTeam,
    AsActor,
    ResolveActor,
    ActorHasPlayer,
    ForcePower_AdjustForceLevel,
    AlterHealth,
    CutsceneEnableWeapon,
    EnableCheatMove,
    HoverAbility_EnableJetPack,
    AttachActorToVehicle,
    ModifyWeaponDamage,
    CollectUnlockable,
    GetMount,
    TeleportMount,
    FindProperty,
    RotateAmount,
    GateEntity_EnableForce,
    PlatformEntity_SetSpeed,
    TrapProp_EnableTrap,
    TrapProp_StartTrap,
    RespawnRegion_IsWithinEnabledOrDisabled,
    NodeWorldMatrix,
    VibrationPlay,
    VibrationPlay3D,
};

// Must stay below the defaults: objects in one source file are initialised in order of definition,
// and this one copies the table above. Later changes to it leave the defaults as they were.
GameCommandTargets gGameCommandTargets = kGameCommandTargetsDefault;
