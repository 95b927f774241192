#pragma once
// Menu files made from text in a benchmark: each text is compiled as the
// disc's ini files are and packed into the data archive of a temporary disc
// that the drive reads, so that UIObject::Load and QVIni::Init find and open
// it by name as the game does (files served through the archive's load
// intercept alone are not seen by those, which ask the archive's table
// first). Header-only, for benchmarks that link the tools library.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "RkvWriter.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

// The temporary disc folder, made on first use and removed by BenchUIFiles_Remove.
inline std::string& BenchUIFiles_Folder() {
    static std::string folder;
    return folder;
}

// Compiles `texts` (name as opened, without ".bni" → text) into "Data_WI.rkv"
// of the temporary disc and registers it in place of the previous one; when
// `under` names an archive (the built sample disc's, say), it is registered
// after it, so that what the texts do not hold comes from there. False, with
// the reason in `error`, when a text does not compile or an archive cannot be
// written or registered.
inline bool BenchUIFiles_Make(const std::map<std::string, std::string>& texts, std::string* error,
                              const char* under = nullptr) {
    std::vector<RkvInputFile> files;
    for (const auto& [name, text] : texts) {
        RkvInputFile f;
        f.name = name + ".bni";
        if (!Ini_Compile(text, name, &f.data, error)) return false;
        files.push_back(f);
    }
    std::vector<uint8_t> image;
    if (!Rkv_Build(files, &image, error)) return false;
    std::string& folder = BenchUIFiles_Folder();
    if (folder.empty()) {
        char path[] = "/tmp/qvbench-ui-XXXXXX";
        if (!mkdtemp(path)) return *error = "the temporary disc folder cannot be made", false;
        folder = path;
        DVDHostSetDiscPath(folder.c_str());
        File_InitModule();
        QVArchive_InitModule();
    }
    QVArchive_DeregisterArchive("Data_WI.rkv");
    QVArchive_DeregisterArchive("Under_WI.rkv");
    FILE* f = fopen((folder + "/Data_WI.rkv").c_str(), "wb");
    const bool written = f && fwrite(image.data(), 1, image.size(), f) == image.size();
    if (f && fclose(f) != 0) return *error = "the archive is not written", false;
    if (!written) return *error = "the archive is not written", false;
    if (!QVArchive_RegisterArchive("Data_WI.rkv", false)) return *error = "the archive does not register", false;
    if (!under) return true;
    const std::string link = folder + "/Under_WI.rkv";
    unlink(link.c_str());
    if (symlink(std::filesystem::absolute(under).c_str(), link.c_str()) != 0 ||
        !QVArchive_RegisterArchive("Under_WI.rkv", false))
        return *error = std::string("the archive ") + under + " does not register", false;
    return true;
}

// Lets go of the archive and removes the temporary disc.
inline void BenchUIFiles_Remove() {
    std::string& folder = BenchUIFiles_Folder();
    if (folder.empty()) return;
    QVArchive_DeregisterArchive("Data_WI.rkv");
    QVArchive_DeregisterArchive("Under_WI.rkv");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}
