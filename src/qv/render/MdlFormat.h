#pragma once
// Layout of model files, shared by the engine's loader and the data tool that
// writes them. Everything is big-endian except the dynamic-bone templates,
// which are little-endian. Offsets are byte offsets from the start of their
// file; 0 means none.
//
// "<name>.mdl", the template:
//   header, 112 bytes (MDL_H_*); sub-object table (64-byte records, MDL_SO_*);
//   material table (u32 name offsets); reference-point table (u32 record
//   offsets; records MDL_RP_*, 32 bytes, + 64 of orientation when the type is
//   non-zero, + 4 of particle size for "b_" points); custom-data table
//   (16-byte entries, MDL_CD_*); mesh-chunk table (materials x sub-objects
//   u32, entry m * subObjects + s: offset of the chunk in the .mdg, 0 none).
// "<name>.mdg", the geometry: a 32-byte header, then mesh chunks, each on a
//   32-byte boundary: a 32-byte chunk header (MDG_C_*), the display list
//   (zero-padded to a multiple of 32), the colour block (RGBA8 per entry), the
//   position block (12-byte f32 x y z records for rigid sub-objects, 20-byte
//   skinning records MDG_SK_* for skinned ones), the texture-coordinate block
//   (s16 s, t with 12 fraction bits) and, for blend-shape sub-objects, 256
//   bytes per position record (16 targets of f32 x, y, z, w offsets).
//   Display list: primitives of a command byte (0x98: 9-byte vertices, 0x9A:
//   15-byte vertices), a u16 vertex count and the vertices (u16 position
//   index, 3 s8 normal (or 9 s8 normal/binormal/tangent), u16 colour index,
//   u16 texture-coordinate index). With chunk flag 0x100 the normals are
//   stripped and a vertex is 6 bytes.
//   Shadow sub-object records (reached from custom data of type 8): 4 u32:
//   vertex count, edge count, vertex-array offset, edge-array offset; a vertex
//   is 16 bytes (f32 x y z, 3 unused bytes, s8 node), an edge 4 u32 indices.
#include "platform/ByteOrder.h"
#include "platform/Types.h"

#include <cstring>

enum {
    MDL_HEADER_SIZE = 112,
    MDL_H_ID = 0,
    MDL_H_SUBOBJECTS = 4,     // s16
    MDL_H_MATERIALS = 6,      // s16
    MDL_H_ANIMNODES = 8,      // s16
    MDL_H_REFPOINTS = 10,     // s16
    MDL_H_CUSTOMDATA = 12,    // s16
    MDL_H_MESHCHUNKS = 14,    // s16
    MDL_H_BATCHES = 16,       // s16
    MDL_H_VERTEXBUFFERS = 18, // s16
    MDL_H_VERTS = 20,         // s32
    MDL_H_POLYS = 24,         // s32
    MDL_H_GRASSDATA = 36,     // u32, 0 in files
    MDL_H_VOLUME = 48,        // 8 f32: minimum corner and radius, size
    MDL_H_P_SUBOBJECTS = 80,
    MDL_H_P_MATERIALS = 84,
    MDL_H_P_REFPOINTS = 88,
    MDL_H_P_BINDMATRICES = 92,
    MDL_H_P_CUSTOMDATA = 96,
    MDL_H_P_BATCHES = 100,
    MDL_H_P_MESHCHUNKS = 104,
    MDL_H_P_GUTS = 108,       // 0 in files

    MDL_SUBOBJECT_SIZE = 64,
    MDL_SO_VOLUME = 0,        // 8 f32
    MDL_SO_ORIGIN = 32,       // 4 f32
    MDL_SO_NAME = 48,         // u32 offset
    MDL_SO_OPTIONS = 52,      // u32 offset
    MDL_SO_TYPE = 56,         // u8: 0 rigid, else skinned (4, 5 blend shapes)
    MDL_SO_BONECOUNT = 57,    // u8
    MDL_SO_MATRIXINDEX = 58,  // s16
    MDL_SO_CONTENT = 60,      // u16
    MDL_SO_BLENDPALETTE = 62, // u16

    MDL_REFPOINT_SIZE = 32,
    MDL_RP_POSITION = 0,      // 4 f32 (w: radius)
    MDL_RP_NAME = 16,         // u32 offset
    MDL_RP_MATRIX1 = 20,      // s8
    MDL_RP_MATRIX2 = 21,      // s8
    MDL_RP_TYPE = 22,         // u8
    MDL_RP_CUSTOMER = 23,     // u8
    MDL_RP_WEIGHT = 24,       // f32
    MDL_RP_MATERIAL = 28,     // s16
    MDL_RP_RESERVED = 30,     // s16
    MDL_RP_ORIENTATION = 32,  // 16 f32 when the type is non-zero
    MDL_RP_ORIENTATION_SIZE = 64,
    MDL_RP_SHAPE_SIZE = 8,    // 2 f32 after the orientation of a shaped point (types 1, 3, 4)
    MDL_RP_PARTICLE_SIZE = 4, // f32 after the record (orientation, shape values) of a "b_" point

    MDL_CUSTOMDATA_SIZE = 16,
    MDL_CD_TYPE = 0,          // u16
    MDL_CD_DATA = 4,          // u32 offset
    MDL_CD_COUNT = 8,         // s32
    MDL_CD_EXTRA = 12,        // s32

