#pragma once
// A button group whose buttons stand in a window of fixed height: only those
// that fit show, the list moves when the selection leaves the window, and two
// optional arrows tell that more buttons lie above or below.
#include "game/UserInterface/AVButtonText.h"

class UIScroller : public NoisyButtonGroup {
public:
    UI_DESCRIPTOR();
    int last = -1;
    UIImage* pUpArrowImage = nullptr;
    UIImage* pDownArrowImage = nullptr;

    void Init() override;
    void Deinit() override;
    bool LoadLine(QVIniLine* line) override;
    void Draw(const RenderContext& context) override;
    void Resolve() override;
    bool SetSelection(int index) override;
    void OnSelectionChanged() override;
    // Moves the list so that the selection stands in the window.
    void ScrollButtons();
    // Shows the buttons wholly inside the window, without moving them, and sets the arrows.
    void CheckButtons();

private:
    void SetArrows(bool above, bool below);
};
