#pragma once
// The energy sword: a melee weapon whose blade extends and retracts through
// a small on/off machine, hums while it is out, carries a dynamic light
// along, remembers how its tip moved and throws sparks, a clash glow now and
// then and slash marks on walls where it strikes. The owner draws the glowing
// blade from the colour and the extended fraction the sword answers.
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "qv/math/Matrix.h"

class GameLight;
class TrailParticleSystem;
class WeaponTrail;
struct DecalDescriptor;

// The tip and base reference points of one blade of the model; the indices
// are found on the model when a sword loads (the ini values are overwritten).
#define BLADEREFS_FIELDS(X)                  \
    X(STR, pBladeTip, _, _, _)               \
    X(STR, pBladeBase, _, _, _)              \
    X(INT, baseRefPoint, -1, _, _, -1)       \
    X(INT, tipRefPoint, -1, _, _, -1)
REFLECT_RECORD_CLASS(BladeRefs, BLADEREFS_FIELDS)

// The type's record: the spark system's type, the blades ("BladeRefs" or
// "pRefs", one block each), the four sounds and the blade colour.
#define BRANDGLOWTEMPLATEREFLECT_FIELDS(X)                                              \
    X(STR, pHitEffect, _, _, _)                                                         \
    X(RECORDS, pRefs, _, BladeRefs, refBladeCount)                                      \
    X(STR, pTurnOnSound, _, _, _)                                                       \
    X(STR, pTurnOffSound, _, _, _)                                                      \
    X(STR, pBladeHumSound, _, _, _)                                                     \
    X(STR, pBladeSparksSound, _, _, _)                                                  \
    X(VEC4, vBladeColour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f)
REFLECT_RECORD_CLASS_BASE(BrandglowTemplateReflect, BRANDGLOWTEMPLATEREFLECT_FIELDS, MeleeWeaponTemplateReflect)

// The placed sword's record adds nothing to the melee weapon's.
class BrandglowReflect : public MeleeWeaponReflect {};

// The blade's on/off states: the requests (TurnOn, TurnOff) are taken up by
// the next update.
enum BladeStates : int {
    BladeState_Off = 0,         // in, light off, no melee update
    BladeState_PreOff = 1,      // out, waiting to retract
    BladeState_On = 2,          // out
    BladeState_TurnOn = 3,      // start extending at the next update
    BladeState_TurnOff = 4,     // start retracting at the next update
    BladeState_TurningOn = 5,   // extending
    BladeState_TurningOff = 6,  // retracting
    BladeState_Max = 7,
};

// The blade's own data.
struct BrandglowBlade {
    QVVector4 vBladeColour;
    QVMaterial* m_pTrailGlowMaterial = nullptr;  // "FX_BladeTrailGlow"
    Matrix mSubobjectLocalMatrix;                // given to the blade while it moves
    float fPercentOn = 0.0f;                     // extended fraction, 0 to 1
    int iSubObjectIdx = -1;                      // the model's "M_Blade", -1 for none
    GameLight* pLight = nullptr;                 // null when none was free
    WeaponTrail* pTrail = nullptr;               // not used by the sword
    QVMaterial* pMaterial = nullptr;             // "FX_BladeTrail0"
};

class BrandglowDescriptor : public MeleeWeaponDescriptor {
public:
    int iClashGlowPSID = -1;  // the particle type "BladeClashGlow", or -1

    bool CreateReflect() override;
    void LoadDone() override;
};

class Brandglow : public MeleeWeapon {
public:
    BrandglowBlade bladeBlade;
    bool m_IsHumPlaying = false;
    int iBladeState = BladeState_Off;
    float fOnOffTimer = 0.0f;    // seconds in the current turning state
    float m_onOffTime = 0.15f;   // seconds the blade takes to extend
    float m_preOffTimer = 0.0f;  // seconds spent waiting to retract
    QVSound* m_pTurnOnSound = nullptr;
    QVSound* m_pTurnOffSound = nullptr;
    QVSound* m_pBladeHumSound = nullptr;
    QVSound* m_pBladeSparksSound = nullptr;
    TrailParticleSystem* pHitEffect = nullptr;  // the sparks; null when the type names none
    QVVector3* pTipPos = nullptr;               // last frame's world position of each blade's tip
    QVVector3 vBladeTipVel;                     // the first tip's movement over the last frame
    DecalDescriptor* pBladeSlashDecal = nullptr;

    void LoadDone() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void Enable() override;
    void Disable() override;
    bool CreateReflect() override;

    void TurnBladeOn() override;
    void TurnBladeOff() override;
    void TurnBladeOffImediate() override;
    void TurnBladeOnSlow() override;
    float GetBladePercentOn() override { return bladeBlade.fPercentOn; }
    QVVector4 GetBladeColor() override { return bladeBlade.vBladeColour; }
    QVMaterial* GetBladeTrailGlowMaterial() override { return bladeBlade.m_pTrailGlowMaterial; }

    // Sparks, a clash glow now and then and a slash mark on the wall behind.
    void OnHit(const QVVector3& hitPos, QVCollisionResult* result, MsgDamage* msg) override;

    // Creates the sounds the type names.
    void InitSounds(BrandglowTemplateReflect* t);
    // The type's record, or null without a descriptor.
    BrandglowTemplateReflect* GetBrandglowTemplate() const;

private:
    void RequestOn(float extendTime);
    // The owner is an actor whose sword is hidden.
    bool OwnerHidesSword() const;
    void ShowBlade(bool show);
    void BuildBladeMatrix();
    void StopHum();
};

// Whether a sound event also plays on the remote's speaker, and as which
// event at what volume (the sound layer asks this for every positional play).
bool SoundGoesOnWiimote(int sound, int& wiiSound, float& volume);
