/*
 * Plays a video with subtitles taken from an ini file named after it. On entry the screen loads
 * the string table for the video's name prefix and the list of frame ranges; each update looks up
 * the video's current frame and points the text at the matching string. The text refers to the
 * table's own memory, so leaving detaches it before the table is destroyed. A small test screen at
 * the end picks the language from the selected button.
 */
#include "game/UserInterface/FrontEnd/SubtitledVideoScreen.h"

#include <cstdlib>
#include <cstring>

#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/text/Translation.h"
#include "qv/video/Video.h"
#include "ui/UIControls.h"

UI_DEFINE_DESCRIPTOR(SubtitledVideoScreen, &UIVideoScreen::descriptor);
UI_DEFINE_DESCRIPTOR(VideoTestScreen, &UIScreen::descriptor);

// Reads the sub-lines of the file's first line. "numSubtitles" must come before the entries, as it
// sizes the array; entries beyond it are ignored, and with 3 declared but 2 present the count is
// 2. The caller owns the array and releases it with free.
SubtitleInfo* Subtitles_Read(QVIni* ini, int* count) {
    *count = 0;
    QVIniLine* first = ini ? ini->GetFirstLine() : nullptr;
    SubtitleInfo* list = nullptr;
    int declared = 0;
    for (QVIniLine* l = first ? ini->GetSubLine(first) : nullptr; l; l = ini->GetNextLine(l)) {
        if (l->IsField("numSubtitles")) {
            if (list) break;  // a second count: the first one stands
            declared = l->GetInt(0);
            if (declared < 1) break;
            // Zeroed memory gives a field the file leaves out a defined value: without endFrame it
            // is 0, and the entry matches no frame from 0 up.
            list = (SubtitleInfo*)calloc((size_t)declared, sizeof(SubtitleInfo));
            if (!list) break;
        } else if (l->IsField("Subtitle")) {
            if (!list || *count >= declared) break;
            SubtitleInfo& s = list[(*count)++];
            for (QVIniLine* k = ini->GetSubLine(l); k; k = ini->GetNextLine(k)) {
                if (k->IsField("startFrame"))
                    s.startFrame = k->GetInt(0);
                else if (k->IsField("endFrame"))
                    s.endFrame = k->GetInt(0);
                else if (k->IsField("subtitleID") && k->GetString(0))
                    QVString_CopySafe(s.subtitleID, k->GetString(0), sizeof s.subtitleID);
            }
        }
    }
    // An empty result is always a null pointer with a count of 0, so no caller has to free an
    // array without entries.
    if (*count == 0) {
        free(list);
        list = nullptr;
    }
    return list;
}

void SubtitledVideoScreen::Init() {
    UIVideoScreen::Init();
    subtitleCount = 0;
    pSubtitles = nullptr;
    pSubtitleText = nullptr;
    pStringTable = nullptr;
    pPrevStrings = nullptr;
}

void SubtitledVideoScreen::Deinit() {
    FreeSubtitles();
    UIVideoScreen::Deinit();
}

// Called on entry, exit and Deinit, so it has to work when nothing is loaded and leaves everything
// null for the next call.
void SubtitledVideoScreen::FreeSubtitles() {
    free(pSubtitles);
    pSubtitles = nullptr;
    subtitleCount = 0;
    if (pStringTable) QVStringTable_Destroy(&pStringTable);
    pStringTable = nullptr;
}

void SubtitledVideoScreen::Resolve() {
    UIVideoScreen::Resolve();
    pSubtitleText = ui_cast<UIText*>(FindChild("SubTitleText"));
}

int SubtitledVideoScreen::OnEnter() {
    const int r = UIVideoScreen::OnEnter();
    UIControls_DisablePointer(0);
    UIControls_DisablePointer(1);
    QVHeap::ActivateTempMemOverride();
    FreeSubtitles();
    const char* name = pVideoName ? pVideoName : "";
    // Only the first three characters of the video's name count, so videos with the same prefix
    // share a table: "intro" gives "Cutscene_int.mst".
    pStringTable = QVStringTable_Create(Str_Printf("Cutscene_%.3s.mst", name), true);
    pPrevStrings = UIStringTable_GetCurrent();
    const char* file = Str_Printf("%s.ini", name);
    // Without the text child, a name or the file there are no subtitles, and the video plays on
    // its own. No path may return before the memory override is switched off below.
    if (pSubtitleText && *name && QVIni::Exists(file)) {
        QVIni ini;
        memset(&ini, 0, sizeof ini);
        if (ini.Init(file, 0, nullptr) == 1) pSubtitles = Subtitles_Read(&ini, &subtitleCount);
        ini.Deinit();
    }
    QVHeap::DeactivateTempMemOverride();
    return r;
}

int SubtitledVideoScreen::OnExit() {
    if (pVideo && pSubtitleText) pSubtitleText->SetTextBuffer(nullptr);
    const int r = UIVideoScreen::OnExit();
    UIStringTable_SetCurrent(pPrevStrings);
    FreeSubtitles();
    return r;
}

const char* SubtitledVideoScreen::GetSubtitleForFrame(int frame) {
    const PlayerSettings* settings = PlayerInfo::GetPlayerSettings();
    if (!settings || !settings->bSubtitles) return nullptr;
    // The end frame is exclusive: 10 to 20 shows on frames 10 to 19, and an entry starting at 20
    // follows without overlap. Where ranges do overlap, the earlier entry in the file wins.
    for (int i = 0; i < subtitleCount; i++)
        if (pSubtitles[i].startFrame <= frame && frame < pSubtitles[i].endFrame)
            return QVStringTable_Get(pStringTable, pSubtitles[i].subtitleID);
    return nullptr;
}

void SubtitledVideoScreen::Update() {
    UIVideoScreen::Update();
    // The text points into the cutscene table, which lives until the screen is left.
    if (pVideo && pSubtitleText) pSubtitleText->SetTextBuffer(GetSubtitleForFrame(Video_GetCurrentFrame(pVideo)));
}

int VideoTestScreen::OnSelect() {
    if (UIButtonGroup* group = ui_cast<UIButtonGroup*>(FindChild("Buttons"))) {
        static const TranslationLanguage kLanguages[] = {LANGUAGE_ENGLISH, LANGUAGE_FRENCH, LANGUAGE_SPANISH,
                                                         LANGUAGE_GERMAN, LANGUAGE_ITALIAN};
        const int s = group->selection;
        // The button's position picks the language, in the order of the table; a selection outside
        // 0 to 4 falls back to English. It is set before the base class acts on the choice.
        Translation_SetLanguage(s >= 0 && s < 5 ? kLanguages[s] : LANGUAGE_ENGLISH);
    }
    return UIScreen::OnSelect();
}
