// The one-way order of the source tree: a layer includes only its own level
// and below (platform <- qv <- gameplay <- game, ui), and inside the engine a
// folder includes only its own level and below. Peers on one level may
// include each other. Every include under src/ is checked, and a layer or
// engine folder missing from the tables below fails with a message saying to
// add it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Rank {
    const char* folder;
    int rank;  // a folder may include folders of its rank and below
};

// The layers under src/. `main` holds the executable's entry and sits on top.
const Rank kLayers[] = {
    {"platform", 0}, {"qv", 1}, {"gameplay", 2}, {"game", 3}, {"ui", 3}, {"main", 4},
};

// The engine's folders under src/qv/. A new folder goes on the level of the
// lowest folder that includes it, above everything it includes.
const Rank kEngineFolders[] = {
    {"core", 0},
    {"math", 1},
    {"file", 2},
    {"ini", 3},     {"text", 3},
    {"sound", 4},   {"input", 4}, {"memcard", 4}, {"video", 4}, {"render", 4}, {"collision", 4}, {"physics", 4},
    {"system", 5},  {"hbm", 5},   {"scene", 5},
};

template <size_t N>
int RankOf(const Rank (&table)[N], const std::string& folder) {
    for (const Rank& r : table)
        if (folder == r.folder) return r.rank;
    return -1;
}

// Where a file sits: its layer and, inside the engine, its folder.
struct Place {
    std::string layer;
    std::string folder;  // engine files only
    int layerRank = -1;
    int folderRank = -1;
};

// Places a path given relative to src/; an empty error means it was placed.
Place Locate(const fs::path& rel, std::string* error) {
    Place p;
    auto it = rel.begin();
    if (it == rel.end()) return p;
    p.layer = it->string();
    if (++it == rel.end()) {
        *error = "a file directly in src/; put it in a layer's folder";
        return p;
    }
    p.layerRank = RankOf(kLayers, p.layer);
    if (p.layerRank < 0) {
        *error = "layer folder src/" + p.layer + " is not in the table of layers (kLayers in " __FILE__
                 "); add it with its rank";
        return p;
    }
    if (p.layer == "qv") {
        p.folder = it->string();
        if (std::next(it) == rel.end()) {
            *error = "an engine file directly in src/qv/; put it in the engine folder it belongs to";
            return p;
        }
        p.folderRank = RankOf(kEngineFolders, p.folder);
        if (p.folderRank < 0)
            *error = "engine folder src/qv/" + p.folder + " is not in the table of engine folders (kEngineFolders in "
                     __FILE__ "); add it with its rank";
    }
    return p;
}

// The path an include names, relative to src/, or empty when it is not a
// file of the tree (a system or library header).
fs::path Resolve(const fs::path& src, const fs::path& includer, const std::string& name) {
    for (const fs::path& base : {includer.parent_path(), src}) {
        std::error_code ec;
        fs::path full = fs::weakly_canonical(base / name, ec);
        if (ec || !fs::is_regular_file(full, ec)) continue;
        fs::path rel = full.lexically_relative(src);
        if (!rel.empty() && *rel.begin() != "..") return rel;
    }
    return {};
}

// Every breach of the order under `src`, one line each: "file:line: problem".
std::vector<std::string> CheckIncludes(const fs::path& srcIn) {
    std::vector<std::string> problems;
    const fs::path src = fs::weakly_canonical(srcIn);
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const fs::path rel = file.lexically_relative(src);
        std::string error;
        const Place from = Locate(rel, &error);
        if (!error.empty()) {
            problems.push_back(rel.string() + ": " + error);
            continue;
        }
        std::ifstream in(file);
        std::string text;
        for (int lineNo = 1; std::getline(in, text); lineNo++) {
            std::smatch m;
            if (!std::regex_search(text, m, include)) continue;
            const fs::path target = Resolve(src, file, m[1].str());
            if (target.empty()) continue;
            const std::string where = rel.string() + ":" + std::to_string(lineNo) + ": ";
            const Place to = Locate(target, &error);
            if (!error.empty()) {
                problems.push_back(where + "includes " + target.string() + ": " + error);
                continue;
            }
            if (to.layerRank > from.layerRank) {
                problems.push_back(where + "includes " + target.string() + " from a higher layer (" + to.layer +
                                   " above " + from.layer + ")");
            } else if (from.layer == "qv" && to.layer == "qv" && to.folderRank > from.folderRank) {
                problems.push_back(where + "includes " + target.string() + " from a higher engine folder (" +
                                   to.folder + " above " + from.folder + ")");
            }
        }
    }
    return problems;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

