#pragma once
// The engine's prop (a placed object of a level) and its per-type descriptor.
// A descriptor is built once per type and chunk from the type's section chain
// in the global model ini; each prop reads its own instance lines. Derived
// classes call the base operation first and look at a line themselves when
// the base's LoadLine returns 0.
#include <climits>

#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Animation;
class BoundingVolume;
class QVAnimScript;
class QVIni;
class QVIniLine;
class QVPropDescriptor;
struct QVMaterial;
struct QVMessage;
struct QVModel;
struct QVPropCreationTable;

// Descriptor flags, copied into each prop's flags by QVProp::Init.
enum : unsigned int {
    QVPF_TypeMask = 0x3,  // 0 static, 1 dynamic, 2 global
    QVPF_TypeDynamic = 0x1,
    QVPF_TypeGlobal = 0x2,
    QVPF_NoUpdate = 0x4,
    QVPF_NoDraw = 0x8,
    QVPF_NoCollision = 0x10,
    QVPF_CanHandleMissingFiles = 0x20,
    QVPF_Prelit = 0x40,
    QVPF_Alpha = 0x80,
    QVPF_DrawLast = 0x100,
    QVPF_BelowWater = 0x200,
    QVPF_Capture = 0x400,
    QVPF_SortableGlobal = 0x800,
    QVPF_DrawBeforeWater = 0x1000,
    QVPF_NoDescModelMatrices = 0x2000,
    QVPF_DrawVeryLast = 0x4000,
    QVPF_Scissor = 0x8000,
    QVPF_OwnsName = 0x10000,
    QVPF_DrawDistanceCull = 0x20000,
    QVPF_CellDirty = 0x40000,
    QVPF_CellDirty2 = 0x80000,
    QVPF_KeepZoneMask = 0x100000,
    QVPF_Fog = 0x200000,
    QVPF_ComponentAnimation = 0x400000,
    QVPF_DisableAtReset = 0x800000,
    QVPF_Entity1 = 0x2000000,
    QVPF_Entity2 = 0x4000000,
    QVPF_DisabledAtLoad = 0x8000000,
    QVPF_UpdateAtAnyDistance = 0x20000000,
};
// The descriptor's flags after Init: prelit, scissor and fog; type static.
#define QVPROPDESC_DEFAULT_FLAGS 0x208040u
// The top bit of a prop's groupMask: the prop is disabled.
#define QVPROP_DISABLED 0x80000000u

// The transform of the prop whose instance lines are being read (one shared
// record: props load one at a time, Init to LoadDone).
struct QVPropLoadInfo {
    Matrix localToWorld;
    QVVector3 pos;
    QVVector3 rot;  // pitch, yaw, roll
    QVVector3 scale;
    QVVector4 color;

    void Init();
};

class QVProp : public QVHeapObject {
public:
    static constexpr int kNoLogID = INT_MIN;

    QVPropDescriptor* pDescriptor = nullptr;
    QVModel* pModel = nullptr;
    Matrix* pLocalToWorld = nullptr;
    BoundingVolume* pInstanceVolume = nullptr;
    unsigned int flags = 0;
    int uniqueID = 0;
    // The id the run's output names the prop by while it is in play, when it
    // is not its unique id: a spawned actor keeps the id it entered play with
    // though it is given another (as a fight's running boss is).
    int logID = kNoLogID;
    unsigned int groupMask = 0;
    unsigned short detailLevel = 0;
    unsigned short visibility = 0;
    float alpha = 0.0f;
    float distSquared = 0.0f;
    bool overrideAlpha = false;
    QVProp* pNext = nullptr;
    QVProp* pPrev = nullptr;
    QVProp* pPrevUpdated = nullptr;
    QVProp* pNextUpdated = nullptr;
    QVProp* pNextOfThisType = nullptr;
    QVProp* pNextDraw = nullptr;
    bool bHasBeenSwappedIn = false;
    void* pUserData = nullptr;
    int parentChunkID = -1;

    static QVPropLoadInfo loadInfo;

    virtual ~QVProp() {}
    virtual void Init();
    // 1 when the line is consumed; 0 lets a derived class look at it.
    virtual int LoadLine(QVIniLine* line);
    virtual void LoadDone();
    virtual void Deinit();
    virtual void Resolve() {}
    virtual void Release() {}
    virtual void Reset() {}
    virtual void Update() {}
    virtual void FarUpdate() {}
    virtual void Draw() {}
    virtual void Message(QVMessage* msg);
    virtual void Enable() { groupMask &= ~QVPROP_DISABLED; }
    virtual void Disable() { groupMask |= QVPROP_DISABLED; }
    virtual void UpdateZoneMask() {}

    // The translation row of the world matrix; zero without one.
    QVVector3 GetPos() const;
    bool IsEnabled() const { return (groupMask & QVPROP_DISABLED) == 0; }
    int LogID() const { return logID != kNoLogID ? logID : uniqueID; }
};

struct MatInfo;

// Per-type data shared by the props of one type in one chunk.
class QVPropDescriptor : public QVHeapObject {
public:
    const char* pName = nullptr;
    float maxUpdateDist = 0.0f;
    float maxDrawDist = 0.0f;
    unsigned int searchMask = 0;
    unsigned int layer = 0;
    unsigned int flags = 0;
    int updatePriority = 0;
    int cacheMatricesMode = 0;
    BoundingVolume* pVolume = nullptr;
    float maxScissorDist = 0.0f;
    QVPropDescriptor* pNext = nullptr;
    QVProp* pInstances = nullptr;
    // The created resources after LoadDone (none when missing).
    QVModel* pModel = nullptr;
    Animation* pAnimation = nullptr;
    QVAnimScript* pAnimScr = nullptr;
    QVMaterial* pMaterial = nullptr;
    int count = 0;
    QVPropDescriptor* pDL_SolidLayer_Next = nullptr;
    QVPropDescriptor* pDL_DrawLastLayer_Next = nullptr;
    QVPropDescriptor* pDL_DrawVeryLastLayer_Next = nullptr;
    QVProp* pDL_SolidLayer_Props = nullptr;
    QVProp* pDL_DrawLastLayer_Props = nullptr;
    QVProp* pDL_DrawVeryLastLayer_Props = nullptr;
    QVPropCreationTable* pCreator = nullptr;
    // Between LoadLine and LoadDone: the resource names read from the ini,
    // each a format in which "%s" stands for the type's name.
    const char* pModelName = nullptr;
    const char* pAnimationName = nullptr;
    const char* pAnimScrName = nullptr;
    const char* pMaterialName = nullptr;

    virtual void Init();
    // 1 when the line is consumed.
    virtual int LoadLine(QVIniLine* line);
    virtual void LoadDone();
    virtual void Deinit();
    virtual void Update() {}
    virtual void Draw() {}
    virtual void Resolve() {}

    // LoadLine for each line of the section that has a field name other than
    // "alias", up to the next section.
    void ParseGMSection(QVIni* ini, QVIniLine* sectionLine);

    int GetType() const { return (int)(flags & QVPF_TypeMask); }
};

// The name of a prop's type, as log lines give it: its descriptor's name, or
// "?" for a prop without a named descriptor or for no prop at all.
const char* QVProp_TypeName(const QVProp* prop);

// A resource name format expanded for a type: each "%s" becomes the type's
// name and "%%" a percent sign (nothing else in the text is a directive).
// The result is cut to fit `size` bytes.
void QVPropDescriptor_ExpandName(const char* format, const char* typeName, char* out, int size);
// "prop_static<rest>" (any case) becomes "prop_<rest>", in place.
void QVPropDescriptor_MapStaticName(char* name);
