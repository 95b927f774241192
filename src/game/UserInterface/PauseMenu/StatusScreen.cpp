/*
 * Fills a three-page status view for two player slots by rewriting the visible page's widgets on
 * each Update. Init clears the widget pointers, Resolve looks them up by name, and OnEnter opens
 * on the mission page. Update then picks the page from the containers' bVisible flags, so no
 * separate field records which page is current. Up and down go through Scroll, which moves
 * iTopStat, the index of the first row shown; the feats and statistics pages both read it.
 */
#include "game/UserInterface/PauseMenu/StatusScreen.h"

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerLevels.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/AVButtonText.h"
#include "qv/core/QVString.h"
#include "ui/UIWidgets.h"

UI_DEFINE_DESCRIPTOR(StatusScreen, &TransitionScreen::descriptor);

namespace {

void Show(UIObject* o, bool show) {
    if (o) o->SendScriptMessage(show ? UIMSG_Show : UIMSG_Hide, 0);
}

// Gives null when the container is missing, which SetKey and SetText accept, so callers can chain
// lookups without checking each step.
UIText* TextOf(UIContainer* c, int child) { return c ? ui_cast<UIText*>(c->GetChild(child)) : nullptr; }

UIContainer* Column(UIContainer* page, int i) { return page ? ui_cast<UIContainer*>(page->GetChild(i)) : nullptr; }

// Takes a string-table key; SetText below takes text that is ready to show.
void SetKey(UIText* t, const char* key) {
    if (t) t->SetStringIndex(UIStringTable_Add(key));
}

void SetText(UIText* t, const char* text) {
    if (t) t->SetText(text);
}

// Whole seconds as "h:mm:ss" from one hour on, else "mm:ss".
const char* LevelTime(float seconds) {
    // Fractions are dropped and negative times count as 0. 125.9 seconds becomes 125 and gives
    // "02:05"; 3725 gives 1, 62 % 60 = 2 and 5, so "1:02:05".
    const int s = seconds > 0.0f ? (int)seconds : 0;
    if (s >= 3600) return Str_Printf("%i:%02i:%02i", s / 3600, s / 60 % 60, s % 60);
    return Str_Printf("%02d:%02d", s / 60, s % 60);
}

}  // namespace

void StatusScreen::Init() {
    TransitionScreen::Init();
    pMissionStats = pFeats = pOverallStats = nullptr;
    pUpArrow = pDownArrow = nullptr;
    pHeadingText = nullptr;
    iTopStat = 0;
    transitionStyle = 1;
}

void StatusScreen::Deinit() { UIScreen::Deinit(); }

void StatusScreen::Resolve() {
    UIScreen::Resolve();
    pMissionStats = ui_cast<UIContainer*>(FindChild("MissionStats"));
    pFeats = ui_cast<UIContainer*>(FindChild("Feats"));
    pOverallStats = ui_cast<UIContainer*>(FindChild("OverallStats"));
    pUpArrow = ui_cast<UIImage*>(FindChild("UpArrow"));
    pDownArrow = ui_cast<UIImage*>(FindChild("DownArrow"));
    pHeadingText = ui_cast<UIText*>(FindChild("HeadingText"));
}

int StatusScreen::OnEnter() {
    TransitionScreen::OnEnter();
    Show(pMissionStats, true);
    Show(pFeats, false);
    Show(pOverallStats, false);
    // The mission page does not scroll, so both arrows start hidden; Scroll shows them again on
    // the list pages.
    Show(pUpArrow, false);
    Show(pDownArrow, false);
    return 0;
}

// Six rows show at once, so the last top row is the row count minus six: 16 - 6 = 10 for feats, 53
// - 6 = 47 for statistics.
int StatusScreen::LastTopRow() const { return pFeats && pFeats->bVisible ? 10 : 47; }

// Only the sign of step counts: a call moves the list by one row at most and stops at 0 and at
// LastTopRow. Each arrow shows only while there are more rows in its direction.
void StatusScreen::Scroll(int step) {
    if (pMissionStats && pMissionStats->bVisible) return;
    const int last = LastTopRow();
    if (step < 0 && iTopStat > 0) iTopStat--;
    if (step > 0 && iTopStat < last) iTopStat++;
    Show(pUpArrow, iTopStat != 0);
    Show(pDownArrow, iTopStat != last);
}

int StatusScreen::OnUp() {
    UIScreen::OnUp();
    Scroll(-1);
    return 0;
}

int StatusScreen::OnDown() {
    UIScreen::OnDown();
    Scroll(1);
    return 0;
}

void StatusScreen::SetFeatFloat(int player, int row, float value, float maximum) {
    UIContainer* column = Column(pFeats, player);
    // Bars start at child 1 of a player's column, so row 0 is child 1 and row 5 is child 6.
    FeatProgBar* bar = column ? ui_cast<FeatProgBar*>(column->GetChild(row + 1)) : nullptr;
    if (!bar) return;
    bar->SetMaxValue(maximum);
    bar->SetValue(value);
}

void StatusScreen::Update() {
    TransitionScreen::Update();
    // Statistics is the fallback, so it is also refreshed when none of the pages is visible.
    if (pMissionStats && pMissionStats->bVisible)
        UpdateMission();
    else if (pFeats && pFeats->bVisible)
        UpdateFeats();
    else
        UpdateStatistics();
}

