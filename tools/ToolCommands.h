#pragma once
// Command registry of `qvtool`. Each tool file registers its commands with a
// static QVToolCommand, e.g.
//   static QVToolCommand cmd("ini", "compile IN.ini OUT.bni | dump IN.bni", IniToolMain);
// The entry receives the arguments after the command name and returns the
// process exit code (0 on success); errors go to stderr naming the input.
#include <vector>

typedef int (*QVToolMain)(int argc, char** argv);

struct QVToolCommand {
    const char* name;
    const char* usage;
    QVToolMain main;
    QVToolCommand(const char* name, const char* usage, QVToolMain main);
    static const std::vector<const QVToolCommand*>& All();
    static const QVToolCommand* Find(const char* name);
};
