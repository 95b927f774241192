#pragma once
// The pause menu's status screen: for both players side by side, the current
// mission (times, points, kills, challenges and artefacts, for the level and
// in total), the sixteen feats as bars and the 53 statistics of the save
// data. The visible page container chooses what is shown; the screen file's
// events switch them. The feats and statistics scroll six rows at a time.
#include "ui/UIScreen.h"

class UIContainer;
class UIImage;
class UIText;

class StatusScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    UIContainer* pMissionStats = nullptr;
    UIContainer* pFeats = nullptr;
    UIContainer* pOverallStats = nullptr;
    UIImage* pUpArrow = nullptr;
    UIImage* pDownArrow = nullptr;
    UIText* pHeadingText = nullptr;
    int iTopStat = 0;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Resolve() override;
    int OnEnter() override;
    int OnUp() override;
    int OnDown() override;
    // Sets a feat row's bar in a player's column: its maximum, then its value.
    void SetFeatFloat(int player, int row, float value, float maximum);
    // The last top row: 10 on the feats page, 47 on the statistics page.
    int LastTopRow() const;

private:
    void Scroll(int step);
    void UpdateMission();
    void UpdateFeats();
    void UpdateStatistics();
};
