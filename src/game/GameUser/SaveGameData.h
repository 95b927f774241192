#pragma once
// Everything the game keeps between sessions: one global record,
// g_SaveGameData, whose 4,520-byte image is the payload of a save file.
//
// The image is big-endian (the console's order): 4-byte signed integers and
// enumerations, IEEE single floats, bools one byte 0 or 1, each field at its
// natural alignment; padding bytes are part of the format and written as
// zero. The record lives in host form; SaveGameData_Encode and
// SaveGameData_Decode are the one place that turns it into the image and
// back, at the offsets named below (the save tool uses them too).
//
//   SaveGameData                      4,520
//     0     header                      132  SaveGameDataHeader
//     132   levelPlayerID                 4  LevelPlayerID
//     136   playerProgressData[0]     1,648  PlayerProgressData
//     1,784 playerProgressData[1]     1,648
//     3,432 playerCollectiveData      1,032  PlayerCollectiveData
//     4,464 settings                     28  PlayerSettingsData
//     4,492 (padding)                     4
//     4,496 boughtData                   24  PlayerBoughtData
//
//   SaveGameDataHeader: 0 levelName char[6] (zero-terminated; the two
//   padding bytes after it take the terminator of a 6-character name),
//   8 gameTime float, 12 gameComplete int, 16..131 zero.
//
//   PlayerProgressData (offsets in SGD_PPD_*): 40 LevelDataSingle of 28
//   bytes {diedInLevel, goldMekkanKills, levelMedal, fTimeInLevel,
//   challengeMedals[3]}, then the counters below. The entity handle (12
//   bytes) and the four attack-state pointers are run-time words: written
//   as zero, ignored when read.
//
//   PlayerCollectiveData: 40 LevelData {unlocked, otherPlayer}, 50
//   ArtefactData {eArtefactID, eUnlockableID}, 50 UnlockableID, 5
//   UnlockableSet {iSetComplete, iNumCollected, iCollected[3]}, then the
//   three counts.
//
//   PlayerSettingsData: three volumes, fScreenBright, fContrast (floats),
//   bSubtitles, bProgressiveScan, bWideScreen, bRumble, bAutoSave,
//   bWiiBlaster[2] (bytes), one padding byte.
//
//   PlayerBoughtData: costumesBought u64, combatBought u32, cheatsBought u32,
//   mekkansBought u8, dancesBought u8, padding u16, 4 padding bytes.
#include <cstdint>

#include "game/Tools/GameEntityHandle.h"

// ---- enumerations of the saved records ------------------------------------

enum LevelPlayerID {
    LP_None = 0,
    LP_Unknown = 1,
    LP_Berrik = 2,
    LP_Tilvane = 3,
    LP_JoryStamm = 4,
};

enum GameMedal {
    GM_None = -1,
    GM_Bronze = 0,
    GM_Silver = 1,
    GM_Gold = 2,
    GM_Platinum = 3,
    GM_MaxMedals = 4,
};

enum PowerUpType {
    PUT_None = -1,
    PUT_DoubleDamage = 0,
    PUT_Invincibility = 1,
    PUT_Combo = 2,
    PUT_ForceMultiplier = 3,
    PUT_ForceBlast = 4,
    PUT_Speed = 5,
    PUT_MaxTimedPowerUps = 6,
    PUT_ForceCrystal = 7,
    PUT_ForceEnergy = 8,
    PUT_MaxPowerUpTypes = 9,
};

// Actor kinds; they index the per-type counters of the progress record.
enum GameActorType {
    GAT_Unknown = 0,
    GAT_MiteMekkan = 1,
    GAT_WeaverMekkan = 2,
    GAT_Glyd = 3,
    GAT_BastionMekkan = 4,
    GAT_ChameleonMekkan = 5,
    GAT_SabotageMekkan = 6,
    GAT_PravikGuardMekkan = 7,
    GAT_HarrierMekkan = 8,
    GAT_HVKMekkan = 9,
    GAT_RWLK = 10,
    GAT_BruteMekkan = 11,
    GAT_GruntMekkan = 12,
    GAT_Trispindle = 13,
    GAT_Vardan = 14,
    GAT_Vexan = 15,
    GAT_Max = 16,
};