void StatusScreen::UpdateMission() {
    SetKey(pHeadingText, "TT_CURRENTSTATUS");
    const char* level = LoadLevel_GetLevel();
    // The code below reads level[0] and formats the name, so null has to become an empty string
    // first.
    if (!level) level = "";
    UIContainer* names = Column(pMissionStats, 2);
    // The first letter of the level name picks the planet. Any other letter, and an empty name,
    // ends at TEXT_MENU_TESSALY.
    const char* planet = level[0] == 'Q' ? "TEXT_MENU_CASTEMAR"
                         : level[0] == 'N' ? "TEXT_MENU_KESTRA"
                         : level[0] == 'P' ? "TEXT_MENU_PERIDON"
                                           : "TEXT_MENU_TESSALY";
    SetKey(TextOf(names, 0), planet);
    SetKey(TextOf(names, 1), Str_Printf("MISSION_%s", level));
    WorldInfo* world = WorldInfo::Get();
    LevelInfo* info = world ? world->GetLevel(level) : nullptr;
    const int id = PlayerLevels_IDFromName(level);
    SaveGameData* save = PlayerInfo::GetSaveGameData();
    PlayerCollectiveData& shared = save->playerCollectiveData;
    PlayerManager* pm = PlayerManager::Get();
    for (int slot = 0; slot < 2; slot++) {
        PlayerInfo* p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
        UIContainer* col = Column(pMissionStats, slot);
        // A slot without a player keeps whatever its column showed before.
        if (!p || !col) continue;
        PlayerProgressData* progress = p->GetPlayerProgressData();
        // In these rows the total comes first and the current level's figure second. Statistic 54
        // is out of reach of the statistics page, whose indices end at 47 + 5 = 52.
        SetText(TextOf(col, 2), Str_Printf("%s   %s", progress->GetStatistic(54), LevelTime(p->m_gameData.fTimeInLevel)));
        SetText(TextOf(col, 3), Str_Printf("%d   %d", progress->m_totalForcePoints, p->m_gameData.forcePointsThisLevel));
        SetText(TextOf(col, 4), Str_Printf("%d   %d", progress->m_totalKills, p->m_gameData.killsInLevel));
        // Levels past the save data's records have no per-level count.
        const int gold = id >= 0 && id < kSaveLevelCount ? progress->m_playerLevelData[id].goldMekkanKills : 0;
        SetText(TextOf(col, 5), Str_Printf("%d   %d", progress->GetTotalGoldMekkanKills(), gold));
        SetText(TextOf(col, 6), Str_Printf("%d/33   %d/%d", progress->GetChallengesCompletedTotal(),
                                           progress->GetChallengesCompletedThisLevel(), info ? info->numChallenges : 0));
        // Artefacts come from the record both players share, so the two columns show the same
        // counts.
        SetText(TextOf(col, 7), Str_Printf("%d/50   %d/%d", shared.GetArtefactsCollectedTotal(),
                                           shared.GetArtefactsCollectedThisLevel(), info ? info->numArtefacts : 0));
    }
}

void StatusScreen::UpdateFeats() {
    SetKey(pHeadingText, "TT_FEATS");
    PlayerManager* pm = PlayerManager::Get();
    for (int r = 0; r < 6; r++) {
        SetKey(TextOf(Column(pFeats, 2), r), Str_Printf("FT%02d", iTopStat + r + 1));
        const int f = iTopStat + r;
        for (int slot = 0; slot < 2; slot++) {
            PlayerInfo* p = pm ? pm->GetPlayerBySlot(slot) : nullptr;
            if (!p) continue;
            // Feats 0 to 7 are achievements 38 to 45; feats 8 to 15 are multi-kill counters 0 to
            // 7, with a full bar at 10. With iTopStat at 5, row 4 is feat 9: label FT10, counter
            // m_multiKillFeats[1].
            if (f < 8) {
                GameUserAchievement* a = GameUserAchievement_GetByID((GameUserAchievementID)(f + 38));
                const int target = a ? a->iAmountNeeded : 0;
                const int amount = p->m_gameUser ? p->m_gameUser->GetCurrentAchievementAmount((GameUserAchievementID)(f + 38)) : 0;
                // The amount is capped at the target, so 130 of 100 draws as 100 of 100. Without a
                // target the bar is set to 0 of 1, which keeps its maximum above zero.
                if (target > 0)
                    SetFeatFloat(slot, r, (float)(amount < target ? amount : target), (float)target);
                else
                    SetFeatFloat(slot, r, 0.0f, 1.0f);
            } else if (f < 16) {
                SetFeatFloat(slot, r, (float)p->GetPlayerProgressData()->m_multiKillFeats[f - 8], 10.0f);
            }
        }
    }
}

void StatusScreen::UpdateStatistics() {
    SetKey(pHeadingText, "TT_STATS");
    SaveGameData* save = PlayerInfo::GetSaveGameData();
    // Player columns hold their values from child 1 on, the label column its labels from child 0.
    // Labels count from one: with iTopStat at 47 the last row reads statistic 52 and is labelled
    // ST53.
    for (int r = 0; r < 6; r++) {
        for (int slot = 0; slot < 2; slot++)
            SetText(TextOf(Column(pOverallStats, slot), r + 1), save->playerProgressData[slot].GetStatistic(iTopStat + r));
        SetKey(TextOf(Column(pOverallStats, 2), r), Str_Printf("ST%02d", iTopStat + r + 1));
    }
}
