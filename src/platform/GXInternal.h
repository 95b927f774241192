#pragma once
// What the graphics stand-in's sources share (GX.cpp: state, transforms,
// pixels, lighting, the texture environment, synchronisation and the host
// side; GXStream.cpp: the command stream, vertices and display lists;
// GXTexture.cpp: textures and copies): the module's record and the command
// log's writers.
#include <vector>

#include "platform/GXHost.h"

namespace gx {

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

inline u32 PackColour(GXColor c) { return (u32)c.r << 24 | (u32)c.g << 16 | (u32)c.b << 8 | c.a; }

inline GXHostCommand& Record(GXHostCommandType type) {
    GXHostCommand& c = M().log.Add();
    c = GXHostCommand{};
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
