#pragma once
// The gameplay layer's prop: a QVProp that owns a model instance and, when its
// type names one, an animation script that it animates every frame. It colours
// its model from the ground below, hides marker sub-objects and registers the
// collision sub-objects of its model, keeps the windowed sounds of its
// animation events in 16 slots, fades when the camera comes close, and can be
// placed disabled. TZPropDescriptor adds type flags, a collision material, a
// default scale and a draw distance computed from the model's size.
#include "qv/collision/QVCollisionTypes.h"
#include "qv/math/QVVector4.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"

class QVSceneManager;
struct QVAnimScriptedEvent;

enum : int {
    TPD_UseGroundColor = 0x1,
    TPD_Interactive = 0x4,
    TPD_RandomAnimOffset = 0x8,
    TPD_OwnMaterials = 0x20,
    TPD_CalculateDrawDist = 0x40,
};

// Messages of the layer (no sender in this system; part of its interface).
enum : int {
    TZPROP_MSG_CAMERA_FADE = 1024,
    TZPROP_MSG_GET_ANIM_TARGET = 1025,
};

#define TZPROP_CAMERA_ALPHA_MAX 1.0f
#define TZPROP_SOUND_SLOTS 16

// The query of TZPROP_MSG_GET_ANIM_TARGET: filled by the first prop that answers.
struct TZPropAnimTargetMsg : QVMessage {
    QVProp* pProp;
    QVAnimScript* pAnimScript;
    QVModel* pModel;
};

struct TZPropModuleInfo {
    int waterID;                       // material id the ground-colour ray ignores
    float* pMinFadingPropAlpha;        // lowest camera fade
    QVSceneManager** ppSceneManager;   // may be null
    bool bScissorAnimated;             // animated props may be scissored too
    bool bCombineColor;                // multiply the ground colour by the base colour
};

class TZPropDescriptor : public QVPropDescriptor {
public:
    int propFlags = 0;
    int materialID = 0;
    float defaultScale = 1.0f;
    // The type's model and animation names as expanded for it (the base
    // descriptor does not keep them): each instance creates its own model.
    char modelName[32] = "";
    char animName[32] = "";

    static float distanceCalcModifier;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;

    void TPD_SetFlags(int flag, bool on) {
        if (on)
            propFlags |= flag;
        else
            propFlags &= ~flag;
    }
    // With TPD_CalculateDrawDist and a bounding volume: the draw distance from
    // the model's size, clamped to 3000..10000 and to the update distance.
    void CalculateDrawDist();
};

struct SoundPair {
    QVAnimScriptedEvent* event;  // null: a free slot
    int soundHandle;
    int soundID;
};

class TZProp : public QVProp {
public:
    QVVector4 baseColor;
    QVCollisionInfo colInfo;
    QVVector3 lve;
    QVAnimScript* pAnimScr;
    float cameraAlpha;
    bool bAlwaysDrawAtFullAlpha;
    bool bFailedToSetGroundColor;
    int soundMaterialID;
    SoundPair playingSounds[TZPROP_SOUND_SLOTS];

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
    void Reset() override;
    void Update() override;
    void FarUpdate() override;
    void Draw() override;
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override;
    // Moves the prop's model; a prop without a model must not receive it.
    virtual void SetPos(QVVector3 pos);

    TZPropDescriptor* Desc() const { return (TZPropDescriptor*)pDescriptor; }
    void SetColorToGround();
    void AddCollisionSubObject(int subObject, QVCollisionInfo* info);
    void UpdateCameraAlpha();
    // Remembers a playing sound of an animation event so that the prop can stop it.
    void AddSoundHandle(QVAnimScriptedEvent* event, int voice, int soundId);
    bool IsSoundPlaying(QVAnimScriptedEvent* event);
    // Stops the recorded sounds whose event window no longer holds `frame`;
    // all of them for -1.
    void CleanUpSounds(int frame);
};

void TZProp_InitModule(TZPropModuleInfo* info);
// The colour the next prop to finish loading takes (used unchanged).
void TZProp_SetLoadInfoGroundColor(QVVector4 colour);
QVVector4 TZProp_GroundColor(QVCollisionResult* result);
// "key" = value...: the first value as a material id, or, when it is 0, the
// mask of every value as a material name. 1 when the key matched.
int TZProp_LoadMaterialID(QVIniLine* line, const char* key, int* out);

// Module state, read by tests and by the in-game state.
const TZPropModuleInfo* TZProp_GetModuleInfo();
// The pending ground colour and whether it is set.
QVVector4 TZProp_GetPendingGroundColor(bool* set);
extern bool bUpdateCameraAlpha;
