/*
 * Parses the host's command-line options, counts frames towards an optional power-off, and
 * remembers why a run failed. Host_ParseOptions fills a local set of options and publishes it in
 * gHostOptions only once everything has passed; Host_CountFrame later reads its frame limit from
 * there. The failure is a code and a text kept as a pair, which stay until reset and which the
 * shutdown side can query. Host_PathStaysInside uses none of this state and judges a path by its
 * text alone.
 */
#include "platform/Host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/HostScreenshot.h"
#include "platform/OS.h"

HostOptions gHostOptions;

namespace {

// Succeeds only when the whole text is a number within min and max, and leaves *out alone
// otherwise. "12x" fails because strtol stops at the x; leading spaces and a plus sign pass, as
// strtol accepts them.
bool ParseLong(const char* text, long min, long max, long* out) {
    if (!*text) return false;
    // strtol reports overflow through errno but does not clear it on success, so an old error
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (errno || *end || v < min || v > max) return false;
    *out = v;
    return true;
}

// Returns the value of "--name=value" when arg is that option, else null.
const char* OptionValue(const char* arg, const char* name) {
    // The test for '=' keeps apart names that share a beginning: "--screenshot-every=5" is not
    // "--screenshot", since a '-' follows the name. An empty value returns a pointer to an empty
    // string and not null, so callers can tell it from an absent option.
    size_t n = strlen(name);
    if (strncmp(arg, name, n) == 0 && arg[n] == '=') return arg + n + 1;
    return nullptr;
}

// The tables of these end with a null name, which is what stops LookUp.
struct Named {
    const char* name;
    int value;
};

// Console language settings, as SCGetLanguage reports them.
const Named kLanguages[] = {{"japanese", 0}, {"english", 1}, {"german", 2},  {"french", 3},
                            {"spanish", 4},  {"italian", 5}, {"dutch", 6},   {"chinese-simplified", 7},
                            {"chinese-traditional", 8},      {"korean", 9},  {nullptr, -1}};
const Named kAspects[] = {{"4:3", 0}, {"16:9", 1}, {nullptr, -1}};
const Named kSoundModes[] = {{"mono", 0}, {"stereo", 1}, {"surround", 2}, {nullptr, -1}};

// Returns -1 for an unknown name, which the parser turns into an error. A table value must
// therefore not be negative; -1 is also how HostOptions says that a setting was not given.
int LookUp(const char* text, const Named* table) {
    for (; table->name; table++)
        if (strcmp(text, table->name) == 0) return table->value;
    return -1;
}

long sFrameCount = 0;

}  // namespace

void Host_CountFrame() {
    sFrameCount++;
    // Tested for equality, so frames counted after the limit do not press the button again. The
    // default of -1 means no limit.
    if (gHostOptions.frames >= 0 && sFrameCount == gHostOptions.frames) {
        // The power-off blacks the display out before the next retrace:
        // frame N's screenshot is taken now, of the picture it left.
        Screenshot_OnRetrace();
        OSHostRaisePower();
    }
}

long Host_FrameCount() { return sFrameCount; }

namespace {

// The atomic code decides whose failure is kept. The text is held as a bare pointer, so it must
// outlive the run's last query.
struct RunFailure {
    std::atomic<int> code{0};
    const char* what = nullptr;
};
RunFailure sRunFailure;

}  // namespace

void Host_SetRunFailure(int code, const char* what) {
    int none = 0;
    // The exchange succeeds only while the code is still 0, so a later failure changes neither the
    // code nor the text. A code of 0 would not count as a failure.
    if (sRunFailure.code.compare_exchange_strong(none, code)) sRunFailure.what = what;
}

void Host_EndRun(int code, const char* what) {
    Host_SetRunFailure(code, what);
    OSHostRaisePower();
}

int Host_RunFailure() { return sRunFailure.code.load(); }
const char* Host_RunFailureText() { return sRunFailure.code.load() ? sRunFailure.what : nullptr; }

void Host_ResetRunFailure() {
    // The text goes first: if the code were cleared before it, a failure recorded in between could
    // lose its text.
    sRunFailure.what = nullptr;
    sRunFailure.code.store(0);
}
void Host_ResetFrameCount() { sFrameCount = 0; }

