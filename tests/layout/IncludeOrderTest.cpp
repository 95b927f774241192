// The one-way order of the source tree: a layer includes only its own level
// and below (platform <- qv <- gameplay <- game, ui), and inside the engine
// and the game a folder includes only its own level and below. Folders of
// one level never include each other, directly or round a longer loop, and a
// function is defined in the folder whose header declares it. Every include under src/ is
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
#include <functional>
#include <iterator>
#include <map>
#include <optional>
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
    {"sound", 4},   {"input", 4}, {"memcard", 4}, {"video", 4}, {"render", 4}, {"physics", 4},
    {"hbm", 5},     {"scene", 5}, {"collision", 5},
    {"system", 6},
};

// The game's folders under src/game/ (a folder with its sub-folders; a
// sub-folder listed here as "Folder/Sub" is a folder of its own). The shared
// bases (singletons, module bases, handles, the hash table) sit at the bottom
// in Tools; the game systems' aggregate on top. The script language, which
// AI, entities and properties compile and run scripts with, ranks low in
// Script/Language; the game's commands over it, which reach into the
// entities, rank high in Script. The screen passes of the effects (the wipes
// and the frame capture they hold), which the game states draw between
// states, sit in Effects/Screen: the world's effects above them ask the
// players' records, which sit above the game states. The light manager sits
// in Props/Lights, on the effects' level, so that a light flash takes its
// light from it.
const Rank kGameFolders[] = {
    {"Tools", 0},      {"Reflection", 0},
    {"GameInfo", 1},   {"GameUser", 1}, {"Animation", 1}, {"AI", 1},  {"Camera", 1},
    {"Effects", 1},    {"Messages", 1}, {"QVPhysics", 1}, {"UI", 1},  {"UserInterface", 1},
    {"Script/Language", 1}, {"Effects/Screen", 1},
    // The light manager, whose dynamic lights the effects' light flashes take.
    {"Props/Lights", 1},
    {"Props", 2},
    // The hero on the menus is lit by the level's light manager.
    {"UserInterface/HeroModel", 3},
    {"Properties", 3},
    {"Entities", 4},
    {"Managers", 5},
    {"LoadLevel", 6},  {"Script", 6},
    {"GameSystems", 7},
};

// Rooms: a game folder too big to read at a glance is split into sub-folders
// that keep a one-way order among themselves by their headers. A room's
// header includes headers of its own rank and below only, and the rooms of
// one rank include none of each other's headers round a loop. Their sources
// are parts of one module and include what they use: the actor's class is
// declared in Core and its member functions are defined in every room (its
// states, its abilities' hooks, its attacks), so for where a function is
// defined the rooms are their game folder. Every file of the folder sits in a
// room.
struct Rooms {
    const char* folder;  // under src/game/
    std::vector<Rank> rooms;
};
const Rooms kGameRooms[] = {
    // The entities: their core at the bottom (the entity class, its
    // descriptor, flags, messages and queries, the registry, the creation
    // table and the world); the level's placed marks (spawn points and their
    // pools, the AI's action and cover points, navigation marks); the actor;
    // what is built on the actor (the level's props, its attached items, the
    // brains, the regions); the property kinds over the props, and the boss
    // fights over all of them.
    {"Entities",
     {{"Core", 0},
      {"Placements", 1},
      {"Actors", 2},
      {"AttachedItems", 3}, {"Brains", 3}, {"LevelProps", 3}, {"Regions", 3},
      {"BossFight", 4}, {"PropertyKinds", 4}}},
    // The actor: the data records of its type at the bottom; the parts the
    // class is built from (abilities, attacks, targets, mounts and riders,
    // movement bodies); the class itself; the states and the actor kinds on
    // top, built on the class.
    {"Entities/Actors",
     {{"Records", 0},
      {"Abilities", 1}, {"Combat", 1}, {"Mounts", 1}, {"Movement", 1}, {"Targets", 1},
      {"Core", 2},
      {"Kinds", 3}, {"States", 3}}},
};

// Sources whose caller-side placeholders other work is moving to their
// owners (file under src/). Empty these as the work lands.
const std::vector<std::string> kKnownPlaceholderFiles = {};

template <size_t N>
int RankOf(const Rank (&table)[N], const std::string& folder) {
    for (const Rank& r : table)
        if (folder == r.folder) return r.rank;
    return -1;
}

