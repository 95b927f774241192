// The operations on the progress records of the save data.
#include <climits>
#include <cstring>

#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerLevels.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"

namespace {

// The feat kind recorded for a driven type, by GameActorType 0 to 11.
const int sDATType[12] = {-1, FEATDAT_Mite, FEATDAT_Weaver, -1, FEATDAT_Bastion, -1,
                          FEATDAT_Sabotage, -1, -1, -1, -1, FEATDAT_Super};
// Kills in one session that complete a feat, by MultiKillFeatType.
const int sMultiKillFeatsAmounts[MULTIKILLFEAT_Max] = {8, 4, 4, 6, 2, 8, 5, 5};

// Gives the FEATDAT index for a driven type, or -1 for a type that has none or lies outside the
// table. Callers use the result as an array index, so they must test for -1 first.
int DATType(int type) { return type >= 0 && type < 12 ? sDATType[type] : -1; }

// Maps a feat kind back to the driven type.
int GameActorTypeFromStat(int n) {
    switch (n) {
    case 0:
        return GAT_BruteMekkan;
    case 1:
        return GAT_BastionMekkan;
    case 2:
        return GAT_WeaverMekkan;
    case 3:
        return GAT_MiteMekkan;
    case 4:
        return GAT_SabotageMekkan;
    default:
        return GAT_Unknown;
    }
}

// Counters stop at the largest int rather than wrap; force points also
// never go below zero.
int Saturate(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v; }
// The sum is made in long long, so INT_MAX plus 1 is still exact when Saturate cuts it back to
// INT_MAX.
void Raise(int& counter, long long by = 1) { counter = Saturate(counter + by); }
int AddFloor0(int a, int b) {
    const long long s = (long long)a + b;
    return s < 0 ? 0 : Saturate(s);
}

// Whole units of a time or distance for the statistics text; values past
// the int range (a float counter can hold them) show as the largest.
int Whole(float v) { return v >= 2147483647.0f ? INT_MAX : v > 0.0f ? (int)v : 0; }

// The player whose entity is the record's, or null.
PlayerInfo* Owner(const PlayerProgressData* d) {
    PlayerManager* pm = PlayerManager::Get();
    if (!pm || !d->m_hEntity.IsValid()) return nullptr;
    return pm->GetPlayerByEntity(d->m_hEntity.pEntity);
}

// Counters that belong to a person are raised only for a human player.
bool Human(const PlayerProgressData* d) {
    // A record without an owner counts as not human, so the methods that test this do nothing for
    // it.
    PlayerInfo* p = Owner(d);
    return p && !p->IsAIControlled();
}

// The actor of the player whose entity is the record's, or null.
PlayerActor* RecordActor(const PlayerProgressData* d) {
    PlayerInfo* p = Owner(d);
    return p ? p->GetPlayerActor() : nullptr;
}

// Hours appear only from 3600 seconds on: 3725 gives 1:02:05 and 75.9 gives 01:15, as Whole cuts
// the fraction.
const char* Time(float seconds) {
    const int t = Whole(seconds);
    if (t >= 3600) return Str_Printf("%d:%02d:%02d", t / 3600, t % 3600 / 60, t % 3600 % 60);
    return Str_Printf("%02d:%02d", t / 60, t % 60);
}

bool ValidLevel(int level) { return level >= 0 && level < kSaveLevelCount; }

}  // namespace

// ---- PlayerProgressData --------------------------------------------------

PlayerProgressData::PlayerProgressData() {
    // Reset leaves the fields set here as they are, so level results, power-ups and feats outlive
    // a Reset and need their start values now.
    for (LevelDataSingle& l : m_playerLevelData) l = LevelDataSingle{0, 0, GM_None, 0.0f, {GM_None, GM_None, GM_None}};
    for (PowerUp& p : m_powerUpList) p = PowerUp{PUT_None, 0.0f};
    memset(m_multiKillFeats, 0, sizeof m_multiKillFeats);
    memset(m_achievementFeats, 0, sizeof m_achievementFeats);
    memset(m_totalAchievementFeats, 0, sizeof m_totalAchievementFeats);
    m_totalKills = 0;
    m_multiKillSessionCount = 0;
    m_multiKillSessionType = MULTIKILLFEAT_None;
    m_pDashAttack = m_pSpinAttack = m_pSuperJumpAttack = m_pCurrentSessionAttack = nullptr;
    Reset();
}

