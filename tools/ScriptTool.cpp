// `qvtool script check FILE`: compiles a script file with the game's own
// parser and commands and prints each compile error with its line.
#include <cstdio>
#include <cstring>
#include <string>

#include "ScriptTool.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Script/GameScript.h"

namespace {

// Passed through the manager's untyped user pointer to Report, which needs the text to turn an
// offset into a line number.
struct CheckState {
    const char* file;
    const char* text;
    int errors;
};

// The error text names the whole script; the file name stands in for it.
std::string Shorten(const char* message, const char* text, const char* file) {
    std::string m = message;
    // The first 32 characters are enough to find the script in the message, even where the message
    // holds only its beginning.
    const size_t len = strlen(text);
    const std::string head(text, len < 32 ? len : 32);
    const size_t at = head.empty() ? std::string::npos : m.find(head);
    if (at == std::string::npos) return m;
    // If the whole script is there, what follows it is kept. Otherwise its end is unknown, and the
    // rest of the message becomes " ...".
    const bool whole = m.compare(at, len, text) == 0;
    return m.substr(0, at) + file + (whole ? m.substr(at + len) : std::string(" ..."));
}

void Report(const char* message, int offset, void* user) {
    CheckState* s = (CheckState*)user;
    int line = 1;
    for (int i = 0; i < offset && s->text[i]; i++)
        if (s->text[i] == '\n') line++;
    fprintf(stderr, "%s:%d: %s\n", s->file, line, Shorten(message, s->text, s->file).c_str());
    s->errors++;
}

}  // namespace

int ScriptTool_Check(const char* name, const char* text) {
    ScriptManager manager;
    manager.Init();
    GameScript game;
    game.Init();
    CheckState state{name, text, 0};
    // The callback and its state must be in place before the compile, which is when errors are
    // reported.
    manager.pErrorCallback = Report;
    manager.pErrorUser = &state;
    Script* script = manager.CreateScriptFromString(text);
    manager.DestroyScript(script);
    game.Deinit();
    manager.Deinit();
    return state.errors;
}

static int ScriptToolMain(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[0], "check") != 0) {
        fprintf(stderr, "usage: qvtool script check FILE\n");
        return 2;
    }
    std::string text, error;
    if (!Tool_ReadTextFile(argv[1], &text, &error)) {
        fprintf(stderr, "qvtool script: %s\n", error.c_str());
        return 1;
    }
    // The check gets a C string, which would end at the first zero byte and leave the rest of the
    // file unchecked.
    if (text.find('\0') != std::string::npos) {
        fprintf(stderr, "%s: not a text file (holds a zero byte)\n", argv[1]);
        return 1;
    }
    const int errors = ScriptTool_Check(argv[1], text.c_str());
    if (errors) fprintf(stderr, "%s: %d error(s)\n", argv[1], errors);
    else printf("%s: ok\n", argv[1]);
    return errors ? 1 : 0;
}

static QVToolCommand cmd("script", "check FILE", ScriptToolMain,
                         "  FILE: a level script (text), compiled with the game's own parser; each error is printed\n"
                         "        with its line, then the count; exit 0 only when there is none. A directory is refused.\n");
