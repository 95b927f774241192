/*
 * Decides whether a font image can be read through its own offsets, giving null or a text for the
 * first fault found. The header is read into the caller's struct first, then the tables it points
 * at are tested. A table's count and range are tested before its entries are read, so the order of
 * the tests matters.
 */
#include "qv/render/FontFormat.h"

namespace {

// True when [offset, offset + bytes) lies inside the file.
bool Inside(int64_t offset, int64_t bytes, size_t size) {
    // The sum is taken in 64 bits, so a 32-bit offset near its maximum cannot wrap round and pass.
    return offset >= 0 && bytes >= 0 && offset + bytes <= (int64_t)size;
}

// True when a NUL ends the string at the offset inside the file, within
// `limit` bytes.
bool Terminated(const uint8_t* data, size_t size, int32_t offset, int limit) {
    // The offset must not be negative; both uses below rule that out first. The limit counts the
    // NUL, so 32 allows 31 characters.
    for (int64_t i = offset; i < (int64_t)size && i - offset < limit; i++)
        if (data[i] == 0) return true;
    return false;
}

}  // namespace

const char* FnbCheck(const uint8_t* data, size_t size, FnbHeader* h) {
    *h = FnbHeader{};
    if (!data || size < FNB_HEADER_SIZE) return "shorter than its header";
    FnbReadHeader(data, h);
    if (h->typeface > 0 && !Terminated(data, size, h->typeface, 1 << 16))
        return "typeface name outside the file or not terminated";
    if (h->numPages < 1 || h->numPages > FNB_MAX_PAGES) return "page count not between 1 and 16";
    if (h->pages <= 0 || !Inside(h->pages, (int64_t)h->numPages * 4, size)) return "page table outside the file";
    for (int i = 0; i < h->numPages; i++) {
        int32_t name = (int32_t)ReadBE32(data + h->pages + 4 * i);
        if (name <= 0 || !Terminated(data, size, name, FONT_MATERIAL_NAME_SIZE))
            return "page material name outside the file or longer than 31 bytes";
    }
    if (h->numChars < 0) return "negative glyph count";
    if (h->numChars > 0 && (h->chars <= 0 || !Inside(h->chars, (int64_t)h->numChars * FNB_CHAR_SIZE, size)))
        return "glyph table outside the file";
    for (int i = 0; i < h->numChars; i++) {
        QVFontChar c = FnbReadChar(data + h->chars + FNB_CHAR_SIZE * i);
        // A page_channel of 0x2F means page 2, which needs numPages of at least 3.
        if ((c.page_channel >> 4) >= h->numPages) return "a glyph on a page the font does not have";
    }
    if (h->numBlocks < 0 || h->numBlocks > FNB_MAX_BLOCKS) return "mapping block count not between 0 and 128";
    if (h->numBlocks > 0 && (h->mapping <= 0 || !Inside(h->mapping, (int64_t)h->numBlocks * 4, size)))
        return "mapping table outside the file";
    for (int b = 0; b < h->numBlocks; b++) {
        int32_t block = (int32_t)ReadBE32(data + h->mapping + 4 * b);
        // A null block has no glyphs, so there is nothing to check.
        if (block <= 0) continue;
        if (!Inside(block, FNB_BLOCK_BYTES, size)) return "mapping block outside the file";
        // With numChars 0 every index fails, so such a font passes only if all its blocks are
        // null.
        for (int k = 0; k < FNB_BLOCK_CHARS; k++)
            if (ReadBE16(data + block + 2 * k) >= (uint32_t)h->numChars) return "mapping names a glyph past the table";
    }
    return nullptr;
}

const char* FntCheck(const uint8_t* data, size_t size, FntHeader* h) {
    *h = FntHeader{};
    if (!data || size < FNT_HEADER_SIZE) return "shorter than its header";
    FntReadHeader(data, h);
    if (!Inside(h->chars, FNT_TABLE_BYTES, size)) return "character table outside the file";
    return nullptr;
}
