/*
 * Plays an input script as four remotes. Loading turns the text into one event list per remote,
 * sorted by frame; each WPADHostRead then counts one frame, applies the events that are due,
 * answers waiting requests and builds the samples from the resulting state. Pointer switches and
 * information requests are only noted when made and finish in the next read, so a remote that is
 * not read never answers them. Everything lives in sWPAD, which the game-side calls, the script
 * and the host controls all change.
 */
#include "platform/WPAD.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/Host.h"
#include "platform/KPAD.h"
#include "platform/OS.h"

namespace {

enum Command {
    CMD_Connect,
    CMD_Disconnect,
    CMD_Press,
    CMD_Release,
    CMD_Stick,
    CMD_RStick,
    CMD_Accel,
    CMD_NunchukAccel,
    CMD_Pointer,
    CMD_PointerOff,
    CMD_Horizon,
    CMD_Extension,
    CMD_Samples,
    CMD_Error,
    CMD_Battery,
    CMD_NewestError,
    CMD_AccelStep,
};

// One parsed script line. Commands with real-number arguments use v, and n holds a whole-number
// argument or the device type of an extension command.
struct Event {
    long frame;
    int remote;
    Command cmd;
    u32 buttons;    // press/release: remote word
    u32 clButtons;  // press/release: classic word
    float v[3];
    int n;
};

// The state of one remote, which holds until an event or a call changes it. The prev words are the
// buttons as of the last read that delivered samples; presses and releases are found by comparing
// them with the current words.
struct Remote {
    bool connected = false;
    u32 hold = 0, prevHold = 0;
    u32 clHold = 0, prevClHold = 0;
    KPADVec2 stick = {0, 0}, rstick = {0, 0}, pos = {0, 0}, horizon = {1, 0};
    KPADVec3 acc = {0, -1, 0}, nunchukAcc = {0, -1, 0};
    // The sensor bar is in view. This is kept apart from dpd, the pointer being switched on; a
    // valid position needs both.
    bool pointerSeen = false;
    int extension = WPAD_DEV_CORE;
    int samples = 1;
    int error = 0;
    int newestError = 0;
    KPADVec3 accStep = {0, 0, 0};
    int battery = 4;
    bool dpd = false;
    u32 format = WPAD_FMT_CORE_ACC_DPD;
    bool motor = false;
    int motorStarts = 0;  // times the motor went from off to on
    // Counts reads even while the remote is disconnected, since a scripted connect can only take
    // effect through a read.
    long reads = 0;
    // Index of the first event in this remote's list that has not been applied yet.
    size_t nextEvent = 0;
    int disconnects = 0;
    void (*connectCallback)(s32, s32) = nullptr;
    void (*dpdCallback)(s32, s32) = nullptr;
    WPADExtensionCallback extensionCallback = nullptr;
    bool dpdCallbackDue = false;
    bool dpdWanted = false;  // the state a pending pointer switch goes to
    s32 dpdReason = KPAD_STATE_CTRL_DPD_FINISHED;  // what the pending switch reports
    // The caller's buffer, written during the read that answers the request, so it must stay valid
    // until then.
    WPADInfo* infoOut = nullptr;
    WPADCallback infoCallback = nullptr;
};

// The module's own state.
struct WPADState {
    Remote remotes[WPAD_MAX_CONTROLLERS];
    std::vector<Event> events[WPAD_MAX_CONTROLLERS];
    std::vector<WPADHostMotorChange> motorLog;
    bool motorEnabled = true;
    // Keeps the exit report from being registered twice; WPADHostReset leaves it set because the
    // registration outlasts a reset.
    bool motorReportSet = false;
    WPADAlloc alloc = nullptr;
    WPADFree free = nullptr;
};
WPADState sWPAD;

// The classic flag chooses the button word, as the two sets reuse the same bits: Left and cUp are
// both 0x0001.
struct ButtonName {
    const char* name;
    u32 bit;
    bool classic;
};

const ButtonName kButtons[] = {
    {"Left", WPAD_BUTTON_LEFT, false},      {"Right", WPAD_BUTTON_RIGHT, false},
    {"Down", WPAD_BUTTON_DOWN, false},      {"Up", WPAD_BUTTON_UP, false},
    {"Plus", WPAD_BUTTON_PLUS, false},      {"2", WPAD_BUTTON_2, false},
    {"1", WPAD_BUTTON_1, false},            {"B", WPAD_BUTTON_B, false},
    {"A", WPAD_BUTTON_A, false},            {"Minus", WPAD_BUTTON_MINUS, false},
    {"Home", WPAD_BUTTON_HOME, false},      {"Z", WPAD_BUTTON_Z, false},
    {"C", WPAD_BUTTON_C, false},            {"cUp", WPAD_CL_BUTTON_UP, true},
    {"cLeft", WPAD_CL_BUTTON_LEFT, true},   {"cZR", WPAD_CL_TRIGGER_ZR, true},
    {"cX", WPAD_CL_BUTTON_X, true},         {"cA", WPAD_CL_BUTTON_A, true},
    {"cY", WPAD_CL_BUTTON_Y, true},         {"cB", WPAD_CL_BUTTON_B, true},
    {"cZL", WPAD_CL_TRIGGER_ZL, true},      {"cR", WPAD_CL_TRIGGER_R, true},
    {"cPlus", WPAD_CL_BUTTON_PLUS, true},   {"cHome", WPAD_CL_BUTTON_HOME, true},
    {"cMinus", WPAD_CL_BUTTON_MINUS, true}, {"cL", WPAD_CL_TRIGGER_L, true},
    {"cDown", WPAD_CL_BUTTON_DOWN, true},   {"cRight", WPAD_CL_BUTTON_RIGHT, true},
};

bool ParseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    float v = strtof(s.c_str(), &end);
    // The whole word must be a number: "1.5x" stops at the x and is refused.
    if (*end) return false;
    *out = v;
    return true;
}

