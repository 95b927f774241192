#pragma once
// The sound module with a disc of its own in a temporary folder, whose data
// archive a test writes; the file and archive modules read that disc.
#include <optional>
#include <string>
#include <vector>

#include "RkvWriter.h"
#include "SoundFixture.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

class SoundDiscFixture : public SoundFixture {
protected:
    std::optional<TempDisc> disc;

    // The disc in a folder of the name, and the file and archive modules over it.
    void StartDisc(const char* name) {
        disc.emplace(name);
        File_InitModule();
        QVArchive_InitModule();
    }
    void TearDown() override {
        Sound_DeinitModule();
        QVArchive_DeinitModule();
        DVDHostReset();
        File_InitModule();
        disc.reset();
        SoundFixture::TearDown();
    }
    // Writes the data archive with these files and registers it.
    void Archive(const std::vector<RkvInputFile>& files) {
        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Rkv_Build(files, &image, &err)) << err;
        ASSERT_TRUE(disc->Write("Data_WI.rkv", image));
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }
};
