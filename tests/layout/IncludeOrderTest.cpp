// The one-way order of the source tree: a layer includes only its own level
// and below (platform <- qv <- gameplay <- game, ui), and inside the engine
// and the game a folder includes only its own level and below. Two folders
// of one level never include each other. Every include under src/ is
// checked, and a layer, engine or game folder missing from the tables below
// fails with a message saying to add it. A placeholder body sits in its
// owner's folder: beside the header that declares the function.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <tuple>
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
    {"hbm", 5},     {"scene", 5},
    {"system", 6},
};

// The game's folders under src/game/ (a folder with its sub-folders). The
// shared bases (singletons, module bases, handles, the hash table) sit at the
// bottom in Tools; the game systems' aggregate on top.
const Rank kGameFolders[] = {
    {"Tools", 0},      {"Reflection", 0},
    {"GameInfo", 1},   {"GameUser", 1}, {"Animation", 1}, {"AI", 1},  {"Brains", 1},        {"Camera", 1},
    {"Effects", 1},    {"Messages", 1}, {"QVPhysics", 1}, {"UI", 1},  {"UserInterface", 1},
    {"Props", 2},
    {"Properties", 3},
    {"Entities", 4},
    {"Managers", 5},
    {"LoadLevel", 6},  {"Script", 6},
    {"GameSystems", 7},
};

// Sources whose caller-side placeholders other work is moving to their
// owners (file under src/). Empty these as the work lands.
const char* const kKnownPlaceholderFiles[] = {
    "qv/render/QVMat_QV2_Standard_WI.cpp",  // the movie glue's texture programme
    "qv/video/Video_WII.cpp",               // the movie codec's textures and colour stages
};

template <size_t N>
int RankOf(const Rank (&table)[N], const std::string& folder) {
    for (const Rank& r : table)
        if (folder == r.folder) return r.rank;
    return -1;
}

