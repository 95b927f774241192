/*
 * Holds the texts of one language at a time and looks them up by id. Translation_InitModule
 * records the size of each language's .loc file and allocates one buffer that fits the largest;
 * Translation_SetLanguage then loads a file into it, and Attach checks the items, converts them in
 * place and links them into hash buckets. Translation_GetString follows those links. Its results
 * from the table point into the shared buffer, so they hold only until the next language change or
 * Translation_DeinitModule.
 */
#include "qv/text/Translation.h"

#include <cstring>

#include "platform/OS.h"
#include "platform/SC.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QV3Resource.h"
#include "qv/text/LocFormat.h"
#include "platform/ByteOrder.h"

// Indexed by TranslationLanguage, so the rows must keep the order of that enumeration. The literal
// for French is split because a hex escape takes in every hex digit that follows, and the "a" of
// "ais" is one. The last field, the file size, is filled in by Translation_InitModule.
LanguageInfo gLanguageInfo[LANGUAGE_NMBR_OF_LANGUAGES] = {
    {"English (UK)", "English", "EN", 0}, {"English (US)", "English", "EN", 0},
    {"Fran\xc3\xa7" "ais", "French", "FR", 0}, {"Espa\xc3\xb1ol", "Spanish", "ES", 0},
    {"Deutsch", "German", "DE", 0},       {"Italiano", "Italian", "IT", 0},
    {"Nederlands", "Dutch", "NL", 0},     {"Japanese", "Japanese", "JA", 0},
    {"Dansk", "Danish", "DA", 0},         {"Svenska", "Swedish", "SV", 0},
    {"Norsk", "Norwegian", "NO", 0},      {"Suomi", "Finnish", "FI", 0},
    {"Russian", "Russian", "RU", 0},      {"Korean", "Korean", "KO", 0},
};

TranslationLanguage gCurrentLanguage = LANGUAGE_NONE;

// Items are used in place, turned to host order.
static_assert(sizeof(TranslationItem) == LOC_ITEM_SIZE, "translation items are used in place");

namespace {

// The module's own state: the loaded table of the current language.
struct TranslationState {
    // Capacity of the buffer, which is the largest file's size and not that of the loaded one.
    int stringItemsSize = 0;
    unsigned char* pStringItems = nullptr;
    // Bucket heads, pointing at items inside pStringItems.
    TranslationItem** pStrings = nullptr;
    int itemCount = 0;
};
TranslationState sTranslation;

bool Valid(TranslationLanguage l) { return l >= 0 && l < LANGUAGE_NMBR_OF_LANGUAGES; }

// Checks the loaded table, turns it into host order and fills the buckets.
bool Attach(int size, const char* fileName) {
    auto refuse = [&](const char* why) {
        OSReport("Translation: %s is damaged (%s); no texts loaded\n", fileName, why);
        return false;
    };
    if (size < LOC_HEADER_SIZE) return refuse("shorter than its count");
    // The count is widened to 64 bits so that the size check can't wrap: 357913942 items of 12
    // bytes are 4294967304 bytes, which would be just 8 in 32 bits.
    const uint64_t count = LocGet32(sTranslation.pStringItems, LOC_HEADER_COUNT);
    if (LOC_HEADER_SIZE + count * LOC_ITEM_SIZE > (uint64_t)size) return refuse("items run past the end");
    TranslationItem* items = (TranslationItem*)(sTranslation.pStringItems + LOC_HEADER_SIZE);
    // The texts lie after the items, each ending inside the file.
    const uint64_t textsStart = LOC_HEADER_SIZE + count * LOC_ITEM_SIZE;
    // The terminator is searched for only up to size, since the buffer may be larger than this
    // file and still hold bytes of an earlier one.
    auto stringOk = [&](uint32_t off) {
        return off >= textsStart && off < (uint32_t)size &&
               memchr(sTranslation.pStringItems + off, 0, (size_t)size - off) != nullptr;
    };
    for (uint64_t i = 0; i < count; i++) {
        const unsigned char* r = sTranslation.pStringItems + LOC_HEADER_SIZE + i * LOC_ITEM_SIZE;
        // The record and items[i] are the same 12 bytes, so both offsets are read into a local
        // before the item is written back. A second pass over converted items would swap them
        // again on a little-endian host; each Attach needs a fresh load.
        TranslationItem it{LocGet32(r, LOC_ITEM_KEY), 0, LocGet32(r, LOC_ITEM_VALUE)};
        if (!stringOk(it.keyOffset) || !stringOk(it.valueOffset)) return refuse("text out of range");
        items[i] = it;
    }
    // Buckets are filled only after every item has passed, so a refused table leaves no links
    // behind.
    for (uint64_t i = 0; i < count; i++) {
        const char* key = (const char*)sTranslation.pStringItems + items[i].keyOffset;
        unsigned b = QVUtil_StringHash(key, TRANSLATION_BUCKETS);
        TranslationItem* head = sTranslation.pStrings[b];
        // The link is the next item's index plus one, with 0 as the end, which fits the 4-byte
        // field where a pointer might not. If item 2 joins a bucket headed by item 0, its link is
        // 1.
        items[i].link = head ? (unsigned)(head - items) + 1 : 0;
        sTranslation.pStrings[b] = &items[i];
    }
    sTranslation.itemCount = (int)count;
    return true;
}

}  // namespace

