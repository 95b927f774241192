// qvtool save: looks inside flash-memory save files ("Data%d").
#include <cstdio>
#include <cstring>
#include <vector>

#include "ToolCommands.h"
#include "qv/core/Crc.h"
#include "qv/memcard/QVMemoryCard.h"
#include "platform/ByteOrder.h"

namespace {

const long kMaxFile = 1 << 20;

int SaveMain(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool save dump FILE\n");
        return 2;
    }
    const char* path = argv[1];
    FILE* f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "qvtool save: cannot open %s\n", path);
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
    int size = (int)ReadBE32(&data[0]);
    int headerLength = (int)ReadBE32(&data[4]);
    unsigned stored = ReadBE32(&data[8]);
    printf("size:          %d\nheader length: %d\nstored crc:    0x%08x\n", size, headerLength, stored);
    if (size == 0 && headerLength == 0 && stored == 0) {
        printf("status:        blank\n");
        return 0;
    }
    std::vector<unsigned char> copy = data;
    memset(&copy[8], 0, 4);
    unsigned crc = Crc_Calculate(copy.data(), (int)copy.size());
    printf("computed crc:  0x%08x (%s)\n", crc, crc == stored ? "ok" : "MISMATCH");
    bool frameOk = size >= 0 && headerLength >= 0 && (long)size + headerLength <= (long)data.size();
    printf("padded length: %d (%s)\n", QVMemoryCard_PaddedLength(size < 0 ? 0 : size),
           size >= 0 && (size_t)QVMemoryCard_PaddedLength(size) == data.size() ? "matches" : "differs");
    if (!frameOk) {
        printf("status:        bad frame\n");
        return 1;
    }
    printf("payload:       %d bytes at offset %d\n", size, headerLength);
    printf("status:        %s\n", crc == stored ? "ok" : "corrupt");
    return crc == stored ? 0 : 1;
}

QVToolCommand sSaveCommand("save", "dump FILE", SaveMain);

}  // namespace
