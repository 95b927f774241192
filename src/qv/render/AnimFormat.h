#pragma once
// Layout of skeletal animation files, shared by the engine's loader and the
// data tool that writes them.
//
// "<name>.anm" (big-endian, except the blend-shape table and its keys, which
// are little-endian). Offsets are byte offsets from the start of the file; a
// stored offset below 1 means none.
//   header, 32 bytes:
//     0  u32 id                     carried, not interpreted
//     4  s8  nmbrOfNodes            0..127
//     5  s8  nmbrOfCaches
//     6  u16 nmbrOfFrames           sampling times lie in [0, nmbrOfFrames)
//     8  s8  nmbrOfBlendShapes
//     9  s8[3], u32[2]              reserved
//     20 u32 pVectorCaches          offset of the value-cache table
//     24 u32 pKeyframeFile          ignored (the engine keeps the .ang beside the image)
//     28 u32 pBlendShapes           offset of the blend-shape table, LITTLE-endian
//   node records, 32 bytes each, from offset 32:
//     0  f32[4] origin              pivot x, y, z and its homogeneous weight w
//     16 u32 pName                  offset of the NUL-terminated name
//     20 u16 nmbrOfKeyFrames        at least 2
//     22 s8  parent                 -1 for a root, else lower than the node's own index
//     23 s8  cache                  value cache of key kinds 0 and 1
//     24 u32 pKeyFrames             offset of the key list
//     28 s16 blendShapeLinked       ignored (the engine keeps the link beside the image)
//     30 u8  frameDataType          0 TRSI, 1 RI, 2 R3D; others leave the pose untouched
//     31 u8  reserved
//   keys (frame numbers strictly increase):
//     TRSI 8 bytes: u16 frame, u16 iPosition, u16 iRotation, u16 iScale (cache entries)
//     RI   4 bytes: u16 frame, u16 iRotation
//     R3D  8 bytes: u16 frame, s16 x, y, z of a unit quaternion in 16383ths (w derived)
//   value-cache records, 8 bytes each, at pVectorCaches:
//     0 s32 vCacheOffset (in the .ang), 4 u16 vDataCount, 6 u16 dataSize (blend caches:
//     bytes per entry = weights per key; node caches always hold 8-byte entries)
//   blend-shape channels, 16 bytes each, at pBlendShapes, little-endian:
//     0 u32 pName, 4 u16 nmbrOfKeyFrames, 6 u8 cache, 7 u8 weightRange,
//     8 u8 nodeIndex (ignored), 9 u8 reserved2, 10 u16 reserved, 12 u32 pKeyFrames
//   blend keys, 4 bytes, little-endian: u16 frame, u16 iWeights
//
// "<name>.ang": no header; the value caches where their vCacheOffset says.
// Entries are big-endian: rotations are four s16 in 16383ths; positions and
// scales are packed vectors (three s16 mantissas and a u16 word of 5-bit
// exponents: x bits 10-14, y bits 5-9, z bits 0-4); blend weights are one u8
// per target.
#include <cstring>

#include "platform/ByteOrder.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

enum : int {
    ANM_HEADER_SIZE = 32,
    ANM_H_ID = 0,
    ANM_H_NODES = 4,
    ANM_H_CACHES = 5,
    ANM_H_FRAMES = 6,
    ANM_H_BLENDSHAPES = 8,
    ANM_H_VECTORCACHES = 20,
    ANM_H_KEYFRAMEFILE = 24,
    ANM_H_BLENDSHAPETABLE = 28,

    ANM_NODE_SIZE = 32,
    ANM_N_ORIGIN = 0,
    ANM_N_NAME = 16,
    ANM_N_NKEYS = 20,
    ANM_N_PARENT = 22,
    ANM_N_CACHE = 23,
    ANM_N_KEYS = 24,
    ANM_N_BLENDLINKED = 28,
    ANM_N_KIND = 30,

    ANM_CACHE_SIZE = 8,
    ANM_C_OFFSET = 0,
    ANM_C_COUNT = 4,
    ANM_C_DATASIZE = 6,

    ANM_BLEND_SIZE = 16,
    ANM_B_NAME = 0,
    ANM_B_NKEYS = 4,
    ANM_B_CACHE = 6,
    ANM_B_RANGE = 7,
    ANM_B_NODEINDEX = 8,
    ANM_B_KEYS = 12,
    ANM_BLENDKEY_SIZE = 4,

