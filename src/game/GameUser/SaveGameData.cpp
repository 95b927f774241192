/*
 * Packs the save record into a fixed-size image and reads it back. SaveState refreshes the header
 * from the collected progress and encodes the whole record; LoadState decodes an image and, if it
 * is accepted, passes settings on to rumble, sound and display. Numbers are big-endian at the SGD_
 * offsets, and encoder and decoder use the same offsets, so a change on one side needs the same
 * change on the other. Decoding checks ranges on a copy, so one bad field refuses the image and
 * leaves the record untouched.
 */
#include "game/GameUser/SaveGameData.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>

#include "game/GameUser/PlayerLevels.h"
#include "game/GameUser/VibrationManager.h"
#include "game/GameUser/DisplaySettings.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "platform/ByteOrder.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"

// These checks hold the blocks of the image edge to edge, so a resized block fails the build
// instead of overlapping the next one. The 6 * 8 is six power-up slots of a type and a timer, and
// the 20 is the five ints of an unlockable set.
static_assert(SGD_PROGRESS + 2 * SGD_PROGRESS_SIZE == SGD_COLLECTIVE);
static_assert(SGD_COLLECTIVE + SGD_COLLECTIVE_SIZE == SGD_SETTINGS);
static_assert(SGD_PPD_POWERUPS + 6 * 8 == SGD_PROGRESS_SIZE);
static_assert(SGD_PCD_SETS + kSaveUnlockableSets * 20 == SGD_PCD_NUMARTEFACTS);
// The last block uses 18 of its 24 bytes: 8 for the costumes, 4 each for combat and cheats, and
// one each for mekkans and dances.
static_assert(SGD_BOUGHT + 24 == SGD_SIZE);

SaveGameData g_SaveGameData;