namespace {

// What the run reads and writes must be usable before it starts: the input
// script a readable file, the sound file and the screenshot folder writable.
bool CheckPaths(const HostOptions& o, std::string* error) {
    struct stat st;
    // Checks the folder in which a new file would be made: "out/a.wav" tests "out", "a.wav" tests
    // the current folder, and "/a.wav" tests the root.
    auto parentWritable = [&](const std::string& path) {
        size_t slash = path.find_last_of('/');
        std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(parent.c_str(), W_OK) == 0;
    };
    if (!o.input.empty()) {
        if (stat(o.input.c_str(), &st) != 0 || access(o.input.c_str(), R_OK) != 0) {
            *error = "--input=" + o.input + ": cannot read the input script: " + strerror(errno);
            return false;
        }
        // A readable folder passes both calls above, so it needs a test of its own.
        if (S_ISDIR(st.st_mode)) {
            *error = "--input=" + o.input + ": is a directory, not an input script";
            return false;
        }
    }
    if (!o.wav.empty()) {
        const bool exists = stat(o.wav.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) {
            *error = "--wav=" + o.wav + ": is a directory, not a file to write";
            return false;
        }
        // An existing file needs write permission itself, whatever its folder allows; a new one
        // needs a folder that can be written.
        if (exists ? access(o.wav.c_str(), W_OK) != 0 : !parentWritable(o.wav)) {
            *error = "--wav=" + o.wav + ": cannot be written (its folder is missing or read-only)";
            return false;
        }
    }
    if (!o.screenshot.empty()) {
        const bool exists = stat(o.screenshot.c_str(), &st) == 0;
        if (exists && !S_ISDIR(st.st_mode)) {
            *error = "--screenshot=" + o.screenshot + ": is a file, not a folder";
            return false;
        }
        if (exists && access(o.screenshot.c_str(), W_OK) != 0) {
            *error = "--screenshot=" + o.screenshot + ": cannot be written (the folder is read-only)";
            return false;
        }
        // The run makes the folder at its first kept frame. Made here and taken
        // away again, so that one that cannot be made (its parent missing or
        // read-only, a name too long, a link to nowhere) is refused now.
        if (!exists) {
            // mkdir makes one level only, so a missing parent fails here. A link to nowhere fails
            // too: stat follows it and finds nothing, while mkdir finds the name already taken.
            if (mkdir(o.screenshot.c_str(), 0777) != 0) {
                *error = "--screenshot=" + o.screenshot + ": cannot make the folder: " + strerror(errno);
                return false;
            }
            rmdir(o.screenshot.c_str());
        }
    }
    return true;
}

}  // namespace

// Walks the arguments once, then runs the checks that need all of them. outArgv needs room for
// argc + 1 pointers, since every argument may pass through and a null is added at the end. The
// pointers are argv's own, not copies. On failure gHostOptions is unchanged, though outArgv may be
// partly filled. When an option is repeated, the last one counts.
bool Host_ParseOptions(int argc, char** argv, int* outArgc, char** outArgv, std::string* error) {
    HostOptions opts;
    int n = 0;
    bool everyGiven = false;
    if (argc > 0) outArgv[n++] = argv[0];
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // Parsing goes on after this, so a bad option later in the line is still an error; only
        // the path checks are skipped.
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            opts.help = true;
            continue;
        }
        // Only two dashes mark a host option: "-x" goes to the game, while a bare "--" ends up as
        // an unknown option.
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
                // An empty string in HostOptions means not given, so without this "--wav=" would
                // be accepted and do nothing.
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
        // A value has to be joined by '='. "--frames 10" matches none of these branches and ends
        // as an unknown option.
        if ((v = OptionValue(a, "--frames")) != nullptr) {
            // 0 would never be reached: a run without --frames is how to run for ever.
            if (!ParseLong(v, 1, 1000000000L, &num)) {
                *error = std::string("bad frame count (1 or more): ") + a;
                return false;
            }
            opts.frames = num;
        } else if ((v = OptionValue(a, "--screenshot-every")) != nullptr) {
            if (!ParseLong(v, 1, 1000000000L, &num)) {
                *error = std::string("bad screenshot interval (a frame count of 1 or more): ") + a;
                return false;
            }
            opts.screenshotEvery = num;
            everyGiven = true;
        } else if ((v = OptionValue(a, "--screenshot-at")) != nullptr) {
            // A repeated list replaces the earlier one and does not add to it.
            opts.screenshotAt.clear();
            // Takes one item per pass. At a comma p is moved onto it and the loop's p++ steps
            // past, so "10,20" gives 10 and 20, while "10," leaves an empty last item that
            // ParseLong refuses. Order and duplicates are kept as given.
            for (const char* p = v;; p++) {
                const char* end = strchr(p, ',');
                const std::string item = end ? std::string(p, end) : std::string(p);
                if (!ParseLong(item.c_str(), 1, 1000000000L, &num)) {
                    *error = std::string("bad screenshot frame list (frame counts of 1 or more, comma-separated): ") + a;
                    return false;
                }
                opts.screenshotAt.push_back(num);
                if (!end) break;
                p = end;
            }
        } else if (strcmp(a, "--draw-kept") == 0) {
            opts.drawKept = true;
        } else if ((v = OptionValue(a, "--mem-factor")) != nullptr) {
            if (!ParseLong(v, 1, 8, &num)) {
                *error = std::string("bad memory factor (1 to 8): ") + a;
                return false;
            }
            opts.memFactor = (int)num;
        } else if (strcmp(a, "--realtime") == 0) {
            opts.realtime = true;
        } else if (strcmp(a, "--progressive") == 0) {
            opts.progressive = true;
        } else if ((v = OptionValue(a, "--language")) != nullptr) {
            if ((opts.language = LookUp(v, kLanguages)) < 0) {
                *error = std::string("unknown language: ") + a;
                return false;
            }
        } else if ((v = OptionValue(a, "--aspect")) != nullptr) {
            if ((opts.aspect = LookUp(v, kAspects)) < 0) {
                *error = std::string("bad aspect ratio (4:3 or 16:9): ") + a;
                return false;
            }
        } else if ((v = OptionValue(a, "--sound-mode")) != nullptr) {
            if ((opts.soundMode = LookUp(v, kSoundModes)) < 0) {
                *error = std::string("bad sound mode (mono, stereo or surround): ") + a;
                return false;
            }
        } else {
            *error = std::string("unknown option: ") + a;
            return false;
        }
    }
    // Tested after the loop because the two can come in either order. The flag is needed since
    // "--screenshot-every=1" leaves the same value as the default.
    if (everyGiven && !opts.screenshotAt.empty()) {
        *error = "--screenshot-every and --screenshot-at pick the kept frames two ways: give one of them";
        return false;
    }
    // Left until the options themselves are known to be good, as this step touches the disk and
    // may briefly make a folder.
    if (!opts.help && !CheckPaths(opts, error)) return false;
    outArgv[n] = nullptr;
    *outArgc = n;
    gHostOptions = opts;
    return true;
}

