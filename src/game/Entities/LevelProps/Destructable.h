/*
 * Declares a prop whose damage stages are data, read into record classes built from macro field
 * lists. The type's template record holds an array of stages, and each stage holds its own arrays
 * of sub-objects, damage items, frags, particle events and property lists. A Destructable keeps
 * what changes during play, such as the stage index, the remaining health and the leave and
 * destroy flags, and hands a stage record with a phase to the Apply methods. Index arrays filled
 * in by one prop are reused by the others of its type, so props of one type must number their
 * pieces alike.
 */
#pragma once
// A force prop that breaks through an ordered list of damage stages, each
// with its own health. Leaving a stage switches sub-objects and collision
// objects, plays the leave animation, launches frag pieces, bursts particle
// systems, switches properties, shakes the camera and damages what is near;
// passing the last stage destroys the prop ("PropDestroyed").
#include "game/Entities/LevelProps/ForceProp.h"

class FragPiece;
class QVSound;
struct QVAnim;

enum DestructableType { DestructableType_Shatter = 0, DestructableType_Slice = 1 };
// Values of Destructable::eCurrentState. A new prop starts in Entering, not in None, although None
// might look like the natural resting value.
enum DestructableState {
    DestructiveState_Entering = 0,
    DestructiveState_Active = 1,
    DestructiveState_Leaving = 2,
    DestructiveState_Syncing = 3,
    DestructiveState_None = 4,
};
enum SliceType { SliceType_None = 0, SliceType_Horizontal = 1, SliceType_Vertical = 2 };
// Says at which end of a stage an entry acts. Sub-object, frag, particle and property entries
// default to OnStage_Exit, so an entry that leaves the key out belongs to the leaving of its
// stage, while the billboard setting defaults to OnStage_None.
enum OnStage { OnStage_Enter = 0, OnStage_Exit = 1, OnStage_None = 2 };
enum DamageItemType { DamageItemType_Invulnerable = 0, DamageItemType_Multiply = 1, DamageItemType_DamageOnlyFrom = 2 };
enum ParticleEventType { ParticleEvent_Burst = 0, ParticleEvent_Stream = 1 };
// Name tables for the ENUM fields below. The fourth column of such a field, for example OnStage,
// is the stem of a Table and Flags pair declared here, so keep the names in step when adding an
// enum.
extern const EnumReflect DestructableTypeTable[];
extern const int DestructableTypeFlags;
extern const EnumReflect SliceTypeTable[];
extern const int SliceTypeFlags;
extern const EnumReflect OnStageTable[];
extern const int OnStageFlags;
extern const EnumReflect DamageItemTypeTable[];
extern const int DamageItemTypeFlags;
extern const EnumReflect ParticleEventTypeTable[];
extern const int ParticleEventTypeFlags;

// The columns are kind, member name, default, enum or record type, and count member, with an
// underscore where a column does not apply. The count belongs to the class that expands the list:
// iSubObjectCount here counts names, while the member of the same name in DestructableStage counts
// records.
#define DESTRUCTABLESUBOBJECT_FIELDS(X)                                \
    X(STRLIST, SubObjectName, _, _, iSubObjectCount)                   \
    X(STRLIST, CollisionObjectName, _, _, iCollisionObjectCount)       \
    X(ENUM, bOnStage, OnStage_Exit, OnStage, _)                        \
    X(BOOLTYPE, bVisible, 1, _, _)                                     \
    X(INT, iAnimEventID, -1, _, _)                                     \
    X(INT, bSubObjectSyncing, 0, _, _)
