#pragma once
// Layout of ".cgr" collision model files, shared by the engine's loader and
// `qvtool cgr build`. Every multi-byte value is big-endian; the loaded image is
// kept exactly as on the disc and read through the accessors below.
//
//   offset  size  field
//   0       4     version       u32; 2: material words are name offsets, else flag words
//   4       12    numCells      u32 x 3 (x, y, z)
//   16      16    cellSize      f32 x 4 (x, y, z, unused)
//   32      16    aabb.min      f32 x 4 (grid origin; fourth float unused)
//   48      16    aabb.max      f32 x 4
//   64      4     numMaterials  u32, at most 32
//   68      128   materialIDs   u32 x 32 (version 2: offset of a NUL-terminated name,
//                               counted from the start of the vertex array)
//   196     4     pCells        u32, ignored (the cell table starts at 208)
//   200     4     pTris         u32, triangle array offset counted from byte 208
//   204     4     pVerts        u32, vertex array offset counted from the triangle array
//   208     4 * numCells.x * numCells.y * numCells.z: cells
//           cell (x, y, z) is entry x + numCells.x * (z + numCells.z * y)
//           0 u16 firstTri, 2 u16 numTris (a run of consecutive triangle records)
//   pTris   14-byte triangle records up to pVerts:
//           0 u8 x 3 boxMin, 3 u8 x 3 boxMax (the triangle's box inside its cell,
//           0 = the cell's minimum face, 255 = its maximum face), 6 u16 x 3 vertex
//           indices in winding order, 12 u8 material index, 13 u8 flags
//           (ColTri_AlsoInPrev*); within a cell sorted by boxMax y, highest first
//   pVerts  16-byte vertices: f32 x 3 position, u8 x 4 colour R, G, B, A; the
//           material names of a version 2 file follow the vertices
#include <bit>
#include <cstring>

#include "platform/ByteOrder.h"

#define CGR_HEADER_SIZE 208
#define CGR_OFS_VERSION 0
#define CGR_OFS_NUM_CELLS 4
#define CGR_OFS_CELL_SIZE 16
#define CGR_OFS_AABB_MIN 32
#define CGR_OFS_AABB_MAX 48
#define CGR_OFS_NUM_MATERIALS 64
#define CGR_OFS_MATERIAL_IDS 68
#define CGR_OFS_CELLS 196
#define CGR_OFS_TRIS 200
#define CGR_OFS_VERTS 204
#define CGR_MAX_MATERIALS 32
#define CGR_VERSION_NAMED 2

#define CGR_CELL_BYTES 4
#define CGR_CELL_FIRST 0
#define CGR_CELL_COUNT 2

#define CGR_TRI_BYTES 14
#define CGR_TRI_BOX_MIN 0
#define CGR_TRI_BOX_MAX 3
#define CGR_TRI_VERTS 6
#define CGR_TRI_MATERIAL 12
#define CGR_TRI_FLAGS 13

#define CGR_VERT_BYTES 16
#define CGR_VERT_COLOUR 12

// The most triangle records a file may hold so that every cell run is
// addressable by its 16-bit first index and count, and the most vertices a
// 16-bit index names.
#define CGR_MAX_TRI_RECORDS 65535
#define CGR_MAX_VERTS 65536

// Triangle record flags: the same triangle is also stored in the neighbouring
// cell at x-1, y-1 or z-1.
enum {
    ColTri_AlsoInPrevX = 0x10,
    ColTri_AlsoInPrevY = 0x20,
    ColTri_AlsoInPrevZ = 0x40,
};

// The 208-byte header at the start of a loaded file, read in place.
struct ColGridData {
    u8 raw[CGR_HEADER_SIZE];

    u32 Version() const { return ReadBE32(raw + CGR_OFS_VERSION); }
    u32 NumCells(int axis) const { return ReadBE32(raw + CGR_OFS_NUM_CELLS + 4 * axis); }
    float CellSize(int axis) const { return ReadBEF32(raw + CGR_OFS_CELL_SIZE + 4 * axis); }
    float BoxMin(int word) const { return ReadBEF32(raw + CGR_OFS_AABB_MIN + 4 * word); }
    float BoxMax(int word) const { return ReadBEF32(raw + CGR_OFS_AABB_MAX + 4 * word); }
    u32 NumMaterials() const { return ReadBE32(raw + CGR_OFS_NUM_MATERIALS); }
    u32 MaterialID(int i) const { return ReadBE32(raw + CGR_OFS_MATERIAL_IDS + 4 * i); }
    void SetMaterialID(int i, u32 id) { WriteBE32(raw + CGR_OFS_MATERIAL_IDS + 4 * i, id); }
    u32 TrisOffset() const { return ReadBE32(raw + CGR_OFS_TRIS); }
    u32 VertsOffset() const { return ReadBE32(raw + CGR_OFS_VERTS); }

    // The three sections (valid once the loader has checked the offsets).
    const u8* Cells() const { return raw + CGR_HEADER_SIZE; }
    const u8* Tris() const { return Cells() + TrisOffset(); }
    const u8* Verts() const { return Tris() + VertsOffset(); }
};

static_assert(sizeof(ColGridData) == CGR_HEADER_SIZE, "the header is read in place");

// One cell of the table.
inline u16 ColGridCell_FirstTri(const u8* cell) { return ReadBE16(cell + CGR_CELL_FIRST); }
inline u16 ColGridCell_NumTris(const u8* cell) { return ReadBE16(cell + CGR_CELL_COUNT); }

// One triangle record.
inline u16 ColGridTri_Vert(const u8* tri, int k) { return ReadBE16(tri + CGR_TRI_VERTS + 2 * k); }
