/*
 * Checks the two binary images of a skeletal animation before they are used, so that the runtime
 * can follow their offsets without testing them again. Anm_CheckImage comes first and needs only
 * the image and its size. Anm_CheckKeyImage relies on its verdict, since it follows the offsets in
 * the .anm unchecked. Both stop at the first problem and return a message for it, null meaning
 * accepted.
 */
#include "qv/render/AnimFormat.h"

#include "qv/core/QVString.h"

namespace {

// An offset field: <1 is none (0 returned), else the offset when `need` bytes
// from it lie inside the image, else -1.
long long Target(s32 stored, long long need, int size) {
    // The sum is made in 64 bits, so a large stored offset cannot wrap. With size 100, a block of
    // 8 at 92 ends at 100 and fits, while one of 9 gives -1. Callers that can do without the block
    // test for < 0, those that need it for <= 0.
    if (stored < 1) return 0;
    if (need < 0 || (long long)stored + need > size) return -1;
    return stored;
}

bool NameInside(const u8* img, int size, s32 stored) {
    if (stored < 1) return true;
    if (stored >= size) return false;
    // The terminator must lie inside the image, because names are later used in place as C
    // strings.
    return memchr(img + stored, 0, (size_t)(size - stored)) != nullptr;
}

// Frames of `n` keys of `stride` bytes (u16 frame first) strictly increase.
bool FramesIncrease(const u8* keys, int n, int stride, bool little) {
    for (int k = 1; k < n; k++) {
        const u8* a = keys + (k - 1) * stride;
        const u8* b = a + stride;
        // Equal frames are refused too, as sampling divides by the distance between neighbouring
        // keys.
        if ((little ? ReadLE16(b) : ReadBE16(b)) <= (little ? ReadLE16(a) : ReadBE16(a))) return false;
    }
    return true;
}

int CacheCount(const u8* anm) {
    // Without a cache table the header's count is void, and an index checked against this count is
    // then refused.
    return (s32)ReadBE32(anm + ANM_H_VECTORCACHES) < 1 ? 0 : (s8)anm[ANM_H_CACHES];
}

}  // namespace

const char* Anm_CheckImage(const u8* anm, int size) {
    if (!anm || size < ANM_HEADER_SIZE) return "shorter than its header";
    int nodes = (s8)anm[ANM_H_NODES];
    int caches = (s8)anm[ANM_H_CACHES];
    int blends = (s8)anm[ANM_H_BLENDSHAPES];
    // A stored byte of 128 or more reads as negative, which limits each count to 127.
    if (nodes < 0 || caches < 0 || blends < 0) return "negative node, cache or blend-shape count";
    if ((long long)ANM_HEADER_SIZE + (long long)nodes * ANM_NODE_SIZE > size) return "node records past the end";
    s32 cacheTable = (s32)ReadBE32(anm + ANM_H_VECTORCACHES);
    if (Target(cacheTable, (long long)caches * ANM_CACHE_SIZE, size) < 0) return "value-cache table past the end";
    int usable = CacheCount(anm);
    for (int c = 0; c < usable; c++) {
        // Only the sign can be judged here, as the offset points into the .ang; Anm_CheckKeyImage
        // tests the far end.
        if ((s32)ReadBE32(anm + cacheTable + c * ANM_CACHE_SIZE + ANM_C_OFFSET) < 0)
            return Str_Printf("value cache %d has a negative offset", c);
    }

    for (int i = 0; i < nodes; i++) {
        const u8* n = anm + ANM_HEADER_SIZE + i * ANM_NODE_SIZE;
        if (!NameInside(anm, size, (s32)ReadBE32(n + ANM_N_NAME))) return Str_Printf("node %d: name outside the file", i);
        int parent = (s8)n[ANM_N_PARENT];
        // Parents before children let CalculateMatrices finish in one ascending pass and make the
        // climb in BuildQuaternion end.
        if (parent < -1 || parent >= i) return Str_Printf("node %d: parent %d does not come before it", i, parent);
        int kind = n[ANM_N_KIND];
        int keySize = Anm_KeySize(kind);
        if (!keySize) continue;  // an unknown kind is never sampled
        int count = ReadBE16(n + ANM_N_NKEYS);
        // Sampling reads a left key and the one after it, so a single key is not enough.
        if (count < 2) return Str_Printf("node %d: fewer than two keys", i);
        long long keys = Target((s32)ReadBE32(n + ANM_N_KEYS), (long long)count * keySize, size);
        if (keys <= 0) return Str_Printf("node %d: key list missing or past the end", i);
        if (!FramesIncrease(anm + keys, count, keySize, false))
            return Str_Printf("node %d: key frames do not increase", i);
        if (kind != ANM_KIND_R3D && ((s8)n[ANM_N_CACHE] < 0 || (s8)n[ANM_N_CACHE] >= usable))
            return Str_Printf("node %d: no value cache %d", i, (s8)n[ANM_N_CACHE]);
    }

    if (blends > 0) {
        s32 table = (s32)ReadLE32(anm + ANM_H_BLENDSHAPETABLE);
        if (Target(table, (long long)blends * ANM_BLEND_SIZE, size) <= 0) return "blend-shape table missing or past the end";
        for (int b = 0; b < blends; b++) {
            const u8* ch = anm + table + b * ANM_BLEND_SIZE;
            if (!NameInside(anm, size, (s32)ReadLE32(ch + ANM_B_NAME)))
                return Str_Printf("blend shape %d: name outside the file", b);
            int count = ReadLE16(ch + ANM_B_NKEYS);
            if (count < 2) return Str_Printf("blend shape %d: fewer than two keys", b);
            long long keys = Target((s32)ReadLE32(ch + ANM_B_KEYS), (long long)count * ANM_BLENDKEY_SIZE, size);
            if (keys <= 0) return Str_Printf("blend shape %d: key list missing or past the end", b);
            if (!FramesIncrease(anm + keys, count, ANM_BLENDKEY_SIZE, true))
                return Str_Printf("blend shape %d: key frames do not increase", b);
            int cache = ch[ANM_B_CACHE];
            if (cache >= usable) return Str_Printf("blend shape %d: no value cache %d", b, cache);
            // CalculateBlendShape writes one weight per byte of an entry into a BlendShapeState,
            // so dataSize is bounded before any state is filled. The cache record is big-endian
            // even though the channel naming it is little-endian.
            if (ReadBE16(anm + cacheTable + cache * ANM_CACHE_SIZE + ANM_C_DATASIZE) > ANM_MAX_BLEND_TARGETS)
                return Str_Printf("blend shape %d: more than %d targets", b, (int)ANM_MAX_BLEND_TARGETS);
        }
    }
    return nullptr;
}

