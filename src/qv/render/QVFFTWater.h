#pragma once
// A level chunk's FFT water: the sub-objects of its water mesh grouped into
// water types by the sections of "water.ini" whose names occur in theirs
// (an "ocean" section makes the chunk's ocean instead). Types of one name in
// different chunks share a registry entry of 10, whose head animates the
// wave normal map for all of them. On this host the water types' draw hook
// draws the visible sub-objects in the base colour shaded by the waves.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVFFTNormalMap.h"

struct QVModel;
struct QVMaterial;
class Texture;
class QVIniLine;
class QVOcean;
class QVFFTWater;

enum { FFT_WATER_NAMES = 10, FFT_TYPE_NAME_SIZE = 40 };

class QVFFTBaseType {
public:
    QVModel* pModelRef;
    int numSubObjects;
    bool* bUsed;
    QVFFTWater* pCaller;
    QVFFTNormalMap normalMap;
    QVMaterial* pWhite;
    QVMaterial* pFresnel;
    QVMaterial* pSkyMap;
    Texture* pWhiteTexture;
    Texture* pFresnelTexture;
    QVVector4 baseColor;
    float reflectionVariance, reflectionAlpha;
    bool bScreenSpaceSkyMap, bOceanWater;
    char typeName[FFT_TYPE_NAME_SIZE];
    char realTypeName[FFT_TYPE_NAME_SIZE];
    unsigned short* currentVisible;
    float scrollX, scrollSpeed;

    void Init(QVModel* model, const char* name, QVFFTWater* caller);
    bool LoadLine(QVIniLine* line);
    void LoadDone();
    void Update() { normalMap.Update(); }
    void SetBaseColor(bool premultiply);
    void Deinit();
    // Copies the listed sub-objects this type uses into currentVisible.
    void Distribute(const unsigned short* visible);
};

struct QVCaptureReflection {
    QVMaterial* pReflectMat;
    float reflectionAlpha;
    int sourceWidth, sourceHeight, gridX, gridY;
    float envMapUFrequency, envMapVFrequency, envMapUScale, envMapVScale, envMapUVAnimSpeed;
    float envMapUCurTime, envMapVCurTime, speed, theta, alpha1, flip, reflectionOffset;
};

class QVFFTWaterType : public QVFFTBaseType {
public:
    Texture* pIndirectMap;
    QVCaptureReflection captureReflection;
    float diffuseScale;
    float specularScale;
    QVMaterial* pSpecular;
    Texture* pSpecularTexture;
    QVVector4 diffuseLight;
    QVVector4 specularLight;
    float reflectionOffset;
    int specularPower;
    float specularVariance;
    bool bSubtractiveBase;
    QVFFTWaterType* pNext;

    bool LoadLine(QVIniLine* line);
    // Links the type into the registry; false when all 10 names are taken.
    bool FixUpLinkedList();
    // Draws the visible sub-objects of this chain (`visible` for this type, the
    // others' own lists) with their water material: the base colour, shaded
    // by this type's wave slopes and alpha blended, over the frame.
    void Draw(unsigned short* visible);
};

class QVFFTWater : public QVHeapObject {
public:
    QVOcean* pOcean = nullptr;
    QVModel* pModel = nullptr;  // the water mesh
    int numTypes = 0;
    QVFFTWaterType* waterType = nullptr;
    unsigned short* currentVisible = nullptr;

    static int typesVisible[FFT_WATER_NAMES];
    static int numTypesVisible;

    // Builds the water from the named mesh and "water.ini".
    void Init(const char* meshName);
    void Deinit();

    static void InitModule();
    static void DeinitModule();
    // The chunk's visible list (count, entries with bit 15 for wholly visible, 0xFFFF).
    void Draw(const unsigned short* visible, int pass);
    void PreDrawOcean(const unsigned short* visible);
    void PostDrawOcean(const unsigned short* visible);
    // Once a frame: the visible registry entries animate and draw.
    static void ManagedDraw();

    // Platform hooks: nothing on this target.
    static void InitModuleInternal() {}
    static void DeinitModuleInternal() {}
    void InitInternal() {}
    void DeinitInternal() {}
};

extern QVFFTWaterType* pWaterTypes[FFT_WATER_NAMES];
extern bool bWaterEnabled, bWaveDataChanged, bWaterColorChanged;

// True when `name` (lower-cased) contains `part` (lower-cased).
bool QVFFTWater_NameContains(const char* name, const char* part);
