// The run catalogue (docs/runs.md) against what it names: the input scripts,
// the levels of the sample disc's "levels.ini" and the golden frames are
// there, and the runs the Makefile and the README give are its runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCatalogue.h"

namespace {

// Returns the whole text of a file named by its path under the source tree. A file that can't be
// opened gives an empty string and no failure here, so the tests that call this check that they
// found something.
std::string CatalogueSourceFile(const std::string& name) {
    std::ifstream f(std::string(QV_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// The check is an EXPECT because ASSERT needs a function that returns void. After a failed read
// the callers still get whatever the reader left, so they have to cope with an empty list.
std::vector<CatalogueRun> ReadCatalogue() {
    std::vector<CatalogueRun> runs;
    std::string error;
    EXPECT_TRUE(RunCatalogue_Read(std::string(QV_SOURCE_DIR) + "/docs/runs.md", &runs, &error)) << error;
    return runs;
}

TEST(RunCatalogue, EachRunsInputLevelAndGoldenFramesAreThere) {
    std::set<std::string> levels;
    const std::string ini = CatalogueSourceFile("data/sample/Data/levels.ini");
    // Each line is searched on its own, so ^ is the start of a line. The opening quote is optional
    // and the name ends at the first character that is not a letter, digit or underscore: level =
    // "TS1_01" gives TS1_01.
    const std::regex levelLine(R"(^\s*level\s*=\s*"?([A-Za-z0-9_]+))");
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, levelLine)) levels.insert(m[1]);
    }
    // One expected level stands for a successful parse. Without this stop, an unreadable
    // levels.ini would show up as a failure of each run that names a level.
    ASSERT_TRUE(levels.count("TS1_01"));
    const std::vector<CatalogueRun> runs = ReadCatalogue();
    ASSERT_FALSE(runs.empty());
    for (const CatalogueRun& r : runs) {
        EXPECT_FALSE(r.area.empty()) << r.name;
        // Input and level may be empty in a run, which then skips their checks.
        if (!r.input.empty()) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(QV_SOURCE_DIR) + "/" + r.input)) << r.name;
        }
        if (!r.level.empty()) {
            EXPECT_TRUE(levels.count(r.level)) << r.name << ": " << r.level;
        }
        for (const std::string& g : r.goldens)
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/" + g + ".png"))
                << r.name << ": " << g;
    }
}

// The Makefile's default and the runs the README shows are runs of the
// catalogue (a run added or changed elsewhere goes into the catalogue).
TEST(RunCatalogue, TheMakefileAndTheReadmeGiveOnlyItsRuns) {
    // Both sides of the comparison go through RunOf, so runs are matched by what it returns and
    // not by the raw text of their arguments.
    std::set<std::string> listed;
    for (const CatalogueRun& r : ReadCatalogue()) listed.insert(runcatalogue::RunOf(r.args));
    // The backslash before the last quote keeps the raw string from ending there; the regex still
    // matches a plain quote. The second form takes the rest of a "RUN_ARGS ?=" line.
    const std::regex quoted(R"(RUN_ARGS="([^"]+)\")"), makeDefault(R"(RUN_ARGS \?= ([^\n]+))");
    int found = 0;
    for (const char* file : {"Makefile", "README.md"}) {
        // The matches point into this string, so it must outlive the iterators below.
        const std::string text = CatalogueSourceFile(file);
        for (const std::regex& form : {quoted, makeDefault})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), form); it != std::sregex_iterator(); ++it) {
                if (std::string((*it)[1]).find("--frames=") == std::string::npos) continue;  // "…" in a sentence
                found++;
                EXPECT_TRUE(listed.count(runcatalogue::RunOf((*it)[1]))) << file << ": " << (*it)[1];
            }
    }
    // With no match at all the loops would check nothing and the test would pass.
    EXPECT_GE(found, 2);  // the Makefile's default and the README's runs
}

// What the reader refuses: a table and items that do not say the same.
TEST(RunCatalogue, RefusesRowsAndItemsThatDisagree) {
    const std::string head = "| area | level | input | frames | what it shows | golden frame |\n|---|---|---|---|---|---|\n";
    // The link #a pairs this row with the item's anchor, and both say level t21, input a.txt and
    // 600 frames.
    const std::string row = "| moves | t21 | a.txt | 600 | [a climb](#a) | — |\n";
    const std::string item = "- <a id=\"a\"></a>`make run RUN_ARGS=\"--frames=600 --input=data/input/a.txt level=t21\"`\n";
    struct Case {
        const char* what;
        std::string text;
        const char* fault;  // null: read
    } const cases[] = {
        {"a row and its item", head + row + "\n" + item, nullptr},
        {"a row without its item", head + row + "\n", "has no item"},
        {"an item without its row", head + row + "\n" + item + "- <a id=\"b\"></a>`make run RUN_ARGS=\"--frames=5\"`\n",
         "has no row"},
        {"frames that are not the command's", head + "| moves | t21 | a.txt | 60 | [a climb](#a) | — |\n\n" + item,
         "another level, input or frames"},
        {"a level that is not the command's", head + "| moves | t2 | a.txt | 600 | [a climb](#a) | — |\n\n" + item,
         "another level, input or frames"},
        {"a name listed twice", head + row + row + "\n" + item, "listed twice"},
        {"one run under two names",
         head + row + "| moves | t21 | a.txt | 600 | [again](#b) | — |\n\n" + item +
             "- <a id=\"b\"></a>`make run RUN_ARGS=\"--frames=600 --input=data/input/a.txt --screenshot=out level=t21\"`\n",
         "plays the run of"},
        {"frames that are no count", head + "| moves | t21 | a.txt | many | [a climb](#a) | — |\n\n" + item,
         "are not a count"},
        {"a row of five cells", head + "| moves | t21 | a.txt | 600 | [a climb](#a) |\n\n" + item, "not 6"},
        {"a command split over lines", head + row + "\n- <a id=\"a\"></a>`make run RUN_ARGS=\"--frames=600\n  level=t21\"`\n",
         "on one line"},
    };
    for (const Case& c : cases) {
        std::vector<CatalogueRun> runs;
        std::string error;
        const bool read = RunCatalogue_Parse(c.text, &runs, &error);
        EXPECT_EQ(read, c.fault == nullptr) << c.what << ": " << error;
        if (c.fault) {
            // The fault is only a part of the message, so the reader may add names or other
            // details around it.
            EXPECT_NE(error.find(c.fault), std::string::npos) << c.what << ": " << error;
        } else {
            ASSERT_EQ(runs.size(), 1u) << c.what;
            // Of the command's arguments, --frames and --input are taken out and only level=t21 is
            // left for the game.
            EXPECT_EQ(runs[0].gameArgs, "level=t21");
            EXPECT_EQ(runs[0].input, "data/input/a.txt");
        }
    }
}

}  // namespace
