/*
 * Runs a shop in which the player who controls the pause menu spends force points on costumes,
 * combat items, mekkans, dance items and cheats. Init loads one item record per category and
 * Deinit destroys them. eShopCategory holds the state: SC_NONE means the category list is open,
 * any other value means that category's items are. OnSelect opens a category or acts on an item,
 * and OnCancel steps back. FillList redraws the item buttons from the record, the purchases and
 * the points left, while UpdateDescText keeps description, price and picture in step with the
 * selection. bShouldSave puts off the autosave until OnExit.
 */
#include "game/UserInterface/PauseMenu/VardanArchiveScreen.h"

#include "game/GameInfo/CheatBits.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Reflection/ShopItemsReflect.h"
#include "game/UserInterface/MemoryCard/Autosave.h"
#include "game/UserInterface/PZButton.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

UI_DEFINE_DESCRIPTOR(VardanArchiveScreen, &TransitionScreen::descriptor);

namespace {

void Send(UIObject* o, int message) {
    if (o) o->SendScriptMessage(message, 0);
}

// Prefers the string id, because callers build further keys from the result; the shown text stands
// in when there is no id.
const char* TextKey(UIText* t) { return t ? (t->stringId ? t->stringId : t->GetShownText()) : nullptr; }

// The first text of the selected button of a group, or null.
UIText* SelectedButtonText(UIButtonGroup* group) {
    // A negative selection means that no button is selected.
    if (!group || group->selection < 0) return nullptr;
    UIContainer* button = ui_cast<UIContainer*>(group->GetChild(group->selection));
    return button ? ui_cast<UIText*>(button->GetChild(0)) : nullptr;
}

}  // namespace

// Looks the player up again on each call from PauseController, so purchases go to whoever drives
// the menu. Null when there is no manager or no player in that slot; callers check for it.
PlayerInfo* VardanArchiveScreen::Player() {
    PlayerManager* pm = PlayerManager::Get();
    return pm ? pm->GetPlayerBySlot(PauseController) : nullptr;
}

// Reads the points that can still be spent, not the running total on the status screen. Without a
// player it is 0.
int VardanArchiveScreen::Points() {
    PlayerInfo* p = Player();
    return p ? p->GetPlayerProgressData()->m_currentForcePoints : 0;
}

// Turns a cheat's index into its bit in the mask: index 5 gives 0x20. Shifting a 32-bit value by a
// negative count or by 32 and more is undefined, so such an index gives 0, which matches no bit.
unsigned int VardanArchiveScreen::CheatBit(int cheatIndex) {
    return cheatIndex >= 0 && cheatIndex < 32 ? 1u << cheatIndex : 0u;
}

void VardanArchiveScreen::Init() {
    TransitionScreen::Init();
    transitionStyle = 1;
    // The screen owns these five records until Deinit. Cheats have their own record type; the
    // other four share one, which lets pCurrentReflection point at any of them.
    pCheatsReflect = PlayerManager_LoadNew<CheatItemsReflect>("Cheats.ini", "CheatItemsReflect");
    pCostumesReflect = PlayerManager_LoadNew<ShopItemsReflect>("Costumes.ini", "ShopItemsReflect");
    pCombatReflect = PlayerManager_LoadNew<ShopItemsReflect>("Combat_Shop.ini", "ShopItemsReflect");
    pMekkanReflect = PlayerManager_LoadNew<ShopItemsReflect>("Mekkans_Shop.ini", "ShopItemsReflect");
    pDanceReflect = PlayerManager_LoadNew<ShopItemsReflect>("Dance_Shop.ini", "ShopItemsReflect");
    pSubtitle = nullptr;
    pCategories = nullptr;
    pBackgroundImages = pImages = nullptr;
    pShopItems = nullptr;
    pItemDescription = pPointsText = pPriceText = nullptr;
    pCurrentImage = nullptr;
    pCurrentReflection = nullptr;
    eShopCategory = SC_NONE;
    prevSelection = -1;
    bShouldSave = false;
}