// Takes a decimal number within min and max, both included. A number too large for long comes back
// from strtol as the largest long, which the range check then refuses.
bool ParseInt(const std::string& s, long min, long max, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    if (*end || v < min || v > max) return false;
    *out = v;
    return true;
}

// Parses one non-blank line into an event; false with a reason.
bool ParseLine(const std::vector<std::string>& w, Event* e, std::string* why) {
    long num;
    // The comma form used throughout stores the reason first and then returns false.
    if (w.size() < 3) return *why = "expected FRAME REMOTE COMMAND", false;
    if (!ParseInt(w[0], 1, 1000000000L, &num)) return *why = "bad frame number '" + w[0] + "'", false;
    e->frame = num;
    if (!ParseInt(w[1], 0, WPAD_MAX_CONTROLLERS - 1, &num)) return *why = "bad remote '" + w[1] + "' (0 to 3)", false;
    e->remote = (int)num;
    // The caller passes an uninitialised event, so the fields a command does not use are cleared
    // here.
    e->buttons = e->clButtons = 0;
    e->v[0] = e->v[1] = e->v[2] = 0;
    e->n = 0;
    const std::string& c = w[2];
    size_t args = w.size() - 3;
    // The argument count must match exactly; missing numbers are not filled in with zeros.
    auto floats = [&](size_t count) {
        if (args != count) return *why = c + " takes " + std::to_string(count) + " numbers", false;
        for (size_t i = 0; i < count; i++)
            if (!ParseFloat(w[3 + i], &e->v[i])) return *why = "bad number '" + w[3 + i] + "'", false;
        return true;
    };
    auto integer = [&](long min, long max) {
        if (args != 1 || !ParseInt(w[3], min, max, &num))
            return *why = c + " takes one whole number from " + std::to_string(min) + " to " + std::to_string(max),
                   false;
        e->n = (int)num;
        return true;
    };
    if (c == "connect" || c == "disconnect") {
        if (args) return *why = c + " takes no arguments", false;
        e->cmd = c == "connect" ? CMD_Connect : CMD_Disconnect;
        return true;
    }
    if (c == "press" || c == "release") {
        e->cmd = c == "press" ? CMD_Press : CMD_Release;
        if (!args) return *why = c + " needs at least one button", false;
        // One line may mix remote and classic buttons, as each name goes to its own word. A single
        // unknown name refuses the line.
        for (size_t i = 3; i < w.size(); i++) {
            const ButtonName* b = nullptr;
            for (const ButtonName& k : kButtons)
                if (w[i] == k.name) b = &k;
            if (!b) return *why = "unknown button '" + w[i] + "'", false;
            (b->classic ? e->clButtons : e->buttons) |= b->bit;
        }
        return true;
    }
    // The command is set before its arguments are checked, which does no harm because the loader
    // drops an event whose line fails.
    if (c == "stick") return e->cmd = CMD_Stick, floats(2);
    if (c == "rstick") return e->cmd = CMD_RStick, floats(2);
    if (c == "accel") return e->cmd = CMD_Accel, floats(3);
    if (c == "accel-step") return e->cmd = CMD_AccelStep, floats(3);
    if (c == "newest-error") return e->cmd = CMD_NewestError, integer(-128, 127);
    if (c == "nunchuk-accel") return e->cmd = CMD_NunchukAccel, floats(3);
    if (c == "horizon") return e->cmd = CMD_Horizon, floats(2);
    if (c == "pointer") {
        // Tested before the numeric form, which would report "off" as a wrong argument count.
        if (args == 1 && w[3] == "off") return e->cmd = CMD_PointerOff, true;
        return e->cmd = CMD_Pointer, floats(2);
    }
    if (c == "extension") {
        e->cmd = CMD_Extension;
        if (args == 1 && w[3] == "nunchuk") return e->n = WPAD_DEV_FREESTYLE, true;
        if (args == 1 && w[3] == "classic") return e->n = WPAD_DEV_CLASSIC, true;
        if (args == 1 && w[3] == "none") return e->n = WPAD_DEV_CORE, true;
        return *why = "extension takes nunchuk, classic or none", false;
    }
    if (c == "samples") return e->cmd = CMD_Samples, integer(1, 16);
    if (c == "error") return e->cmd = CMD_Error, integer(-128, 127);
    if (c == "battery") return e->cmd = CMD_Battery, integer(0, 4);
    return *why = "unknown command '" + c + "'", false;
}

