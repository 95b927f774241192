#pragma once
// A copy of the sample disc the build makes with files of its data archive
// replaced, for end-to-end runs of changed data: each given text is compiled
// as the build compiles a text ini and takes the place of "<name>.bni" in
// "Data_WI.rkv"; the other archives are the build's own (linked, not copied).
// Header-only: the end-to-end tests are compiled together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "RkvWriter.h"

// Makes the changed disc in `dir` from the texts (disc name without ".bni" →
// text); fails when the sample disc is not built, a text does not compile or
// names no file of the archive.
inline ::testing::AssertionResult MakeChangedSampleDisc(const std::string& dir,
                                                        const std::map<std::string, std::string>& texts) {
    namespace fs = std::filesystem;
    const fs::path disc = fs::path(QV_BINARY_DIR) / "disc";
    std::ifstream in(disc / "Data_WI.rkv", std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<RkvEntryInfo> entries;
    std::string error;
    if (image.empty() || !Rkv_ReadTable(image, "Data_WI.rkv", &entries, &error))
        return ::testing::AssertionFailure() << "the sample disc's Data_WI.rkv: " << error;
    std::vector<RkvInputFile> files;
    size_t replaced = 0;
    for (const RkvEntryInfo& e : entries) {
        RkvInputFile f;
        f.name = e.name;
        const auto text = e.name.size() > 4 ? texts.find(e.name.substr(0, e.name.size() - 4)) : texts.end();
        if (text != texts.end() && e.name.ends_with(".bni")) {
            if (!Ini_Compile(text->second, text->first, &f.data, &error))
                return ::testing::AssertionFailure() << text->first << ": " << error;
            replaced++;
        } else {
            f.data.assign(image.begin() + e.offset, image.begin() + e.offset + e.size);
            f.hasStamp = true;
            f.stamp = e.stamp;
        }
        files.push_back(std::move(f));
    }
    if (replaced != texts.size()) return ::testing::AssertionFailure() << "a changed text names no file of the disc";
    std::vector<uint8_t> changed;
    if (!Rkv_Build(files, &changed, &error)) return ::testing::AssertionFailure() << error;
    fs::create_directories(dir);
    std::ofstream(fs::path(dir) / "Data_WI.rkv", std::ios::binary)
        .write(reinterpret_cast<const char*>(changed.data()), (std::streamsize)changed.size());
    for (const fs::directory_entry& e : fs::directory_iterator(disc))
        if (e.path().filename() != "Data_WI.rkv") fs::create_symlink(e.path(), fs::path(dir) / e.path().filename());
    return ::testing::AssertionSuccess();
}

// The text of a file of the shared reproducers or of the sample data, whole.
inline std::string ReadWholeText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
