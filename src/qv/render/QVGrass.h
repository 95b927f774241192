#pragma once
// Grass: blades (sub-objects of a grass type's model) scattered over the
// triangles of level models whose materials have the effect type "Grass".
// The types come from "grass_types.ini"; each level chunk that uses a type
// keeps a record of its parameters and random tables, chained per type, of
// which the head is animated and drawn. Strips and drawing: QVGrass_MP.cpp.
#include "platform/Types.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;
struct QVModelTemplate;
struct QVAttachment;
struct OmniLight;
class Frustum;

struct GrassBladeSpot {
    float a, b, c;  // weights of the triangle's corners, a + b + c = 1
    u8 variant;     // sub-object of the grass model
};
struct GrassSlotRotation {
    float sinAngle, minusCosAngle, cosAngle, scale;
};

// GRASS_BATCH: blades drawn together, and the most one triangle may have.
enum { GRASS_SPOTS = 64, GRASS_SLOTS = 16, GRASS_VARIANT_OVERRIDES = 8, GRASS_NAME_SIZE = 32, GRASS_BATCH = 64 };

struct QVGrassType {
    struct Data {
        char name[GRASS_NAME_SIZE];
        int chunkId;
        u8 bActive, bDrawPrepared, bQueued;
        int density, clumpSize;
        float highDetailRadius, maxVisibleRadius;
        float movement, animSpeed, animSpeedRange;
        QVVector3 upVector;  // w: weight of the fixed direction against the terrain normal
        float pushAwayScale, visibilityScale;
        bool bNormalFacing;
        float minScale, maxScale;
        int minRotation, maxRotation;
        QVVector3 minColor, maxColor;
        bool bInitialised;
        QVModel* pModel;
        GrassBladeSpot bladeSpots[GRASS_SPOTS];
        GrassSlotRotation slotRotations[GRASS_SLOTS];
        QVVector4 colors[GRASS_SLOTS];
        float phase[GRASS_SLOTS];
        float sway[GRASS_SLOTS];
        float amplitude[GRASS_SLOTS];
        int distribution[GRASS_SLOTS];
        u32 minColorSub[GRASS_VARIANT_OVERRIDES], maxColorSub[GRASS_VARIANT_OVERRIDES];
        float movementSub[GRASS_VARIANT_OVERRIDES];
        bool bHasSubOverrides;
        float highDetailRadiusSq;
        float invFadeRangeSq;
        Data* pNext;
    };
    char name[GRASS_NAME_SIZE];
    QVGrassType* pOverlay;
    int seed;
    bool bIsOverlay;
    Data* pData;
};

// Strip data of a grass-bearing template.
struct GrassStrip {
    QVVector4 sphere;  // model space, radius in w
    float maxEdge;
    u16 materialIndex;
    u16 stripIndex;
};
struct GrassSubObject {
    u16 subObjectIndex;
    u16 stripCount;
    u32 byteSize;
    GrassStrip* strips;
};
struct GrassUsedType {
    u16 typeIndex;
    u16 numSubObjects;
    GrassSubObject* subObjects;
};
struct GrassModelData {
    int useCount;
    int numUsedTypes;
    GrassUsedType* usedTypes;
};

extern QVGrassType* gpGrassTypes;
extern int gnGrassTypes;
extern bool QVGrass_bEnable;
extern QVVector4 QVGrass_pushAwaySpheres[4];
extern QVVector4 QVGrass_windDirection;
extern QVVector3 QVGrass_cameraPos;

void QVGrass_InitModule();
void QVGrass_DeinitModule();
void QVGrass_DrawStats();
// Grass of the level: set up after a chunk's models exist, torn down when it goes
// (QVResource::sWorkingChunkID names the chunk).
void QVGrass_LevelInit();
void QVGrass_LevelDeinit();
void QVGrass_ProcessTypes(void*);
void CopyTypeData(QVGrassType::Data* dst, const QVGrassType::Data* src);
// The grass type of a material sub-type name, -1 when unknown.
int QVGrass_GetGrassTypeId(const char* subType);
void QVGrass_AddModel(QVModel* model);
void QVGrass_RemoveModel(QVModel* model);
// The sway of the head records, once a frame.
void QVGrass_Update();

// Loads "<name>.bni" (name as "grass_types.ini"); 1 when loaded. Shared with the water set-up.
class QVIni;
int QVGrass_LoadIni(QVIni* ini, const char* name);

// Strips and drawing (QVGrass_MP.cpp).
void QVGrass_ProcessGrassStripData(QVModel* model);
void QVGrass_DestroyGrassData(QVModelTemplate* t);
void QVGrass_QueueDraw(const QVModel* model, const unsigned short* list);
void QVGrass_Draw(const QVModel* model, bool lit);
void QVGrass_InitDraw();
// Builds the blades of one triangle into the batch (flushing it when full);
// fade in 0..1 thins them with distance. Returns the blades added.
int QVGrass_BuildTriangleBlades(QVGrassType* type, const QVVector3 P[3], const QVVector4 colour[3], unsigned hash,
                                float sigma, float fade);
void QVGrass_FlushSubObject(QVGrassType* type);
// The batch (tests and the bench).
int QVGrass_GetBatchCount();
const struct QVModel_Blob* QVGrass_GetBatch();
