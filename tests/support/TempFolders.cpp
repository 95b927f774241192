/*
 * Makes folders that live as long as their object and points the disc or flash host at them. The
 * base constructor makes the folder first, so the derived ones have a path to hand over. At the
 * end the host is reset before the base deletes the folder.
 */
#include "support/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/DVD.h"
#include "platform/NAND.h"

namespace fs = std::filesystem;

TempFolder::TempFolder(const char* tag) {
    std::string templ = (fs::temp_directory_path() / (std::string("qvtest-") + tag + "-XXXXXX")).string();
    // The path stays empty on failure, which tells the destructor to remove nothing.
    if (mkdtemp(templ.data())) path = templ;
    else ADD_FAILURE() << "cannot make a temporary folder " << templ;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code overload reports a failed removal without throwing out of the destructor.
    if (!path.empty()) fs::remove_all(path, ec);
}

bool TempFolder::Write(const std::string& rel, const void* data, size_t size) const {
    const fs::path file = At(rel);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write((const char*)data, (std::streamsize)size);
    out.close();
    // Closing has flushed the data, so a late write error shows here too.
    if (!ec && out) return true;
    ADD_FAILURE() << "cannot write " << file;
    return false;
}

bool TempFolder::Write(const std::string& rel, const std::vector<uint8_t>& bytes) const {
    return Write(rel, bytes.data(), bytes.size());
}

bool TempFolder::WriteText(const std::string& rel, const std::string& text) const {
    return Write(rel, text.data(), text.size());
}

TempDisc::TempDisc(const char* tag) : TempFolder(tag) {
    DVDHostReset();
    DVDHostSetDiscPath(Path().c_str());
}

TempDisc::~TempDisc() { DVDHostReset(); }

TempFlash::TempFlash(const char* tag, const char* sub) : TempFolder(tag), root(sub ? At(sub) : Path()) {
    NANDHostReset();
    NANDHostSetRoot(root.c_str());
}

TempFlash::~TempFlash() { NANDHostReset(); }
