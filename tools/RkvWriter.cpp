/*
 * Builds, reads, packs and unpacks archives made of a header, an entry table, a block of names and
 * the file data. Rkv_Build lays out an image in memory and Rkv_ReadTable checks an image and lists
 * its entries. Rkv_PackFiles and Rkv_Extract join these to the disk, and RkvToolMain maps the
 * pack, list and extract commands onto them. The table is sorted by name while the data keeps the
 * order of the input, so the builder works with indices into the input list.
 */
#include "RkvWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/core/Crc.h"
#include "qv/file/RkvFormat.h"

// The CRC of the contents, so equal data gets an equal stamp. It is used for inputs that bring no
// stamp of their own.
uint32_t Rkv_DefaultStamp(const std::vector<uint8_t>& data) {
    return Crc_Calculate(data.data(), (int)data.size());
}

bool Rkv_Build(const std::vector<RkvInputFile>& files, std::vector<uint8_t>* image, std::string* error,
               uint32_t align) {
    // Zero means no alignment; as 1 it also keeps the rounding below from dividing by zero.
    if (align == 0) align = 1;
    // Sorts indices and leaves the inputs in place: for "b" and "A" the order becomes 1, 0, while
    // the data of "b" still comes first in the image.
    std::vector<size_t> order(files.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return Tool_CompareNoCase(files[a].name, files[b].name) < 0; });
    // Sorting ignores case, so names that clash are neighbours and comparing each with the one
    // before finds every pair.
    for (size_t i = 0; i < order.size(); i++) {
        const std::string& n = files[order[i]].name;
        if (n.empty()) {
            *error = "archive entry with an empty name";
            return false;
        }
        // The reader would find only one of two names equal but for case.
        if (i > 0 && Tool_CompareNoCase(files[order[i - 1]].name, n) == 0) {
            const std::string& other = files[order[i - 1]].name;
            *error = other == n ? "two archive entries named '" + n + "'"
                                : "archive entries '" + other + "' and '" + n + "' differ only in case";
            return false;
        }
    }
    std::vector<uint8_t> names;
    std::vector<uint32_t> nameOffset(files.size());
    // Names are stored in table order, each with a closing zero. "a.x" and "b" get offsets 0 and
    // 4, and their 6 bytes are padded to 8.
    for (size_t k : order) {
        nameOffset[k] = (uint32_t)names.size();
        names.insert(names.end(), files[k].name.begin(), files[k].name.end());
        names.push_back(0);
    }
    while (names.size() % 4) names.push_back(0);
    // Sizes and positions are summed in 64 bits, so a total that is too large reaches the limit
    // check below without wrapping.
    const uint64_t tocSize = (uint64_t)files.size() * RKV_ENTRY_SIZE + names.size();
    uint64_t pos = RKV_HEADER_SIZE + tocSize;
    std::vector<uint64_t> dataAt(files.size());
    // The gap is added first, then the position is rounded up to the alignment: from 100 with a
    // gap of 5 and an alignment of 32 it goes to 105, then 128.
    for (size_t i = 0; i < files.size(); i++) {
        pos += files[i].gapBefore;
        pos = (pos + align - 1) / align * align;
        dataAt[i] = pos;
        pos += files[i].data.size();
    }
    // Checked before the image is allocated. Below this limit the sizes and offsets fit the 32-bit
    // fields, and a size also stays positive when read back as signed.
    if (pos > 0x7FFFFFFF) {
        *error = "archive larger than 2 GiB";
        return false;
    }
    std::vector<uint8_t>& b = *image;
    // The zero fill supplies the bytes of gaps and alignment padding, which nothing writes later.
    b.assign((size_t)pos, 0);
    memcpy(&b[RKV_HEADER_IDENT], RKV_IDENT, sizeof RKV_IDENT);
    RkvPut32(&b[0], RKV_HEADER_COUNT, (uint32_t)files.size());
    RkvPut32(&b[0], RKV_HEADER_NAMES_SIZE, (uint32_t)names.size());
    RkvPut32(&b[0], RKV_HEADER_TOC_OFFSET, RKV_HEADER_SIZE);
    RkvPut32(&b[0], RKV_HEADER_TOC_SIZE, (uint32_t)tocSize);
    // Row i of the table belongs to input k. Offsets and sizes are kept by input index, so they
    // must be looked up with k and not with i.
    for (size_t i = 0; i < order.size(); i++) {
        const size_t k = order[i];
        uint8_t* r = &b[RKV_HEADER_SIZE + i * RKV_ENTRY_SIZE];
        RkvPut32(r, RKV_ENTRY_NAME_OFFSET, nameOffset[k]);
        RkvPut32(r, RKV_ENTRY_FILE_SIZE, (uint32_t)files[k].data.size());
        RkvPut32(r, RKV_ENTRY_DATA_OFFSET, (uint32_t)dataAt[k]);
        RkvPut32(r, RKV_ENTRY_STAMP, files[k].hasStamp ? files[k].stamp : Rkv_DefaultStamp(files[k].data));
    }
    // With no files the image ends right after the header, and indexing there would be out of
    // range.
    if (!names.empty()) memcpy(&b[RKV_HEADER_SIZE + files.size() * RKV_ENTRY_SIZE], names.data(), names.size());
    // An empty file at the end has its offset at the very end of the image, so it must be skipped
    // and not indexed.
    for (size_t i = 0; i < files.size(); i++)
        if (!files[i].data.empty()) memcpy(&b[(size_t)dataAt[i]], files[i].data.data(), files[i].data.size());
    return true;
}

