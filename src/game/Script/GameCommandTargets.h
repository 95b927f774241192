#pragma once
// Every call the game's script commands make into other subsystems goes
// through one table of entry points, `gGameCommandTargets`. Each default
// entry calls the subsystem's own operation (named beside it); many of those
// are placeholders until their subsystem lands. Tests swap entries to see
// what a command reached.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class Actor;
class Camera;
class CameraManager;
class CoverPoint;
class EffectType;
class GameEntity;
class GameInput;
class Property;
class PZHud;
class VISFXManager;
struct EffectData;
struct FogParams;
class GameMessageStringLookup;
struct QVMessage;
struct QVModel;
struct Team;

struct GameCommandTargets {
    // --- players and the world (game flow)
    GameEntity* (*PlayerEntity)(int slot);                    // PlayerManager::GetPlayerBySlot(slot) actor
    bool (*PlayerRecordExists)(int slot);                     // PlayerManager::GetPlayerBySlot(slot) != null
    bool (*IsPlayerBrainActive)(GameEntity* entity);          // Actor::IsPlayerBrainActive
    bool (*IsMultiplayer)();                                  // PlayerManager::IsMultiplayer
    bool (*IsReplayMode)();                                   // WorldInfo::bReplayMode
    bool (*LevelExists)(const char* name);                    // WorldInfo::GetLevel
    void (*LoadLevelSetLevel)(const char* name);              // LoadLevel_SetLevel
    void (*LoadLevelActivate)(bool bSwitch, bool capture);    // LoadLevel_Activate
    void (*UnloadChunk)(const char* name);                    // ChunkManager::UnloadChunk
    void (*QueueChunk)(const char* name);                     // ChunkManager::QueueChunk
    void (*EnableWeather)(bool on);                           // World::EnableWeather
    void (*MusicAddToStack)(const char* name, bool flag);     // Music_AddToStack
    bool (*MusicPlay)(const char* name, bool flag);           // Music_Play
    void (*MusicStop)(float fadeTime);                        // Music_Stop
    float (*GetButtonState)(GameInput* input, const char* action);  // GameInput::GetButtonState
    GameMessageStringLookup* (*FindMessageRow)(const char* name);   // the message-name table
    // --- camera
    Camera* (*PlayerCamera)();                                // CameraManager::GetCamera(0)
    CameraManager* (*GetCameraManager)();                     // CameraManager::Get
    void (*CameraMessage)(Camera* camera, QVMessage* msg);    // Camera::Message
    void (*CameraTargetRemoveAll)(Camera* camera);            // Camera::TargetRemoveAll
    void (*CameraTargetAdd)(Camera* camera, GameEntity* entity);  // Camera::TargetAdd
    void (*CameraPlayFeature)(Camera* camera, GameEntity* override);  // GetTransitionData + SetAndSuspendLastCameraStateEntity
    void (*TargetFrustumDebugEnable)(const char* name, bool on);      // TargetFrustumManager::DebugEnable
    // --- effects
    void (*WipeCrossFade)(float time);                        // ScreenWipeFX BeginCrossFade(time, false), Wipe
    void (*WipeCircle)(float time);                           // BeginCircleWipe(time, false), Wipe
    void (*WipeDirectional)(const QVVector3& dir, float time);  // BeginDirectionalWipe(dir, time, false), Wipe
    EffectType* (*FindEffectType)(const char* name);          // VISFXManager ResolveEffectID, ppEffectTypes
    void (*DoEffect)(int id, const EffectData& data);         // VISFXManager::DoEffect
    void (*SetFogParameters)(const FogParams& fog, float time);  // VISFXManager::SetFogParameters
    void (*DisableFog)();                                     // VISFXManager fogEnabled = false
    // --- HUD, dialogue, menus
    bool (*BanterIsActive)();                                 // BanterSystem::IsActive
    void (*PlayBanter)(const char* name);                     // BanterSystem::PlayBanter
    void (*PlayBanterLine)(const char* name, int mode, float delay, bool holographic);  // PlayBanterLine
    PZHud* (*GetHud)();                                       // the HUD
    void (*ChallengeActivate)(GameEntity* entity);            // InstantChallengeManager::Activate
    void (*ChallengeDeActivatePrompt)();                      // InstantChallengeManager::DeActivatePrompt
    void (*ChallengeSetStateWinDelay)();                      // InstantChallengeManager::SetStateWinDelay
    void (*EndLevel)();                                       // EndLevelAndDisplayRatingsScreen
    bool (*IsFMVPlaying)();                                   // PauseMenu_IsFMVPlaying
    void (*ShowFMVScreen)(const char* movie);                 // PauseMenu_ShowFMVScreen
    void (*AllowStartToQuit)(bool allow);                     // PauseMenu_AllowStartToQuit
    bool (*CreditsActive)();                                  // CreditsLayer m_bActive
    void (*CreditsActivate)(bool on);                         // CreditsLayer::Activate
    void (*FrontEndGoto)(int state);                          // FrontEnd_Goto
    // --- AI
    CoverPoint* (*FindCoverPoint)(const char* name);          // CoverPointManager::Find
    void (*CoverPointMessage)(CoverPoint* point, QVMessage* msg);  // CoverPoint::Message
    Team* (*FindTeam)(const char* name);                      // TeamManager GetTeam(GetTeamID(name))
    Team* (*EntityTeam)(GameEntity* entity);                  // the entity's TeamData pTeam
    // --- actors
    Actor* (*AsActor)(GameEntity* entity);                    // GameEntity::IsActor
    Actor* (*ResolveActor)(const char* name);                 // GameActorHandle::Resolve
    bool (*ActorHasPlayer)(Actor* actor);                     // Actor::pPlayerInfo != null
    void (*AdjustForceLevel)(Actor* actor, float amount, bool flag);  // the player's ForcePower::AdjustForceLevel
    void (*AlterHealth)(Actor* actor, float amount, int flag);        // Actor::AlterHealth
    void (*CutsceneEnableWeapon)(Actor* actor, int itemMask, bool on, int flag);  // Actor::CutsceneEnableWeapon
    void (*EnableCheatMove)(Actor* actor, bool on);           // Actor::EnableCheatMove / DisableCheatMove
    void (*EnableJetPack)(Actor* actor, bool on);             // HoverAbility::EnableJetPack / DisableJetPack (when it has one)
    void (*AttachActorToVehicle)(Actor* vehicle, Actor* rider);  // the vehicle's SpawnAbility::AttachActorToVehicle(rider, 0)
    void (*ModifyWeaponDamage)(Actor* actor, float factor);   // Actor::ModifyWeaponDamage
    void (*CollectUnlockable)(Actor* actor, int id);          // PlayerCollectiveData::CollectUnlockable
    Actor* (*GetMount)(Actor* actor);                         // Actor::GetMount
    void (*TeleportMount)(Actor* mount, const QVVector3& pos);  // MovementObject::Teleport(pos, 511), SetPos(pos)
    // --- level entities and properties
    Property* (*FindProperty)(GameEntity* entity, const char* name);  // GameEntity::FindProperty
    float (*RotateAmount)(Property* rotate);                  // Property_Rotate::m_rotateAmount
    void (*GateEnableForce)(GameEntity* gate, bool on);       // GateEntity::EnableForce / DisableForce
    void (*PlatformSetSpeed)(GameEntity* platform, float speed);  // fMoveSpeed and m_fSpeed
    void (*TrapEnable)(GameEntity* trap, float on, float off, float warning);  // TrapProp::EnableTrap
    void (*TrapStart)(GameEntity* trap, float on, float off, float warning);   // TrapProp::StartTrap
    bool (*RegionContains)(GameEntity* region, const QVVector3& pos);  // RespawnRegion::IsWithinEnabledOrDisabled
    // --- models (animation nodes)
    void (*NodeWorldMatrix)(QVModel* model, int node, Matrix* out);  // the node's world matrix
    // --- rumble
    void (*VibrationPlay)(int player, int type, float magnitude, float speed);  // VibrationManager::VibrationPlay
    void (*VibrationPlay3D)(int player, int type, const QVVector3& playerPos, const QVVector3& source, float maxDist,
                            float magnitude, float speed);  // VibrationManager::VibrationPlay3D
};

extern GameCommandTargets gGameCommandTargets;
// The table as the program starts with it (tests put it back after a stand-in).
extern const GameCommandTargets kGameCommandTargetsDefault;
