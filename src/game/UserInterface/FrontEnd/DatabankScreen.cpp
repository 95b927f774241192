/*
 * Runs the databank as three nested views: the category buttons, the character sub-categories and
 * the list of unlocked entries with picture and description. bSelectSubCategory and bDisplayItem
 * record the current view; OnUp, OnDown, OnSelect and OnCancel choose their target from them.
 * Selecting a category turns the button position into a filter, UpdateDatabankText fills the
 * buttons and databankSelection from it, and UpdateDescText shows the entry behind the selected
 * button. Heap marks taken before the list opens are released when it closes, after the pictures
 * are freed.
 */
#include "game/UserInterface/FrontEnd/DatabankScreen.h"

#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Reflection/MenuDataReflect.h"
#include "game/UserInterface/FrontEnd/CreditsLayer.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/UIScroller.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "ui/UIWidgets.h"

UI_DEFINE_DESCRIPTOR(DatabankScreen, &TransitionScreen::descriptor);

namespace {

// The group filters of the entry lists: categories 1 to 3 (vehicles,
// starships, weapons), then the four character sub-categories.
struct CategoryFilter {
    // Compared with an entry's pGroup, ignoring case.
    const char* group;
    const char* subGroup;
};
// The order is fixed by OnSelect, which computes an index into this table from a button position,
// so reordering either side changes what a button lists.
const CategoryFilter categoryList[] = {
    {"VEHICLES", ""},       {"STARSHIPS", ""},     {"WEAPONS", ""},        {"CHARACTERS", "VEXANS"},
    {"CHARACTERS", "VARDAN"}, {"CHARACTERS", "MEKKANS"}, {"CHARACTERS", "VILLIANS"},
};
const int kCategoryFilters = (int)(sizeof categoryList / sizeof categoryList[0]);

// Positions within the CategoryButtons group. Positions 1 to 3 between them are the plain
// categories, filters 0 to 2.
enum { kCharactersButton = 0, kCreditsButton = 4, kTrailerButton = 5 };

// Null counts as an empty string, so two missing names compare equal.
bool Same(const char* a, const char* b) { return Str_CompareIgnoreCase(a ? a : "", b ? b : "") == 0; }

// A null target is ignored, which lets the handlers message widgets that the layout may not
// contain.
void Send(UIObject* o, int message, int arg = 0) {
    if (o) o->SendScriptMessage(message, arg);
}

void ShowChild(UIScreen* screen, const char* name, bool show) {
    Send(screen->FindChild(name), show ? UIMSG_Show : UIMSG_Hide);
}

// The text key (or text) of the selected button's first text, or null.
UIText* SelectedButtonText(UIButtonGroup* group) {
    if (!group || group->selection < 0) return nullptr;
    UIContainer* button = ui_cast<UIContainer*>(group->GetChild(group->selection));
    return button ? ui_cast<UIText*>(button->GetChild(0)) : nullptr;
}

// A string id takes precedence over literal text; the shown text is copied only when the source
// has no id.
void CopyText(UIText* to, UIText* from) {
    if (!to || !from) return;
    if (from->stringId)
        to->SetStringIndex(from->stringId);
    else
        to->SetText(from->GetShownText());
}

// Makes the front end's string table current for the scope.
struct FrontEndStrings {
    // Restored by the destructor on each return path. Scopes nest: UpdateDescText opens one inside
    // OnSelect's, and its end puts back the table OnSelect had set.
    UIStringTable* previous;
    FrontEndStrings() : previous(UIStringTable_SetCurrent(FrontEnd_GetStringTable())) {}
    ~FrontEndStrings() { UIStringTable_SetCurrent(previous); }
};

}  // namespace

// Leaves every widget pointer null until Resolve looks them up. A missing catalogue is only
// reported, since the other methods treat a null pItemsReflect as zero entries.
void DatabankScreen::Init() {
    TransitionScreen::Init();
    pItemsReflect = PlayerManager_LoadNew<DatabankItemsReflect>("Databank.ini", "DatabankItemsReflect");
    if (!pItemsReflect) OSReport("Databank: \"Databank.ini\" is missing: the databank lists no entries\n");
    transitionStyle = 1;
    bUnlockAllItems = bSelectSubCategory = bDisplayItem = false;
    pSubtitle = nullptr;
    pCategories = pCategoriesSecond = nullptr;
    pImages = nullptr;
    pItems = nullptr;
    pItemDescription = nullptr;
    pCurrentImage = nullptr;
    mem1Mark = mem2Mark = 0;
    for (int& s : databankSelection) s = 0;
    listedCount = 0;
    currentCategory = currentSubCategory = nullptr;
    // No button has index -1, so the first real selection counts as a change in Update.
    prevSelection = -1;
}

