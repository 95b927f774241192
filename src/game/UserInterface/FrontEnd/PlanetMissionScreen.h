#pragma once
// The front end's planet and mission choice for replaying the game: a column
// of planet buttons with a picture each, then a scrolling list of the chosen
// planet's missions from the level list; a mission goes on to the character
// select screen with that mission as the level to load. What the save data
// has not unlocked is shown disabled.
#include "ui/UIWidgets.h"

class UIScroller;

class PlanetMissionScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    bool bMissionMode = false;
    char pTextDesc[32] = {};  // "<id>_DESC" of the selected button's text, cut to fit
    int iOldPlanet = 0, iOldMission = 0;
    UIContainer* pImages = nullptr;
    UIButtonGroup* pPlanets = nullptr;
    UIScroller* pMissions = nullptr;
    UIText* pInfoText = nullptr;
    UIText* pHeadingText = nullptr;

    void Init() override;
    void Update() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    int OnEnter() override;
    int OnUp() override;
    int OnDown() override;
    int OnRight() override;
    int OnSelect() override;
    int OnCancel() override;
    void ChangeSelection();
    void SetInfoText();

private:
    UIButtonGroup* CurrentGroup() const;
};