namespace {

// ---- writing --------------------------------------------------------------

void PutInts(unsigned char* p, const int* v, int n) {
    for (int i = 0; i < n; i++) WriteBE32(p + 4 * i, (u32)v[i]);
}
void PutFloats(unsigned char* p, const float* v, int n) {
    for (int i = 0; i < n; i++) WriteBEF32(p + 4 * i, v[i]);
}

// Here p is the start of this record's block, not of the image. DecodeProgress reads the same
// fields from the same places.
void EncodeProgress(const PlayerProgressData& d, unsigned char* p) {
    for (int l = 0; l < kSaveLevelCount; l++) {
        const LevelDataSingle& s = d.m_playerLevelData[l];
        unsigned char* q = p + l * SGD_LEVELDATA_SIZE;
        WriteBE32(q, (u32)s.diedInLevel);
        WriteBE32(q + 4, (u32)s.goldMekkanKills);
        WriteBE32(q + 8, (u32)s.levelMedal);
        WriteBEF32(q + 12, s.fTimeInLevel);
        PutInts(q + 16, s.challengeMedals, 3);
    }
    // The entity handle and the attack-state pointers stay zero.
    PutInts(p + SGD_PPD_POINTSDATTYPE, d.m_numPointsDATType, 12);
    PutInts(p + SGD_PPD_DATKILLS, d.m_numDATKills, 12);
    // A driving session in progress is saved with its baseline, so EndDATSession can still work
    // out the kills after a load.
    WriteBE32(p + SGD_PPD_DATSESSIONPOINTS, (u32)d.m_DATSessionPoints);
    WriteBE32(p + SGD_PPD_DATSESSIONKILLS, (u32)d.m_DATSessionKills);
    WriteBE32(p + SGD_PPD_DATSESSIONTYPE, (u32)d.m_DATSessionType);
    WriteBE32(p + SGD_PPD_MKSESSIONCOUNT, (u32)d.m_multiKillSessionCount);
    WriteBE32(p + SGD_PPD_MKSESSIONTYPE, (u32)d.m_multiKillSessionType);
    PutInts(p + SGD_PPD_MAXDATKILLS, d.m_maxDATKills, FEATDAT_Max);
    PutInts(p + SGD_PPD_MAXDATPOINTS, d.m_maxDATPoints, FEATDAT_Max);
    PutFloats(p + SGD_PPD_DATTIME, d.m_DATTime, FEATDAT_Max);
    PutInts(p + SGD_PPD_MULTIKILLFEATS, d.m_multiKillFeats, MULTIKILLFEAT_Max);
    PutInts(p + SGD_PPD_ACHIEVEMENTFEATS, d.m_achievementFeats, 12);
    WriteBE32(p + SGD_PPD_CURRENTFORCE, (u32)d.m_currentForcePoints);
    WriteBE32(p + SGD_PPD_TOTALFORCE, (u32)d.m_totalForcePoints);
    WriteBE32(p + SGD_PPD_TOTALKILLS, (u32)d.m_totalKills);
    PutInts(p + SGD_PPD_TOTALACHIEVEMENTFEATS, d.m_totalAchievementFeats, 12);
    PutInts(p + SGD_PPD_SPECIALKILLS, d.m_specialKillCount, GAT_Max);
    PutInts(p + SGD_PPD_WEAPONFIRED, d.m_weaponFiredCount, 5);
    // The order matches the counter table in AddIndivualStatistic and the assignments in
    // DecodeProgress. Changing it here alone would load each moved counter into another one's
    // field.
    const int stats[10] = {d.m_deathCount,     d.m_mekkansDestroyedAsVardan, d.m_mekkansDestroyedAsVexan,
                           d.m_fallenOffEdges, d.m_jumpCount,                d.m_boostJumpCount,
                           d.m_JumpedOnMekkans, d.m_JumpedOnAlly,            d.m_ActorActorJump,
                           d.m_ChallengesStarted};
    PutInts(p + SGD_PPD_STATS, stats, 10);
    const float times[3] = {d.m_statTotalTime, d.m_hoverDistance, d.m_walkDistance};
    // The ten counters take 40 bytes, so the three floats start there and are read back at 40, 44
    // and 48.
    PutFloats(p + SGD_PPD_STATS + 40, times, 3);
    // Each slot is 8 bytes, the type and then the timer, so the timer of slot 2 is at 2 * 8 + 4 =
    // 20.
    for (int i = 0; i < PUT_MaxTimedPowerUps; i++) {
        WriteBE32(p + SGD_PPD_POWERUPS + 8 * i, (u32)d.m_powerUpList[i].eType);
        WriteBEF32(p + SGD_PPD_POWERUPS + 8 * i + 4, d.m_powerUpList[i].fTimer);
    }
}

void EncodeCollective(const PlayerCollectiveData& d, unsigned char* p) {
    for (int l = 0; l < kSaveLevelCount; l++) {
        WriteBE32(p + 8 * l, (u32)d.m_completedLevelData[l].unlocked);
        WriteBE32(p + 8 * l + 4, (u32)d.m_completedLevelData[l].otherPlayer);
    }
    // The whole array is written, whatever the collected count says, so the blocks after it keep
    // their fixed offsets.
    for (int i = 0; i < kSaveMaxArtefacts; i++) {
        WriteBE32(p + SGD_PCD_ARTEFACTS + 8 * i, d.m_artefacts[i].eArtefactID);
        WriteBE32(p + SGD_PCD_ARTEFACTS + 8 * i + 4, (u32)d.m_artefacts[i].eUnlockableID);
    }
    PutInts(p + SGD_PCD_UNLOCKABLES, d.m_unlockables, kSaveMaxUnlockables);
    for (int s = 0; s < kSaveUnlockableSets; s++) {
        const UnlockableSet& set = d.m_unlockableSets[s];
        const int v[5] = {set.iSetComplete, set.iNumCollected, set.iCollected[0], set.iCollected[1], set.iCollected[2]};
        PutInts(p + SGD_PCD_SETS + 20 * s, v, 5);
    }
    WriteBE32(p + SGD_PCD_NUMARTEFACTS, (u32)d.m_numCollectedArtefacts);
    WriteBE32(p + SGD_PCD_NUMUNLOCKABLES, (u32)d.m_numCollectedUnlockables);
    WriteBE32(p + SGD_PCD_NUMSETS, (u32)d.m_numCollectedUnlockableSets);
}

// ---- reading --------------------------------------------------------------

// Reads fields and checks their ranges; the first field out of range is
// named in `error`.
struct Reader {
    // Points at the start of the image, so the offsets passed to the methods count from there,
    // unlike in the encoders. Nothing here knows the image's length: the caller has to supply
    // SGD_SIZE bytes.
    const unsigned char* base;
    char* error;
    int errorSize;
    // Goes false at the first bad field and stays so. Reading carries on regardless, which lets
    // SaveGameData_Decode test it once at the end instead of after each field.
    bool ok = true;

