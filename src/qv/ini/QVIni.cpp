/*
 * Loads compiled ini images and answers name lookups and value reads straight from the image's
 * memory, without building a parsed copy. Init and InitFromImage lead to AttachImage, which checks
 * the bytes, turns them into host order in place and points the ini's tables into them; the
 * walking and reading code relies on those checks. Lines hold a small handle instead of a pointer,
 * and a registry shared by all inis turns it back into the owner whose strings they use. GotoLine
 * finds sections and fields by name, while GetFirstLine, GetNextLine and GetSubLine walk blocks
 * and skip masked lines. Deinit frees the image, and the lines and strings taken from it end with
 * it.
 */
#include "qv/ini/QVIni.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/file/QVArchive.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "platform/ByteOrder.h"

// GotoLine sets this and sCurrentSearchIni around its binary search, because iniSectionCompare
// receives only the key and a table entry. Both are shared by all inis, so searches must not run
// at the same time.
QVIniLine* pIni_CurrentLineArray = nullptr;

namespace {

// Lines hold a small handle of their ini: index + 1 in this table.
std::vector<QVIni*>& Registry() {
    // Built on first use, so an ini registered during static initialisation finds the table ready.
    static std::vector<QVIni*> table;
    return table;
}

QVIni* sCurrentSearchIni = nullptr;

// Turns an array of big-endian 16-bit values into host order in place.
void SwapU16Array(unsigned char* p, uint32_t count) {
    // Reads each value as big-endian and writes it back in the host's own order. On a
    // little-endian host a second pass would undo the first, so each array must go through here
    // once.
    for (uint32_t i = 0; i < count; i++) {
        uint16_t v = ReadBE16(p + QVINI_INDEX_ENTRY_SIZE * i);
        memcpy(p + QVINI_INDEX_ENTRY_SIZE * i, &v, QVINI_INDEX_ENTRY_SIZE);
    }
}

// Byte positions in the image; end is one past the last byte.
struct Range {
    uint64_t start, end;
};
// An empty range overlaps nothing, so the offset of an absent table does not matter. Ranges that
// only touch, such as 68 to 100 and 100 to 120, do not overlap either.
bool Overlap(Range a, Range b) { return a.start < a.end && b.start < b.end && a.start < b.end && b.start < a.end; }

bool IsTrueWord(const char* s) { return Str_CompareIgnoreCase(s, "true") == 0 || Str_CompareIgnoreCase(s, "on") == 0; }
bool IsFalseWord(const char* s) {
    return Str_CompareIgnoreCase(s, "false") == 0 || Str_CompareIgnoreCase(s, "off") == 0;
}

struct PlatformCode {
    const char* code;
    unsigned bit;
};
// IsMaskedOut combines these bits for the codes in a mask. PC and ED share bit 64 and so count as
// the same platform.
const PlatformCode kPlatformCodes[] = {{"P2", 1},  {"P3", 2},  {"XB", 4},  {"X3", 8},  {"GC", 16},
                                       {"WI", 32}, {"PC", 64}, {"ED", 64}, {"PP", 128}};

}  // namespace

// Setting bit 0x20 folds ASCII case: "Ab" and "ab" both give 97 * 17 + 98 = 1747. Other characters
// can fold together too, so a matching bucket still needs a name comparison. The table stored in
// the file is entered at hash % size, so whatever fills that table must use this same function.
unsigned int QVIni_SectionHash(const char* name) {
    unsigned int h = 0;
    for (const char* p = name; *p; p++) h = h * 17u + (unsigned int)((int)(signed char)*p | 0x20);
    return h;
}

// ---------------------------------------------------------------------------
// Loading

void QVIni::Register() {
    // An ini that already owns its slot keeps its handle; the slot is compared with this, so a
    // leftover number alone is not enough. Otherwise the first empty slot is reused before the
    // table grows. Handle 0 stays free to mean no ini.
    std::vector<QVIni*>& reg = Registry();
    if (handle != 0 && handle <= reg.size() && reg[handle - 1] == this) return;
    for (size_t i = 0; i < reg.size(); i++) {
        if (!reg[i]) {
            reg[i] = this;
            handle = (uint32_t)(i + 1);
            return;
        }
    }
    reg.push_back(this);
    handle = (uint32_t)reg.size();
}