enum FeatDATType {
    FEATDAT_None = -1,
    FEATDAT_Super = 0,
    FEATDAT_Bastion = 1,
    FEATDAT_Weaver = 2,
    FEATDAT_Mite = 3,
    FEATDAT_Sabotage = 4,
    FEATDAT_Max = 5,
};

enum MultiKillFeatType {
    MULTIKILLFEAT_None = -1,
    MULTIKILLFEAT_MekkanMaster = 0,
    MULTIKILLFEAT_DashMaster = 1,
    MULTIKILLFEAT_SpinMaster = 2,
    MULTIKILLFEAT_SuperJumpAttack = 3,
    MULTIKILLFEAT_BladeThrow = 4,
    MULTIKILLFEAT_ForceBlast = 5,
    MULTIKILLFEAT_Grenade = 6,
    MULTIKILLFEAT_RocketReflect = 7,
    MULTIKILLFEAT_Max = 8,
};

enum IndividualStatistics {
    STAT_DEATH_COUNT = 0,
    STAT_MEKKANS_DESTROYED_AS_VARDAN = 1,
    STAT_MEKKANS_DESTROYED_AS_VEXAN = 2,
    STAT_FALLEN_OFF_EDGES = 3,
    STAT_JUMP_COUNT = 4,
    STAT_BOOST_JUMP_COUNT = 5,
    STAT_JUMPED_ON_MEKKANS = 6,
    STAT_JUMPED_ON_ALLY = 7,
    STAT_ACTOR_ACTOR_JUMP = 8,
    STAT_CHALLENGES_STARTED = 9,
    STAT_TOTAL_TIME = 10,
    STAT_HOVER_DISTANCE = 11,
    STAT_WALK_DISTANCE = 12,
};

enum UnlockableID {
    UT_None = -1,
    UT_Temp01 = 0,
    UT_Temp02 = 1,
    UT_Temp03 = 2,
    UT_Temp04 = 3,
    UT_Temp05 = 4,
    UT_MaxUnlockableTypes = 5,
};

enum UnlockableSetID {
    US_None = -1,
    US_TempSet01 = 0,
    US_TempSet02 = 1,
    US_TempSet03 = 2,
    US_TempSet04 = 3,
    US_TempSet05 = 4,
    US_MaxUnlockableSetTypes = 5,
};

// Damage kinds (the combat module's enumeration, game/Messages).
enum DamageType : unsigned int;

struct LevelInfo;

// ---- the records ------------------------------------------------------------

constexpr int kSaveLevelCount = 40;
constexpr int kSaveMaxArtefacts = 50;
constexpr int kSaveMaxUnlockables = 50;
constexpr int kSaveUnlockableSets = 5;

struct SaveGameDataHeader {
    char levelName[8];  // six bytes of name and terminator, then the two padding bytes
    float gameTime;
    int gameComplete;
};

struct LevelDataSingle {
    int diedInLevel;
    int goldMekkanKills;
    int levelMedal;      // GameMedal
    float fTimeInLevel;  // best completion time; 0 none yet
    int challengeMedals[3];
};

struct PowerUp {
    int eType;  // PowerUpType
    float fTimer;
};

class PlayerProgressData {
public:
    LevelDataSingle m_playerLevelData[kSaveLevelCount];
    GameEntityHandle m_hEntity;
    int m_numPointsDATType[12];
    int m_numDATKills[12];
    int m_DATSessionPoints;
    int m_DATSessionKills;
    int m_DATSessionType;  // GameActorType; 0 no session
    int m_multiKillSessionCount;
    int m_multiKillSessionType;  // MultiKillFeatType; -1 none
    const void* m_pDashAttack;
    const void* m_pSpinAttack;
    const void* m_pSuperJumpAttack;
    const void* m_pCurrentSessionAttack;
    int m_maxDATKills[FEATDAT_Max];
    int m_maxDATPoints[FEATDAT_Max];
    float m_DATTime[FEATDAT_Max];
    int m_multiKillFeats[MULTIKILLFEAT_Max];
    int m_achievementFeats[12];
    int m_currentForcePoints;
    int m_totalForcePoints;
    int m_totalKills;
    int m_totalAchievementFeats[12];
    int m_specialKillCount[GAT_Max];
    int m_weaponFiredCount[5];
    int m_deathCount;
    int m_mekkansDestroyedAsVardan;
    int m_mekkansDestroyedAsVexan;
    int m_fallenOffEdges;
    int m_jumpCount;
    int m_boostJumpCount;
    int m_JumpedOnMekkans;
    int m_JumpedOnAlly;
    int m_ActorActorJump;
    int m_ChallengesStarted;
    float m_statTotalTime;
    float m_hoverDistance;
    float m_walkDistance;
    PowerUp m_powerUpList[PUT_MaxTimedPowerUps];

