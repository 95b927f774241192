#include "platform/TPL.h"

#include <cstring>
#include "platform/TplFormat.h"

namespace {

const u8 kMagicBound[4] = {'Q', 'T', 'P', 'b'};  // table already in host order

bool IsBound(const void* file) { return file && memcmp(file, kMagicBound, 4) == 0; }

u32 Count(const void* file) {
    u32 n;
    memcpy(&n, (const u8*)file + TPL_HEADER_COUNT, 4);
    return n;
}

}  // namespace

u32 TPLImageSize(u32 format, u32 width, u32 height) {
    if (format != TPL_FORMAT_RGB5A3) return 0;
    u32 w = (width + 3) & ~3u, h = (height + 3) & ~3u;
    return w * h * 2;
}

namespace {

// Reads descriptor `i` in file order (big-endian) or, for a bound file, in
// host order.
TPLImage Descriptor(const u8* p, u32 i, bool bound) {
    const u8* d = p + TPL_HEADER_SIZE + i * TPL_DESCRIPTOR_SIZE;
    if (bound) {
        TPLImage img;
        memcpy(&img, d, sizeof img);
        return img;
    }
    return TPLImage{TplGet16(d, TPL_IMAGE_WIDTH), TplGet16(d, TPL_IMAGE_HEIGHT), TplGet32(d, TPL_IMAGE_FORMAT),
                    TplGet32(d, TPL_IMAGE_OFFSET), TplGet32(d, TPL_IMAGE_SIZE)};
}

// The table and every image it names lie inside the file. A file that says it
// is bound is checked as well: it may come from the disc as it is.
bool TableFits(const u8* p, u32 fileSize, bool bound) {
    u32 count = bound ? Count(p) : TplGet32(p, TPL_HEADER_COUNT);
    if (count > TPL_MAX_IMAGES || TPL_HEADER_SIZE + (u64)count * TPL_DESCRIPTOR_SIZE > fileSize) return false;
    for (u32 i = 0; i < count; i++) {
        TPLImage img = Descriptor(p, i, bound);
        if (img.width == 0 || img.height == 0 || img.size != TPLImageSize(img.format, img.width, img.height))
            return false;
        if (img.offset < TPL_HEADER_SIZE + count * TPL_DESCRIPTOR_SIZE || (u64)img.offset + img.size > fileSize)
            return false;
    }
    return true;
}

}  // namespace

BOOL TPLBind(void* file, u32 fileSize) {
    if (!file || fileSize < TPL_HEADER_SIZE) return FALSE;
    u8* p = (u8*)file;
    if (IsBound(file)) return TableFits(p, fileSize, true) ? TRUE : FALSE;
    if (memcmp(p + TPL_HEADER_MAGIC, TPL_MAGIC, sizeof TPL_MAGIC) != 0) return FALSE;
    // Check everything before changing anything.
    if (!TableFits(p, fileSize, false)) return FALSE;
    u32 count = TplGet32(p, TPL_HEADER_COUNT);
    for (u32 i = 0; i < count; i++) {
        TPLImage img = Descriptor(p, i, false);
        memcpy(p + TPL_HEADER_SIZE + i * TPL_DESCRIPTOR_SIZE, &img, sizeof img);
    }
    memcpy(p + TPL_HEADER_COUNT, &count, 4);
    memcpy(p, kMagicBound, 4);
    return TRUE;
}

u32 TPLGetImageCount(const void* file) { return IsBound(file) ? Count(file) : 0; }

BOOL TPLGetImage(const void* file, u32 index, TPLImage* out) {
    if (!IsBound(file) || index >= Count(file) || !out) return FALSE;
    memcpy(out, (const u8*)file + TPL_HEADER_SIZE + index * TPL_DESCRIPTOR_SIZE, sizeof *out);
    return TRUE;
}

const u8* TPLGetImageData(const void* file, u32 index) {
    TPLImage img;
    if (!TPLGetImage(file, index, &img)) return nullptr;
    return (const u8*)file + img.offset;
}
