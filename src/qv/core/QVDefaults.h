#pragma once
// Engine settings: built-in defaults, then the game's start-up values, then
// the compiled settings file "QVDefaults.ini" (read by the system folder,
// qv/system/QVDefaultsFile.h). Modules size their pools and choose their
// behaviour from this record when they start.

struct SystemSettings {
    int displayMode;
    bool lockTo30;
    float metresPerVectorUnit;
    int bAllowScreenshots;
    bool vsync;
    int maxTranslationStrings;
    int showProfileInfo;
    char* pLevelExt;
    char* pFileServerOutDir;
    char* pCmdlineFileName;
};

struct TextureSettings {
    int maxTextures;
    float mipMapBias;
};

struct ModelSettings {
    int maxSubObjectsPerModel;
    int maxShadowVertices;
    int maxShadowEdges;
};

struct HeapSettings {
    int maxMemoryBlocks;
    int mainHeapSize;
    int trackerSize;
    int maxTempAllocs;
};

struct DebugSettings {
    int maxLines;
    int maxParticles;
    int maxBoxes;
    int maxSpheres;
    int maxScreenMessages;
    int max3DMessages;
    float statusPositionY;
    int maxDebugShapes;
};

struct EffectsSettings {
    int maxGrassModels;
    int backFaceCulling;
    int maxZRequests;
    int maxDynamicBones;
    int maxDynamicBoneTemplates;
    int maxClothModels;
};

struct InputSettings {
    float deadZone;
};

struct FontSettings {
    unsigned int maxCharsPerString;
    unsigned int maxFontChanges;
    unsigned int maxColorChanges;
    unsigned int maxFonts;
};

struct PropSwappingSettings {
    int maxTempAllocs;
};

struct NetworkSettings {
    int bInitialiseNetwork;
    int maxSockets;
    int writeBufferSize;
};

struct SoundSettings {
    int heapSize;
    int maxSounds;
};

struct CollisionSettings {
    int maxGroundPlanes;
};

struct StorageSettings {
    bool bUseMemoryCard;
};

struct QV3ParticleSettings {
    int maxNumberOfParticles;
};

struct QVDepthOfField {
    bool enabled;
};

struct QVMaterialSettings {
    bool qvPrimitiveOverbright;
    bool drelmoorLightingModel;
};

struct QuovaneDefaultSettings {
    SystemSettings sys;
    TextureSettings tex;
    ModelSettings mdl;
    HeapSettings heap;
    DebugSettings dbg;
    EffectsSettings effects;
    InputSettings input;
    FontSettings font;
    PropSwappingSettings swap;
    NetworkSettings network;
    SoundSettings sound;
    CollisionSettings collision;
    StorageSettings storage;
    QV3ParticleSettings qv3particleSettings;
    QVDepthOfField qvDepthOfField;
    QVMaterialSettings qvMaterialSettings;
};

extern QuovaneDefaultSettings gQVDefaults;
// Back the string settings read from the file.
extern char levelExtension[32];
extern char fileServerOutputPath[256];

// Host: puts the built-in values back (tests; the settings file's reader
// also releases its image, see System_ResetDefaultSettings).
void QVDefaults_ResetToBuiltIn();