const char* Anm_CheckKeyImage(const u8* anm, int anmSize, const u8* ang, int angSize) {
    (void)anmSize;
    if (!ang) return "no key file";
    s32 cacheTable = (s32)ReadBE32(anm + ANM_H_VECTORCACHES);
    // Stores the entry count for the index tests below and tells whether the cache ends inside the
    // .ang: 10 entries of 8 bytes at offset 16 need 96 bytes.
    auto cacheFits = [&](int c, int entrySize, int* count) {
        const u8* rec = anm + cacheTable + c * ANM_CACHE_SIZE;
        long long off = (s32)ReadBE32(rec + ANM_C_OFFSET);
        *count = ReadBE16(rec + ANM_C_COUNT);
        return off + (long long)*count * entrySize <= angSize;
    };
    int nodes = (s8)anm[ANM_H_NODES];
    for (int i = 0; i < nodes; i++) {
        const u8* n = anm + ANM_HEADER_SIZE + i * ANM_NODE_SIZE;
        int kind = n[ANM_N_KIND];
        if (kind != ANM_KIND_TRSI && kind != ANM_KIND_RI) continue;
        int count;
        if (!cacheFits((s8)n[ANM_N_CACHE], ANG_ENTRY_SIZE, &count))
            return Str_Printf("node %d: value cache %d past the end of the key file", i, (s8)n[ANM_N_CACHE]);
        const u8* keys = anm + ReadBE32(n + ANM_N_KEYS);
        int keySize = Anm_KeySize(kind);
        for (int k = 0; k < ReadBE16(n + ANM_N_NKEYS); k++) {
            const u8* key = keys + k * keySize;
            // Slot 0 is the frame number, so the indexes start at 1: three in a TRSI key, one in
            // an RI key.
            for (int f = 1; f < keySize / 2; f++)
                if (ReadBE16(key + 2 * f) >= count) return Str_Printf("node %d key %d: entry outside its cache", i, k);
        }
    }
    int blends = (s8)anm[ANM_H_BLENDSHAPES];
    for (int b = 0; b < blends; b++) {
        const u8* ch = anm + ReadLE32(anm + ANM_H_BLENDSHAPETABLE) + b * ANM_BLEND_SIZE;
        int cache = ch[ANM_B_CACHE];
        int count;
        int entrySize = ReadBE16(anm + cacheTable + cache * ANM_CACHE_SIZE + ANM_C_DATASIZE);
        if (!cacheFits(cache, entrySize, &count))
            return Str_Printf("blend shape %d: value cache %d past the end of the key file", b, cache);
        const u8* keys = anm + ReadLE32(ch + ANM_B_KEYS);
        for (int k = 0; k < ReadLE16(ch + ANM_B_NKEYS); k++)
            if (ReadLE16(keys + k * ANM_BLENDKEY_SIZE + 2) >= count)
                return Str_Printf("blend shape %d key %d: entry outside its cache", b, k);
    }
    return nullptr;
}
