#pragma once
// Starting a level straight from its code: a menu of categories and their
// levels built from the level list at run time, a plain list of level buttons
// from the UI file, and the pause menu's registered player screen.
#include "qv/ini/QVIni.h"
#include "ui/UIWidgets.h"

class LevelSelectScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    QVIni levelsIni = {};
    UIButtonGroup* pButtons = nullptr;
    UIButtonGroup* pCurrentLevelGroup = nullptr;

    void Init() override;
    void Deinit() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    void Update() override;

    UIButtonGroup* GetCategoryGroup(const char* name) const;
    void ChangeLevel();
    // Keeps a level list within the screen's "Panel" (when the UI file gives
    // one): only rows wholly inside it show, and the list moves so that its
    // selected row does; `atRest` first puts it back beside its category.
    void FitLevelList(UIButtonGroup* list, bool atRest);
};

class LevelSelectScreen2 : public UIScreen {
public:
    UI_DESCRIPTOR();
    UIButtonGroup* pButtons = nullptr;

    void Init() override;
    void Resolve() override;
    int OnEnter() override;
    void Update() override;
};

class PlayerSelectScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    void Init() override { UIContainer::Init(); }
    int OnExit() override { return UIScreen::OnExit(); }
};

// A button named `name` with a text child showing `text`, at (x, y), appended to `group`.
UIButton* AddTextButton(UIButtonGroup* group, const char* text, const char* name, float x, float y);
// Clears the return level, hands the level to the loader and starts loading.
void LevelSelect_StartLevel(const char* name);