// Empties the slot instead of erasing it, since erasing would shift the later slots and break the
// handles stored in other inis' lines.
void QVIni::Unregister() {
    std::vector<QVIni*>& reg = Registry();
    if (handle != 0 && handle <= reg.size() && reg[handle - 1] == this) reg[handle - 1] = nullptr;
    handle = 0;
}

QVIni* QVIni::FromHandle(uint32_t h) {
    std::vector<QVIni*>& reg = Registry();
    return h != 0 && h <= reg.size() ? reg[h - 1] : nullptr;
}

// Resets the fields without freeing anything, so an ini that holds an image needs Deinit first.
// The mask is kept as a pointer and must outlive its use by IsMaskedOut. Returns 1 only when an
// image was attached; a missing file and a refused image both give 0, with the name set all the
// same.
int QVIni::Init(const char* iniName, int iniFlags, const char* mask) {
    pSectionHashTable = nullptr;
    sectionHashTableSize = 0;
    pLines = nullptr;
    nmbrOfLines = 0;
    pBaseMemory = nullptr;
    pStrCache = nullptr;
    pDataEntries = nullptr;
    pSortedSectionIndices = nullptr;
    sectionCount = 0;
    memSize = 0;
    flags = (unsigned int)iniFlags;
    pMask = (char*)mask;
    if (!iniName) {
        QVString_CopySafe(name, "(NULL)", sizeof name);
        return 0;
    }
    QVString_CopySafe(name, iniName, sizeof name);
    const char* fileName = Str_Printf("%s%s", iniName, ".bni");
    if (!QVArchive_Exists(fileName, nullptr)) return 0;
    ReadBinary(fileName);
    return pBaseMemory ? 1 : 0;
}

void QVIni::ReadBinary(const char* fileName) {
    // Ini images live in MEM2: the current heap when it is a MEM2 heap, else its partner.
    QVHeap* target = QVHeap::Mem2OfCurrentPair();
    // The push must be matched by the pop below, so both depend on target. Without a target the
    // load runs with the current heap unchanged.
    if (target) target->Push();
    int size = 0;
    char file[128];
    QVString_CopySafe(file, fileName, sizeof file);
    void* image = QVArchive_Load(file, &size, nullptr, 0);
    if (target) QVHeap::Pop();
    if (!image) return;
    // A refused image is released here and pBaseMemory stays null, which Init reports as failure.
    if (!AttachImage(image, size, file)) QVArchive_FreeBuffer(image);
}

// Takes ownership of the image: it is freed here when refused, otherwise by Deinit, both times
// through QVArchive_FreeBuffer, so it must be a block that function can free. The bytes are
// changed in place. Init is called with a null name only to reset the fields.
int QVIni::InitFromImage(const char* iniName, void* image, int size, int iniFlags, const char* mask) {
    Init(nullptr, iniFlags, mask);
    QVString_CopySafe(name, iniName ? iniName : "(NULL)", sizeof name);
    if (!image) return 0;
    if (AttachImage(image, size, name)) return 1;
    QVArchive_FreeBuffer(image);
    return 0;
}

