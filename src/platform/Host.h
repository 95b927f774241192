#pragma once
// Host options: arguments starting with "--" are the host's and are taken out
// before the rest becomes the game's command line.
#include <cstdio>
#include <string>
#include <vector>

struct HostOptions {
    std::string disc;        // --disc=DIR, the disc folder
    std::string nand;        // --nand=DIR, the flash-memory folder
    std::string input;       // --input=FILE, the remote input script
    std::string screenshot;  // --screenshot=DIR, PNG frames
    long screenshotEvery = 1;  // --screenshot-every=N, keep every Nth frame
    std::vector<long> screenshotAt;  // --screenshot-at=N,N,..., keep only these frames
    bool drawKept = false;     // --draw-kept, rasterise only the frames kept as screenshots
    std::string wav;         // --wav=FILE, everything played
    long frames = -1;        // --frames=N, press power at the end of frame N
    bool realtime = false;   // --realtime, pace frames at the display rate
    int memFactor = 2;       // --mem-factor=N, host multiple of the console's memory sizes
    // Console settings (SC): -1 or empty keeps the console's default.
    int language = -1;       // --language=NAME (english, german, french, ...)
    int aspect = -1;         // --aspect=4:3 or 16:9
    bool progressive = false;  // --progressive: progressive scan set and a progressive cable attached
    int soundMode = -1;      // --sound-mode=mono, stereo or surround
    bool help = false;       // --help or -h: print the usage and exit 0
};

extern HostOptions gHostOptions;

// Parses argv: host options go into gHostOptions, every other argument is
// copied (program name first) into outArgv, whose count goes to *outArgc.
// Returns false with a message in *error for an unknown or malformed option,
// an --input that is not a readable file, or a --wav or --screenshot that
// cannot be written (checked unless --help is given).
bool Host_ParseOptions(int argc, char** argv, int* outArgc, char** outArgv, std::string* error);
void Host_PrintUsage(FILE* out, const char* program);

// A name that stays inside the folder it is looked up in: relative, not
// empty, and with no ".." component ("/" and "\\" both separate components).
bool Host_PathStaysInside(const char* path);

// Process exit codes of a run shut down after it could not do what it was
// asked: the disc could not be read (missing, wrong or damaged), or the
// level named on the command line is not on it.
enum {
    HOST_EXIT_DISC = 3,
    HOST_EXIT_NO_LEVEL = 4,
};
// Records that the run could not do what it was asked (`code` one of the
// two above, `what` a short static text). The console carries on as it would
// (its error screens, the front end); a shutdown then leaves with this code
// instead of 0 and names `what` in its line. The first failure recorded is
// the one reported; the other ways out keep their own codes.
void Host_SetRunFailure(int code, const char* what);
// Records the failure as Host_SetRunFailure does and presses the power
// button: a run that cannot be what it was asked ends at once, through the
// game's own power-off path, with that code.
void Host_EndRun(int code, const char* what);
// The failure recorded (0 when none), and its text (null when none).
int Host_RunFailure();
const char* Host_RunFailureText();
// Tests: forget the failure.
void Host_ResetRunFailure();

// Frames for --frames=N: a frame ends at the draw-sync token 1 that the frame
// loop sets after its drawing and, while the game stands still in the idle
// function (a disc-error text), at each retrace the idle function waits for.
// At the end of frame N the power button is pressed, once.
void Host_CountFrame();
long Host_FrameCount();
void Host_ResetFrameCount();