TEST(IncludeOrder, SourceTreeIncludesOnlyDownward) {
    const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "qv" / "core"));
    const std::vector<std::string> problems = CheckIncludes(src);
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// The checker on a small tree of its own, so that a check that finds nothing
// in the real tree is known to look.
class IncludeOrderChecker : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // One folder per process: the same test also runs inside the whole
        // program's run, at the same time.
        root = fs::temp_directory_path() /
               ("qvtest-includes-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(getpid()));
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
};

TEST_F(IncludeOrderChecker, NamesEachBreachWithFileAndLine) {
    Write("platform/OS.h", "#pragma once\n");
    Write("qv/core/Heap.h", "#include \"platform/OS.h\"\n");
    Write("qv/math/Vec.h", "#include \"qv/core/Heap.h\"\n");
    Write("qv/ini/Ini.h", "#include \"qv/math/Vec.h\"\n#include \"qv/text/Text.h\"\n");  // below and peer
    Write("qv/text/Text.h", "#include \"qv/ini/Ini.h\"\n");                              // peer
    Write("qv/system/System.h", "#include \"qv/core/Heap.h\"\n");
    Write("qv/core/Defaults.cpp", "// settings\n#include <cstring>\n#include \"qv/ini/Ini.h\"\n");
    Write("qv/input/Input.cpp", "#include \"../system/System.h\"\n");  // relative, still upward
    Write("qv/input/Pad.cpp", "#include \"Input.h\"\n");             // missing file: not in the tree
    Write("gameplay/Prop.h", "#include \"qv/system/System.h\"\n");
    Write("platform/Host.cpp", "#include <gameplay/Prop.h>\n");
    Write("game/Game.h", "#include \"ui/Widget.h\"\n");  // peers on the top level
    Write("ui/Widget.h", "#include \"game/Game.h\"\n");
    Write("main/main.cpp", "#include \"game/Game.h\"\n#include \"qv/system/System.h\"\n");
    Write("game/Boot.cpp", "#include \"main/main.cpp\"\n");

    const std::vector<std::string> problems = CheckIncludes(root);
    const std::vector<std::string> expected = {
        "game/Boot.cpp:1: includes main/main.cpp from a higher layer (main above game)",
        "platform/Host.cpp:1: includes gameplay/Prop.h from a higher layer (gameplay above platform)",
        "qv/core/Defaults.cpp:3: includes qv/ini/Ini.h from a higher engine folder (ini above core)",
        "qv/input/Input.cpp:1: includes qv/system/System.h from a higher engine folder (system above input)",
    };
    EXPECT_EQ(problems, expected) << Join(problems);
}

TEST_F(IncludeOrderChecker, UnknownFoldersAskToBeAdded) {
    Write("qv/core/Heap.h", "\n");
    Write("qv/effects/Fx.h", "#include \"qv/core/Heap.h\"\n");
    Write("qv/render/Model.h", "#include \"qv/effects/Fx.h\"\n");
    Write("qv/Loose.h", "\n");
    Write("tools2/Tool.h", "\n");

    const std::vector<std::string> problems = CheckIncludes(root);
    ASSERT_EQ(problems.size(), 4u) << Join(problems);
    EXPECT_NE(problems[0].find("qv/Loose.h: an engine file directly in src/qv/"), std::string::npos);
    EXPECT_NE(problems[1].find("qv/effects/Fx.h: engine folder src/qv/effects is not in the table"), std::string::npos);
    EXPECT_NE(problems[1].find("add it"), std::string::npos);
    EXPECT_NE(problems[2].find("qv/render/Model.h:1: includes qv/effects/Fx.h: engine folder src/qv/effects"),
              std::string::npos);
    EXPECT_NE(problems[3].find("tools2/Tool.h: layer folder src/tools2 is not in the table of layers"),
              std::string::npos);
}


// ---- the engine and the graphics stand-in's host side ----------------------
// The engine includes the graphics stand-in's console interface,
// platform/GX.h. Of the stand-in's host-only headers (every other
// platform/GX*.h) it includes platform/GXHost.h only in the files listed
// here, and calls only the host functions listed with them. README.md's
// layout section names the same set.

