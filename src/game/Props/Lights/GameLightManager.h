#pragma once
// The light manager: the static lights of up to four loaded chunks, a pool of
// 32 dynamic point lights, and the choice of at most four lights for each
// drawn object, loaded into the view's four directional lights with the
// level's sun in the last one when it is free. The terrain is lit by the
// nearest visible dynamic lights through the engine's point lights.
#include "game/Props/Lights/GameLight.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class Cell;
class ChunkSlot;
class MemPool;
class OmniLight;
class QVProp;
class QVPropDescriptor;
class Texture;
struct QVMaterial;
struct QVModel;

#define GAMELIGHT_CHUNK_SETS 4
#define GAMELIGHT_DYNAMIC_LIGHTS 32
#define GAMELIGHT_GRID_CELLS 4
// More point lights in one chunk file are not loaded.
#define GAMELIGHT_MAX_POINT_LIGHTS 64
#define GAMELIGHT_TERRAIN_LIGHTS 4

struct GameLightChunkData {
    BoundingVolume vol;  // v1 the corner, v2 the size
    ChunkSlot* pChunkSlot;
    // The name of the chunk whose lights these are: a position whose cell
    // names its chunk is lit by that chunk's set only.
    const char* pChunkName;
    unsigned char chunkID;
    GameLight* pLights;
    int lightCount;
    GameSpotLight* pSpotLights;
    int spotLightCount;
    GameDirectionalLight* pDirectionalLights;
    int directionalLightCount;
    int iCellsX, iCellsY, iCellsZ;
    QVVector3 vDelta;
    QVVector3 vDeltaInv;
    // 64 cells, x fastest; each a null-terminated list or null. Null with
    // fewer than 5 point lights.
    GameLight*** pppLights;
};

class GameLightManager {
public:
    static GameLightChunkData lights[GAMELIGHT_CHUNK_SETS];
    static ChunkSlot* pChunkSlot;
    static MemPool* pChunkPool;  // the pool of the chunk whose lights are being added
    static GameLight** dynamicList;
    // The current selection, brightest first.
    static GameLight* pLight[4];
    static float brightness[4];
    static QVVector3 direction[4];
    static int chunkSlot[4];
    static QVVector4 directionalColor;
    static QVVector3 directionalDir;
    static QVVector4 ambientColor;
    static bool bResetLights;
    static OmniLight* pTerrainOmnis[GAMELIGHT_TERRAIN_LIGHTS];
    static int terrainOmniCount;
    static QVIni lightFile;
    static bool bLightFilePreloaded;
    static QVVector4 oldModelColor;
    static QVModel* pModelCur;
    // The generated maps and their materials.
    static Texture* pSpecTex;
    static QVMaterial* pMagicSpecMat;
    static QVMaterial* pSpecBlob;
    static QVMaterial* pSpecHi;
    static Texture* pDiffuseTex;
    static QVMaterial* pMagicDiffuseMat;

    static void InitModule();
    static void DeinitModule();
    // The chunk's light file ("<chunk>_lights.ini") read ahead of AddLights.
    static void PreLoadIni(const char* chunkName);
    // The chunk's lights into a free set owned by the slot, allocated from
    // the chunk's pool (the slot is only the set's owner here).
    static void AddLights(ChunkSlot* slot, MemPool* pool, const char* chunkName, const QVPropDescriptor* descriptors);
    static void RemoveLights(ChunkSlot* slot);
    static GameLight** CreateLightList(GameLight** list, int n);
    static void CreateGrid(GameLightChunkData* set, int nx, int ny, int nz);
    static void CalculateVolume(GameLightChunkData* set);
    static GameLight* AddDynamicLight();
    static void RemoveDynamicLight(GameLight* light);
    static bool IsLightUsed(GameLight* light);
    static void ProcessLight(GameLight* light, float b, QVVector3& dir, int chunk);
    static void SetLights(const QVVector3& pos, QVVector4 colour, Cell* cell, GameLightHint* hint, bool backlight);
    static void LightBegin(QVProp* prop, const QVVector3& pos, Cell* cell, GameLightHint* hint, bool backlight);
    static void LightBegin(QVModel* model, const QVVector3& pos, Cell* cell, GameLightHint* hint, bool backlight);
    static void LightEnd();
    static void ResetLights();
    static void SceneBegin();
    static void SceneEnd();
    static void Update() {}
    static void CalcTerrainLights();
    // The map treatments.
    static void TintSpecular(QVModel* model, bool usesSpecMap);
    static void GenerateSpecMap(const QVVector3& pos);
    static void GenerateDiffuseMap(const QVVector3& pos);
    static void CreateMapResources();
    static void DestroyMapResources();
};

// The names model materials use for the generated maps.
extern const char* const pSpecularMaterialName;
extern const char* const pDiffuseMaterialName;
