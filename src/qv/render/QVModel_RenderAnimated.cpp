// Mesh-chunk drawing: display lists for rigid chunks, processor skinning and
// blend shapes written to the graphics FIFO, and the shock-wave lift.
#include <cmath>
#include <vector>

#include "platform/GXHost.h"
#include "qv/math/Matrix.h"
#include "qv/render/GP.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVMeshChunk.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVShockWave.h"
#include "qv/render/QVView.h"

namespace {

struct ChunkBlocks {
    const u8* dl;
    u32 dlSize;
    const u8* colours;
    const u8* positions;
    const u8* texCoords;
    const u8* offsets;  // blend-shape block, right after the texture coordinates
};

ChunkBlocks Blocks(const u8* c) {
    ChunkBlocks b;
    b.dl = c + MDG_CHUNK_HEADER_SIZE;
    b.dlSize = ReadBE32(c + MDG_C_DLSIZE);
    b.colours = b.dl + b.dlSize;
    b.positions = b.colours + ReadBE32(c + MDG_C_COLOURSIZE);
    b.texCoords = b.positions + ReadBE32(c + MDG_C_POSITIONSIZE);
    b.offsets = b.texCoords + ReadBE32(c + MDG_C_TEXSIZE);
    return b;
}

// The chunk's arrays, each with its size so that the host's display-list
// decoder bounds every index.
void SetArrays(const ChunkBlocks& b, int positionStride) {
    GXSetArray(GX_VA_CLR0, b.colours, MDG_COLOUR_SIZE);
    GXHostSetArraySize(GX_VA_CLR0, (u32)(b.positions - b.colours));
    GXSetArray(GX_VA_POS, b.positions, (u8)positionStride);
    GXHostSetArraySize(GX_VA_POS, (u32)(b.texCoords - b.positions));
    GXSetArray(GX_VA_TEX0, b.texCoords, MDG_TEXCOORD_SIZE);
    GXHostSetArraySize(GX_VA_TEX0, (u32)(b.offsets - b.texCoords));
}

// A bone's matrix; an index the node matrices do not hold reads as the identity.
const Matrix& Bone(const Matrix* bones, int i) {
    return i < QVMaterial_nAnimationMatrices ? bones[i] : Matrix::identity;
}

void AddScaled(Matrix& s, const Matrix& m, float w) {
    float* d = &s.row[0].x;
    const float* a = &m.row[0].x;
    for (int k = 0; k < 16; k++) d[k] += a[k] * w;
}
void SetScaled(Matrix& s, const Matrix& m, float w) {
    float* d = &s.row[0].x;
    const float* a = &m.row[0].x;
    for (int k = 0; k < 16; k++) d[k] = a[k] * w;
}

// The skin matrix of a 20-byte position record.
void SkinMatrix(Matrix& S, const u8* r, const Matrix* bones) {
    u8 w0 = r[MDG_SK_WEIGHT0];
    if (w0 == 255) {
        S = Bone(bones, r[MDG_SK_BONE0]);
        return;
    }
    SetScaled(S, Bone(bones, r[MDG_SK_BONE0]), w0 / 255.0f);
    AddScaled(S, Bone(bones, r[MDG_SK_BONE1]), r[MDG_SK_WEIGHT1] / 255.0f);
    if (r[MDG_SK_WEIGHT2]) AddScaled(S, Bone(bones, r[MDG_SK_BONE2]), r[MDG_SK_WEIGHT2] / 255.0f);
    if (r[MDG_SK_WEIGHT3]) AddScaled(S, Bone(bones, r[MDG_SK_BONE3]), r[MDG_SK_WEIGHT3] / 255.0f);
}

// A strip's command and vertices gathered into one block and written to the
// graphics FIFO at once: the same bytes as writing each through the
// write-gather port, which the host's stream would otherwise take one by one.
class StripBlock {
public:
    // A strip of n vertices: its command and count.
    explicit StripBlock(u8 command, u16 n) {
        room().resize(3 + (size_t)n * kMaxVertexBytes);
        p = room().data();
        U8(command);
        U16(n);
    }
    StripBlock(const StripBlock&) = delete;
    StripBlock& operator=(const StripBlock&) = delete;
    ~StripBlock() { GXWGFifo.Bytes(room().data(), (u32)(p - room().data())); }
    void U8(u8 v) { *p++ = v; }
    void S8(s8 v) { *p++ = (u8)v; }
    void U16(u16 v) {
        WriteBE16(p, v);
        p += 2;
    }
    void F32(f32 v) {
        WriteBEF32(p, v);
        p += 4;
    }

private:
    // The most one vertex takes: a position, normal, binormal and tangent,
    // colour and texture-coordinate indices.
    static constexpr size_t kMaxVertexBytes = 12 + 9 + 4;
    // The blocks' room, kept from strip to strip.
    static std::vector<u8>& room() {
        static std::vector<u8> bytes;
        return bytes;
    }
    u8* p;
};

void WritePoint(StripBlock& out, float x, float y, float z, const Matrix& S) {
    out.F32(x * S.row[0].x + y * S.row[1].x + z * S.row[2].x + S.row[3].x);
    out.F32(x * S.row[0].y + y * S.row[1].y + z * S.row[2].y + S.row[3].y);
    out.F32(x * S.row[0].z + y * S.row[1].z + z * S.row[2].z + S.row[3].z);
}

// NaN (a damaged animation's matrices) gives 0 rather than an undefined cast.
s8 ClampS8(float v) {
    float r = std::nearbyint(v);
    if (r != r) return 0;
    return (s8)(r < -128.0f ? -128 : r > 127.0f ? 127 : (int)r);
}

void WriteRotated(StripBlock& out, const u8* n, const Matrix& S) {
    float x = (s8)n[0], y = (s8)n[1], z = (s8)n[2];
    out.S8(ClampS8(x * S.row[0].x + y * S.row[1].x + z * S.row[2].x));
    out.S8(ClampS8(x * S.row[0].y + y * S.row[1].y + z * S.row[2].y));
    out.S8(ClampS8(x * S.row[0].z + y * S.row[1].z + z * S.row[2].z));
}

// The shared skinning loop over 9-byte (with or without normals), 6-byte
// (normals stripped: never with normals) or 15-byte vertices.
void SkinLoop(const u8* chunk, const u8* positions, unsigned long stripCount, const Matrix* bones, int normals) {
    const u8* p = chunk + MDG_CHUNK_HEADER_SIZE;
    const u8 first = Mdg_FirstCommand(chunk);
    const bool nbt = first == MDG_CMD_STRIP15;
    const int vs = Mdg_VertexSize(first, ReadBE16(chunk + MDG_C_FLAGS));
    GXFlush();
    Matrix S;
    for (unsigned long k = 0; k < stripCount; k++) {
        u16 n = ReadBE16(p + 1);
        StripBlock out(nbt ? MDG_CMD_STRIP15 : MDG_CMD_STRIP9, n);
        p += 3;
        for (u32 i = 0; i < n; i++, p += vs) {
            const u8* r = positions + ReadBE16(p) * MDG_SKIN_POSITION;
            SkinMatrix(S, r, bones);
            WritePoint(out, ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8), S);
            if (normals) {
                WriteRotated(out, p + 2, S);
                if (nbt) {
                    WriteRotated(out, p + 5, S);
                    WriteRotated(out, p + 8, S);
                }
            }
            for (int b = vs - 4; b < vs; b++) out.U8(p[b]);
        }
    }
}

