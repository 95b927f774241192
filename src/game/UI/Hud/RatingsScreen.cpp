/*
 * Ends a level and runs the results screen that follows. EndLevelAndDisplayRatingsScreen pauses
 * the game, awards medals, mutes sound and enables the screen. RatingsScreen::Update then waits
 * out a lock-out, takes the confirm press, starts a save if auto-save is on and sets
 * bContinuePressed. UpdateInGameUIScreens acts on that flag in a later call, once saving has
 * finished, and loads the next level or returns to the replay screen. The screen object lives from
 * InitInGameUIScreens to DeinitInGameUIScreens, and playerMedals carries the awards to Draw.
 */
#include "game/UI/Hud/RatingsScreen.h"

#include <cstdio>

#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/Music.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerLevels.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/VibrationManager.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRect.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/text/Translation.h"

RatingsScreen* pRatingsScreen = nullptr;
GameMedal playerMedals[2] = {GM_Bronze, GM_Bronze};
bool bContinuePressed = false;

namespace {

constexpr float kLockOutSeconds = 4.0f;
constexpr float kSpinPerSecond = 1.0471973f;  // a sixth of a turn
// Two full turns, so subtracting it leaves the drawn angle unchanged.
constexpr float kSpinWrap = 12.566371f;
constexpr unsigned int kWhite = 0x80808080u;

LevelInfo* CurrentLevel() { return PlayerLevels_Current(); }

PlayerInfo* Player(int slot) {
    PlayerManager* players = PlayerManager::Get();
    return players ? players->GetPlayerBySlot(slot) : nullptr;
}

// True also means that the player is non-null, which EndLevelAndDisplayRatingsScreen relies on
// when it uses Player(slot) untested.
bool IsHumanSlot(int slot) {
    PlayerInfo* p = Player(slot);
    return p && !p->IsAIControlled();
}

void SetMasterVolumes(float dialogue, float sfx) {
    TZSound_SetMasterDialogueVolume(dialogue);
    TZSound_SetMasterSFXVolume(sfx);
}

// Skips a null font or text, so a translation that isn't found draws nothing.
void Text(QVFont* font, const char* text, float x, float y, float scale) {
    if (font && text) font->DrawString2dWrapped(text, x, y, 640.0f, 512.0f, scale, FONTJUSTIFY_CENTRE, kWhite);
}

}  // namespace

// ---- medals -----------------------------------------------------------------------------------

void AwardMedals(int slot) {
    LevelInfo* level = CurrentLevel();
    PlayerInfo* player = Player(slot);
    if (!level || slot < 0 || slot > 1) return;
    GameMedal medal = GM_Bronze;
    // Thresholds and values compare as unsigned numbers.
    const unsigned int silver = (unsigned)level->iMedalSilver;
    const unsigned int gold = (unsigned)level->iMedalGold;
    const unsigned int platinum = (unsigned)level->iMedalPlatinum;
    // For time, less is better and the limits are inclusive. With silver 300, gold 240 and
    // platinum 180, a time of 240.9 is cut to 240 and earns gold, while 301 earns bronze.
    if (level->bMedalsForTime) {
        const float t = player ? player->m_gameData.fTimeInLevel : 0.0f;
        // Negative times become 0 first, because converting a negative float such as -5 to
        // unsigned is undefined.
        const unsigned int value = (unsigned)(t > 0.0f ? t : 0.0f);
        if (value > silver)
            medal = GM_Bronze;
        else if (value <= platinum)
            medal = GM_Platinum;
        else if (value <= gold)
            medal = GM_Gold;
        else
            medal = GM_Silver;
    } else {
        // For points, more is better: with silver 1000, gold 2000 and platinum 3000, 2000 earns
        // gold and 999 bronze.
        const unsigned int value = player ? (unsigned)player->m_gameData.forcePointsThisLevel : 0u;
        if (value < silver)
            medal = GM_Bronze;
        else if (value >= platinum)
            medal = GM_Platinum;
        else if (value >= gold)
            medal = GM_Gold;
        else
            medal = GM_Silver;
    }
    // Draw reads the medal from here; saved progress is updated for human players alone.
    playerMedals[slot] = medal;
    if (player && !player->IsAIControlled())
        if (PlayerProgressData* progress = player->GetPlayerProgressData())
            progress->SetLevelMedal(PlayerLevels_IDFromName(level->pName), medal);
}

