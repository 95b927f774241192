#pragma once
// UI files made from text in a test: each text is compiled as the disc's
// ".ui" files are and packed into the data archive of a temporary disc, so
// that UIObject::Load reads it by name ("<name>", opened as the game opens it).
// Header-only, for test programs that link the tools library.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "RkvWriter.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "support/TempFolders.h"

class TestUIFiles {
public:
    // Writes the files (name as opened, without ".bni" → text) and registers the archive.
    ::testing::AssertionResult Make(const std::map<std::string, std::string>& texts) {
        disc.emplace("uifiles");
        File_InitModule();
        QVArchive_InitModule();
        std::vector<RkvInputFile> files;
        std::string error;
        for (const auto& [name, text] : texts) {
            RkvInputFile f;
            f.name = name + ".bni";
            if (!Ini_Compile(text, name, &f.data, &error)) return ::testing::AssertionFailure() << name << ": " << error;
            files.push_back(f);
        }
        std::vector<uint8_t> image;
        if (!Rkv_Build(files, &image, &error)) return ::testing::AssertionFailure() << error;
        if (!disc->Write("Data_WI.rkv", image)) return ::testing::AssertionFailure() << "the archive is not written";
        if (!QVArchive_RegisterArchive("Data_WI.rkv", false))
            return ::testing::AssertionFailure() << "the archive does not register";
        return ::testing::AssertionSuccess();
    }
    ~TestUIFiles() {
        if (!disc) return;
        QVArchive_DeinitModule();
        DVDHostReset();
        File_InitModule();
    }

private:
    std::optional<TempDisc> disc;
};
