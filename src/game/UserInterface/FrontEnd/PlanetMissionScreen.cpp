/*
 * Lets the player pick a planet and then one of its missions, on one screen with two button
 * groups. bMissionMode says which group is live, and CurrentGroup turns it into the group that
 * movement, selection and the description text work on. Choosing a planet renames and relabels the
 * fixed mission buttons from the world's level list; choosing a mission hands its button's name to
 * the loader and pushes the character screen. Going back runs through the Reset message, which
 * restores the planet view. Children missing from the UI file are tolerated throughout.
 */
#include "game/UserInterface/FrontEnd/PlanetMissionScreen.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/UIScroller.h"
#include "qv/core/QVString.h"

UI_DEFINE_DESCRIPTOR(PlanetMissionScreen, &UIScreen::descriptor);

namespace {
// The first mission of planets 1 to 3: a planet shows once it is unlocked.
const char* const kPlanetFirstMission[4] = {nullptr, "NV1_01", "PD2_01", "TS3_01"};

UIText* FirstText(UIObject* button) {
    UIContainer* c = ui_cast<UIContainer*>(button);
    return c ? ui_cast<UIText*>(c->GetChild(0)) : nullptr;
}

// Takes null so that callers can pass on the result of a lookup without testing it.
void Send(UIObject* o, int message, int argument = 0) {
    if (o) o->SendScriptMessage(message, argument);
}
}  // namespace

void PlanetMissionScreen::Init() {
    UIContainer::Init();
    bMissionMode = false;
    pImages = nullptr;
    pPlanets = nullptr;
    pMissions = nullptr;
    pInfoText = pHeadingText = nullptr;
    pTextDesc[0] = 0;
    iOldPlanet = iOldMission = 0;
}

void PlanetMissionScreen::Resolve() {
    UIScreen::Resolve();
    pImages = ui_cast<UIContainer*>(FindChild("PlanetImages"));
    pPlanets = ui_cast<UIButtonGroup*>(FindChild("PlanetButtons"));
    pMissions = ui_cast<UIScroller*>(FindChild("MissionButtons"));
    pInfoText = ui_cast<UIText*>(FindChild("MissionText"));
    pHeadingText = ui_cast<UIText*>(FindChild("HeadingText"));
}

UIButtonGroup* PlanetMissionScreen::CurrentGroup() const {
    return bMissionMode ? static_cast<UIButtonGroup*>(pMissions) : pPlanets;
}

// The base class handles the message first, then a reset puts back the planet view with the first
// picture. The mode must be cleared before SetInfoText, which would otherwise describe the
// selected mission.
int PlanetMissionScreen::Message(UIMessage* msg) {
    const int r = UIScreen::Message(msg);
    if (msg->message != UIMSG_Reset) return r;
    for (int i = 0; i < 4; i++) Send(pImages ? pImages->GetChild(i) : nullptr, UIMSG_Hide);
    Send(pImages ? pImages->GetChild(0) : nullptr, UIMSG_Show);
    bMissionMode = false;
    if (pMissions) pMissions->SetSelection(0);
    Send(pMissions, UIMSG_Hide);
    Send(pPlanets, UIMSG_Show);
    SetInfoText();
    return r;
}

int PlanetMissionScreen::OnEnter() {
    const int r = UIScreen::OnEnter();
    // Planet 0 has no first mission in the table and is left out, so it stays as the UI file and
    // the base class have it. The others are both disabled and hidden while locked, so they can't
    // be chosen unseen.
    for (int i = 3; i >= 1; i--) {
        UIObject* planet = pPlanets ? pPlanets->GetChild(i) : nullptr;
        const bool open = FrontEnd_IsLevelUnlocked(kPlanetFirstMission[i]);
        Send(planet, open ? UIMSG_Enable : UIMSG_Disable);
        Send(planet, open ? UIMSG_Show : UIMSG_Hide);
    }
    return r;
}

int PlanetMissionScreen::OnUp() {
    UIScreen::OnUp();
    Send(CurrentGroup(), UIMSG_SelectPrevious);
    ChangeSelection();
    return 0;
}

int PlanetMissionScreen::OnDown() {
    UIScreen::OnDown();
    Send(CurrentGroup(), UIMSG_SelectNext);
    ChangeSelection();
    return 0;
}

int PlanetMissionScreen::OnRight() { return 0; }

