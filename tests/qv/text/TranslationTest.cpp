/*
 * Checks the translated texts: lookup by key, switching languages, damaged tables and the choice
 * of the default language. Tests build .loc files, mostly by compiling text with Loc, and Start
 * puts them into a registered archive before it starts the translation module. No language is
 * current after that, so a test must call Translation_SetLanguage before lookups find texts. A key
 * without a text comes back in parentheses, which is how the tests recognise a failed lookup.
 */
#include "qv/text/Translation.h"

#include "LocCompiler.h"
#include "platform/SC.h"
#include "qv/DiscFixture.h"
#include "qv/text/LocFormat.h"
#include "qv/system/Display.h"

namespace {

class TranslationTest : public DiscFixture {
protected:
    // The display mode is a global that the default-language test changes, so it is saved here and
    // put back in TearDown.
    int savedMode = 0;
    void SetUp() override {
        DiscFixture::SetUp();
        savedMode = gDisplay.mode;
    }
    // The module is closed before the base fixture takes the disc away.
    void TearDown() override {
        Translation_DeinitModule();
        SCHostReset();
        gDisplay.mode = savedMode;
        DiscFixture::TearDown();
    }
    // Compiles key and value lines into a language file. A compile error is reported through
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    static RkvInputFile Loc(const std::string& name, const std::string& text) {
        RkvInputFile f;
        f.name = name + ".loc";
        std::string err;
        EXPECT_TRUE(Loc_Compile(text, name, &f.data, &err)) << err;
        return f;
    }
    // Can be called again in one test only after the archive and translation modules are closed. A
    // failed ASSERT leaves just this helper, not the test that called it.
    void Start(const std::vector<RkvInputFile>& files) {
        WriteArchive("Lang_WI.rkv", files);
        ASSERT_TRUE(QVArchive_RegisterArchive("Lang_WI.rkv", false));
        Translation_InitModule();
    }
};

// Keys match without regard to case. A text missing from the French table is not taken from the
// English one. Asking for the code of LANGUAGE_NONE gives the code of the current language, or an
// empty string when there is none.
TEST_F(TranslationTest, LooksUpTextsOfTheCurrentLanguage) {
    Start({Loc("English", "TEXT_MENU_YES = Yes\nTEXT_MENU_NO = No\n"),
           Loc("French", "TEXT_MENU_YES = Oui\n")});
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_NONE);
    EXPECT_STREQ(Translation_GetLanguageCode(LANGUAGE_NONE), "");
    EXPECT_STREQ(Translation_GetString("TEXT_MENU_YES"), "(TEXT_MENU_YES)");

    Translation_SetLanguage(LANGUAGE_ENGLISH);
    EXPECT_STREQ(Translation_GetString("TEXT_MENU_YES"), "Yes");
    EXPECT_STREQ(Translation_GetString("text_menu_no"), "No");
    EXPECT_STREQ(Translation_GetString("TEXT_MISSING"), "(TEXT_MISSING)");
    EXPECT_STREQ(Translation_GetLanguageCode(LANGUAGE_NONE), "EN");

    Translation_SetLanguage(LANGUAGE_FRENCH);
    EXPECT_STREQ(Translation_GetString("TEXT_MENU_YES"), "Oui");
    EXPECT_STREQ(Translation_GetString("TEXT_MENU_NO"), "(TEXT_MENU_NO)");
    EXPECT_STREQ(Translation_GetLanguageCode(LANGUAGE_NONE), "FR");
    EXPECT_STREQ(Translation_GetLanguageName(LANGUAGE_FRENCH), "French");

    // Unavailable or invalid languages change nothing.
    Translation_SetLanguage(LANGUAGE_GERMAN);
    Translation_SetLanguage(LANGUAGE_NONE);
    Translation_SetLanguage((TranslationLanguage)14);
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_FRENCH);
    EXPECT_STREQ(Translation_GetLanguageCode((TranslationLanguage)40), "");
}

