// Mesh-chunk drawing: display lists for rigid chunks, processor skinning and
// blend shapes written to the graphics FIFO, and the shock-wave lift.
#include <cmath>
#include <cstring>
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

// The skin matrices of a chunk's 20-byte position records: a bone's own
// matrix where it takes the whole weight, otherwise the weighted sum of the
// record's bones, worked out once for a run of records with the same bones
// and weights (neighbouring vertices of a strip mostly share them).
class SkinMatrices {
public:
    explicit SkinMatrices(const Matrix* bones) : bones(bones) {}
    SkinMatrices(const SkinMatrices&) = delete;
    SkinMatrices& operator=(const SkinMatrices&) = delete;

    const Matrix& Of(const u8* r) {
        if (r[MDG_SK_WEIGHT0] == 255) return Bone(bones, r[MDG_SK_BONE0]);
        u64 key;
        memcpy(&key, r + MDG_SK_BONE0, sizeof key);  // the four bones and their weights
        if (blended && key == last) return blend;
        blended = true;
        last = key;
        SetScaled(blend, Bone(bones, r[MDG_SK_BONE0]), r[MDG_SK_WEIGHT0] / 255.0f);
        AddScaled(blend, Bone(bones, r[MDG_SK_BONE1]), r[MDG_SK_WEIGHT1] / 255.0f);
        if (r[MDG_SK_WEIGHT2]) AddScaled(blend, Bone(bones, r[MDG_SK_BONE2]), r[MDG_SK_WEIGHT2] / 255.0f);
        if (r[MDG_SK_WEIGHT3]) AddScaled(blend, Bone(bones, r[MDG_SK_BONE3]), r[MDG_SK_WEIGHT3] / 255.0f);
        return blend;
    }

private:
    static_assert(MDG_SK_WEIGHT3 - MDG_SK_BONE0 == 7, "bones and weights are not one 8-byte run");
    const Matrix* bones;
    bool blended = false;
    u64 last = 0;
    Matrix blend;
};

// A strip's vertices gathered as values and handed to the graphics stream at
// once (GXHostDrawStrip): the same draw as writing its command, count and
// each vertex through the write-gather port, without the stream having to
// take them apart again.
class Strip {
public:
    // A strip of n vertices with `normals` normal bytes each.
    Strip(u8 command, u16 n, u32 normals) : command(command), n(n), normals(normals) {
        if (room().size() < n) room().resize(n);
    }
    Strip(const Strip&) = delete;
    Strip& operator=(const Strip&) = delete;
    ~Strip() { GXHostDrawStrip(command, room().data(), n, normals); }
    GXHostStripVertex& operator[](u32 i) { return room()[i]; }

private:
    // The strips' room, kept from strip to strip.
    static std::vector<GXHostStripVertex>& room() {
        static std::vector<GXHostStripVertex> vertices;
        return vertices;
    }
    u8 command;
    u16 n;
    u32 normals;
};

void SetPoint(GXHostStripVertex& out, float x, float y, float z, const Matrix& S) {
    out.pos[0] = x * S.row[0].x + y * S.row[1].x + z * S.row[2].x + S.row[3].x;
    out.pos[1] = x * S.row[0].y + y * S.row[1].y + z * S.row[2].y + S.row[3].y;
    out.pos[2] = x * S.row[0].z + y * S.row[1].z + z * S.row[2].z + S.row[3].z;
}

// The nearest whole number (halves to even, as nearbyint rounds them)
// within -128..127; NaN (a damaged animation's matrices) gives 0 rather than
// an undefined cast. Inside the range, adding and taking away 1.5 * 2^23
// leaves a float with no fraction bits: the rounding is the addition's own,
// without a library call for each of a skinned vertex's normal parts.
s8 ClampS8(float v) {
    if (v != v) return 0;
    if (v <= -128.0f) return -128;
    if (v >= 127.0f) return 127;
    const float r = (v + 12582912.0f) - 12582912.0f;
    return (s8)(int)r;
}

void SetRotated(s8* out, const u8* n, const Matrix& S) {
    float x = (s8)n[0], y = (s8)n[1], z = (s8)n[2];
    out[0] = ClampS8(x * S.row[0].x + y * S.row[1].x + z * S.row[2].x);
    out[1] = ClampS8(x * S.row[0].y + y * S.row[1].y + z * S.row[2].y);
    out[2] = ClampS8(x * S.row[0].z + y * S.row[1].z + z * S.row[2].z);
}

// A vertex's colour and texture-coordinate indices, its last four bytes.
void SetIndices(GXHostStripVertex& out, const u8* last4) {
    out.clr = ReadBE16(last4);
    out.tex = ReadBE16(last4 + 2);
}

// The shared skinning loop over 9-byte (with or without normals), 6-byte
// (normals stripped: never with normals) or 15-byte vertices.
void SkinLoop(const u8* chunk, const u8* positions, unsigned long stripCount, const Matrix* bones, int normals) {
    const u8* p = chunk + MDG_CHUNK_HEADER_SIZE;
    const u8 first = Mdg_FirstCommand(chunk);
    const bool nbt = first == MDG_CMD_STRIP15;
    const int vs = Mdg_VertexSize(first, ReadBE16(chunk + MDG_C_FLAGS));
    const u32 normalBytes = !normals ? 0 : nbt ? 9 : 3;
    GXFlush();
    SkinMatrices skin(bones);
    for (unsigned long k = 0; k < stripCount; k++) {
        u16 n = ReadBE16(p + 1);
        Strip out(nbt ? MDG_CMD_STRIP15 : MDG_CMD_STRIP9, n, normalBytes);
        p += 3;
        for (u32 i = 0; i < n; i++, p += vs) {
            GXHostStripVertex& v = out[i];
            const u8* r = positions + ReadBE16(p) * MDG_SKIN_POSITION;
            const Matrix& S = skin.Of(r);
            SetPoint(v, ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8), S);
            if (normals) {
                SetRotated(v.nrm, p + 2, S);
                if (nbt) {
                    SetRotated(v.nrm + 3, p + 5, S);
                    SetRotated(v.nrm + 6, p + 8, S);
                }
            }
            SetIndices(v, p + vs - 4);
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
        Strip out(MDG_CMD_STRIP9, n, 3);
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
            SetPoint(out[i], x, y, z, S);
            SetRotated(out[i].nrm, p + 2, S);
            SetIndices(out[i], p + 5);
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
        Strip out(nbt ? (MDG_CMD_STRIP9 | 0x02) : MDG_CMD_STRIP9, n, (u32)(vs - 6));
        p += 3;
        for (u32 i = 0; i < n; i++, p += vs) {
            const u8* r = b.positions + ReadBE16(p) * positionStride;
            QVVector3 P(ReadBEF32(r), ReadBEF32(r + 4), ReadBEF32(r + 8));
            float d2 = (P - gShockWaveData.centre).MagSquared();
            float d = d2 <= 0.000001f ? d2 : std::sqrt(d2);
            float h = QVShockWave_RingHeight(d, TaylorSin);
            GXHostStripVertex& v = out[i];
            v.pos[0] = P.x;
            v.pos[1] = P.y + h;
            v.pos[2] = P.z;
            for (int c = 2; c < vs - 4; c++) v.nrm[c - 2] = (s8)p[c];
            SetIndices(v, p + vs - 4);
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
