/*
 * Splits a text into arguments in place and stores each as a name and value in a fixed table,
 * which lookups then search without regard to case. Names and values are pointers into that text
 * or to the shared "+" and "-" strings, so nothing is copied. InitFromString must clear the table
 * first, because a null name is what marks an entry as free; AddFromString can then append more.
 */
#include "qv/core/QVCommandLine.h"

#include <cstring>

#include "qv/core/QVString.h"

QVCommandLine cmdLine;

static QVCommandLineToken sTokFlinch("flinchback", "Used to test flinch back");
static QVCommandLineToken sTokAI("DisableAI", "Disables the AI");
static QVCommandLineToken sTokVib("VIB-", "Disable vibration from running");

namespace {
char sPlus[] = "+";
char sMinus[] = "-";
}  // namespace

void QVCommandLine::InitFromString(char* text) {
    count = 0;
    memset(params, 0, sizeof params);
    AddFromString(text);
}

void QVCommandLine::AddFromString(char* text) {
    if (!text) return;
    // Line breaks separate like blanks; a "//" ends the text.
    for (char* p = text; *p; p++) {
        if (*p == '\n' || *p == '\r') {
            *p = ' ';
        } else if (p[0] == '/' && p[1] == '/') {
            *p = '\0';
            break;
        }
    }
    bool quoted = false;
    char* p = text;
    while (*p) {
        char* start = p;
        // Separators inside quotes do not end an argument, and the quote characters stay in the
        // text.
        while (*p && (quoted || (*p != ' ' && *p != '\r' && *p != '\n'))) {
            if (*p == '"') quoted = !quoted;
            p++;
        }
        // Ends the argument over its separator. Repeated separators leave empty arguments, which
        // are skipped.
        if (*p) *p++ = '\0';
        if (*start) ParseArgument(start);
    }
}

void QVCommandLine::ParseArgument(char* argument) {
    if (!argument) return;
    // The first operator splits the argument: "breakon=64" becomes "breakon" and "64".
    char* op = strpbrk(argument, "-+= ");
    QVCommandLineParam* entry = nullptr;
    for (QVCommandLineParam& p : params) {
        if (!p.name) {
            entry = &p;
            break;
        }
    }
    if (!entry) return;  // past the sixteenth: dropped
    entry->value = nullptr;
    if (!op) {
        entry->value = argument;
    } else {
        // Compares the whole rest, so only a trailing operator is a switch: "VIB-" stores "-", but
        // "x-5" stores "5".
        if (QVString_CaseCompare(op, "+") == 0) {
            entry->value = sPlus;
        } else if (QVString_CaseCompare(op, "-") == 0) {
            entry->value = sMinus;
        } else if (*op != ' ') {
            entry->value = op + 1;
        }
        *op = '\0';
    }
    entry->name = argument;
    count++;
}

const char* QVCommandLine::GetParameter(const char* name, bool defaultOn) {
    if (name) {
        // Entries fill in order, so the first of a repeated name wins.
        for (const QVCommandLineParam& p : params) {
            if (!p.name || QVString_CaseCompare(p.name, name) != 0) continue;
            // An explicit "-" gives null even when defaultOn is set.
            if (!p.value || strcmp(p.value, "-") == 0) return nullptr;
            // The same pointer, not equal text, marks a bare switch.
            if (p.value == p.name) return sPlus;
            return p.value;
        }
    }
    return defaultOn ? sPlus : nullptr;
}

void System_InitCommandLineArgs(char* text) { cmdLine.InitFromString(text); }

const char* System_GetCommandLineParameter(const char* name, bool defaultOn) {
    return cmdLine.GetParameter(name, defaultOn);
}

void FlipEndian(short* v) { FlipEndian((unsigned short*)v); }
void FlipEndian(unsigned short* v) { *v = (unsigned short)((*v >> 8) | (*v << 8)); }
void FlipEndian(int* v) { FlipEndian((unsigned int*)v); }
void FlipEndian(unsigned int* v) {
    unsigned int x = *v;
    *v = (x >> 24) | ((x >> 8) & 0xFF00u) | ((x << 8) & 0xFF0000u) | (x << 24);
}
void FlipEndian(float* v) {
    // Swapped as an integer, so no float is ever loaded with reversed bytes.
    unsigned int bits;
    memcpy(&bits, v, sizeof bits);
    FlipEndian(&bits);
    memcpy(v, &bits, sizeof bits);
}

int System_GetPlatformType() { return 5; }
