#pragma once
// Archives (.rkv and the packages' .bpk); the layout is in qv/file/RkvFormat.h.
#include <cstdint>
#include <string>
#include <vector>

#include "qv/file/RkvFormat.h"

struct RkvInputFile {
    std::string name;           // the name in the archive ("/" separates folders)
    std::vector<uint8_t> data;
    bool hasStamp = false;      // else the stamp is the CRC-32 of the data
    uint32_t stamp = 0;
    uint32_t gapBefore = 0;     // extra bytes left before the data (layout tests)
};

struct RkvEntryInfo {
    std::string name;
    int32_t size;
    uint32_t offset;  // from the archive's start
    uint32_t stamp;
};

// The stamp the packer gives a file by default.
uint32_t Rkv_DefaultStamp(const std::vector<uint8_t>& data);
// Builds an archive: data in the order given, each start aligned to `align`
// bytes (after its gap); the table sorted by name. Fails on duplicate names.
bool Rkv_Build(const std::vector<RkvInputFile>& files, std::vector<uint8_t>* image, std::string* error,
               uint32_t align = RKV_DATA_ALIGN);
// Reads the table of an archive image (entries in stored order).
bool Rkv_ReadTable(const std::vector<uint8_t>& image, const std::string& source, std::vector<RkvEntryInfo>* entries,
                   std::string* error);

// Packs files, each named relative to its folder (as given when the folder is
// empty); the name inside the archive is that relative name.
struct RkvSourceFile {
    std::string dir;
    std::string name;
};
bool Rkv_PackFiles(const std::string& out, const std::vector<RkvSourceFile>& files, std::string* error);
inline bool Rkv_PackFiles(const std::string& out, const std::string& dir, const std::vector<std::string>& names,
                          std::string* error) {
    std::vector<RkvSourceFile> files;
    for (const std::string& n : names) files.push_back({dir, n});
    return Rkv_PackFiles(out, files, error);
}
bool Rkv_Extract(const std::string& in, const std::string& dir, std::string* error);