// Does nothing for a remote already connected, so the callbacks run once per connection. Buttons
// start released: a press scripted before the connect is forgotten. An extension attached
// beforehand is kept and is announced after the connection itself.
void Connect(s32 chan) {
    Remote& r = sWPAD.remotes[chan];
    if (r.connected) return;
    r.connected = true;
    r.prevHold = r.hold = 0;
    r.prevClHold = r.clHold = 0;
    if (r.connectCallback) r.connectCallback(chan, WPAD_ERR_NONE);
    if (r.extension != WPAD_DEV_CORE && r.extensionCallback) r.extensionCallback(chan, r.extension);
}

// Shared by the script, the game's WPADDisconnect and the host control. The state is cleared
// before the callback runs, so a callback that asks about the remote already finds it gone. The
// extension is dropped without its own callback and must be attached again after a reconnect.
void Disconnect(s32 chan) {
    Remote& r = sWPAD.remotes[chan];
    if (!r.connected) return;
    r.connected = false;
    WPADHostSpeakerDisconnected(chan);
    r.extension = WPAD_DEV_CORE;
    r.dpd = false;
    r.hold = r.prevHold = r.clHold = r.prevClHold = 0;
    if (r.connectCallback) r.connectCallback(chan, WPAD_ERR_NO_CONTROLLER);
}