void VardanArchiveScreen::Deinit() {
    // The casts give the list a single element type, so one loop can destroy both kinds of record.
    for (EntityReflect* r : {(EntityReflect*)pCheatsReflect, (EntityReflect*)pCostumesReflect,
                             (EntityReflect*)pCombatReflect, (EntityReflect*)pMekkanReflect,
                             (EntityReflect*)pDanceReflect})
        PlayerManager_DestroyRecord(r);
    pCheatsReflect = nullptr;
    pCostumesReflect = pCombatReflect = pMekkanReflect = pDanceReflect = nullptr;
    // This pointer only borrows one of the records destroyed above, so it is cleared and not
    // destroyed itself.
    pCurrentReflection = nullptr;
    UIScreen::Deinit();
}

void VardanArchiveScreen::Resolve() {
    UIScreen::Resolve();
    pSubtitle = ui_cast<UIText*>(FindChild("CategoryText"));
    pCategories = ui_cast<UIButtonGroup*>(FindChild("Buttons"));
    pBackgroundImages = ui_cast<UIContainer*>(FindChild("ShopBackgrounds"));
    pImages = ui_cast<UIContainer*>(FindChild("CostumeIcons"));
    pShopItems = ui_cast<UIScroller*>(FindChild("ShopButtons"));
    pItemDescription = ui_cast<UIText*>(FindChild("Shop_DescText"));
    pPointsText = ui_cast<UIText*>(FindChild("PointsText"));
    pPriceText = ui_cast<UIText*>(FindChild("PriceText"));
}

int VardanArchiveScreen::OnEnter() {
    TransitionScreen::OnEnter();
    SetActiveController(PauseController);
    UIControls_SetDevice((QVInputDevices)PauseController);
    // For the second controller the reticle cursor moves over from controller 0 to controller 1.
    if (PauseController == 1) {
        gReticleCursor.Disable(0);
        gReticleCursor.Enable(1);
    }
    Send(pSubtitle, UIMSG_Hide);
    Send(pCategories, UIMSG_Reset);
    Send(pCategories, UIMSG_Show);
    Send(pShopItems, UIMSG_Reset);
    Send(pShopItems, UIMSG_Hide);
    Send(pPointsText, UIMSG_Hide);
    Send(pPriceText, UIMSG_Hide);
    // Must be set before UpdateDescText, which chooses between category and item text by this
    // value.
    eShopCategory = SC_NONE;
    UpdateDescText();
    bShouldSave = false;
    return 0;
}

int VardanArchiveScreen::OnExit() {
    const int result = UIScreen::OnExit();
    SaveGameData* save = PlayerInfo::GetSaveGameData();
    // Saves once on leaving instead of after each purchase, and only if saving is possible now and
    // the player's settings allow autosave.
    if (bShouldSave && Autosave_CanSave() && save && save->settings.bAutoSave) {
        OSReport("Shop: purchases made; autosave started\n");
        Autosave_Activate(false);
    }
    return result;
}

// Returns the selected index only if an item stands behind it, since the list can have more
// buttons than the record has items. With 7 items, selection 6 is returned and selection 7 gives
// -1. Callers index pItems with the result, so they must test for a negative value first.
int VardanArchiveScreen::SelectedItem() const {
    if (!pShopItems) return -1;
    const int s = pShopItems->selection;
    int count = 0;
    if (eShopCategory == SC_CHEATS)
        count = pCheatsReflect ? pCheatsReflect->iItemsCount : 0;
    else if (eShopCategory != SC_NONE)
        count = pCurrentReflection ? pCurrentReflection->iItemsCount : 0;
    return s >= 0 && s < count ? s : -1;
}

// Shared by all categories: a template because the two record types have no common item type here,
// with stateOf supplying the button state for one item index. A null record counts as empty and
// disables the whole list, so stateOf runs only for valid indices and may read items without a
// check.
template <class Items, class StateOf>
void VardanArchiveScreen::FillList(const Items* items, StateOf stateOf) {
    if (!pShopItems) return;
    const int buttons = pShopItems->GetChildCount();
    const int count = items ? items->iItemsCount : 0;
    for (int i = 0; i < buttons; i++) {
        UIContainer* button = ui_cast<UIContainer*>(pShopItems->GetChild(i));
        if (!button) continue;
        // Buttons past the last item are disabled: with 10 buttons and 7 items, these are buttons
        // 7 to 9.
        if (i >= count) {
            Send(button, UIMSG_Disable);
            continue;
        }
        Send(button, UIMSG_Enable);
        if (UIText* text = ui_cast<UIText*>(button->GetChild(0))) text->SetStringIndex(items->pItems[i].pName);
        if (PZShopButton* shop = ui_cast<PZShopButton*>(button)) shop->state = stateOf(i);
    }
    // The points line is refreshed with the list because a purchase changes both.
    SetPoints();
    pShopItems->CheckButtons();
}