// Checks the image, turns it into host order and points the ini into it.
// A damaged image is refused with a message naming the file.
bool QVIni::AttachImage(void* image, int size, const char* fileName) {
    unsigned char* b = (unsigned char*)image;
    // A negative size counts as 0 and is refused as shorter than the header.
    const uint64_t total = size > 0 ? (uint64_t)size : 0;
    auto refuse = [&](const char* why) {
        OSReport("QVIni: %s is damaged (%s); not loaded\n", fileName, why);
        return false;
    };
    if (total < QVINI_HEADER_SIZE) return refuse("shorter than its header");
    const uint64_t lines = BniGet32(b, QVINI_HEADER_LINE_COUNT);
    // The sums are 64-bit so that a huge offset cannot wrap round to a small one: 0xFFFFFFFF + 68
    // stays 0x100000043 and fails the range checks.
    const uint64_t strStart = QVINI_HEADER_SIZE + (uint64_t)BniGet32(b, QVINI_HEADER_STRINGS);
    const uint64_t dataStart = QVINI_HEADER_SIZE + (uint64_t)BniGet32(b, QVINI_HEADER_VALUES);
    const uint64_t hashStart = QVINI_HEADER_SIZE + (uint64_t)BniGet32(b, QVINI_HEADER_HASH);
    const uint64_t hashCount = BniGet32(b, QVINI_HEADER_HASH_COUNT);
    const uint64_t sortedStart = QVINI_HEADER_SIZE + (uint64_t)BniGet32(b, QVINI_HEADER_SORTED);
    const uint64_t sortedCount = BniGet32(b, QVINI_HEADER_SORTED_COUNT);

    const Range recs{QVINI_HEADER_SIZE, QVINI_HEADER_SIZE + lines * QVINI_LINE_SIZE};
    if (recs.end > total) return refuse("line records run past the end");
    // nmbrOfLines is an int, so a larger count could not be stored.
    if (lines > 0x7FFFFFFF) return refuse("too many lines");

    // Line records: host order, then their own fields.
    uint64_t valuesNeeded = 0;
    bool anyStrings = false;
    // Records are used in place as QVIniLine, so that struct must stay exactly QVINI_LINE_SIZE
    // bytes with no padding added.
    QVIniLine* recLines = (QVIniLine*)(b + QVINI_HEADER_SIZE);
    for (uint64_t i = 0; i < lines; i++) {
        unsigned char* r = b + QVINI_HEADER_SIZE + i * QVINI_LINE_SIZE;
        QVIniLine line;
        line.dataCount = (short)BniGet16(r, QVINI_LINE_DATA_COUNT);
        line.sectionNameOffset = BniGet16(r, QVINI_LINE_SECTION_NAME);
        line.fieldNameOffset = BniGet16(r, QVINI_LINE_FIELD_NAME);
        line.dataEntriesOffset = BniGet16(r, QVINI_LINE_DATA_ENTRIES);
        line.subLineIdx = BniGet16(r, QVINI_LINE_SUB_LINE);
        line.maskNameOffset = BniGet16(r, QVINI_LINE_MASK_NAME);
        // Stays 0, meaning no owner, until the whole image has passed and Register has given out a
        // handle.
        line.iniHandle = 0;
        memcpy(r, &line, sizeof line);
        if (line.dataCount < QVINI_TERMINATOR) return refuse("negative value count");
        // The other fields of a terminator are not checked, so later code must test for a
        // terminator before using them.
        if (line.dataCount == QVINI_TERMINATOR) continue;
        if (line.subLineIdx != QVINI_NONE && line.subLineIdx >= lines) return refuse("nested block out of range");
        // Blocks lie after the line that opens them, so nesting always ends.
        if (line.subLineIdx != QVINI_NONE && line.subLineIdx <= i) return refuse("nested block before its line");
        if (line.dataCount > 0) {
            // The header gives no length for the value index, so it is taken from the line that
            // reaches furthest. A line with first value 10 and count 3 needs 13 entries, or 26
            // bytes.
            uint64_t need = (uint64_t)line.dataEntriesOffset + (uint64_t)line.dataCount;
            if (need > valuesNeeded) valuesNeeded = need;
        }
        if (line.sectionNameOffset != QVINI_NONE || line.fieldNameOffset != QVINI_NONE ||
            line.maskNameOffset != QVINI_NONE || line.dataCount > 0)
            anyStrings = true;
    }

    // Every record belongs to one block at most: the top level, or the nested
    // block of one line. A block shared by several lines (or one starting inside
    // another) would be walked once per opener, and a dump of such a file grows
    // with each level. Section lines point at their own first field and open no block.
    {
        std::vector<unsigned char> claimed((size_t)lines, 0);
        // Marks the records from start up to and including the block's terminator, or to the last
        // record if there is none. It fails on a record already marked: if one line opens a block
        // at 5 to 7, another line opening at 6 is refused.
        auto claimBlock = [&](uint64_t start) {
            for (uint64_t r = start; r < lines; r++) {
                if (claimed[r]) return false;
                claimed[r] = 1;
                if (recLines[r].dataCount == -1) break;
            }
            return true;
        };
        // Nothing is marked yet, so this first claim cannot fail and its result is not needed.
        claimBlock(0);
        for (uint64_t i = 0; i < lines; i++) {
            const QVIniLine& l = recLines[i];
            if (l.dataCount == -1 || l.subLineIdx == QVINI_NONE || l.sectionNameOffset != QVINI_NONE) continue;
            if (!claimBlock(l.subLineIdx)) return refuse("nested block shared by several lines or overlapping another");
        }
    }

    const Range values{dataStart, dataStart + valuesNeeded * QVINI_INDEX_ENTRY_SIZE};
    const Range hash{hashStart, hashStart + hashCount * QVINI_INDEX_ENTRY_SIZE};
    const Range sorted{sortedStart, sortedStart + sortedCount * QVINI_INDEX_ENTRY_SIZE};
    // The start must be even because the array is later read through an unsigned short pointer;
    // the same holds for the other two tables.
    if (valuesNeeded > 0 && (values.end > total || (dataStart & 1))) return refuse("value index out of range");
    if (hashCount > 0 && (hash.end > total || (hashStart & 1))) return refuse("section hash table out of range");
    if (sortedCount > 0 && (sorted.end > total || (sortedStart & 1)))
        return refuse("section index out of range");
    if (anyStrings && strStart >= total) return refuse("string block out of range");
    // The tables are converted in place, so a shared byte would be swapped twice, or a line record
    // already in host order would be changed again.
    if (Overlap(recs, values) || Overlap(recs, hash) || Overlap(recs, sorted) || Overlap(values, hash) ||
        Overlap(values, sorted) || Overlap(hash, sorted))
        return refuse("tables overlap");

    // These swaps come after all range checks and before the checks below, which read the entries
    // in host order.
    if (valuesNeeded > 0) SwapU16Array(b + dataStart, (uint32_t)valuesNeeded);
    if (hashCount > 0) SwapU16Array(b + hashStart, (uint32_t)hashCount);
    if (sortedCount > 0) SwapU16Array(b + sortedStart, (uint32_t)sortedCount);

    // Every string reached from a record must start inside the image and end
    // with a NUL inside it.
    auto stringOk = [&](unsigned short off) {
        if (off == QVINI_NONE) return true;
        // Offsets count 4-byte units, so offset 5 means 20 bytes into the string block. Finding
        // the NUL inside the image lets later code use plain string functions without a length.
        uint64_t at = strStart + (uint64_t)off * QVINI_STRING_UNIT;
        return at < total && memchr(b + at, 0, (size_t)(total - at)) != nullptr;
    };
    const unsigned short* valueIndex = (const unsigned short*)(b + dataStart);
    for (uint64_t i = 0; i < lines; i++) {
        const QVIniLine& l = recLines[i];
        if (l.dataCount == QVINI_TERMINATOR) continue;
        if (!stringOk(l.sectionNameOffset) || !stringOk(l.fieldNameOffset) || !stringOk(l.maskNameOffset))
            return refuse("name out of range");
        for (int k = 0; k < l.dataCount; k++) {
            unsigned short off = valueIndex[l.dataEntriesOffset + k];
            // Unlike a name, a value may not be QVINI_NONE: GetString turns the entry into a
            // pointer without testing for it.
            if (off == QVINI_NONE || !stringOk(off)) return refuse("value out of range");
        }
    }
    const unsigned short* hashTable = (const unsigned short*)(b + hashStart);
    // A bucket names a section line (a terminator's name fields are never checked).
    for (uint64_t i = 0; i < hashCount; i++) {
        if (hashTable[i] == QVINI_NONE) continue;
        if (hashTable[i] >= lines) return refuse("section hash entry out of range");
        const QVIniLine& l = recLines[hashTable[i]];
        if (l.dataCount == QVINI_TERMINATOR || l.sectionNameOffset == QVINI_NONE) return refuse("section hash entry names no section");
    }
    const unsigned short* sortedIndex = (const unsigned short*)(b + sortedStart);
    for (uint64_t i = 0; i < sortedCount; i++) {
        // Only the entries are checked, not their order; the binary search in GotoLine depends on
        // the file having them sorted by name, ignoring case.
        if (sortedIndex[i] >= lines) return refuse("section index entry out of range");
        const QVIniLine& l = recLines[sortedIndex[i]];
        if (l.dataCount == QVINI_TERMINATOR || l.sectionNameOffset == QVINI_NONE) return refuse("section index names no section");
    }

    // The ini's fields are first touched here, after the last check, so a refused image leaves
    // them as Init reset them.
    pBaseMemory = image;
    memSize = size;
    nmbrOfLines = (int)lines;
    pLines = lines ? recLines : nullptr;
    // With no strings in use the offset may lie past the end, so the pointer falls back to the
    // image's start.
    pStrCache = (char*)(b + (strStart < total ? strStart : 0));
    pDataEntries = (unsigned short*)(b + (valuesNeeded ? dataStart : 0));
    pSectionHashTable = hashCount ? (unsigned short*)(b + hashStart) : nullptr;
    sectionHashTableSize = (unsigned int)hashCount;
    pSortedSectionIndices = sortedCount ? (unsigned short*)(b + sortedStart) : nullptr;
    sectionCount = (int)sortedCount;
    // Needs the table pointers set above. It reads names through NameIn, since the lines have no
    // handle yet.
    LinkCollidedSections();
    Register();
    // From here on a line can find its ini, and with it its strings.
    for (int i = 0; i < nmbrOfLines; i++) pLines[i].iniHandle = handle;
    return true;
}