void Apply(s32 chan, const Event& e) {
    Remote& r = sWPAD.remotes[chan];
    switch (e.cmd) {
        case CMD_Connect:
            Connect(chan);
            break;
        case CMD_Disconnect:
            Disconnect(chan);
            break;
        case CMD_Press:
            // Only the held state changes here; the read derives the edges. A press and a release
            // of A in the same frame therefore cancel out and no trigger is seen.
            r.hold |= e.buttons;
            r.clHold |= e.clButtons;
            break;
        case CMD_Release:
            r.hold &= ~e.buttons;
            r.clHold &= ~e.clButtons;
            break;
        case CMD_Stick:
            r.stick = {e.v[0], e.v[1]};
            break;
        case CMD_RStick:
            r.rstick = {e.v[0], e.v[1]};
            break;
        case CMD_Accel:
            r.acc = {e.v[0], e.v[1], e.v[2]};
            break;
        case CMD_NunchukAccel:
            r.nunchukAcc = {e.v[0], e.v[1], e.v[2]};
            break;
        case CMD_Pointer:
            r.pos = {e.v[0], e.v[1]};
            r.pointerSeen = true;
            break;
        case CMD_PointerOff:
            // The last position stays stored but is not delivered while the bar is out of view.
            r.pointerSeen = false;
            break;
        case CMD_Horizon:
            r.horizon = {e.v[0], e.v[1]};
            break;
        case CMD_Extension:
            // Attaching what is already attached is not a change and calls nothing.
            if (r.extension == e.n) break;
            r.extension = e.n;
            // While disconnected the new type is only stored; Connect announces it later.
            if (r.connected && r.extensionCallback) r.extensionCallback(chan, e.n);
            break;
        case CMD_Samples:
            r.samples = e.n;
            break;
        case CMD_Error:
            r.error = e.n;
            break;
        case CMD_Battery:
            r.battery = e.n;
            break;
        case CMD_NewestError:
            r.newestError = e.n;
            break;
        case CMD_AccelStep:
            r.accStep = {e.v[0], e.v[1], e.v[2]};
            break;
    }
}

}  // namespace

// Parses into local lists first, so the live ones are replaced only once the whole text has been
// accepted. A null text counts as an empty script.
bool WPADHostLoadScript(const char* text, std::string* error) {
    std::vector<Event> events[WPAD_MAX_CONTROLLERS];
    std::istringstream in(text ? text : "");
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        lineNo++;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        // Splitting on white space also swallows a carriage return, so scripts with Windows line
        // ends work although the file is opened in binary mode.
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        Event e;
        std::string why;
        if (!ParseLine(w, &e, &why)) {
            if (error) *error = "input script line " + std::to_string(lineNo) + ": " + why;
            // A bad line also drops the script loaded earlier, so no remote goes on playing old
            // events.
            for (auto& v : sWPAD.events) v.clear();
            return false;
        }
        events[e.remote].push_back(e);
    }
    for (int i = 0; i < WPAD_MAX_CONTROLLERS; i++) {
        // The sort has to be stable: events of the same frame keep their order in the script, so a
        // connect followed by a press in one frame leaves the button held.
        std::stable_sort(events[i].begin(), events[i].end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
        sWPAD.events[i] = std::move(events[i]);
        // The list starts over but the read count does not. After 50 reads, the events of frames 1
        // to 51 of a newly loaded script take effect together in the next read.
        sWPAD.remotes[i].nextEvent = 0;
    }
    return true;
}

// A scripted run ends with one line per remote whose motor ran, so that a
// run's rumble can be checked from its output.
static void ReportMotorsAtExit() {
    for (int i = 0; i < WPAD_MAX_CONTROLLERS; i++)
        if (sWPAD.remotes[i].motorStarts > 0)
            printf("WPAD: remote %d rumbled %d times\n", i, sWPAD.remotes[i].motorStarts);
}