// Maps the first letter of the level name, in upper case, to a translation key and not to display
// text. Null and unlisted letters give NONE.
const char* GetPlanetName(const char* levelName) {
    if (!levelName) return "NONE";
    switch (levelName[0]) {
    case 'Q': return "DB_CASTEMAR";
    case 'N': return "DB_KESTRA9";
    case 'P': return "DB_PERIDON";
    case 'T': return "DB_TESSALY";
    default: return "NONE";
    }
}

// Leaves the hours out when they are zero: after the label, 125 gives 02:05 and 3725 gives
// 1:02:05.
void RatingsScreen_FormatTime(char* out, int size, const char* label, unsigned int seconds) {
    const unsigned int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        snprintf(out, size, "%s %u:%02u:%02u", label, h, m, s);
    else
        snprintf(out, size, "%s %02u:%02u", label, m, s);
}

// ---- the in-game UI screens --------------------------------------------------------------------

void EndLevelAndDisplayRatingsScreen() {
    bGamePaused = true;
    gb.bLevelEnded = true;
    displayRatingsScreen = true;
    bContinuePressed = false;
    if (VibrationManager* vibration = VibrationManager::Get()) vibration->VibrationStop();
    LevelInfo* level = CurrentLevel();
    WorldInfo* world = WorldInfo::Get();
    const int id = level ? PlayerLevels_IDFromName(level->pName) : -1;
    // The range test keeps the -1 of a missing level, or an id past the save table, from being
    // used as an array index. Replays unlock nothing.
    if (world && !world->bReplayMode && id >= 0 && id < kSaveLevelCount)
        if (PlayerCollectiveData* collective = PlayerInfo::GetPlayerCollectiveData())
            collective->m_completedLevelData[id].unlocked = 1;
    for (int slot = 0; slot < 2; slot++) {
        if (!IsHumanSlot(slot)) continue;
        AwardMedals(slot);
        if (PlayerProgressData* progress = Player(slot)->GetPlayerProgressData()) progress->SetLevelTime(id);
    }
    Music_AddToStack(level && level->bVexanLevel ? "mxGEN_VictVexan01_nl" : "mxGEN_VictVardan01_nl", true);
    // Silences dialogue and effects while the results are up; UpdateInGameUIScreens brings back
    // the volumes from the settings on the way out.
    SetMasterVolumes(0.0f, 0.0f);
    if (pRatingsScreen) {
        pRatingsScreen->m_bEnabled = true;
        // Restarted for each level end, so a button still pressed from play can't dismiss the
        // screen at once.
        pRatingsScreen->m_fControlLockOut = kLockOutSeconds;
    }
    OSReport("Ratings: level %s ended; medal %d\n", level && level->pName ? level->pName : "?", (int)playerMedals[0]);
}

void InitInGameUIScreens() {
    pRatingsScreen = new RatingsScreen;
    pRatingsScreen->Init();
}

void DeinitInGameUIScreens() {
    if (!pRatingsScreen) return;
    pRatingsScreen->Deinit();
    delete pRatingsScreen;
    pRatingsScreen = nullptr;
}

// Checks for leaving before it updates the screen, so a confirm taken in this call is acted on in
// the next one at the earliest. That gives a save started by the confirm time to show up in the
// Autosave and PauseMenu tests.
void UpdateInGameUIScreens(bool confirm) {
    if (!pRatingsScreen) return;
    if (!pRatingsScreen->m_bEnabled && !Autosave_IsActive() && !PauseMenu_IsSaving() && bContinuePressed) {
        bContinuePressed = false;
        LevelInfo* level = CurrentLevel();
        WorldInfo* world = WorldInfo::Get();
        const bool replay = world && world->bReplayMode;
        // A normal run without a next level loads nothing here and just gets its volumes back.
        if (level && level->pNextLevelName && level->pNextLevelName[0] && !replay) {
            LoadLevel_SetLevel(level->pNextLevelName);
            LoadLevel_Activate(true, false);
        } else if (replay) {
            FrontEnd_Goto(FES_ReplayScreen);
            world->bReplayMode = false;
        }
        if (PlayerSettings* settings = PlayerInfo::GetPlayerSettings())
            SetMasterVolumes(settings->fDialogVolume, settings->fSFXVolume);
    }
    pRatingsScreen->Update(confirm);
}

