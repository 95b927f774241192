/*
 * Builds a level menu at run time and starts the level picked from it. Resolve reads the level
 * list and makes one category button, and one list of rows beside it, for each distinct category;
 * both carry the category's name, which is how a button finds its list again. Update then works in
 * two modes told apart by pCurrentLevelGroup: null means the category column takes the input,
 * otherwise the open list does. A second, simpler screen takes its buttons from the UI file
 * instead. Both end in LevelSelect_StartLevel, which receives the name of the chosen button, so a
 * button's name must be its level's code.
 */
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"

#include <cstdio>

#include "game/GameInfo/LevelSwitch.h"
#include "game/GameInfo/WorldInfo.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "ui/UIControls.h"

namespace {
enum { kInputZ = 15, kInputB = 11, kInputA = 12 };
const float kRowStep = 24.0f;  // a row's 20 units and 4 between rows
const float kRowHeight = 24.0f;  // a row's label, centred on the row's y

// The top and bottom of the screen's "Panel" child in the screen's space;
// false when the UI file gives the screen none.
bool PanelSpan(UIContainer* screen, float* top, float* bottom) {
    UIObject* panel = screen->FindChild("Panel");
    if (!panel) return false;
    const Attributes& a = panel->attributes;
    float y = a.position.y;
    // Position is read as the anchor the vertical alignment names, so it is turned into the top
    // edge first: with y 200 and height 100 the span is 150 to 250 when middle-aligned, 100 to 200
    // when bottom-aligned and 200 to 300 otherwise.
    if ((a.alignment & UIALIGN_VMask) == UIALIGN_Middle) y -= 0.5f * a.height;
    if ((a.alignment & UIALIGN_VMask) == UIALIGN_Bottom) y -= a.height;
    *top = y;
    *bottom = y + a.height;
    return true;
}

bool Pressed(int input) {
    TZInput* in = UIInput(-1);
    return in && !in->bNull && QVInput_Pressed(input, in->device);
}
}  // namespace

// The label becomes the button's child 0, which Resolve relies on when it swaps the text for a
// string table entry. Without a group the button is returned unattached, and if the label can't be
// made the button comes back without one.
UIButton* AddTextButton(UIButtonGroup* group, const char* text, const char* name, float x, float y) {
    UIButton* button = ui_cast<UIButton*>(UIButton::descriptor.CreateInstance());
    if (!button) return nullptr;
    button->SetName(name);
    button->attributes.mask |= UIATTR_Colour | UIATTR_Position;
    button->attributes.position = QVVector3(x, y, 0.0f);
    if (UIText* label = ui_cast<UIText*>(UIText::descriptor.CreateInstance())) {
        label->SetFontName("Font_Arial");
        label->SetText(text);
        label->attributes.mask = UIATTR_Position | UIATTR_Scale | UIATTR_Size | UIATTR_Alignment;
        label->attributes.scale = 1.0f;
        label->attributes.width = 200.0f;
        label->attributes.height = 24.0f;
        label->attributes.alignment = UIALIGN_Middle;
        button->Add(label);
    }
    if (group) group->AddBefore(nullptr, button);  // at the end: rows keep the file's order
    return button;
}

void LevelSelect_StartLevel(const char* name) {
    // Emptying the first character clears the whole name, so no return level from an earlier
    // switch is left when the new one is activated.
    gLevelSwitch.returnLevelName[0] = 0;
    LoadLevel_SetLevel(name);
    LoadLevel_Activate(true, false);
    OSReport("FrontEnd: level \"%s\" chosen\n", name ? name : "");
}

// ---- the category menu --------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(LevelSelectScreen, &UIScreen::descriptor);

void LevelSelectScreen::Init() {
    UIContainer::Init();
    pButtons = nullptr;
    pCurrentLevelGroup = nullptr;
}

void LevelSelectScreen::Deinit() {
    UIScreen::Deinit();
    levelsIni.Deinit();
}

// Looks only at the screen's direct children, so it finds the list and not the category button of
// the same name, which sits one level down in pButtons. Case is ignored, so "Test" and "test"
// share one list. A null name gives null.
UIButtonGroup* LevelSelectScreen::GetCategoryGroup(const char* name) const {
    for (UIObject* c = pChildList; c && name; c = c->pNext)
        if (Str_CompareIgnoreCase(c->GetName(), name) == 0) return ui_cast<UIButtonGroup*>(c);
    return nullptr;
}

