#include "platform/GXHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/MTX.h"
#include "support/GXSquareView.h"

namespace {

class GXFixture : public ::testing::Test {
protected:
    void SetUp() override { GXHostReset(); }
    void TearDown() override { GXHostReset(); }
};

void PutF32(std::vector<u8>& b, f32 v) {
    u32 bits;
    memcpy(&bits, &v, 4);
    u8 x[4];
    WriteBE32(x, bits);
    b.insert(b.end(), x, x + 4);
}

void PutU16(std::vector<u8>& b, u16 v) {
    u8 x[2];
    WriteBE16(x, v);
    b.insert(b.end(), x, x + 2);
}

TEST(GXRing, KeepsTheNewestRecordsOldestFirst) {
    GXHostRing<int, 4> ring;
    for (int i = 1; i <= 6; i++) ring.Add() = i;
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(ring.total(), 6u);
    EXPECT_EQ(std::vector<int>(ring.begin(), ring.end()), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(std::vector<int>(ring.rbegin(), ring.rend()), (std::vector<int>{6, 5, 4, 3}));
    EXPECT_EQ(ring.front(), 3);
    EXPECT_EQ(ring.back(), 6);
    ring.clear();
    EXPECT_TRUE(ring.empty());
    ring.Add() = 7;
    EXPECT_EQ(ring[0], 7);
}

TEST_F(GXFixture, CommandLogIsBoundedAndKeepsTheNewest) {
    for (u32 i = 0; i < GX_HOST_LOG_SIZE + 10; i++) GXSetCullMode(i);
    const GXHostCommandLog& log = GXHostLog();
    ASSERT_EQ(log.size(), (size_t)GX_HOST_LOG_SIZE);
    EXPECT_EQ(log.front().a, 10u);
    EXPECT_EQ(log.back().a, GX_HOST_LOG_SIZE + 9);
    EXPECT_EQ(GXHostGetState()->cullMode, GX_HOST_LOG_SIZE + 9);
}

// Positions and colours written directly decode into vertex records; the
// colour formats unpack to bytes.
TEST_F(GXFixture, ImmediateVerticesDecodeInTheDescriptor) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_S16, 4);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA4, 0);
    GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_LINES, GX_VTXFMT3, 2);
    GXPosition3s16(16, -32, 8);
    GXWGFifo.U16(0xF0F8);  // red 15, green 0, blue 15, alpha 8
    GXTexCoord2f32(0.25f, 0.5f);
    ASSERT_EQ(GXHostDraws().size(), 0u);  // still one vertex short
    GXPosition3s16(0, 0, 0);
    GXColor1x16(0);
    GXTexCoord2f32(1, 1);
    GXEnd();
    ASSERT_EQ(GXHostDraws().size(), 1u);
    const GXHostDraw& d = GXHostDraws().back();
    EXPECT_EQ(d.primitive, (u32)GX_LINES);
    EXPECT_EQ(d.vtxFmt, 3u);
    ASSERT_EQ(d.vertices.size(), 2u);
    EXPECT_FLOAT_EQ(d.vertices[0].pos[0], 1.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].pos[1], -2.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].pos[2], 0.5f);
    EXPECT_EQ(d.vertices[0].clr[0].r, 255);
    EXPECT_EQ(d.vertices[0].clr[0].g, 0);
    EXPECT_EQ(d.vertices[0].clr[0].a, 0x88);
    EXPECT_FLOAT_EQ(d.vertices[0].tex[0][1], 0.5f);
    const GXHostCommand* draw = GXHostFindLast(GXCMD_Draw);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->c, 2u);
    EXPECT_EQ(GXHostFindDraw(draw->d), &d);
    EXPECT_EQ(GXHostCount(GXCMD_BadStream), 0u);
}

