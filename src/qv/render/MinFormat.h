#pragma once
// The ".min" material file: a 4-byte header that is not read, then one
// 544-byte material record per target platform, record k at 4 + 544 k. This
// console reads record 5. Every multi-byte number is little-endian. The field
// table below is the one description of the record: the engine's reader, the
// tool's writer and its dump all walk it.
#include <cstddef>

#include "qv/render/QVMaterial.h"

#define MIN_HEADER_SIZE 4
#define MIN_RECORD_SIZE 544
#define MIN_PLATFORM_RECORD 5
#define MIN_RECORD_OFFSET(k) (MIN_HEADER_SIZE + MIN_RECORD_SIZE * (k))
// Smallest file that holds this console's record.
#define MIN_MIN_FILE_SIZE MIN_RECORD_OFFSET(MIN_PLATFORM_RECORD + 1)
#define MIN_STRING_SIZE 32

enum MinFieldKind { MINF_STRING, MINF_F32, MINF_S32, MINF_U32, MINF_S16, MINF_S8, MINF_U64 };

struct MinField {
    const char* key;     // the text tool's key (the field's name)
    unsigned offset;     // bytes into the record
    MinFieldKind kind;
    unsigned count;      // values (characters for strings)
    size_t member;       // offsetof in MatInfo
    int flagBit;         // parameterFlags bit that carries the field, -1 none
};

#define MINF(key, off, kind, n, member, bit) {key, off, kind, n, offsetof(MatInfo, member), bit}

// Record offsets, in record order.
inline constexpr MinField kMinFields[] = {
    MINF("name", 0, MINF_STRING, 32, name, -1),
    MINF("parentName", 32, MINF_STRING, 32, parentName, 28),
    MINF("materialID", 64, MINF_STRING, 32, materialID, 0),
    MINF("alias", 96, MINF_STRING, 32, alias, 15),
    MINF("overlay", 128, MINF_STRING, 32, overlay, 16),
    MINF("diffuseEnvMapName", 160, MINF_STRING, 32, diffuseEnvMapName, -1),
    MINF("effectType", 192, MINF_STRING, 32, effectType, 5),
    MINF("subEffectType", 224, MINF_STRING, 32, subEffectType, 6),
    MINF("water", 256, MINF_STRING, 32, water, -1),
    MINF("color", 288, MINF_F32, 4, color, 3),
    MINF("textureMatrix", 304, MINF_F32, 16, textureMatrix, 4),
    MINF("blendMode", 368, MINF_S32, 1, blendMode, 1),
    MINF("materialType", 372, MINF_S16, 1, materialType, 2),
    MINF("bumpMapOverride", 374, MINF_S16, 1, bumpMapOverride, -1),
    MINF("cullMode", 376, MINF_S8, 1, cullMode, 8),
    MINF("alpharef", 380, MINF_F32, 1, alpharef, 7),
    MINF("animate", 384, MINF_F32, 3, animate, 17),
    MINF("rotate", 396, MINF_F32, 3, rotate, 18),
    MINF("scroll", 408, MINF_F32, 4, scroll, 19),
    MINF("sinRotate", 424, MINF_F32, 4, sinRotate, 20),
    MINF("sinScroll", 440, MINF_F32, 4, sinScroll, 21),
    MINF("colorPulse", 456, MINF_F32, 9, colorPulse, 22),
    MINF("mipMapBias", 492, MINF_F32, 1, mipMapBias, 23),
    MINF("specular", 496, MINF_F32, 1, specular, -1),
    MINF("bumpSpecularOp", 500, MINF_S8, 1, bumpSpecularOp, -1),
    MINF("invisible", 501, MINF_S8, 1, invisible, 9),
    MINF("clampUV", 502, MINF_S8, 2, clampUV, 10),
    MINF("zwrite", 504, MINF_S8, 1, zwrite, 11),
    MINF("zread", 505, MINF_S8, 1, zread, 12),
    MINF("masked", 506, MINF_S8, 1, masked, 13),
    MINF("toonOutline", 507, MINF_S8, 1, toonOutline, 14),
    MINF("noCollide", 508, MINF_S8, 1, noCollide, 24),
    MINF("pointSampling", 509, MINF_S8, 1, pointSampling, 25),
    MINF("noDither", 510, MINF_S8, 1, noDither, 26),
    MINF("noMipMapping", 511, MINF_S8, 1, noMipMapping, -1),
    MINF("glowMaterial", 512, MINF_S8, 1, glowMaterial, 30),
    MINF("glowPassThrough", 513, MINF_S8, 1, glowPassThrough, 31),
    MINF("zgreater", 514, MINF_S8, 1, zgreater, -1),
    MINF("mixModelColor", 515, MINF_S8, 1, mixModelColor, 32),
    MINF("parameterFlags", 517, MINF_U64, 1, parameterFlags, -1),
    MINF("materialIdFlags", 525, MINF_U32, 1, materialIdFlags, 0),
};
#undef MINF
inline constexpr size_t kMinFieldCount = sizeof(kMinFields) / sizeof(kMinFields[0]);

// Bytes of one value of a kind.
inline unsigned MinField_Size(MinFieldKind k) {
    switch (k) {
    case MINF_STRING: case MINF_S8: return 1;
    case MINF_S16: return 2;
    case MINF_U64: return 8;
    default: return 4;
    }
}

// Reads a record (MIN_RECORD_SIZE bytes) into `out`, field by field in
// little-endian order. False with *why when a string field has no
// terminating NUL inside its 32 bytes.
bool Min_ReadRecord(const u8* record, MatInfo* out, const char** why);
// Writes `info` as a little-endian record of MIN_RECORD_SIZE bytes (padding 0).
void Min_WriteRecord(const MatInfo& info, u8* record);