void LevelSelectScreen::Resolve() {
    UIScreen::Resolve();
    levelsIni.Init(kLevelsIniName, 0, nullptr);
    pButtons = ui_cast<UIButtonGroup*>(UIButtonGroup::descriptor.CreateInstance());
    if (!pButtons) return;
    pButtons->attributes.mask |= UIATTR_Colour | UIATTR_Position;
    pButtons->attributes.position = QVVector3(50.0f, 50.0f, 0.0f);
    Add(pButtons);
    float x = 50.0f, y = 50.0f;
    // Only "level" lines with both a code and a category make a row; others are passed over.
    // Categories appear in the order in which the file first mentions them.
    for (QVIniLine* l = levelsIni.GetFirstLine(); l; l = levelsIni.GetNextLine(l)) {
        if (!l->IsField("level")) continue;
        const char* category = nullptr;
        // The first sub-line that yields a category string ends the search, so later ones have no
        // effect.
        for (QVIniLine* s = levelsIni.GetSubLine(l); s && !category; s = levelsIni.GetNextLine(s))
            if (s->IsField("category")) category = s->GetString(0);
        const char* code = l->GetString(0);
        if (!category || !code) continue;
        UIButtonGroup* group = GetCategoryGroup(category);
        if (!group) {
            AddTextButton(pButtons, category, category, x, y);
            group = ui_cast<UIButtonGroup*>(UIButtonGroup::descriptor.CreateInstance());
            if (!group) continue;
            group->SetName(category);
            group->attributes.mask |= UIATTR_Position;
            // The list starts 180 units right of its button and at the same height, the value
            // FitLevelList goes back to when atRest is set.
            group->attributes.position = QVVector3(x + 180.0f, y, 0.0f);
            AddBefore(nullptr, group);
            y += kRowStep;
            // A column holds 13 categories: the 13th stands at 50 + 12 * 24 = 338, and the step
            // after it gives 362, which passes 360 and moves the 14th to the top of a column 250
            // units to the right.
            if (y >= 360.0f) {
                x += 250.0f;
                y = 50.0f;
            }
        }
        // The row is named by its code, which starts the level, and shows the level's name from the
        // string table ("MISSION_" and the code), as the save files' list does.
        UIButton* row =
            AddTextButton(group, code, code, 50.0f, 50.0f + attributes.position.y + kRowStep * group->GetChildCount());
        char key[48];
        // "MISSION_" and the terminator take 9 of the 48 bytes, so a code of up to 39 characters
        // fits whole; snprintf cuts a longer one.
        snprintf(key, sizeof key, "MISSION_%s", code);
        if (UIText* label = row ? ui_cast<UIText*>(row->GetChild(0)) : nullptr) label->SetStringIndex(UIStringTable_Add(key));
    }
}

// A list longer than the panel shows only the rows wholly inside it, and
// moves (the least it can) so that its selected row stands inside; back on
// its first row after a reset, it hangs beside its category again.
void LevelSelectScreen::FitLevelList(UIButtonGroup* list, bool atRest) {
    float top, bottom;
    if (!list || !PanelSpan(this, &top, &bottom)) return;
    // A reference, so each change below moves the list itself, and the visibility pass at the end
    // already works with the final position.
    float& listY = list->attributes.position.y;
    if (atRest && pButtons)
        if (UIObject* category = pButtons->FindChild(list->GetName())) listY = category->attributes.position.y;
    if (UIObject* selected = list->GetChild(list->selection)) {
        // Row positions are relative to the list, so the list's own y is added to compare them
        // with the panel. With a panel from 100 to 400 a row's centre must lie between 112 and
        // 388: a selected row at 412 moves the list up by 24, one at 100 moves it down by 12.
        const float y = listY + selected->attributes.position.y;
        const float highest = top + 0.5f * kRowHeight, lowest = bottom - 0.5f * kRowHeight;
        if (y > lowest)
            listY -= y - lowest;
        else if (y < highest)
            listY += highest - y;
    }
    // Runs over the whole list each time, since a move can bring rows in at one end and push them
    // out at the other.
    for (UIObject* row = list->pChildList; row; row = row->pNext) {
        const float y = listY + row->attributes.position.y;
        row->bVisible = y - 0.5f * kRowHeight >= top && y + 0.5f * kRowHeight <= bottom;
    }
}

int LevelSelectScreen::OnEnter() {
    pCurrentLevelGroup = nullptr;
    for (UIObject* c = pChildList; c; c = c->pNext) {
        // pButtons is a button group among the same children, so it must be left out here or the
        // category column would be hidden with the lists.
        if (c == pButtons || !ui_cast<UIButtonGroup*>(c)) continue;
        c->SendScriptMessage(UIMSG_Hide, 0);
        // The reset comes before the fit, which reads the list's selection to decide where the
        // list has to stand.
        c->SendScriptMessage(UIMSG_Reset, 0);
        FitLevelList(ui_cast<UIButtonGroup*>(c), true);
    }
    if (pButtons) {
        // Opening a list disables the category column, and starting a level leaves it so; each
        // entry therefore enables it again.
        pButtons->SendScriptMessage(UIMSG_Enable, 0);
        pButtons->SendScriptMessage(UIMSG_Reset, 0);
    }
    return UIScreen::OnEnter();
}

