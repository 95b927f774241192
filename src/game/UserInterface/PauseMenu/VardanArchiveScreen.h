#pragma once
// The pause menu's shop: the paused player spends force points on costumes,
// combat moves, robot companions, dances and cheats from five catalogues;
// bought costumes and cheats are switched on and off here too. Purchases go
// into the save data at once and an autosave runs when the screen is left.
#include "ui/UIScreen.h"

class CheatItemsReflect;
class PlayerInfo;
class ShopItemsReflect;
class UIButtonGroup;
class UIContainer;
class UIImage;
class UIScroller;
class UIText;

// The open category; the same numbers are the save data's bought-item categories.
enum ShopCategory {
    SC_NONE = 0,
    SC_COSTUMES = 1,
    SC_COMBAT = 2,
    SC_MEKKANS = 3,
    SC_DANCE = 4,
    SC_CHEATS = 5,
};

class VardanArchiveScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    ShopCategory eShopCategory = SC_NONE;
    UIText* pSubtitle = nullptr;
    UIButtonGroup* pCategories = nullptr;
    UIContainer* pBackgroundImages = nullptr;
    UIContainer* pImages = nullptr;
    UIScroller* pShopItems = nullptr;
    UIText* pItemDescription = nullptr;
    UIImage* pCurrentImage = nullptr;
    UIText* pPointsText = nullptr;
    UIText* pPriceText = nullptr;
    CheatItemsReflect* pCheatsReflect = nullptr;
    ShopItemsReflect* pCostumesReflect = nullptr;
    ShopItemsReflect* pCombatReflect = nullptr;
    ShopItemsReflect* pMekkanReflect = nullptr;
    ShopItemsReflect* pDanceReflect = nullptr;
    ShopItemsReflect* pCurrentReflection = nullptr;
    int prevSelection = -1;
    bool bShouldSave = false;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    int OnUp() override;
    int OnDown() override;
    int OnRight() override { return 0; }
    int OnSelect() override;
    int OnCancel() override;

    void UpdateShopItems();
    void UpdateCostumes();
    void UpdateCheats();
    void UpdateDescText();
    void UpdateShopDescText();
    void UpdateCheatDescText();
    void BuyShopItem();
    void BuyOrEnableCostumeItem();
    void BuyOrEnableCheat();

    // The paused player (null when there is none) and its force points (0 without one).
    static PlayerInfo* Player();
    static int Points();
    // The selected entry of the open list, or -1 when the selection is off the catalogue.
    int SelectedItem() const;
    // A cheat's bit in the active-cheats mask: none (0) for indices outside 0 to 31.
    static unsigned int CheatBit(int cheatIndex);

private:
    // Fills the list's buttons: name key and display state per entry, the rest disabled.
    template <class Items, class StateOf>
    void FillList(const Items* items, StateOf stateOf);
    void SetPoints();
};