    // `field` is a format with up to two int arguments; it is formatted only on failure.
    void Fail(const char* value, const char* field, int a, int b) {
        if (!ok) return;
        // Set before the buffer is tested, so a caller that passes no error buffer still gets the
        // refusal.
        ok = false;
        if (!error || errorSize <= 0) return;
        char name[96];
        // Formats that use one number or none work too, since printf functions ignore surplus
        // arguments. Longer names are cut to 95 characters.
        snprintf(name, sizeof name, field, a, b);
        snprintf(error, (size_t)errorSize, "%s is %s, out of range", name, value);
    }
    // The cast brings back negative values: 0xFFFFFFFF reads as -1.
    int Int(int at) const { return (int)ReadBE32(base + at); }
    float Float(int at) const { return ReadBEF32(base + at); }
    // Returns the value even when it is out of range, so it must not serve as an index or count
    // before ok has been checked.
    int Ranged(int at, int lo, int hi, const char* field, int a = 0, int b = 0) {
        const int v = Int(at);
        if (v < lo || v > hi) {
            char text[16];
            snprintf(text, sizeof text, "%d", v);
            Fail(text, field, a, b);
        }
        return v;
    }
    // Counters count things: never below zero.
    int Count(int at, const char* field, int a = 0, int b = 0) { return Ranged(at, 0, INT_MAX, field, a, b); }
    // n counters; `field` takes the slot `a` and the element's index.
    void Counts(int at, int* out, int n, const char* field, int a) {
        for (int i = 0; i < n; i++) out[i] = Count(at + 4 * i, field, a, i);
    }
    // A float that is a number (not NaN or infinite) from lo to hi.
    float Real(int at, float lo, float hi, const char* field, int a = 0, int b = 0) {
        const float v = Float(at);
        // Written as a negated test because comparisons with NaN are false; asking whether v is
        // below lo or above hi would let NaN through. Infinity fails because the widest bounds
        // used are -FLT_MAX and FLT_MAX.
        if (!(v >= lo && v <= hi)) {
            char text[32];
            snprintf(text, sizeof text, "%g", (double)v);
            Fail(text, field, a, b);
        }
        return v;
    }
    // Times and distances: zero or more.
    float Amount(int at, const char* field, int a = 0, int b = 0) { return Real(at, 0.0f, FLT_MAX, field, a, b); }
    bool Bool(int at, const char* field) {
        // Read as a number and not as a bool, so that a byte such as 2 is refused instead of
        // becoming true.
        const unsigned v = base[at];
        if (v > 1) {
            char text[8];
            snprintf(text, sizeof text, "%u", v);
            Fail(text, field, 0, 0);
        }
        return v != 0;
    }
};

// Fills the record from the block at the given image offset; slot serves only the error texts. The
// entity handle and the attack-state pointers are not read, so the record keeps those it came
// with.
void DecodeProgress(Reader& r, int at, int slot, PlayerProgressData& d) {
    for (int l = 0; l < kSaveLevelCount; l++) {
        LevelDataSingle& s = d.m_playerLevelData[l];
        const int q = at + l * SGD_LEVELDATA_SIZE;
        s.diedInLevel = r.Count(q, "playerProgressData[%d] level %d diedInLevel", slot, l);
        s.goldMekkanKills = r.Count(q + 4, "playerProgressData[%d] level %d goldMekkanKills", slot, l);
        s.levelMedal = r.Ranged(q + 8, GM_None, GM_Platinum, "playerProgressData[%d] level %d levelMedal", slot, l);
        s.fTimeInLevel = r.Amount(q + 12, "playerProgressData[%d] level %d fTimeInLevel", slot, l);
        for (int c = 0; c < 3; c++)
            s.challengeMedals[c] =
                r.Ranged(q + 16 + 4 * c, GM_None, GM_Platinum,
                         "playerProgressData[%d] level %d challengeMedals", slot, l);
    }
    r.Counts(at + SGD_PPD_POINTSDATTYPE, d.m_numPointsDATType, 12, "playerProgressData[%d] m_numPointsDATType[%d]", slot);
    r.Counts(at + SGD_PPD_DATKILLS, d.m_numDATKills, 12, "playerProgressData[%d] m_numDATKills[%d]", slot);
    d.m_DATSessionPoints = r.Count(at + SGD_PPD_DATSESSIONPOINTS, "playerProgressData[%d] m_DATSessionPoints", slot);
    d.m_DATSessionKills = r.Count(at + SGD_PPD_DATSESSIONKILLS, "playerProgressData[%d] m_DATSessionKills", slot);
    // GAT_Unknown is the value for no session, so it has to be accepted, as MULTIKILLFEAT_None is
    // for the multi-kill session below.
    d.m_DATSessionType = r.Ranged(at + SGD_PPD_DATSESSIONTYPE, GAT_Unknown, GAT_Max - 1,
                                  "playerProgressData[%d] m_DATSessionType", slot, 0);
    d.m_multiKillSessionCount =
        r.Count(at + SGD_PPD_MKSESSIONCOUNT, "playerProgressData[%d] m_multiKillSessionCount", slot);
    d.m_multiKillSessionType = r.Ranged(at + SGD_PPD_MKSESSIONTYPE, MULTIKILLFEAT_None, MULTIKILLFEAT_Max - 1,
                                        "playerProgressData[%d] m_multiKillSessionType", slot, 0);
    r.Counts(at + SGD_PPD_MAXDATKILLS, d.m_maxDATKills, FEATDAT_Max, "playerProgressData[%d] m_maxDATKills[%d]", slot);
    r.Counts(at + SGD_PPD_MAXDATPOINTS, d.m_maxDATPoints, FEATDAT_Max, "playerProgressData[%d] m_maxDATPoints[%d]",
             slot);
    for (int i = 0; i < FEATDAT_Max; i++)
        d.m_DATTime[i] = r.Amount(at + SGD_PPD_DATTIME + 4 * i, "playerProgressData[%d] m_DATTime[%d]", slot, i);
    r.Counts(at + SGD_PPD_MULTIKILLFEATS, d.m_multiKillFeats, MULTIKILLFEAT_Max,
             "playerProgressData[%d] m_multiKillFeats[%d]", slot);
    r.Counts(at + SGD_PPD_ACHIEVEMENTFEATS, d.m_achievementFeats, 12, "playerProgressData[%d] m_achievementFeats[%d]",
             slot);
    d.m_currentForcePoints = r.Count(at + SGD_PPD_CURRENTFORCE, "playerProgressData[%d] m_currentForcePoints", slot);
    d.m_totalForcePoints = r.Count(at + SGD_PPD_TOTALFORCE, "playerProgressData[%d] m_totalForcePoints", slot);
    d.m_totalKills = r.Count(at + SGD_PPD_TOTALKILLS, "playerProgressData[%d] m_totalKills", slot);
    r.Counts(at + SGD_PPD_TOTALACHIEVEMENTFEATS, d.m_totalAchievementFeats, 12,
             "playerProgressData[%d] m_totalAchievementFeats[%d]", slot);
    r.Counts(at + SGD_PPD_SPECIALKILLS, d.m_specialKillCount, GAT_Max, "playerProgressData[%d] m_specialKillCount[%d]",
             slot);
    r.Counts(at + SGD_PPD_WEAPONFIRED, d.m_weaponFiredCount, 5, "playerProgressData[%d] m_weaponFiredCount[%d]", slot);
    int stats[10];
    r.Counts(at + SGD_PPD_STATS, stats, 10, "playerProgressData[%d] statistic %d", slot);
    d.m_deathCount = stats[0];
    d.m_mekkansDestroyedAsVardan = stats[1];
    d.m_mekkansDestroyedAsVexan = stats[2];
    d.m_fallenOffEdges = stats[3];
    d.m_jumpCount = stats[4];
    d.m_boostJumpCount = stats[5];
    d.m_JumpedOnMekkans = stats[6];
    d.m_JumpedOnAlly = stats[7];
    d.m_ActorActorJump = stats[8];
    d.m_ChallengesStarted = stats[9];
    d.m_statTotalTime = r.Amount(at + SGD_PPD_STATS + 40, "playerProgressData[%d] m_statTotalTime", slot);
    d.m_hoverDistance = r.Amount(at + SGD_PPD_STATS + 44, "playerProgressData[%d] m_hoverDistance", slot);
    d.m_walkDistance = r.Amount(at + SGD_PPD_STATS + 48, "playerProgressData[%d] m_walkDistance", slot);
    for (int i = 0; i < PUT_MaxTimedPowerUps; i++) {
        d.m_powerUpList[i].eType = r.Ranged(at + SGD_PPD_POWERUPS + 8 * i, PUT_None, PUT_MaxTimedPowerUps - 1,
                                            "playerProgressData[%d] power-up %d eType", slot, i);
        // A timer may be below zero, as IsPowerupActive takes only values above zero as running;
        // just NaN and infinity are refused.
        d.m_powerUpList[i].fTimer = r.Real(at + SGD_PPD_POWERUPS + 8 * i + 4, -FLT_MAX, FLT_MAX,
                                           "playerProgressData[%d] power-up %d fTimer", slot, i);
    }
}

void DecodeCollective(Reader& r, int at, PlayerCollectiveData& d) {
    for (int l = 0; l < kSaveLevelCount; l++) {
        // GetLatestLevel and SaveState only ask whether this is zero, so no range is set.
        d.m_completedLevelData[l].unlocked = r.Int(at + 8 * l);
        d.m_completedLevelData[l].otherPlayer =
            r.Ranged(at + 8 * l + 4, LP_None, LP_JoryStamm, "level %d otherPlayer", l, 0);
    }
    for (int i = 0; i < kSaveMaxArtefacts; i++) {
        d.m_artefacts[i].eArtefactID = (unsigned)r.Int(at + SGD_PCD_ARTEFACTS + 8 * i);
        d.m_artefacts[i].eUnlockableID = r.Ranged(at + SGD_PCD_ARTEFACTS + 8 * i + 4, UT_None, UT_MaxUnlockableTypes - 1,
                                                  "artefact %d eUnlockableID", i, 0);
    }
    for (int i = 0; i < kSaveMaxUnlockables; i++)
        d.m_unlockables[i] = r.Ranged(at + SGD_PCD_UNLOCKABLES + 4 * i, UT_None, UT_MaxUnlockableTypes - 1,
                                      "unlockable %d", i, 0);
    for (int s = 0; s < kSaveUnlockableSets; s++) {
        UnlockableSet& set = d.m_unlockableSets[s];
        const int q = at + SGD_PCD_SETS + 20 * s;
        set.iSetComplete = r.Ranged(q, 0, 1, "unlockable set %d iSetComplete", s, 0);
        set.iNumCollected = r.Ranged(q + 4, 0, 3, "unlockable set %d iNumCollected", s, 0);
        for (int c = 0; c < 3; c++)
            set.iCollected[c] = r.Ranged(q + 8 + 4 * c, 0, 1, "unlockable set %d iCollected[%d]", s, c);
    }
    // This count and the next are capped at the sizes of their arrays, so a loop up to a loaded
    // count stays inside. A list loaded full is accepted, and CollectUnlockable then adds nothing
    // more.
    d.m_numCollectedArtefacts =
        r.Ranged(at + SGD_PCD_NUMARTEFACTS, 0, kSaveMaxArtefacts, "m_numCollectedArtefacts");
    d.m_numCollectedUnlockables =
        r.Ranged(at + SGD_PCD_NUMUNLOCKABLES, 0, kSaveMaxUnlockables, "m_numCollectedUnlockables");
    d.m_numCollectedUnlockableSets =
        r.Ranged(at + SGD_PCD_NUMSETS, 0, kSaveMaxSetCompletions, "m_numCollectedUnlockableSets");
}

}  // namespace

