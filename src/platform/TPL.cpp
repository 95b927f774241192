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

BOOL TPLBind(void* file, u32 fileSize) {
    if (!file || fileSize < TPL_HEADER_SIZE) return FALSE;
    u8* p = (u8*)file;
    if (IsBound(file)) return TRUE;
    if (memcmp(p + TPL_HEADER_MAGIC, TPL_MAGIC, sizeof TPL_MAGIC) != 0) return FALSE;
    u32 count = TplGet32(p, TPL_HEADER_COUNT);
    if (count > TPL_MAX_IMAGES || TPL_HEADER_SIZE + (u64)count * TPL_DESCRIPTOR_SIZE > fileSize) return FALSE;
    // Check everything before changing anything.
    for (u32 i = 0; i < count; i++) {
        const u8* d = p + TPL_HEADER_SIZE + i * TPL_DESCRIPTOR_SIZE;
        u32 w = TplGet16(d, TPL_IMAGE_WIDTH), h = TplGet16(d, TPL_IMAGE_HEIGHT), fmt = TplGet32(d, TPL_IMAGE_FORMAT);
        u32 off = TplGet32(d, TPL_IMAGE_OFFSET), size = TplGet32(d, TPL_IMAGE_SIZE);
        if (w == 0 || h == 0 || size != TPLImageSize(fmt, w, h)) return FALSE;
        if (off < TPL_HEADER_SIZE + count * TPL_DESCRIPTOR_SIZE || (u64)off + size > fileSize) return FALSE;
    }
    for (u32 i = 0; i < count; i++) {
        u8* d = p + TPL_HEADER_SIZE + i * TPL_DESCRIPTOR_SIZE;
        TPLImage img{TplGet16(d, TPL_IMAGE_WIDTH), TplGet16(d, TPL_IMAGE_HEIGHT), TplGet32(d, TPL_IMAGE_FORMAT),
                     TplGet32(d, TPL_IMAGE_OFFSET), TplGet32(d, TPL_IMAGE_SIZE)};
        memcpy(d, &img, sizeof img);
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