// Clears force points, driving-session data and statistics, and drops the entity handle.
// Afterwards the methods that go through Owner need the record tied to an entity again before they
// can count anything.
void PlayerProgressData::Reset() {
    m_currentForcePoints = 0;
    m_totalForcePoints = 0;
    memset(m_numPointsDATType, 0, sizeof m_numPointsDATType);
    memset(m_numDATKills, 0, sizeof m_numDATKills);
    m_DATSessionPoints = 0;
    m_DATSessionKills = 0;
    m_DATSessionType = GAT_Unknown;
    memset(m_maxDATKills, 0, sizeof m_maxDATKills);
    memset(m_maxDATPoints, 0, sizeof m_maxDATPoints);
    for (float& t : m_DATTime) t = 0.0f;
    memset(m_specialKillCount, 0, sizeof m_specialKillCount);
    memset(m_weaponFiredCount, 0, sizeof m_weaponFiredCount);
    m_deathCount = m_mekkansDestroyedAsVardan = m_mekkansDestroyedAsVexan = m_fallenOffEdges = 0;
    m_jumpCount = m_boostJumpCount = m_JumpedOnMekkans = m_JumpedOnAlly = m_ActorActorJump = 0;
    m_ChallengesStarted = 0;
    m_statTotalTime = m_hoverDistance = m_walkDistance = 0.0f;
    m_hEntity = nullptr;
}

// Applies an award, a loss or a purchase. A purchase changes only the current points; awards and
// losses also change the total and, for a human player with an actor, forcePointsThisLevel. Awards
// are scaled first unless bFixedAward is set.
void PlayerProgressData::AdjustForcePoints(int a_amount, bool bShopPurchase, bool bDATKill, bool bFixedAward) {
    PlayerInfo* info = Owner(this);
    const PlayerActor* actor = info ? info->GetPlayerActor() : nullptr;
    if (a_amount > 0 && !bShopPurchase && !bFixedAward && actor) {
        // Each step cuts the fraction before the next: 15 points while driving become 30, and a
        // combo multiplier of 1.25 then gives 37, from 37.5.
        if (actor->IsDATing() || bDATKill) a_amount = (int)((float)a_amount * 2.0f);
        PlayerManager* pm = PlayerManager::Get();
        if (info && pm) a_amount = (int)((float)a_amount * pm->ComboPointsToMultiplier(info->m_gameData.comboPoints));
    }
    const bool player = actor && info && !info->IsAIControlled();
    // A human player loses at most the points held in forcePointsThisLevel: with 30 there, a loss
    // of 50 becomes 30. An AI player's record, or one without an actor, takes the full loss.
    if (player && !bShopPurchase && a_amount <= 0 && -a_amount > info->m_gameData.forcePointsThisLevel)
        a_amount = -info->m_gameData.forcePointsThisLevel;
    // Purchases lower only this value, so it can be smaller than the loss: with 10 current and 100
    // total points, losing 30 leaves 0 and 70.
    m_currentForcePoints = AddFloor0(m_currentForcePoints, a_amount);
    if (!bShopPurchase) m_totalForcePoints = AddFloor0(m_totalForcePoints, a_amount);
    if (player && !bShopPurchase)
        info->m_gameData.forcePointsThisLevel = AddFloor0(info->m_gameData.forcePointsThisLevel, a_amount);
}

bool PlayerProgressData::IsPowerupActive(PowerUpType type) const {
    if (type == PUT_None) {
        for (const PowerUp& p : m_powerUpList)
            if (p.fTimer > 0.0f) return true;
        return false;
    }
    return type >= 0 && type < PUT_MaxTimedPowerUps && m_powerUpList[type].fTimer > 0.0f;
}

void PlayerProgressData::CollectPowerUp(PowerUpType type, float time) {
    if (type < 0 || type >= PUT_MaxTimedPowerUps) return;
    // All timers are cleared first, so a new power-up replaces the running one, and taking the
    // same type again sets its time afresh instead of adding to it.
    for (PowerUp& p : m_powerUpList) p.fTimer = 0.0f;
    m_powerUpList[type].fTimer = time;
}

PowerUp* PlayerProgressData::GetPowerUp(PowerUpType type) {
    return type >= 0 && type < PUT_MaxTimedPowerUps ? &m_powerUpList[type] : nullptr;
}