void DatabankScreen::Deinit() {
    PlayerManager_DestroyRecord(pItemsReflect);
    // IsUnlocked and SelectedEntry test this pointer, so it must not outlive the destroyed record.
    pItemsReflect = nullptr;
    UIScreen::Deinit();
}

void DatabankScreen::Resolve() {
    UIScreen::Resolve();
    pSubtitle = ui_cast<UIText*>(FindChild("CategoryText"));
    pCategories = ui_cast<UIButtonGroup*>(FindChild("CategoryButtons"));
    pCategoriesSecond = ui_cast<UIButtonGroup*>(FindChild("CategoryButtons2"));
    pImages = ui_cast<UIContainer*>(FindChild("DatabankImages"));
    pItems = ui_cast<UIScroller*>(FindChild("DatabankItems"));
    pItemDescription = ui_cast<UIText*>(FindChild("Databank_DescText"));
}

// The base class handles the message first; a reset then returns the widgets to the top category
// view. The two view flags are not touched here, and OnCancel sends the reset only once both are
// false.
int DatabankScreen::Message(UIMessage* msg) {
    const int result = TransitionScreen::Message(msg);
    if (msg && msg->message == UIMSG_Reset) {
        Send(pSubtitle, UIMSG_Hide);
        if (pItems) {
            pItems->bSelected = false;
            Send(pItems, UIMSG_Hide);
        }
        Send(pItemDescription, UIMSG_Hide);
        Send(pCurrentImage, UIMSG_Hide);
        if (pCategoriesSecond) {
            pCategoriesSecond->SetSelection(0);
            Send(pCategoriesSecond, UIMSG_Hide);
        }
        Send(pCategories, UIMSG_Show);
    }
    return result;
}

int DatabankScreen::OnEnter() {
    transitionTime = 0.125f;
    bUnlockAllItems = false;
    // Must come before the loop below, which reads the bEnabled flags this call sets and selects
    // the first enabled button.
    EnableDatabankCategories();
    if (pCategories)
        for (int i = 0; i < pCategories->GetChildCount(); i++)
            if (UIObject* b = pCategories->GetChild(i); b && b->bEnabled) {
                pCategories->SetSelection(i);
                break;
            }
    return TransitionScreen::OnEnter();
}

// An entry with unlock id 0 is open to everyone; another id needs that artefact in the save data,
// or bUnlockAllItems. Without save data such an entry stays locked, and an index outside the
// catalogue is reported as locked.
bool DatabankScreen::IsUnlocked(int entry) const {
    if (!pItemsReflect || entry < 0 || entry >= pItemsReflect->iItemsCount) return false;
    const int id = pItemsReflect->pItems[entry].iUnlockId;
    if (id == 0 || bUnlockAllItems) return true;
    SaveGameData* save = PlayerInfo::GetSaveGameData();
    return save && save->playerCollectiveData.HasArtefact((unsigned int)id);
}

// Disables every button, then enables those with at least one unlocked entry behind them. Buttons
// are found by the entry's group strings, so the child names in the layout must match the groups
// in the catalogue. For example, an unlocked CHARACTERS entry in VARDAN enables one button in each
// group.
void DatabankScreen::EnableDatabankCategories() {
    for (UIButtonGroup* group : {pCategories, pCategoriesSecond})
        if (group)
            for (int i = 0; i < group->GetChildCount(); i++) Send(group->GetChild(i), UIMSG_Disable);
    const int count = pItemsReflect ? pItemsReflect->iItemsCount : 0;
    for (int i = 0; i < count; i++) {
        if (!IsUnlocked(i)) continue;
        const DatabankItemReflect& item = pItemsReflect->pItems[i];
        if (item.pGroup2 && pCategoriesSecond) Send(pCategoriesSecond->FindChild(item.pGroup2), UIMSG_Enable);
        if (item.pGroup && pCategories) Send(pCategories->FindChild(item.pGroup), UIMSG_Enable);
    }
    // The credits have no catalogue entry that could enable their button.
    if (pCategories) Send(pCategories->GetChild(kCreditsButton), UIMSG_Enable);
}

int DatabankScreen::OnUp() {
    // bDisplayItem is tested first because both flags are set while a character list is open.
    UIObject* to = bDisplayItem ? (UIObject*)pItems : bSelectSubCategory ? pCategoriesSecond : pCategories;
    Send(to, UIMSG_SelectPrevious);
    UpdateDescText();
    return 0;
}

int DatabankScreen::OnDown() {
    UIObject* to = bDisplayItem ? (UIObject*)pItems : bSelectSubCategory ? pCategoriesSecond : pCategories;
    Send(to, UIMSG_SelectNext);
    UpdateDescText();
    return 0;
}