// The line records are part of the freed image, so QVIniLine pointers and strings from GetString
// end here; copy what must live longer. A second call frees nothing, because pBaseMemory is
// cleared.
void QVIni::Deinit() {
    if (pBaseMemory) QVArchive_FreeBuffer(pBaseMemory);
    pBaseMemory = nullptr;
    pLines = nullptr;
    nmbrOfLines = 0;
    pSectionHashTable = nullptr;
    sectionHashTableSize = 0;
    pSortedSectionIndices = nullptr;
    sectionCount = 0;
    Unregister();
}

bool QVIni::Exists(const char* n) {
    if (!n) return false;
    // The name may be given with or without its extension.
    return QVArchive_Exists(n, nullptr) || QVArchive_Exists(Str_Printf("%s%s", n, ".bni"), nullptr);
}

void QVIni::Warning(const char* text) {}

// ---------------------------------------------------------------------------
// Walking

bool QVIni::IsMaskedOut(QVIniLine* line) {
    // A mask is a list of tokens separated by colons. A token matching pMask counts as a mask
    // match, even if it is also a platform code; other two-letter tokens add their platform bit,
    // or are ignored when unknown; the rest set otherToken. The line is hidden if platforms are
    // named without QVINI_PLATFORM_WI, or if other tokens are present and none matched pMask. For
    // example, "P3:WI" collects 2 | 32 = 34, while "P3" alone collects 2.
    if (!line || line->maskNameOffset == QVINI_NONE || (flags & QVINI_FLAG_NOMASK)) return false;
    const char* mask = pStrCache + QVINI_STRING_UNIT * line->maskNameOffset;
    unsigned platforms = 0;
    bool maskMatch = false, otherToken = false;
    const char* p = mask;
    for (;;) {
        const char* end = p;
        while (*end && *end != ':') end++;
        int len = (int)(end - p);
        if (pMask && strnicmp(p, pMask, len) == 0) {
            maskMatch = true;
        } else if (len == 2) {
            for (const PlatformCode& c : kPlatformCodes)
                if (strnicmp(p, c.code, 2) == 0) platforms |= c.bit;
        } else {
            otherToken = true;
        }
        // Tested after the token is handled, so the last one, which has no colon behind it, still
        // counts.
        if (!*end) break;
        p = end + 1;
    }
    if (platforms != 0 && !(platforms & QVINI_PLATFORM_WI)) return true;
    if (otherToken && !maskMatch) return true;
    return false;
}