    PlayerProgressData();
    void Reset();
    void AdjustForcePoints(int a_amount, bool bShopPurchase, bool bDATKill, bool bFixedAward);
    bool IsPowerupActive(PowerUpType type) const;
    // Starts a timed power-up, ending any other timed one; other types change nothing.
    void CollectPowerUp(PowerUpType type, float time);
    // The record of a timed type, null for any other.
    PowerUp* GetPowerUp(PowerUpType type);
    void SetLevelMedal(int level, GameMedal medal);
    void SetLevelTime(int level);
    void SetChallengeMedal(int level, int challenge, GameMedal medal);
    int GetChallengesCompletedThisLevel();
    int GetChallengesCompletedTotal();
    int GetTotalGoldMekkanKills();
    void AddIndivualStatistic(IndividualStatistics stat);
    void AddIndivualStatistic(IndividualStatistics stat, float value);
    const char* GetStatistic(int n);
    void AddSpecialMekkanKill(GameActorType type);
    void IncrementDATKills(GameActorType type);
    void StartDATSession(GameActorType type);
    void UpdateDATSession();
    void EndDATSession();
    void InitMultiKillFeatData();
    void StartMultiKillSession(MultiKillFeatType type);
    void EndMultiKillSession();
    void IncrementMultiKillSessionCount(DamageType damageType);
    void IncrementMultiKillFeat(MultiKillFeatType type);
    void UpdateMultiKillAttackStates();
    void AddToAchievementFeats(int index, int amount);
    int GetAchievementFeatAmount(int index);
};

struct LevelData {
    int unlocked;     // nonzero: the level has been completed
    int otherPlayer;  // LevelPlayerID
};

struct ArtefactData {
    unsigned int eArtefactID;  // 0 empty
    int eUnlockableID;         // UnlockableID
};

struct UnlockableSet {
    int iSetComplete;
    int iNumCollected;
    int iCollected[3];
};

class PlayerCollectiveData {
public:
    LevelData m_completedLevelData[kSaveLevelCount];
    ArtefactData m_artefacts[kSaveMaxArtefacts];
    int m_unlockables[kSaveMaxUnlockables];  // UnlockableID in collection order, -1 empty
    UnlockableSet m_unlockableSets[kSaveUnlockableSets];
    int m_numCollectedArtefacts;
    int m_numCollectedUnlockables;
    int m_numCollectedUnlockableSets;

    PlayerCollectiveData();
    void Reset();
    void CollectUnlockable(UnlockableID id);
    bool HasArtefact(unsigned int id);
    unsigned int GetArtefactsCollectedThisLevel();
    unsigned int GetArtefactsCollectedTotal();
    LevelInfo* GetLatestLevel();
};

struct PlayerSettingsData {
    float fMusicVolume;
    float fSFXVolume;
    float fDialogVolume;
    float fScreenBright;
    float fContrast;
    bool bSubtitles;
    bool bProgressiveScan;
    bool bWideScreen;
    bool bRumble;
    bool bAutoSave;
    bool bWiiBlaster[2];
};
// The name the rest of the game uses for the settings record.
using PlayerSettings = PlayerSettingsData;

struct PlayerBoughtData {
    uint64_t costumesBought;
    unsigned int combatBought;
    unsigned int cheatsBought;
    unsigned char mekkansBought;
    unsigned char dancesBought;
};

class SaveGameData {
public:
    SaveGameDataHeader header;
    int levelPlayerID;  // LevelPlayerID
    PlayerProgressData playerProgressData[2];
    PlayerCollectiveData playerCollectiveData;
    PlayerSettingsData settings;
    PlayerBoughtData boughtData;