// Where a file sits: its layer and, inside the engine and the game, its folder.
struct Place {
    std::string layer;
    std::string folder;  // engine and game files only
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
    } else if (p.layer == "game") {
        p.folder = it->string();
        if (std::next(it) == rel.end()) {
            *error = "a game file directly in src/game/; put it in the game folder it belongs to";
            return p;
        }
        p.folderRank = RankOf(kGameFolders, p.folder);
        if (p.folderRank < 0)
            *error = "game folder src/game/" + p.folder + " is not in the table of game folders (kGameFolders in "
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
    // Folder includes inside one layer: (layer, from, to) -> the first file:line.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> folderIncludes;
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
            // The expression only on lines that can match: it is slow in the sanitizer build.
            if (text.find("include") == std::string::npos || !std::regex_search(text, m, include)) continue;
            const fs::path target = Resolve(src, file, m[1].str());
            if (target.empty()) continue;
            const std::string where = rel.string() + ":" + std::to_string(lineNo) + ": ";
            error.clear();
            const Place to = Locate(target, &error);
            if (!error.empty()) {
                problems.push_back(where + "includes " + target.string() + ": " + error);
                continue;
            }
            if (to.layerRank > from.layerRank) {
                problems.push_back(where + "includes " + target.string() + " from a higher layer (" + to.layer +
                                   " above " + from.layer + ")");
            } else if (from.layer == to.layer && !from.folder.empty() && from.folder != to.folder) {
                folderIncludes.emplace(std::make_tuple(from.layer, from.folder, to.folder), rel.string() + ":" +
                                                                                              std::to_string(lineNo));
                const char* kind = from.layer == "qv" ? "engine" : "game";
                if (to.folderRank > from.folderRank)
                    problems.push_back(where + "includes " + target.string() + " from a higher " + kind + " folder (" +
                                       to.folder + " above " + from.folder + ")");
            }
        }
    }
    // Two folders of one level that include each other.
    for (const auto& [key, where] : folderIncludes) {
        const auto& [layer, from, to] = key;
        const auto back = folderIncludes.find(std::make_tuple(layer, to, from));
        if (from > to || back == folderIncludes.end()) continue;
        const int rankFrom = layer == "qv" ? RankOf(kEngineFolders, from) : RankOf(kGameFolders, from);
        const int rankTo = layer == "qv" ? RankOf(kEngineFolders, to) : RankOf(kGameFolders, to);
        if (rankFrom != rankTo) continue;
        problems.push_back(where + ": " + layer + "/" + from + " and " + layer + "/" + to +
                           " are on one level and include each other (" + back->second + ")");
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

bool FunctionBefore(const std::string& text, size_t at, std::string* out, size_t* start);

// The function whose body holds the text at `at`: the name before the
// parameter list in front of the nearest opening brace ("Class::Name" or
// "Name"); empty when there is none.
std::string EnclosingFunction(const std::string& text, size_t at) {
    static const char* kStatements[] = {"if", "for", "while", "switch", "catch"};
    for (;;) {
        std::string name;
        size_t nameStart = 0;
        if (!FunctionBefore(text, at, &name, &nameStart)) return {};
        if (std::find_if(std::begin(kStatements), std::end(kStatements),
                         [&](const char* k) { return name == k; }) == std::end(kStatements))
            return name;
        at = nameStart;  // a block inside the body: look further out
    }
}

// The name in front of the parameter list before the nearest opening brace
// ahead of `at`, and where it starts.
bool FunctionBefore(const std::string& text, size_t at, std::string* out, size_t* start) {
    const size_t brace = text.rfind('{', at);
    if (brace == std::string::npos) return false;
    size_t end = brace;
    // Qualifiers between the parameter list and the body.
    static const char* kQualifiers[] = {"const", "override", "noexcept", "final"};
    for (bool again = true; again;) {
        while (end > 0 && isspace((unsigned char)text[end - 1])) end--;
        again = false;
        for (const char* q : kQualifiers) {
            const size_t n = strlen(q);
            if (end >= n && text.compare(end - n, n, q) == 0) {
                end -= n;
                again = true;
            }
        }
    }
    if (end == 0 || text[end - 1] != ')') return false;
    int depth = 0;
    size_t open = end;
    while (open > 0) {
        const char c = text[--open];
        if (c == ')') depth++;
        if (c == '(' && --depth == 0) break;
    }
    size_t nameEnd = open;
    while (nameEnd > 0 && isspace((unsigned char)text[nameEnd - 1])) nameEnd--;
    size_t nameStart = nameEnd;
    while (nameStart > 0 && (isalnum((unsigned char)text[nameStart - 1]) || text[nameStart - 1] == '_' ||
                             text[nameStart - 1] == ':' || text[nameStart - 1] == '~'))
        nameStart--;
    *out = text.substr(nameStart, nameEnd - nameStart);
    *start = nameStart;
    return !out->empty();
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsWordChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

// Whether `name` stands in `text` at or after `from` as a whole word followed
// (after blanks) by "(".
bool CallShapeAfter(const std::string& text, const std::string& name, size_t from) {
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && IsWordChar(text[at - 1])) continue;
        size_t end = at + name.size();
        while (end < text.size() && std::isspace((unsigned char)text[end])) end++;
        if (end < text.size() && text[end] == '(') return true;
    }
    return false;
}

// Whether the text declares the class or struct `owner` with a body ("{"
// before any ";") in which, or after which, `name(` stands. Searched by hand:
// a regular expression over a whole header recurses once per character.
bool ClassDeclares(const std::string& text, const std::string& owner, const std::string& name) {
    for (const char* key : {"class", "struct"}) {
        const std::string k = key;
        for (size_t at = text.find(k); at != std::string::npos; at = text.find(k, at + 1)) {
            if (at > 0 && IsWordChar(text[at - 1])) continue;
            size_t p = at + k.size();
            if (p >= text.size() || !std::isspace((unsigned char)text[p])) continue;
            while (p < text.size() && std::isspace((unsigned char)text[p])) p++;
            if (text.compare(p, owner.size(), owner) != 0) continue;
            p += owner.size();
            if (p < text.size() && IsWordChar(text[p])) continue;
            const size_t brace = text.find('{', p), semi = text.find(';', p);
            if (brace == std::string::npos || (semi != std::string::npos && semi < brace)) continue;
            if (CallShapeAfter(text, name, brace)) return true;
        }
    }
    return false;
}