// Handles the trailer and credits buttons first, then opens the sub-categories or an entry list.
// The category group keeps its selection while a deeper view is open, since OnUp and OnDown then
// steer another widget, so c still names the category that was entered.
int DatabankScreen::OnSelect() {
    const int c = pCategories ? pCategories->selection : -1;
    if (c == kTrailerButton) {
        if (UISystem* sys = UI_GetSystem(this)) sys->PushScreen("DVDTrailer");
        return 0;
    }
    if (c == kCreditsButton) {
        Send(pCategories, UIMSG_Activate);
        if (CreditsLayer* credits = CreditsLayer::Get()) credits->Activate(false);
        return 0;
    }
    FrontEndStrings strings;
    if (c == kCharactersButton && !bSelectSubCategory) {
        bSelectSubCategory = true;
        Send(pCategories, UIMSG_Hide);
        Send(pCategoriesSecond, UIMSG_Show);
        CopyText(pSubtitle, SelectedButtonText(pCategories));
        Send(pSubtitle, UIMSG_Show);
        Send(pCategories, UIMSG_Activate);
        return 0;
    }
    // Confirm does nothing inside an entry list.
    if (bDisplayItem || c < 0) return 0;
    int filter;
    if (bSelectSubCategory) {
        // Character filters start at index 3: sub-category button 0 gives CHARACTERS/VEXANS,
        // button 3 gives index 6, the last one.
        filter = (pCategoriesSecond ? pCategoriesSecond->selection : -1) + 3;
        CopyText(pSubtitle, SelectedButtonText(pCategoriesSecond));
    } else {
        // Button 0 opens the sub-categories above, so button 1 maps to filter 0 (VEHICLES) and
        // button 3 to filter 2 (WEAPONS).
        filter = c - 1;
        CopyText(pSubtitle, SelectedButtonText(pCategories));
    }
    // A selection outside the filter table lists nothing.
    if (filter < 0 || filter >= kCategoryFilters) return 0;
    bDisplayItem = true;
    if (QVHeap* heap = QVHeap::Current()) {
        // Taken before UpdateDescText loads the first picture, so that OnCancel can release
        // everything allocated while the list was open.
        mem1Mark = heap->Mark();
        if (heap->pPartnerHeap) mem2Mark = heap->pPartnerHeap->Mark();
    }
    Send(pSubtitle, UIMSG_Show);
    currentCategory = categoryList[filter].group;
    currentSubCategory = categoryList[filter].subGroup;
    Send(pCategories, UIMSG_Activate);
    ShowChild(this, "Confirm", false);
    ShowChild(this, "MainPanel", false);
    ShowChild(this, "Info", true);
    Send(pCategories, UIMSG_Hide);
    Send(pCategoriesSecond, UIMSG_Hide);
    Send(pItems, UIMSG_Show);
    Send(pItemDescription, UIMSG_Show);
    // Must precede UpdateDescText, which finds the entry through databankSelection and
    // listedCount.
    UpdateDatabankText();
    UpdateDescText();
    OSReport("Databank: %d entries in %s%s%s\n", listedCount, currentCategory, *currentSubCategory ? "/" : "",
             currentSubCategory);
    return 0;
}

// Fills the buttons from the top with the unlocked entries of the current category, in catalogue
// order. Buttons past the last entry stay disabled.
void DatabankScreen::UpdateDatabankText() {
    listedCount = 0;
    if (!pItems) return;
    const int buttons = pItems->GetChildCount();
    for (int i = 0; i < buttons; i++) Send(pItems->GetChild(i), UIMSG_Disable);
    // No more entries than buttons, nor than the selection table holds.
    const int room = buttons < DATABANK_MAX_ENTRIES ? buttons : DATABANK_MAX_ENTRIES;
    const int count = pItemsReflect ? pItemsReflect->iItemsCount : 0;
    for (int i = 0; i < count && listedCount < room; i++) {
        const DatabankItemReflect& item = pItemsReflect->pItems[i];
        if (!Same(item.pGroup, currentCategory)) continue;
        // The second group is compared only when the filter names one.
        if (currentSubCategory && *currentSubCategory && !Same(item.pGroup2, currentSubCategory)) continue;
        if (!IsUnlocked(i)) continue;
        UIContainer* button = ui_cast<UIContainer*>(pItems->GetChild(listedCount));
        if (button) {
            Send(button, UIMSG_Enable);
            if (UIText* text = ui_cast<UIText*>(button->GetChild(0))) text->SetStringIndex(item.pName);
        }
        // Maps the button position to the catalogue index. If entries 2, 5 and 9 match, the table
        // starts 2, 5, 9, listedCount is 3 and selection 1 means entry 5. It advances even when
        // the child is not a container, so positions and slots stay aligned.
        databankSelection[listedCount++] = i;
    }
    pItems->ScrollButtons();
}

