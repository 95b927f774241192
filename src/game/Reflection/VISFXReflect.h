#pragma once
// The effect database ("VISFX.ini", section "VISFXReflectionData"): named
// effect types, the particle types and particle-system pools they emit into,
// decal kinds, power-up glows and the colours of sword sparks. Every record
// is a reflected record; the effect manager reads the root record once.
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

struct QVMaterial;

// How an effect's value is applied to the caller's ("EffectUse").
enum EffectUse {
    EO_None = 0,
    EO_Replace = 1,
    EO_Add = 2,
    EO_Multiply = 3,
    EO_RandomReplace = 4,
    EO_RandomAdd = 5,
};
extern const EnumReflect EffectUseTable[];
extern const int EffectUseFlags;
// The power-up kinds by name ("PUT_…"), as the collectables number them.
extern const EnumReflect PowerUpTypeTable[];
extern const int PowerUpTypeFlags;

// The colours of sparks of sword hits, by the hit's response.
#define BLADESPARKDATA_FIELDS(X)                                                                 \
    X(VEC4, damagedColour, (1.0f, 0.5f, 0.0f, 1.0f), _, _, QVVector4(1.0f, 0.5f, 0.0f, 1.0f))   \
    X(VEC4, blockedColour, (1.0f, 1.0f, 1.0f, 1.0f), _, _, QVVector4(1.0f, 1.0f, 1.0f, 1.0f))   \
    X(VEC4, defaultColour, (1.0f, 1.0f, 0.0f, 1.0f), _, _, QVVector4(1.0f, 1.0f, 0.0f, 1.0f))
REFLECT_RECORD_CLASS(BladeSparkData, BLADESPARKDATA_FIELDS)

// One power-up kind's glow.
#define POWERUPFXDATA_FIELDS(X)                                                    \
    X(ENUM, powerupType, -1, PowerUpType, _, -1)                                   \
    X(VEC4, colour, (1.0f, 0.0f, 0.0f, 1.0f), _, _, QVVector4(1.0f, 0.0f, 0.0f, 1.0f)) \
    X(FLOAT, maxScale, 1.0f, _, _, 1.0f)                                           \
    X(FLOAT, minScaleSpeed, 0.0f, _, _)                                            \
    X(FLOAT, maxScaleSpeed, 0.0f, _, _)                                            \
    X(FLOAT, maxXOffset, 1.25f, _, _, 1.25f)                                       \
    X(FLOAT, minXSpeed, 0.5f, _, _, 0.5f)                                          \
    X(FLOAT, maxXSpeed, 1.5f, _, _, 1.5f)                                          \
    X(FLOAT, maxYOffset, 0.0f, _, _)                                               \
    X(FLOAT, minYSpeed, 0.0f, _, _)                                                \
    X(FLOAT, maxYSpeed, 0.0f, _, _)
REFLECT_RECORD_CLASS(PowerupFXData, POWERUPFXDATA_FIELDS)

// A particle system that single particles are emitted into by hand.
#define VISFXPARTICLETYPE_FIELDS(X)      \
    X(STR, pClassName, _, _, _)          \
    X(STR, pParticleSystemName, _, _, _) \
    X(STR, pName, _, _, _)
