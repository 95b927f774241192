#pragma once
// The disc-error watch: run as the idle function, it freezes the game while
// the disc cannot be read, shows the translated error text in the frame
// buffer, and lets the game go on once the disc is back.
#include "platform/DVD.h"
#include "platform/Types.h"
#include "qv/core/FrameGlobals.h"

// Error codes: -1 none, 1 no disc, 3 unreadable disc, 4 wrong disc.
extern int nCurrErr;

#define DISCERR_LANGUAGES 14
#define DISCERR_CODES 5
extern const char* const DiscErr_Messages[DISCERR_LANGUAGES][DISCERR_CODES];

void System_IdleFunction(void*);
void DiscErr_SetError(int code);
void DiscErr_ClearError();
bool DiscErr_IsError();
void DiscErr_DrawErrorString();
void DiscErr_DrawString(const char* text);

// Splits a text into the lines DiscErr_DrawString draws: each line's text
// (upper case, at most 24 characters), row and column. Returns the number of
// lines (at most maxLines).
struct DiscErrLine {
    char text[25];
    int row;
    int column;
};
int DiscErr_LayoutText(const char* text, DiscErrLine* lines, int maxLines);

// Completions of the watch's disc check and seek.
void DVDCallbackHack(s32 result, DVDCommandBlock* block);
void SeekHackFinished(s32 result, DVDFileInfo* fileInfo);

// Tests: back to the start state.
void DiscErr_HostReset();