// Whether a header beside `source` declares the function: its class for a
// member ("Class::Name"), the name followed by "(" for a free function.
bool DeclaredBeside(const fs::path& source, const std::string& function) {
    const size_t colons = function.rfind("::");
    const std::string owner = colons == std::string::npos ? "" : function.substr(0, colons);
    const std::string name = colons == std::string::npos ? function : function.substr(colons + 2);
    const std::string cls = owner.substr(owner.rfind(':') == std::string::npos ? 0 : owner.rfind(':') + 1);
    for (const auto& e : fs::directory_iterator(source.parent_path())) {
        if (e.path().extension() != ".h") continue;
        const std::string header = ReadFile(e.path());
        if (header.find(name) == std::string::npos) continue;
        if (owner.empty() ? CallShapeAfter(header, name, 0) : ClassDeclares(header, cls, name)) return true;
    }
    return false;
}

// Every placeholder body under `src` whose function is not declared in a
// header of the source's own folder (a placeholder that stands in a caller
// for a neighbour it does not own), one line each.
std::vector<std::string> CheckPlaceholders(const fs::path& srcIn) {
    std::vector<std::string> problems;
    const fs::path src = fs::weakly_canonical(srcIn);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_regular_file() && e.path().extension() == ".cpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string rel = file.lexically_relative(src).string();
        if (std::find(std::begin(kKnownPlaceholderFiles), std::end(kKnownPlaceholderFiles), rel) !=
            std::end(kKnownPlaceholderFiles))
            continue;
        const std::string text = ReadFile(file);
        for (size_t at = text.find("PLACEHOLDER();"); at != std::string::npos;
             at = text.find("PLACEHOLDER();", at + 1)) {
            const int line = 1 + (int)std::count(text.begin(), text.begin() + (long)at, '\n');
            const std::string where = rel + ":" + std::to_string(line) + ": ";
            const std::string function = EnclosingFunction(text, at);
            if (function.empty())
                problems.push_back(where + "a placeholder outside a function body");
            else if (!DeclaredBeside(file, function))
                problems.push_back(where + "placeholder " + function +
                                   " is not declared in a header of its folder: it belongs in its owner's "
                                   "header and source");
        }
    }
    return problems;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// A source file stays short enough to read whole: one over the limit is
// split by what its parts do.
TEST(SourceTree, NoFileOverAThousandLines) {
    const int kMaxLines = 1000;
    std::vector<std::string> tooLong;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(QV_SOURCE_DIR) / "src")) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        int lines = 0;
        for (std::string line; std::getline(in, line);) lines++;
        if (lines > kMaxLines) tooLong.push_back(e.path().string() + ": " + std::to_string(lines) + " lines");
    }
    EXPECT_TRUE(tooLong.empty()) << Join(tooLong);
}