// Keeps the best medal by comparing enum values, which needs GameMedal to be ordered from worst to
// best. A lower medal changes nothing.
void PlayerProgressData::SetLevelMedal(int level, GameMedal medal) {
    if (ValidLevel(level) && medal > m_playerLevelData[level].levelMedal) m_playerLevelData[level].levelMedal = medal;
}

void PlayerProgressData::SetChallengeMedal(int level, int challenge, GameMedal medal) {
    if (!ValidLevel(level) || challenge < 0 || challenge >= 3) return;
    int& stored = m_playerLevelData[level].challengeMedals[challenge];
    if (medal > stored) stored = medal;
}

// Takes the time from the owner's game data, so it has to run while fTimeInLevel still holds the
// finished run.
void PlayerProgressData::SetLevelTime(int level) {
    if (!ValidLevel(level) || !m_hEntity.IsValid() || !PlayerLevels_Get(level)) return;
    PlayerInfo* owner = Owner(this);
    if (!owner) return;
    const float t = owner->m_gameData.fTimeInLevel;
    float& stored = m_playerLevelData[level].fTimeInLevel;
    // Zero stands for no time yet, so a first run is stored as it is. After that the shorter time
    // wins: 95 stays against 120 and gives way to 80.
    if (stored == 0.0f || t < stored) stored = t;
}

int PlayerProgressData::GetChallengesCompletedThisLevel() {
    LevelInfo* level = PlayerLevels_Current();
    const int id = level ? PlayerLevels_IDFromName(level->pName) : -1;
    if (!ValidLevel(id)) return 0;
    int n = 0;
    for (int c = 0; c < level->numChallenges && c < 3; c++)
        if (m_playerLevelData[id].challengeMedals[c] != GM_None) n++;
    return n;
}

int PlayerProgressData::GetChallengesCompletedTotal() {
    int n = 0;
    for (const LevelDataSingle& l : m_playerLevelData)
        for (int c = 0; c < 2; c++)
            if (l.challengeMedals[c] != GM_None) n++;
    return n;
}

int PlayerProgressData::GetTotalGoldMekkanKills() {
    long long n = 0;
    for (const LevelDataSingle& l : m_playerLevelData) n += l.goldMekkanKills;
    return Saturate(n);
}

void PlayerProgressData::AddIndivualStatistic(IndividualStatistics stat) {
    if (!Human(this)) return;
    // The value of stat is the index, so the order must match IndividualStatistics from
    // STAT_DEATH_COUNT to STAT_CHALLENGES_STARTED. STAT_TOTAL_TIME has no slot here and grows by
    // 1.0 per call.
    int* counters[10] = {&m_deathCount,     &m_mekkansDestroyedAsVardan, &m_mekkansDestroyedAsVexan,
                         &m_fallenOffEdges, &m_jumpCount,                &m_boostJumpCount,
                         &m_JumpedOnMekkans, &m_JumpedOnAlly,            &m_ActorActorJump,
                         &m_ChallengesStarted};
    if (stat >= STAT_DEATH_COUNT && stat <= STAT_CHALLENGES_STARTED)
        Raise(*counters[stat]);
    else if (stat == STAT_TOTAL_TIME)
        m_statTotalTime = (float)((double)m_statTotalTime + 1.0);
}

// Anything other than STAT_TOTAL_TIME or STAT_HOVER_DISTANCE is added to the walk distance, so
// callers must not pass a counter here.
void PlayerProgressData::AddIndivualStatistic(IndividualStatistics stat, float value) {
    if (!Human(this)) return;
    // Sums in double: a float total stops growing by small steps once large.
    float& total = stat == STAT_TOTAL_TIME ? m_statTotalTime : stat == STAT_HOVER_DISTANCE ? m_hoverDistance
                                                                                            : m_walkDistance;
    total = (float)((double)total + (double)value);
}

