/*
 * Turns the class name of a property block into a new record, and holds the reflection and message
 * filter that the kinds share. A table row pairs a name with a creator, which allocates the
 * record, lets its constructor set the type and runs Reset; Force brings a creator of its own.
 * Null creators also occur in mid-table, so only a null name marks the end. Row order differs from
 * PropertyReflectType (AnimEvent is 4 there but sits far down here), so a row's position says
 * nothing about its type. The creator template needs complete classes, hence an include for every
 * kind listed.
 */
#include "game/Properties/PropertyReflect.h"
#include "game/Properties/PropertyReflect_AnimPlayer.h"
#include "game/Properties/PropertyReflect_Attach.h"
#include "game/Properties/PropertyReflect_ConsoleHack.h"
#include "game/Properties/PropertyReflect_ElectricityFX.h"
#include "game/Properties/PropertyReflect_Event.h"
#include "game/Properties/PropertyReflect_FootStepFX.h"
#include "game/Properties/PropertyReflect_Force.h"
#include "game/Properties/PropertyReflect_JetFlame.h"
#include "game/Properties/PropertyReflect_Light.h"
#include "game/Properties/PropertyReflect_MaterialAlias.h"
#include "game/Properties/PropertyReflect_Message.h"
#include "game/Properties/PropertyReflect_MoveTarget.h"
#include "game/Properties/PropertyReflect_ParticleSystem.h"
#include "game/Properties/PropertyReflect_Path.h"
#include "game/Properties/PropertyReflect_Rotate.h"
#include "game/Properties/PropertyReflect_Sound.h"
#include "game/Properties/PropertyReflect_Subobject.h"
#include "game/Properties/PropertyReflect_VectorSequencer.h"

// "WarningOn" and "WarningOff" stand for the warning messages (25, 26), so
// that a record ignoring them does not ignore the rail messages instead.
const EnumReflect MessageTypeTable[] = {
    {"MessageType_None", MessageType_None},         {"MessageType_On", MessageType_On},
    {"MessageType_Off", MessageType_Off},           {"MessageType_TrapOn", MessageType_TrapOn},
    {"MessageType_TrapOff", MessageType_TrapOff},   {"MessageType_WarningOn", MessageType_WarningOn},
    {"MessageType_WarningOff", MessageType_WarningOff}, {nullptr, 0},
};
// A const at namespace scope is private to its file by default. The extern declarations in
// PropertyReflect.h give this value and the table above external linkage, so that header must stay
// included here.
const int MessageTypeFlags = 0;

// Takes the same field list that declares the members in the class, so a key is added or changed
// in PROPERTYREFLECT_FIELDS alone and the two cannot drift apart. The derived kinds name
// PropertyReflect as their base in their own version of this macro.
REFLECT_RECORD_REFLECTALL(PropertyReflect, PROPERTYREFLECT_FIELDS)

bool PropertyReflect::IgnoresMessage(int id) const {
    // The list holds message ids as plain numbers, so the MessageType values must stay equal to
    // the ids they stand for. With the list {3, 25}, id 25 matches at the second entry and id 4
    // runs through to false. Reset sets the count to 0 along with the null pointer, so a fresh
    // record never reads the list.
    for (int i = 0; i < iIgnoreMessagesCount; i++)
        if (pIgnoreMessages[i] == id) return true;
    // No match only means that the list does not block the message. Properties::Message still
    // drops it when the record lacks PRF_Messages or has bDisableMessages set.
    return false;
}