// Written out as a class instead of through REFLECT_RECORD_CLASS because it has members beyond the
// field list. Those extra members are not in the list, so a reader driven by the list alone would
// not set them.
class DestructableSubObject : public EntityReflect {
public:
    DESTRUCTABLESUBOBJECT_FIELDS(REFLECT_FIELD)
    const char* pAnimEventName = nullptr;
    int* pSubObjectIndexes = nullptr;        // filled by the first instance of the type
    int* pCollisionObjectIndexes = nullptr;  // the same
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// An entry that sets no keys is Invulnerable against DamageType_None with a multiplier of -1, so
// data has to name at least the damage type to refer to a real one.
#define DAMAGEITEM_FIELDS(X)                                                        \
    X(ENUM, eDamageItemType, DamageItemType_Invulnerable, DamageItemType, _)        \
    X(ENUM, eDamageType, DamageType_None, DamageType, _)                            \
    X(FLOAT, fMultiply, -1.0f, _, _)
REFLECT_RECORD_CLASS(DamageItem, DAMAGEITEM_FIELDS)

#define DESTRUCTABLEFRAG_FIELDS(X)                    \
    X(STRLIST, FragName, _, _, iFragCount)            \
    X(STR, pAnimEventName, _, _, _)                   \
    X(ENUM, bOnStage, OnStage_Exit, OnStage, _)       \
    X(INT, iAnimEventID, -1, _, _)                    \
    X(FLOAT, fLifeTime, -1.0f, _, _)                  \
    X(BOOLTYPE, bRenderWhileAttached, 0, _, _)        \
    X(BOOLTYPE, bForceEnabledFrags, 0, _, _)          \
    X(STR, AnimEventName, _, _, _)                    \
    X(BOOLTYPE, bRandomShatterDirection, 0, _, _)     \
    X(INT, iRandomForce_Min, 0, _, _)                 \
    X(INT, iRandomForce_Max, 0, _, _)                 \
    X(STR, pCollisionSound, _, _, _)                  \
    X(FLOAT, minCollisionSpeed, 1.0f, _, _)
class DestructableFrag : public EntityReflect {
public:
    // One record can name several frags through FragName, with iFragCount as their number.
    // pAnimEventName and AnimEventName are two separate strings that differ only in the prefix, so
    // check which one is meant before using either.
    DESTRUCTABLEFRAG_FIELDS(REFLECT_FIELD)
    int physicsMode = 0;
    // The indices are shared by the type while each prop has its own ppFragPool, so every prop of
    // the type must fill its pool in the same order. Otherwise index 2 would mean one piece in the
    // first prop and another in the next.
    int* pFragIndexes = nullptr;  // frag-pool indices, filled by the first instance of the type
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The phase member is spelled bOnstage here and in PropertyList, but bOnStage in the sub-object
// and frag records. Code shared between the record kinds has to allow for that.
#define PARTICLEEVENT_FIELDS(X)                                      \
    X(ENUM, eType, ParticleEvent_Burst, ParticleEventType, _)        \
    X(BOOLTYPE, bEnable, 1, _, _)                                    \
    X(STR, ParticlePropertyName, _, _, _)                            \
    X(STR, UpdateInstanceName, _, _, _)                              \
    X(INT, iTotalParticlesToEmit, 0, _, _)                           \
    X(VEC3, vOffset, (0, 0, 0), _, _)                                \
    X(ENUM, bOnstage, OnStage_Exit, OnStage, _)                      \
    X(STR, AnimEventName, _, _, _)
REFLECT_RECORD_CLASS(ParticleEvent, PARTICLEEVENT_FIELDS)

#define PROPERTYLIST_FIELDS(X)                      \
    X(STRLIST, PropertyName, _, _, iPropertyCount)  \
    X(BOOLTYPE, bEnable, 1, _, _)                   \
    X(ENUM, bOnstage, OnStage_Exit, OnStage, _)     \
    X(STR, AnimEventName, _, _, _)
REFLECT_RECORD_CLASS(PropertyList, PROPERTYLIST_FIELDS)

#define DESTRUCTABLESTAGE_FIELDS(X)                                                      \
    X(FLOAT, fHealth, 100.0f, _, _)                                                      \
    X(ENUM, eStageType, DestructableType_Shatter, DestructableType, _)                   \
    X(ENUM, eSliceType, SliceType_Vertical, SliceType, _)                                \
    X(RECORDS, SubObject, _, DestructableSubObject, iSubObjectCount)                     \
    X(RECORDS, pDamageItem, _, DamageItem, iDamageItemCount)                             \
    X(RECORDS, Frag, _, DestructableFrag, iFragCount)                                    \
    X(RECORDS, Particles, _, ParticleEvent, iParticleEventCount)                         \
    X(RECORDS, Properties, _, PropertyList, iPropertyCount)                              \
    X(FLOAT, fRegenerationValue, -1.0f, _, _)                                            \
    X(FLOAT, fRegenerationTime, 0.0f, _, _)                                              \
    X(FLOAT, fDamageRadius, -1.0f, _, _)                                                 \
    X(FLOAT, fDamageAmount, 0.0f, _, _)                                                  \
    X(FLOAT, fDamageForce, 800.0f, _, _)                                                 \
    X(STR, ExplosionAnimEventName, _, _, _)                                              \
    X(BOOLTYPE, bEventDestroyOnly, 0, _, _)                                              \
    X(STR, IdleAnimName, _, _, _)                                                        \
    X(STR, HitAnimName, _, _, _)                                                         \
    X(STR, StageEnterAnimName, _, _, _)                                                  \
    X(STR, StageLeaveAnimName, _, _, _)                                                  \
    X(STR, EventName, _, _, _)                                                           \
    X(BOOLTYPE, bDrawBillboards, 1, _, _)                                                \
    X(ENUM, bBillboards_OnStage, OnStage_None, OnStage, _)                               \
    X(BOOLTYPE, bUseDamageDirectionForFrags, 0, _, _)                                    \
    X(FLOAT, fFragForce, 0.0f, _, _)                                                     \
    X(BOOLTYPE, bShatterFragsWhenLeaveAnimationFinished, 0, _, _)                        \
    X(STR, pSoundName, _, _, _)                                                          \
    X(BOOLTYPE, bPlaySoundOnEnter, 0, _, _)                                              \
    X(BOOLTYPE, bPlaySoundOnExit, 0, _, _)                                               \
    X(INT, iForceAwardedFromDestruction, -1, _, _)                                       \
    X(STR, ShakeCameraAnimEventName, _, _, _)                                            \
    X(STR, ShakeCameraType, _, _, _)                                                     \
    X(FLOAT, fShakeCameraFallOff, 0.0f, _, _)                                            \
    X(FLOAT, fShakeCameraDuration, 1.0f, _, _)
class DestructableStage : public EntityReflect {
public:
    // Defaults matter when a stage sets only some keys. A stage that gives just fDamageRadius
    // keeps fDamageAmount at 0 and fDamageForce at 800, and one that gives no health gets 100. The
    // -1 defaults can be told apart from a 0 written in the data.
    DESTRUCTABLESTAGE_FIELDS(REFLECT_FIELD)
    QVAnim* pIdleAnim = nullptr;
    // The four animation pointers pair with the four AnimName strings of the field list and start
    // null. PlayStageAnim takes such a pointer, not the name.
    QVAnim* pHitAnim = nullptr;
    QVAnim* pStageEnterAnim = nullptr;
    QVAnim* pStageLeaveAnim = nullptr;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// The type's record. The stage blocks are read first so that the scan for
// them starts at the section's first line.
#define DESTRUCTABLETEMPLATEREFLECT_FIELDS(X)                                             \
    X(BOOLTYPE, bDynamicForceProp, 0, _, _)                                               \
    X(RECORDS, DestructableStages, _, DestructableStage, iDestructableStageCount)         \
    X(BOOLTYPE, bForcePowerCanApplyDamage, 0, _, _)                                       \
    X(BOOLTYPE, bShatterWhenActorOnTop, 0, _, _)                                          \
    X(BOOLTYPE, bFlashOnDamage, 0, _, _)                                                  \
    X(FLOAT, fDamageToApplyFromActorOnTop, 0.0f, _, _)                                    \
    X(FLOAT, fDamageDelayTimeFromActorOnTop, -1.0f, _, _)                                 \
    X(BOOLTYPE, bRemoveObstructionWhenStagesCompleted, 1, _, _)                           \
    X(BOOLTYPE, bDATOnlyDamage, 0, _, _)                                                  \
    X(BOOLTYPE, bPlayerOnlyDamage, 0, _, _)                                               \
    X(BOOLTYPE, bIgnoreBladeThrowDamage, 0, _, _)
REFLECT_RECORD_CLASS_BASE(DestructableTemplateReflect, DESTRUCTABLETEMPLATEREFLECT_FIELDS, ForcePropTemplateReflect)

#define DESTRUCTABLEREFLECT_FIELDS(X) X(VEC3, vShatterDirection, (0, 0, 0), _, _)
REFLECT_RECORD_CLASS_BASE(DestructableReflect, DESTRUCTABLEREFLECT_FIELDS, ForcePropReflect)

// A collision-model name of the prop's table: 31 characters and the end.
constexpr int kDestructableCollisionNameSize = 32;
// The characters are stored inside the entry, so it does not depend on how long the source string
// lives, and the list can be one flat array.
struct CollisionObjectString {
    char Name[kDestructableCollisionNameSize];
};
// Pairs a collision actor with its model. The struct has no destructor, so dropping an entry
// releases neither of them.
struct DestroyPropCollision {
    CollisionData* pCollisionActor;
    QVModel* pCollisionModel;
};

class DestructableDescriptor : public ForcePropDescriptor {
public:
    // Overridden so that the type's record can be a DestructableTemplateReflect, which the
    // unchecked cast in Destructable::GetTemplateReflect depends on.
    bool CreateReflect() override;
};

class Destructable : public ForceProp {
public:
    int eCurrentStageType = DestructableType_Shatter;
    bool bPropDestroyed = false;
    int iCurrentStage = 0;
    int iTotalStages = 0;
    int eCurrentState = DestructiveState_Entering;
    // Null until a stage has been chosen, so code that can run before then must test it. The
    // record belongs to the type, so writing through this pointer reaches other props as well.
    DestructableStage* pCurrentStage = nullptr;
    QVSound** pSoundList = nullptr;
    // Starts true, unlike the destroy flags beside it, so a new prop has no leave step
    // outstanding.
    bool bLeavingStageApplied = true;
    bool bDestroyProp = false;
    bool bDestroyProp_Hold = false;
    // Kept on the prop because the stage record is shared: lowering fHealth there would weaken
    // every prop of the type.
    float fCurrentStageHealth = 0.0f;
    DestroyPropCollision* pCollision = nullptr;
    // Collision entries, created objects and name strings are counted separately. Do not use one
    // of these counts as the bound of another array.
    int iCollisionCount = 0;
    int iTotalCollisionObjectsCreated = 0;
    int iTotalCollisionObjectStrings = 0;
    // pCollisionObjectIndexes in the stage records is filled once per type, so the order of names
    // has to come out the same for each prop of that type.
    CollisionObjectString* szCollisionObjectStringList = nullptr;
    int iTotalFrags = 0;
    FragPiece** ppFragPool = nullptr;
    QVVector3 vCustomShatterDirection;
    // A handle, not a plain pointer, since the sender may be gone by the time it is needed. Check
    // IsValid before reading pEntity.
    GameEntityHandle hLastEntityToDamageProp;  // the last sender of damage before destruction
    bool bEventDestroyOverride = false;
    bool bActorOnTop = false;
    // The template has a field of the same name with a default of -1. This one is separate storage
    // for each prop and starts at 0.
    float fDamageDelayTimeFromActorOnTop = 0.0f;
    bool m_bInvulnerable = false;
    float fHitFlashIntensity = 0.0f;
    // The regeneration countdown of the current stage: one per prop.
    float fRegenerationCountdown = 0.0f;