// Turns a position in the statistics list into text. Ranges such as 20 to 24 subtract their first
// number to get an array index; a position with no entry, such as 53, gives two question marks.
const char* PlayerProgressData::GetStatistic(int n) {
    // Maps positions 5 to 14 to actor types, as the list has its own order: position 7 takes
    // kSpecial[2], which is 4, and shows m_specialKillCount[4].
    static const int kSpecial[10] = {12, 11, 4, 2, 1, 5, 6, 7, 8, 13};
    if (n == 0) return Str_Printf("%d", m_mekkansDestroyedAsVardan);
    if (n == 1) return Str_Printf("%d", m_mekkansDestroyedAsVexan);
    if (n == 2) return Str_Printf("%d", m_fallenOffEdges);
    if (n == 3) return Str_Printf("%d", m_ChallengesStarted);
    if (n == 4) return Str_Printf("%d", m_deathCount);
    if (n >= 5 && n <= 14) return Str_Printf("%d", m_specialKillCount[kSpecial[n - 5]]);
    if (n == 15) return Str_Printf("%d", m_jumpCount);
    if (n == 16) return Str_Printf("%d", m_JumpedOnMekkans);
    if (n == 17) return Str_Printf("%d", m_JumpedOnAlly);
    if (n == 18) return Str_Printf("%d", m_ActorActorJump);
    if (n == 19) return Str_Printf("%d", m_boostJumpCount);
    if (n >= 20 && n <= 24) return Str_Printf("%d", m_weaponFiredCount[n - 20]);
    if (n == 25) return Str_Printf("%d", m_totalForcePoints);
    // Kills and points are stored by driven type, so position 28 becomes 2 and then
    // GAT_WeaverMekkan. The maximums and times further down are stored by feat kind and are
    // indexed directly.
    if (n >= 26 && n <= 30) return Str_Printf("%d", m_numDATKills[GameActorTypeFromStat(n - 26)]);
    if (n >= 31 && n <= 35) return Str_Printf("%d", m_numPointsDATType[GameActorTypeFromStat(n - 31)]);
    if (n >= 36 && n <= 40) return Str_Printf("%d", m_maxDATKills[n - 36]);
    if (n >= 41 && n <= 45) return Str_Printf("%d", m_maxDATPoints[n - 41]);
    if (n == 46) return Str_Printf("%dm", Whole(m_walkDistance / 1000.0f));
    if (n == 47) return Str_Printf("%dm", Whole(m_hoverDistance / 1000.0f));
    if (n >= 48 && n <= 52) return Time(m_DATTime[n - 48]);
    if (n == 54) return Time(m_statTotalTime);
    return Str_Printf("??");
}

void PlayerProgressData::AddSpecialMekkanKill(GameActorType type) {
    if (Human(this) && type >= 0 && type < GAT_Max) Raise(m_specialKillCount[type]);
}

void PlayerProgressData::IncrementDATKills(GameActorType type) {
    if (Human(this) && type >= 1 && type <= 11) Raise(m_numDATKills[type]);
}

// Notes the current totals as a baseline, so only kills counted between this call and
// EndDATSession belong to the session. The multi-kill session asked for at the end is not opened
// if another is already running.
void PlayerProgressData::StartDATSession(GameActorType type) {
    if (DATType(type) == -1 || !m_hEntity.pEntity) return;
    m_DATSessionType = type;
    m_DATSessionPoints = m_totalForcePoints;
    m_DATSessionKills = m_numDATKills[type];
    StartMultiKillSession(MULTIKILLFEAT_MekkanMaster);
}

// Adds one time step to the driven type, so it has to run once per update during a session; a
// second call would count the time twice.
void PlayerProgressData::UpdateDATSession() {
    const int feat = DATType(m_DATSessionType);
    if (m_DATSessionType == GAT_Unknown || feat == -1 || !Human(this)) return;
    m_DATTime[feat] = (float)((double)m_DATTime[feat] + gUpdateTimeDelta);
}

void PlayerProgressData::EndDATSession() {
    if (!m_hEntity.pEntity || m_DATSessionType == GAT_Unknown) return;
    const int feat = DATType(m_DATSessionType);
    // The range is tested before indexing because the session type can come from a loaded save,
    // where values up to GAT_Max - 1 are accepted, while m_numDATKills has 12 entries.
    if (m_DATSessionType > 0 && m_DATSessionType < 12 && feat != -1) {
        // The total now minus the total at the start: 12 minus 9 is 3 kills, which replaces a best
        // of 2 but not one of 4.
        const int kills = m_numDATKills[m_DATSessionType] - m_DATSessionKills;
        if (kills != 0 && kills > m_maxDATKills[feat]) m_maxDATKills[feat] = kills;
    }
    m_DATSessionType = GAT_Unknown;
    m_DATSessionPoints = 0;
    m_DATSessionKills = 0;
    EndMultiKillSession();
}

