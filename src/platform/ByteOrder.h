#pragma once
// Explicit byte-order reads and writes of file images: data is never read by
// casting a struct over bytes of unknown order.
#include <bit>

#include "platform/Types.h"

inline u16 ReadBE16(const void* p) {
    const u8* b = (const u8*)p;
    return (u16)((b[0] << 8) | b[1]);
}
inline u32 ReadBE32(const void* p) {
    const u8* b = (const u8*)p;
    return ((u32)b[0] << 24) | ((u32)b[1] << 16) | ((u32)b[2] << 8) | b[3];
}
inline u16 ReadLE16(const void* p) {
    const u8* b = (const u8*)p;
    return (u16)(b[0] | (b[1] << 8));
}
inline u32 ReadLE32(const void* p) {
    const u8* b = (const u8*)p;
    return b[0] | ((u32)b[1] << 8) | ((u32)b[2] << 16) | ((u32)b[3] << 24);
}
inline void WriteBE16(void* p, u16 v) {
    u8* b = (u8*)p;
    b[0] = (u8)(v >> 8);
    b[1] = (u8)v;
}
inline void WriteBE32(void* p, u32 v) {
    u8* b = (u8*)p;
    b[0] = (u8)(v >> 24);
    b[1] = (u8)(v >> 16);
    b[2] = (u8)(v >> 8);
    b[3] = (u8)v;
}
inline void WriteLE16(void* p, u16 v) {
    u8* b = (u8*)p;
    b[0] = (u8)v;
    b[1] = (u8)(v >> 8);
}
inline void WriteLE32(void* p, u32 v) {
    u8* b = (u8*)p;
    b[0] = (u8)v;
    b[1] = (u8)(v >> 8);
    b[2] = (u8)(v >> 16);
    b[3] = (u8)(v >> 24);
}

// 32-bit floats stored as their IEEE bit pattern.
inline float ReadBEF32(const void* p) { return std::bit_cast<float>(ReadBE32(p)); }
inline float ReadLEF32(const void* p) { return std::bit_cast<float>(ReadLE32(p)); }
inline void WriteBEF32(void* p, float f) { WriteBE32(p, std::bit_cast<u32>(f)); }
inline void WriteLEF32(void* p, float f) { WriteLE32(p, std::bit_cast<u32>(f)); }