    SaveGameData();
    // Fills the header and writes the 4,520-byte image into buffer.
    void SaveState(char* buffer);
    // Reads the image in buffer over the record and applies the settings.
    // An image with a count, enumeration or bool out of range is refused
    // (false, with a message naming the field) and the record is unchanged.
    bool LoadState(char* buffer);
};

extern SaveGameData g_SaveGameData;

// True while rumble is switched on in the settings.
bool IsRumbleActive();

// ---- the image --------------------------------------------------------------

constexpr int SGD_SIZE = 4520;
constexpr int SGD_HEADER = 0;
constexpr int SGD_HEADER_SIZE = 132;
constexpr int SGD_HDR_LEVELNAME = 0;
constexpr int SGD_HDR_LEVELNAME_SIZE = 6;
constexpr int SGD_HDR_GAMETIME = 8;
constexpr int SGD_HDR_GAMECOMPLETE = 12;
constexpr int SGD_LEVELPLAYERID = 132;
constexpr int SGD_PROGRESS = 136;
constexpr int SGD_PROGRESS_SIZE = 1648;
constexpr int SGD_COLLECTIVE = 3432;
constexpr int SGD_SETTINGS = 4464;
constexpr int SGD_SETTINGS_SIZE = 28;
constexpr int SGD_BOUGHT = 4496;

// PlayerProgressData, from the start of the record.
constexpr int SGD_LEVELDATA_SIZE = 28;
constexpr int SGD_PPD_HENTITY = 1120;
constexpr int SGD_PPD_HENTITY_SIZE = 12;
constexpr int SGD_PPD_POINTSDATTYPE = 1132;
constexpr int SGD_PPD_DATKILLS = 1180;
constexpr int SGD_PPD_DATSESSIONPOINTS = 1228;
constexpr int SGD_PPD_DATSESSIONKILLS = 1232;
constexpr int SGD_PPD_DATSESSIONTYPE = 1236;
constexpr int SGD_PPD_MKSESSIONCOUNT = 1240;
constexpr int SGD_PPD_MKSESSIONTYPE = 1244;
constexpr int SGD_PPD_ATTACKPOINTERS = 1248;  // four 4-byte run-time words
constexpr int SGD_PPD_MAXDATKILLS = 1264;
constexpr int SGD_PPD_MAXDATPOINTS = 1284;
constexpr int SGD_PPD_DATTIME = 1304;
constexpr int SGD_PPD_MULTIKILLFEATS = 1324;
constexpr int SGD_PPD_ACHIEVEMENTFEATS = 1356;
constexpr int SGD_PPD_CURRENTFORCE = 1404;
constexpr int SGD_PPD_TOTALFORCE = 1408;
constexpr int SGD_PPD_TOTALKILLS = 1412;
constexpr int SGD_PPD_TOTALACHIEVEMENTFEATS = 1416;
constexpr int SGD_PPD_SPECIALKILLS = 1464;
constexpr int SGD_PPD_WEAPONFIRED = 1528;
constexpr int SGD_PPD_STATS = 1548;  // ten ints, deathCount to ChallengesStarted, then three floats
constexpr int SGD_PPD_POWERUPS = 1600;

// PlayerCollectiveData, from the start of the record.
constexpr int SGD_PCD_ARTEFACTS = 320;
constexpr int SGD_PCD_UNLOCKABLES = 720;
constexpr int SGD_PCD_SETS = 920;
constexpr int SGD_PCD_NUMARTEFACTS = 1020;
constexpr int SGD_PCD_NUMUNLOCKABLES = 1024;
constexpr int SGD_PCD_NUMSETS = 1028;
constexpr int SGD_COLLECTIVE_SIZE = 1032;

// Settings, from the start of the record.
constexpr int SGD_SET_BOOLS = 20;  // seven bool bytes from bSubtitles to bWiiBlaster[1]

// The most set completions CollectUnlockable can record.
constexpr int kSaveMaxSetCompletions = 29;

// Writes the record's image (SGD_SIZE bytes) into out.
void SaveGameData_Encode(const SaveGameData& data, unsigned char* out);
// Reads an image into `data`, keeping data's run-time words (entity handles,
// attack-state pointers). False when a field is out of range: `error`
// (when given, `errorSize` bytes) then names it and `data` is unchanged.
bool SaveGameData_Decode(const unsigned char* image, SaveGameData* data, char* error, int errorSize);