int PlanetMissionScreen::OnSelect() {
    UIScreen::OnSelect();
    UIButtonGroup* group = CurrentGroup();
    if (!group) return 0;
    // Without a selection there is nothing to go on with.
    UIObject* chosen = group->GetChild(group->selection);
    if (!chosen) return 0;
    group->SendScriptMessage(UIMSG_Activate, 0);
    const char* name = chosen->GetName();
    if (bMissionMode) {
        LoadLevel_SetLevel(name);
        if (UISystem* sys = UI_GetSystem(this)) sys->PushScreen("CharacterScreen");
        return 0;
    }
    // The ids set below are to be looked up in the front end's table, so it is made current for
    // this stretch. There must be no return before the previous table is put back at the end.
    UIStringTable* previous = UIStringTable_SetCurrent(FrontEnd_GetStringTable());
    bMissionMode = true;
    if (pHeadingText) pHeadingText->SetStringIndex("TEXT_MENU_MISSION_SELECT");
    WorldInfo* world = WorldInfo::Get();
    int next = 0;
    const int buttons = pMissions ? pMissions->GetChildCount() : 0;
    // Matching levels fill the buttons from the top in list order: a planet name starting with
    // "NV" takes "NV1_01" and passes over "PD2_01". When the buttons run out, further levels are
    // dropped. Without world data no button is filled.
    for (int i = 0; world && name && next < buttons && i < world->levelInfoCount; i++) {
        LevelInfo& level = world->pLevelInfo[i];
        // The planet button's name starts with the two letters of its levels' codes.
        if (!level.pName || strlen(name) < 2 || strncasecmp(level.pName, name, 2) != 0) continue;
        UIObject* button = pMissions->GetChild(next++);
        // The button takes the level's code as its name, which the mission branch above later
        // passes to the loader.
        button->SetName(level.pName);
        Send(button, FrontEnd_IsLevelUnlocked(level.pName) ? UIMSG_Enable : UIMSG_Disable);
        // Gives "MISSION_NV1_01" for the level "NV1_01"; SetInfoText adds "_DESC" to the selected
        // text's id to find the description.
        snprintf(level.pMissionName, sizeof level.pMissionName, "MISSION_%s", level.pName);
        if (UIText* text = FirstText(button)) text->SetStringIndex(level.pMissionName);
    }
    // Buttons left over may still carry a level from the planet opened before, so they are
    // disabled.
    for (; next < buttons; next++) Send(pMissions->GetChild(next), UIMSG_Disable);
    if (pMissions) pMissions->ScrollButtons();
    Send(pMissions, UIMSG_Show);
    Send(pPlanets, UIMSG_Hide);
    SetInfoText();
    UIStringTable_SetCurrent(previous);
    return 0;
}

// Only the planet view lets the base class handle the cancel; from the missions it is one step
// back. Deactive undoes the Activate that OnSelect sent to the planet group.
int PlanetMissionScreen::OnCancel() {
    if (!bMissionMode) return UIScreen::OnCancel();
    SendScriptMessage(UIMSG_Reset, 0);
    Send(pPlanets, UIMSG_Deactive);
    if (pHeadingText) pHeadingText->SetStringIndex("TEXT_MENU_PLANET_SELECT");
    return 0;
}

void PlanetMissionScreen::Update() {
    UIScreen::Update();
    const int planet = pPlanets ? pPlanets->selection : 0;
    const int mission = pMissions ? pMissions->selection : 0;
    // Catches a selection that changed by another way than OnUp and OnDown, which call
    // ChangeSelection themselves.
    if (planet != iOldPlanet || mission != iOldMission) ChangeSelection();
}

void PlanetMissionScreen::ChangeSelection() {
    if (!bMissionMode) {
        const int planet = pPlanets ? pPlanets->selection : 0;
        // Hiding comes first: when old and new planet are the same, the picture ends up shown.
        Send(pImages ? pImages->GetChild(iOldPlanet) : nullptr, UIMSG_Hide);
        Send(pImages ? pImages->GetChild(planet) : nullptr, UIMSG_Show);
        iOldPlanet = planet;
    } else {
        iOldMission = pMissions ? pMissions->selection : 0;
    }
    SetInfoText();
}

void PlanetMissionScreen::SetInfoText() {
    UIStringTable* previous = UIStringTable_SetCurrent(FrontEnd_GetStringTable());
    UIButtonGroup* group = CurrentGroup();
    UIText* text = group ? FirstText(group->GetChild(group->selection)) : nullptr;
    // A text without an id leaves the earlier description standing.
    if (text && text->stringId) {
        // An id too long for the field is cut: the description then shows its key.
        snprintf(pTextDesc, sizeof pTextDesc, "%s_DESC", text->stringId);
        if (pInfoText) pInfoText->SetStringIndex(pTextDesc);
    }
    UIStringTable_SetCurrent(previous);
}
