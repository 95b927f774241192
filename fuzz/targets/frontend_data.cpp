// Front-end data: the input is a compiled "CharSelectData.ini", then "\n--\n"
// and a movie's compiled subtitle file. The character lists are read as the
// character select screen reads them and put into a screen (without its
// layout) that is entered, has characters picked by the input's bytes for
// both players, is updated, moved, drawn and left; the subtitles are read and
// every frame of a long movie asks for its subtitle with subtitles on.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/CharSelectScreen.h"
#include "game/UserInterface/FrontEnd/SubtitledVideoScreen.h"
#include "qv/ini/QVIni.h"

namespace {

bool Load(QVIni* ini, const std::vector<uint8_t>& bytes, const char* name) {
    memset((void*)ini, 0, sizeof *ini);
    void* image = malloc(bytes.size() + 1);
    if (!bytes.empty()) memcpy(image, bytes.data(), bytes.size());
    return ini->InitFromImage(name, image, (int)bytes.size(), 0, nullptr) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    static CharSelectData chars;
    QVIni ini;
    const bool haveChars = Load(&ini, parts[0], "CharSelectData.ini");
    CharSelect_Read(haveChars ? &ini : nullptr, &chars);
    if (haveChars) ini.Deinit();

    CharSelectScreen* screen = new CharSelectScreen();
    screen->pDescriptor = &CharSelectScreen::descriptor;
    screen->Init();
    memcpy(screen->pVardans, chars.vardans, sizeof screen->pVardans);
    memcpy(screen->pVexans, chars.vexans, sizeof screen->pVexans);
    screen->OnEnter();
    for (size_t i = 0; i < size && i < 256; i++) {
        const uint8_t b = data[i];
        screen->SelectCharacter((int)(b % 16) - 3, b & 1);
        screen->GetCharacterIndexFromName(chars.vardans[b % CHARSELECT_MAX_ENTRIES].pCharName);
        screen->Update();
        if (b & 2) screen->OnLeft();
        if (b & 4) screen->OnRight();
        if (b & 8) screen->OnCancel();
        screen->Draw(RenderContext());
    }
    screen->OnExit();
    screen->FreeResources();
    delete screen;

    if (parts.size() > 1) {
        SubtitledVideoScreen movie;
        if (Load(&ini, parts[1], "movie.ini")) {
            movie.pSubtitles = Subtitles_Read(&ini, &movie.subtitleCount);
            ini.Deinit();
        }
        const bool saved = g_SaveGameData.settings.bSubtitles;
        g_SaveGameData.settings.bSubtitles = true;
        for (int frame = -2; frame < 4000; frame++) movie.GetSubtitleForFrame(frame);
        g_SaveGameData.settings.bSubtitles = saved;
        free(movie.pSubtitles);
        movie.pSubtitles = nullptr;
        movie.subtitleCount = 0;
    }
    return 0;
}