// Needs the player's actor to exist, because the attack states are looked up in it by name.
// Without one the pointers stay null and UpdateMultiKillAttackStates does nothing.
void PlayerProgressData::InitMultiKillFeatData() {
    memset(m_multiKillFeats, 0, sizeof m_multiKillFeats);
    EndMultiKillSession();
    m_pDashAttack = m_pSpinAttack = m_pSuperJumpAttack = m_pCurrentSessionAttack = nullptr;
    const PlayerActor* actor = RecordActor(this);
    if (!actor) return;
    m_pSpinAttack = actor->FindAttackState("Spin_Attack_X");
    m_pDashAttack = actor->FindAttackState("Sprint_Attack_X");
    m_pSuperJumpAttack = actor->FindAttackState("Jump_Attack_Start_C");
}

// The running session wins: a second start is ignored until EndMultiKillSession, so the count
// already made is kept.
void PlayerProgressData::StartMultiKillSession(MultiKillFeatType type) {
    if (m_multiKillSessionType != MULTIKILLFEAT_None) return;
    m_multiKillSessionType = type;
    m_multiKillSessionCount = 0;
}

void PlayerProgressData::EndMultiKillSession() {
    m_multiKillSessionType = MULTIKILLFEAT_None;
    m_multiKillSessionCount = 0;
}

// Counts one kill towards the running session if its damage type fits that session. Kills past the
// goal are ignored, so a session gives its feat at most once: with a goal of 4, the fourth kill
// awards it and the fifth returns early.
void PlayerProgressData::IncrementMultiKillSessionCount(DamageType damageType) {
    const int type = m_multiKillSessionType;
    if (type < 0 || type >= MULTIKILLFEAT_Max || m_multiKillSessionCount >= sMultiKillFeatsAmounts[type]) return;
    bool counts = false;
    switch (damageType) {
    case DamageType_Blade:
        counts = type == MULTIKILLFEAT_BladeThrow || type == MULTIKILLFEAT_DashMaster || type == MULTIKILLFEAT_SpinMaster;
        break;
    case DamageType_WorldCollision:
        counts = type == MULTIKILLFEAT_ForceBlast;
        break;
    case DamageType_Explosion:
        counts = type == MULTIKILLFEAT_Grenade;
        break;
    case DamageType_RocketExplosion:
        counts = type == MULTIKILLFEAT_RocketReflect;
        break;
    default:
        break;
    }
    if (!counts) return;
    if (++m_multiKillSessionCount == sMultiKillFeatsAmounts[type]) IncrementMultiKillFeat((MultiKillFeatType)type);
}

// Records a completed feat and asks for achievement 49 once each kind has been completed at least
// 10 times; a single kind at 9 holds it back. Later completions pass the same test and make the
// call again.
void PlayerProgressData::IncrementMultiKillFeat(MultiKillFeatType type) {
    if (type < 0 || type >= MULTIKILLFEAT_Max) return;
    Raise(m_multiKillFeats[type]);
    for (int f : m_multiKillFeats)
        if (f < 10) return;
    PlayerInfo* info = RecordActor(this) ? Owner(this) : nullptr;
    if (info && info->IsHumanPlayer() && info->m_gameUser) info->m_gameUser->AwardAchievement((GameUserAchievementID)49, 1);
}

// Polls the actor to open and close sessions. While m_pCurrentSessionAttack is null it looks for
// one of the three known attacks; once set, it only waits for the actor to stop attacking, so a
// dash that runs straight into a spin stays one dash session.
void PlayerProgressData::UpdateMultiKillAttackStates() {
    const PlayerActor* actor = RecordActor(this);
    if (!actor || !m_pDashAttack || !m_pSpinAttack || !m_pSuperJumpAttack) return;
    if (!m_pCurrentSessionAttack) {
        const void* current = actor->CurrentAttackState();
        if (!current) return;
        const void* states[3] = {m_pDashAttack, m_pSpinAttack, m_pSuperJumpAttack};
        const MultiKillFeatType feats[3] = {MULTIKILLFEAT_DashMaster, MULTIKILLFEAT_SpinMaster,
                                            MULTIKILLFEAT_SuperJumpAttack};
        for (int i = 0; i < 3; i++) {
            if (current == states[i]) {
                StartMultiKillSession(feats[i]);
                m_pCurrentSessionAttack = states[i];
                return;
            }
        }
    } else if (!actor->IsAttacking()) {
        EndMultiKillSession();
        m_pCurrentSessionAttack = nullptr;
    }
}

