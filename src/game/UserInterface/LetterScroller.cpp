/*
 * Provides text widgets with a drop shadow or button icons, and a row of letter slots the player
 * can erase. The letter entry creates a letter text and a dash text per slot in Resolve and hands
 * them buffers that are its own members; later edits just write to those buffers. Update handles
 * delete and clear, then blinks the current slot and copies its code into the buffers. Init must
 * run before Resolve, since it nulls the widget pointers that the other methods test.
 */
#include "game/UserInterface/LetterScroller.h"

#include <cmath>

#include "game/GameUser/GameInput.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "qv/render/QVFont.h"
#include "qv/text/Translation.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(DSText, &UIText::descriptor);
UI_DEFINE_DESCRIPTOR(GameText, &UIText::descriptor);
UI_DEFINE_DESCRIPTOR(LetterScroller, &UIContainer::descriptor);

// Entry 0, the space, doubles as the blank value that Resolve, BackSpace and Clear write.
const int characterIndices[LETTERSCROLLER_CHARACTERS] = {
    ' ', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R',
    'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
};
float LetterScroller::fRepeatTime = 0.2f;

void DSText::Init() {
    UIText::Init();
    dropShadowXOffset = dropShadowYOffset = 2.0f;
}

void GameText::Draw(const RenderContext& context) {
    // Nothing is drawn without a text source, a font and a box of positive size.
    if ((!pText && !stringId && !pTextBuffer) || !pFont || attributes.width <= 0.0f || attributes.height <= 0.0f)
        return;
    const char* text = GetShownText();
    if (!text) return;
    text = UIControls_ParseTextForIcons(GameInput::INPUT_GetParsedString(text));
    const RenderContext rc(context, attributes);
    const unsigned int colour = UI_PackColour(rc.colour);
    // The shadow goes first so the text lies over it. The mask keeps only the top byte: 0x80FF4020
    // becomes 0x80000000, a black shadow.
    if (dropShadowXOffset != 0.0f || dropShadowYOffset != 0.0f)
        DrawText(context, text, colour & 0xFF000000u, dropShadowXOffset, dropShadowYOffset);
    DrawText(context, text, colour);
}

// ---- the letter entry -----------------------------------------------------------------------

void LetterScroller::Init() {
    UIContainer::Init();
    selection = characterCode = 0;
    cursorAlphaModifier = repeatTimer = 0.0f;
    pReturnString[0] = 0;
    // One underscore string serves the dashes of every slot.
    pDashBuffer[0] = '_';
    pDashBuffer[1] = 0;
    for (int i = 0; i < LETTERSCROLLER_SLOTS; i++) {
        letter[i].pLetter = nullptr;
        pDash[i] = nullptr;
    }
}

void LetterScroller::Resolve() {
    UIContainer::Resolve();
    const float W = attributes.width, H = attributes.height;
    for (int i = 0; i < LETTERSCROLLER_SLOTS; i++) {
        // Slots are three quarters of a width apart, so neighbouring boxes overlap: with W = 40
        // they start at 0, 30 and 60.
        const float x = attributes.position.x + i * 0.75f * W;
        // Part 0 is the letter, part 1 the dash 5 units further along y.
        for (int part = 0; part < 2; part++) {
            UIText* t = ui_cast<UIText*>(UIText::descriptor.CreateInstance());
            // A failed creation leaves the slot's pointer null from Init, which is why Colour,
            // Clear and Deinit test it.
            if (!t) continue;
            t->attributes.mask = UIATTR_Colour | UIATTR_Position | UIATTR_Size | UIATTR_Alignment;
            t->attributes.alignment = UIALIGN_Centre;
            t->attributes.position = QVVector3(x, part ? 105.0f : 100.0f, 0.0f);
            t->attributes.width = W;
            t->attributes.height = H;
            t->SetFontName("Font_Arial");
            t->LoadResources();
            t->SetTextBuffer(part ? pDashBuffer : letter[i].pBuffer);
            Add(t);
            (part ? pDash[i] : letter[i].pLetter) = t;
        }
        letterCodes[i] = characterIndices[0];
        letter[i].pBuffer[0] = pReturnString[i] = (char)characterIndices[0];
        letter[i].pBuffer[1] = 0;
    }
    pReturnString[LETTERSCROLLER_SLOTS] = 0;
    Clear();
}

