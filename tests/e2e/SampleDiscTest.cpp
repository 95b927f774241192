// The sample disc the build makes, read the way start-up reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DVD.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/system/QVDefaultsFile.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/core/QVString.h"
#include "game/UserInterface/FrontEnd/NoticeScreens.h"
#include "qv/text/QVStringTable.h"
#include "qv/text/Translation.h"

namespace {

TEST(SampleDisc, StartsLikeTheGame) {
    const std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    ASSERT_TRUE(std::filesystem::exists(disc + "/Data_WI.rkv")) << "the default build makes the sample disc";
    DVDHostReset();
    DVDHostSetDiscPath(disc.c_str());
    char noArgs[1] = "";
    System_InitCommandLineArgs(noArgs);
    File_InitModule();
    QVArchive_InitModule();
    for (const char* a : {"Lang_WI.rkv", "Media_WI.rkv", "Bpkdata_WI.rkv", "Data_WI.rkv"})
        ASSERT_TRUE(QVArchive_RegisterArchive(a, false)) << a;
    QVPackage_InitModule();
    System_ResetDefaultSettings();
    EXPECT_EQ(System_InitDefaultsFromFile(), 1);
    EXPECT_EQ(gQVDefaults.sound.maxSounds, 1024);
    EXPECT_STREQ(gQVDefaults.sys.pFileServerOutDir, "Home\\WI\\");

    Translation_InitModule();
    // Start-up keeps English, French, Spanish, German or Italian, else English.
    TranslationLanguage language = Translation_GetDefaultLanguage();
    if (language != LANGUAGE_FRENCH && language != LANGUAGE_SPANISH && language != LANGUAGE_GERMAN &&
        language != LANGUAGE_ITALIAN)
        language = LANGUAGE_ENGLISH;
    EXPECT_STREQ(Translation_GetLanguageCode(language), "EN");
    int h = QVPackage_QLoad(Str_Printf("System_%s", Translation_GetLanguageCode(language)), 0);
    bool loaded = false;
    for (int i = 0; i < 100000 && !(loaded = QVPackage_QIsLoaded(h, nullptr, nullptr)); i++) {
        while (File_IsAnyBusy()) {
        }
        QVPackage_Update();
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(QVPackage_GetEntryCount(), 1);
    EXPECT_GE(QVPackage_GetEntry(0)->offset, 0);  // read from the package archive
    Translation_SetLanguage(language);
    EXPECT_EQ(QVPackage_GetMissCount(), 0);  // the table came from the package
    EXPECT_STREQ(Translation_GetString("TEXT_MENU_YES"), "Yes");
    // The loading screen's tips (01 to 15) and its prompt are all there: a
    // missing key would show on the screen as itself in brackets.
    for (int i = 0; i <= 15; i++) {
        const std::string key = i ? Str_Printf("LOADING_SCREEN_%02d", i) : "TEXT_CONFIRMCHANGE_BUTTON";
        EXPECT_NE(Translation_GetString(key.c_str()), "(" + key + ")");
    }
    QVPackage_QFree(h);

    Translation_DeinitModule();
    QVPackage_DeinitModule();
    QVArchive_DeinitModule();
    System_ResetDefaultSettings();
    File_InitModule();
    DVDHostReset();
}

// Every text key the disc's own files and the game's code ask for, with where
// it was asked for: a key missing from a language's table would be drawn as
// itself in brackets.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Matches(const std::string& text, const std::regex& pattern, const std::string& where,
             std::map<std::string, std::string>* keys, const std::string& suffix = "") {
    for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
        keys->emplace((*m)[1].str() + suffix, where);
}

std::map<std::string, std::string> KeysAskedFor() {
    namespace fs = std::filesystem;
    const fs::path data = fs::path(QV_SOURCE_DIR) / "data/sample/Data";
    std::map<std::string, std::string> keys;
    for (const fs::directory_entry& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string(), text = ReadText(e.path());
        if (e.path().extension() == ".ui") {
            // A text's id is the third value of its "stringId" line, or the last of a shorter one.
            static const std::regex stringId(R"re(^\s*stringId\s*=\s*(.*)$)re", std::regex::multiline);
            for (std::sregex_iterator m(text.begin(), text.end(), stringId), end; m != end; ++m) {
                std::istringstream values((*m)[1].str());
                std::vector<std::string> v;
                for (std::string w; values >> w;) v.push_back(w);
                if (!v.empty()) keys.emplace(v.size() >= 3 ? v[2] : v.back(), name);
            }
        } else if (name == "Databank.ini") {
            Matches(text, std::regex(R"re(p(?:Name|Desc)\s*=\s*"([A-Za-z0-9_]+)")re"), name, &keys);
        } else if (name.size() > 9 && name.substr(name.size() - 9) == "_Shop.ini") {
            static const std::regex item(R"re(pName\s*=\s*"([A-Za-z0-9_]+)")re");
            Matches(text, item, name, &keys);
            Matches(text, item, name, &keys, "_DESC");
        } else if (name == "levels.ini") {
            // The level select names each level of a category, and the save list the story's.
            static const std::regex level(R"re(^level\s*=\s*(\S+)\s*\{[^{}]*category\s*=)re", std::regex::multiline);
            for (std::sregex_iterator m(text.begin(), text.end(), level), end; m != end; ++m)
                keys.emplace("MISSION_" + (*m)[1].str(), name);
        }
    }
    // The game's own: the keys its code names where it looks texts up, and its
    // tables of text keys (the menus' "TEXT_" and the challenges' "IC_" ones).
    static const std::regex code(
        R"re((?:Translation_GetString|SetStringIndex|Translate)\(\s*"([A-Za-z0-9_]+)"|"((?:TEXT|IC)_[A-Za-z0-9_]+)")re");
    for (const char* folder : {"src/game", "src/ui"})
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(QV_SOURCE_DIR) / folder)) {
            if (e.path().extension() != ".cpp") continue;
            const std::string text = ReadText(e.path());
            for (std::sregex_iterator m(text.begin(), text.end(), code), end; m != end; ++m)
                keys.emplace((*m)[1].matched ? (*m)[1].str() : (*m)[2].str(), e.path().filename().string());
        }
    return keys;
}