void SaveGameData_Encode(const SaveGameData& d, unsigned char* out) {
    // The buffer must have room for SGD_SIZE bytes. Clearing it first gives the bytes that no
    // field writes, such as those of the handle and the end of the bought block, a fixed value, so
    // old buffer contents do not end up in the save.
    memset(out, 0, SGD_SIZE);
    // At most six bytes of the name and its terminator; the rest stays zero.
    for (int i = 0; i < SGD_HDR_LEVELNAME_SIZE + 1 && d.header.levelName[i]; i++)
        out[SGD_HDR_LEVELNAME + i] = (unsigned char)d.header.levelName[i];
    WriteBEF32(out + SGD_HDR_GAMETIME, d.header.gameTime);
    WriteBE32(out + SGD_HDR_GAMECOMPLETE, (u32)d.header.gameComplete);
    WriteBE32(out + SGD_LEVELPLAYERID, (u32)d.levelPlayerID);
    for (int s = 0; s < 2; s++) EncodeProgress(d.playerProgressData[s], out + SGD_PROGRESS + s * SGD_PROGRESS_SIZE);
    EncodeCollective(d.playerCollectiveData, out + SGD_COLLECTIVE);
    const PlayerSettingsData& st = d.settings;
    const float f[5] = {st.fMusicVolume, st.fSFXVolume, st.fDialogVolume, st.fScreenBright, st.fContrast};
    PutFloats(out + SGD_SETTINGS, f, 5);
    unsigned char* bools = out + SGD_SETTINGS + SGD_SET_BOOLS;
    bools[0] = st.bSubtitles;
    bools[1] = st.bProgressiveScan;
    bools[2] = st.bWideScreen;
    bools[3] = st.bRumble;
    bools[4] = st.bAutoSave;
    bools[5] = st.bWiiBlaster[0];
    bools[6] = st.bWiiBlaster[1];
    unsigned char* bought = out + SGD_BOUGHT;
    // The 64-bit value goes out as two words, high half first: 0x0000000100000002 is written as 1
    // and then 2.
    WriteBE32(bought, (u32)(d.boughtData.costumesBought >> 32));
    WriteBE32(bought + 4, (u32)d.boughtData.costumesBought);
    WriteBE32(bought + 8, d.boughtData.combatBought);
    WriteBE32(bought + 12, d.boughtData.cheatsBought);
    bought[16] = d.boughtData.mekkansBought;
    bought[17] = d.boughtData.dancesBought;
}