int DatabankScreen::SelectedEntry() const {
    if (!pItems || !pItemsReflect) return -1;
    const int s = pItems->selection;
    // Slots from listedCount on may still hold indices of an earlier, longer list, hence the check
    // against the count and not just the array size.
    if (s < 0 || s >= listedCount || s >= DATABANK_MAX_ENTRIES) return -1;
    const int entry = databankSelection[s];
    return entry >= 0 && entry < pItemsReflect->iItemsCount ? entry : -1;
}

void DatabankScreen::UpdateDescText() {
    // Only an entry list has an entry to describe.
    const int entry = bDisplayItem ? SelectedEntry() : -1;
    if (entry < 0) return;
    FrontEndStrings strings;
    const DatabankItemReflect& item = pItemsReflect->pItems[entry];
    // The old picture is hidden before the lookup replaces the pointer; afterwards nothing here
    // would refer to it.
    Send(pCurrentImage, UIMSG_Hide);
    pCurrentImage = pImages && item.pName ? ui_cast<UIImage*>(pImages->FindChild(item.pName)) : nullptr;
    if (pCurrentImage) {
        Send(pCurrentImage, UIMSG_Show);
        // Picture widgets are named after the entry, while the texture comes from pImageName.
        // Resources are reloaded only when the texture differs, so returning to an entry in the
        // same visit does not load it again.
        if (!Same(pCurrentImage->pTextureName, item.pImageName)) {
            pCurrentImage->FreeResources();
            pCurrentImage->SetTextureName(item.pImageName);
            pCurrentImage->LoadResources();
        }
    }
    if (pItemDescription && item.pDesc) pItemDescription->SetStringIndex(item.pDesc);
}

// Frees the pictures of all entries viewed, not just the current one. The texture name is replaced
// too, because UpdateDescText decides by that name whether to load.
void DatabankScreen::UnloadAllImages() {
    if (!pImages) return;
    FrontEndStrings strings;
    for (int i = 0; i < pImages->GetChildCount(); i++)
        if (UIImage* image = ui_cast<UIImage*>(pImages->GetChild(i))) {
            image->FreeResources();
            image->SetTextureName("");
        }
}

// Goes back one view per call: from the entry list to the view it was opened from, from the
// sub-categories to the categories, and from there out of the screen.
int DatabankScreen::OnCancel() {
    FrontEndStrings strings;
    if (bSelectSubCategory || bDisplayItem) Send(pCategories, UIMSG_Deactive);
    if (bDisplayItem) {
        bDisplayItem = false;
        ShowChild(this, "Confirm", true);
        ShowChild(this, "MainPanel", true);
        ShowChild(this, "Info", false);
        Send(pItems, UIMSG_Reset);
        Send(pItems, UIMSG_Hide);
        Send(pItemDescription, UIMSG_Hide);
        Send(pCurrentImage, UIMSG_Hide);
        pCurrentImage = nullptr;
        // Must run before the heap is released below, while the memory of the pictures is still
        // valid.
        UnloadAllImages();
        if (QVHeap* heap = QVHeap::Current()) {
            // The marks belong to the heap that was current in OnSelect, so the same heap must be
            // current here.
            heap->Release(mem1Mark);
            if (heap->pPartnerHeap) heap->pPartnerHeap->Release(mem2Mark);
        }
        // bSelectSubCategory was left set while the list was open, so it tells which view to
        // return to. The subtitle changes back from the sub-category's name to the category's.
        if (bSelectSubCategory) {
            CopyText(pSubtitle, SelectedButtonText(pCategories));
            Send(pCategoriesSecond, UIMSG_Show);
        } else {
            Send(pSubtitle, UIMSG_Hide);
            Send(pCategories, UIMSG_Show);
        }
        return 0;
    }
    if (bSelectSubCategory) {
        bSelectSubCategory = false;
        Send(pCategoriesSecond, UIMSG_Reset);
        Send(pCategoriesSecond, UIMSG_Hide);
        Send(pCategories, UIMSG_Show);
        Send(pSubtitle, UIMSG_Hide);
        return 0;
    }
    SendScriptMessage(UIMSG_Reset, 0);
    return UIScreen::OnCancel();
}

// Catches selection changes that did not come through OnUp or OnDown. prevSelection follows the
// scroller even while it is hidden, so opening a list with an unchanged selection triggers nothing
// here; OnSelect refreshes the description itself.
void DatabankScreen::Update() {
    TransitionScreen::Update();
    if (!pItems) return;
    if (pItems->bVisible && pItems->selection != prevSelection) UpdateDescText();
    prevSelection = pItems->selection;
}
