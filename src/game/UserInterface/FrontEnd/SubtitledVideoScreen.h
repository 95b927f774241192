#pragma once
// The movie screen with subtitles: on entry it reads the movie's subtitle
// ranges ("<movie>.ini") and the cutscene string table they name their texts
// in, and each frame shows the subtitle of the movie's current frame when the
// player has subtitles on. And the screen that picks the language for movie tests.
#include "qv/text/QVStringTable.h"
#include "ui/UIWidgets.h"

// One subtitle: shown from startFrame up to, not including, endFrame.
struct SubtitleInfo {
    int startFrame;
    int endFrame;
    char subtitleID[256];
};

class QVIni;

// Reads a subtitle file's ranges (the sub-lines of its first line) into a new
// array of *count entries (null and 0 when it declares none). Reading stops at
// a "Subtitle" before "numSubtitles", past the declared count, or at a count
// below 1: the ranges read so far are kept.
SubtitleInfo* Subtitles_Read(QVIni* ini, int* count);

class SubtitledVideoScreen : public UIVideoScreen {
public:
    UI_DESCRIPTOR();
    int subtitleCount = 0;
    SubtitleInfo* pSubtitles = nullptr;
    UIText* pSubtitleText = nullptr;
    QVStringTable* pStringTable = nullptr;
    UIStringTable* pPrevStrings = nullptr;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Resolve() override;
    int OnEnter() override;
    int OnExit() override;
    // The text of the first subtitle covering the frame; null with subtitles
    // off or when none covers it.
    const char* GetSubtitleForFrame(int frame);

private:
    void FreeSubtitles();
};

class VideoTestScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
    int OnSelect() override;
};
