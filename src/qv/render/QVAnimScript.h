#pragma once
// Animation scripts: named anims (frame ranges of one skeletal animation with
// a cycle type) and their events, loaded from "<name>.bbi" (AnimScriptFormat.h)
// or the compiled ini "<name>.bad", shared by name; and their playback on an
// Animation: loops, rebounds, cross-fades, events and the travel of the
// motion node.
#include "platform/Types.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"
#include "qv/core/QVResource.h"
#include "qv/file/QV3Resource.h"

class Animation;
class QVIni;
struct QVModel;

struct QVAnimScriptedEvent {
    enum EventType {
        ET_Code = 0,
        ET_Sound = 1,
        ET_SubObjectEnable = 2,
        ET_SubObjectDisable = 3,
        ET_SubObjectEnableAll = 4,
        ET_SubObjectDisableAll = 5,
        ET_AliasMaterial = 6,
    };
    // Frames that stand for switching anims.
    enum AnimationSwitch {
        AS_Leave = -1,
        AS_Enter = -2,
    };

    const char* pName;  // event, sound, sub-object or material name; null for none
    s16 eventType;
    s16 frameNo;        // also the start of the event's range
    int index;          // code: bit number (-1 until registered); sub-object: index (-1 until resolved)
    int to;             // code and sound: last frame of the range
    const char* pMaterial;       // alias-material events (.bbi only)
    const char* pAliasMaterial;  // alias-material events (.bbi only)
    int soundId;        // sound events: the resolver's id for the name, -1 without one

    int From() const { return frameNo; }
};

struct QVAnim {
    const char* pName;
    s16 totalFrames;
    s16 reserved1;
    u8 cycleType;  // 0 stop, 1 loop, 2 rebound
    u8 lveMode;
    s16 from;
    s16 to;
    s16 noOfCodeEvents;
    QVAnimScriptedEvent* pCodeEvents;
    s16 noOfSoundEvents;
    QVAnimScriptedEvent* pSoundEvents;
    s16 noOfSubObjectEvents;
    QVAnimScriptedEvent* pSubObjectEvents;
    s16 noOfAliasMaterialEvents;
    QVAnimScriptedEvent* pAliasMaterialEvents;

    // The list and count of a kind: 0 code, 1 sound, 2 to 5 sub-object, 6 alias
    // material; null and 0 for others.
    QVAnimScriptedEvent* GetFirstEvent(int kind) const;
    int GetNumberOfEvents(int kind) const;
};

struct QVAnimScriptData {
    const char* pMeshName;
    const char* pAnimName;
    int nmbrOfAnims;
    QVAnim* pAnims;
};

// One loaded script, shared by name: the record, the data, the anims, the
// events and the string block in one allocation.
class QVAnimScriptTemplate : public QVResource {
public:
    int referenceCount;
    int templateSize;  // bytes from the data to the end of the string block
    int reserved[2];
    QVAnimScriptData* pAnimScriptData;
};

struct QVAnimScript_AnimInfo {
    enum : int {
        AF_Finished = 1,
        AF_Wrapped = 2,
        AF_MixingIn = 4,
        AF_EaseOut = 8,
    };
    QVAnim* pQVAnim;
    float relPos;  // 0 = from, 1 = to
    float speed;   // relPos per second
    int flags;

    // Advances by one frame time; true when a stop anim reached its end.
    bool Animate(float multiplier, struct QVAnimScript_LVECalc& travel);
    // Frame of the relative position.
    int Frame() const;
};

struct QVAnimScript_LVECalc {
    float start;
    float end;
    float wrapFrom;
    float wrapTo;
    bool wrapped;
};

// SetAnim flags.
enum : int {
    ANIMSCRIPT_KEEPPOS = 1,
    ANIMSCRIPT_CROSSFADE = 2,
    ANIMSCRIPT_RESTART = 4,
    ANIMSCRIPT_EASEOUT = 8,
    ANIMSCRIPT_ALWAYSCROSSFADE = 16,
    ANIMSCRIPT_NOPOSE = 32,
};

class QVAnimScript : public QVHeapObject {
public:
    typedef QVAnimScriptedEvent::EventType EventType;

    bool bModelAllocated;
    QVAnimScriptTemplate* pTemplate;
    QVModel* pModel;
    Animation* pAnimation;
    QVAnimScript_AnimInfo prevAnim;
    QVAnimScript_AnimInfo currAnim;
    float currentMix;
    float mixSpeed;
    float speedMultiplier;
    int startEventFrame;
    int endEventFrame;
    int loopCount;
    u64 eventMask;
    int onEnterFrame;
    u32 subObjectMask;

    QVAnimScript();

    void Init(const char* name, QVModel* model);
    static QVAnimScript* Create(const char* name, int cacheMatrices, bool allowCloth);
    void Destroy();
    void Deinit();
    void SetAnimation(Animation* anim) { pAnimation = anim; }

    static void SetResolveSoundCallback(int (*resolver)(const char* name, int* out));

    const char* GetMeshName() const;
    const char* GetAnimName() const;
    const char* GetName() const;
    QVAnim* GetAnim(const char* name) const;
    QVAnim* GetAnim(int i) const;
    bool Exists(const char* name) const { return GetAnim(name) != nullptr; }
    const char* GetEventByName(const char* name, EventType kind) const;

    void SetAnim(QVAnim* anim, float speed, float blendTime, int flags, int node);
    void SetMixedAnims(QVAnim* a, QVAnim* b, float mix, float speed);
    void Stop();
    void JumpToPos(float relPos, int node);
    void Animate(Animation* anim, int node, QVVector3* travel);
    void Apply(Animation* anim, int node);
    int GetCurrentFrame() const;
    const char* GetCurrentAnimName() const;

    void InitEvents(const char** names);
    bool CheckEvent(int bit) const;
    const char* CheckEvent(const char* name) const;
    const char* GetEvent(int n, EventType kind) const;
    const char* GetEventParameter(int bit, int k) const;
    const char* IsEventActive(QVAnimScriptedEvent* event) const;

    void CalculateSubObjectIndices();
    void SetupAliasMaterials() {}

private:
    void CheckEvents();
    void CheckSwitch(int which);
    void SwitchSubObject(const QVAnimScriptedEvent* e, bool byName);
    void Window(int* a, int* b) const;
    void ReleaseTemplate();
};

void QVAnimScript_InitModule();
void QVAnimScript_DeinitModule();
bool QVAnimScript_IsAvailable(const char* name);
// Whether a script of the name can be made: its ".bad" is there as compiled
// ini or in the archives, its ".bbi" is in the archives, or its template is
// loaded.
bool QVAnimScript_Exists(const char* name);
QVAnim* QVAnimDataSet_FindAnim(QVAnimScript* script, const char* name);
float QVAnimSourceData_GetLength(const QVAnim* anim);

// Builds a script template from a compiled ".bad" (null when the parse fails).
QVAnimScriptTemplate* ParseBadFile(QVIni* ini, const char* name, QVModel* model);
// Builds a script template from a ".bbi" image (null, with `why` set, when the
// image is damaged). The image is not kept.
QVAnimScriptTemplate* QVAnimScript_ReadBinaryImage(const u8* image, int size, const char** why);
// Frees a template built by either reader that is on no list.
void QVAnimScript_FreeTemplate(QVAnimScriptTemplate* t);
