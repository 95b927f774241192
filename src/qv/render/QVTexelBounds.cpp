/*
 * Scans a tiled image written to main memory by the graphics hardware, eight bytes at a time. Each
 * function first drops the processor's cached copy of the image's whole tiles, so that it reads
 * what memory holds, then masks the words of each tile. The two box functions widen a range of
 * tile indices and convert it to texels at the end; the alpha search stops at its first match.
 */
#include "qv/render/QVTexelBounds.h"

#include <cstring>

#include "platform/OSCache.h"

namespace {

// A word of eight bytes of a tile with `value` in its even bytes (alpha or
// green) or its odd ones (red or blue), whatever the host's byte order.
u64 BytesAt(bool even, u8 value) {
    u8 b[8];
    for (int i = 0; i < 8; i++) b[i] = (i % 2 == 0) == even ? value : 0;
    u64 w;
    memcpy(&w, b, 8);
    return w;
}

int Tiles(int n) { return n > 0 ? (n + 3) / 4 : 0; }

}  // namespace

bool QVTexelBounds_Colour(void* image, int w, int h, int box[4]) {
    const int across = Tiles(w), down = Tiles(h);
    box[0] = box[1] = box[2] = box[3] = 0;
    if (!image || across == 0 || down == 0) return false;
    DCInvalidateRange(image, (u32)across * (u32)down * 64u);
    const u64 reds = BytesAt(false, 0xFF);
    int x0 = across, y0 = down, x1 = -1, y1 = -1;
    const u8* tile = (const u8*)image;
    for (int ty = 0; ty < down; ty++)
        for (int tx = 0; tx < across; tx++, tile += 64) {
            u64 w8[8];
            memcpy(w8, tile, 64);
            // In the first 32 bytes alpha is masked off so that only red counts; the green-blue
            // half needs no mask.
            const u64 colour = ((w8[0] | w8[1] | w8[2] | w8[3]) & reds) | w8[4] | w8[5] | w8[6] | w8[7];
            if (!colour) continue;
            if (tx < x0) x0 = tx;
            if (tx > x1) x1 = tx;
            if (ty < y0) y0 = ty;
            y1 = ty;
        }
    if (x1 < 0) return false;
    box[0] = 4 * x0;
    box[1] = 4 * y0;
    // The last tile may reach past the image, so the right edge is cut to w: with w = 10, x0 = 1
    // and x1 = 2 the tiles end at 12, and the width is 10 - 4 = 6.
    box[2] = (4 * (x1 + 1) < w ? 4 * (x1 + 1) : w) - box[0];
    box[3] = (4 * (y1 + 1) < h ? 4 * (y1 + 1) : h) - box[1];
    return true;
}

bool QVTexelBounds_HasAlpha(void* image, int w, int h, u8 alpha) {
    const size_t tiles = (size_t)Tiles(w) * (size_t)Tiles(h);
    if (!image || tiles == 0) return false;
    DCInvalidateRange(image, (u32)(tiles * 64));
    const u64 alphas = BytesAt(true, 0xFF), reds = BytesAt(false, 0xFF), wanted = BytesAt(true, alpha);
    const u64 ones = BytesAt(true, 1) | BytesAt(false, 1), highs = BytesAt(true, 0x80) | BytesAt(false, 0x80);
    const u8* tile = (const u8*)image;
    for (size_t t = 0; t < tiles; t++, tile += 64)
        for (int i = 0; i < 4; i++) {
            u64 v;
            memcpy(&v, tile + 8 * i, 8);
            // A zero byte where the alpha is the one wanted (the red bytes
            // made non-zero), found by the borrow test for a zero byte.
            const u64 x = ((v & alphas) ^ wanted) | reds;
            // An alpha equal to the wanted one gives the byte 0x00, and taking 1 from it sets the
            // high bit that ~x shows was clear; without a zero byte the result is 0.
            if ((x - ones) & ~x & highs) return true;
        }
    return false;
}

bool QVTexelBounds_Bits8(void* image, int w, int h, u8 bits, int box[4]) {
    const int across = w > 0 ? (w + 7) / 8 : 0, down = Tiles(h);
    box[0] = box[1] = box[2] = box[3] = 0;
    if (!image || across == 0 || down == 0 || !bits) return false;
    DCInvalidateRange(image, (u32)across * (u32)down * 32u);
    // The product copies bits into all eight bytes: 0x81 becomes 0x8181818181818181.
    const u64 wanted = 0x0101010101010101ull * bits;
    int x0 = across, y0 = down, x1 = -1, y1 = -1;
    const u8* tile = (const u8*)image;
    for (int ty = 0; ty < down; ty++)
        for (int tx = 0; tx < across; tx++, tile += 32) {
            u64 w4[4];
            memcpy(w4, tile, 32);
            if (!((w4[0] | w4[1] | w4[2] | w4[3]) & wanted)) continue;
            if (tx < x0) x0 = tx;
            if (tx > x1) x1 = tx;
            if (ty < y0) y0 = ty;
            y1 = ty;
        }
    if (x1 < 0) return false;
    box[0] = 8 * x0;
    box[1] = 4 * y0;
    box[2] = (8 * (x1 + 1) < w ? 8 * (x1 + 1) : w) - box[0];
    box[3] = (4 * (y1 + 1) < h ? 4 * (y1 + 1) : h) - box[1];
    return true;
}