void DrawInGameUIScreens() {
    if (pRatingsScreen) pRatingsScreen->Draw();
}

// ---- the screen ----------------------------------------------------------------------------------

void RatingsScreen::Init() {
    m_pBackgroundMaterial = QVMaterial_Create("EoM_BG");
    const char* medals[GM_MaxMedals] = {"EoM_Medals_Bronze", "EoM_Medals_Silver", "EoM_Medals_Gold",
                                        "EoM_Medals_Platinum"};
    for (int i = 0; i < GM_MaxMedals; i++) m_pMedalArray[i] = QVMaterial_Create(medals[i]);
    m_pMedalSpinner = QVMaterial_Create("EoM_MedalSpinner");
    m_pHeaderFont = QVFont::Create("UIFont");
    m_pUIFont = QVFont::Create("UIFont");
    m_fSpin = 0.0f;
    m_bEnabled = false;
    m_fControlLockOut = kLockOutSeconds;
}

void RatingsScreen::Deinit() {
    for (QVFont** f : {&m_pHeaderFont, &m_pUIFont})
        if (*f) {
            (*f)->Destroy();
            *f = nullptr;
        }
    QVMaterial_Destroy(&m_pBackgroundMaterial);
    for (QVMaterial*& m : m_pMedalArray) QVMaterial_Destroy(&m);
    QVMaterial_Destroy(&m_pMedalSpinner);
    gb.bLevelEnded = false;
}

void RatingsScreen::Update(bool confirm) {
    // Presses made during the lock-out or a running autosave are dropped, not remembered.
    if (confirm && m_bEnabled && !Autosave_IsActive() && m_fControlLockOut <= 0.0f) {
        bContinuePressed = true;
        m_bEnabled = false;
        displayRatingsScreen = false;
        m_fControlLockOut = 0.0f;
        PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
        // When the autosave can't start, the player gets the save screen instead. Either way
        // UpdateInGameUIScreens holds back the next level while saving goes on.
        if (settings && settings->bAutoSave) {
            if (Autosave_CanSave())
                Autosave_Activate(false);
            else
                PauseMenu_ShowSaveGameScreen();
        }
        return;
    }
    if (m_bEnabled && m_fControlLockOut > 0.0f && !PauseMenu_IsSaving()) {
        m_fControlLockOut -= gUpdateTimeDelta;
        if (m_fControlLockOut < 0.0f) m_fControlLockOut = 0.0f;
    }
}

// The quad is built around the origin, so the roll turns it about its own centre and the
// translation then moves it to position. A null material draws nothing.
void DrawImageCentered(QVMaterial* material, QVVector3 position, float width, float height, float angle) {
    Matrix m = Matrix::identity;
    m.SetRotationRoll(angle);
    m.SetTranslation(position.x, position.y, position.z, 1.0f);
    if (!material) return;
    QVMaterial_SetMaterial(material);
    QVPrimitive(12, 1);
    QVSetMatrix(m);
    QVBegin(4);
    const float hw = width * 0.5f, hh = height * 0.5f;
    // Each row is u, v, x, y, with the left pair before the right. An 80 by 80 image has its
    // corners at plus and minus 40 before rotation.
    const float corners[4][4] = {{0, 1, -hw, hh}, {0, 0, -hw, -hh}, {1, 1, hw, hh}, {1, 0, hw, -hh}};
    for (const auto& c : corners) {
        QVSetColorF(1.0f, 1.0f, 1.0f, 1.0f);
        QVSetTexCoord1F(c[0], c[1]);
        QVSetPositionF(c[2], c[3], 0.0f);
    }
    QVEnd();
    QVEndPrimitive();
}

