#pragma once
// Command registry of `qvtool`. Each tool file registers its commands with a
// static QVToolCommand, e.g.
//   static QVToolCommand cmd("ini", "compile IN.ini OUT.bni | dump IN.bni", IniToolMain,
//                            "IN.ini: text ini ...");
// Every command takes its inputs first and its output last. `qvtool --help`
// and `qvtool COMMAND --help` (or -h) print the usage and the help text (the
// input formats and limits) to stdout and exit 0. The entry receives the
// arguments after the command name and returns the process exit code (0 only
// when the output is whole, 1 for bad input, 2 for bad usage); diagnostics go
// to stderr and name the file once.
#include <vector>

typedef int (*QVToolMain)(int argc, char** argv);

struct QVToolCommand {
    const char* name;
    const char* usage;
    QVToolMain main;
    const char* help;
    QVToolCommand(const char* name, const char* usage, QVToolMain main, const char* help = "");
    static const std::vector<const QVToolCommand*>& All();
    static const QVToolCommand* Find(const char* name);
};
