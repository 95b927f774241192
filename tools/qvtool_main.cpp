// qvtool: the host-side data tools that build the disc from text sources.
#include <cstdio>
#include <cstring>

#include "ToolCommands.h"

static bool IsHelp(const char* a) { return strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0; }

static void Usage(FILE* to) {
    fprintf(to,
            "usage: qvtool COMMAND ARGS...   (inputs first, output last)\n"
            "       qvtool COMMAND --help    (its inputs, formats and limits)\n"
            "commands:\n");
    for (const QVToolCommand* c : QVToolCommand::All()) fprintf(to, "  %s %s\n", c->name, c->usage);
}

int main(int argc, char** argv) {
    if (argc >= 2 && IsHelp(argv[1])) {
        Usage(stdout);
        return 0;
    }
    if (argc < 2) {
        Usage(stderr);
        return 2;
    }
    const QVToolCommand* c = QVToolCommand::Find(argv[1]);
    if (!c) {
        fprintf(stderr, "qvtool: unknown command '%s'\n", argv[1]);
        Usage(stderr);
        return 2;
    }
    // Help is looked for in every position before the tool runs, so no tool ever receives "-h" or
    // "--help" as an argument.
    for (int i = 2; i < argc; i++)
        if (IsHelp(argv[i])) {
            printf("usage: qvtool %s %s\n%s", c->name, c->usage, c->help);
            // The test of help[0] keeps strlen(...) - 1 from wrapping around on an empty text.
            if (c->help[0] && c->help[strlen(c->help) - 1] != '\n') printf("\n");
            return 0;
        }
    // For "qvtool tpl dump a.tpl" the tool gets argc 2 with argv[0] "dump". With no further
    // arguments argc is 0, so tools must check it before reading argv[0].
    return c->main(argc - 2, argv + 2);
}