void VardanArchiveScreen::SetPoints() {
    if (pPointsText) pPointsText->SetText(Str_Printf("%s: %d", Translation_GetString("POINTS"), Points()));
}

void VardanArchiveScreen::UpdateShopItems() {
    const ShopItemsReflect* items = pCurrentReflection;
    const int category = eShopCategory, points = Points();
    PlayerInfo* player = Player();
    // Ownership is tested before the price, so a bought item stays marked as bought however few
    // points are left. A price equal to the points still counts as affordable.
    FillList(items, [&](int i) {
        if (player && player->HasBought(category, i)) return PZSBS_Bought;
        return items->pItems[i].iCost <= points ? PZSBS_Normal : PZSBS_Disabled;
    });
}

void VardanArchiveScreen::UpdateCostumes() {
    const ShopItemsReflect* items = pCostumesReflect;
    const int points = Points();
    PlayerInfo* player = Player();
    FillList(items, [&](int i) {
        // An owned costume is in use when the player's m_costumeIndex names it, otherwise it can
        // be put on. Price matters only for costumes not yet owned.
        if (player && player->HasBought(SC_COSTUMES, i)) return player->m_costumeIndex == i ? PZSBS_InUse : PZSBS_Usable;
        return items->pItems[i].iCost <= points ? PZSBS_Normal : PZSBS_Disabled;
    });
}

void VardanArchiveScreen::UpdateCheats() {
    const CheatItemsReflect* items = pCheatsReflect;
    const int points = Points();
    PlayerInfo* player = Player();
    FillList(items, [&](int i) {
        if (player && player->HasBought(SC_CHEATS, i)) {
            const unsigned int bit = CheatBit(items->pItems[i].iCheatIndex);
            // Whether a cheat is on comes from the global mask, while ownership belongs to the
            // player. A cheat without a valid bit shows as usable, never as in use.
            return bit && (gb.m_cheatMask & bit) ? PZSBS_InUse : PZSBS_Usable;
        }
        return items->pItems[i].iCheatCost <= points ? PZSBS_Normal : PZSBS_Disabled;
    });
}

int VardanArchiveScreen::OnSelect() {
    UIScreen::OnSelect();
    if (eShopCategory == SC_NONE) {
        // The category is the button's index plus one, so the button order must follow the
        // ShopCategory values. A result outside SC_COSTUMES to SC_CHEATS leaves the category list
        // open.
        const int c = pCategories ? pCategories->selection + 1 : 0;
        if (c < SC_COSTUMES || c > SC_CHEATS) return 0;
        eShopCategory = (ShopCategory)c;
        Send(pCategories, UIMSG_Hide);
        // Though hidden now, pCategories stays the target for the outcome messages of this screen:
        // UIMSG_Activate after an accepted choice, UIMSG_Deactive after a refused one or a step
        // back.
        Send(pCategories, UIMSG_Activate);
        Send(pShopItems, UIMSG_Show);
        Send(pShopItems, UIMSG_Reset);
        Send(pPointsText, UIMSG_Show);
        Send(pPriceText, UIMSG_Show);
        switch (eShopCategory) {
        case SC_COSTUMES: pCurrentReflection = pCostumesReflect; UpdateCostumes(); break;
        case SC_COMBAT: pCurrentReflection = pCombatReflect; UpdateShopItems(); break;
        case SC_MEKKANS: pCurrentReflection = pMekkanReflect; UpdateShopItems(); break;
        case SC_DANCE: pCurrentReflection = pDanceReflect; UpdateShopItems(); break;
        // Cheats leave pCurrentReflection as it was, so code for this category has to read
        // pCheatsReflect.
        default: UpdateCheats(); break;
        }
        // The heading repeats the chosen category button's text, by string id if it has one and as
        // plain text otherwise.
        if (pSubtitle) {
            if (UIText* t = SelectedButtonText(pCategories)) {
                if (t->stringId) pSubtitle->SetStringIndex(t->stringId);
                else pSubtitle->SetText(t->GetShownText());
            }
            Send(pSubtitle, UIMSG_Show);
        }
        // Comes last because it reads the category, the record and the item selection set up
        // above.
        UpdateDescText();
        return 0;
    }
    // Costumes and cheats can be switched on and off once owned, so they have their own handlers;
    // the remaining categories are bought once.
    if (eShopCategory == SC_COSTUMES)
        BuyOrEnableCostumeItem();
    else if (eShopCategory == SC_CHEATS)
        BuyOrEnableCheat();
    else
        BuyShopItem();
    return 0;
}