// Fills `entries` with copies of the names, so they don't depend on the image afterwards. After a
// failure the list isn't meaningful: it may hold old entries or only the first few of this image.
bool Rkv_ReadTable(const std::vector<uint8_t>& image, const std::string& source, std::vector<RkvEntryInfo>* entries,
                   std::string* error) {
    auto fail = [&](const char* why) {
        *error = source + ": " + why;
        return false;
    };
    if (image.size() < RKV_HEADER_SIZE) return fail("shorter than an archive header");
    const uint8_t* b = image.data();
    // Widened to 64 bits so that the products and sums in the range checks can't wrap.
    const uint64_t count = RkvGet32(b, RKV_HEADER_COUNT), namesSize = RkvGet32(b, RKV_HEADER_NAMES_SIZE);
    const uint64_t tocAt = RkvGet32(b, RKV_HEADER_TOC_OFFSET), tocSize = RkvGet32(b, RKV_HEADER_TOC_SIZE);
    if (count * RKV_ENTRY_SIZE + namesSize > tocSize || tocAt + tocSize > image.size())
        return fail("table of contents out of range");
    const uint8_t* names = b + tocAt + count * RKV_ENTRY_SIZE;
    entries->clear();
    for (uint64_t i = 0; i < count; i++) {
        const uint8_t* r = b + tocAt + i * RKV_ENTRY_SIZE;
        const uint32_t nameOff = RkvGet32(r, RKV_ENTRY_NAME_OFFSET);
        // The name must start inside the name block and have its closing zero there too, because
        // it is read as a C string just below.
        if (nameOff >= namesSize || !memchr(names + nameOff, 0, (size_t)(namesSize - nameOff)))
            return fail("entry name out of range");
        RkvEntryInfo e{(const char*)names + nameOff, (int32_t)RkvGet32(r, RKV_ENTRY_FILE_SIZE),
                       RkvGet32(r, RKV_ENTRY_DATA_OFFSET), RkvGet32(r, RKV_ENTRY_STAMP)};
        // A stored size above 0x7FFFFFFF turns negative as a signed value and is refused. Data may
        // end exactly at the end of the image.
        if (e.size < 0 || (uint64_t)e.offset + (uint64_t)e.size > image.size())
            return fail("entry data out of range");
        entries->push_back(e);
    }
    return true;
}

bool Rkv_PackFiles(const std::string& out, const std::vector<RkvSourceFile>& sources, std::string* error) {
    std::vector<RkvInputFile> files;
    for (const RkvSourceFile& src : sources) {
        RkvInputFile f;
        f.name = src.name;
        // Only the stored name gets forward slashes; the path on disk is built from the name as
        // given. "a\b.txt" is stored as "a/b.txt".
        for (char& c : f.name)
            if (c == '\\') c = '/';
        std::string path = src.dir.empty() ? src.name : src.dir + "/" + src.name;
        if (!Tool_ReadFile(path, &f.data, error)) return false;
        files.push_back(std::move(f));
    }
    std::vector<uint8_t> image;
    // The builder doesn't know the archive's file name, so it is put in front of the message here.
    if (!Rkv_Build(files, &image, error)) {
        *error = out + ": " + *error;
        return false;
    }
    return Tool_MakeParentDirs(out, error) && Tool_WriteFileAtomic(out, image, error);
}