// The property record classes an entity section may list, in table order.
// LightMap, TextureScroll, Shadow, Hologram, CutsceneControl and
// UVMatrixController never have a creator: blocks naming them make nothing.
const ClassCreatorReflect PropertyReflectClassCreateTable[] = {
    {"PropertyReflect_AnimPlayer", PropertyReflect_Create<PropertyReflect_AnimPlayer>},
    {"PropertyReflect_ChatterEvent", PropertyReflect_Create<PropertyReflect_ChatterEvent>},
    {"PropertyReflect_Event", PropertyReflect_Create<PropertyReflect_Event>},
    {"PropertyReflect_MaterialAlias", PropertyReflect_Create<PropertyReflect_MaterialAlias>},
    {"PropertyReflect_MultiMaterialAlias", PropertyReflect_Create<PropertyReflect_MultiMaterialAlias>},
    {"PropertyReflect_Rail", PropertyReflect_Create<PropertyReflect_Rail>},
    {"PropertyReflect_Light", PropertyReflect_Create<PropertyReflect_Light>},
    {"PropertyReflect_LightMap", nullptr},
    {"PropertyReflect_SubobjectVisibility", PropertyReflect_Create<PropertyReflect_SubobjectVisibility>},
    {"PropertyReflect_SubobjectEnable", PropertyReflect_Create<PropertyReflect_SubobjectEnable>},
    {"PropertyReflect_SubobjectCamFace", PropertyReflect_Create<PropertyReflect_SubobjectCamFace>},
    {"PropertyReflect_Rotate", PropertyReflect_Create<PropertyReflect_Rotate>},
    {"PropertyReflect_TextureScroll", nullptr},
    {"PropertyReflect_ScriptVariable", PropertyReflect_Create<PropertyReflect_ScriptVariable>},
    {"PropertyReflect_ParticleSystem", PropertyReflect_Create<PropertyReflect_ParticleSystem>},
    {"PropertyReflect_ParticleSystemRef", PropertyReflect_Create<PropertyReflect_ParticleSystemRef>},
    {"PropertyReflect_JumpPoint", PropertyReflect_Create<PropertyReflect_JumpPoint>},
    {"PropertyReflect_Boost", PropertyReflect_Create<PropertyReflect_Boost>},
    {"PropertyReflect_SlideTarget", PropertyReflect_Create<PropertyReflect_SlideTarget>},
    {"PropertyReflect_SwingTarget", PropertyReflect_Create<PropertyReflect_SwingTarget>},
    {"PropertyReflect_PhysicsActor", PropertyReflect_Create<PropertyReflect_PhysicsActor>},
    {"PropertyReflect_JetFlame", PropertyReflect_Create<PropertyReflect_JetFlame>},
    {"PropertyReflect_Force", PropertyReflect_Force_Create},
    {"PropertyReflect_Message", PropertyReflect_Create<PropertyReflect_Message>},
    {"PropertyReflect_FollowPath", PropertyReflect_Create<PropertyReflect_FollowPath>},
    {"PropertyReflect_AttachProp", PropertyReflect_Create<PropertyReflect_AttachProp>},
    {"PropertyReflect_Timer", PropertyReflect_Create<PropertyReflect_Timer>},
    {"PropertyReflect_ConsoleHack", PropertyReflect_Create<PropertyReflect_ConsoleHack>},
    {"PropertyReflect_VectorSequencer", PropertyReflect_Create<PropertyReflect_VectorSequencer>},
    {"PropertyReflect_ElectricityFX", PropertyReflect_Create<PropertyReflect_ElectricityFX>},
    {"PropertyReflect_AnimEvent", PropertyReflect_Create<PropertyReflect_AnimEvent>},
    {"PropertyReflect_Trail", PropertyReflect_Create<PropertyReflect_Trail>},
    {"PropertyReflect_Shadow", nullptr},
    {"PropertyReflect_Hologram", nullptr},
    {"PropertyReflect_CutsceneControl", nullptr},
    {"PropertyReflect_MessageEvent", PropertyReflect_Create<PropertyReflect_MessageEvent>},
    {"PropertyReflect_Sound", PropertyReflect_Create<PropertyReflect_Sound>},
    {"PropertyReflect_UVMatrixController", nullptr},
    {"PropertyReflect_DamageEvent", PropertyReflect_Create<PropertyReflect_DamageEvent>},
    {"PropertyReflect_WaterFX", PropertyReflect_Create<PropertyReflect_WaterFX>},
    {"PropertyReflect_FootStepFX", PropertyReflect_Create<PropertyReflect_FootStepFX>},
    {"PropertyReflect_HudTarget", PropertyReflect_Create<PropertyReflect_HudTarget>},
    {"PropertyReflect_Model", PropertyReflect_Create<PropertyReflect_Model>},
    {nullptr, nullptr},
};