TEST(IncludeOrder, SourceTreeIncludesOnlyDownward) {
    const fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "qv" / "core"));
    const std::vector<std::string> problems = CheckIncludes(src);
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(Placeholders, SitInTheirOwnersFolder) {
    const std::vector<std::string> problems = CheckPlaceholders(fs::path(QV_SOURCE_DIR) / "src");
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
    Write("qv/text/Text.h", "#include \"qv/ini/Ini.h\"\n");                              // the peer back: a loop
    Write("qv/sound/Sound.h", "#include \"qv/input/Input.h\"\n");                       // a peer one way
    Write("qv/input/Input.h", "\n");
    Write("qv/system/System.h", "#include \"qv/core/Heap.h\"\n");
    Write("qv/core/Defaults.cpp", "// settings\n#include <cstring>\n#include \"qv/ini/Ini.h\"\n");
    Write("qv/input/Input.cpp", "#include \"../system/System.h\"\n");  // relative, still upward
    Write("qv/input/Pad.cpp", "#include \"Input2.h\"\n");            // missing file: not in the tree
    Write("gameplay/Prop.h", "#include \"qv/system/System.h\"\n");
    Write("platform/Host.cpp", "#include <gameplay/Prop.h>\n");
    Write("game/GameSystems/Game.h", "#include \"ui/Widget.h\"\n");  // peers on the top level
    Write("ui/Widget.h", "#include \"game/GameSystems/Game.h\"\n");
    Write("main/main.cpp", "#include \"game/GameSystems/Game.h\"\n#include \"qv/system/System.h\"\n");
    Write("game/GameSystems/Boot.cpp", "#include \"main/main.cpp\"\n");
    Write("game/Entities/Entity.h", "#include \"game/Tools/Singleton.h\"\n");
    Write("game/Tools/Singleton.h", "\n");
    Write("game/Tools/Pool.cpp", "#include \"game/Entities/Entity.h\"\n");  // a base reaching up
    Write("game/AI/Brain.h", "#include \"game/Camera/Cam.h\"\n");          // two game peers in a loop
    Write("game/Camera/Cam.h", "\n#include \"game/AI/Brain.h\"\n");

    const std::vector<std::string> problems = CheckIncludes(root);
    const std::vector<std::string> expected = {
        "game/AI/Brain.h:1: game/AI and game/Camera are on one level and include each other (game/Camera/Cam.h:2)",
        "game/GameSystems/Boot.cpp:1: includes main/main.cpp from a higher layer (main above game)",
        "game/Tools/Pool.cpp:1: includes game/Entities/Entity.h from a higher game folder (Entities above Tools)",
        "platform/Host.cpp:1: includes gameplay/Prop.h from a higher layer (gameplay above platform)",
        "qv/core/Defaults.cpp:3: includes qv/ini/Ini.h from a higher engine folder (ini above core)",
        "qv/ini/Ini.h:2: qv/ini and qv/text are on one level and include each other (qv/text/Text.h:1)",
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
    Write("game/Nowhere/Thing.h", "\n");
    Write("game/Loose.h", "\n");

    const std::vector<std::string> problems = CheckIncludes(root);
    ASSERT_EQ(problems.size(), 6u) << Join(problems);
    EXPECT_NE(problems[0].find("game/Loose.h: a game file directly in src/game/"), std::string::npos);
    EXPECT_NE(problems[1].find("game/Nowhere/Thing.h: game folder src/game/Nowhere is not in the table"),
              std::string::npos);
    EXPECT_NE(problems[2].find("qv/Loose.h: an engine file directly in src/qv/"), std::string::npos);
    EXPECT_NE(problems[3].find("qv/effects/Fx.h: engine folder src/qv/effects is not in the table"), std::string::npos);
    EXPECT_NE(problems[3].find("add it"), std::string::npos);
    EXPECT_NE(problems[4].find("qv/render/Model.h:1: includes qv/effects/Fx.h: engine folder src/qv/effects"),
              std::string::npos);
    EXPECT_NE(problems[5].find("tools2/Tool.h: layer folder src/tools2 is not in the table of layers"),
              std::string::npos);
}

TEST_F(IncludeOrderChecker, PlaceholdersOutsideTheirOwnersFolderAreNamed) {
    Write("game/AI/PathMap.h", "class PathMap {\npublic:\n    static Cell* UpdateCell(const QVVector3& p, Cell* c);\n};\n"
                               "void RegisterPaths();\n");
    Write("game/AI/PathMap.cpp",
          "Cell* PathMap::UpdateCell(const QVVector3&, Cell* c) const {\n    PLACEHOLDER();\n    return c;\n}\n"
          "void RegisterPaths() { PLACEHOLDER(); }\n");
    Write("game/Entities/Entity.cpp",
          "namespace {\nCell* UpdateCell(const QVVector3&, Cell* c) {\n    PLACEHOLDER();\n    return c;\n}\n}\n"
          "void Team::Add(Entity* e) {\n    if (e) {\n        PLACEHOLDER();\n    }\n}\n");
    Write("game/Entities/Entity.h", "class Entity {};\n");
    const std::vector<std::string> problems = CheckPlaceholders(root);
    ASSERT_EQ(problems.size(), 2u) << Join(problems);
    EXPECT_NE(problems[0].find("game/Entities/Entity.cpp:3: placeholder UpdateCell is not declared"), std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("game/Entities/Entity.cpp:9: placeholder Team::Add is not declared"), std::string::npos)
        << problems[1];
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