int VardanArchiveScreen::OnCancel() {
    // Only the category list passes cancel on to the base screen. From an item list, cancel goes
    // back to the categories and the screen stays open.
    if (eShopCategory == SC_NONE) return UIScreen::OnCancel();
    eShopCategory = SC_NONE;
    Send(pCategories, UIMSG_Show);
    Send(pCategories, UIMSG_Deactive);
    Send(pShopItems, UIMSG_Hide);
    Send(pPointsText, UIMSG_Hide);
    Send(pPriceText, UIMSG_Hide);
    Send(pSubtitle, UIMSG_Hide);
    UpdateDescText();
    return 0;
}

int VardanArchiveScreen::OnUp() {
    // With items open the scroller gets the move directly; the base handler serves the category
    // list.
    if (eShopCategory != SC_NONE)
        Send(pShopItems, UIMSG_SelectPrevious);
    else
        UIScreen::OnUp();
    UpdateDescText();
    return 0;
}

int VardanArchiveScreen::OnDown() {
    if (eShopCategory != SC_NONE)
        Send(pShopItems, UIMSG_SelectNext);
    else
        UIScreen::OnDown();
    UpdateDescText();
    return 0;
}

void VardanArchiveScreen::Update() {
    TransitionScreen::Update();
    UIButtonGroup* watched = pShopItems && pShopItems->bVisible ? (UIButtonGroup*)pShopItems : pCategories;
    const int selection = watched ? watched->selection : -1;
    // Catches selection changes that did not come through OnUp or OnDown. Both lists share
    // prevSelection, so going from category 2 to item 2 looks unchanged here; OnSelect and
    // OnCancel therefore refresh the text themselves.
    if (selection != prevSelection) UpdateDescText();
    prevSelection = selection;
}

void VardanArchiveScreen::UpdateDescText() {
    switch (eShopCategory) {
    case SC_CHEATS: UpdateCheatDescText(); return;
    case SC_NONE: break;
    default: UpdateShopDescText(); return;
    }
    // From here on the category list is open: the item picture goes, and the background of the
    // selected category replaces the others. The item pages do not touch the backgrounds, so the
    // chosen one stays up behind them.
    Send(pCurrentImage, UIMSG_Hide);
    pCurrentImage = nullptr;
    const int c = pCategories ? pCategories->selection : -1;
    if (pBackgroundImages) {
        for (int i = 0; i < pBackgroundImages->GetChildCount(); i++) Send(pBackgroundImages->GetChild(i), UIMSG_Hide);
        Send(pBackgroundImages->GetChild(c), UIMSG_Show);
    }
    // The description's key is the button's own key with "_DESC" added, so a button keyed "ABC"
    // looks up "ABC_DESC".
    const char* key = TextKey(SelectedButtonText(pCategories));
    if (pItemDescription && key) pItemDescription->SetStringIndex(UIStringTable_Add(Str_Printf("%s_DESC", key)));
}

void VardanArchiveScreen::UpdateShopDescText() {
    // The old picture is hidden before the checks, so a selection without an item does not keep
    // the previous item's picture.
    Send(pCurrentImage, UIMSG_Hide);
    pCurrentImage = nullptr;
    const int i = SelectedItem();
    if (i < 0 || !pCurrentReflection) return;
    const ShopItemReflect& item = pCurrentReflection->pItems[i];
    if (pImages && item.pName) {
        // An item's name does three jobs: button label, name of its picture among the children of
        // pImages, and stem of its description key. Renaming an item means changing all three.
        pCurrentImage = ui_cast<UIImage*>(pImages->FindChild(item.pName));
        Send(pCurrentImage, UIMSG_Show);
    }
    if (pItemDescription && item.pName)
        pItemDescription->SetStringIndex(UIStringTable_Add(Str_Printf("%s_DESC", item.pName)));
    if (pPriceText) pPriceText->SetText(Str_Printf("%s: %d", Translation_GetString("COST"), item.iCost));
}

