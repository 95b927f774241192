#pragma once
// The front end's databank: entries about vehicles, starships, weapons and
// characters from "Databank.ini", each with a name, a picture and a
// description, in categories (characters in sub-categories); an entry may
// stay locked until its artefact is found. Two more buttons of the category
// list start the credits and the trailer.
#include "qv/core/QVHeap.h"
#include "ui/UIScreen.h"

class DatabankItemsReflect;
class UIButtonGroup;
class UIContainer;
class UIImage;
class UIScroller;
class UIText;

// Entry buttons the screen fills at most.
#define DATABANK_MAX_ENTRIES 13

class DatabankScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
    bool bUnlockAllItems = false;
    bool bSelectSubCategory = false;
    bool bDisplayItem = false;
    UIText* pSubtitle = nullptr;
    UIButtonGroup* pCategories = nullptr;
    UIButtonGroup* pCategoriesSecond = nullptr;
    UIContainer* pImages = nullptr;
    UIScroller* pItems = nullptr;
    UIText* pItemDescription = nullptr;
    UIImage* pCurrentImage = nullptr;
    QVHeapPos mem1Mark = 0, mem2Mark = 0;
    int databankSelection[DATABANK_MAX_ENTRIES] = {};
    int listedCount = 0;  // entry buttons filled by the last UpdateDatabankText
    const char* currentCategory = nullptr;
    const char* currentSubCategory = nullptr;
    DatabankItemsReflect* pItemsReflect = nullptr;
    int prevSelection = -1;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Resolve() override;
    int Message(UIMessage* msg) override;
    int OnEnter() override;
    int OnUp() override;
    int OnDown() override;
    int OnRight() override { return 0; }
    int OnSelect() override;
    int OnCancel() override;

    void EnableDatabankCategories();
    void UpdateDatabankText();
    void UpdateDescText();
    void UnloadAllImages();
    // The catalogue entry the scroller's selection shows, or -1 (no list, no
    // selection, or a button past the listed entries).
    int SelectedEntry() const;
    bool IsUnlocked(int entry) const;
};
