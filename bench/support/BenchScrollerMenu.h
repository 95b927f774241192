#pragma once
// What the scrolling-list benchmarks share: a string table made current, the
// widget library's classes registered, a root and a scrolling group 200 units
// high of standard buttons 20 units high one under the other, all let go of
// again at the end. Header-only.
#include "game/UserInterface/AVButton.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "ui/UIWidgets.h"

class BenchScrollerMenu {
public:
    UISystem* root = nullptr;

    // The string table of `stringBytes`, the widget classes and the root.
    void Start(int stringBytes) {
        strings.Init(stringBytes);
        previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        root = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    }

    // A scrolling group in `parent` (the root when null) of `count` buttons
    // `width` wide (left as made when 0), each with a text inside when `labels`.
    UIScroller* AddList(UIContainer* parent, int count, float width, bool labels) {
        UIScroller* list = ui_cast<UIScroller*>(UIScroller::descriptor.CreateInstance());
        (parent ? parent : root)->AddBefore(nullptr, list);
        list->attributes.height = 200.0f;
        for (int i = 0; i < count; i++) {
            AVButton* b = ui_cast<AVButton*>(AVButton::descriptor.CreateInstance());
            b->attributes.position.y = 20.0f * i;
            if (width > 0.0f) b->attributes.width = width;
            b->attributes.height = 20.0f;
            if (labels) b->AddBefore(nullptr, UIText::descriptor.CreateInstance());
            list->AddBefore(nullptr, b);
        }
        return list;
    }

    // Destroys the root with everything in it and puts the previous string table back.
    void Finish() {
        if (root) root->Destroy();
        root = nullptr;
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
    }

private:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
};