// The texts were given buffers inside this object, so they are detached before the base class
// shuts down.
void LetterScroller::Deinit() {
    for (int i = 0; i < LETTERSCROLLER_SLOTS; i++) {
        if (letter[i].pLetter) letter[i].pLetter->SetTextBuffer(nullptr);
        if (pDash[i]) pDash[i]->SetTextBuffer(nullptr);
        letter[i].pLetter = nullptr;
        pDash[i] = nullptr;
    }
    UIContainer::Deinit();
}

void LetterScroller::Colour(int slot, const QVVector4& c) {
    if (letter[slot].pLetter) letter[slot].pLetter->attributes.colour = c;
    if (pDash[slot]) pDash[slot]->attributes.colour = c;
}

// Blanks the current slot, then steps left: from slot 3, slot 3 becomes a space and slot 2 turns
// red. At slot 0 it blanks and stays there.
void LetterScroller::BackSpace() {
    Colour(selection, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
    letter[selection].pBuffer[0] = pReturnString[selection] = (char)characterIndices[0];
    letterCodes[selection] = characterIndices[0];
    characterCode = 0;
    if (selection > 0) selection--;
    Colour(selection, QVVector4(1.0f, 0.0f, 0.0f, 1.0f));
}

void LetterScroller::Clear() {
    if (letter[selection].pLetter) letter[selection].pLetter->attributes.colour = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < LETTERSCROLLER_SLOTS; i++) {
        Colour(i, QVVector4(1.0f, 1.0f, 1.0f, 1.0f));
        letter[i].pBuffer[0] = pReturnString[i] = (char)characterIndices[0];
        letterCodes[i] = characterIndices[0];
        characterCodes[i] = 0;
    }
    selection = characterCode = 0;
}

void LetterScroller::Update() {
    UIContainer::Update();
    const QVInputDevices device = UIInput(-1)->device;
    const bool live = !UIInput(-1)->bNull;
    // With a null input both helpers report false, so Update falls through to the branch that
    // resets the repeat.
    auto held = [&](FrontEndControls c) { return live && QVInput_GetState(c, device, nullptr, nullptr) != 0.0f; };
    auto pressed = [&](FrontEndControls c) { return live && QVInput_Pressed(c, device); };
    const float dt = gUpdateTimeDelta;
    if (held(FC_Up) || held(FC_Down) || held(FC_Right) || held(FC_Left)) {
        // no editing while a direction is held
    } else if (held(FC_Skip)) {
        // The timer starts at 0, so the first press deletes at once. Each further delete waits
        // 0.92 times as long as the one before: 0.2 seconds, then 0.184, then about 0.169.
        if (repeatTimer <= 0.0f) {
            BackSpace();
            repeatTimer = fRepeatTime;
            fRepeatTime *= 0.92f;
        }
        repeatTimer -= dt;
    } else if (pressed(FC_Circle)) {
        Clear();
    } else {
        // Letting go restores the slow start for the next press.
        repeatTimer = 0.0f;
        fRepeatTime = 0.2f;
    }
    // The phase runs from 0 to pi, where the sine is not negative, so it can serve as alpha. It
    // advances per update and not by time: one blink takes about 32 updates.
    const float a = sinf(cursorAlphaModifier);
    cursorAlphaModifier += 0.099f;
    if (cursorAlphaModifier > 3.14159265f) cursorAlphaModifier -= 3.14159265f;
    Colour(selection, QVVector4(1.0f, 0.0f, 0.0f, a));
    // letterCodes is the source for the shown letter. BackSpace and Clear blank it too, or the old
    // letter would return once its slot is selected again.
    letter[selection].pBuffer[0] = pReturnString[selection] = (char)letterCodes[selection];
}