    ~Destructable() override;
    void LoadDone() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    bool CreateReflect() override;
    void TeleportTransform(const Matrix& m) override;
    // Lets code that holds a base pointer find out what it has before casting down.
    bool IsDestructable() const override { return true; }
    // First declared virtual here, so a derived prop can extend the reset.
    virtual void ResetProp();

    // The cast is not checked at run time. It is valid only while the descriptor creates a
    // DestructableTemplateReflect, and the result is const because the record serves the whole
    // type.
    const DestructableTemplateReflect* GetTemplateReflect() const {
        return static_cast<const DestructableTemplateReflect*>(ForceProp::GetTemplateReflect());
    }
    // Also an unchecked cast, relying on this class's CreateReflect. Unlike the template, the
    // instance record is returned writable.
    DestructableReflect* InstanceRecord() const { return static_cast<DestructableReflect*>(pReflect); }

    void ApplyDamage(MsgDamage* msg, bool force, float amount);
    void Destroy(bool deferred);
    // How the current stage is sliced (a SliceType): none unless a slice stage is current.
    int GetCurrentStageSliceType();
    // Only stores the flag; the call itself destroys nothing.
    void SetEventDestroyOverride(bool on) { bEventDestroyOverride = on; }
    void SyncSubObjects(bool visible);
    // The flag separates a call made for an animation event from a direct one. Stages carry
    // ExplosionAnimEventName for this and ShakeCameraAnimEventName for the camera shake.
    void CheckForEntities(bool onAnimEvent);
    void ProcessCameraShake(bool onAnimEvent);
    static void BlowUpStuffAbove(GameEntity* entity);

protected:
    void Prepare(bool reset);
    void PrepareNextStage();
    int AddCollisionObject(const char* name);
    // The phase parameter is a plain int, as in the other Apply methods, and the two bools sit
    // side by side, so the compiler will not catch swapped arguments.
    void ApplySubObjects(DestructableStage* s, int phase, bool forced, bool visible);
    void ApplyCollisionObjects(DestructableStage* s, int phase, bool reset);
    void ApplyAnimation(DestructableStage* s, int phase);
    void ApplyFrags(DestructableStage* s, int phase);
    void ApplyParticleEvents(DestructableStage* s, int phase);
    void ApplyPropertyLists(DestructableStage* s, int phase);
    // Handles a single piece, so a frag record naming three frags needs three calls with the same
    // stage and record.
    void LaunchFrag(DestructableStage* s, DestructableFrag* f, FragPiece* piece);
    bool AnimEventSet(const char* name);
    void PlayStageAnim(QVAnim* anim, float blend);
    // Takes a stage number, not a record: the record holds only pSoundName, while the sound
    // objects are in the prop's pSoundList.
    void PlayStageSound(int stage);
};

// Copies the matrix into the prop loading matrix, so that a frag piece made
// through it loads at the destructable's world transform.
void DestructableCreatePropCallback(QVProp* prop, void* matrix);