// Returns the first line from index on that is not masked out, and null at the block's terminator,
// so a walk cannot run into the block stored behind it. An index outside the records also gives
// null.
QVIniLine* QVIni::FirstVisibleFrom(int index) {
    for (int i = index; i >= 0 && i < nmbrOfLines; i++) {
        QVIniLine* l = &pLines[i];
        if (l->dataCount == QVINI_TERMINATOR) return nullptr;
        if (!IsMaskedOut(l)) return l;
    }
    return nullptr;
}

QVIniLine* QVIni::GetFirstLine() { return pLines ? FirstVisibleFrom(0) : nullptr; }

QVIniLine* QVIni::GetNextLine(QVIniLine* line) {
    if (!line || !pLines) return nullptr;
    // The index comes from pointer subtraction, so the line must belong to this ini.
    return FirstVisibleFrom((int)(line - pLines) + 1);
}

QVIniLine* QVIni::PeekNextLine(QVIniLine* line) { return GetNextLine(line); }

// Walk on from the result with GetNextLine. Only a terminator ends that walk: from a section's
// first field it carries on into the next section line, which the caller must notice.
QVIniLine* QVIni::GetSubLine(QVIniLine* line) {
    if (!line || !pLines || line->subLineIdx == QVINI_NONE) return nullptr;
    return FirstVisibleFrom(line->subLineIdx);
}