// The game folder of a path from its first folder under src/game/ (`it`): that
// folder, or "Folder/Sub" when that sub-folder has a rank of its own.
std::string GameFolder(fs::path::const_iterator it, fs::path::const_iterator end) {
    const std::string folder = it->string();
    const auto sub = std::next(it);
    if (sub == end || std::next(sub) == end) return folder;
    const std::string nested = folder + "/" + sub->string();
    return RankOf(kGameFolders, nested) >= 0 ? nested : folder;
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
        p.folder = GameFolder(it, rel.end());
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

using FolderEdges = std::map<std::tuple<std::string, std::string, std::string>, std::string>;

// The loops among folders of one level in the folder include graph (layer,
// from, to -> first file:line), each named once with the include that takes
// every step: "first file:line: folders on one level include each other in
// a loop: a (where) -> b (where) -> a". Found as the strongly connected parts
// of the graph of same-level includes; the loop named is the shortest one
// through the part's first folder.
// `rankOf` gives a folder's rank from its layer and name.
std::vector<std::string> SameLevelLoops(const FolderEdges& edges,
                                        const std::function<int(const std::string&, const std::string&)>& rankOf) {
    std::map<std::string, std::vector<std::string>> next;  // "layer/folder" -> same-level folders it includes
    std::map<std::pair<std::string, std::string>, std::string> where;
    for (const auto& [key, at] : edges) {
        const auto& [layer, from, to] = key;
        if (rankOf(layer, from) != rankOf(layer, to)) continue;
        const std::string a = layer + "/" + from, b = layer + "/" + to;
        next[a].push_back(b);
        next[b];
        where[{a, b}] = at;
    }
    // Tarjan's strongly connected components.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::map<std::string, bool> onStack;
    std::vector<std::vector<std::string>> parts;
    int counter = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack[v] = true;
        for (const std::string& w : next[v]) {
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack[w]) {
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> part;
        for (std::string w; w != v;) {
            w = stack.back();
            stack.pop_back();
            onStack[w] = false;
            part.push_back(w);
        }
        if (part.size() > 1) parts.push_back(part);
    };
    for (const auto& [v, unused] : next)
        if (!index.count(v)) visit(v);
    std::vector<std::string> loops;
    for (std::vector<std::string>& part : parts) {
        std::sort(part.begin(), part.end());
        const std::string start = part.front();
        // The shortest way back to the start inside the part.
        std::map<std::string, std::string> cameFrom;
        std::vector<std::string> queue = {start};
        std::string last;
        for (size_t q = 0; q < queue.size() && last.empty(); q++) {
            for (const std::string& w : next[queue[q]]) {
                if (!std::binary_search(part.begin(), part.end(), w)) continue;
                if (w == start) {
                    last = queue[q];
                    break;
                }
                if (cameFrom.emplace(w, queue[q]).second) queue.push_back(w);
            }
        }
        std::vector<std::string> path = {start};
        for (std::string v = last; v != start; v = cameFrom[v]) path.insert(path.begin() + 1, v);
        std::string text = where[{path[0], path.size() > 1 ? path[1] : start}] +
                           ": folders on one level include each other in a loop: ";
        for (size_t i = 0; i < path.size(); i++) {
            const std::string& to = i + 1 < path.size() ? path[i + 1] : start;
            text += path[i] + " (" + where[{path[i], to}] + ") -> ";
        }
        loops.push_back(text + start);
    }
    return loops;
}

// Every breach of the order under `src`, one line each: "file:line: problem".
std::vector<std::string> CheckIncludes(const fs::path& srcIn) {
    std::vector<std::string> problems;
    // Folder includes inside one layer: (layer, from, to) -> the first file:line.
    FolderEdges folderIncludes;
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
    // Folders of one level that include each other, through any number of
    // others: one problem per loop.
    auto rankOf = [](const std::string& layer, const std::string& folder) {
        return layer == "qv" ? RankOf(kEngineFolders, folder) : RankOf(kGameFolders, folder);
    };
    for (const std::string& loop : SameLevelLoops(folderIncludes, rankOf)) problems.push_back(loop);
    std::sort(problems.begin(), problems.end());
    return problems;
}

int RoomRank(const Rooms& r, const std::string& room) {
    for (const Rank& k : r.rooms)
        if (room == k.folder) return k.rank;
    return -1;
}

// Every breach of the rooms' order under `src`, one line each: a file of a
// roomed folder outside its rooms, a room missing from the table, a header
// that includes a higher room's header, and a loop among rooms of one rank.
std::vector<std::string> CheckRooms(const fs::path& srcIn) {
    std::vector<std::string> problems;
    const fs::path src = fs::weakly_canonical(srcIn);
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    for (const Rooms& r : kGameRooms) {
        const fs::path top = src / "game" / r.folder;
        if (!fs::is_directory(top)) continue;
        const std::string name = std::string("game/") + r.folder;
        // The room of a path under src/ in this folder: "" for a file
        // directly in the folder, and no value for a path outside it.
        auto roomOf = [&](const fs::path& rel) -> std::optional<std::string> {
            const fs::path inside = rel.lexically_relative(fs::path(name));
            if (inside.empty() || *inside.begin() == "..") return std::nullopt;
            return std::next(inside.begin()) == inside.end() ? std::string() : inside.begin()->string();
        };
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(top))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        FolderEdges edges;  // (folder, room, room) -> first header:line
        for (const fs::path& file : files) {
            const fs::path rel = file.lexically_relative(src);
            const std::string room = *roomOf(rel);
            if (room.empty()) {
                problems.push_back(rel.string() + ": a file directly in src/" + name + "; put it in one of its rooms");
                continue;
            }
            const int rank = RoomRank(r, room);
            if (rank < 0) {
                problems.push_back(rel.string() + ": room src/" + name + "/" + room +
                                   " is not in the table of rooms (kGameRooms in " __FILE__ "); add it with its rank");
                continue;
            }
            if (file.extension() != ".h") continue;
            std::ifstream in(file);
            std::string text;
            for (int lineNo = 1; std::getline(in, text); lineNo++) {
                std::smatch m;
                if (text.find("include") == std::string::npos || !std::regex_search(text, m, include)) continue;
                const fs::path target = Resolve(src, file, m[1].str());
                const std::optional<std::string> to = target.empty() ? std::nullopt : roomOf(target);
                if (!to || to->empty() || *to == room) continue;
                const std::string where = rel.string() + ":" + std::to_string(lineNo);
                const int toRank = RoomRank(r, *to);
                if (toRank > rank)
                    problems.push_back(where + ": includes " + target.string() + " from a higher room (" + *to +
                                       " above " + room + ")");
                edges.emplace(std::make_tuple(name, room, *to), where);
            }
        }
        auto rankOf = [&](const std::string&, const std::string& room) { return RoomRank(r, room); };
        for (const std::string& loop : SameLevelLoops(edges, rankOf)) problems.push_back(loop);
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

// The folders whose headers count as beside a source: its own, or every room
// of its folder when it sits in a room.
std::vector<fs::path> BesideFolders(const fs::path& source) {
    const fs::path dir = source.parent_path(), top = dir.parent_path();
    for (const Rooms& r : kGameRooms) {
        const std::string suffix = std::string("/game/") + r.folder;
        const std::string t = top.generic_string();
        if (t.size() < suffix.size() || t.compare(t.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            RoomRank(r, dir.filename().string()) < 0)
            continue;
        std::vector<fs::path> rooms;
        for (const Rank& k : r.rooms)
            if (fs::is_directory(top / k.folder)) rooms.push_back(top / k.folder);
        return rooms;
    }
    return {dir};
}

// Whether a header beside `source` declares the function: its class for a
// member ("Class::Name"), the name followed by "(" for a free function.
bool DeclaredBeside(const fs::path& source, const std::string& function) {
    const size_t colons = function.rfind("::");
    const std::string owner = colons == std::string::npos ? "" : function.substr(0, colons);
    const std::string name = colons == std::string::npos ? function : function.substr(colons + 2);
    const std::string cls = owner.substr(owner.rfind(':') == std::string::npos ? 0 : owner.rfind(':') + 1);
    std::vector<fs::path> headers;
    for (const fs::path& folder : BesideFolders(source))
        for (const auto& e : fs::directory_iterator(folder)) headers.push_back(e.path());
    for (const fs::path& file : headers) {
        if (file.extension() != ".h") continue;
        const std::string header = ReadFile(file);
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

// The source tree the checks read.
fs::path SourceTree() { return fs::path(QV_SOURCE_DIR) / "src"; }

// A check of the tree finds nothing; what it finds is listed.
void ExpectNoProblems(const std::vector<std::string>& problems) { EXPECT_TRUE(problems.empty()) << Join(problems); }

// A source file stays short enough to read whole: one over the limit is
// split by what its parts do.
TEST(SourceTree, NoFileOverAThousandLines) {
    const int kMaxLines = 1000;
    std::vector<std::string> tooLong;
    for (const auto& e : fs::recursive_directory_iterator(SourceTree())) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        int lines = 0;
        for (std::string line; std::getline(in, line);) lines++;
        if (lines > kMaxLines) tooLong.push_back(e.path().string() + ": " + std::to_string(lines) + " lines");
    }
    EXPECT_TRUE(tooLong.empty()) << Join(tooLong);
}

TEST(IncludeOrder, SourceTreeIncludesOnlyDownward) {
    const fs::path src = SourceTree();
    ASSERT_TRUE(fs::is_directory(src / "qv" / "core"));
    ExpectNoProblems(CheckIncludes(src));
}

TEST(IncludeOrder, RoomsIncludeOnlyDownward) {
    ASSERT_TRUE(fs::is_directory(SourceTree() / "game" / "Entities" / "Actors" / "Core"));
    ExpectNoProblems(CheckRooms(SourceTree()));
}

TEST(Placeholders, SitInTheirOwnersFolder) {
    ExpectNoProblems(CheckPlaceholders(SourceTree()));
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
    Write("game/Effects/Fx.h", "#include \"game/Messages/Msg.h\"\n");  // three peers in a loop
    Write("game/Messages/Msg.h", "#include \"game/QVPhysics/Body.h\"\n");
    Write("game/QVPhysics/Body.h", "#include \"game/UI/Hud.h\"\n#include \"game/Effects/Fx.h\"\n");
    Write("game/UI/Hud.h", "\n");  // a peer reached one way only

    const std::vector<std::string> problems = CheckIncludes(root);
    const std::vector<std::string> expected = {
        "game/AI/Brain.h:1: folders on one level include each other in a loop: game/AI (game/AI/Brain.h:1) -> "
        "game/Camera (game/Camera/Cam.h:2) -> game/AI",
        "game/Effects/Fx.h:1: folders on one level include each other in a loop: game/Effects "
        "(game/Effects/Fx.h:1) -> game/Messages (game/Messages/Msg.h:1) -> game/QVPhysics (game/QVPhysics/Body.h:2) "
        "-> game/Effects",
        "game/GameSystems/Boot.cpp:1: includes main/main.cpp from a higher layer (main above game)",
        "game/Tools/Pool.cpp:1: includes game/Entities/Entity.h from a higher game folder (Entities above Tools)",
        "platform/Host.cpp:1: includes gameplay/Prop.h from a higher layer (gameplay above platform)",
        "qv/core/Defaults.cpp:3: includes qv/ini/Ini.h from a higher engine folder (ini above core)",
        "qv/ini/Ini.h:2: folders on one level include each other in a loop: qv/ini (qv/ini/Ini.h:2) -> qv/text "
        "(qv/text/Text.h:1) -> qv/ini",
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
    // Mesh chunks give their arrays' sizes (the decoder bounds every index);
    // the skinned, blend-shape and shock-wave strips go to the stream as values.
    {"qv/render/QVModel_RenderAnimated.cpp", {"GXHostSetArraySize", "GXHostDrawStrip", "GXHostStripVertex"}},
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
    ExpectNoProblems(CheckEngineHostGraphics(SourceTree()));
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

// ---- where functions are defined --------------------------------------------
// A function declared in a folder's header is defined in that folder: a lower
// folder never reaches a higher one through a declaration whose body lives
// up there. The folder is a game folder with its sub-folders, an engine
// folder, or the layer elsewhere.

// The text with comments, string and character literals and preprocessor
// lines blanked (line breaks kept), so that what is left is code and every
// position keeps its line.
std::string CodeOnly(const std::string& text) {
    std::string out = text;
    enum { kCode, kLine, kBlock, kString, kChar, kPreprocessor } state = kCode;
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i], n = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool wasLineStart = lineStart;
        if (c == '\n')
            lineStart = true;
        else if (!std::isspace((unsigned char)c))
            lineStart = false;
        switch (state) {
        case kCode:
            if (c == '/' && n == '/') {
                state = kLine;
                out[i] = ' ';
            } else if (c == '/' && n == '*') {
                state = kBlock;
                out[i] = out[i + 1] = ' ';
                i++;
            } else if (c == '"') {
                state = kString;
            } else if (c == '\'' && !(i > 0 && std::isxdigit((unsigned char)text[i - 1]) && std::isxdigit((unsigned char)n))) {
                state = kChar;  // not a digit separator
            } else if (c == '#' && wasLineStart) {
                state = kPreprocessor;
                out[i] = ' ';
            }
            break;
        case kLine:
            if (c == '\n') state = kCode;
            else out[i] = ' ';
            break;
        case kBlock:
            if (c == '*' && n == '/') {
                out[i] = out[i + 1] = ' ';
                i++;
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case kString:
        case kChar:
            if (c == '\\' && n != '\n') {
                out[i] = out[i + 1] = ' ';
                i++;
            } else if (c == (state == kString ? '"' : '\'')) {
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case kPreprocessor:
            if (c == '\\' && n == '\n') {
                out[i] = ' ';
                i++;
                lineStart = false;
            } else if (c == '\n') {
                state = kCode;
            } else {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

bool StartsWithWord(const std::string& text, const char* word) {
    const size_t n = strlen(word);
    return text.compare(0, n, word) == 0 && (text.size() == n || !IsWordChar(text[n]));
}

bool HasWord(const std::string& text, const std::string& word, size_t end) {
    for (size_t at = text.find(word); at != std::string::npos && at < end; at = text.find(word, at + 1))
        if ((at == 0 || !IsWordChar(text[at - 1])) && !IsWordChar(text[at + word.size()])) return true;
    return false;
}

// A function at namespace scope: its name as written ("Class::Name" or
// "Name", template arguments left out), the line it starts on, and whether
// it has a body here and is local to its file (static, or in an unnamed
// namespace).
struct TopFunction {
    std::string name;
    int line = 0;
    bool body = false;
    bool local = false;
    size_t bodyBegin = 0, bodyEnd = 0;  // the body's braces, when it has one
};

// The function a statement at namespace scope declares or defines (the text
// before its ";" or body), or an empty name when it declares none.
std::string FunctionNameOf(const std::string& statement, size_t* nameAt) {
    std::string s = statement;
    size_t begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    // A template's parameter list first.
    if (StartsWithWord(s.substr(begin), "template")) {
        size_t p = s.find('<', begin);
        for (int depth = 0; p != std::string::npos && p < s.size(); p++) {
            if (s[p] == '<') depth++;
            if (s[p] == '>' && --depth == 0) break;
        }
        if (p == std::string::npos || p >= s.size()) return {};
        begin = s.find_first_not_of(" \t\r\n", p + 1);
        if (begin == std::string::npos) return {};
    }
    const std::string head = s.substr(begin);
    for (const char* k : {"typedef", "using", "static_assert", "friend", "class", "struct", "union", "enum",
                          "namespace", "extern \""})
        if (head.rfind(k, 0) == 0 && (k[strlen(k) - 1] == '"' || StartsWithWord(head, k))) return {};
    // The parameter list: the first "(" (after "operator" and its symbol).
    size_t open = s.find('(', begin);
    const size_t op = s.find("operator", begin);
    if (op != std::string::npos && open != std::string::npos && op < open && (op == 0 || !IsWordChar(s[op - 1])) &&
        !IsWordChar(s[op + 8])) {
        size_t p = op + 8;
        while (p < s.size() && std::isspace((unsigned char)s[p])) p++;
        if (s.compare(p, 2, "()") == 0) p += 2;
        open = s.find('(', p);
    }
    if (open == std::string::npos) return {};
    const size_t eq = s.find('=', begin);
    if (eq != std::string::npos && eq < open && (op == std::string::npos || eq < op)) return {};  // a variable
    size_t end = open;
    while (end > begin && std::isspace((unsigned char)s[end - 1])) end--;
    const bool isOperator = op != std::string::npos && op < open && (op == 0 || !IsWordChar(s[op - 1]));
    size_t start = isOperator ? op : end;
    while (start > begin) {
        const char c = s[start - 1];
        if (IsWordChar(c) || c == ':' || c == '~') {
            start--;
        } else if (c == '>') {  // template arguments of a qualifier
            int depth = 0;
            while (start > begin) {
                const char d = s[--start];
                if (d == '>') depth++;
                if (d == '<' && --depth == 0) break;
            }
        } else {
            break;
        }
    }
    std::string name;
    for (size_t i = start, depth = 0; i < end; i++) {  // without template arguments
        const bool args = !isOperator || i < op;
        if (s[i] == '<' && args) depth++;
        if (depth == 0 && !std::isspace((unsigned char)s[i])) name += s[i];
        if (s[i] == '>' && args && depth > 0) depth--;
    }
    static const char* kNotNames[] = {"decltype", "alignas", "__attribute__", "sizeof", "if", "while", "for",
                                      "switch", "return"};
    if (name.empty() || name.front() == ':' ||
        std::find_if(std::begin(kNotNames), std::end(kNotNames), [&](const char* k) { return name == k; }) !=
            std::end(kNotNames))
        return {};
    *nameAt = start;
    return name;
}

// Every function declared or defined at namespace scope in a source's code
// (as CodeOnly gives it).
std::vector<TopFunction> TopFunctions(const std::string& code) {
    std::vector<TopFunction> out;
    std::vector<bool> unnamed;  // the namespaces open, and whether each is unnamed
    size_t statement = 0;
    int parens = 0;
    auto lineAt = [&](size_t at) { return 1 + (int)std::count(code.begin(), code.begin() + (long)at, '\n'); };
    auto take = [&](size_t end, bool body) {
        const std::string text = code.substr(statement, end - statement);
        size_t at = 0;
        const std::string name = FunctionNameOf(text, &at);
        if (name.empty()) return;
        TopFunction f;
        f.name = name;
        f.line = lineAt(statement + at);
        f.body = body;
        f.local = std::find(unnamed.begin(), unnamed.end(), true) != unnamed.end() ||
                  (name.find("::") == std::string::npos && HasWord(text, "static", at));
        out.push_back(f);
    };
    for (size_t i = 0; i < code.size(); i++) {
        const char c = code[i];
        if (c == '(') parens++;
        if (c == ')') parens--;
        if (parens > 0) continue;
        if (c == ';') {
            take(i, false);
            statement = i + 1;
        } else if (c == '}') {
            if (!unnamed.empty()) unnamed.pop_back();
            statement = i + 1;
        } else if (c == '{') {
            std::string head = code.substr(statement, i - statement);
            head.erase(0, std::min(head.size(), head.find_first_not_of(" \t\r\n")));
            if (StartsWithWord(head, "namespace")) {
                unnamed.push_back(head.find_first_not_of(" \t\r\n", 9) == std::string::npos);
                statement = i + 1;
                continue;
            }
            if (head.rfind("extern \"", 0) == 0) {
                unnamed.push_back(false);
                statement = i + 1;
                continue;
            }
            const size_t found = out.size(), open = i;
            take(i, true);
            // Past the body (or a class's, or an initialiser's) to its closing brace.
            for (int depth = 0; i < code.size(); i++) {
                if (code[i] == '{') depth++;
                if (code[i] == '}' && --depth == 0) break;
            }
            if (out.size() > found) {
                out.back().bodyBegin = open;
                out.back().bodyEnd = i;
            }
            // A class or an initialiser goes on to its ";"; a body ends here.
            statement = i + 1;
        }
    }
    return out;
}

// The folder a file of src/ belongs to for this rule: "game/<folder>",
// "qv/<folder>", or the layer.
std::string RuleFolder(const fs::path& rel) {
    auto it = rel.begin();
    const std::string layer = it->string();
    if ((layer == "game" || layer == "qv") && std::next(it) != rel.end() && std::next(std::next(it)) != rel.end())
        return layer + "/" + (layer == "game" ? GameFolder(std::next(it), rel.end()) : std::next(it)->string());
    return layer;
}

// The names of the classes and structs a text declares with a body.
std::vector<std::string> ClassesWithBody(const std::string& code) {
    std::vector<std::string> names;
    for (const char* key : {"class", "struct", "union"}) {
        const std::string k = key;
        for (size_t at = code.find(k); at != std::string::npos; at = code.find(k, at + 1)) {
            if ((at > 0 && IsWordChar(code[at - 1])) || at + k.size() >= code.size() ||
                !std::isspace((unsigned char)code[at + k.size()]))
                continue;
            size_t p = at + k.size();
            while (p < code.size() && std::isspace((unsigned char)code[p])) p++;
            size_t e = p;
            while (e < code.size() && IsWordChar(code[e])) e++;
            if (e == p) continue;
            const size_t brace = code.find('{', e), semi = code.find_first_of(";()", e);
            if (brace == std::string::npos || (semi != std::string::npos && semi < brace)) continue;
            names.push_back(code.substr(p, e - p));
        }
    }
    return names;
}

// Every function declared in the headers of more than one folder, and every
// function defined under `src` in a folder other than the one whose header
// declares it, one line each: "Name is declared in the headers of N
// folders, ..." and "file:line: Name is declared in header (folder) and
// defined in folder".
std::vector<std::string> CheckDefinitionPlaces(const fs::path& srcIn) {
    const fs::path src = fs::weakly_canonical(srcIn);
    std::map<std::string, std::vector<std::string>> classHeaders, functionHeaders;  // name -> headers (rel)
    std::map<std::string, std::map<std::string, std::string>> declaredIn;  // free function -> folder -> header:line
    std::vector<fs::path> sources, headers;
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext == ".cpp") sources.push_back(e.path());
        if (ext == ".h") headers.push_back(e.path());
    }
    std::sort(sources.begin(), sources.end());
    std::sort(headers.begin(), headers.end());
    for (const fs::path& header : headers) {
        const std::string rel = header.lexically_relative(src).string();
        const std::string code = CodeOnly(ReadFile(header));
        for (const std::string& c : ClassesWithBody(code)) classHeaders[c].push_back(rel);
        for (const TopFunction& f : TopFunctions(code)) {
            if (f.name.find("::") != std::string::npos) continue;
            functionHeaders[f.name].push_back(rel);
            const bool macro = std::all_of(f.name.begin(), f.name.end(),
                                           [](char c) { return std::isupper((unsigned char)c) || std::isdigit((unsigned char)c) || c == '_'; });
            if (!f.body && !macro) declaredIn[f.name].emplace(RuleFolder(rel), rel + ":" + std::to_string(f.line));
        }
    }
    std::vector<std::string> problems;
    // A function declared in the headers of two folders (a macro's use, in
    // capitals, is none): one of them is not the folder that defines it, and
    // the declaration there hides it from the check below.
    for (const auto& [name, folders] : declaredIn) {
        if (folders.size() < 2) continue;
        std::string where;
        for (const auto& [folder, at] : folders) where += (where.empty() ? "" : " and ") + at + " (" + folder + ")";
        problems.push_back(name + " is declared in the headers of " + std::to_string(folders.size()) + " folders, " + where +
                           ": declare it once, in a header of the folder that defines it");
    }
    for (const fs::path& file : sources) {
        const fs::path rel = file.lexically_relative(src);
        const std::string folder = RuleFolder(rel);
        const std::string code = CodeOnly(ReadFile(file));
        const std::vector<std::string> ownClasses = ClassesWithBody(code);
        for (const TopFunction& f : TopFunctions(code)) {
            if (!f.body || f.local) continue;
            const size_t colons = f.name.rfind("::");
            std::string owner;
            if (colons != std::string::npos) {
                owner = f.name.substr(0, colons);
                owner = owner.substr(owner.rfind(':') == std::string::npos ? 0 : owner.rfind(':') + 1);
                if (std::find(ownClasses.begin(), ownClasses.end(), owner) != ownClasses.end()) continue;
            }
            const auto& index = owner.empty() ? functionHeaders : classHeaders;
            const auto found = index.find(owner.empty() ? f.name : owner);
            if (found == index.end()) continue;
            std::string elsewhere;
            bool here = false;
            for (const std::string& header : found->second) {
                if (RuleFolder(header) == folder) here = true;
                else if (elsewhere.empty()) elsewhere = header;
            }
            if (here || elsewhere.empty()) continue;
            problems.push_back(rel.string() + ":" + std::to_string(f.line) + ": " + f.name + " is declared in " +
                               elsewhere + " (" + RuleFolder(elsewhere) + ") and defined in " + folder +
                               ": define it in its header's folder, or declare it in a header of " + folder);
        }
    }
    return problems;
}

// Every file name used by more than one source or header under `src`, with
// its places: a name says which module a file holds, and the definition
// check above tells folders apart by the files' places only.
std::vector<std::string> CheckFileNames(const fs::path& src) {
    std::map<std::string, std::vector<std::string>> places;  // file name -> paths (rel)
    for (const auto& e : fs::recursive_directory_iterator(src)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            places[e.path().filename().string()].push_back(e.path().lexically_relative(src).string());
    }
    std::vector<std::string> problems;
    for (auto& [name, paths] : places) {
        if (paths.size() < 2) continue;
        std::sort(paths.begin(), paths.end());
        std::string where;
        for (const std::string& p : paths) where += (where.empty() ? "" : ", ") + p;
        problems.push_back(name + " is used by " + where + ": give each file its module's own name");
    }
    return problems;
}

TEST(FileNames, NoNameIsUsedTwice) {
    ExpectNoProblems(CheckFileNames(SourceTree()));
}

TEST_F(IncludeOrderChecker, FileNamesUsedTwiceAreNamed) {
    Write("game/GameUser/PlayerActor.cpp", "\n");
    Write("game/Entities/PlayerActor.cpp", "\n");
    Write("game/Entities/PlayerActor.h", "\n");  // a header beside its source is another name
    const std::vector<std::string> expected = {
        "PlayerActor.cpp is used by game/Entities/PlayerActor.cpp, game/GameUser/PlayerActor.cpp: give each file its "
        "module's own name",
    };
    EXPECT_EQ(CheckFileNames(root), expected);
}

TEST(DefinitionPlaces, FunctionsAreDefinedInTheFolderOfTheirHeader) {
    const std::vector<std::string> problems = CheckDefinitionPlaces(SourceTree());
    EXPECT_TRUE(problems.empty()) << problems.size() << " functions defined outside their header's folder:\n"
                                  << Join(problems);
}

TEST_F(IncludeOrderChecker, DefinitionsOutsideTheirHeadersFolderAreNamed) {
    Write("game/GameInfo/Delta.h", "#pragma once\nstruct Delta {\n    Delta();\n    void Pop();\n"
                                   "    Delta& operator=(int d);\n};\nvoid Level_Set(int level);\n"
                                   "inline int Level_Count() { return 3; }\nvoid Level_Get();\n");
    Write("game/GameInfo/Delta.cpp", "#include \"game/GameInfo/Delta.h\"\nvoid Level_Get() {}\n");
    Write("game/GameSystems/Game.cpp",
          "#include \"game/GameInfo/Delta.h\"\n"
          "Delta::Delta() : a(1), b{2} {}\n"                  // 2
          "void Delta::Pop() { if (a) { b = 0; } }\n"        // 3
          "Delta& Delta::operator=(int d) {\n    return *this;\n}\n"
          "void Level_Set(int level) {\n    // void Level_Get() {\n}\n"  // 7
          "static void Level_Get() {}\n"                     // local: another function
          "namespace {\nvoid Level_Get() {}\nstruct Delta2 {};\n}  // namespace\n"
          "struct Local { void Pop(); };\nvoid Local::Pop() {}\n"
          "const char* kText = \"void Level_Set(int) {\";\nint Level_Count();\n");
    Write("game/Entities/Thing.h", "class Thing { void Go(); };\n");
    Write("game/Entities/Actors/Thing.cpp", "void Thing::Go() {}\n");  // a sub-folder of the same folder
    Write("game/UI/Shown.h", "void Level_Get();\n");  // a second folder declares it: hidden from the rest
    Write("qv/collision/Model.h", "int QVCollision_Resolve(const char* name);\n");
    Write("qv/render/Links.cpp", "extern \"C\" {\nint QVCollision_Resolve(const char* name) { return 0; }\n}\n");

    const std::vector<std::string> problems = CheckDefinitionPlaces(root);
    const char* const starts[] = {
        "Level_Get is declared in the headers of 2 folders, game/GameInfo/Delta.h:9 (game/GameInfo) and "
        "game/UI/Shown.h:1 (game/UI): declare it once",
        "game/GameSystems/Game.cpp:2: Delta::Delta is declared in game/GameInfo/Delta.h (game/GameInfo) and defined "
        "in game/GameSystems",
        "game/GameSystems/Game.cpp:3: Delta::Pop is declared in",
        "game/GameSystems/Game.cpp:4: Delta::operator= is declared in",
        "game/GameSystems/Game.cpp:7: Level_Set is declared in game/GameInfo/Delta.h",
        "qv/render/Links.cpp:2: QVCollision_Resolve is declared in qv/collision/Model.h (qv/collision) and defined in "
        "qv/render",
    };
    ASSERT_EQ(problems.size(), std::size(starts)) << Join(problems);
    for (size_t i = 0; i < std::size(starts); i++) EXPECT_EQ(problems[i].rfind(starts[i], 0), 0u) << problems[i];
}


TEST_F(IncludeOrderChecker, RoomsKeepTheirOrderByTheirHeaders) {
    Write("game/Entities/Actors/Records/Keys.h", "\n");
    Write("game/Entities/Actors/Core/Actor.h", "#include \"game/Entities/Actors/Records/Keys.h\"\n"
                                               "#include \"game/Entities/Actors/States/Ground.h\"\n"  // up
                                               "class Actor {\n    void Fire();\n};\n");
    Write("game/Entities/Actors/States/Fire.cpp", "void Actor::Fire() { PLACEHOLDER(); }\n");
    Write("game/Entities/Actors/Core/Actor.cpp", "#include \"game/Entities/Actors/Kinds/Hero.h\"\n");  // a source
    Write("game/Entities/Actors/States/Ground.h", "#include \"../Core/Actor.h\"\n");
    Write("game/Entities/Actors/Kinds/Hero.h", "#include \"game/Entities/Actors/Core/Actor.h\"\n");
    Write("game/Entities/Actors/Abilities/Hover.h", "\n#include \"game/Entities/Actors/Combat/Force.h\"\n");
    Write("game/Entities/Actors/Combat/Force.h", "#include \"game/Entities/Actors/Abilities/Hover.h\"\n");
    Write("game/Entities/Actors/Mounts/Seat.h", "#include \"game/Entities/Actors/Targets/Jump.h\"\n");  // one way
    // Out of the actor's rooms, in the entities' lowest room: reaching up to
    // the actor's class breaks the entities' own order.
    Write("game/Entities/Actors/Targets/Jump.h", "#include \"game/Entities/Core/World.h\"\n");
    Write("game/Entities/Core/World.h", "#include \"game/Entities/Actors/Core/Actor.h\"\n");
    Write("game/Entities/Actors/Loose.h", "\n");
    Write("game/Entities/Actors/Attic/Box.h", "\n");

    const std::vector<std::string> problems = CheckRooms(root);
    const std::vector<std::string> expected = {
        "game/Entities/Actors/Abilities/Hover.h:2: folders on one level include each other in a loop: "
        "game/Entities/Actors/Abilities (game/Entities/Actors/Abilities/Hover.h:2) -> game/Entities/Actors/Combat "
        "(game/Entities/Actors/Combat/Force.h:1) -> game/Entities/Actors/Abilities",
        "game/Entities/Actors/Attic/Box.h: room src/game/Entities/Actors/Attic is not in the table of rooms "
        "(kGameRooms in " __FILE__ "); add it with its rank",
        "game/Entities/Actors/Core/Actor.h:2: includes game/Entities/Actors/States/Ground.h from a higher room "
        "(States above Core)",
        "game/Entities/Actors/Loose.h: a file directly in src/game/Entities/Actors; put it in one of its rooms",
        "game/Entities/Core/World.h:1: includes game/Entities/Actors/Core/Actor.h from a higher room "
        "(Actors above Core)",
    };
    EXPECT_EQ(problems, expected) << Join(problems);
    // The rooms are one folder for the other checks: a member of the class in
    // Core is defined in States, a placeholder too.
    EXPECT_TRUE(CheckIncludes(root).empty()) << Join(CheckIncludes(root));
    EXPECT_TRUE(CheckDefinitionPlaces(root).empty()) << Join(CheckDefinitionPlaces(root));
    EXPECT_TRUE(CheckPlaceholders(root).empty()) << Join(CheckPlaceholders(root));
}

// ---- the game tests' seams ---------------------------------------------------
// A test seam in tests/support/game stands in for a module not built yet: its
// first lines name the module's sources ("// Stands in for: src/..."), and it
// defines only functions that are still placeholders there. A seam of a
// module that has been built hides the real code from the tests: the check
// names every function a seam defines that its source now defines in full.

// The sources a seam names in its "// Stands in for:" line (paths from the
// repository's root, comma-separated), or none.
std::vector<std::string> SeamModules(const std::string& text) {
    static const std::string kKey = "// Stands in for:";
    const size_t at = text.find(kKey);
    if (at == std::string::npos) return {};
    std::string list = text.substr(at + kKey.size(), text.find('\n', at) - at - kKey.size());
    std::vector<std::string> out;
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        item.erase(0, std::min(item.size(), item.find_first_not_of(" \t")));
        item.erase(item.find_last_not_of(" \t\r") + 1);
        if (!item.empty()) out.push_back(item);
        start = end + 1;
    }
    return out;
}

// Every problem of the seams in `seams` (a folder), their modules read under
// `root`, one line each.
std::vector<std::string> CheckSeams(const fs::path& root, const fs::path& seams) {
    std::vector<std::string> problems;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(seams))
        if (e.is_regular_file() && e.path().extension() == ".cpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const std::string text = ReadFile(file);
        const std::vector<std::string> modules = SeamModules(text);
        if (modules.empty()) {
            problems.push_back(name + ": names no module it stands in for (a \"// Stands in for: src/...\" line)");
            continue;
        }
        // The module's definitions by name, and whether each is a placeholder.
        std::map<std::string, bool> placeholder;
        for (const std::string& m : modules) {
            if (!fs::is_regular_file(root / m)) {
                problems.push_back(name + ": stands in for " + m + ", which does not exist");
                continue;
            }
            const std::string code = CodeOnly(ReadFile(root / m));
            for (const TopFunction& f : TopFunctions(code)) {
                if (!f.body || f.local) continue;
                const bool stub = code.substr(f.bodyBegin, f.bodyEnd - f.bodyBegin).find("PLACEHOLDER();") !=
                                  std::string::npos;
                auto [it, added] = placeholder.emplace(f.name, stub);
                if (!added) it->second = it->second && stub;  // overloads: each must still be a placeholder
            }
        }
        const std::string code = CodeOnly(text);
        for (const TopFunction& f : TopFunctions(code)) {
            if (!f.body || f.local) continue;
            const auto it = placeholder.find(f.name);
            if (it == placeholder.end() || it->second) continue;
            problems.push_back(name + ":" + std::to_string(f.line) + ": defines " + f.name +
                               ", which its module now defines in full: take it out of the seam");
        }
    }
    return problems;
}

TEST(Seams, StandInOnlyForPlaceholders) {
    const fs::path root = QV_SOURCE_DIR;
    ExpectNoProblems(CheckSeams(root, root / "tests" / "support" / "game"));
}

TEST_F(IncludeOrderChecker, ASubFolderRankedOnItsOwnIsAFolderOfItsOwn) {
    Write("game/Script/Language/Lang.h", "#include \"game/Script/Game.h\"\nvoid Lang_Run();\n");  // reaching up
    Write("game/Script/Game.h", "#include \"game/Script/Language/Lang.h\"\n");
    Write("game/Script/Game.cpp", "#include \"game/Script/Game.h\"\nvoid Lang_Run() {}\n");  // a body above
    Write("game/Script/Other/Rest.h", "#include \"game/Script/Game.h\"\n");  // part of Script
    Write("game/AI/Goal.cpp", "#include \"game/Script/Language/Lang.h\"\n");  // a peer of the language

    EXPECT_EQ(CheckIncludes(root), std::vector<std::string>{"game/Script/Language/Lang.h:1: includes "
                                                            "game/Script/Game.h from a higher game folder (Script "
                                                            "above Script/Language)"});
    const std::vector<std::string> defined = CheckDefinitionPlaces(root);
    ASSERT_EQ(defined.size(), 1u) << Join(defined);
    EXPECT_NE(defined[0].find("Lang_Run"), std::string::npos) << defined[0];
}

TEST_F(IncludeOrderChecker, SeamsOfBuiltModulesAreNamed) {
    Write("src/game/Fx/Wipe.cpp", "void Wipe::Draw() { PLACEHOLDER(); }\nvoid Wipe::Update() {\n    step++;\n}\n"
                                  "void Wipe_Pick(int) { PLACEHOLDER(); }\nvoid Wipe_Pick(float f) { use(f); }\n");
    Write("seams/TestWipe.cpp", "// The wipes' seam.\n// Stands in for: src/game/Fx/Wipe.cpp\n"
                                "int& Count() { static int n; return n; }\n"  // the seam's own helper
                                "void Wipe::Draw() { Count()++; }\nvoid Wipe::Update() {}\n"
                                "void Wipe_Pick(int) {}\n");
    Write("seams/TestNone.cpp", "// A seam that says nothing of its module.\nvoid F() {}\n");
    Write("seams/TestGone.cpp", "// Stands in for: src/game/Fx/Wipe.cpp, src/game/Fx/Gone.cpp\n");
    const std::vector<std::string> problems = CheckSeams(root, root / "seams");
    const std::vector<std::string> expected = {
        "TestGone.cpp: stands in for src/game/Fx/Gone.cpp, which does not exist",
        "TestNone.cpp: names no module it stands in for (a \"// Stands in for: src/...\" line)",
        "TestWipe.cpp:5: defines Wipe::Update, which its module now defines in full: take it out of the seam",
        "TestWipe.cpp:6: defines Wipe_Pick, which its module now defines in full: take it out of the seam",
    };
    EXPECT_EQ(problems, expected) << Join(problems);
}


// ---- registered answerers -----------------------------------------------------
// A class of a game folder that keeps a static pointer to an instance of its
// own class and declares pure virtual functions is an answerer: one object,
// registered at start-up, whose virtuals a lower module calls. When that
// object's class lives in a higher folder, the pair is a table of function
// pointers standing in for calls between folders. A lower folder asks the
// object it holds (an abstract base the object itself derives from), or what
// needs the higher folder's classes moves up and calls them by name.

// Answerers that still have this shape while other work moves them: none is
// left (a name put here that no longer is one fails too).
const std::vector<std::string> kKnownAnswerers = {};

int LineAt(const std::string& text, size_t at) { return 1 + (int)std::count(text.begin(), text.begin() + at, '\n'); }

// The body of `class name {...}` in code (blanked by CodeOnly), or empty.
std::string ClassBody(const std::string& code, const std::string& name) {
    const std::regex head("\\b(class|struct)\\s+" + name + "\\b[^;{()]*\\{");
    std::smatch m;
    if (!std::regex_search(code, m, head)) return {};
    const size_t open = m.position(0) + m.length(0) - 1;
    int depth = 0;
    for (size_t i = open; i < code.size(); i++) {
        if (code[i] == '{') depth++;
        else if (code[i] == '}' && --depth == 0) return code.substr(open, i - open + 1);
    }
    return {};
}

// One line per class derived from an answerer in a folder ranked above the
// answerer's, and per listed answerer that is none any more:
// "file:line: Derived derives from Answerer (game/Folder), ...".
std::vector<std::string> CheckAnswerers(const fs::path& srcIn, const std::vector<std::string>& known) {
    const fs::path src = fs::weakly_canonical(srcIn);
    struct Answerer {
        std::string header;
        int rank;
    };
    std::map<std::string, Answerer> answerers;
    std::vector<std::pair<fs::path, std::string>> files;  // rel, code
    for (const auto& e : fs::recursive_directory_iterator(src / "game")) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.emplace_back(e.path().lexically_relative(src), CodeOnly(ReadFile(e.path())));
    }
    std::sort(files.begin(), files.end());
    const std::regex pure("\\)\\s*(const\\s*)?=\\s*0\\s*;");
    for (const auto& [rel, code] : files) {
        if (rel.extension() != ".h") continue;
        std::string error;
        const Place place = Locate(rel, &error);
        for (const std::string& c : ClassesWithBody(code)) {
            const std::string body = ClassBody(code, c);
            // a data member, not a function that returns such a pointer
            const std::regex self("\\bstatic\\s+(inline\\s+)?" + c + "\\s*\\*\\s*\\w+\\s*(=[^;]*)?;");
            if (std::regex_search(body, pure) && std::regex_search(body, self))
                answerers[c] = {rel.string(), place.folderRank};
        }
    }
    std::vector<std::string> problems;
    for (const auto& [rel, code] : files) {
        std::string error;
        const Place place = Locate(rel, &error);
        for (const auto& [name, a] : answerers) {
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            const std::regex derived("\\b(class|struct)\\s+(\\w+)[^;{()]*[:,]\\s*(public\\s+|protected\\s+|private\\s+)?"
                                     "(virtual\\s+)?" + name + "\\s*[{,]");
            for (auto it = std::sregex_iterator(code.begin(), code.end(), derived); it != std::sregex_iterator(); ++it) {
                if (place.folderRank <= a.rank) continue;
                problems.push_back(rel.string() + ":" + std::to_string(LineAt(code, it->position(0))) + ": " +
                                   (*it)[2].str() + " derives from " + name + " (" + a.header +
                                   "), an answerer with a static pointer to its one instance, from a higher folder: "
                                   "let the lower folder call the object it holds, or move the caller up");
            }
        }
    }
    for (const std::string& name : known)
        if (!answerers.count(name))
            problems.push_back(name + " is listed in kKnownAnswerers (" __FILE__ ") but is no answerer any more: "
                               "take it off the list");
    return problems;
}

TEST(Answerers, NoLowerFolderCallsARegisteredInstanceAbove) {
    ExpectNoProblems(CheckAnswerers(SourceTree(), kKnownAnswerers));
}

TEST_F(IncludeOrderChecker, AnswerersRegisteredFromAboveAreNamed) {
    Write("game/Tools/Targets.h",
          "#pragma once\n"
          "// static Targets* pCommented; virtual int IdOf() = 0;\n"
          "class Targets {\npublic:\n    static Targets* Current() { return pCurrent; }\n"
          "    virtual unsigned int IdOf(const void* e) const = 0;\n"
          "protected:\n    static inline Targets* pCurrent = nullptr;\n};\n"
          // an abstract base the held object derives from: no instance pointer
          "class IHeld {\npublic:\n    static IHeld* Of(void* object);\n    virtual void Ask() = 0;\n};\n"
          // an instance pointer without virtuals to stand in for calls
          "class List {\n    static List* pHead;\n    List* pNext;\n};\n");
    Write("game/Tools/Local.cpp", "#include \"game/Tools/Targets.h\"\n"
                                  "class Same : public Targets {\n    unsigned int IdOf(const void*) const override;\n};\n");
    Write("game/Entities/Answers.cpp",
          "#include \"game/Tools/Targets.h\"\n"
          "namespace {\n"
          "class EntityTargets final : public Targets {\n"  // 3
          "    unsigned int IdOf(const void*) const override { return 1; }\n};\n"
          "struct Held : IHeld, List {\n    void Ask() override {}\n};\n"
          "struct Both : IHeld,\n    public Targets {};\n"  // 9
          "}  // namespace\n");
    Write("game/Camera/Old.h", "class Old {\n    static Old* pCurrent;\n    virtual void Go() = 0;\n};\n");
    Write("game/Entities/Older.cpp", "class OldAnswers : public Old {\n    void Go() override {}\n};\n");

    const std::vector<std::string> problems = CheckAnswerers(root, {"Old", "Gone"});
    const char* const starts[] = {
        "game/Entities/Answers.cpp:3: EntityTargets derives from Targets (game/Tools/Targets.h), an answerer",
        "game/Entities/Answers.cpp:9: Both derives from Targets",
        "Gone is listed in kKnownAnswerers",
    };
    ASSERT_EQ(problems.size(), std::size(starts)) << Join(problems);
    for (size_t i = 0; i < std::size(starts); i++) EXPECT_EQ(problems[i].rfind(starts[i], 0), 0u) << problems[i];
}

}  // namespace