// Draws not kept (the game's setting) are drawn, recorded and counted as
// kept ones are; none is found in the log, which holds only draws made while
// keeping them (GXHostReset leaves the setting).
TEST_F(GXFixture, DrawsNotKeptStillDrawRecordAndCount) {
    auto square = [](u8 red) {
        GXTest_SquareView(8);
        GXTest_VertexColourStage();
        GXTest_PosColourVertices();
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        const f32 xy[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
        for (const auto& p : xy) {
            GXPosition3f32(p[0], p[1], 0);
            GXColor4u8(red, 0, 0, 255);
        }
        GXEnd();
    };
    square(10);
    GXHostKeepDraws(false);
    GXHostReset();
    const u64 before = GXHostDraws().total();
    square(200);
    u8 rgba[4];
    u32 depth;
    ASSERT_TRUE(GXHostReadEfb(3, 3, rgba, &depth));
    EXPECT_EQ(rgba[0], 200);
    const GXHostCommand* draw = GXHostFindLast(GXCMD_Draw);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->c, 4u);
    EXPECT_EQ(GXHostFindDraw(draw->d), nullptr);
    EXPECT_EQ(GXHostDraws().size(), 0u);
    EXPECT_EQ(GXHostDraws().total(), before + 1);
    GXHostKeepDraws(true);
    square(30);
    ASSERT_EQ(GXHostDraws().size(), 1u);
    EXPECT_EQ(GXHostDraws().total(), before + 2);
    EXPECT_EQ(GXHostFindDraw(GXHostFindLast(GXCMD_Draw)->d), &GXHostDraws().back());
    EXPECT_EQ(GXHostDraws().back().vertices[2].clr[0].r, 30);
}

TEST_F(GXFixture, ShortDrawAndUnknownCommandAreReported) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXBegin(GX_POINTS, GX_VTXFMT0, 2);
    GXPosition3f32(1, 2, 3);
    GXEnd();
    EXPECT_EQ(GXHostDraws().size(), 0u);
    EXPECT_EQ(GXHostCount(GXCMD_BadStream), 1u);
    GXWGFifo.U8(0x61);  // not a draw: dropped with a record, the stream starts again
    EXPECT_EQ(GXHostCount(GXCMD_BadStream), 2u);
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(1, 2, 3);
    EXPECT_EQ(GXHostDraws().size(), 1u);
}

// The same stream written byte by byte, in odd pieces, or whole through the
// write-gather port's block write decodes into the same draws and log, a
// draw decoded at the byte that completes it. A change of the vertex format
// while a draw is pending is seen at the next byte, as the hardware's
// stream would read it.
TEST_F(GXFixture, StreamDecodesTheSameWhateverItsPieces) {
    auto setup = [] {
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    };
    // Two strips, a no-op between them, and the start of a third.
    std::vector<u8> stream;
    for (u16 n : {3, 4}) {
        stream.push_back((u8)((u32)GX_TRIANGLESTRIP | GX_VTXFMT0));
        PutU16(stream, n);
        for (u16 i = 0; i < n; i++) {
            for (f32 c : {(f32)i, (f32)n, -0.5f * i}) PutF32(stream, c);
            for (u8 b : {(u8)64, (u8)0, (u8)(0xC0 + i), (u8)(10 * i), (u8)n, (u8)i, (u8)255}) stream.push_back(b);
        }
        stream.push_back(0x00);
    }
    const size_t whole = stream.size();
    stream.push_back((u8)((u32)GX_POINTS | GX_VTXFMT0));
    PutU16(stream, 1);
    PutF32(stream, 1.0f);
    struct Decoded {
        std::vector<std::vector<u8>> draws;  // each draw's vertex records, bytewise
        std::vector<GXHostCommandType> log;
    };
    auto decoded = [] {
        Decoded d;
        for (const GXHostDraw& draw : GXHostDraws()) {
            const u8* v = (const u8*)draw.vertices.data();
            d.draws.emplace_back(v, v + draw.vertices.size() * sizeof(GXHostVertex));
        }
        for (const GXHostCommand& c : GXHostLog()) d.log.push_back(c.type);
        return d;
    };
    setup();
    size_t drawsAfter[2] = {0, 0};
    for (size_t i = 0; i < stream.size(); i++) {
        GXWGFifo.U8(stream[i]);
        if (i + 1 == 3 + 3 * 19) drawsAfter[0] = GXHostDraws().size();
        if (i + 2 == 3 + 3 * 19) drawsAfter[1] = GXHostDraws().size();
    }
    EXPECT_EQ(drawsAfter[0], 1u);  // the first strip's last byte decodes it
    EXPECT_EQ(drawsAfter[1], 0u);
    const Decoded byByte = decoded();
    ASSERT_EQ(byByte.draws.size(), 2u);
    for (size_t piece : {(size_t)5, (size_t)17, whole, stream.size()}) {
        SCOPED_TRACE(piece);
        GXHostReset();
        setup();
        for (size_t at = 0; at < stream.size(); at += piece)
            GXWGFifo.Bytes(stream.data() + at, (u32)std::min(piece, stream.size() - at));
        const Decoded d = decoded();
        EXPECT_EQ(d.draws, byByte.draws);
        EXPECT_EQ(d.log, byByte.log);
    }
    // The pending point has 4 of its 19 bytes; made a bare two-component
    // position, one more float completes it.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxDesc(GX_VA_NRM, GX_NONE);
    GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
    GXWGFifo.F32(2.0f);
    ASSERT_EQ(GXHostDraws().size(), 3u);
    EXPECT_EQ(GXHostDraws().back().primitive, (u32)GX_POINTS);
    EXPECT_FLOAT_EQ(GXHostDraws().back().vertices[0].pos[1], 2.0f);
}

