#pragma once
// Layout of a compiled animation script, "<name>.bbi", shared by the engine's
// reader and the data tool that writes it. Big-endian; every pointer field
// holds an offset from the start of the file, a stored value below 1 meaning
// none. Reading follows the offsets only, so the parts may lie in any order.
//   template, 56 bytes:
//     0  char[32] name              replaced by the script's name when loaded
//     32 s32 sectionID              replaced when loaded
//     36 s32 referenceCount         replaced when loaded
//     40 s32 templateSize           bytes from offset 56 to the end of the string block
//     44 s32[2] reserved
//     52 u32 pAnimScriptData        replaced when loaded
//   data header, 16 bytes, at 56:
//     56 u32 pMeshName, 60 u32 pAnimName, 64 u16 nmbrOfAnims, 66 six zero bytes
//   anims, 48 bytes each, from 72:
//     0 u32 pName, 4 s16 totalFrames, 6 s16 reserved1, 8 u8 cycleType (0 stop,
//     1 loop, 2 rebound), 9 u8 lveMode, 10 s16 from, 12 s16 to,
//     14 s16 noOfCodeEvents, 16 u32 pCodeEvents, 20 s16 noOfSoundEvents (+2),
//     24 u32 pSoundEvents, 28 s16 noOfSubObjectEvents (+2), 32 u32 pSubObjectEvents,
//     36 s16 noOfAliasMaterialEvents (+2), 40 u32 pAliasMaterialEvents,
//     44 u32 pOffset (not used)
//   events, 16 bytes each:
//     0 u32 pName, 4 s16 eventType, 6 s16 frameNo (-1 on leaving, -2 on entering),
//     8 s32 index (alias-material events: u32 pMaterial),
//     12 s32 to (alias-material events: u32 pAliasMaterial)
//   string block: NUL-terminated strings, each distinct one once, closed by
//   an empty string.
// The text form, "<name>.bad", is a compiled ini file parsed into the same
// content (QVAnimScriptFile.cpp).

enum : int {
    BBI_TEMPLATE_SIZE = 56,
    BBI_T_NAME = 0,
    BBI_T_NAME_SIZE = 32,
    BBI_T_SECTIONID = 32,
    BBI_T_REFCOUNT = 36,
    BBI_T_TEMPLATESIZE = 40,
    BBI_T_RESERVED = 44,
    BBI_T_DATA = 52,

    BBI_DATA = 56,
    BBI_DATA_SIZE = 16,
    BBI_D_MESHNAME = 56,
    BBI_D_ANIMNAME = 60,
    BBI_D_NANIMS = 64,
    BBI_ANIMS = 72,

    BBI_ANIM_SIZE = 48,
    BBI_A_NAME = 0,
    BBI_A_TOTALFRAMES = 4,
    BBI_A_RESERVED1 = 6,
    BBI_A_CYCLETYPE = 8,
    BBI_A_LVEMODE = 9,
    BBI_A_FROM = 10,
    BBI_A_TO = 12,
    BBI_A_NCODE = 14,
    BBI_A_PCODE = 16,
    BBI_A_NSOUND = 20,
    BBI_A_PSOUND = 24,
    BBI_A_NSUBOBJECT = 28,
    BBI_A_PSUBOBJECT = 32,
    BBI_A_NALIAS = 36,
    BBI_A_PALIAS = 40,
    BBI_A_OFFSET = 44,

    BBI_EVENT_SIZE = 16,
    BBI_E_NAME = 0,
    BBI_E_TYPE = 4,
    BBI_E_FRAME = 6,
    BBI_E_INDEX = 8,
    BBI_E_MATERIAL = 8,
    BBI_E_TO = 12,
    BBI_E_ALIASMATERIAL = 12,
};

// The four event lists of an anim, in file order: count field, offset field.
constexpr int kBbiEventLists[4][2] = {
    {BBI_A_NCODE, BBI_A_PCODE},
    {BBI_A_NSOUND, BBI_A_PSOUND},
    {BBI_A_NSUBOBJECT, BBI_A_PSUBOBJECT},
    {BBI_A_NALIAS, BBI_A_PALIAS},
};

// The event list of an anim that holds events of a kind (0 code, 1 sound,
// 2 sub-object, 3 alias material; the order of kBbiEventLists), -1 for none.
inline int Bbi_ListOfKind(int kind) {
    if (kind == 0 || kind == 1) return kind;
    if (kind >= 2 && kind <= 5) return 2;
    if (kind == 6) return 3;
    return -1;
}