int LevelSelectScreen::OnExit() {
    UIScreen::OnExit();
    pCurrentLevelGroup = nullptr;
    return 0;
}

void LevelSelectScreen::ChangeLevel() {
    if (!pCurrentLevelGroup) return;
    UIObject* selected = pCurrentLevelGroup->GetChild(pCurrentLevelGroup->selection);
    if (selected) LevelSelect_StartLevel(selected->GetName());
}

// While a list is open this handles its input and returns, so one press can't act on both menus:
// the B that closes a list doesn't also pop the screen in the same call. From a list, A or Z
// starts the level and B or left goes back; from the categories, A or right opens and B leaves.
void LevelSelectScreen::Update() {
    UIScreen::Update();
    if (pCurrentLevelGroup) {
        if (UIControls_DirectionPressed(FC_Down, -1)) pCurrentLevelGroup->SendScriptMessage(UIMSG_SelectNext, 0);
        if (UIControls_DirectionPressed(FC_Up, -1)) pCurrentLevelGroup->SendScriptMessage(UIMSG_SelectPrevious, 0);
        // Runs after both direction tests, so the row just selected is brought inside the panel in
        // the same update.
        FitLevelList(pCurrentLevelGroup, false);  // also after a pointer's choice
        if (Pressed(kInputA) || Pressed(kInputZ)) {
            ChangeLevel();
        } else if (Pressed(kInputB) || UIControls_DirectionPressed(FC_Left, -1)) {
            if (pButtons) {
                pButtons->attributes.colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
                pButtons->SendScriptMessage(UIMSG_Enable, 0);
            }
            pCurrentLevelGroup->SendScriptMessage(UIMSG_Hide, 0);
            pCurrentLevelGroup = nullptr;
        }
        return;
    }
    // Without the category column there is nothing to select, but B must still lead out of the
    // screen.
    if (!pButtons) {
        if (Pressed(kInputB)) GetRoot()->SendScriptMessage(UIMSG_PopScreen, 0);
        return;
    }
    if (UIControls_DirectionPressed(FC_Down, -1)) pButtons->SendScriptMessage(UIMSG_SelectNext, 0);
    if (UIControls_DirectionPressed(FC_Up, -1)) pButtons->SendScriptMessage(UIMSG_SelectPrevious, 0);
    if (Pressed(kInputA) || UIControls_DirectionPressed(FC_Right, -1)) {
        UIObject* category = pButtons->GetChild(pButtons->selection);
        // A category button always has its list; a missing one opens nothing.
        UIButtonGroup* group = category ? GetCategoryGroup(category->GetName()) : nullptr;
        if (!group) return;
        pButtons->attributes.colour = QVVector4(0.333f, 0.333f, 1.0f, 1.0f);
        // From the next update on, this pointer sends the input to the list; the blue tint marks
        // the column as the inactive side until B or left sets it back to white.
        pCurrentLevelGroup = group;
        group->SendScriptMessage(UIMSG_Show, 0);
        FitLevelList(group, false);
        pButtons->SendScriptMessage(UIMSG_Disable, 0);
    } else if (Pressed(kInputB)) {
        GetRoot()->SendScriptMessage(UIMSG_PopScreen, 0);
    }
}

// ---- the plain list ------------------------------------------------------------------------

UI_DEFINE_DESCRIPTOR(LevelSelectScreen2, &UIScreen::descriptor);
UI_DEFINE_DESCRIPTOR(PlayerSelectScreen, &UIScreen::descriptor);

void LevelSelectScreen2::Init() {
    UIContainer::Init();
    pButtons = nullptr;
}

void LevelSelectScreen2::Resolve() {
    UIScreen::Resolve();
    pButtons = ui_cast<UIButtonGroup*>(FindChild("buttons"));
}

int LevelSelectScreen2::OnEnter() { return UIScreen::OnEnter(); }

void LevelSelectScreen2::Update() {
    UIScreen::Update();
    if (!Pressed(kInputA)) return;
    // Without the list or its selection there is nothing to start.
    UIObject* selected = pButtons ? pButtons->GetChild(pButtons->selection) : nullptr;
    if (!selected) return;
    // Every button but "OptionsButton" is taken for a level: its name goes to the loader as it
    // stands.
    if (Str_CompareIgnoreCase(selected->GetName(), "OptionsButton") != 0)
        LevelSelect_StartLevel(selected->GetName());
    else if (UISystem* sys = UI_GetSystem(this))
        sys->PushScreen("OptionsScreen");
}