bool WPADHostLoadScriptFromOptions() {
    // Running without a script is a normal case, not a failure.
    if (gHostOptions.input.empty()) return true;
    if (!sWPAD.motorReportSet) {
        sWPAD.motorReportSet = true;
        OSHostAtExit(ReportMotorsAtExit);
    }
    std::ifstream f(gHostOptions.input, std::ios::binary);
    if (!f) {
        fprintf(stderr, "cannot read the input script %s\n", gHostOptions.input.c_str());
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    std::string error;
    if (!WPADHostLoadScript(ss.str().c_str(), &error)) {
        fprintf(stderr, "%s: %s\n", gHostOptions.input.c_str(), error.c_str());
        return false;
    }
    return true;
}

// The order matters: events come first, so that the answers and samples already show this frame's
// state. Returns the number of samples written, newest at index 0, or 0 for a bad channel, a
// disconnected remote or no buffer.
s32 WPADHostRead(s32 chan, KPADStatus* samples, u32 length) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS) return 0;
    Remote& r = sWPAD.remotes[chan];
    // Counted before the events are looked at, so the first read is frame 1.
    r.reads++;
    const std::vector<Event>& ev = sWPAD.events[chan];
    while (r.nextEvent < ev.size() && ev[r.nextEvent].frame <= r.reads) Apply(chan, ev[r.nextEvent++]);
    // Answers to requests made since the last read.
    if (r.dpdCallbackDue) {
        // A pointer switch finishes with the next read: the state changes
        // and the callback comes together.
        r.dpdCallbackDue = false;
        // The connection is tested again because an event of this very read may have removed the
        // remote. A switch that failed when it was asked for leaves the pointer state alone.
        if (r.dpdReason == KPAD_STATE_CTRL_DPD_FINISHED) r.dpd = r.connected && r.dpdWanted;
        // The due flag is already cleared, so a callback may ask for another switch, which then
        // finishes in the read after this one.
        if (r.dpdCallback) r.dpdCallback(chan, r.dpdReason);
    }
    if (r.infoCallback) {
        WPADCallback cb = r.infoCallback;
        // Cleared before the call, so that the callback can start a new request without it being
        // wiped afterwards.
        r.infoCallback = nullptr;
        // The caller's buffer is left untouched when the remote has gone; the callback then
        // carries only the error.
        if (r.connected && r.infoOut) {
            WPADInfo info = {};
            info.dpd = r.dpd;
            info.attach = r.extension != WPAD_DEV_CORE;
            info.battery = (u8)r.battery;
            // Level 1 is low but not nearly empty; level 0 sets both flags.
            info.lowBat = r.battery <= 1;
            info.nearempty = r.battery == 0;
            *r.infoOut = info;
        }
        cb(chan, r.connected ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER);
    }
    // Leaves before the prev words are updated, so a button change met by a read without a buffer
    // still shows as an edge in the next read that delivers samples, if it still holds then.
    if (!r.connected || !samples || length == 0) return 0;
    // A short buffer reduces the number of samples made. The oldest is then the last one that
    // fits, so the button edges are not cut off.
    u32 n = std::min<u32>((u32)r.samples, length);
    for (u32 i = 0; i < n; i++) {
        KPADStatus s;
        memset(&s, 0, sizeof s);
        bool oldest = i == n - 1;  // changes come with the frame's first sample
        s.hold = r.hold;
        s.trig = oldest ? r.hold & ~r.prevHold : 0;
        s.release = oldest ? r.prevHold & ~r.hold : 0;
        float step = (float)(n - 1 - i);  // 0 for the oldest
        // With three samples, acc.x 0 and accStep.x 0.1, the x values from index 0 on are 0.2, 0.1
        // and 0.
        s.acc = {r.acc.x + step * r.accStep.x, r.acc.y + step * r.accStep.y, r.acc.z + step * r.accStep.z};
        s.acc_value = 1.0f;
        s.horizon = r.horizon;
        // Without a valid pointer the position stays at the zeros set above.
        s.dpd_valid_fg = r.dpd && r.pointerSeen ? 1 : 0;
        if (s.dpd_valid_fg > 0) s.pos = r.pos;
        s.dev_type = (u8)r.extension;
        // The newest sample's own error applies only when the frame has several samples, and 0
        // means none is set. With three samples, error 0 and newest error -1, the codes are -1, 0,
        // 0.
        s.wpad_err = (s8)(i == 0 && n > 1 && r.newestError ? r.newestError : r.error);
        s.data_format = (u8)r.format;
        // The stick command feeds whichever extension is attached; with none, the extension status
        // stays zero.
        if (r.extension == WPAD_DEV_FREESTYLE) {
            s.ex_status.fs.stick = r.stick;
            s.ex_status.fs.acc = r.nunchukAcc;
            s.ex_status.fs.acc_value = 1.0f;
        } else if (r.extension == WPAD_DEV_CLASSIC) {
            s.ex_status.cl.hold = r.clHold;
            s.ex_status.cl.trig = oldest ? r.clHold & ~r.prevClHold : 0;
            s.ex_status.cl.release = oldest ? r.prevClHold & ~r.clHold : 0;
            s.ex_status.cl.lstick = r.stick;
            s.ex_status.cl.rstick = r.rstick;
        }
        samples[i] = s;
    }
    // Updated once per delivering read, after the samples, because each of them is compared with
    // the previous frame's buttons.
    r.prevHold = r.hold;
    r.prevClHold = r.clHold;
    return (s32)n;
}

