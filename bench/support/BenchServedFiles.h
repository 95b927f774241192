#pragma once
// Files served to the archive layer from memory: a benchmark fills
// BenchServedFiles() and installs BenchServedFiles_Serve as the archive's load
// intercept, so that models and animations it builds in code load as from
// the disc. Header-only.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qv/file/QVArchive.h"

// The files by name.
inline std::map<std::string, std::vector<uint8_t>>& BenchServedFiles() {
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

// The load intercept: a copy of the named file in an archive buffer (with a
// NUL behind it), or null for a file it does not hold.
inline void* BenchServedFiles_Serve(const char* name, int* size, void*, int, int*) {
    auto it = BenchServedFiles().find(name);
    if (it == BenchServedFiles().end()) return nullptr;
    uint8_t* copy = (uint8_t*)QVArchive_AllocBuffer((int)it->second.size() + 1, false);
    memcpy(copy, it->second.data(), it->second.size());
    copy[it->second.size()] = 0;
    if (size) *size = (int)it->second.size();
    return copy;
}
