// One command-line manner for qvtool and the game: help on every command,
// bad option values refused with a message, paths named once, and the
// game's outputs checked before it starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ToolCommands.h"
#include "support/TempFolders.h"

namespace command_line_test {

// One finished run: its exit status and everything it wrote to the two streams. A status of -1
// stands for a run that did not exit normally, which no real exit code (0 to 255) can be mistaken
// for.
struct Result {
    int status;
    std::string out, err;
};

// Reads the whole file in one go. A file that cannot be opened gives an empty string, not a
// failure.
std::string ReadText(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a built program through the shell and gathers what it printed. Both streams go to files in
// dir that the next run overwrites, so the result holds copies of the text. The arguments are not
// quoted: the shell splits them at spaces, so a path holding a space would arrive as two
// arguments.
Result RunProgram(const TempFolder& dir, const std::string& program, const std::string& args) {
    const std::string cmd = std::string(QV_BINARY_DIR) + "/" + program + " " + args + " >" + dir.At("stdout.txt") +
                            " 2>" + dir.At("stderr.txt");
    const int raw = system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir.At("stdout.txt")), ReadText(dir.At("stderr.txt"))};
}

// Counts the places where the text occurs. The search moves on by one character after each hit, so
// overlapping hits count separately: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(CommandLineTest, HelpOnTheProgramAndEveryCommandExitsZero) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/qvtool")) GTEST_SKIP() << "qvtool not built";
    TempFolder dir("cli-help");
    for (const char* h : {"--help", "-h"}) {
        Result r = RunProgram(dir, "qvtool", h);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: qvtool COMMAND"), std::string::npos) << r.out;
    }
    // Walks the tool's own command table, so a command added there is tested without a change
    // here.
    for (const QVToolCommand* c : QVToolCommand::All()) {
        Result r = RunProgram(dir, "qvtool", std::string(c->name) + " --help");
        EXPECT_EQ(r.status, 0) << c->name;
        // The space after the name makes the match exact: a usage line for a longer name with the
        // same start does not pass.
        EXPECT_NE(r.out.find(std::string("usage: qvtool ") + c->name + " "), std::string::npos) << r.out;
        EXPECT_GT(strlen(c->help), 0u) << c->name << " has no help text";
        // Help that was asked for belongs on stdout, so stderr has to stay empty.
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    // Help is also answered after a subcommand, where a path could stand: "--help" must not be
    // taken for an input file.
    Result r = RunProgram(dir, "qvtool", "cgr build --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("IN.obj"), std::string::npos) << r.out;
    // The game is checked only where it was built; without it the test still covers qvtool.
    if (std::filesystem::exists(std::string(QV_BINARY_DIR) + "/game")) {
        r = RunProgram(dir, "game", "--help");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("--wav=FILE"), std::string::npos) << r.out;
    }
}

