#include "game/Properties/PropertyReflect.h"

#include "game/Properties/PropertyReflect_Force.h"

// The property record classes an entity section may list, in table order.
// LightMap, TextureScroll, Shadow, Hologram, CutsceneControl and
// UVMatrixController never have a creator: lines naming them make nothing.
// The other rows gain their creators as the property classes are built.
const ClassCreatorReflect PropertyReflectClassCreateTable[] = {
    {"PropertyReflect_AnimPlayer", nullptr},
    {"PropertyReflect_ChatterEvent", nullptr},
    {"PropertyReflect_Event", nullptr},
    {"PropertyReflect_MaterialAlias", nullptr},
    {"PropertyReflect_MultiMaterialAlias", nullptr},
    {"PropertyReflect_Rail", nullptr},
    {"PropertyReflect_Light", nullptr},
    {"PropertyReflect_LightMap", nullptr},
    {"PropertyReflect_SubobjectVisibility", nullptr},
    {"PropertyReflect_SubobjectEnable", nullptr},
    {"PropertyReflect_SubobjectCamFace", nullptr},
    {"PropertyReflect_Rotate", nullptr},
    {"PropertyReflect_TextureScroll", nullptr},
    {"PropertyReflect_ScriptVariable", nullptr},
    {"PropertyReflect_ParticleSystem", nullptr},
    {"PropertyReflect_ParticleSystemRef", nullptr},
    {"PropertyReflect_JumpPoint", nullptr},
    {"PropertyReflect_Boost", nullptr},
    {"PropertyReflect_SlideTarget", nullptr},
    {"PropertyReflect_SwingTarget", nullptr},
    {"PropertyReflect_PhysicsActor", nullptr},
    {"PropertyReflect_JetFlame", nullptr},
    {"PropertyReflect_Force", PropertyReflect_Force_Create},
    {"PropertyReflect_Message", nullptr},
    {"PropertyReflect_FollowPath", nullptr},
    {"PropertyReflect_AttachProp", nullptr},
    {"PropertyReflect_Timer", nullptr},
    {"PropertyReflect_ConsoleHack", nullptr},
    {"PropertyReflect_VectorSequencer", nullptr},
    {"PropertyReflect_ElectricityFX", nullptr},
    {"PropertyReflect_AnimEvent", nullptr},
    {"PropertyReflect_Trail", nullptr},
    {"PropertyReflect_Shadow", nullptr},
    {"PropertyReflect_Hologram", nullptr},
    {"PropertyReflect_CutsceneControl", nullptr},
    {"PropertyReflect_MessageEvent", nullptr},
    {"PropertyReflect_Sound", nullptr},
    {"PropertyReflect_UVMatrixController", nullptr},
    {"PropertyReflect_DamageEvent", nullptr},
    {"PropertyReflect_WaterFX", nullptr},
    {"PropertyReflect_FootStepFX", nullptr},
    {"PropertyReflect_HudTarget", nullptr},
    {"PropertyReflect_Model", nullptr},
    {nullptr, nullptr},
};
