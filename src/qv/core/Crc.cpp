/*
 * Computes a checksum one byte at a time through a 256-entry table that the first calculation
 * builds.
 */
#include "qv/core/Crc.h"

namespace {
// The table, made on first use.
struct CrcState {
    uint32_t crcTable[256];
    bool crcTableComputed = false;
};
CrcState sCrc;
}  // namespace

void Crc_MakeTable() {
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        sCrc.crcTable[n] = c;
    }
    sCrc.crcTableComputed = true;
}

// Each call starts afresh, so a buffer cannot be split over several calls. Null or empty data
// gives 0.
uint32_t Crc_Calculate(const void* data, int size) {
    if (!data || size < 1) return 0;
    if (!sCrc.crcTableComputed) Crc_MakeTable();
    const uint8_t* p = (const uint8_t*)data;
    uint32_t c = 0xFFFFFFFFu;
    for (int i = 0; i < size; i++) c = sCrc.crcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
