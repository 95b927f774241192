// qvtool save: frames a payload as a flash-memory save file ("Data%d") and
// looks inside such files.
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ToolCommands.h"
#include "qv/core/Crc.h"
#include "qv/memcard/QVMemoryCard.h"
#include "ToolUtil.h"
#include "qv/memcard/SaveFormat.h"

namespace {

const long kMaxFile = 1 << 20;

int BuildMain(const char* out, const char* in) {
    std::vector<uint8_t> payload;
    std::string error;
    if (!Tool_ReadFile(in, &payload, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return 1;
    }
    if ((long)payload.size() > kMaxFile - QVMC_HEADER_SIZE - QVMC_FILE_ALIGN) {
        fprintf(stderr, "qvtool save: %s is larger than any save file\n", in);
        return 1;
    }
    std::vector<uint8_t> file((size_t)QVMemoryCard_PaddedLength((int)payload.size()));
    SaveFormat_Frame(file.data(), (int)file.size(), payload.data(), (int)payload.size());
    if (!Tool_WriteFileAtomic(out, file, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int SaveMain(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[0], "build") == 0) return BuildMain(argv[2], argv[1]);
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool save build PAYLOAD OUT | dump FILE\n");
        return 2;
    }
    const char* path = argv[1];
    std::string error;
    std::vector<uint8_t> probe;
    if (std::filesystem::is_directory(path) && !Tool_ReadFile(path, &probe, &error)) {
        fprintf(stderr, "qvtool save: %s\n", error.c_str());
        return 1;
    }
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "qvtool save: %s: cannot open: %s\n", path, strerror(errno));
        return 1;
    }
    std::vector<unsigned char> data;
    unsigned char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && (long)data.size() <= kMaxFile) data.insert(data.end(), buf, buf + n);
    fclose(f);
    if ((long)data.size() > kMaxFile) {
        fprintf(stderr, "qvtool save: %s is larger than any save file\n", path);
        return 1;
    }
    printf("file:          %s\nlength:        %zu bytes\n", path, data.size());
    if (data.size() < QVMC_HEADER_SIZE) {
        printf("status:        too short for a header\n");
        return 1;
    }
    int size = (int)SaveGet32(&data[0], QVMC_HEADER_PAYLOAD_SIZE);
    int headerLength = (int)SaveGet32(&data[0], QVMC_HEADER_LENGTH);
    unsigned stored = SaveGet32(&data[0], QVMC_HEADER_CRC);
    printf("size:          %d\nheader length: %d\nstored crc:    0x%08x\n", size, headerLength, stored);
    if (size == 0 && headerLength == 0 && stored == 0) {
        printf("status:        blank\n");
        return 0;
    }
    std::vector<unsigned char> copy = data;
    SavePut32(&copy[0], QVMC_HEADER_CRC, 0);
    unsigned crc = Crc_Calculate(copy.data(), (int)copy.size());
    printf("computed crc:  0x%08x (%s)\n", crc, crc == stored ? "ok" : "MISMATCH");
    bool frameOk = size >= 0 && headerLength >= 0 && (long)size + headerLength <= (long)data.size();
    // A damaged size word may be near the top of the signed range: pad only
    // sizes that fit the file (which is at most kMaxFile long).
    if (size >= 0 && (size_t)size <= data.size()) {
        int padded = QVMemoryCard_PaddedLength(size);
        printf("padded length: %d (%s)\n", padded, (size_t)padded == data.size() ? "matches" : "differs");
    } else {
        printf("padded length: none (size word out of range for %s)\n", path);
    }
    if (!frameOk) {
        printf("status:        bad frame\n");
        return 1;
    }
    printf("payload:       %d bytes at offset %d\n", size, headerLength);
    printf("status:        %s\n", crc == stored ? "ok" : "corrupt");
    return crc == stored ? 0 : 1;
}

QVToolCommand sSaveCommand("save", "build PAYLOAD OUT | dump FILE", SaveMain,
                          "  PAYLOAD: any file of at most 1 MiB less the save header; OUT: it framed as a save file\n"
                          "          (header, CRC, padding) as the game writes to flash memory.\n"
                          "  dump FILE: a save file's header fields and whether its size and CRC check out.\n");

}  // namespace
