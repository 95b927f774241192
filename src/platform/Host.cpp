#include "platform/Host.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

HostOptions gHostOptions;

namespace {

bool ParseLong(const char* text, long min, long max, long* out) {
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (errno || *end || v < min || v > max) return false;
    *out = v;
    return true;
}

// Returns the value of "--name=value" when arg is that option, else null.
const char* OptionValue(const char* arg, const char* name) {
    size_t n = strlen(name);
    if (strncmp(arg, name, n) == 0 && arg[n] == '=') return arg + n + 1;
    return nullptr;
}

}  // namespace

bool Host_ParseOptions(int argc, char** argv, int* outArgc, char** outArgv, std::string* error) {
    HostOptions opts;
    int n = 0;
    if (argc > 0) outArgv[n++] = argv[0];
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (strncmp(a, "--", 2) != 0) {
            outArgv[n++] = argv[i];
            continue;
        }
        const char* v;
        struct Path {
            const char* name;
            std::string* field;
        } paths[] = {{"--disc", &opts.disc},
                     {"--nand", &opts.nand},
                     {"--input", &opts.input},
                     {"--screenshot", &opts.screenshot},
                     {"--wav", &opts.wav}};
        bool taken = false;
        for (const Path& p : paths) {
            if ((v = OptionValue(a, p.name)) != nullptr) {
                if (!*v) {
                    *error = std::string("option ") + p.name + " needs a value";
                    return false;
                }
                *p.field = v;
                taken = true;
            }
        }
        if (taken) continue;
        long num;
        if ((v = OptionValue(a, "--frames")) != nullptr) {
            if (!ParseLong(v, 0, 1000000000L, &num)) {
                *error = std::string("bad frame count: ") + a;
                return false;
            }
            opts.frames = num;
        } else if ((v = OptionValue(a, "--mem-factor")) != nullptr) {
            if (!ParseLong(v, 1, 8, &num)) {
                *error = std::string("bad memory factor (1 to 8): ") + a;
                return false;
            }
            opts.memFactor = (int)num;
        } else if (strcmp(a, "--realtime") == 0) {
            opts.realtime = true;
        } else {
            *error = std::string("unknown option: ") + a;
            return false;
        }
    }
    outArgv[n] = nullptr;
    *outArgc = n;
    gHostOptions = opts;
    return true;
}

void Host_PrintUsage(FILE* out, const char* program) {
    fprintf(out,
            "usage: %s [host options] [game arguments]\n"
            "host options:\n"
            "  --disc=DIR        the disc folder (default: the built sample disc)\n"
            "  --nand=DIR        the flash-memory folder\n"
            "  --frames=N        press the power button at the end of frame N\n"
            "  --input=FILE      drive the remotes from an input script\n"
            "  --screenshot=DIR  write each displayed frame as a PNG file\n"
            "  --wav=FILE        write everything played to a WAV file\n"
            "  --realtime        pace frames at the display rate\n"
            "  --mem-factor=N    multiply the console's memory sizes by N (default 2)\n"
            "game arguments are joined into the game's command line (level=NAME, sound- ...)\n",
            program ? program : "game");
}
