// The command line: the input is the program's arguments, separated by NUL
// bytes. They go through the host's option parser, are joined into the
// game's command line as `main` joins them and parsed by the engine; then
// every switch found is read back.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "qv/core/QVCommandLine.h"
#include "qv/system/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"game"};
    std::string cur;
    for (size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            args.push_back(cur);
            cur.clear();
        } else {
            cur += (char)data[i];
        }
    }
    args.push_back(cur);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<char*> gameArgv(args.size() + 1, nullptr);
    int gameArgc = 0;
    std::string error;
    if (Host_ParseOptions((int)args.size(), argv.data(), &gameArgc, gameArgv.data(), &error)) {
        char commandLine[256];
        System_JoinCommandLine(gameArgc, gameArgv.data(), commandLine, (int)sizeof commandLine);
        System_InitCommandLineArgs(commandLine);
        for (int i = 0; i < cmdLine.count && i < QVCOMMANDLINE_MAX_PARAMS; i++)
            if (cmdLine.params[i].name) System_GetCommandLineParameter(cmdLine.params[i].name, false);
        for (const char* name : {"level", "pal", "sound", "mem-factor", ""}) {
            System_GetCommandLineParameter(name, false);
            System_GetCommandLineParameter(name, true);
        }
        // The table points into this text, which is going away.
        static char empty[1] = "";
        System_InitCommandLineArgs(empty);
    }
    gHostOptions = HostOptions();
    return 0;
}