void PlayerProgressData::AddToAchievementFeats(int index, int amount) {
    if (index >= 0 && index < 12) Raise(m_achievementFeats[index], amount);
}

int PlayerProgressData::GetAchievementFeatAmount(int index) {
    return index >= 0 && index < 12 ? m_achievementFeats[index] : 0;
}

// ---- PlayerCollectiveData ------------------------------------------------

PlayerCollectiveData::PlayerCollectiveData() {
    for (LevelData& l : m_completedLevelData) l = LevelData{0, 0};
    // Reset does not touch the set records, so they get their start values here.
    for (UnlockableSet& s : m_unlockableSets) s = UnlockableSet{0, 0, {0, 0, 0}};
    Reset();
}

void PlayerCollectiveData::Reset() {
    m_numCollectedArtefacts = m_numCollectedUnlockables = m_numCollectedUnlockableSets = 0;
    for (ArtefactData& a : m_artefacts) a = ArtefactData{0, UT_None};
    for (int& u : m_unlockables) u = UT_None;
    for (LevelData& l : m_completedLevelData) l = LevelData{0, 0};
}

// Adds the unlockable to the list, then updates the set it belongs to. The list is not searched
// first, so a repeated id takes another slot. An unlockable without a usable set stays in the list
// and the method ends there.
void PlayerCollectiveData::CollectUnlockable(UnlockableID id) {
    if (m_numCollectedUnlockables >= kSaveMaxUnlockables - 1) return;
    m_unlockables[m_numCollectedUnlockables++] = id;
    if (m_numCollectedUnlockableSets >= kSaveMaxSetCompletions) return;
    PlayerManager* pm = PlayerManager::Get();
    const Unlockable* u = pm ? pm->GetUnlockable(id) : nullptr;
    if (!u || u->eSetId < 0 || u->eSetId >= kSaveUnlockableSets || u->iSetIndex < 1 || u->iSetIndex > 3) return;
    const UnlockableSetData* setData = pm->GetUnlockableSetData(u->eSetId);
    if (!setData) return;
    UnlockableSet& set = m_unlockableSets[u->eSetId];
    // iSetIndex counts from 1, so piece 3 is stored at iCollected[2].
    set.iCollected[u->iSetIndex - 1] = 1;
    const int inSet = setData->iNumInSet < 3 ? setData->iNumInSet : 3;
    // Counted afresh from the flags, so collecting piece 2 twice still gives 1.
    set.iNumCollected = 0;
    for (int i = 0; i < inSet; i++) set.iNumCollected += set.iCollected[i];
    if (set.iNumCollected == inSet) {
        set.iSetComplete = 1;
        m_numCollectedUnlockableSets++;
    }
}

bool PlayerCollectiveData::HasArtefact(unsigned int id) {
    for (int i = 0; i < m_numCollectedArtefacts && i < kSaveMaxArtefacts; i++)
        if (m_artefacts[i].eArtefactID == id) return true;
    return false;
}

unsigned int PlayerCollectiveData::GetArtefactsCollectedThisLevel() {
    LevelInfo* level = PlayerLevels_Current();
    if (!level) return 0;
    unsigned int n = 0;
    for (int i = 0; i < level->numArtefacts && i < LEVELINFO_MAX_ARTEFACTS; i++)
        if (HasArtefact((unsigned)level->pArtefacts[i])) n++;
    return n;
}

// Asks for each id instead of using the list's count, so a repeated id counts once and ids outside
// 1 to 50 are left out.
unsigned int PlayerCollectiveData::GetArtefactsCollectedTotal() {
    unsigned int n = 0;
    for (unsigned int id = 1; id <= 50; id++)
        if (HasArtefact(id)) n++;
    return n;
}

// Returns the first level whose flag is not set: with levels 0, 1 and 3 set it gives level 2. The
// last level is returned both when it is next and when every flag is set; SaveState checks its
// flag to tell the two apart.
LevelInfo* PlayerCollectiveData::GetLatestLevel() {
    for (int i = 0; i < kSaveLevelCount - 1; i++)
        if (!m_completedLevelData[i].unlocked) return PlayerLevels_Get(i);
    return PlayerLevels_Get(kSaveLevelCount - 1);
}
