#pragma once
// The widget framework's test seam: game tests link this recording stand-in
// (TestUI.cpp) instead of the framework's placeholders. Objects are given
// names and children by the test; every show, hide, selection and screen
// change is recorded, the user interface's controls are pressed through
// `pressed`, and the pause menu's autosave screens are counted (the pause
// menu's stand-in, TestPauseMenu.cpp).
#include <map>
#include <string>
#include <vector>

#include "ui/UIObject.h"

struct TestUIRecord {
    std::vector<std::string> log;  // "show Border", "hide Message", "change MCSelectCard", "pop", "draw icon" ...
    std::map<const UIObject*, std::string> names;
    std::map<const UIObject*, std::vector<UIObject*>> children;
    std::map<const UIObject*, const UIObject*> parents;
    std::map<const UIObject*, std::string> textIds;
    std::map<const UIObject*, int> selections;
    std::map<std::string, bool> pressed;  // "confirm", "back", "skip"
    UISystem* system = nullptr;
    int autosaveErrorScreens = 0;
    int autosaveCardRemovedScreens = 0;

    void Clear() { *this = TestUIRecord(); }
    // Names `obj` and hangs it under `parent` (null: a root).
    void Add(UIObject* parent, UIObject* obj, const char* name);
    int Count(const std::string& entry) const;
};

TestUIRecord& TestUI();