// A display list of a triangle (with no-op padding) over position and colour
// arrays: 16-bit and 8-bit big-endian indices, big-endian values.
TEST_F(GXFixture, DisplayListReadsTheArrays) {
    std::vector<u8> positions;
    const f32 p[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 20, 0}, {5, 5, 30}};
    for (auto& v : p)
        for (f32 c : v) PutF32(positions, c);
    const u8 colours[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetArray(GX_VA_POS, positions.data(), 12);
    GXHostSetArraySize(GX_VA_POS, (u32)positions.size());
    GXSetArray(GX_VA_CLR0, colours, 4);
    GXHostSetArraySize(GX_VA_CLR0, sizeof colours);
    std::vector<u8> list = {(u8)((u32)GX_TRIANGLES | GX_VTXFMT1)};
    PutU16(list, 3);
    for (u16 i : {3, 1, 2}) {
        PutU16(list, i);
        list.push_back((u8)i);
    }
    list.resize(32, 0x00);
    GXCallDisplayList(list.data(), (u32)list.size());
    ASSERT_EQ(GXHostDraws().size(), 1u);
    const GXHostDraw& d = GXHostDraws().back();
    EXPECT_TRUE(d.fromDisplayList);
    ASSERT_EQ(d.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(d.vertices[0].pos[2], 30.0f);
    EXPECT_FLOAT_EQ(d.vertices[1].pos[0], 10.0f);
    EXPECT_FLOAT_EQ(d.vertices[2].pos[1], 20.0f);
    EXPECT_EQ(d.vertices[0].clr[0].r, 13);
    EXPECT_EQ(d.vertices[2].clr[0].a, 12);
    // A list whose draw runs past its end is reported and decodes nothing.
    GXCallDisplayList(list.data(), 6);
    EXPECT_EQ(GXHostDraws().size(), 1u);
    ASSERT_NE(GXHostFindLast(GXCMD_BadStream), nullptr);
    EXPECT_EQ(GXHostFindLast(GXCMD_BadStream)->b, 1u);
}

// Indices are bounded by the arrays they name: a draw with an index whose
// value does not lie whole inside its array (or into an array whose size was
// not given) is dropped and recorded, and nothing is read: the sanitizer
// build catches a read past each array, which is a heap block of exactly the
// size given.
TEST_F(GXFixture, IndexPastItsArrayDropsTheDrawUnread) {
    struct Case {
        const char* what;
        u32 bytes;     // the array's heap block and the size given (0: none given)
        u32 type;      // component type of the positions (three components)
        u16 index;     // the third vertex's index
        bool viaList;  // a display list, else GXBegin
        bool drawn;
    };
    const Case cases[] = {
        {"last whole value", 24, GX_F32, 1, true, true},
        {"one past the end", 24, GX_F32, 2, true, false},
        {"far past the end", 24, GX_F32, 0xFFFF, true, false},
        {"a value cut by the end", 20, GX_F32, 1, true, false},
        {"size not given", 0, GX_F32, 0, true, false},
        {"immediate vertices", 24, GX_F32, 2, false, false},
        {"not a component type, read as bytes", 6, 7, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GXHostReset();
        std::vector<u8> positions(c.bytes ? c.bytes : 24, 0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
        GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, c.type, 0);
        GXSetArray(GX_VA_POS, positions.data(), c.type == GX_F32 ? 12 : 3);
        if (c.bytes) GXHostSetArraySize(GX_VA_POS, c.bytes);
        const u16 indices[3] = {0, 0, c.index};
        if (c.viaList) {
            std::vector<u8> list = {(u8)((u32)GX_TRIANGLES | GX_VTXFMT1)};
            PutU16(list, 3);
            for (u16 i : indices) PutU16(list, i);
            GXCallDisplayList(list.data(), (u32)list.size());
        } else {
            GXBegin(GX_TRIANGLES, GX_VTXFMT1, 3);
            for (u16 i : indices) GXPosition1x16(i);
            GXEnd();
        }
        EXPECT_EQ(GXHostDraws().size(), c.drawn ? 1u : 0u);
        const GXHostCommand* bad = GXHostFindLast(GXCMD_BadIndex);
        ASSERT_EQ(bad != nullptr, !c.drawn);
        if (bad) {
            EXPECT_EQ(bad->a, (u32)GX_VA_POS);
            EXPECT_EQ(bad->b, (u32)c.index);
            EXPECT_EQ(bad->c, c.viaList ? 1u : 0u);
        }
        // The stream goes on after a dropped draw.
        EXPECT_EQ(GXHostCount(GXCMD_BadStream), 0u);
    }
}

// Strips the processor makes (positions and normals as values, colour and
// texture indices) are decoded straight from their values or from the bytes
// the write-gather port carries: the same draws, records and pixels, and
// where the descriptor does not lay a vertex out as such a strip (or a
// command is still incomplete), the bytes are what is decoded.
TEST_F(GXFixture, ProcessorStripsDrawAsTheirBytesDo) {
    struct Case {
        const char* what;
        u32 normals;     // normal bytes given with each vertex
        u32 nrmDesc;     // GX_VA_NRM, GX_VA_NBT or GX_VA_NULL (none in the descriptor)
        u32 nrmCount, nrmType;
        u32 texDesc;     // GX_INDEX16, or GX_DIRECT (one 16-bit coordinate)
        u16 lastColour;  // the last vertex's colour index (4 lies past the array)
        bool pending;    // a draw's first byte already written through the port
        int draws;       // the draws made (-1: whatever the bytes decode to)
        bool s16 = false;  // indexed coordinates as two S16 with 12 fraction bits (the models'), else two F32
        u16 lastTex = 0;   // the last vertex's coordinate index (3 lies past the array)
    };
    const Case cases[] = {
        {"normals", 3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, GX_INDEX16, 3, false, 2},
        {"normal, binormal and tangent", 9, GX_VA_NBT, GX_NRM_NBT, GX_S8, GX_INDEX16, 2, false, 2},
        {"three normal indices' format, direct", 9, GX_VA_NBT, GX_NRM_NBT3, GX_S8, GX_INDEX16, 1, false, 2},
        {"no normals", 0, GX_VA_NULL, 0, 0, GX_INDEX16, 3, false, 2},
        {"colour index past its array", 3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, GX_INDEX16, 4, false, 1},
        {"a direct texture coordinate: bytes", 3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, GX_DIRECT, 3, false, 2},
        {"after an incomplete command: bytes", 3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, GX_INDEX16, 3, true, 0},
        {"the models' coordinates, two S16", 3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, GX_INDEX16, 3, false, 2, true, 2},
        {"an S16 coordinate index past its array", 3, GX_VA_NRM, GX_NRM_XYZ, GX_S8, GX_INDEX16, 3, false, 1, true, 3},
    };
    static const u8 colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {9, 99, 199, 255}};
    std::vector<u8> texCoords;
    for (f32 c : {0.0f, 0.25f, 0.5f, 1.0f, 0.75f, 0.125f}) PutF32(texCoords, c);
    // The same coordinates and a negative one, in 4096ths, big-endian.
    std::vector<u8> texCoords16;
    for (s16 c : {0, 1024, 2048, 4096, 3072, -512}) {
        texCoords16.push_back((u8)((u16)c >> 8));
        texCoords16.push_back((u8)c);
    }
    GXHostStripVertex strip[4] = {};
    const f32 at[4][3] = {{8, 8, -0.5f}, {56, 12, -0.25f}, {10, 60, -0.75f}, {50.5f, 55.25f, -0.5f}};
    const s8 normals[9] = {64, 0, 0, -20, 90, 7, 0, -64, 127};
    for (int i = 0; i < 4; i++) {
        memcpy(strip[i].pos, at[i], sizeof at[i]);
        for (int k = 0; k < 9; k++) strip[i].nrm[k] = (s8)(normals[k] - 9 * i);
        strip[i].clr = (u16)i;
        strip[i].tex = (u16)(i % 3);
    }
    struct Result {
        std::vector<std::vector<u8>> draws;  // each draw's vertex records, bytewise
        std::vector<GXHostCommandType> log;
        std::vector<u32> bad;
        std::vector<u8> pixels;
    };
    auto play = [&](const Case& c, bool direct) {
        GXHostReset();
        GXHostSetDirectStrips(direct);
        GXTest_SquareView(64);
        // Lit by one light, so that the normals show in the pixels.
        GXLightObj light;
        GXInitLightPos(&light, 0, 0, 100);
        GXInitLightColor(&light, {255, 255, 255, 255});
        GXInitLightAttn(&light, 1, 0, 0, 1, 0, 0);
        GXLoadLightObjImm(&light, GX_LIGHT0);
        GXSetNumChans(1);
        GXSetChanAmbColor(GX_COLOR0A0, {40, 40, 40, 255});
        GXSetChanCtrl(GX_COLOR0A0, 1, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        if (c.nrmDesc != GX_VA_NULL) GXSetVtxDesc(c.nrmDesc, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
        GXSetVtxDesc(GX_VA_TEX0, c.texDesc);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        if (c.nrmDesc != GX_VA_NULL) GXSetVtxAttrFmt(GX_VTXFMT3, c.nrmDesc, c.nrmCount, c.nrmType, 0);
        GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        if (c.texDesc == GX_DIRECT) GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_S, GX_U16, 8);
        else if (c.s16) GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
        else GXSetVtxAttrFmt(GX_VTXFMT3, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetArray(GX_VA_CLR0, colours, 4);
        GXHostSetArraySize(GX_VA_CLR0, sizeof colours);
        const std::vector<u8>& tex = c.s16 ? texCoords16 : texCoords;
        GXSetArray(GX_VA_TEX0, tex.data(), c.s16 ? 4 : 8);
        GXHostSetArraySize(GX_VA_TEX0, (u32)tex.size());
        GXHostStripVertex v[4];
        memcpy(v, strip, sizeof v);
        v[3].clr = c.lastColour;
        if (c.s16) v[3].tex = c.lastTex;
        if (c.pending) GXWGFifo.U8((u8)((u32)GX_POINTS | GX_VTXFMT3));
        for (u16 n : {3, 4}) GXHostDrawStrip((u8)((u32)GX_TRIANGLESTRIP | GX_VTXFMT3), v, n, c.normals);
        GXEnd();
        Result r;
        for (const GXHostDraw& draw : GXHostDraws()) {
            const u8* b = (const u8*)draw.vertices.data();
            r.draws.emplace_back(b, b + draw.vertices.size() * sizeof(GXHostVertex));
            r.bad.push_back(draw.primitive | draw.vtxFmt << 8 | (draw.fromDisplayList ? 1u << 16 : 0));
        }
        for (const GXHostCommand& cmd : GXHostLog()) {
            r.log.push_back(cmd.type);
            if (cmd.type == GXCMD_BadIndex || cmd.type == GXCMD_BadStream || cmd.type == GXCMD_Draw)
                for (u32 x : {cmd.a, cmd.b, cmd.c}) r.bad.push_back(x);
        }
        r.pixels = GXHostReadEfbRect(0, 0, 64, 64);
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result direct = play(c, true), bytes = play(c, false);
        EXPECT_EQ(direct.draws, bytes.draws);
        EXPECT_EQ(direct.log, bytes.log);
        EXPECT_EQ(direct.bad, bytes.bad);
        EXPECT_TRUE(direct.pixels == bytes.pixels);
        if (c.draws >= 0) {
            EXPECT_EQ(direct.draws.size(), (size_t)c.draws);
        }
    }
    // A lit strip with its normals reaches the frame buffer.
    const Result lit = play(cases[0], true);
    EXPECT_NE(std::count(lit.pixels.begin(), lit.pixels.end(), 0), (std::ptrdiff_t)lit.pixels.size());
}

TEST_F(GXFixture, NormalBinormalTangentAndMatrixIndex) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NBT, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_POS, GX_POS_XY, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NBT, GX_NRM_NBT, GX_S8, 0);
    GXBegin(GX_POINTS, GX_VTXFMT2, 1);
    GXMatrixIndex1x8(6);
    GXPosition2f32(1, 2);
    GXNormal3s8(64, 0, 0);
    GXNormal3s8(0, -64, 0);
    GXNormal3s8(0, 0, 32);
    ASSERT_EQ(GXHostDraws().size(), 1u);
    const GXHostVertex& v = GXHostDraws().back().vertices[0];
    EXPECT_EQ(v.pnMtxIdx, 6);
    EXPECT_FLOAT_EQ(v.nrm[0], 1.0f);
    EXPECT_FLOAT_EQ(v.binormal[1], -1.0f);
    EXPECT_FLOAT_EQ(v.tangent[2], 0.5f);
}

TEST_F(GXFixture, StateTracksChannelsTevAndTextures) {
    GXSetChanCtrl(GX_COLOR0A0, 1, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT2, GX_DF_CLAMP, GX_AF_SPOT);
    const GXHostState* s = GXHostGetState();
    EXPECT_EQ(s->chan[GX_COLOR0].lightMask, (u32)(GX_LIGHT0 | GX_LIGHT2));
    EXPECT_EQ(s->chan[GX_ALPHA0].attnFn, (u32)GX_AF_SPOT);
    GXSetChanMatColor(GX_ALPHA0, GXColor{1, 2, 3, 4});
    EXPECT_EQ(s->chanMat[0].r, 255);  // the alpha channel alone
    EXPECT_EQ(s->chanMat[0].a, 4);
    GXSetTevOp(GX_TEVSTAGE1, GX_PASSCLR);
    EXPECT_EQ(s->tev[1].colorIn[3], (u32)GX_CC_CPREV);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    EXPECT_EQ(s->tev[0].colorIn[3], (u32)GX_CC_RASC);
    u8 image[32];
    GXTexObj obj;
    GXInitTexObj(&obj, image, 8, 4, GX_TF_I8, GX_CLAMP, GX_REPEAT, 0);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, -1.5f, 0, 0, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP2);
    EXPECT_EQ(s->texMap[2].image, image);
    EXPECT_EQ(s->texMap[2].wrapT, GX_REPEAT);
    EXPECT_FLOAT_EQ(s->texMap[2].lodBias, -1.5f);
    GXLightObj light = {};
    GXInitLightDir(&light, 0, 0, 1);
    GXInitLightColor(&light, GXColor{9, 8, 7, 6});
    GXLoadLightObjImm(&light, GX_LIGHT3);
    EXPECT_EQ(s->lightLoaded, GX_LIGHT3);
    EXPECT_EQ(s->lights[3].color.r, 9);
    EXPECT_FLOAT_EQ(s->lights[3].dir[2], -1.0f);
}