// Needs no picture handling: cheats can be opened only from the category list, where
// UpdateDescText has already hidden and cleared pCurrentImage.
void VardanArchiveScreen::UpdateCheatDescText() {
    const int i = SelectedItem();
    if (i < 0 || !pCheatsReflect) return;
    const CheatItemReflect& item = pCheatsReflect->pItems[i];
    if (pItemDescription && item.pName)
        pItemDescription->SetStringIndex(UIStringTable_Add(Str_Printf("%s_DESC", item.pName)));
    if (pPriceText) pPriceText->SetText(Str_Printf("%s: %d", Translation_GetString("COST"), item.iCheatCost));
}

void VardanArchiveScreen::BuyShopItem() {
    const int i = SelectedItem();
    PlayerInfo* player = Player();
    if (i < 0 || !player || !pCurrentReflection) return;
    // An owned item in these categories has nothing to switch, so selecting it again is refused
    // without charge.
    if (player->HasBought(eShopCategory, i)) {
        Send(pCategories, UIMSG_Deactive);
        return;
    }
    const ShopItemReflect& item = pCurrentReflection->pItems[i];
    if (item.bAvailable && Points() >= item.iCost) {
        // The negative amount takes the price off the player's points.
        player->GetPlayerProgressData()->AdjustForcePoints(-item.iCost, true, false, false);
        player->BuyItem(eShopCategory, i);
        OSReport("Shop: bought \"%s\" for %d points\n", item.pName ? item.pName : "", item.iCost);
        Send(pCategories, UIMSG_Activate);
    }
    // Spending can put other items out of reach: with 1000 points, buying for 600 leaves 400, and
    // an item at 500 turns from normal to disabled.
    UpdateShopItems();
    bShouldSave = true;
}

void VardanArchiveScreen::BuyOrEnableCostumeItem() {
    const int i = SelectedItem();
    PlayerInfo* player = Player();
    if (i < 0 || !player || !pCostumesReflect) return;
    const ShopItemReflect& item = pCostumesReflect->pItems[i];
    // An owned costume can't be paid for twice: if it fails this test, bAvailable is false, and
    // the purchase branch requires bAvailable too.
    if (player->HasBought(SC_COSTUMES, i) && item.bAvailable) {
        Send(pCategories, UIMSG_Activate);
        // Selecting the costume in use takes it off. -1 matches no item index, so UpdateCostumes
        // then shows none as in use. The model is updated after the index has changed.
        player->m_costumeIndex = player->m_costumeIndex == i ? -1 : i;
        player->UpdateCostumeModel();
    } else if (Points() >= item.iCost && item.bAvailable) {
        player->GetPlayerProgressData()->AdjustForcePoints(-item.iCost, true, false, false);
        // This branch leaves m_costumeIndex alone; putting the costume on is the toggle above, on
        // a later select.
        player->BuyItem(SC_COSTUMES, i);
        OSReport("Shop: bought \"%s\" for %d points\n", item.pName ? item.pName : "", item.iCost);
        bShouldSave = true;
        Send(pCategories, UIMSG_Activate);
    } else {
        Send(pCategories, UIMSG_Deactive);
    }
    UpdateCostumes();
}

void VardanArchiveScreen::BuyOrEnableCheat() {
    const int i = SelectedItem();
    PlayerInfo* player = Player();
    if (i < 0 || !player || !pCheatsReflect) return;
    const CheatItemReflect& item = pCheatsReflect->pItems[i];
    if (player->HasBought(SC_CHEATS, i)) {
        // Switching an owned cheat costs nothing. UpdateCheats has to come after the toggle, since
        // it reads the mask to mark the button.
        CheatBits_Toggle(CheatBit(item.iCheatIndex));
        Send(pCategories, UIMSG_Activate);
        UpdateCheats();
    } else if (item.iCheatCost <= Points() && item.bAvailable) {
        player->GetPlayerProgressData()->AdjustForcePoints(-item.iCheatCost, true, false, false);
        player->BuyItem(SC_CHEATS, i);
        OSReport("Shop: bought \"%s\" for %d points\n", item.pName ? item.pName : "", item.iCheatCost);
        bShouldSave = true;
        Send(pCategories, UIMSG_Activate);
        UpdateCheats();
    } else {
        // A refusal changes neither points nor ownership, so the list is not redrawn here.
        Send(pCategories, UIMSG_Deactive);
    }
}
