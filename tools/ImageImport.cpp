// PNG images for the data tools through the packaged PNG library.
#include "ImageImport.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

#include "ToolUtil.h"

namespace {

// State shared by the libpng callbacks: the input with its read position, and the message and jump
// target that a fatal error uses. It is handed to libpng twice, as the error pointer and as the
// read pointer.
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at;
    char message[200];
    jmp_buf jump;
};

// libpng requires that an error handler does not return, so this one saves the message and jumps
// to the setjmp in ImageImport_ReadPng. The message is copied into a fixed buffer of the Reader,
// cut at 199 characters, because it has to survive the jump.
void OnError(png_structp png, png_const_charp msg) {
    Reader* r = (Reader*)png_get_error_ptr(png);
    snprintf(r->message, sizeof r->message, "%s", msg);
    longjmp(r->jump, 1);
}

// Warnings are dropped; an image that only raises warnings is still read.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t n) {
    Reader* r = (Reader*)png_get_io_ptr(png);
    // The position never passes the size, so the subtraction cannot wrap, whereas adding n to the
    // position first could.
    if (r->bytes->size() - r->at < n) {
        // A plain array, because png_error leaves by longjmp and the destructor of a std::string
        // would not run.
        char msg[120];
        snprintf(msg, sizeof msg, "truncated: the file ends after %zu bytes, inside its data", r->bytes->size());
        png_error(png, msg);
    }
    memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

}  // namespace

bool ImageImport_ReadPng(const std::string& name, const std::vector<uint8_t>& bytes, const ImageImportOptions& options,
                         std::vector<uint8_t>* rgba, int* width, int* height, std::string* error) {
    rgba->clear();
    if (bytes.empty()) {
        *error = name + ": an empty file (0 bytes), not a PNG image";
        return false;
    }
    static const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
    if (memcmp(bytes.data(), kSignature, std::min<size_t>(8, bytes.size())) != 0) {
        *error = name + ": not a PNG image (it does not start with the PNG signature)";
        return false;
    }
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
    // so anything under 33 bytes cannot hold a header.
    if (bytes.size() < 8 + 25) {
        *error = name + ": truncated: " + std::to_string(bytes.size()) + " bytes, less than a PNG header";
        return false;
    }
    Reader r{&bytes, 0, {0}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached when either structure could not be made; libpng accepts a null reader here.
        png_destroy_read_struct(&png, nullptr, nullptr);
        *error = name + ": out of memory";
        return false;
    }
    // Everything a jump back can leave behind is made before it.
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> palette;  // RGBA per index
    // Nothing the function sets after setjmp is read once it jumps back but
    // the reader's message: its own faults go through png_error as libpng's do.
    if (setjmp(r.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        *error = name + ": " + r.message;
        rgba->clear();
        return false;
    }
    png_set_read_fn(png, &r, OnRead);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    // The size is checked before the pixel buffers are allocated, so a huge size in the header
    // costs no memory.
    if (w > (png_uint_32)options.maxSide || h > (png_uint_32)options.maxSide) {
        char msg[120];
        snprintf(msg, sizeof msg, "%u by %u pixels, larger than %d by %d", (unsigned)w, (unsigned)h,
                 options.maxSide, options.maxSide);
        png_error(png, msg);
    }
    const bool paletted = type == PNG_COLOR_TYPE_PALETTE;
    if (paletted) {
        png_colorp plte = nullptr;
        int count = 0;
        if (!png_get_PLTE(png, info, &plte, &count)) {
            png_error(png, "a paletted image without a palette");
        }
        png_bytep alpha = nullptr;
        int alphas = 0;
        png_get_tRNS(png, info, &alpha, &alphas, nullptr);
        // Copied out of libpng's own storage, since the colours are looked up after the read
        // structure is gone. The tRNS chunk may list fewer entries than the palette has: with 3
        // alphas and 16 colours, entries 3 to 15 become opaque.
        palette.resize((size_t)count * 4);
        for (int i = 0; i < count; i++) {
            palette[4 * i] = plte[i].red;
            palette[4 * i + 1] = plte[i].green;
            palette[4 * i + 2] = plte[i].blue;
            palette[4 * i + 3] = i < alphas ? alpha[i] : 255;
        }
        // Unpacks indices of 1, 2 or 4 bits to one per byte, so that rows[y][x] below is a single
        // pixel. They stay indices rather than colours so that one beyond the palette can be
        // reported with its position.
        if (depth < 8) png_set_packing(png);
    } else {
        // Together these steps bring every unpaletted format to four bytes a pixel, which the
        // plain copy into rgba below depends on. The filler adds opaque alpha only where neither
        // an alpha channel nor a tRNS chunk supplies one.
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (depth == 16) png_set_scale_16(png);
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the conversions requested above; the row size is right only when asked for after
    // this call.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * h);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; y++) rows[y] = pixels.data() + rowBytes * y;
    png_read_image(png, rows.data());
    double fileGamma = 0;
    const bool hasGamma = png_get_gAMA(png, info, &fileGamma) != 0;
    png_destroy_read_struct(&png, &info, nullptr);

    rgba->resize((size_t)w * h * 4);
    if (paletted) {
        const size_t count = palette.size() / 4;
        for (png_uint_32 y = 0; y < h; y++)
            for (png_uint_32 x = 0; x < w; x++) {
                const uint8_t index = rows[y][x];
                if (index >= count) {
                    *error = name + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                             ") uses palette index " + std::to_string(index) + ", the palette has " +
                             std::to_string(count) + " colours";
                    rgba->clear();
                    return false;
                }
                memcpy(&(*rgba)[((size_t)y * w + x) * 4], &palette[(size_t)index * 4], 4);
            }
    } else {
        // Rows are exactly w * 4 bytes here, without padding, so the whole image copies in one
        // piece.
        memcpy(rgba->data(), pixels.data(), rgba->size());
    }
    if (options.gamma && hasGamma && fileGamma > 0) {
        // Stored value v: light (v / 255) ^ (1 / fileGamma), shown at 2.2.
        const double exponent = 1.0 / (fileGamma * 2.2);
        // With a stored gamma of 1.0 the exponent is about 0.4545 and 128 becomes 186; with
        // 0.45455 it is about 1 and the table changes nothing.
        uint8_t lut[256];
        for (int v = 0; v < 256; v++) lut[v] = (uint8_t)std::lround(255.0 * std::pow(v / 255.0, exponent));
        // Every fourth byte is alpha, which is coverage and not light, so it keeps its value.
        for (size_t i = 0; i < rgba->size(); i++)
            if (i % 4 != 3) (*rgba)[i] = lut[(*rgba)[i]];
    }
    *width = (int)w;
    *height = (int)h;
    return true;
}

bool ImageImport_ReadPngFile(const std::string& path, const ImageImportOptions& options, std::vector<uint8_t>* rgba,
                             int* width, int* height, std::string* error) {
    std::vector<uint8_t> bytes;
    // The path doubles as the name in messages. The size outputs are set only on success.
    return Tool_ReadFile(path, &bytes, error) && ImageImport_ReadPng(path, bytes, options, rgba, width, height, error);
}