void RatingsScreen::Draw() {
    if (!m_bEnabled) return;
    QVView_Push();
    QVRect wide{-108.0f, 0.0f, 856.0f, 512.0f};
    QVView_SetOrtho(&wide);
    if (m_pMedalSpinner) {
        DrawImageCentered(m_pMedalSpinner, QVVector3(130.0f, 193.0f, 0.0f), 80.0f, 80.0f, m_fSpin);
        DrawImageCentered(m_pMedalSpinner, QVVector3(510.0f, 193.0f, 0.0f), 80.0f, 80.0f, m_fSpin);
        // A value outside the medal range gives null, which DrawImageCentered skips, instead of a
        // read past m_pMedalArray.
        auto medal = [this](int slot) {
            const int m = playerMedals[slot];
            return m >= 0 && m < GM_MaxMedals ? m_pMedalArray[m] : nullptr;
        };
        DrawImageCentered(medal(0), QVVector3(130.0f, 193.0f, 0.0f), 64.0f, 64.0f, 0.0f);
        DrawImageCentered(medal(1), QVVector3(510.0f, 193.0f, 0.0f), 64.0f, 64.0f, 0.0f);
        // The angle advances while drawing, so the spinner rests when the screen is off. A full
        // turn takes six seconds.
        m_fSpin += kSpinPerSecond * gUpdateTimeDelta;
        if (m_fSpin > kSpinWrap) m_fSpin -= kSpinWrap;
    }
    if (m_pBackgroundMaterial)
        DrawImageCentered(m_pBackgroundMaterial, QVVector3(320.0f, 256.0f, 0.0f), 1024.0f, 512.0f, 0.0f);
    LevelInfo* level = CurrentLevel();
    const char* name = level && level->pName ? level->pName : "";
    Text(m_pHeaderFont, Translation_GetString(GetPlanetName(name)), 320.0f, 167.0f, 0.6f);
    char key[96];
    snprintf(key, sizeof key, "MISSION_%s", name);
    Text(m_pHeaderFont, Translation_GetString(key), 320.0f, 186.0f, 0.5f);
    if (m_pUIFont) {
        PlayerInfo* p1 = Player(0);
        PlayerInfo* p2 = Player(1);
        char line[160];
        // The time shown is that of slot 0; the points below are given for both slots.
        const float t = p1 ? p1->m_gameData.fTimeInLevel : 0.0f;
        RatingsScreen_FormatTime(line, sizeof line, Translation_GetString("TIME"), (unsigned)(t > 0.0f ? t : 0.0f));
        Text(m_pUIFont, line, 320.0f, 233.0f, 0.5f);
        Text(m_pUIFont, Translation_GetString("PLAYER_1"), 243.0f, 265.0f, 0.5f);
        Text(m_pUIFont, Translation_GetString("PLAYER_2"), 397.0f, 265.0f, 0.5f);
        snprintf(line, sizeof line, "%d", p1 ? p1->m_gameData.forcePointsThisLevel : 0);
        Text(m_pUIFont, line, 243.0f, 300.0f, 0.5f);
        Text(m_pUIFont, Translation_GetString("POINTS"), 320.0f, 300.0f, 0.5f);
        snprintf(line, sizeof line, "%d", p2 ? p2->m_gameData.forcePointsThisLevel : 0);
        Text(m_pUIFont, line, 397.0f, 300.0f, 0.5f);
        // The translation places the two counts; any other conversion in it prints as text.
        PlayerCollectiveData* collective = PlayerInfo::GetPlayerCollectiveData();
        const StrArg counts[] = {StrArg(collective ? (int)collective->GetArtefactsCollectedThisLevel() : 0),
                                 StrArg(level ? level->numArtefacts : 0)};
        Str_FormatText(line, sizeof line, Translation_GetString("ARTIFACTS_COLLECTED"), counts, 2);
        Text(m_pUIFont, line, 320.0f, 333.0f, 0.5f);
        // Uses the same lock-out test as Update, so the hint stays away while presses are still
        // being ignored.
        if (m_fControlLockOut <= 0.0f)
            Text(m_pUIFont, Translation_GetString("CREDITS_CONTINUE_TEXT"), 320.0f, 460.0f, 0.75f);
    }
    QVView_Pop();
}
