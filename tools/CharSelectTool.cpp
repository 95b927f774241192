// `qvtool charselect dump FILE`: "CharSelectData.ini" as the character select
// screen reads it.
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/UserInterface/FrontEnd/CharSelectScreen.h"
#include "qv/ini/QVIni.h"

namespace {

// The index printed is the entry's place in its list, counted from 0. A list whose count is 0
// still prints its title line, so an empty list can be told from a missing one.
void PrintList(const char* title, const CharSelectInfo* list, int count) {
    printf("%s = %d\n", title, count);
    for (int i = 0; i < count; i++) {
        const CharSelectInfo& c = list[i];
        printf("    %d = %s name %s %s size %g %g topleft %g %g pos %g %g\n", i, c.pCharName, c.pCharDispName,
               c.pCharDispName2, (double)c.width, (double)c.height, (double)c.topleft.x, (double)c.topleft.y,
               (double)c.pos.x, (double)c.pos.y);
    }
}

int CharSelectToolMain(int argc, char** argv) {
    // The arguments start at the subcommand, so a right call has two: "dump" and the file. The
    // exit code is 2 for a wrong call, 1 for a file that cannot be opened, and 0 otherwise.
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool charselect dump FILE\n");
        return 2;
    }
    QVIni ini;
    std::string error;
    if (!Tool_OpenCompiledIni(argv[1], "charselect", &ini, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Static storage starts out zeroed, so a field that the read leaves alone is zero here. The
    // tool reads one file per run, so nothing from an earlier read can linger.
    static CharSelectData data;
    CharSelect_Read(&ini, &data);
    ini.Deinit();
    printf("NormalImage = %s\nSelectedImage = %s\nSelected2Image = %s\n", data.normalImage, data.selectedImage,
           data.selected2Image);
    PrintList("Vardans", data.vardans, data.vardanCount);
    PrintList("Vexans", data.vexans, data.vexanCount);
    // The note goes to stderr, which keeps stdout a plain listing, and the exit code stays 0
    // because the lists printed are still what the screen would show.
    if (data.dropped) fprintf(stderr, "%s: %d characters past the ten of a list are left out\n", argv[1], data.dropped);
    return 0;
}

}  // namespace

QVToolCommand sCharSelectCommand(
    "charselect", "dump FILE", CharSelectToolMain,
    "  FILE: a compiled \"CharSelectData.ini\". The sub-lines of its first line are read as the character\n"
    "  select screen reads them: \"NormalImage\", \"SelectedImage\", \"Selected2Image\" (material names, the\n"
    "  first of each counts), \"Vexans\" (from there on characters fill the trooper list), and under each of\n"
    "  these lines \"Button\" blocks of \"character\", \"name\", \"topleft\", \"pos\", \"width\" and \"height\".\n"
    "  At most ten characters a list: further ones are left out (a note on stderr says how many).\n"
    "  Prints the three material names and each list: index = character, the two name ids, avatar size,\n"
    "  its corner in the 256 by 256 avatar sheet and its screen position.\n");