// No raw key is ever drawn: every key the disc's UI files, databank, shop and
// level list and the game's code ask for is in the table of every language the
// disc carries (the others fall back to one it carries), and every line of a
// level's banter is in the table its name picks: the common one for a "CB"
// line, else the one named after the level name's first three characters.
TEST(SampleDisc, EveryTextKeyAskedForIsInItsTable) {
    const std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    ASSERT_TRUE(std::filesystem::exists(disc + "/Data_WI.rkv")) << "the default build makes the sample disc";
    DVDHostReset();
    DVDHostSetDiscPath(disc.c_str());
    File_InitModule();
    QVArchive_InitModule();
    for (const char* a : {"Lang_WI.rkv", "Data_WI.rkv"}) ASSERT_TRUE(QVArchive_RegisterArchive(a, false)) << a;
    Translation_InitModule();

    const std::map<std::string, std::string> keys = KeysAskedFor();
    EXPECT_GT(keys.size(), 200u) << "the sources were found";
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_ENGLISH));
    for (int l = 0; l < LANGUAGE_NMBR_OF_LANGUAGES; l++) {
        const TranslationLanguage language = (TranslationLanguage)l;
        if (!Translation_IsLanguageAvailable(language)) continue;
        Translation_SetLanguage(language);
        for (const auto& [key, where] : keys)
            EXPECT_NE(Translation_GetString(key.c_str()), "(" + key + ")")
                << key << " (asked for by " << where << ") in " << Translation_GetLanguageName(language);
    }

    namespace fs = std::filesystem;
    int lines = 0;
    static const std::regex phrase(R"re(pPhraseName\s*=\s*"?([A-Za-z0-9_]+))re");
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "data/sample/Data")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Banter_", 0) != 0 || e.path().extension() != ".ini" || name == "Banter_Actors.ini") continue;
        const std::string level = name.substr(7, name.size() - 11), text = ReadText(e.path());
        for (std::sregex_iterator m(text.begin(), text.end(), phrase), end; m != end; ++m, ++lines) {
            const std::string line = (*m)[1].str();
            const bool common = line.size() >= 2 && toupper(line[0]) == 'C' && toupper(line[1]) == 'B';
            const std::string file = common ? "Banter_Common.mst" : "Banter_" + level.substr(0, 3) + ".mst";
            QVStringTable* table = QVStringTable_Create(file.c_str(), false);
            EXPECT_TRUE(table && QVStringTable_Get(table, line.c_str()) != line.c_str())
                << line << " of " << name << " in " << file;
            QVStringTable_Destroy(&table);
        }
    }
    EXPECT_GT(lines, 0) << "the banter lists were found";

    Translation_DeinitModule();
    QVArchive_DeinitModule();
    File_InitModule();
    DVDHostReset();
}

// The built disc's "Data_WI.rkv" registered alone, for the tests that look
// for files in it; dropped again at the end of the test.
struct DataArchive {
    bool mounted = false;
    DataArchive() {
        const std::string disc = std::string(QV_BINARY_DIR) + "/disc";
        if (!std::filesystem::exists(disc + "/Data_WI.rkv")) return;
        DVDHostReset();
        DVDHostSetDiscPath(disc.c_str());
        File_InitModule();
        QVArchive_InitModule();
        mounted = QVArchive_RegisterArchive("Data_WI.rkv", false);
    }
    ~DataArchive() {
        QVArchive_DeinitModule();
        File_InitModule();
        DVDHostReset();
    }
};

// The strap reminder shows pictures whatever the console's language: the disc
// holds both pictures for the folder of every language.
TEST(SampleDisc, EveryConsoleLanguageHasItsStrapPictures) {
    DataArchive data;
    ASSERT_TRUE(data.mounted) << "the default build makes the sample disc";
    for (int language = 0; language <= 10; language++)
        for (const char* picture : {"strapA", "strapB"}) {
            const std::string material = std::string(picture) + "_" + Notice_StrapLanguageFolder(language) + ".min";
            EXPECT_TRUE(QVArchive_Exists(material.c_str(), nullptr)) << material << " for console language " << language;
        }
}

// The loading screens draw their background and icons from the three
// pictures, each with its material; without them nothing would be drawn there.
TEST(SampleDisc, TheLoadingScreensHaveTheirPictures) {
    DataArchive data;
    ASSERT_TRUE(data.mounted) << "the default build makes the sample disc";
    for (int i = 0; i < 3; i++)
        for (const char* kind : {"tex", "min"}) {
            const std::string file = "LoadingScreen_" + std::to_string(i) + "." + kind;
            EXPECT_TRUE(QVArchive_Exists(file.c_str(), nullptr)) << file;
        }
}

}  // namespace