    ANM_KIND_TRSI = 0,
    ANM_KIND_RI = 1,
    ANM_KIND_R3D = 2,
    ANM_KEY_TRSI_SIZE = 8,
    ANM_KEY_RI_SIZE = 4,
    ANM_KEY_R3D_SIZE = 8,

    ANM_MAX_NODES = 127,
    ANM_MAX_BLEND_TARGETS = 16,
    ANG_ENTRY_SIZE = 8,
};

// 1/16383 as a float: 16383 stands for 1.0 in rotations.
constexpr float kAnmRotationScale = 1.0f / 16383.0f;
// 1/255 as a float: blend weight bytes.
constexpr float kAnmWeightScale = 1.0f / 255.0f;

// Key size of a node key kind (0 for an unknown kind).
inline int Anm_KeySize(int kind) {
    return kind == ANM_KIND_TRSI ? ANM_KEY_TRSI_SIZE
           : kind == ANM_KIND_RI ? ANM_KEY_RI_SIZE
           : kind == ANM_KIND_R3D ? ANM_KEY_R3D_SIZE
                                  : 0;
}

// A rotation entry: four s16 in 16383ths.
inline QVVector4 Anm_DecodeRotation(const u8* e) {
    return QVVector4((s16)ReadBE16(e) * kAnmRotationScale, (s16)ReadBE16(e + 2) * kAnmRotationScale,
                     (s16)ReadBE16(e + 4) * kAnmRotationScale, (s16)ReadBE16(e + 6) * kAnmRotationScale);
}

// One component of a packed vector: sign bit 15 of m, exponent + 112 as the
// biased exponent, m & 0x7FFF as the top mantissa bits.
inline float Anm_DecodePackedComponent(u16 m, unsigned exponent) {
    u32 bits = ((u32)(m & 0x8000) << 16) | ((exponent + 112u) << 23) | ((u32)(m & 0x7FFF) << 8);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// A position or scale entry; w is 0 (not part of the format).
inline QVVector3 Anm_DecodePackedVector(const u8* e) {
    u16 ex = ReadBE16(e + 6);
    return QVVector3(Anm_DecodePackedComponent(ReadBE16(e), (ex >> 10) & 31),
                     Anm_DecodePackedComponent(ReadBE16(e + 2), (ex >> 5) & 31),
                     Anm_DecodePackedComponent(ReadBE16(e + 4), ex & 31));
}

// The packed form of one float (truncated to 15 mantissa bits; magnitudes
// below 2^-15 become the smallest value, those above the largest).
inline void Anm_EncodePackedComponent(float f, u16* m, unsigned* exponent) {
    u32 bits;
    memcpy(&bits, &f, 4);
    u16 sign = (u16)((bits >> 16) & 0x8000);
    int e = (int)((bits >> 23) & 0xFF) - 112;
    u16 mant = (u16)((bits >> 8) & 0x7FFF);
    if (e < 0) {
        e = 0;
        mant = 0;
    } else if (e > 31) {
        e = 31;
        mant = 0x7FFF;
    }
    *m = (u16)(sign | mant);
    *exponent = (unsigned)e;
}

inline void Anm_EncodePackedVector(u8* e, const QVVector3& v) {
    u16 m[3];
    unsigned ex[3];
    Anm_EncodePackedComponent(v.x, &m[0], &ex[0]);
    Anm_EncodePackedComponent(v.y, &m[1], &ex[1]);
    Anm_EncodePackedComponent(v.z, &m[2], &ex[2]);
    for (int i = 0; i < 3; i++) WriteBE16(e + 2 * i, m[i]);
    WriteBE16(e + 6, (u16)((ex[0] << 10) | (ex[1] << 5) | ex[2]));
}

// A value in [-2, 2) as s16 16383ths, rounded to the nearest.
inline s16 Anm_EncodeRotationComponent(float f) {
    float s = f * 16383.0f;
    s = s < -32768.0f ? -32768.0f : s > 32767.0f ? 32767.0f : s;
    return (s16)(s < 0 ? s - 0.5f : s + 0.5f);
}

// Checks an .anm image: sizes, counts and every offset stay inside it, names
// end inside it, parents come before their children, key lists hold at least
// two keys with strictly increasing frames, cache indexes name a cache and
// blend channels hold at most 16 targets. Null when it is sound, else why not.
const char* Anm_CheckImage(const u8* anm, int size);
// Checks an .ang image against its (sound) .anm: every cache lies inside it
// and every key's entry index lies inside its cache. Null when sound.
const char* Anm_CheckKeyImage(const u8* anm, int anmSize, const u8* ang, int angSize);