class VISFXParticleType : public EntityReflect {
public:
    VISFXPARTICLETYPE_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// A pool of identical particle systems.
#define GAMEPARTICLESYSTEMPOOLTYPE_FIELDS(X) \
    X(STR, pParticleSystemName, _, _, _)     \
    X(STR, pName, _, _, _)                   \
    X(INT, iSize, 0, _, _)
class GameParticleSystemPoolType : public EntityReflect {
public:
    GAMEPARTICLESYSTEMPOOLTYPE_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// One key of an envelope.
#define EFFECTENVSTEP_FIELDS(X) X(VEC4, vEnv, (0.0f, 0.0f, 0.0f, 0.0f), _, _)
REFLECT_RECORD_CLASS(EffectEnvStep, EFFECTENVSTEP_FIELDS)

// A value over an effect's life: equally spaced steps, first at the start and
// last at the end; iEnvUse EO_None is off.
#define EFFECTENVELOPE_FIELDS(X)                                \
    X(RECORDS, pEnvSteps, _, EffectEnvStep, iEnvStepsCount)     \
    X(ENUM, iEnvUse, 0, EffectUse, _)
REFLECT_RECORD_CLASS(EffectEnvelope, EFFECTENVELOPE_FIELDS)

// How an effect changes the caller's EffectData before its class acts.
#define EFFECT_FIELDS(X)                                                                               \
    X(ENUM, iVelocityUse, 0, EffectUse, _)                                                             \
    X(VEC3, vVelocity, (0.0f, 0.0f, 0.0f), _, _)                                                      \
    X(VEC3, vMinRandVelocity, (-1.0f, -1.0f, -1.0f), _, _, -1.0f, -1.0f, -1.0f)                        \
    X(VEC3, vMaxRandVelocity, (1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f)                              \
    X(ENUM, iColorUse, 0, EffectUse, _)                                                                \
    X(VEC4, vColor, (1.0f, 1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f, 1.0f)                            \
    X(ENUM, iScaleUse, 0, EffectUse, _)                                                                \
    X(VEC3, vScale, (1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f)                                        \
    X(VEC3, vMinRandScale, (1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f)                                 \
    X(VEC3, vMaxRandScale, (1.0f, 1.0f, 1.0f), _, _, 1.0f, 1.0f, 1.0f)                                 \
    X(ENUM, iOrientUse, 0, EffectUse, _)                                                               \
    X(ENUM, iTimeUse, 0, EffectUse, _)                                                                 \
    X(FLOAT, fTime, 1.0f, _, _, 1.0f)                                                                  \
    X(FLOAT, fMinRandTime, 0.0f, _, _)                                                                 \
    X(FLOAT, fMaxRandTime, 1.0f, _, _, 1.0f)                                                           \
    X(INT, iEmitCount, 1, _, _, 1)                                                                     \
    X(INT, bUseLighting, 0, _, _)                                                                      \
    X(RECORD, colorEnvelope, _, EffectEnvelope, _)                                                     \
    X(RECORD, scaleEnvelope, _, EffectEnvelope, _)                                                     \
    X(RECORD, rotEnvelope, _, EffectEnvelope, _)
REFLECT_RECORD_CLASS(Effect, EFFECT_FIELDS)

// One named effect: its class, the resources its class names and its modes.
#define VISFXEFFECTTYPE_FIELDS(X)                                      \
    X(STR, pClassName, _, _, _)                                        \
    X(STR, pEffectName, _, _, _)                                       \
    X(STRLIST, ppParticleSysName, _, _, iParticleSysNameCount)         \
    X(RECORD, effectDesc, _, Effect, _)
REFLECT_RECORD_CLASS(VISFXEffectType, VISFXEFFECTTYPE_FIELDS)

// A decal kind; the decal module fills pMat from pMatName.
#define DECALDESCRIPTOR_FIELDS(X)                  \
    X(STR, pMatName, _, _, _)                      \
    X(FLOAT, fColorFadeTime, 0.0f, _, _)           \
    X(FLOAT, fAlphaFadeTime, 0.0f, _, _)           \
    X(VEC3, vScale, (100.0f, 100.0f, 50.0f), _, _, 100.0f, 100.0f, 50.0f)
class DecalDescriptor : public EntityReflect {
public:
    const char* pMatName = nullptr;
    QVMaterial* pMat = nullptr;  // not read: the decal module resolves it
    float fColorFadeTime = 0.0f;
    float fAlphaFadeTime = 0.0f;
    QVVector3 vScale{100.0f, 100.0f, 50.0f};
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The root record.
#define VISFXREFLECTIONDATA_FIELDS(X)                                                          \
    X(RECORD, bladeSparkData, _, BladeSparkData, _)                                            \
    X(RECORDS, pPowerupFX, _, PowerupFXData, iPowerupFXCount)                                  \
    X(RECORDS, pParticleTypes, _, VISFXParticleType, iParticleTypeCount)                       \
    X(RECORDS, pGameParticlePools, _, GameParticleSystemPoolType, iGameParticlePoolsCount)     \
    X(RECORDS, pEffectTypes, _, VISFXEffectType, iEffectTypesCount)                            \
    X(RECORDS, pDecalDescriptors, _, DecalDescriptor, iDecalDescriptorCount)
REFLECT_RECORD_CLASS(VISFXReflectionData, VISFXREFLECTIONDATA_FIELDS)

// Reads the section "VISFXReflectionData" of a loaded ini into a new root
// record (RM_Init, every line of the section in order, RM_LoadDone); null
// when the ini has no such section.
VISFXReflectionData* VISFXReflectionData_Read(QVIni* ini);
// RM_Deinit and delete; null is ignored.
void VISFXReflectionData_Destroy(VISFXReflectionData* data);