// Returns true and replaces the record only if each checked field is in range. On failure the
// error buffer, if there is one, names the first bad field; on success it is left empty. The image
// must be SGD_SIZE bytes long.
bool SaveGameData_Decode(const unsigned char* image, SaveGameData* data, char* error, int errorSize) {
    if (error && errorSize > 0) error[0] = 0;
    Reader r{image, error, errorSize};
    // Decoded into a copy: a refused image leaves the record as it was.
    SaveGameData d = *data;
    // The name in the image may fill all the bytes copied, with no terminator among them, so the
    // field is cleared first and the byte after the copy stays zero.
    memset(d.header.levelName, 0, sizeof d.header.levelName);
    memcpy(d.header.levelName, image + SGD_HDR_LEVELNAME, SGD_HDR_LEVELNAME_SIZE);
    d.header.gameTime = r.Amount(SGD_HDR_GAMETIME, "header gameTime");
    d.header.gameComplete = r.Ranged(SGD_HDR_GAMECOMPLETE, 0, 1, "header gameComplete");
    d.levelPlayerID = r.Ranged(SGD_LEVELPLAYERID, LP_None, LP_JoryStamm, "levelPlayerID");
    for (int s = 0; s < 2; s++) DecodeProgress(r, SGD_PROGRESS + s * SGD_PROGRESS_SIZE, s, d.playerProgressData[s]);
    DecodeCollective(r, SGD_COLLECTIVE, d.playerCollectiveData);
    PlayerSettingsData& st = d.settings;
    // Volumes and brightness are the options screens' 0 to 1; the contrast
    // has no control and need only be a number.
    st.fMusicVolume = r.Real(SGD_SETTINGS, 0.0f, 1.0f, "settings fMusicVolume");
    st.fSFXVolume = r.Real(SGD_SETTINGS + 4, 0.0f, 1.0f, "settings fSFXVolume");
    st.fDialogVolume = r.Real(SGD_SETTINGS + 8, 0.0f, 1.0f, "settings fDialogVolume");
    st.fScreenBright = r.Real(SGD_SETTINGS + 12, 0.0f, 1.0f, "settings fScreenBright");
    st.fContrast = r.Real(SGD_SETTINGS + 16, -FLT_MAX, FLT_MAX, "settings fContrast");
    const int b = SGD_SETTINGS + SGD_SET_BOOLS;
    st.bSubtitles = r.Bool(b, "settings bSubtitles");
    st.bProgressiveScan = r.Bool(b + 1, "settings bProgressiveScan");
    st.bWideScreen = r.Bool(b + 2, "settings bWideScreen");
    st.bRumble = r.Bool(b + 3, "settings bRumble");
    st.bAutoSave = r.Bool(b + 4, "settings bAutoSave");
    st.bWiiBlaster[0] = r.Bool(b + 5, "settings bWiiBlaster[0]");
    st.bWiiBlaster[1] = r.Bool(b + 6, "settings bWiiBlaster[1]");
    const unsigned char* bought = image + SGD_BOUGHT;
    // The cast comes before the shift, because shifting a 32-bit value by 32 is undefined. The
    // bought fields have no range, so each value is taken over as it is.
    d.boughtData.costumesBought = (uint64_t)ReadBE32(bought) << 32 | ReadBE32(bought + 4);
    d.boughtData.combatBought = ReadBE32(bought + 8);
    d.boughtData.cheatsBought = ReadBE32(bought + 12);
    d.boughtData.mekkansBought = bought[16];
    d.boughtData.dancesBought = bought[17];
    // The reads above carry on after a failure, so this test is what keeps a partly bad copy from
    // reaching the record.
    if (!r.ok) return false;
    *data = d;
    return true;
}

