/*
 * Each component is split between two lifetimes: plain members hold what all props of a type
 * share, while GetInstanceDataSize and GetInstanceDataAlignment declare the block that one
 * instance needs for its own state. Settings arrive line by line, through LoadLine for the type
 * and LoadLineInstance for the instance, often as names, and the Resolve steps are where such
 * names can become pointers to sibling components. ResolveCommand turns a command name into an
 * integer, and Command acts on that integer. Each class here that overrides Update has a Query
 * that can answer for the value 1.
 */
#pragma once
// The gameplay layer's common component classes: positions and matrices that
// other components refer to by name, model reference points, handles to the
// prop's model and animation script, references to and attachments of other
// props, scripted reactions (message handlers, animation events, a state
// machine, animation playback), material overrides, sound emitters,
// sub-object switches and root motion from animation.
#include "gameplay/TZProperty.h"
#include "gameplay/TZSound.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class QVProp;
class TZProp;
struct QVAnim;
struct QVMaterial;
struct QVMessage;
struct QVModel;

// Registers the common classes (the first call only), then the particle classes.
void TZCommonProperties_RegisterAll(TZPropertyClassRegistry* registry);
// How the "QVProp" family turns a command name into a message id.
void TZCommonProperties_SetResolvePropMessageCB(int (*resolve)(const char* name));

// The prop of the current instance.
TZProp* TZProperty_CurrentProp();
// For messages: the type whose components are being loaded or resolved, else
// the type of the current instance, else "?".
const char* TZProperty_TypeName();
void TZProperty_SetLoadingType(const char* name);

class TZPositionProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(QVVector3); }
    // TZMatrixProperty and TZMatrixRefProperty override only the size, so both inherit this
    // 16-byte alignment, the second for data that is a single pointer. A subclass that wants
    // another alignment has to say so itself, as TZRefPointProperty does.
    unsigned int GetInstanceDataAlignment() const override { return 16; }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    virtual QVVector3 GetPos() const;
    // Gives access to the position in place, where GetPos returns a copy. TZRefPointProperty
    // stores no position and returns null, so a caller that holds a plain TZPositionProperty
    // pointer must check the result and fall back on GetPos.
    virtual QVVector3* GetPosRef() const;
};

class TZMatrixProperty : public TZPositionProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(Matrix); }
    void InitInstance() override;
    // Refuses every line, so the settings that TZPositionProperty reads for an instance are not
    // accepted for a matrix.
    bool LoadLineInstance(QVIniLine* line) override { return false; }
    QVVector3 GetPos() const override;
    QVVector3* GetPosRef() const override;
    virtual Matrix* GetMatrixRef() const;
    virtual void GetMatrix(Matrix* out) const;
};

// The instance block holds a pointer to a matrix instead of the matrix. GetPos, GetPosRef and
// GetMatrix are inherited, so the base versions have to go through the virtual GetMatrixRef;
// reading the block directly as a Matrix would run past its pointer-sized data.
class TZMatrixRefProperty : public TZMatrixProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(Matrix*); }
    void InitInstance() override;
    Matrix* GetMatrixRef() const override;
};

class TZModelProperty;
// Keeps nothing per instance: the size is 0 and InitInstance is empty. The place is worked out
// from the model on request, so the two calls that return a reference give null, and callers use
// GetPos or GetMatrix.
class TZRefPointProperty : public TZMatrixProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    // One pointer serves as a name first and as the component later; the constructor starts it as
    // a null name. The two cannot be told apart by value, so pModelName must not be read once
    // pModelProperty has been written. The other unions of a name and a pointer in these classes
    // follow the same rule.
    union {
        const char* pModelName;
        TZModelProperty* pModelProperty;
    };
    const char* pRefPointName = nullptr;
    int refPointIndex = -1;

    TZRefPointProperty() : pModelName(nullptr) {}
    void Init(const char* name) override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    unsigned int GetInstanceDataSize() const override { return 0; }
    unsigned int GetInstanceDataAlignment() const override { return 4; }
    void InitInstance() override {}
    QVVector3 GetPos() const override;
    QVVector3* GetPosRef() const override { return nullptr; }
    Matrix* GetMatrixRef() const override { return nullptr; }
    void GetMatrix(Matrix* out) const override;
    void GetLocalMatrix(Matrix* out) const;

private:
    QVModel* InstanceModel() const;
};

class TZModelProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    // One archetype per type, while the instance block has room for a QVModel pointer of its own,
    // so instances can use different models. TZAnimScriptProperty is laid out the same way.
    QVModel* pArchetypeModel = nullptr;
    unsigned int GetInstanceDataSize() const override { return sizeof(QVModel*); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(QVModel*); }
    void InitInstance() override;
    QVModel* GetModel() const;
};

class TZAnimScriptProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    QVAnimScript* pArchetypeAnimScript = nullptr;
    unsigned int GetInstanceDataSize() const override { return sizeof(QVAnimScript*); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(QVAnimScript*); }
    void InitInstance() override;
    QVAnimScript* GetAnimScript() const;
};

// GetProp is virtual so that QVPropRefProperty can put another prop in place of this one. That
// class inherits ResolveCommand unchanged, so a command name gives the same integer for both, and
// the two Command versions must agree on what the integers mean.
class QVPropProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    int ResolveCommand(const char* name) const override;
    void Command(int command) override;
    virtual QVProp* GetProp() const;
};

// Instance data of a prop reference: the id until resolved, then the prop.
struct QVPropRefData {
    int id;
    QVProp* pProp;
};

class QVPropRefProperty : public QVPropProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    unsigned int GetInstanceDataSize() const override { return sizeof(QVPropRefData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(QVPropRefData); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void ResolveInstance() override;
    void Command(int command) override;
    QVProp* GetProp() const override;
};

// The origin is a member and so is shared by the whole type, while the attached prop sits in the
// inherited QVPropRefData and can differ for each instance.
class TZPropIDAttachmentProperty : public QVPropRefProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union {
        const char* pOriginName;
        TZMatrixProperty* pOrigin;
    };

    TZPropIDAttachmentProperty() : pOriginName(nullptr) {}
    void Init(const char* name) override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override { return what == 1; }
    void ResolveInstance() override;
    void Update() override;

protected:
    // Writes the origin's matrix into the attached prop; true when it moved.
    bool Place(QVProp* attached);
};

// Works from a type name instead of an id: LoadLineInstance refuses every line, so an instance
// cannot set the id it inherits. Update and Query come from the parent class, so placement runs as
// it does for a prop attached by id.
class TZPropAttachmentProperty : public TZPropIDAttachmentProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    const char* pTypeName = nullptr;

    bool LoadLine(QVIniLine* line) override;
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override { return false; }
    void ResolveInstance() override;
};

// The lowest int, -2147483648. It is written as a subtraction because 0x80000000 does not fit a
// 32-bit int: that literal is unsigned, and so is its negation.
#define TZMSG_UNRESOLVED (-0x7fffffff - 1)

class TZMessageHandlerProperty : public TZScriptProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    // The "message" name, and the id that the game's derived handler turns
    // it into (TZMSG_UNRESOLVED until then: no message matches).
    const char* pMessageName = nullptr;
    int messageID = TZMSG_UNRESOLVED;
    // The link lives in the handler itself, so a handler can be in only one such list at a time.
    TZMessageHandlerProperty* pNextMessageHandler = nullptr;

    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    virtual void Message(QVMessage* msg);
    // Separate from Message and virtual, so a derived handler can change which messages count
    // without replacing the reaction to them.
    virtual bool IsMessageHandled(QVMessage* msg) const;
};

class TZAnimEventProperty : public TZScriptProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    TZAnimScriptProperty* pAnimScriptProperty = nullptr;
    // Kept beside pEvent and not in a union with it, so the name stays readable after the event
    // has been resolved.
    const char* pEventName = nullptr;
    const char* pEvent = nullptr;  // the script's event, resolved

    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override { return what == 1; }
    void Update() override;
};

struct TZState {
    TZPropertyCommandList onEnter;
    TZPropertyCommandList onExit;
    TZPropertyCommandList onTrigger;
    const char* pName;
};

// States and their command lists belong to the type, and each instance stores a single int. A
// change to a TZState therefore reaches all props of the type, while GetState and SetState concern
// one prop.
class TZStateMachineProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    TZState* pStates = nullptr;
    int numStates = 0;
    // Holds the name while bDefaultResolved is false, as the constructor leaves it. The index
    // overwrites part of the same bytes, so the flag must change together with the union.
    union {
        const char* pDefaultStateName;
        int defaultState;
    };
    bool bDefaultResolved = false;
    bool bWrapStates = true;

    TZStateMachineProperty() : pDefaultStateName(nullptr) {}
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Resolve(TZPropertySet* set) override;
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(int); }
    void InitInstance() override;
    void ResetInstance() override;
    void Command(int command) override;
    void SetState(int s);
    int GetState() const;
};

class TZAnimProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    TZAnimScriptProperty* pAnimScriptProperty = nullptr;
    union {
        const char* pAnimName;
        QVAnim* pAnim;
    };
    float tweenTime = 0.0f;
    TZPropertyCommandList onFinished = {};

    TZAnimProperty() : pAnimName(nullptr) {}
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int Query(int what) override { return what == 1 && !onFinished.IsEmpty(); }
    int ResolveCommand(const char* name) const override;
    // The instance bool exists only if there are commands to run at the end, and Query follows the
    // same test. The list must therefore be complete before either is asked, and code that runs
    // with an empty list must not touch the instance block.
    unsigned int GetInstanceDataSize() const override { return onFinished.IsEmpty() ? 0 : sizeof(bool); }
    void InitInstance() override;
    void Update() override;
    void Command(int command) override;
};

class TZMaterialOverrideProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union {
        const char* pModelName;
        TZModelProperty* pModelProperty;
    };
    const char* pOriginalMaterialName = nullptr;
    const char* pOverrideMaterialName = nullptr;
    QVMaterial* pOverrideMaterial = nullptr;
    int materialIndex = -1;
    // This class declares no instance data, so the flag belongs to the type like the material
    // index; a change made here would reach all its instances.
    bool bActive = true;
    bool bResolved = false;

    TZMaterialOverrideProperty() : pModelName(nullptr) {}
    void Init(const char* name) override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int ResolveCommand(const char* name) const override;
    void InitInstance() override;
    void LoadDoneInstance() override;
    void Command(int command) override;
};

class TZSoundAttachmentProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    union {
        const char* pOriginName;
        // The base position type is enough here, so the origin can also be a matrix or a reference
        // point. For a reference point GetPosRef gives null.
        TZPositionProperty* pOrigin;
    };
    int soundID = -1;
    bool bPlay2D = false;

    TZSoundAttachmentProperty() : pOriginName(nullptr) {}
    void Init(const char* name) override;
    bool LoadLine(QVIniLine* line) override;
    void Resolve(TZPropertySet* set) override;
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(int); }
    void InitInstance() override;
    void Command(int command) override;
};

// Instance data of an ambient sound: the fader and whether it was started.
struct TZAmbientSoundData {
    TZSoundFader fader;
    unsigned int state;
};
// Bit 31 of TZAmbientSoundData::state. Test it with a mask instead of comparing the whole word, so
// that other bits may be set beside it.
#define TZAMBIENT_STARTED 0x80000000u

// Replaces the parent's int block with the larger TZAmbientSoundData. Inherited code that treats
// the block as an int would misread the fader, which is why InitInstance and Command are both
// overridden; ResolveCommand is kept, so command names map to the same integers.
class TZAmbientSoundProperty : public TZSoundAttachmentProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    bool bOnByDefault = true;
    float fadeOutTime = 0.5f;
    float fadeInTime = 0.5f;

    bool LoadLine(QVIniLine* line) override;
    int Query(int what) override { return what == 1; }
    unsigned int GetInstanceDataSize() const override { return sizeof(TZAmbientSoundData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZAmbientSoundData); }
    void InitInstance() override;
    void DeinitInstance() override;
    void ResolveInstance() override;
    void Update() override;
    void Command(int command) override;

private:
    QVVector3* Position() const;
    void FadeIn(TZAmbientSoundData* d);
};

class TZSubObjectProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    // Starts at -1, which is no valid index, so an unset sub-object can be told from sub-object 0.
    int subObjectIndex = -1;
    bool bStartEnabled = false;

    bool LoadLine(QVIniLine* line) override;
    int ResolveCommand(const char* name) const override;
    void LoadDoneInstance() override;
    void Command(int command) override;
};

struct TZLVEData {
    QVVector3 offset;
    bool bEnabled;
};

// There is no LoadLine override, only LoadLineInstance: offset and bEnabled live in the instance
// block, so two props of one type can carry different values.
class TZLVEProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    int Query(int what) override { return what == 1; }
    int ResolveCommand(const char* name) const override;
    unsigned int GetInstanceDataSize() const override { return sizeof(TZLVEData); }
    unsigned int GetInstanceDataAlignment() const override { return alignof(TZLVEData); }
    void InitInstance() override;
    bool LoadLineInstance(QVIniLine* line) override;
    void LoadDoneInstance() override;
    void Update() override;
    void Command(int command) override;
};
