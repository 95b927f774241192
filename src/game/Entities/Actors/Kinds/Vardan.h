#pragma once
// The sword hero's actor class: an actor that keeps a record per carried
// energy sword and draws each blade's glow facing the camera, switches its
// swords on through its attacks and jump kills and on messages, turns
// force-button presses into the force-power states (push, lightning, blast,
// throw), pushes actors and props with the force, highlights the force
// target with a button prompt, scorches walls it slides down and keeps the
// bookkeeping of the sword throw.
#include "game/Effects/VardanFX.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"

class AttachedItem;
class ElectricityFXTargetManager;
struct QVMaterial;
struct QVModel;
struct QVCollisionResult;

// The hero type's record: the actor template's keys after its own.
#define VARDANTEMPLATEREFLECT_FIELDS(X)                                          \
    X(VEC4, vBladeColor, (0.0f, 0.0f, 0.0f, 0.0f), _, _)                         \
    X(FLOAT, fMinSabotageCoolDownTime, 4.0f, _, _, 4.0f)                         \
    X(FLOAT, fMaxSabotageCoolDownTime, 8.0f, _, _, 8.0f)
REFLECT_RECORD_CLASS_BASE(VardanTemplateReflect, VARDANTEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

// The unscaled length of every blade.
constexpr float kVardanBladeLength = 86.0f;
// Trail node entries of a sword record.
constexpr int kVardanTrailNodes = 21;

// The hero model's trail node names that a sword record looks up, in entry
// order: with the new trails "z_R_Trail_1" to "z_R_Trail_21", otherwise
// "z_R_Trail_01" to "z_R_Trail_09" and "z_R_Trail_10". Returns the count.
int Vardan_TrailNodeNames(bool newTrails, char names[kVardanTrailNodes][16]);

class Vardan : public Actor {
public:
    // One carried sword.
    class BladeData : public QVHeapObject {
    public:
        int iTrailNodeIndices[kVardanTrailNodes];  // the hero model's trail nodes, -1 for none
        int tipRefPoint = -1;                      // "R_TrailTip" of the sword model
        int baseRefPoint = -1;                     // "R_TrailBase" of the sword model
        QVMaterial* pTrailMat = nullptr;           // "FX_BladeTrail0"
        QVMaterial* pBladeGlowMat = nullptr;       // "FX_BWGlow"
        QVMaterial* pBladeMat = nullptr;           // "FX_BWBlade"
        QVMaterial* pBladePowerUpMat = nullptr;    // "FX_PowerupBlade"
        AttachedItem* pBrandglow = nullptr;        // the sword in its slot
        ElectricityFXTargetManager* pElectricityTarget = nullptr;  // owned
        Vardan* pOwner = nullptr;

        // The blade's glow facing the camera: nothing at 1 % out or less; a
        // halo first while the owner's player has a full combo meter; then
        // the glow and the white core, each one strip of eight vertices.
        // True when it drew.
        bool DrawBladeGlow();
    };

    // The bosses built on the hero count their hits as a float. A sword blow's
    // part of a hit from the type's record, kept to 0..1 (a value that is not a
    // number counts nothing), and the whole hits of a count, kept to an int's
    // range, as the fight goals compare them.
    static float BladeHitPart(float part);
    static int WholeHits(float hits);

    Matrix mLastLTW;  // the world matrix at the start of this frame's update
    bool bTrailOn = false;
    QVMaterial* pPlayerMarkerMat = nullptr;  // "UI_PlayerTarget"
    QVModel* pPlayerMarkerModel = nullptr;   // "DecalBox"
    bool m_buttonAdded = false;              // a force-button prompt shows on the player's HUD
    BladeData* m_pBlade = nullptr;
    int m_numBlades = 0;
    // The sword throw (ThrowBlade state).
    float m_BladeThrow_fSpinRotation = 0.0f, m_BladeThrow_fCircleRotation = 0.0f;
    QVVector3 m_BladeThrow_vPosition;
    bool m_BladeThrow_bStarted = false, m_BladeThrow_bEnded = false;
    int m_BladeThrow_iNumber = 0;
    QVSound* m_pBladeThrowSound = nullptr;              // "BladeThrowLP"
    SoundEmitterBase* m_pBladeThrowSoundChannel = nullptr;  // the playing throw loop
    QVSound* m_pForceLiftDoorSound = nullptr;           // "ForceFloorStruggle1"
    VardanDoubleDamageFX doubleDamageFX;
    VardanInvincibilityFX invincibilityFX;
    VardanAutotargetFX autotargetFX;
    // Sabotage robots holding a swarm position round the hero (at most 3), and
    // which of the positions 0, 1 and 2 are taken.
    int m_iTotalSabotageMekkansSwarming = 0;
    bool m_bSwarmLevelRadius1Active = false, m_bSwarmLevelRadius2Active = false, m_bSwarmLevelRadius3Active = false;
    float m_fSabotageAttackCoolDownTime = -1.0f;  // counts down while positive
    // The first glow of a blade was reported (one line of the debug output,
    // so that a run shows it).
    bool glowReported = false;

    ~Vardan() override {}
    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    // Sword messages (on/off, enable) and the electricity target; the
    // actor's handler follows for the first two.
    void Message(QVMessage* msg) override;
    void DrawAlpha() override;
    bool IsVardan() const override { return true; }
    bool UpdateTargetActions(bool a_onRail, bool bQueuedJump, bool bJumpFromActor) override;
    void UpdateNetworkStateMachine() override;
    void State_Attack_Enter() override;
    void State_Attack_Exit() override;
    void State_JumpKill_Enter() override;
    void State_JumpKill_Exit() override;
    void ApplyWallSlideDecal(QVCollisionResult contact) override;
    bool CheckForcePush(bool fromAttackSystem, bool pushProps) override;
    float GetSabotageAttackCoolDownTime() const override { return m_fSabotageAttackCoolDownTime; }

    void CreateBladeData();
    void TurnBladeOn();
    void TurnBladeOff();
    bool CheckMorrakLightning();
    bool CheckForceBlast();
    bool CheckForceThrow();
    // The descriptor's hero record, or null without a descriptor.
    const VardanTemplateReflect* GetVardanTemplateReflect() const;

private:
    // Each of the three simple force checks: the power's bit, its button, its state.
    bool CheckForcePower(unsigned int abilityBit, GameInputAction button, int state);
    void FreeBladeData();
};

class VardanDescriptor : public ActorDescriptor {
public:
    // The actor's, then the push-out radius raised to the collision radius
    // (after the type's lines are read, so that its own radii count).
    void LoadDone() override;
    bool CreateReflect() override;
};
