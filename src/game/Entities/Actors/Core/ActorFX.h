#pragma once
// Per-actor effect state and the small effect objects a character carries:
// the boss hit flash, outlines, the swing and jump markers, footsteps,
// machine sparks, the push, blast, charge and slam effects, electrocution,
// the stun marker, and the hero's respawn, death and power-up effects. The
// actor's FXInit, FXUpdate, FXDraw and FXDeinit run them.
#include "game/Effects/CharacterBodyFXManager.h"
#include "game/Effects/ElectricityFX.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Actor;
class Property;
class Property_ElectricityFX;
class Property_ParticleSystem;
class PlayerProgressData;
class QVAnimScript;
struct QVMaterial;
struct QVModel;

enum VardanRespawnFXStates : int { VRFX_Enter = 0, VRFX_Update = 1, VRFX_Exit = 2, VRFX_None = 3 };
// The respawn glow: flares fading in while rays rise over the character,
// then fading out.
class VardanRespawnFX : public QVHeapObject {
public:
    Actor* pOwner = nullptr;
    VardanRespawnFXStates state = VRFX_None;
    float fStateTimer = 0.0f;          // seconds left in the state
    QVModel* pFlaresModel = nullptr;   // "FX_VardanRespawn"
    float fFlaresAlpha = 0.0f;
    bool bInitialised = false;         // every operation does nothing until Init
    float fRaysEmitTimer = 0.0f;       // seconds to the next ray particle

    void Init(Actor* owner);
    void Deinit();
    // On: starts over from the fade-in. Off: fades out (nothing while resting or fading out).
    void Enable(bool on);
    void Update();
    void Draw();
};

enum VardanDeathFXStates : int { VDFX_Enter = 0, VDFX_Update = 1, VDFX_Exit = 2, VDFX_None = 3 };
// The death burst. Nothing starts it: Enable is empty and Init leaves it
// resting, so it shows nothing; its Update holds the burst for a state that
// is never entered.
class VardanDeathFX : public QVHeapObject {
public:
    Actor* pOwner = nullptr;
    VardanDeathFXStates state = VDFX_None;
    float fStateTimer = 0.0f;
    int iRootNodeIdx = -1;  // the owner model's node "root"
    bool bInitialised = false;

    void Init(Actor* owner);
    void Deinit() {}
    void Enable(bool) {}
    void Update();
    void Draw() {}
};

// The power-up glow: the owner's particle properties "PowerupFX_01" to
// "PowerupFX_05", switched on while a power-up is active and tinted with it.
class VardanPowerupFX : public QVHeapObject {
public:
    Property_ParticleSystem* m_pPowerupFX[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    QVMaterial* m_pEffectMat = nullptr;
    QVVector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_bEnabled = false;

    void Init(Actor* owner);
    void Deinit();
    void Enable(bool on);
    void SetColor(QVVector4 colour);
};

struct ActorFX {
    QVVector4 vHitFlashColor = QVVector4(1.0f, 0.1f, 0.1f, 1.0f);  // the hit flash's colour
    // The ends of the actor's own lightning (its lightning-ball state follows them).
    QVVector3 vElecStart, vElecEnd;
    QVVector4 vOutlineColor = QVVector4(1.0f, 1.0f, 0.4f, 1.0f);  // the outline while ridden
    bool bPayAttention = false;       // draw the attention outline
    float fHitFlashIntensity = 0.0f;  // the boss hit flash, 0 to 1, counted down here
    ElectricityFXTargetManager electricityTarget;
    ElectricityFXTreeHandle pTree;
    int iHitFlashPSID = -1;      // "HitFlashLight"
    int iHitFlashEffectID = -1;  // "FX_HitFlash2Effect"
    int iJumpDustPSID = -1;      // "BlasterSmokeSlow", the take-off dust
    int iBladeClashPSID = -1;    // "BladeClashGlow"
    int iPushChargePSID = -1;    // "FX_PushPowerupMist"
    int iPushFlashPSID = -1;     // "FX_ForcePushFlash"
    CharacterBodyFXDescHandle cbfxDesc;
    Property_ElectricityFX* pElectrocutedProperty = nullptr;  // "ElectrocutedFX"; null when the actor has none
    float fElectrocutedTimer = 0.0f;  // seconds before the electrocution is switched off
    int iMountFXRefPtIdx = -1, iMountFXRefPtIdx2 = -1;  // a ridden machine's spark points
    int iHandRefPtIdx0 = -1;                           // where pushes and blasts start
    int iHeadNodeIdx = -1;                             // "Z_Head", where the stun marker turns
    float fPushChargeEmissionTimer = 0.0f;
    QVMaterial* pMountScorchMat = nullptr;
    QVMaterial* pHolographicMat = nullptr;
    QVModel* pMountScorchModel = nullptr;
    // The hero's effects, made by FXInit for the actors that carry them (null otherwise).
    VardanRespawnFX* respawnFX = nullptr;
    VardanDeathFX* deathFX = nullptr;
    VardanPowerupFX* powerupFX = nullptr;
    QVModel* pStunFXModel = nullptr;
    bool bStunFXEnabled = false;  // show the stun model over the head
    QVAnimScript* pSwingSelection = nullptr;
    QVAnimScript* pJumpSelection = nullptr;
};

// True while the respawn effect is at its first step (entering, initialised).
bool ActorFX_RespawnEntering(const ActorFX& fx);
// True while the death effect runs (not in its None state, and initialised).
bool ActorFX_DeathRunning(const ActorFX& fx);
// The hero power-up effect takes the colour of each active timed power-up
// (VISFXManager::GetPowerupData) and is enabled while any is active.
void ActorFX_UpdatePowerupFX(ActorFX& fx, const PlayerProgressData* progress);
