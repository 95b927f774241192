#pragma once
// Dynamic bones: springy point masses attached to skeleton nodes (hair,
// tails) that move on top of the animation and write their node's local
// matrix back into it. The bones of a model are its custom data of type 7
// (128-byte little-endian templates, see MdlFormat.h).
#include "platform/Types.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

struct QVModel;

// A bone template read from the model file once and shared by its instances.
struct QVDynamicBoneTemplate {
    Matrix attachment;
    QVVector3 gravity;
    QVVector3 minimum;
    QVVector3 maximum;
    s16 node;
    u16 flags;
    float length;
    float stiffness;
    float damping;
};

class QVDynamicBone {
public:
    QVVector3 position;
    QVVector3 prevPosition;
    const QVDynamicBoneTemplate* pTemplate;
    QVModel* pModel;
    void* pUpdaterData;
    void (*pUpdater)(QVDynamicBone*, void*);
    bool bEnabled;

    static void DefaultUpdater(QVDynamicBone* bone, void* data);
    void Reset();
    void Update();
};

class QVDynamicBoneSystem {
public:
    QVDynamicBone* pBones = nullptr;   // capacity records
    QVDynamicBone** ppActive = nullptr;
    int capacity = 0;
    int active = 0;
    int paused = 0;
    QVDynamicBoneTemplate* pSpareTemplates = nullptr;
    int spareCount = 0;

    void Init();
    void Deinit();
    void AddModel(QVModel* model);
    void RemoveModel(QVModel* model);
    void Update();
};
extern QVDynamicBoneSystem gDynamicBones;
extern bool gDynamicBoneEnable;
// The shared templates of a model's type-7 data (read on first use), or null.
const QVDynamicBoneTemplate* QVDynamicBones_GetTemplates(QVModel* model, int* count);