void Host_PrintUsage(FILE* out, const char* program) {
    // The whole text is one format string with the program name as its only argument, so a percent
    // sign added to it must be doubled.
    fprintf(out,
            "usage: %s [host options] [game arguments]\n"
            "host options:\n"
            "  --help, -h        print this text and exit\n"
            "  --disc=DIR        the disc folder (default: the built sample disc)\n"
            "  --nand=DIR        the flash-memory folder\n"
            "  --frames=N        press the power button at the end of frame N (1 or more;\n"
            "                    without it the game runs until Ctrl-C stops it)\n"
            "  --input=FILE      drive the remotes from an input script (a readable file)\n"
            "  --screenshot=DIR  write each displayed frame as a PNG file (DIR/frameNNNNNN.png)\n"
            "  --screenshot-every=N  keep only every Nth frame's screenshot\n"
            "  --screenshot-at=N,N,...  keep only these frames' screenshots\n"
            "  --draw-kept       draw the pixels of the kept screenshots' frames only (and of the two\n"
            "                    frames before each): the same run, quicker, the other frames not drawn\n"
            "  --wav=FILE        write everything played to a WAV file (its folder must be writable)\n"
            "  --realtime        pace frames at the display rate\n"
            "  --mem-factor=N    multiply the console's memory sizes by N (default 2)\n"
            "  --language=NAME   console language: japanese, english, german, french, spanish,\n"
            "                    italian, dutch, chinese-simplified, chinese-traditional, korean\n"
            "  --aspect=RATIO    console aspect ratio: 4:3 or 16:9\n"
            "  --progressive     progressive scan on, with a progressive cable attached\n"
            "  --sound-mode=M    console sound mode: mono, stereo or surround\n"
            "game arguments (the words without \"--\") are joined into the game's command line:\n"
            "  level=NAME        start in the level NAME instead of the front end; the names are the\n"
            "                    \"level\" entries of the disc's levels.ini, which the front end's Level\n"
            "                    Select lists (a name not there is refused at start, exit code 4)\n"
            "  DebugCamera       the second remote drives the debug camera\n"
            "  sound-            no sound for the level chunks and no dialogue phrases\n"
            "exit codes (the last line of the run names its way out):\n"
            "  0   shutdown: the power button (--frames=N presses it)\n"
            "  2   a bad host option or input script; nothing started\n"
            "  3   the disc could not be read (its folder, or an archive of it, missing or damaged)\n"
            "  4   the level of level=NAME is not on the disc\n"
            "  10  restart; 11 return to the console menu; 12 return to the data manager\n"
            "  70  fatal error\n",
            program ? program : "game");
}

// Splits the path at both kinds of slash and refuses a component of exactly two dots: "a/../b" is
// refused, "a/..b" passes. Nothing is looked up on disk.
bool Host_PathStaysInside(const char* path) {
    if (!path || !*path || path[0] == '/' || path[0] == '\\') return false;
    const char* p = path;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') end++;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        // Steps over the separator, or stays on the final null so that the loop ends. Doubled
        // slashes give an empty component, which passes.
        p = *end ? end + 1 : end;
    }
    return true;
}
