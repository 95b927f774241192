/*
 * Supplies the enumeration tables and the ReflectAll bodies of the effect database, and builds or
 * frees its root record. Reading passes the root through an init, a load per line and a completion
 * step; destruction runs the deinit step before the delete.
 */
#include "game/Reflection/VISFXReflect.h"

const EnumReflect EffectUseTable[] = {
    {"EO_None", EO_None},
    {"EO_Replace", EO_Replace},
    {"EO_Add", EO_Add},
    {"EO_Multiply", EO_Multiply},
    {"EO_RandomReplace", EO_RandomReplace},
    {"EO_RandomAdd", EO_RandomAdd},
    {nullptr, 0},
};
const int EffectUseFlags = 0;

// The numbers are literals, so they must be kept in step by hand with the code that uses them.
// PUT_MaxTimedPowerUps takes 6 itself, which is why the kinds after it resume at 7.
const EnumReflect PowerUpTypeTable[] = {
    {"PUT_None", (unsigned int)-1},
    {"PUT_DoubleDamage", 0},
    {"PUT_Invincibility", 1},
    {"PUT_Combo", 2},
    {"PUT_ForceMultiplier", 3},
    {"PUT_ForceBlast", 4},
    {"PUT_Speed", 5},
    {"PUT_MaxTimedPowerUps", 6},
    {"PUT_ForceCrystal", 7},
    {"PUT_ForceEnergy", 8},
    {"PUT_MaxPowerUpTypes", 9},
    {nullptr, 0},
};
const int PowerUpTypeFlags = 0;

// Each body expands the same field list as its class, so a field added to a list is also reflected
// here. DecalDescriptor declares its members by hand and needs the matching edit there.
REFLECT_RECORD_REFLECTALL(BladeSparkData, BLADESPARKDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(PowerupFXData, POWERUPFXDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(VISFXParticleType, VISFXPARTICLETYPE_FIELDS)
REFLECT_RECORD_REFLECTALL(GameParticleSystemPoolType, GAMEPARTICLESYSTEMPOOLTYPE_FIELDS)
REFLECT_RECORD_REFLECTALL(EffectEnvStep, EFFECTENVSTEP_FIELDS)
REFLECT_RECORD_REFLECTALL(EffectEnvelope, EFFECTENVELOPE_FIELDS)
REFLECT_RECORD_REFLECTALL(Effect, EFFECT_FIELDS)
REFLECT_RECORD_REFLECTALL(VISFXEffectType, VISFXEFFECTTYPE_FIELDS)
REFLECT_RECORD_REFLECTALL(DecalDescriptor, DECALDESCRIPTOR_FIELDS)
REFLECT_RECORD_REFLECTALL(VISFXReflectionData, VISFXREFLECTIONDATA_FIELDS)

VISFXReflectionData* VISFXReflectionData_Read(QVIni* ini) {
    QVIniLine* section = ini ? ini->GotoLine("VISFXReflectionData", nullptr) : nullptr;
    if (!section) return nullptr;
    VISFXReflectionData* data = QV_NEW VISFXReflectionData;
    if (!data) return nullptr;
    ReflectOwnerScope owner("VISFXReflectionData");
    data->ReflectAll(nullptr, RM_Init);
    // The section ends at the next line that carries a section name, or at the end of the ini.
    for (QVIniLine* l = ini->GetNextLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        data->ReflectAll(l, RM_LoadLine);
    data->ReflectAll(nullptr, RM_LoadDone);
    return data;
}

void VISFXReflectionData_Destroy(VISFXReflectionData* data) {
    if (!data) return;
    data->ReflectAll(nullptr, RM_Deinit);
    delete data;
}