// sin by its Taylor polynomial to the ninth power.
float TaylorSin(float x) {
    float x2 = x * x;
    return x * (1.0f - x2 / 6.0f * (1.0f - x2 / 20.0f * (1.0f - x2 / 42.0f * (1.0f - x2 / 72.0f))));
}

}  // namespace

template <int WithNormals>
void Model_RenderChunk4Bone(const u8* chunk, const u8* positions, unsigned long stripCount, const Matrix* bones) {
    SkinLoop(chunk, positions, stripCount, bones, WithNormals);
}
template void Model_RenderChunk4Bone<0>(const u8*, const u8*, unsigned long, const Matrix*);
template void Model_RenderChunk4Bone<1>(const u8*, const u8*, unsigned long, const Matrix*);

void Model_RenderChunk4BoneNBT(const u8* chunk, const u8* positions, unsigned long stripCount, const Matrix* bones) {
    SkinLoop(chunk, positions, stripCount, bones, 1);
}

void Model_DrawWeighted2BoneBlendShape(const u8* chunk, const u8* positions, unsigned long stripCount,
                                       const Matrix* bones, const u8* offsets) {
    const u8* p = chunk + MDG_CHUNK_HEADER_SIZE;
    int targets = QVModel_BlendShapeTargets;
    if (targets > MDG_BLEND_TARGETS) targets = MDG_BLEND_TARGETS;
    if (!QVModel_pBlendShapeWeights) targets = 0;
    GXFlush();
    Matrix S;
    for (unsigned long k = 0; k < stripCount; k++) {
        u16 n = ReadBE16(p + 1);
        StripBlock out(MDG_CMD_STRIP9, n);
        p += 3;
        for (u32 i = 0; i < n; i++, p += MDG_VERTEX9) {
            u32 idx = ReadBE16(p);
            const u8* r = positions + idx * MDG_SKIN_POSITION;
            float x = ReadBEF32(r), y = ReadBEF32(r + 4), z = ReadBEF32(r + 8);
            const u8* o = offsets + idx * MDG_BLEND_RECORD;
            for (int t = 0; t < targets; t++) {
                float w = QVModel_pBlendShapeWeights[t];
                x += w * ReadBEF32(o + t * 16);
                y += w * ReadBEF32(o + t * 16 + 4);
                z += w * ReadBEF32(o + t * 16 + 8);
            }
            float w = r[MDG_SK_WEIGHT0] / 255.0f;
            SetScaled(S, Bone(bones, r[MDG_SK_BONE0]), w);
            if (1.0f - w != 0.0f) AddScaled(S, Bone(bones, r[MDG_SK_BONE1]), 1.0f - w);
            WritePoint(out, x, y, z, S);
            WriteRotated(out, p + 2, S);
            for (int b = 5; b < 9; b++) out.U8(p[b]);
        }
    }
}