void Translation_InitModule() {
    sTranslation.stringItemsSize = 0;
    for (LanguageInfo& info : gLanguageInfo) {
        int size = 0;
        // A size of 0 also marks the language as unavailable.
        info.fileSize = QVArchive_Exists(Str_Printf("%s.loc", info.fileBase), &size) ? size : 0;
        // With files of 900, 1200 and 700 bytes the buffer gets 1200, so changing language never
        // needs a new allocation.
        if (info.fileSize > sTranslation.stringItemsSize) sTranslation.stringItemsSize = info.fileSize;
    }
    gCurrentLanguage = LANGUAGE_NONE;
    sTranslation.itemCount = 0;
    sTranslation.pStringItems = sTranslation.stringItemsSize > 0
                                    ? (unsigned char*)QVArchive_AllocBuffer(sTranslation.stringItemsSize, false)
                                    : nullptr;
    sTranslation.pStrings = (TranslationItem**)QVHeap_AllocAndZero(sizeof(TranslationItem*) * TRANSLATION_BUCKETS);
}

// The sizes in gLanguageInfo stay, so languages still count as available afterwards, but
// Translation_SetLanguage does nothing without its buffers.
void Translation_DeinitModule() {
    if (sTranslation.pStringItems) QVArchive_FreeBuffer(sTranslation.pStringItems);
    if (sTranslation.pStrings) QVHeap_FreeAny(sTranslation.pStrings);
    sTranslation.pStringItems = nullptr;
    sTranslation.pStrings = nullptr;
    sTranslation.stringItemsSize = 0;
    sTranslation.itemCount = 0;
    gCurrentLanguage = LANGUAGE_NONE;
}

void Translation_SetLanguage(TranslationLanguage language) {
    // A language that can't be used leaves the current one and its texts untouched.
    if (!Valid(language) || !gLanguageInfo[language].fileSize || !sTranslation.pStringItems || !sTranslation.pStrings)
        return;
    // The heads point into the buffer that the load is about to overwrite, so they are cleared
    // first.
    memset(sTranslation.pStrings, 0, sizeof(TranslationItem*) * TRANSLATION_BUCKETS);
    sTranslation.itemCount = 0;
    // Set before the load: if that fails, the new language is current with no items, and every
    // lookup gives the id in brackets.
    gCurrentLanguage = language;
    char fileName[64];
    QVString_CopySafe(fileName, Str_Printf("%s.loc", gLanguageInfo[language].fileBase), sizeof fileName);
    int size = 0;
    if (!QVArchive_Load(fileName, &size, sTranslation.pStringItems, sTranslation.stringItemsSize)) {
        OSReport("Translation: %s could not be loaded\n", fileName);
        return;
    }
    if (!Attach(size, fileName)) memset(sTranslation.pStrings, 0, sizeof(TranslationItem*) * TRANSLATION_BUCKETS);
}

