// The sample disc the build makes, read the way start-up reads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/DVD.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVDefaults.h"
#include "qv/system/QVDefaultsFile.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/file/QVPackage.h"
#include "qv/core/QVString.h"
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

}  // namespace
