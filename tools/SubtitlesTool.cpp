// `qvtool subtitles dump FILE`: a movie's subtitle ranges as its movie screen
// reads them from the compiled "<movie>.ini".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/UserInterface/FrontEnd/SubtitledVideoScreen.h"
#include "qv/ini/QVIni.h"

namespace {

// Returns 2 for bad usage and 1 for a file that can't be opened as a compiled ini, so stdout gets
// text only after a good open.
int SubtitlesToolMain(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool subtitles dump FILE\n");
        return 2;
    }
    QVIni ini;
    std::string error;
    if (!Tool_OpenCompiledIni(argv[1], "subtitles", &ini, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int count = 0;
    SubtitleInfo* list = Subtitles_Read(&ini, &count);
    // Released before the printing, so the loop below needs entries that do not point into the
    // ini.
    ini.Deinit();
    printf("subtitles = %d\n", count);
    for (int i = 0; i < count; i++)
        printf("subtitle %d = %d %d %s\n", i, list[i].startFrame, list[i].endFrame, list[i].subtitleID);
    // The list belongs to this function once Subtitles_Read has returned it, and nothing uses it
    // after the loop.
    free(list);
    return 0;
}

}  // namespace

// Being a static object, it enters the command registry through its constructor, before main looks
// commands up.
QVToolCommand sSubtitlesCommand(
    "subtitles", "dump FILE", SubtitlesToolMain,
    "  FILE: a movie's compiled subtitle file (\"<movie>.ini\"). The sub-lines of its first line are read as\n"
    "  the movie screen reads them: \"numSubtitles\" (at least 1, before the first subtitle), then up to that\n"
    "  many \"Subtitle\" blocks of \"startFrame\", \"endFrame\" and \"subtitleID\" (a key of the cutscene table\n"
    "  \"Cutscene_<first three letters of the movie>.mst\"). Reading stops at a subtitle before the count or\n"
    "  past it. Prints the count read and each subtitle as: index = start end id (shown from start up to,\n"
    "  not including, end).\n");
