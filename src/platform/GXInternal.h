#pragma once
// What the graphics stand-in's sources share (GX.cpp: state, transforms,
// pixels, lighting, the texture environment, synchronisation and the host
// side; GXStream.cpp: the command stream, vertices and display lists;
// GXTexture.cpp: textures and copies): the module's record and the command
// log's writers.
#include <cstring>
#include <vector>

#include "platform/GXHost.h"

namespace gx {

// How one vertex of a draw is laid out in the stream, worked out from the
// descriptor and the draw's format: the matrix-index bytes, then the
// attributes present, in stream order.
struct VertexPlan {
    struct Step {
        u32 attr, desc;
        GXHostAttrFmt fmt;
        u32 size;  // bytes in the stream: the value itself, or its index(es)
        // An indexed attribute's array as the state holds it (base null
        // when none is set), and the bytes of one value in it (of one of
        // three indexed normals).
        const u8* base;
        u32 stride;
        bool sized;
        size_t bytes;
        u32 valueSize;
    };
    u32 matrixIndices = 0;  // attributes GX_VA_PNMTXIDX..GX_VA_TEX7MTXIDX present
    u8 matrixAttr[9];
    u32 steps = 0;
    Step step[GX_VA_TEX7 - GX_VA_POS + 1];
    u32 size = 0;  // bytes of one vertex; 0 when the descriptor is empty
};

struct GXModule {
    GXHostCommandLog log;
    GXHostDrawLog draws;
    GXHostState state;
    GXDrawSyncCallback drawSync = nullptr;
    GXFifoObj fifo = {};
    // Bytes written through GXBegin and the write-gather port that do not yet
    // make a whole command.
    std::vector<u8> pending;
    // The bytes the pending command needs before it can be decoded (0: try
    // at the next write). A change of the vertex descriptor or formats
    // clears it, since the size of a vertex follows from them.
    size_t need = 0;
    // The vertices of the draw being decoded (kept to reuse their room).
    std::vector<GXHostVertex> decoded;
    // Whether draws go into the log (GXHostKeepDraws); the draw being
    // drawn when they do not (its room reused too).
    bool keepDraws = true;
    GXHostDraw unkept;
    // The last vertex plan, for the format planFmt while the state's
    // `changes` count is planChanges: strips drawn one after another with
    // nothing set between them share it.
    VertexPlan plan;
    u32 planFmt = 0;
    u64 planChanges = 0, planVertexChanges = 0;
    bool planKept = false;
    // Room for a processor strip written to the stream as bytes.
    std::vector<u8> stripBytes;
    // Processor strips decoded from their values (off: written byte by byte).
    bool directStrips = true;
};

inline GXModule& M() {
    static GXModule m;
    return m;
}

// The state for a setter to change: each call counted in its `changes`, so
// that the rasteriser keeps a draw's set-up while nothing has changed.
inline GXHostState& Changing() {
    GXHostState& s = M().state;
    s.changes++;
    return s;
}

// The state for a setter of what only the vertex stage reads (transforms,
// lights and channels, the viewport, culling and clipping, line and point
// sizes, the vertex descriptor, formats and arrays): counted apart from
// `changes`, so that a draw's set-up, which reads none of it, is kept
// across them (a crowd of actors sends new matrices and arrays for each body
// with one material).
inline GXHostState& ChangingVertices() {
    GXHostState& s = M().state;
    s.vertexChanges++;
    return s;
}

inline u32 PackColour(GXColor c) { return (u32)c.r << 24 | (u32)c.g << 16 | (u32)c.b << 8 | c.a; }

// A record with every byte 0, copied over a slot before it is filled (a
// copy of a constant is a few wide stores; clearing in place was a string
// instruction slow to start).
inline const GXHostCommand kZeroCommand = {};

inline GXHostCommand& Record(GXHostCommandType type) {
    GXHostCommand& c = M().log.Add();
    memcpy((void*)&c, &kZeroCommand, sizeof c);
    c.type = type;
    return c;
}

inline void Cmd(GXHostCommandType type, u32 a = 0, u32 b = 0, u32 c = 0, u32 d = 0, u32 e = 0, u32 f = 0) {
    GXHostCommand& cmd = Record(type);
    cmd.a = a;
    cmd.b = b;
    cmd.c = c;
    cmd.d = d;
    cmd.e = e;
    cmd.f = f;
}

inline void MtxCmd(GXHostCommandType type, const Mtx m, u32 id, u32 b, int rows, int columns) {
    GXHostCommand& cmd = Record(type);
    cmd.a = id;
    cmd.b = b;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < columns; c++) cmd.mtx[r][c] = m[r][c];
}

}  // namespace gx