TEST(CommandLineTest, BadValuesAreRefusedWithAMessage) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/qvtool")) GTEST_SKIP() << "qvtool not built";
    TempFolder dir("cli-bad");
    const std::string d = dir.Path();
    dir.WriteText("box.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 3 2\n");
    dir.WriteText("bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n");
    dir.WriteText("a.txt", "");
    dir.WriteText("script.txt", "1 0 connect\n2 7 press A\n");
    // A command line that must fail. An empty output means that there is no file to look for
    // afterwards.
    struct Case {
        const char* program;
        std::string args;
        const char* expect;  // in stderr
        std::string output;  // must not be written
    };
    // The folder itself stands in for a file in several cases, as input and as output, and a.txt
    // stands in for a folder in the screenshot case. in.png is never created, so the "two formats"
    // message has to come from the arguments and not from reading the image.
    const Case cases[] = {
        {"qvtool", "cgr build " + d + "/box.obj " + d + "/o.cgr --cells 0 0 0", "not a cell count in 1..4096", d + "/o.cgr"},
        {"qvtool", "cgr build " + d + "/box.obj " + d + "/o.cgr --cells a b c", "\"a\" is not a cell count", d + "/o.cgr"},
        {"qvtool", "cgr build " + d + "/box.obj " + d + "/o.cgr --cells 2 2", "--cells needs three counts", d + "/o.cgr"},
        {"qvtool", "cgr build " + d + "/box.obj " + d + "/o.cgr --bogus", "unknown option --bogus", d + "/o.cgr"},
        {"qvtool", "cgr build " + d + "/bad.obj " + d + "/o.cgr", "bad.obj:3: the face names vertex 3", d + "/o.cgr"},
        {"qvtool", "cgr build " + d + " " + d + "/o.cgr", "is a directory, not a file", d + "/o.cgr"},
        {"qvtool", "mdl build " + d + "/box.obj " + d + "/a.txt " + d + "/o.mdl --smooth-angle 200", "--smooth-angle",
         d + "/o.mdl"},
        {"qvtool", "tex build " + d + "/in.png " + d + "/o.tex rgba8 i8", "two formats", d + "/o.tex"},
        {"qvtool", "movie build " + d + "/o.bik --size=32x16 --frames=5x", "bad frame count", d + "/o.bik"},
        {"qvtool", "movie build " + d + "/o.bik --size=32y16 --frames=5", "bad size", d + "/o.bik"},
        {"qvtool", "script check " + d, "is a directory, not a file", ""},
        {"qvtool", "cgr build " + d + "/box.obj " + d, "is a directory, not a file to write", ""},
        {"game", "--wav=/nonexistent/x.wav --frames=1", "--wav=/nonexistent/x.wav: cannot be written", ""},
        {"game", "--wav=" + d + " --frames=1", "is a directory", ""},
        {"game", "--input=" + d + " --frames=1", "is a directory, not an input script", ""},
        {"game", "--screenshot=" + d + "/a.txt --frames=1", "is a file, not a folder", ""},
        {"game", "--frames=abc", "bad frame count", ""},
        // A run of no frames would never end.
        {"game", "--frames=0", "bad frame count (1 or more): --frames=0", ""},
        // A script with a bad line would play something else than asked: the run does not start.
        {"game", "--input=" + d + "/script.txt --frames=1", "script.txt: input script line 2", ""},
    };
    for (const Case& c : cases) {
        Result r = RunProgram(dir, c.program, c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << c.args << "\n" << r.err;
        // The cases for one tool share an output name such as o.cgr and nothing deletes it in
        // between. If one case wrote it, the later cases with that name would fail too, so look at
        // the first failure.
        if (!c.output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.output)) << c.args;
        }
    }
    // A path is named once in a message.
    Result r = RunProgram(dir, "qvtool", "cgr build " + d + "/bad.obj " + d + "/o.cgr");
    // The path could be added both by the code that finds the fault and by the code that reports
    // it; exactly one mention is allowed.
    EXPECT_EQ(Count(r.err, "bad.obj"), 1u) << r.err;
}

// Calls the commands inside the test process, so it needs no built qvtool and has no reason to
// skip.
TEST(CommandLineTest, OutputsAreWrittenUnderTheNamesGiven) {
    TempFolder dir("cli-names");
    const std::string d = dir.Path();
    dir.WriteText("box.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nvn 0 1 0\nf 1//1 3//1 2//1\n");
    dir.WriteText("side.txt", "");
    struct Case {
        const char* command;
        std::vector<std::string> args;
        std::vector<std::string> outputs;
    };
    // The second model file is named after the first: ".mdl" is replaced by ".mdg" (crate.mdl
    // gives crate.mdg), while after another extension ".mdg" is added (box.model gives
    // box.model.mdg). The collision output keeps its name whatever the extension.
    const Case cases[] = {
        {"mdl", {"build", d + "/box.obj", d + "/side.txt", d + "/box.model"}, {"box.model", "box.model.mdg"}},
        {"mdl", {"build", d + "/box.obj", d + "/side.txt", d + "/crate.mdl"}, {"crate.mdl", "crate.mdg"}},
        {"cgr", {"build", d + "/box.obj", d + "/floor.collision"}, {"floor.collision"}},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // A command takes writable char pointers, so the constant arguments are copied first. The
        // pointers in argv lead into these strings, so args must neither grow nor go away before
        // the call. The list starts at the verb "build"; the command's own name is not in it.
        std::vector<std::string> args = c.args;
        for (std::string& a : args) argv.push_back(a.data());
        EXPECT_EQ(QVToolCommand::Find(c.command)->main((int)argv.size(), argv.data()), 0) << c.args.back();
        for (const std::string& o : c.outputs) EXPECT_TRUE(std::filesystem::exists(dir.At(o))) << o;
    }
}

}  // namespace command_line_test