void WPADHostSetConnectCallback(s32 chan, void (*callback)(s32, s32)) {
    if (chan >= 0 && chan < WPAD_MAX_CONTROLLERS) sWPAD.remotes[chan].connectCallback = callback;
}

void WPADHostSetDpdCallback(s32 chan, void (*callback)(s32, s32)) {
    if (chan >= 0 && chan < WPAD_MAX_CONTROLLERS) sWPAD.remotes[chan].dpdCallback = callback;
}

// Only notes the request; WPADIsDpdEnabled keeps giving the old state until the next read. A
// second request before that read replaces the first, and a single callback answers both.
void WPADHostSetDpd(s32 chan, bool on) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS) return;
    Remote& r = sWPAD.remotes[chan];
    // A switch asked of a remote that is not there fails; its callback still
    // comes, so the caller's switch ends.
    r.dpdReason = r.connected ? KPAD_STATE_CTRL_DPD_FINISHED : WPAD_ERR_NO_CONTROLLER;
    r.dpdWanted = on;
    r.dpdCallbackDue = true;
}

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free) {
    sWPAD.alloc = alloc;
    sWPAD.free = free;
}

BOOL WPADIsMotorEnabled() { return sWPAD.motorEnabled; }

// Anything but the rumble command stops the motor. Neither the connection nor the enabled setting
// is consulted; a caller that cares must ask WPADIsMotorEnabled itself.
void WPADControlMotor(s32 chan, u32 command) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS) return;
    bool on = command == WPAD_MOTOR_RUMBLE;
    // Only a change from off to on counts as a start: rumble, rumble, stop, rumble gives two
    // starts but four log entries.
    if (on && !sWPAD.remotes[chan].motor) sWPAD.remotes[chan].motorStarts++;
    sWPAD.remotes[chan].motor = on;
    sWPAD.motorLog.push_back({OSGetTime(), chan, on});
    // Bounds the log in long runs: the 100001st entry drops the oldest 50000 and leaves 50001. The
    // start counts are kept separately and lose nothing.
    if (sWPAD.motorLog.size() > 100000) sWPAD.motorLog.erase(sWPAD.motorLog.begin(), sWPAD.motorLog.begin() + 50000);
}

void WPADDisconnect(s32 chan) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS) return;
    // Counts the game's requests, even for a remote already gone. Scripted disconnects call
    // Disconnect directly and are not counted.
    sWPAD.remotes[chan].disconnects++;
    Disconnect(chan);
}