void Model_DrawShockwave(const u8* chunk, int positionStride, const GeometryTransformationInfo& info) {
    ChunkBlocks b = Blocks(chunk);
    const u8 first = Mdg_FirstCommand(chunk);
    const bool nbt = first == MDG_CMD_STRIP15;
    const int stride = info.words[0] == 1 ? MDG_RIGID_POSITION : MDG_SKIN_POSITION;
    const int vs = Mdg_VertexSize(first, ReadBE16(chunk + MDG_C_FLAGS));
    SetArrays(b, stride);
    QV_SetVDMode(nbt ? QV_VD_POS_NBT_ICLR_ITEX : vs == MDG_VERTEX6 ? QV_VD_POS_ICLR_ITEX_B : QV_VD_POS_NRM_ICLR_ITEX_B);
    GXFlush();
    const u8* p = b.dl;
    for (u16 k = 0, strips = ReadBE16(chunk + MDG_C_STRIPS); k < strips; k++) {
        u16 n = ReadBE16(p + 1);
        StripBlock out(nbt ? (MDG_CMD_STRIP9 | 0x02) : MDG_CMD_STRIP9, n);
        p += 3;
        for (u32 i = 0; i < n; i++, p += vs) {
            const u8* r = b.positions + ReadBE16(p) * positionStride;
            QVVector3 P(ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8));
            float d2 = (P - gShockWaveData.centre).MagSquared();
            float d = d2 <= 0.000001f ? d2 : std::sqrt(d2);
            float h = QVShockWave_RingHeight(d, TaylorSin);
            out.F32(P.x);
            out.F32(P.y + h);
            out.F32(P.z);
            for (int c = 2; c < vs - 4; c++) out.U8(p[c]);
            out.U16(ReadBE16(p + vs - 4));
            out.U16(ReadBE16(p + vs - 2));
        }
    }
}

u8 Mdg_FirstCommand(const u8* chunk) {
    return ReadBE16(chunk + MDG_C_STRIPS) ? chunk[MDG_CHUNK_HEADER_SIZE] : 0;
}

void QVMaterial_RenderMeshChunk(const u8* chunk) {
    ChunkBlocks b = Blocks(chunk);
    const int mode = (int)QVMaterial_TransformInfo.words[0];
    const bool nbt = Mdg_FirstCommand(chunk) == MDG_CMD_STRIP15;
    const u16 flags = ReadBE16(chunk + MDG_C_FLAGS);
    const unsigned long strips = ReadBE16(chunk + MDG_C_STRIPS);
    SetArrays(b, mode == 1 && !QVMaterialGC_bForceSkinnedVertexFormat ? MDG_RIGID_POSITION : MDG_SKIN_POSITION);
    switch (mode) {
    case 1:
        QV_SetVDMode(nbt ? QV_VD_IPOS_NBT_ICLR_ITEX
                         : (flags & MDG_FLAG_NORMALS_STRIPPED) ? QV_VD_IPOS_ICLR_ITEX : QV_VD_IPOS_NRM_ICLR_ITEX);
        GXCallDisplayList(b.dl, b.dlSize);
        break;
    case 2:
        if (nbt) {
            QV_SetVDMode(QV_VD_POS_NBT_ICLR_ITEX_B);
            Model_RenderChunk4BoneNBT(chunk, b.positions, strips, QVMaterial_pAnimationMatrices);
        } else {
            QVMaterial* mat = QVMaterialInternal_GetCurrent();
            MatInfo* info = mat ? QVMaterial_GetMatInfo(mat) : nullptr;
            // Without normals (unlit, or stripped from the chunk) the skinned
            // vertices carry none.
            if ((flags & MDG_FLAG_NORMALS_STRIPPED) ||
                (QVLight_LightMask == 0 && info && info->materialType == 3 && !QVMat_QV2_GetOverlay(mat))) {
                QV_SetVDMode(QV_VD_POS_ICLR_ITEX);
                Model_RenderChunk4Bone<0>(chunk, b.positions, strips, QVMaterial_pAnimationMatrices);
            } else {
                QV_SetVDMode(QV_VD_POS_NRM_ICLR_ITEX);
                Model_RenderChunk4Bone<1>(chunk, b.positions, strips, QVMaterial_pAnimationMatrices);
            }
        }
        break;
    case 3:
        if (nbt || (flags & MDG_FLAG_NORMALS_STRIPPED)) break;  // blend shapes come with 9-byte vertices only
        QV_SetVDMode(QV_VD_POS_NRM_ICLR_ITEX);
        Model_DrawWeighted2BoneBlendShape(chunk, b.positions, strips, QVMaterial_pAnimationMatrices, b.offsets);
        break;
    default: break;
    }
}
