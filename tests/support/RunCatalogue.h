#pragma once
// The run catalogue, docs/runs.md: every documented run of the game, once.
// Its table gives each run's area, level, input script, frames, what it
// shows (a link to the run's item, `[…](#name)`) and golden frames; under the
// table each run's item gives its command:
//
//     | area | level | input | frames | what it shows | golden frame |
//     | moves | t21 | moves2_corner.txt | 600 | [a climb](#moves2_corner) | t21_corner_frame360 |
//     - <a id="moves2_corner"></a>`make run RUN_ARGS="--frames=600 --input=data/input/moves2_corner.txt level=t21"`
//
// The one reader of it: the sample-level bench plays its runs, and the
// layout tests check it against the Makefile, the README and the data.
// Header-only, so that both can include it.
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct CatalogueRun {
    std::string name;   // the item's anchor ("moves2_corner"), unique
    std::string area;   // the table's area ("moves")
    std::string level;  // the level of `level=NAME`; empty for a run of the front end
    std::string input;  // the input script from the source folder ("data/input/moves2_corner.txt"); empty for none
    int frames = 0;     // --frames=N
    std::vector<std::string> goldens;  // in tests/e2e/golden/, without ".png"
    std::string args;      // the command's RUN_ARGS, as written
    std::string gameArgs;  // its words that are the game's, not the host's ("level=t21 DebugCamera")
    int line = 0;          // the table row's line
};

namespace runcatalogue {

inline std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

inline std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The value of the word starting with `key` ("--frames="), empty when none.
inline std::string Value(const std::vector<std::string>& words, const std::string& key) {
    for (const std::string& w : words)
        if (w.compare(0, key.size(), key) == 0) return w.substr(key.size());
    return {};
}

// The cells of a table row "| a | b |", trimmed.
inline std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    size_t at = row.find('|');
    while (at != std::string::npos) {
        const size_t next = row.find('|', at + 1);
        if (next == std::string::npos) break;
        cells.push_back(Trim(row.substr(at + 1, next - at - 1)));
        at = next;
    }
    return cells;
}

// A command line without its screenshot options: two runs that differ only
// in the pictures they keep are one run.
inline std::string RunOf(const std::string& args) {
    std::string out;
    for (const std::string& w : Words(args))
        if (w.compare(0, 12, "--screenshot") != 0) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace runcatalogue

// Reads the catalogue's text. False, with the line and the fault in *error,
// when a row or an item cannot be read, a row has no item or an item no row,
// a name or a run is listed twice, or a row's level, input or frames are not
// its command's.
inline bool RunCatalogue_Parse(const std::string& text, std::vector<CatalogueRun>* runs, std::string* error) {
    using namespace runcatalogue;
    runs->clear();
    std::map<std::string, size_t> byName;
    std::map<std::string, std::pair<std::string, int>> commands;  // name -> (RUN_ARGS, line)
    std::map<std::string, std::string> seenRuns;                   // run -> name
    auto fail = [&](int line, const std::string& what) {
        *error = "docs/runs.md:" + std::to_string(line) + ": " + what;
        return false;
    };
    std::istringstream in(text);
    bool inTable = false;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        n++;
        if (line.rfind("| area |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (inTable && line.rfind("|---", 0) == 0) continue;
        if (inTable && line.rfind("|", 0) == 0) {
            const std::vector<std::string> cells = Cells(line);
            if (cells.size() != 6) return fail(n, "a row of " + std::to_string(cells.size()) + " cells, not 6");
            CatalogueRun r;
            r.line = n;
            r.area = cells[0];
            r.level = cells[1] == "front end" ? "" : cells[1];
            r.input = cells[2] == "none" ? "" : "data/input/" + cells[2];
            char* end = nullptr;
            const long frames = strtol(cells[3].c_str(), &end, 10);
            if (cells[3].empty() || *end || frames <= 0) return fail(n, "frames \"" + cells[3] + "\" are not a count");
            r.frames = (int)frames;
            const size_t link = cells[4].rfind("](#");
            if (link == std::string::npos || cells[4].back() != ')')
                return fail(n, "what it shows links to no item: " + cells[4]);
            r.name = cells[4].substr(link + 3, cells[4].size() - link - 4);
            if (cells[5] != "—") {
                std::string goldens = cells[5];
                for (char& c : goldens)
                    if (c == ',') c = ' ';
                r.goldens = Words(goldens);
            }
            if (r.name.empty() || byName.count(r.name)) return fail(n, "the name \"" + r.name + "\" is listed twice");
            byName[r.name] = runs->size();
            runs->push_back(r);
            continue;
        }
        inTable = false;
        const std::string anchor = "- <a id=\"";
        if (line.rfind(anchor, 0) != 0) continue;
        const size_t close = line.find("\"></a>", anchor.size());
        const std::string command = "`make run RUN_ARGS=\"";
        const size_t at = line.find(command);
        if (close == std::string::npos || at == std::string::npos || line.size() < at + command.size() + 2 ||
            line.compare(line.size() - 2, 2, "\"`") != 0)
            return fail(n, "an item that does not start with its anchor and its command on one line");
        const std::string name = line.substr(anchor.size(), close - anchor.size());
        if (commands.count(name)) return fail(n, "the item \"" + name + "\" is given twice");
        commands[name] = {line.substr(at + command.size(), line.size() - 2 - at - command.size()), n};
    }
    for (auto& [name, command] : commands)
        if (!byName.count(name)) return fail(command.second, "the item \"" + name + "\" has no row in the table");
    for (CatalogueRun& r : *runs) {
        const auto c = commands.find(r.name);
        if (c == commands.end()) return fail(r.line, "the row of \"" + r.name + "\" has no item with its command");
        r.args = c->second.first;
        const std::vector<std::string> words = Words(r.args);
        const std::string level = Value(words, "level="), input = Value(words, "--input=");
        if (level != r.level || input != r.input || Value(words, "--frames=") != std::to_string(r.frames))
            return fail(r.line, "the row of \"" + r.name + "\" gives another level, input or frames than its command, " +
                                    r.args);
        for (const std::string& w : words)
            if (w.rfind("--", 0) != 0) r.gameArgs += (r.gameArgs.empty() ? "" : " ") + w;
        const std::string run = RunOf(r.args);
        if (seenRuns.count(run)) return fail(r.line, "\"" + r.name + "\" plays the run of \"" + seenRuns[run] + "\"");
        seenRuns[run] = r.name;
    }
    if (runs->empty()) return fail(n, "no runs");
    return true;
}

// Reads the catalogue from its file (`path`, normally QV_SOURCE_DIR "/docs/runs.md").
inline bool RunCatalogue_Read(const std::string& path, std::vector<CatalogueRun>* runs, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    return RunCatalogue_Parse(text.str(), runs, error);
}