TEST_F(GXFixture, DrawSyncCallbackRunsForEachToken) {
    static std::vector<u16> seen;
    seen.clear();
    GXSetDrawSyncCallback([](u16 token) { seen.push_back(token); });
    GXSetDrawSync(0x202);
    GXSetDrawSync(7);
    EXPECT_EQ(seen, (std::vector<u16>{0x202, 7}));
    EXPECT_EQ(GXReadDrawSync(), 7);
}

// The console's projections look down -z: view depth -near maps to clip
// depth -w (z/w = -1 ... 0 after the divide) and -far to 0.
TEST(MTX, PerspectiveAndOrthoLookDownNegativeZ) {
    Mtx44 p;
    C_MTXPerspective(p, 90.0f, 2.0f, 10.0f, 100.0f);
    auto clip = [&](const Mtx44 m, f32 x, f32 y, f32 z, f32* out) {
        for (int r = 0; r < 4; r++) out[r] = m[r][0] * x + m[r][1] * y + m[r][2] * z + m[r][3];
    };
    f32 c[4];
    clip(p, 0, 0, -10, c);
    EXPECT_NEAR(c[2] / c[3], -1.0f, 1e-5f);
    clip(p, 0, 0, -100, c);
    EXPECT_NEAR(c[2] / c[3], 0.0f, 1e-5f);
    clip(p, 20, 10, -10, c);  // the corner of the near plane
    EXPECT_NEAR(c[0] / c[3], 1.0f, 1e-5f);
    EXPECT_NEAR(c[1] / c[3], 1.0f, 1e-5f);
    Mtx44 o;
    C_MTXOrtho(o, 0, 512, 0, 640, 0, 1);
    clip(o, 640, 512, -1, c);
    EXPECT_NEAR(c[0], 1.0f, 1e-6f);
    EXPECT_NEAR(c[1], -1.0f, 1e-6f);
    EXPECT_NEAR(c[2], 0.0f, 1e-6f);
}

TEST(GXCopies, ScaleFactorAndTextureSizes) {
    // 480 lines stretched to a 574-line PAL picture.
    EXPECT_EQ(GXGetNumXfbLines(480, GXGetYScaleFactor(480, 574)), 574);
    EXPECT_EQ(GXGetNumXfbLines(480, GXGetYScaleFactor(480, 480)), 480);
    EXPECT_EQ(GXGetTexBufferSize(64, 32, GX_TF_RGBA8, 0, 0), 64u * 32u * 4u);
    // Levels 64x32, 32x16 and 16x8; sides round up to whole tiles.
    EXPECT_EQ(GXGetTexBufferSize(64, 32, GX_TF_RGBA8, 1, 2), (64u * 32 + 32 * 16 + 16 * 8) * 4);
    EXPECT_EQ(GXGetTexBufferSize(10, 3, GX_TF_I8, 0, 0), 2u * 1 * 32);
    EXPECT_EQ(GXGetTexBufferSize(4, 4, GX_TF_CMPR, 0, 0), 32u);
}

}  // namespace
