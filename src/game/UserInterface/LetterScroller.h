#pragma once
// Text widgets of the widget library: a text with a fixed drop shadow, a text
// that shows the controller's button icons, and the ten-slot letter entry
// whose current slot blinks; the player can delete and clear the entry.
#include "ui/UIWidgets.h"

class DSText : public UIText {
public:
    UI_DESCRIPTOR();
    void Init() override;
};

class GameText : public UIText {
public:
    UI_DESCRIPTOR();
    void Draw(const RenderContext& context) override;
};

struct Letter {
    UIText* pLetter;
    char pBuffer[2];
};

#define LETTERSCROLLER_SLOTS 10
#define LETTERSCROLLER_CHARACTERS 37
// The characters a slot can hold: space, "A" to "Z", "0" to "9".
extern const int characterIndices[LETTERSCROLLER_CHARACTERS];

class LetterScroller : public UIContainer {
public:
    UI_DESCRIPTOR();
    Letter letter[LETTERSCROLLER_SLOTS] = {};
    char pDashBuffer[2] = {};
    UIText* pDash[LETTERSCROLLER_SLOTS] = {};
    int letterCodes[LETTERSCROLLER_SLOTS] = {};
    int characterCodes[LETTERSCROLLER_SLOTS] = {};
    char pReturnString[LETTERSCROLLER_SLOTS + 1] = {};
    int selection = 0;
    int characterCode = 0;
    float cursorAlphaModifier = 0.0f;
    float repeatTimer = 0.0f;
    // The back-space repeat interval, shared by every scroller.
    static float fRepeatTime;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Resolve() override;
    void BackSpace();
    void Clear();

private:
    void Colour(int slot, const QVVector4& c);
};
