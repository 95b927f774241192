#pragma once
// The sample disc the default build makes, as tests that read it start: the
// disc folder pointed at, the file and archive modules started and the data
// archive registered. Header-only.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

inline ::testing::AssertionResult UseSampleDiscData() {
    const std::string disc = std::string(QV_BINARY_DIR) + "/disc";
    if (!std::filesystem::exists(disc + "/Data_WI.rkv"))
        return ::testing::AssertionFailure() << "the default build makes the sample disc";
    DVDHostReset();
    DVDHostSetDiscPath(disc.c_str());
    File_InitModule();
    QVArchive_InitModule();
    if (!QVArchive_RegisterArchive("Data_WI.rkv", false))
        return ::testing::AssertionFailure() << "Data_WI.rkv does not register";
    return ::testing::AssertionSuccess();
}
