#pragma once
// The records of the game's property components as entity sections list them
// ("*PropertyReflect_<Kind> = ppProperty" blocks of a type's or an instance's
// section): the keys every kind shares, the kinds, and the table that makes a
// record by its class name.
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

// The kinds of property records (the record's `type`).
enum PropertyReflectType : int {
    PRT_PropertyReflect_Base = 0,
    PRT_PropertyReflect_AnimPlayer = 1,
    PRT_PropertyReflect_Event = 2,
    PRT_PropertyReflect_ChatterEvent = 3,
    PRT_PropertyReflect_AnimEvent = 4,
    PRT_PropertyReflect_SubobjectVisibility = 5,
    PRT_PropertyReflect_SubobjectRotate = 6,
    PRT_PropertyReflect_SubobjectEnable = 7,
    PRT_PropertyReflect_SubobjectCamFace = 8,
    PRT_PropertyReflect_Rotate = 9,
    PRT_PropertyReflect_MaterialAlias = 10,
    PRT_PropertyReflect_MultiMaterialAlias = 11,
    PRT_PropertyReflect_Rail = 12,
    PRT_PropertyReflect_Light = 13,
    PRT_PropertyReflect_LightMap = 14,
    PRT_PropertyReflect_TextureScroll = 15,
    PRT_PropertyReflect_ScriptVariable = 16,
    PRT_PropertyReflect_ParticleSystem = 17,
    PRT_PropertyReflect_ParticleSystemRef = 18,
    PRT_PropertyReflect_JumpPoint = 19,
    PRT_PropertyReflect_Boost = 20,
    PRT_PropertyReflect_SlideTarget = 21,
    PRT_PropertyReflect_SwingTarget = 22,
    PRT_PropertyReflect_PhysicsActor = 23,
    PRT_PropertyReflect_JetFlame = 24,
    PRT_PropertyReflect_Force = 25,
    PRT_PropertyReflect_Message = 26,
    PRT_PropertyReflect_FollowPath = 27,
    PRT_PropertyReflect_AttachProp = 28,
    PRT_PropertyReflect_Timer = 29,
    PRT_PropertyReflect_ConsoleHack = 30,
    PRT_PropertyReflect_VectorSequencer = 31,
    PRT_PropertyReflect_ElectricityFX = 32,
    PRT_PropertyReflect_Trail = 33,
    PRT_PropertyReflect_Shadow = 34,
    PRT_PropertyReflect_Hologram = 35,
    PRT_PropertyReflect_CutsceneControl = 36,
    PRT_PropertyReflect_ProjectedTexture = 37,
    PRT_PropertyReflect_MessageEvent = 38,
    PRT_PropertyReflect_Sound = 39,
    PRT_PropertyReflect_CustomBone = 40,
    PRT_PropertyReflect_UVMatrixController = 41,
    PRT_PropertyReflect_DamageEvent = 42,
    PRT_PropertyReflect_WaterFX = 43,
    PRT_PropertyReflect_FootStepFX = 44,
    PRT_PropertyReflect_HudTarget = 45,
    PRT_PropertyReflect_Model = 46,
    PRT_MAX = 47,
};

// Bits of a record's "flags" once the property system has merged its kind's
// creator flags in: 1 (data only) keeps the property from updating even when
// its kind updates.
enum : int {
    PRF_NoUpdate = 0x1,
    PRF_Update = 0x2,
    PRF_Draw = 0x4,
    PRF_Messages = 0x8,
    PRF_Shared = 0x10,
};

// The messages a record may leave to others ("pIgnoreMessages"), by name;
// each value is the id of the message of that name.
enum MessageType : int {
    MessageType_None = 0,
    MessageType_On = 3,
    MessageType_Off = 4,
    MessageType_TrapOn = 5,
    MessageType_TrapOff = 6,
    MessageType_WarningOn = 25,
    MessageType_WarningOff = 26,
    MessageType_Max = 27,
};
extern const EnumReflect MessageTypeTable[];
extern const int MessageTypeFlags;

#define PROPERTYREFLECT_FIELDS(X)                           \
    X(NAME, pName, _, _, _)                                 \
    X(INT, flags, 0, _, _)                                  \
    X(INT, entityStateMask, -1, _, _, -1)                   \
    X(BOOLTYPE, bDisableMessages, 0, _, _)                  \
    X(ENUMLIST, pIgnoreMessages, 0, MessageType, iIgnoreMessagesCount)

class PropertyReflect : public EntityReflect {
public:
    int type = PRT_PropertyReflect_Base;
    PROPERTYREFLECT_FIELDS(REFLECT_FIELD)

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
    // Forgets (without freeing) what a record must not take over from the
    // memory it was made in: the ignore list, and each kind's compiled scripts
    // and arrays.
    virtual void Reset() {
        pIgnoreMessages = nullptr;
        iIgnoreMessagesCount = 0;
    }
    // Whether the record's ignore list names the message id.
    bool IgnoresMessage(int id) const;
};

// A new default record of class T: its type set and Reset run.
template <class T>
EntityReflect* PropertyReflect_Create() {
    T* r = QV_NEW T;
    r->Reset();
    return r;
}

extern const ClassCreatorReflect PropertyReflectClassCreateTable[];