// ---- the record -------------------------------------------------------------

SaveGameData::SaveGameData() {
    memset(&header, 0, sizeof header);
    levelPlayerID = LP_None;
    // The values are positional and have to follow the order of the members in PlayerSettingsData:
    // five floats and then the flags. A member added in the middle would shift the rest.
    settings = PlayerSettingsData{1.0f, 1.0f, 1.0f, 0.0f, 1.0f, true, false, false, true, true, {false, false}};
    boughtData = PlayerBoughtData{0, 0, 0, 0, 0};
}

// Writes SGD_SIZE bytes to the buffer. The header's level name and completion flag are brought up
// to date from the collective data first; if no latest level is found, the header goes out as it
// was.
void SaveGameData::SaveState(char* buffer) {
    if (LevelInfo* latest = playerCollectiveData.GetLatestLevel()) {
        const char* name = PlayerLevels_Name(latest);
        // A shorter name must not leave the end of a longer one behind it.
        memset(header.levelName, 0, sizeof header.levelName);
        // At most six characters and the terminator fit the header.
        QVString_CopySafe(header.levelName, name ? name : "", SGD_HDR_LEVELNAME_SIZE + 1);
        // The name has exactly the six characters the header holds. GetLatestLevel gives a level
        // whose flag is set only when every level's flag is set, so the game counts as complete
        // only then. A completion flag that is already set is left as it is.
        if (name && QVString_CaseCompare(name, "TS3_11") == 0) {
            const int id = PlayerLevels_IDFromName(name);
            if (id >= 0 && id < kSaveLevelCount && playerCollectiveData.m_completedLevelData[id].unlocked)
                header.gameComplete = 1;
        }
    }
    SaveGameData_Encode(*this, (unsigned char*)buffer);
}

// Replaces this record and then applies its settings. A refused save changes neither: record,
// sound and display stay as they were.
bool SaveGameData::LoadState(char* buffer) {
    // Has room for the longest message: 95 characters of name, 31 of value and 18 of fixed text
    // make 144, plus the terminator.
    char error[160];
    if (!SaveGameData_Decode((const unsigned char*)buffer, this, error, (int)sizeof error)) {
        OSReport("SaveGameData: save refused: %s\n", error);
        return false;
    }
    // The settings come from the record just replaced, so this must stay after the decode. With no
    // vibration manager the rumble value is only kept in the record.
    if (VibrationManager* vibration = VibrationManager::Get()) vibration->ApplyRumble(settings.bRumble);
    TZMusic_SetMasterVolume(settings.fMusicVolume);
    TZSound_SetMasterSFXVolume(settings.fSFXVolume);
    TZSound_SetMasterDialogueVolume(settings.fDialogVolume);
    SetWideScreen(settings.bWideScreen, nullptr);
    SetScreenBrightnessContrast();
    return true;
}

// Reads the global record, so loading into another SaveGameData does not change the answer.
bool IsRumbleActive() { return g_SaveGameData.settings.bRumble; }
