#pragma once
// The level list: "levels.ini" parsed once at game set-up into the chunk
// groups (how many chunk slots exist and their memory), the levels with
// their chunks, and a few global player settings. Names and strings point
// into the open ini, which stays open for the whole run.
#include "qv/ini/QVIni.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class ChunkSlot;
class WorldInfo;
struct LevelInfo;

#define LEVELINFO_MAX_CHUNK_NAMES 5
#define LEVELINFO_MAX_ARTEFACTS 2
#define LEVELINFO_MAX_PLAYER_NAMES 2

struct ChunkGroupInfo {
    const char* pName;
    int size;
    int compareSize;
    int count;
    int soundSize;
    int soundCount;
    bool bGlobal;
    int sizeMem2;
    int compareSizeMem2;
    int defaultCount;
    int defaultSize;
    int defaultSizeMem2;

    bool LoadLine(QVIniLine* line);
};

struct ChunkInfo {
    const char* pName;
    const char* pMapName;
    ChunkGroupInfo* pGroup;
    LevelInfo* pLevel;
    const char* pDependantChunkName;
    ChunkInfo* pDependantChunkInfo;
    const char* pAliasChunkName;
    ChunkInfo* pAliasChunkInfo;
    bool otherChunksDependOnMe;
    bool chunkIsDisabled;
    int msgMemSize;
    // The group's name as read, until Resolve turns it into pGroup.
    const char* pGroupName;
    // The streaming slot that holds the chunk, null when none: kept by the
    // slot (ChunkSlot::SetCurrInfo) for code below the chunk manager.
    ChunkSlot* pSlot;

    // The group of chunks that name none; null until "defaultChunkGroup".
    static ChunkGroupInfo* pDefaultChunkGroup;

    void Init(const char* name, LevelInfo* level);
    bool LoadLine(QVIniLine* line);
    void Resolve(WorldInfo* world);
};

struct LightInfo {
    QVVector4 colour[3];
    QVVector3 direction[3];
    QVVector4 ambient;

    bool LoadLine(QVIniLine* line);
};

struct LensFlareInfo {
    const char* pSunName;
    const char* pFlareName;
    bool bRotate;
    bool bSunFlare;
    float sizeScale;
    float minAlphaDropoff;
    float maxAlphaDropoff;
    float nearScale;
    float farScale;
    float fXScale;
    float fYScale;

    bool LoadLine(QVIniLine* line);
};

// The AI heap before "levels.ini" names one, and what World::Init falls back
// to when the named one cannot be made.
constexpr int AIHEAP_DEFAULT_SIZE = 400000;
constexpr int AIHEAP_DEFAULT_TALLOCS = 250;

struct AIHeapInfo {
    int size;
    int numTAllocs;

    bool LoadLine(QVIniLine* line);
};

struct SVRPlayerInfo {
    const char* pCharacterName;
    int playerPropID;
};

struct LevelInfo {
    const char* pName;
    const char* pMusic;
    const char* pPathDataFileName;
    const char* pMapName;
    const char* pScriptOnLoadStart;
    const char* pNextLevelName;
    char pMissionName[32];
    int numChallenges;
    int numArtefacts;
    int pArtefacts[LEVELINFO_MAX_ARTEFACTS];
    int iMedalSilver;
    int iMedalGold;
    int iMedalPlatinum;
    bool bMedalsForTime;
    int levelChunkSizeOverride;
    int levelChunkCount;
    int worldChunkSizeOverride;
    int worldChunkCount;
    int worldChunkSizeOverrideMem2;
    int levelChunkSizeOverrideMem2;
    LightInfo lights;
    QVVector3 levelCentrePos;
    float xScale;
    float zScale;
    float spawnPointDistanceModifier;
    float fogNearPlane;
    float fogFarPlane;
    QVVector3 fogColor;
    bool bAllowForcePoints;
    bool bVexanLevel;
    int numPlayers;
    SVRPlayerInfo pPlayerInfo[2];
    int soundBankID[4];
    float teamManagerMaxVisDist;
    float teamManagerMaxRayDistance;
    LensFlareInfo lensFlareData;
    int primaryChunkCount;
    const char* pPrimaryChunks[LEVELINFO_MAX_CHUNK_NAMES];
    int secondaryChunkCount;
    const char* pSecondaryChunks[LEVELINFO_MAX_CHUNK_NAMES];
    float overrideForceRadius;
    const char* ppPlayerNames[LEVELINFO_MAX_PLAYER_NAMES];
    int numPlayerNames;
    const char* ppVexanNames[LEVELINFO_MAX_PLAYER_NAMES];
    int numVexanNames;
    int tempObstructionPoolSize;
    bool bIsMultiplayer;
    const char* pLoadingImage;
    bool bUseFSGlow;
    float fsGlowThreshold;
    float matGlowThreshold;
    bool bUseDepthOfField;
    bool bVexansStartWithJetpack;

    void Init();
    // `nextChunk` is the running pointer into the chunk array: a "chunk"
    // line fills that record and advances it.
    bool LoadLine(QVIniLine* line, ChunkInfo** nextChunk);
};

class WorldInfo {
public:
    QVIni levelsIni;
    QVIni cellsIni;
    LevelInfo* pLevelInfo;
    int levelInfoCount;
    bool bIsPlayerControlled[2];
    bool bOverrideLevelChars;
    bool bReplayMode;
    char overrideCharNames[2][32];
    ChunkInfo* pChunkInfo;
    int chunkInfoCount;
    void* pCellInfo;
    int cellInfoCount;
    ChunkGroupInfo* pChunkGroups;
    int chunkGroupCount;
    float availableFrameTime;
    int numPlayers;
    SVRPlayerInfo pPlayerInfo[2];
    AIHeapInfo aiHeapInfo;
    LevelInfo* pStartLevel;

    // Opens "levels.ini" and builds the records; the start level or null.
    LevelInfo* ParseLevelsIni();
    // The same over a file already open in levelsIni (tests open it from
    // memory).
    LevelInfo* ParseOpenLevelsIni();
    void Deinit();

    LevelInfo* GetLevel(const char* name) const;
    ChunkGroupInfo* GetChunkGroup(const char* name) const;
    // A null level searches the chunks of every level.
    ChunkInfo* GetChunk(const char* name, LevelInfo* level) const;

    // The game's own level list (the game systems' `worldInfo`), registered
    // by the aggregate when it is built: the way folders below the game
    // systems reach it.
    static inline WorldInfo* pInstance = nullptr;
    static WorldInfo* Get() { return pInstance; }
};

// The name of the level list, used in its messages.
extern const char* const kLevelsIniName;