TEST_F(TranslationTest, DuplicateKeysInAFileFindTheLaterOne) {
    // The tool refuses duplicates, so build this table by hand.
    std::vector<uint8_t> b(LOC_HEADER_SIZE + 2 * LOC_ITEM_SIZE, 0);
    // Appends a string with its closing zero and returns its offset from the start of the file,
    // the form in which items refer to their strings.
    auto add = [&](const char* s) {
        uint32_t at = (uint32_t)b.size();
        b.insert(b.end(), s, s + strlen(s) + 1);
        return at;
    };
    LocPut32(&b[0], LOC_HEADER_COUNT, 2);
    uint32_t k1 = add("KEY"), v1 = add("first"), k2 = add("key"), v2 = add("second");
    // Taken only after the last add: growing the vector can move its bytes and would leave earlier
    // pointers dangling.
    uint8_t* first = &b[LOC_HEADER_SIZE];
    uint8_t* second = first + LOC_ITEM_SIZE;
    LocPut32(first, LOC_ITEM_KEY, k1);
    LocPut32(first, LOC_ITEM_VALUE, v1);
    LocPut32(second, LOC_ITEM_KEY, k2);
    LocPut32(second, LOC_ITEM_VALUE, v2);
    RkvInputFile f;
    f.name = "English.loc";
    f.data = b;
    Start({f});
    Translation_SetLanguage(LANGUAGE_ENGLISH);
    // "KEY" and "key" are the same key to the lookup, and the second item wins, the opposite of
    // the string tables, where the first one does.
    EXPECT_STREQ(Translation_GetString("KEY"), "second");
}

// Each image breaks one bound that the loader has to check before it follows a count or an offset.
// The load must report the file by name and leave no texts behind.
TEST_F(TranslationTest, DamagedTablesGiveNoTexts) {
    std::vector<uint8_t> good;
    std::string err;
    ASSERT_TRUE(Loc_Compile("A = a\n", "x", &good, &err));
    // Copies the good image and overwrites one 32-bit field, so each case differs from a working
    // file in a single place.
    auto patched = [&](int at, uint32_t value) {
        std::vector<uint8_t> b = good;
        LocPut32(&b[0], at, value);
        return b;
    };
    const int item = LOC_HEADER_SIZE;
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"shorter than the count", std::vector<uint8_t>(good.begin(), good.begin() + 2)},
        {"items cut short", std::vector<uint8_t>(good.begin(), good.begin() + LOC_HEADER_SIZE + 4)},
        {"key past the end", patched(item + LOC_ITEM_KEY, 0x10000)},
        {"value inside the items", patched(item + LOC_ITEM_VALUE, 2)},
        {"count too large", patched(LOC_HEADER_COUNT, 1000)},
        {"value without its end", std::vector<uint8_t>(good.begin(), good.end() - 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RkvInputFile f;
        f.name = "English.loc";
        f.data = c.image;
        // Both modules are closed so that Start can write and register the archive afresh for this
        // image.
        QVArchive_DeinitModule();
        Translation_DeinitModule();
        Start({f});
        // Capturing begins after Start, so the file name can only come from the attempt to load
        // the language.
        testing::internal::CaptureStdout();
        Translation_SetLanguage(LANGUAGE_ENGLISH);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("English.loc"), std::string::npos);
        EXPECT_STREQ(Translation_GetString("A"), "(A)");
    }
}

TEST_F(TranslationTest, DefaultLanguageFromTheConsoleAndTheVideoMode) {
    Start({Loc("English", "A = a\n"), Loc("French", "A = b\n")});
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_ENGLISH));
    // There is no separate American file: the English one makes both languages available.
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_AMERICAN));
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_FRENCH));
    EXPECT_FALSE(Translation_IsLanguageAvailable(LANGUAGE_GERMAN));
    // expected is the language the game can really use; system is the console's own choice, which
    // need not be on the disc.
    struct {
        u8 console;
        int videoMode;
        TranslationLanguage expected, system;
    } cases[] = {
        {SC_LANG_GERMAN, 0, LANGUAGE_ENGLISH, LANGUAGE_GERMAN},
        {SC_LANG_GERMAN, 1, LANGUAGE_AMERICAN, LANGUAGE_GERMAN},
        {SC_LANG_FRENCH, 1, LANGUAGE_FRENCH, LANGUAGE_FRENCH},
        {SC_LANG_ENGLISH, 0, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH},
        {SC_LANG_ENGLISH, 1, LANGUAGE_AMERICAN, LANGUAGE_ENGLISH},
        {SC_LANG_JAPANESE, 0, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH},
        {SC_LANG_DUTCH, 0, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH},
    };
    // A German console in mode 1 shows the steps: German has no file, so English is taken, and
    // mode 1 turns that into American, while the system language stays German. French has a file
    // and ignores the mode. Japanese and Dutch count as English even as system languages.
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.console << " mode " << c.videoMode);
        SCHostSetLanguage(c.console);
        gDisplay.mode = c.videoMode;
        EXPECT_EQ(Translation_GetDefaultLanguage(), c.expected);
        EXPECT_EQ(Translation_GetDefaultSystemLanguage(), c.system);
    }
}

}  // namespace