    MDL_CDT_CLOTH = 2,
    MDL_CDT_CLOTHCOLLISION = 5,
    MDL_CDT_DYNAMICBONES = 7,
    MDL_CDT_SHADOW = 8,
    MDL_CDT_CLOTHHULL = 10,
    // Cloth descriptor (88 bytes, big-endian): counts and offsets of its arrays.
    MDL_CLOTH_SIZE = 88,
    MDL_CLOTH_NODES = 0, MDL_CLOTH_P_NODES = 4,              // 32-byte rest nodes
    MDL_CLOTH_VERTICES = 8, MDL_CLOTH_P_VERTICES = 12,       // 64-byte vertices
    MDL_CLOTH_CONSTRAINTS = 16, MDL_CLOTH_P_CONSTRAINTS = 20, // 12-byte constraints
    MDL_CLOTH_BATCHES = 24, MDL_CLOTH_P_BATCHES = 28,        // 16-byte batches
    MDL_CLOTH_STRIPS = 32, MDL_CLOTH_P_STRIPS = 36,          // u32 vertex indices
    MDL_CLOTH_TRIANGLES = 40, MDL_CLOTH_P_TRIANGLES = 44,    // u32 node indices, three a triangle
    MDL_CLOTH_NAME = 48, MDL_CLOTH_NAME_SIZE = 36,
    MDL_CLOTH_P_EXTRA = 84,
    MDL_CLOTH_NODE_SIZE = 32, MDL_CLOTH_VERTEX_SIZE = 64, MDL_CLOTH_CONSTRAINT_SIZE = 12,
    MDL_CLOTH_BATCH_SIZE = 16,
    MDL_CLOTH_BATCH_MATERIAL = 4,  // u32 index into the model's material table
    MDL_CLOTH_BATCH_COUNT = 8,     // s16 vertices
    MDL_CLOTH_BATCH_FIRST = 12,    // u32 first strip index
    MDL_SHADOWREF_SIZE = 8,   // u32 name offset, u32 offset of the record in the .mdg
    // Cloth collision hull (48 bytes): s32 plane count at 32, u32 offset at 36
    // of that many planes (4 f32: outward normal and d, model space).
    MDL_CLOTHHULL_SIZE = 48,
    MDL_CLOTHHULL_PLANES = 32, MDL_CLOTHHULL_P_PLANES = 36,
    MDL_CLOTHHULL_PLANE_SIZE = 16,
    CLOTH_HULL_MAX_PLANES = 100,   // the cloth's working storage per hull
    // Cloth rest node (32 bytes): position (3 f32), unused f32, weight at 16, skin blend at 20.
    MDL_CLOTHNODE_WEIGHT = 16, MDL_CLOTHNODE_SKINBLEND = 20,
    // Cloth vertex (64 bytes): colour 4 f32 at 0, node u32 at 32, u v at 40,
    // bones s32 at 48 and 52, bone weights at 56 and 60.
    MDL_CLOTHVERT_NODE = 32, MDL_CLOTHVERT_UV = 40, MDL_CLOTHVERT_BONE1 = 48, MDL_CLOTHVERT_BONE2 = 52,
    MDL_CLOTHVERT_WEIGHT1 = 56, MDL_CLOTHVERT_WEIGHT2 = 60,

    // Dynamic-bone template, little-endian.
    MDL_DYNBONE_SIZE = 128,
    MDL_DB_ATTACHMENT = 0,    // 16 f32
    MDL_DB_GRAVITY = 64,      // 4 f32
    MDL_DB_MIN = 80,          // 4 f32
    MDL_DB_MAX = 96,          // 4 f32
    MDL_DB_NODE = 112,        // s16
    MDL_DB_FLAGS = 114,       // u16
    MDL_DB_LENGTH = 116,      // f32
    MDL_DB_STIFFNESS = 120,   // f32
    MDL_DB_DAMPING = 124,     // f32

    MDG_HEADER_SIZE = 32,
    MDG_CHUNK_HEADER_SIZE = 32,
    MDG_C_STRIPS = 6,         // u16
    MDG_C_FLAGS = 10,         // u16
    MDG_C_DLSIZE = 16,        // u32, a multiple of 32
    MDG_C_COLOURSIZE = 20,    // u32
    MDG_C_POSITIONSIZE = 24,  // u32
    MDG_C_TEXSIZE = 28,       // u32
    MDG_FLAG_NORMALS_STRIPPED = 0x100,
    MDG_CMD_STRIP9 = 0x98,
    MDG_CMD_STRIP15 = 0x9A,
    MDG_VERTEX9 = 9,
    MDG_VERTEX15 = 15,
    MDG_VERTEX6 = 6,
    MDG_RIGID_POSITION = 12,
    MDG_SKIN_POSITION = 20,
    MDG_SK_BONE0 = 12, MDG_SK_BONE1 = 13, MDG_SK_WEIGHT0 = 14, MDG_SK_WEIGHT1 = 15,
    MDG_SK_BONE2 = 16, MDG_SK_BONE3 = 17, MDG_SK_WEIGHT2 = 18, MDG_SK_WEIGHT3 = 19,
    MDG_COLOUR_SIZE = 4,
    MDG_TEXCOORD_SIZE = 4,
    MDG_BLEND_TARGETS = 16,
    MDG_BLEND_RECORD = 256,   // 16 targets of 4 f32 per position record

    MDG_SHADOW_RECORD_SIZE = 16,
    MDG_SHADOW_VERTEX_SIZE = 16,
    MDG_SHADOW_VERTEX_NODE = 15,  // s8
    MDG_SHADOW_EDGE_SIZE = 16,
};

// Reference-point types that carry two shape values after their orientation.
inline bool Mdl_RefPointIsShaped(int type) { return type == 1 || type == 3 || type == 4; }

// Vertex size of a chunk's display list from its first command and flags.
inline int Mdg_VertexSize(u8 firstCommand, u16 flags) {
    if (firstCommand == MDG_CMD_STRIP15) return MDG_VERTEX15;
    return (flags & MDG_FLAG_NORMALS_STRIPPED) ? MDG_VERTEX6 : MDG_VERTEX9;
}
