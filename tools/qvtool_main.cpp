// qvtool: the host-side data tools that build the disc from text sources.
#include <cstdio>

#include "ToolCommands.h"

static void Usage() {
    fprintf(stderr, "usage: qvtool COMMAND ARGS...\ncommands:\n");
    for (const QVToolCommand* c : QVToolCommand::All()) fprintf(stderr, "  %s %s\n", c->name, c->usage);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    const QVToolCommand* c = QVToolCommand::Find(argv[1]);
    if (!c) {
        fprintf(stderr, "qvtool: unknown command '%s'\n", argv[1]);
        Usage();
        return 2;
    }
    return c->main(argc - 2, argv + 2);
}