// One request is held per remote: a newer one replaces a waiting one, whose callback then never
// runs. On an error return nothing is stored and no callback follows. The read looks for the
// callback, so with a null one the buffer is not filled.
s32 WPADGetInfoAsync(s32 chan, WPADInfo* info, WPADCallback callback) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS || !sWPAD.remotes[chan].connected) return WPAD_ERR_NO_CONTROLLER;
    sWPAD.remotes[chan].infoOut = info;
    sWPAD.remotes[chan].infoCallback = callback;
    return WPAD_ERR_NONE;
}

s32 WPADProbe(s32 chan, u32* type) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS || !sWPAD.remotes[chan].connected) {
        if (type) *type = WPAD_DEV_NOT_FOUND;
        return WPAD_ERR_NO_CONTROLLER;
    }
    if (type) *type = (u32)sWPAD.remotes[chan].extension;
    return WPAD_ERR_NONE;
}

BOOL WPADIsDpdEnabled(s32 chan) {
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS && sWPAD.remotes[chan].dpd ? TRUE : FALSE;
}

u8 WPADGetRadioSensitivity(s32 chan) {
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS && sWPAD.remotes[chan].connected ? 100 : 0;
}

// The format is only handed back, here and in each sample's data_format; it does not choose which
// sample fields are filled.
void WPADSetDataFormat(s32 chan, u32 format) {
    if (chan >= 0 && chan < WPAD_MAX_CONTROLLERS) sWPAD.remotes[chan].format = format;
}

// A bad channel gives 0, which is also the value of WPAD_FMT_CLASSIC.
u32 WPADGetDataFormat(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS ? sWPAD.remotes[chan].format : 0; }

// Returns the callback it replaces, so a caller can put it back later. An extension already
// attached is not announced to the new one.
WPADExtensionCallback WPADSetExtensionCallback(s32 chan, WPADExtensionCallback callback) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS) return nullptr;
    WPADExtensionCallback old = sWPAD.remotes[chan].extensionCallback;
    sWPAD.remotes[chan].extensionCallback = callback;
    return old;
}

// Refers to the live log, so a later WPADControlMotor can invalidate iterators and element
// references taken from it.
const std::vector<WPADHostMotorChange>& WPADHostMotorLog() { return sWPAD.motorLog; }
bool WPADHostMotorOn(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS && sWPAD.remotes[chan].motor; }
// Changes only what WPADIsMotorEnabled answers; a running motor keeps its state.
void WPADHostSetMotorEnabled(bool enabled) { sWPAD.motorEnabled = enabled; }
void WPADSetAutoSleepTime(u8) {}

void WPADResetAutoSleepTimeCount(s32) {}

int WPADHostDisconnectCount(s32 chan) {
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS ? sWPAD.remotes[chan].disconnects : 0;
}

void WPADHostSetConnected(s32 chan, bool connected) {
    if (chan < 0 || chan >= WPAD_MAX_CONTROLLERS) return;
    // The connect and extension callbacks run inside this lock, with interrupts disabled.
    BOOL level = OSDisableInterrupts();
    if (connected)
        Connect(chan);
    else
        Disconnect(chan);
    OSRestoreInterrupts(level);
}

bool WPADHostIsConnected(s32 chan) { return chan >= 0 && chan < WPAD_MAX_CONTROLLERS && sWPAD.remotes[chan].connected; }

// Callbacks and waiting requests are dropped without being called. The read counts return to 0, so
// a script loaded next starts at frame 1, and the motor start counts for the exit report begin
// again.
void WPADHostReset() {
    WPADHostSpeakerReset();
    for (int i = 0; i < WPAD_MAX_CONTROLLERS; i++) {
        sWPAD.remotes[i] = Remote();
        sWPAD.events[i].clear();
    }
    sWPAD.motorLog.clear();
    sWPAD.motorEnabled = true;
    sWPAD.alloc = nullptr;
    sWPAD.free = nullptr;
}