namespace {

// A name of the file's string block, or null for none: read straight from the
// file being searched, without looking its handle up for every line.
inline const char* NameIn(const QVIni* ini, unsigned short offset) {
    return offset != QVINI_NONE ? ini->pStrCache + 4 * offset : nullptr;
}

// Equal names ignoring case; a missing name matches nothing.
inline bool SameName(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

}  // namespace

// The key is the name sought and the entry a 16-bit record index from the sorted section index.
// With no current search ini the name is found through the line's handle instead.
int iniSectionCompare(const void* key, const void* entry) {
    unsigned short idx = *(const unsigned short*)entry;
    const char* section = nullptr;
    if (pIni_CurrentLineArray)
        section = sCurrentSearchIni ? NameIn(sCurrentSearchIni, pIni_CurrentLineArray[idx].sectionNameOffset)
                                    : pIni_CurrentLineArray[idx].GetSectionName();
    return Str_CompareIgnoreCase((const char*)key, section ? section : "");
}

namespace {

// The buckets after a name's own, for sections that find theirs taken: a
// stride worked out from the hash (similar names have neighbouring hashes,
// so stepping one bucket at a time would run into long clusters).
inline unsigned int ProbeStride(unsigned int hash, unsigned int size) {
    // The result lies between 1 and size - 1, so a probe always moves on. For hash 1 and size 11
    // it is 1 + 20737779 % 10 = 10. Filling the table and looking up must use the same stride, or
    // moved sections would not be met.
    return size > 1 ? 1 + (hash * 2654435761u >> 7) % (size - 1) : 1;
}

}  // namespace

// A section that finds its bucket taken by an earlier one is put in a later
// free bucket of its probe sequence, so that a lookup that misses its own
// bucket mostly ends a bucket or two further on instead of in a binary search
// over all sections. The table keeps its size; a name already in the table (a
// second section of the same name) is not added again, since a lookup stops
// at the first. What does not fit is still found by the binary search.
void QVIni::LinkCollidedSections() {
    // Both the table and the sorted index are needed: the index supplies the sections to place,
    // and its entries were checked to name sections.
    if (!pSectionHashTable || sectionHashTableSize == 0 || !pSortedSectionIndices) return;
    const unsigned int size = sectionHashTableSize;
    for (int i = 0; i < sectionCount; i++) {
        const unsigned short idx = pSortedSectionIndices[i];
        const char* name = NameIn(this, pLines[idx].sectionNameOffset);
        const unsigned int hash = QVIni_SectionHash(name), stride = ProbeStride(hash, size);
        unsigned int b = hash % size;
        // The count ends the probe when no free bucket turns up. If size and stride share a factor
        // the sequence repeats before visiting every bucket: size 8 with stride 4 sees only two.
        for (unsigned int n = 0; n < size; n++) {
            const unsigned short held = pSectionHashTable[b];
            if (held == QVINI_NONE) {
                pSectionHashTable[b] = idx;
                break;
            }
            // Stops if this section already has its bucket or an earlier one of the same name
            // holds it. Otherwise a section meeting a taken bucket 3 with stride 4 tries bucket 7
            // next.
            if (held == idx || SameName(NameIn(this, pLines[held].sectionNameOffset), name)) break;
            b = (b + stride) % size;
        }
    }
}

// Without names this gives the first record, with a section alone its section line, and with a
// field the first line of that name in the section. Masks are not applied, so unlike the walking
// methods it can return a masked line.
QVIniLine* QVIni::GotoLine(const char* section, const char* field) {
    if (!pLines || nmbrOfLines == 0 || pLines[0].dataCount == QVINI_TERMINATOR) return nullptr;
    if (!section && !field) return &pLines[0];
    int sectionIdx = -1;
    if (section) {
        // Without a hash table no section is found, even if the sorted index has entries.
        if (!pSectionHashTable || sectionHashTableSize == 0 || sectionCount == 0) return nullptr;
        // The name's bucket, then its probe sequence up to a free bucket.
        const unsigned int size = sectionHashTableSize;
        const unsigned int hash = QVIni_SectionHash(section), stride = ProbeStride(hash, size);
        unsigned int b = hash % size;
        for (unsigned int n = 0; n < size; n++) {
            const unsigned short held = pSectionHashTable[b];
            // A free bucket ends only the probe; the binary search below decides whether the
            // section exists.
            if (held == QVINI_NONE) break;
            if (SameName(NameIn(this, pLines[held].sectionNameOffset), section)) {
                sectionIdx = held;
                break;
            }
            b = (b + stride) % size;
        }
        if (sectionIdx < 0) {
            pIni_CurrentLineArray = pLines;
            sCurrentSearchIni = this;
            void* hit = Util_BinarySearch(section, pSortedSectionIndices, sectionCount, 2, iniSectionCompare);
            // Cleared again so that a comparison outside this search does not use this ini's
            // lines.
            pIni_CurrentLineArray = nullptr;
            sCurrentSearchIni = nullptr;
            if (!hit) return nullptr;
            sectionIdx = *(unsigned short*)hit;
        }
    }
    if (!field) return sectionIdx >= 0 ? &pLines[sectionIdx] : &pLines[0];
    // The search starts behind the section line. With no section given it starts at record 0, or
    // at 1 when record 0 opens a section, so that section's fields are searched.
    int i = sectionIdx >= 0 ? sectionIdx + 1 : (pLines[0].sectionNameOffset != QVINI_NONE ? 1 : 0);
    for (; i < nmbrOfLines; i++) {
        QVIniLine* l = &pLines[i];
        // The next section line or a terminator ends the section. With the section at record 4 and
        // the next at 7, only records 5 and 6 are compared.
        if (l->dataCount == QVINI_TERMINATOR || l->sectionNameOffset != QVINI_NONE) return nullptr;
        if (SameName(NameIn(this, l->fieldNameOffset), field)) return l;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Lines

QVIni* QVIniLine::GetIni() const { return QVIni::FromHandle(iniHandle); }

// Null when the line opens no section, and also when its handle no longer leads to an ini.
const char* QVIniLine::GetSectionName() const {
    QVIni* ini = GetIni();
    return ini && sectionNameOffset != QVINI_NONE ? ini->pStrCache + QVINI_STRING_UNIT * sectionNameOffset : nullptr;
}

const char* QVIniLine::GetFieldName() const {
    QVIni* ini = GetIni();
    return ini && fieldNameOffset != QVINI_NONE ? ini->pStrCache + QVINI_STRING_UNIT * fieldNameOffset : nullptr;
}

const char* QVIniLine::GetMaskName() const {
    QVIni* ini = GetIni();
    return ini && maskNameOffset != QVINI_NONE ? ini->pStrCache + QVINI_STRING_UNIT * maskNameOffset : nullptr;
}

bool QVIniLine::IsSection(const char* n) const {
    const char* s = GetSectionName();
    return s && n && Str_CompareIgnoreCase(s, n) == 0;
}

bool QVIniLine::IsField(const char* n) const {
    const char* f = GetFieldName();
    return f && n && Str_CompareIgnoreCase(f, n) == 0;
}

// Walks the nested block on each call and leaves out masked lines, so the count can be lower than
// the number of records.
int QVIniLine::GetNmbrOfSubLines() {
    QVIni* ini = GetIni();
    if (!ini) return 0;
    int n = 0;
    for (QVIniLine* l = ini->GetSubLine(this); l; l = ini->GetNextLine(l)) n++;
    return n;
}

const char* QVIniLine::GetString(int i) const {
    // A terminator's count of -1 fails this test for every index.
    if (i < 0 || i >= dataCount) return nullptr;
    QVIni* ini = GetIni();
    if (!ini) return nullptr;
    return ini->pStrCache + QVINI_STRING_UNIT * ini->pDataEntries[dataEntriesOffset + i];
}

// The words true, on, false and off are tried first, then a number: "2" is true, while "yes" reads
// as 0 and is false. A missing value is false too; AsBool tells the two apart.
bool QVIniLine::GetBool(int i) const {
    const char* s = GetString(i);
    if (!s) return false;
    if (IsTrueWord(s)) return true;
    if (IsFalseWord(s)) return false;
    return atoi(s) != 0;
}

int QVIniLine::GetInt(int i) const {
    const char* s = GetString(i);
    return s ? atoi(s) : 0;
}

namespace {
// A number too large for a float is an infinity of its sign (a plain
// conversion of it is undefined).
float ToFloat(double d) {
    if (d > FLT_MAX) return HUGE_VALF;
    if (d < -FLT_MAX) return -HUGE_VALF;
    return (float)d;
}
}  // namespace

float QVIniLine::GetFloat(int i) const {
    const char* s = GetString(i);
    if (!s) return 0.0f;
    // A leading '#' marks a value on a 0 to 255 scale: "#51" gives 51 / 255 = 0.2.
    if (s[0] == '#') return ToFloat(atof(s + 1)) / 255.0f;
    return ToFloat(atof(s));
}

// Like AsBool, but keeps the number: "on" gives 1, "off" 0 and "3" gives 3. As in the other As
// methods, out is left alone when the value is missing, so a default set beforehand survives.
bool QVIniLine::AsFlag(int i, int* out) const {
    const char* s = GetString(i);
    if (!s) return false;
    *out = IsTrueWord(s) ? 1 : IsFalseWord(s) ? 0 : atoi(s);
    return true;
}

bool QVIniLine::AsBool(int i, bool* out) const {
    if (!GetString(i)) return false;
    *out = GetBool(i);
    return true;
}

bool QVIniLine::AsInt(int i, int* out) const {
    const char* s = GetString(i);
    if (!s) return false;
    *out = atoi(s);
    return true;
}

bool QVIniLine::AsString(int i, const char** out) const {
    const char* s = GetString(i);
    if (!s) return false;
    *out = s;
    return true;
}

bool QVIniLine::AsFloat(int i, float* out) const {
    const char* s = GetString(i);
    if (!s) return false;
    *out = ToFloat(atof(s));
    return true;
}

// The Load methods return true only if the line has this field name and the value exists, so a
// caller can try several fields in turn on each line of a walk.
bool QVIniLine::LoadBool(const char* field, bool* out, int i) const { return IsField(field) && AsBool(i, out); }
bool QVIniLine::LoadInt(const char* field, int* out, int i) const { return IsField(field) && AsInt(i, out); }
bool QVIniLine::LoadFloat(const char* field, float* out, int i) const { return IsField(field) && AsFloat(i, out); }
bool QVIniLine::LoadString(const char* field, const char** out, int i) const {
    return IsField(field) && AsString(i, out);
}

// Vectors: three values from i on (w = 1.0, or the fourth value for a
// QVVector4 when present); all four components 0 when fewer than three exist.
QVVector3 QVIniLine::GetVector3(int i) const {
    if (i < 0 || i + 2 >= dataCount) return QVVector3(0.0f, 0.0f, 0.0f, 0.0f);
    return QVVector3(ToFloat(atof(GetString(i))), ToFloat(atof(GetString(i + 1))), ToFloat(atof(GetString(i + 2))),
                     1.0f);
}

QVVector4 QVIniLine::GetVector4(int i) const {
    if (i < 0 || i + 2 >= dataCount) return QVVector4(0.0f, 0.0f, 0.0f, 0.0f);
    // The fourth value is optional: "1 2 3" as three values gives w = 1, and a fourth value
    // replaces it.
    const float w = i + 3 < dataCount ? ToFloat(atof(GetString(i + 3))) : 1.0f;
    return QVVector4(ToFloat(atof(GetString(i))), ToFloat(atof(GetString(i + 1))), ToFloat(atof(GetString(i + 2))),
                     w);
}

bool QVIniLine::AsVector3(int i, QVVector3* out) const {
    // The same test as in GetVector3, made here so that its all-zero result for too few values is
    // not stored as if it had been read.
    if (i < 0 || i + 2 >= dataCount) return false;
    *out = GetVector3(i);
    return true;
}

bool QVIniLine::AsVector4(int i, QVVector4* out) const {
    if (i < 0 || i + 2 >= dataCount) return false;
    *out = GetVector4(i);
    return true;
}

bool QVIniLine::LoadVector3(const char* field, QVVector3* out, int i) const {
    return IsField(field) && AsVector3(i, out);
}

bool QVIniLine::LoadVector4(const char* field, QVVector4* out, int i) const {
    return IsField(field) && AsVector4(i, out);
}

bool QVIniLine::LoadMatrix(const char* field, Matrix* out, int i) const {
    // Needs all 16 values from i on, stored row by row: with i = 0, m[2][1] comes from value 9.
    // With fewer, the matrix is left untouched.
    if (!IsField(field) || i < 0 || i + 15 >= dataCount) return false;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) out->m[r][c] = ToFloat(atof(GetString(i + 4 * r + c)));
    return true;
}