struct EngineHostGX {
    const char* file;  // relative to src/
    std::vector<std::string> calls;
};
const EngineHostGX kEngineHostGX[] = {
    // Mesh chunks give their arrays' sizes: the decoder bounds every index.
    {"qv/render/QVModel_RenderAnimated.cpp", {"GXHostSetArraySize"}},
};
const char* const kEngineLayers[] = {"qv", "gameplay", "game", "ui"};

// Every include of a host-only graphics header and every host graphics call
// in the engine's layers beyond the listed set, one line each.
std::vector<std::string> CheckEngineHostGraphics(const fs::path& srcIn) {
    std::vector<std::string> problems;
    const fs::path src = fs::weakly_canonical(srcIn);
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    const std::regex hostName(R"(\bGXHost\w*)");
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const fs::path rel = file.lexically_relative(src);
        const std::string layer = rel.begin()->string();
        if (std::find(std::begin(kEngineLayers), std::end(kEngineLayers), layer) == std::end(kEngineLayers)) continue;
        const EngineHostGX* listed = nullptr;
        for (const EngineHostGX& l : kEngineHostGX)
            if (rel == l.file) listed = &l;
        std::ifstream in(file);
        std::string text;
        for (int lineNo = 1; std::getline(in, text); lineNo++) {
            const std::string where = rel.string() + ":" + std::to_string(lineNo) + ": ";
            std::smatch m;
            if (text.find('#') != std::string::npos && std::regex_search(text, m, include)) {
                const std::string target = Resolve(src, file, m[1].str()).string();
                const bool hostHeader = target.rfind("platform/GX", 0) == 0 && target != "platform/GX.h";
                if (hostHeader && !(listed && target == "platform/GXHost.h"))
                    problems.push_back(where + "includes " + target +
                                       ", a host-only graphics header (the engine includes platform/GX.h; "
                                       "kEngineHostGX in " __FILE__ " lists the exceptions)");
                continue;
            }
            const std::string code = text.substr(0, text.find("//"));
            if (code.find("GXHost") == std::string::npos) continue;
            for (auto it = std::sregex_iterator(code.begin(), code.end(), hostName); it != std::sregex_iterator();
                 ++it) {
                const std::string name = it->str();
                if (listed && std::find(listed->calls.begin(), listed->calls.end(), name) != listed->calls.end())
                    continue;
                problems.push_back(where + "uses " + name +
                                   ", a host-only graphics call not listed for this file (kEngineHostGX in " __FILE__
                                   ")");
            }
        }
    }
    return problems;
}

TEST(IncludeOrder, EngineUsesOnlyTheListedHostGraphicsCalls) {
    const std::vector<std::string> problems = CheckEngineHostGraphics(fs::path(QV_SOURCE_DIR) / "src");
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_F(IncludeOrderChecker, HostGraphicsOutsideTheListIsNamed) {
    Write("platform/GX.h", "#pragma once\n");
    Write("platform/GXHost.h", "#include \"platform/GX.h\"\n");
    Write("platform/GXRaster.h", "#include \"platform/GXHost.h\"\n");
    Write("platform/GX.cpp", "#include \"platform/GXHost.h\"\nvoid GXHostReset() {}\n");
    Write("qv/render/QVModel_RenderAnimated.cpp",
          "#include \"platform/GXHost.h\"\nvoid F() { GXHostSetArraySize(9, 24); }  // not GXHostReset\n"
          "void G() { GXHostReset(); }\n");
    Write("qv/render/QVShadow.cpp", "#include \"platform/GX.h\"\n#include \"platform/GXHost.h\"\n"
                                    "void F() { GXHostGetState(); }\n");
    Write("game/Boot.cpp", "#include \"platform/GXRaster.h\"\n");
    Write("main/main.cpp", "#include \"platform/GXHost.h\"\n");

    const std::vector<std::string> problems = CheckEngineHostGraphics(root);
    ASSERT_EQ(problems.size(), 4u) << Join(problems);
    const char* const starts[] = {
        "game/Boot.cpp:1: includes platform/GXRaster.h, a host-only graphics header",
        "qv/render/QVModel_RenderAnimated.cpp:3: uses GXHostReset, a host-only graphics call",
        "qv/render/QVShadow.cpp:2: includes platform/GXHost.h, a host-only graphics header",
        "qv/render/QVShadow.cpp:3: uses GXHostGetState, a host-only graphics call",
    };
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(problems[i].rfind(starts[i], 0), 0u) << problems[i];
}

}  // namespace