TranslationLanguage Translation_GetLanguage() { return gCurrentLanguage; }

bool Translation_IsLanguageAvailable(TranslationLanguage language) {
    return Valid(language) && gLanguageInfo[language].fileSize != 0;
}

const char* Translation_GetLanguageName(TranslationLanguage language) {
    // This is the base name of the .loc file, such as "German", not the language's own name for
    // itself.
    return Valid(language) ? gLanguageInfo[language].fileBase : "";
}

const char* Translation_GetLanguageCode(TranslationLanguage language) {
    // LANGUAGE_NONE asks for the code of the current language.
    if (language == LANGUAGE_NONE) language = gCurrentLanguage;
    return Valid(language) ? gLanguageInfo[language].code : "";
}

const char* Translation_GetString(const char* id) {
    if (!id) return "()";
    if (sTranslation.pStrings && sTranslation.itemCount > 0) {
        // Links count from the first item, so this base must match the one Attach used, just past
        // the 4-byte header.
        const TranslationItem* items = (const TranslationItem*)(sTranslation.pStringItems + 4);
        for (const TranslationItem* it = sTranslation.pStrings[QVUtil_StringHash(id, TRANSLATION_BUCKETS)]; it;
             it = it->link ? &items[it->link - 1] : nullptr) {
            if (Str_CompareIgnoreCase((const char*)sTranslation.pStringItems + it->keyOffset, id) == 0)
                return (const char*)sTranslation.pStringItems + it->valueOffset;
        }
    }
    // An unknown id comes back in brackets, "(id)", so a missing text shows up on screen wherever
    // it is drawn.
    return Str_Printf("(%s)", id);
}

namespace {

TranslationLanguage MappedConsoleLanguage() {
    switch (SCGetLanguage()) {
        case SC_LANG_ENGLISH: return LANGUAGE_ENGLISH;
        case SC_LANG_GERMAN: return LANGUAGE_GERMAN;
        case SC_LANG_FRENCH: return LANGUAGE_FRENCH;
        case SC_LANG_SPANISH: return LANGUAGE_SPANISH;
        case SC_LANG_ITALIAN: return LANGUAGE_ITALIAN;
        case SC_LANG_DUTCH: return LANGUAGE_DUTCH;
        case SC_LANG_KOREAN: return LANGUAGE_KOREAN;
        default: return LANGUAGE_ENGLISH;  // Japanese and the Chinese settings
    }
}

}  // namespace

// Narrower than the mapping: Dutch and Korean also become English here, and no check is made that
// the language's file exists.
TranslationLanguage Translation_GetDefaultSystemLanguage() {
    TranslationLanguage l = MappedConsoleLanguage();
    switch (l) {
        case LANGUAGE_FRENCH:
        case LANGUAGE_SPANISH:
        case LANGUAGE_GERMAN:
        case LANGUAGE_ITALIAN: return l;
        default: return LANGUAGE_ENGLISH;
    }
}

// Takes the console's language if its file exists. Otherwise the display mode chooses between the
// two English entries, which share one file base and so are available together. The final English
// is returned without a check.
TranslationLanguage Translation_GetDefaultLanguage() {
    TranslationLanguage l = MappedConsoleLanguage();
    if (l != LANGUAGE_ENGLISH && Translation_IsLanguageAvailable(l)) return l;
    if (gDisplay.mode != 0 && Translation_IsLanguageAvailable(LANGUAGE_AMERICAN)) return LANGUAGE_AMERICAN;
    return LANGUAGE_ENGLISH;
}
