#pragma once
// Translated texts: one compiled .loc table per language, loaded whole into a
// buffer sized for the largest, looked up by text id through a 511-bucket hash.

enum TranslationLanguage {
    LANGUAGE_NONE = -1,
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_AMERICAN = 1,
    LANGUAGE_FRENCH = 2,
    LANGUAGE_SPANISH = 3,
    LANGUAGE_GERMAN = 4,
    LANGUAGE_ITALIAN = 5,
    LANGUAGE_DUTCH = 6,
    LANGUAGE_JAPANESE = 7,
    LANGUAGE_DANISH = 8,
    LANGUAGE_SWEDISH = 9,
    LANGUAGE_NORWEGIAN = 10,
    LANGUAGE_FINNISH = 11,
    LANGUAGE_RUSSIAN = 12,
    LANGUAGE_KOREAN = 13,
    LANGUAGE_NMBR_OF_LANGUAGES = 14,
};

struct LanguageInfo {
    const char* nativeName;  // UTF-8
    const char* fileBase;    // the English name: the .loc file name
    const char* code;        // two letters
    int fileSize;            // of the .loc file found at start-up, 0 when absent
};

extern LanguageInfo gLanguageInfo[LANGUAGE_NMBR_OF_LANGUAGES];
extern TranslationLanguage gCurrentLanguage;

#define TRANSLATION_BUCKETS 511

// One item of a .loc table as the host keeps it: offsets from the file's
// start, and the next item of the same bucket as an index + 1 (0: none).
struct TranslationItem {
    unsigned int keyOffset;
    unsigned int link;
    unsigned int valueOffset;
};

void Translation_InitModule();
void Translation_DeinitModule();
void Translation_SetLanguage(TranslationLanguage language);
TranslationLanguage Translation_GetLanguage();
bool Translation_IsLanguageAvailable(TranslationLanguage language);
const char* Translation_GetLanguageName(TranslationLanguage language);
// LANGUAGE_NONE means the current language; "" when there is none.
const char* Translation_GetLanguageCode(TranslationLanguage language);
// The text of an id, or the id in parentheses when the table has none.
const char* Translation_GetString(const char* id);
TranslationLanguage Translation_GetDefaultSystemLanguage();
TranslationLanguage Translation_GetDefaultLanguage();