bool Rkv_Extract(const std::string& in, const std::string& dir, std::string* error) {
    std::vector<uint8_t> image;
    std::vector<RkvEntryInfo> entries;
    if (!Tool_ReadFile(in, &image, error) || !Rkv_ReadTable(image, in, &entries, error)) return false;
    // All names are checked before the first file is written, so a refused entry leaves the output
    // folder untouched.
    for (const RkvEntryInfo& e : entries) {
        if (!Tool_IsSafeRelativePath(e.name)) {
            *error = in + ": entry '" + e.name + "' would leave the output folder";
            return false;
        }
    }
    // Rkv_ReadTable has already checked that offset and size lie inside the image. A failed write
    // stops the loop, and the files written before it stay.
    for (const RkvEntryInfo& e : entries) {
        std::string path = dir + "/" + e.name;
        if (!Tool_MakeParentDirs(path, error) ||
            !Tool_WriteFileAtomic(path, image.data() + e.offset, (size_t)e.size, error))
            return false;
    }
    return true;
}

namespace {

// Returns 0 on success, 1 when the work fails and 2 for a call that fits no form.
int RkvToolMain(int argc, char** argv) {
    std::string error;
    if (argc >= 2 && strcmp(argv[0], "pack") == 0) {
        // "-C DIR" names the folder of the files that follow it; the last name is the archive.
        std::string dir;
        std::vector<RkvSourceFile> files;
        // "-C a x -C b y o.rkv" gives x from a, y from b, and o.rkv as the last item. A "-C" with
        // nothing after it counts as a file name.
        for (int i = 1; i < argc; i++) {
            if (strcmp(argv[i], "-C") == 0 && i + 1 < argc)
                dir = argv[++i];
            else
                files.push_back({dir, argv[i]});
        }
        // Compares the last argument with the last name collected, to catch a call such as "x -C
        // dir" that ends in a folder and names no archive.
        if (files.empty() || strcmp(argv[argc - 1], files.back().name.c_str()) != 0) {
            fprintf(stderr, "usage: qvtool rkv pack [-C DIR] FILE... OUT.rkv\n");
            return 2;
        }
        // Only the name is taken, so a preceding -C doesn't move the archive. If it was the only
        // name, an archive without entries is written.
        const std::string out = files.back().name;
        files.pop_back();
        if (!Rkv_PackFiles(out, files, &error)) {
            fprintf(stderr, "qvtool rkv: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 2 && strcmp(argv[0], "list") == 0) {
        std::vector<uint8_t> image;
        std::vector<RkvEntryInfo> entries;
        if (!Tool_ReadFile(argv[1], &image, &error) || !Rkv_ReadTable(image, argv[1], &entries, &error)) {
            fprintf(stderr, "qvtool rkv: %s\n", error.c_str());
            return 1;
        }
        printf("%-40s %12s %12s %8s\n", "name", "bytes", "offset", "stamp");
        for (const RkvEntryInfo& e : entries)
            printf("%-40s %12d %12u %08x\n", e.name.c_str(), (int)e.size, (unsigned)e.offset, (unsigned)e.stamp);
        return 0;
    }
    if (argc == 3 && strcmp(argv[0], "extract") == 0) {
        if (!Rkv_Extract(argv[1], argv[2], &error)) {
            fprintf(stderr, "qvtool rkv: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    fprintf(stderr, "usage: qvtool rkv pack [-C DIR] FILE... OUT.rkv | list IN.rkv | extract IN.rkv DIR\n");
    return 2;
}

QVToolCommand sRkvCommand("rkv", "pack [-C DIR] FILE... [-C DIR FILE...] OUT.rkv | list IN.rkv | extract IN.rkv DIR",
                           RkvToolMain,
                           "  pack: FILE names are stored as given (relative, no \"..\"), read from the folder of the\n"
                           "        last -C before them; OUT.rkv is the archive. Names are unique ignoring case.\n"
                           "  list IN.rkv: one line per file under headings: name, size in bytes, offset, stamp.\n"
                           "  extract IN.rkv DIR: every file into DIR under its stored name.\n");

}  // namespace
