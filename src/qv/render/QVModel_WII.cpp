// Model drawing: material passes over the sub-objects' mesh chunks, model
// particles, blob drawing and the mesh-chunk explorer.
#include <cstring>
#include <initializer_list>

#include "platform/GX.h"
#include "qv/render/Animation.h"
#include "qv/render/MdlFormat.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVMeshChunk.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVShockWave.h"
#include "qv/render/QVView.h"

// Draws models by walking materials, their passes and then sub-objects, choosing for each mesh
// chunk a transform mode and a local-to-world matrix before the chunk renderer runs. The globals
// below carry the position format and blend-shape weights to that renderer, so they must be set
// before the chunk is drawn. Cloth, grass and model particles follow the chunks, and blobs reuse
// the same renderer for many placed copies of sub-objects. The explorer reads the same chunks on
// the processor: begin, choose a chunk, calculate vertices by index, then step to the next strip.
bool QVMaterialGC_bForceSkinnedVertexFormat = false;
int gpQVcurrentMaterialEffectorMask = 0;
float* QVModel_pBlendShapeWeights = nullptr;
int QVModel_BlendShapeTargets = 0;

namespace {

const QVVector4 kOpaqueWhite(1.0f, 1.0f, 1.0f, 1.0f);
MeshChunkExplorer sExplorer;


// The sub-objects a draw visits: the list's (low 15 bits, valid ones) or all.
int Visit(const QVModelTemplate* t, const unsigned short* list, int k) {
    // Entry 0 of a list is its count, so the indices start at 1. An entry of 0x8003 gives
    // sub-object 3; callers still check the result against the template's count.
    return list ? (list[1 + k] & 0x7FFF) : k;
}
int VisitCount(const QVModelTemplate* t, const unsigned short* list) { return list ? list[0] : t->nmbrOfSubObjects; }

float RowLength(const QVVector3& r) { return std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z); }

}  // namespace

void QVModel_Draw(const QVModel* model, const unsigned short* list) {
    if (!model) return;
    const QVModelTemplate* t = model->pTemplate;
    gpQVcurrentMaterialEffectorMask = 3;
    // Mode 0 matches none of the modes chosen below, so the first sub-object that picks one always
    // sends it.
    GeometryTransformationInfo info = {{0, 0}};
    const Matrix* lastL2W = nullptr;
    bool l2wSent = false;

    const bool block = QVModel_HasBlock(model);
    const Matrix* W = QVModel_GetWorldMatrix(model);
    const QVVector4 C = *QVModel_GetColor(model);
    Animation* A = QVModel_GetAnimation(model);
    // Type 2 models bring their own materials, flags, blend-shape map and local matrices. For
    // other types the last three stay null, which switches off the tests on them below.
    QVMaterial** mats = model->Type() == 2 ? QVModel_Inst(model)->ppMaterials : t->ppMaterials;
    const u8* F = model->Type() == 2 ? QVModel_Inst(model)->pSubObjectFlags : nullptr;
    const u8* B = model->Type() == 2 ? QVModel_Inst(model)->pBlendShapeMap : nullptr;
    Matrix* const* L = model->Type() == 2 ? QVModel_Inst(model)->ppLocalMatrices : nullptr;

    Matrix parentScratch;
    const Matrix* P = block ? QVModel_CalculateParentMatrix(model, &parentScratch) : W;
    const Matrix* N = nullptr;
    int nodes = 0;
    if (A) {
        // Asks for the whole set of nodes, with P already applied. The same array serves rigid
        // sub-objects by index and the skinning loops.
        N = A->CalculateMatrices(nullptr, -1, nullptr, P);
        nodes = A->GetNmbrOfNodes();
        QVMaterial_SetAnimationMatrices(N, nodes);
    }
    const int visits = VisitCount(t, list);
    // Sub-object volumes can stand as they are only when nothing moves the model. The comparison
    // is by bytes, so a matrix holding -0.0 in place of 0.0 takes the whole-model path.
    const bool perSubObject = !A && memcmp(P, &Matrix::identity, sizeof(Matrix)) == 0;
    if (perSubObject) {
        for (int k = 0; k < visits; k++) {
            int s = Visit(t, list, k);
            // Stored under the sub-object's own index, which QVMaterial_UseLocality selects again
            // during the draw.
            if (s < t->nmbrOfSubObjects) QVMaterial_SetLocalities(nullptr, &t->pSubObjects[s].volume, 1, s);
        }
    } else {
        QVMaterial_SetLocalities(P, &t->volume, 1, 0);
        QVMaterial_UseLocality(0);
    }

    Matrix localTemp;
    const Matrix* lastLocal = nullptr;
    QVMaterial* over = QVMaterial_GetOverrideMaterial();
    for (int m = 0; m < t->nmbrOfMaterials; m++) {
        QVMaterial* mat = mats[m];
        // The override replaces only materials of its own type, and such a material is drawn even
        // if the unused mask names it. The mask covers the first 16 materials: m = 3 tests 0x8,
        // and m = 16 is never masked out.
        if (over && QVMaterial_GetTypeID(over) == QVMaterial_GetTypeID(mat)) mat = over;
        else if (m < 16 && (model->unusedMaterialsMask & (1u << m))) continue;
        if (QVMaterial_GetParameter(mat, QVMP_Invisible)) continue;
        QVMaterial_SetMaterial(mat);
        QVMaterial_SetGeometryColor(C);
        MatInfo* mi = mat ? QVMaterial_GetMatInfo(mat) : nullptr;
        while (QVMaterial_Begin()) {
            for (int k = 0; k < visits; k++) {
                const int s = Visit(t, list, k);
                if (s >= t->nmbrOfSubObjects) continue;
                const u8* chunk = t->MeshChunk(m, s);
                // Any of bits 0 to 3 or bit 6 hides the sub-object: flags of 0x40 skip it, 0x10
                // does not.
                if (!chunk || (F && (F[s] & 0x4F))) continue;
                const SubObject& so = t->pSubObjects[s];
                const int ty = so.type;
                int mode = (int)info.words[0];
                if (ty == 4 || ty == 5) {
                    // 0xFF in the map means no blend shape; other values index the animation's
                    // states. The weights go into globals because the mode 3 loop reads them from
                    // there.
                    if (B && B[s] != 0xFF && A && A->pBlendShapeStates) {
                        mode = 3;
                        BlendShapeState& st = A->pBlendShapeStates[B[s]];
                        QVModel_pBlendShapeWeights = st.weights;
                        QVModel_BlendShapeTargets = st.nmbrOfTargets;
                    }
                } else {
                    // Mode 2 skins on the processor and needs both an animation and a non-zero
                    // type; the rest go out as display lists in mode 1.
                    mode = (A && ty) ? 2 : 1;
                }
                if (mode != (int)info.words[0]) {
                    info.words[0] = (u32)mode;
                    QVMaterial_SetGeometryTransformInfo(&info);
                }
                // A sub-object of non-zero type drawn as a display list still has the larger
                // skinned position records. Without this flag the renderer would set the rigid
                // stride and its indices would land inside the wrong records.
                QVMaterialGC_bForceSkinnedVertexFormat = mode == 1 && ty != 0;
                bool shock = false;
                if (perSubObject) {
                    QVMaterial_UseLocality(s);
                    // The centre is v1 plus half of v2: (2,0,0) and (4,2,2) give (4,1,1). The
                    // shock wave is tried only in this branch because Model_DrawShockwave measures
                    // distances from the chunk's untransformed positions.
                    QVVector3 centre = so.volume.v1 + so.volume.v2 * 0.5f;
                    shock = gShockWaveData.bEnabled && mi && mi->materialType == 3 && mode == 1 &&
                            QVShockWave_IsWithin(centre, so.volume.v1.w);
                }
                const Matrix* l2w;
                // Skinned vertices leave the processor already moved by node matrices that include
                // P, so applying a local-to-world matrix again would move them twice.
                if (ty == 5 || (A && ty)) l2w = nullptr;
                else if (N && so.matrixIndex >= 0 && so.matrixIndex < nodes) l2w = &N[so.matrixIndex];
                else if (L && L[s]) {
                    // localTemp keeps its address when its contents change, so the pointer
                    // comparison below would miss the new matrix; clearing l2wSent forces it out.
                    // Consecutive sub-objects with the same local matrix reuse the product.
                    if (L[s] != lastLocal) {
                        localTemp.Multiply(L[s], P);
                        lastLocal = L[s];
                        l2wSent = false;
                    }
                    l2w = &localTemp;
                } else l2w = P;
                if (!l2wSent || l2w != lastL2W) {
                    QVMaterial_SetLocalToWorld(l2w, 1.0f);
                    lastL2W = l2w;
                    l2wSent = true;
                }
                while (QVMaterial_BeginInternal()) {
                    if (shock) {
                        const u8 cmd = Mdg_FirstCommand(chunk);
                        if (cmd == MDG_CMD_STRIP9 || cmd == MDG_CMD_STRIP15) Model_DrawShockwave(chunk, 12, info);
                    } else {
                        QVMaterial_RenderMeshChunk(chunk);
                    }
                }
            }
        }
    }
    // QVModel_BlobDraw reaches the same renderer in mode 1 and would otherwise inherit the skinned
    // stride.
    QVMaterialGC_bForceSkinnedVertexFormat = false;
    if (model->Type() >= 2)
        if (ModelCloth* cloth = QVModel_GetCloth(model)) cloth->Draw();
    QVMaterial_SetGeometryColor(kOpaqueWhite);
    gpQVcurrentMaterialEffectorMask = 0;
    if (t->bHasGrassEffect) QVGrass_QueueDraw(model, list);
    if (t->modelParticleCount) QVModel_DrawModelParticles(model, N);
}

void QVModel_DrawModelParticles(const QVModel* model, const Matrix* N) {
    const QVModelTemplate* t = model->pTemplate;
    Matrix scratch;
    const Matrix* P = QVModel_HasBlock(model) ? QVModel_CalculateParentMatrix(model, &scratch) : &Matrix::identity;
    const Matrix K = *QVView_GetCameraMatrix();
    // Takes direction from the camera and scale from the model, so the quads face the viewer
    // whatever the model's rotation. With unit camera axes, a parent scale of 2 and a size of 3, a
    // below has length 3 and the quad is 6 wide.
    const QVVector3 R = K.row[0] * RowLength(P->row[0]);
    const QVVector3 U = K.row[1] * RowLength(P->row[1]);
    QVMaterial** mats = model->Type() == 2 ? QVModel_Inst(model)->ppMaterials : t->ppMaterials;
    const int nodes = N ? QVModel_GetAnimation(model)->GetNmbrOfNodes() : 0;
    int current = -1;
    bool open = false, skip = false;
    for (int k = 0; k < t->modelParticleCount; k++) {
        const RefPoint& r = *t->ppModelParticles[k];
        // Neighbouring particles with the same material share one primitive; a change closes the
        // open one first. The skip flag holds for the whole run, so an invisible material opens
        // nothing.
        if (r.materialIndex != current) {
            if (open) QVEndPrimitive();
            open = false;
            current = r.materialIndex;
            QVMaterial* mat = mats[current];
            skip = QVMaterial_GetParameter(mat, QVMP_Invisible) != 0;
            if (!skip) {
                QVMaterial_SetMaterial(mat);
                QVPrimitive(12, 0);
                open = true;
            }
        }
        if (skip) continue;
        // Falls back to the parent matrix for an unattached particle, a model without node
        // matrices or an index past the last node.
        const Matrix& M = (r.matrixIndex1 == -1 || !N || r.matrixIndex1 >= nodes) ? *P : N[r.matrixIndex1];
        QVVector3 X = M.row[0] * r.position.x + M.row[1] * r.position.y + M.row[2] * r.position.z + M.row[3];
        QVVector3 a = R * (r.size * 0.5f), b = U * (r.size * 0.5f);
        QVBegin(4);
        QVSetColorV(*QVModel_GetColor(model));
        // In step with the table below, u grows along b and v grows against a.
        QVVector3 corners[4] = {X + a - b, X + a + b, X - a - b, X - a + b};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int v = 0; v < 4; v++) {
            QVSetTexCoord1F(uv[v][0], uv[v][1]);
            QVSetPositionF(corners[v].x, corners[v].y, corners[v].z);
        }
        QVEnd();
    }
    if (open) QVEndPrimitive();
}

void QVModel_BlobPreprocess(QVModel*) {}
// Must come before QVModel_BlobDraw, which works with the current material and does not fetch one
// itself.
void QVModel_BlobBegin(const QVModel* model) { QVMaterial_SetMaterial(QVModel_GetMaterial(model, 0, false)); }

void QVModel_BlobDraw(const QVModel* model, int count, const QVModel_Blob* blobs) {
    const QVModelTemplate* t = model->pTemplate;
    // Stays set for the whole draw and is cleared at the end, so an early return added in between
    // would leave it on for later drawing.
    g_isGrass = true;
    GeometryTransformationInfo info = {{1, 0}};
    QVMaterial_SetGeometryTransformInfo(&info);
    QVMaterial* mat = QVMaterialInternal_GetCurrent();
    const QVVector4 matColour = mat ? QVMaterial_GetColor(mat) : kOpaqueWhite;
    while (QVMaterial_Begin()) {
        while (QVMaterial_BeginInternal()) {
            // When the TEV does the lighting, the blob's colour travels in TEV register 0 and the
            // channel colour is held at white; otherwise the channel carries the blob's colour.
            if (g_lightUsingTEV) GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
            for (int i = 0; i < count; i++) {
                const QVModel_Blob& b = blobs[i];
                QVMaterial_SetLocalToWorld(&b.matrix, 1.0f);
                QVMaterial_SetGeometryColor(b.colour);
                // Red, green and blue are scaled so that 1.0 becomes 128, leaving room for
                // brighter values: 1.5 gives 192. Alpha uses the full range, 1.0 giving 255.
                GXColor c = {QVMaterial_ClampByte(b.colour.x * matColour.x * 128.0f), QVMaterial_ClampByte(b.colour.y * matColour.y * 128.0f),
                             QVMaterial_ClampByte(b.colour.z * matColour.z * 128.0f), QVMaterial_ClampByte(b.colour.w * matColour.w * 255.0f)};
                if (g_lightUsingTEV) GXSetTevColor(GX_TEVREG0, c);
                else GXSetChanMatColor(GX_COLOR0A0, c);
                if (b.subObject >= 0 && b.subObject < t->nmbrOfSubObjects && t->nmbrOfMaterials > 0)
                    if (const u8* chunk = t->MeshChunk(0, b.subObject)) QVMaterial_RenderMeshChunk(chunk);
            }
        }
    }
    g_isGrass = false;
}

void QVModel_InitModulePlatformSpecific() { QVModel_SetVertexFormats(); }

// The vertex formats of model geometry, set at start-up: format 0 for 9-byte
// vertices (position three f32, normal three s8 with 6 fraction bits, colour
// RGBA8, texture coordinate two s16 with 12 fraction bits) and format 2, the
// same with normal, binormal and tangent as nine s8.
void QVModel_SetVertexFormats() {
    for (u32 f : {(u32)GX_VTXFMT0, (u32)GX_VTXFMT2}) {
        GXSetVtxAttrFmt(f, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(f, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(f, GX_VA_TEX0, GX_TEX_ST, GX_S16, 12);
    }
    // Six fraction bits make 64 stand for 1.0. QVModel_ExploreCalculateVertex divides by the same
    // 64, and by 4096 for texture coordinates, so these formats and those divisors must change
    // together.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
    GXSetVtxAttrFmt(GX_VTXFMT2, GX_VA_NBT, GX_NRM_NBT, GX_S8, 6);
}

// ---- the explorer ------------------------------------------------------------------

namespace {

int VertexSize(const MeshChunkExplorer* e) {
    return e->b15 ? MDG_VERTEX15 : (ReadBE16(e->pChunk + MDG_C_FLAGS) & MDG_FLAG_NORMALS_STRIPPED) ? MDG_VERTEX6 : MDG_VERTEX9;
}

// Reads the strip head at p and applies the repeat rule.
void StartStrip(MeshChunkExplorer* e, const u8* head) {
    e->vertexCount = ReadBE16(head + 1);
    e->pCursor = head + 3;
    e->keptFirstVertex = true;
    const int vs = VertexSize(e);
    // A strip whose first two vertices match byte for byte loses the first. That shifts its odd
    // and even triangles by one, which a reader can tell from keptFirstVertex.
    if (e->vertexCount >= 2 && memcmp(e->pCursor, e->pCursor + vs, vs) == 0) {
        e->vertexCount--;
        e->keptFirstVertex = false;
        // Cursor plus remaining vertices must still end at the next strip's head: five 9-byte
        // vertices span 45 bytes, and after the drop 9 + 4 * 9 is again 45.
        e->pCursor += vs;
    }
}

}  // namespace

// Hands out the one static explorer, so a second call resets the state behind a pointer obtained
// earlier.
MeshChunkExplorer* QVModel_ExploreBegin(const QVModel* model) {
    sExplorer = MeshChunkExplorer{};
    sExplorer.pModel = model;
    sExplorer.pTemplateData = model->pTemplate;
    return &sExplorer;
}

void QVModel_ExploreMeshChunk(MeshChunkExplorer* e, int material, int subObject, int flags) {
    const QVModelTemplate* t = e->pTemplateData;
    // Clears the results of the previous chunk first, so a bad index pair or an absent chunk
    // leaves zero counts and a null pChunk, on which the later calls do nothing.
    e->position = QVVector3();
    e->normal = QVVector3();
    e->colour = QVVector4(0, 0, 0, 0);
    e->texCoord[0] = e->texCoord[1] = 0.0f;
    e->stripIndex = e->stripCount = e->vertexCount = 0;
    e->pColours = e->pPositions = e->pTexCoords = nullptr;
    e->pChunk = nullptr;
    const bool valid = material >= 0 && material < t->nmbrOfMaterials && subObject >= 0 && subObject < t->nmbrOfSubObjects;
    const u8* chunk = valid ? t->MeshChunk(material, subObject) : nullptr;
    if (chunk) {
        e->bSkinned = t->pSubObjects[subObject].type != 0;
        e->flags = flags;
        e->stripCount = ReadBE16(chunk + MDG_C_STRIPS);
        e->b15 = Mdg_FirstCommand(chunk) == MDG_CMD_STRIP15;
        const u8* dl = chunk + MDG_CHUNK_HEADER_SIZE;
        // The blocks follow one another without gaps after the header, so each start is the
        // previous start plus the previous size.
        e->pColours = dl + ReadBE32(chunk + MDG_C_DLSIZE);
        e->pPositions = e->pColours + ReadBE32(chunk + MDG_C_COLOURSIZE);
        e->pTexCoords = e->pPositions + ReadBE32(chunk + MDG_C_POSITIONSIZE);
        // Has to be set before StartStrip, which reads the chunk's flags through it to find the
        // vertex size.
        e->pChunk = chunk;
        if (e->stripCount > 0) StartStrip(e, dl);
        else e->pChunk = nullptr;
    }
    // The flags decide only which result pointers are offered; the values are worked out
    // regardless.
    e->pPosition = (flags & MCE_Position) ? &e->position : nullptr;
    e->pNormal = (flags & MCE_Normal) ? &e->normal : nullptr;
    e->pTexCoord = (flags & MCE_TexCoord) ? e->texCoord : nullptr;
    e->pColour = (flags & MCE_Colour) ? &e->colour : nullptr;
}

void QVModel_ExploreCalculateVertex(MeshChunkExplorer* e, int i) {
    // An index outside the current strip leaves the previous vertex's values in place. Indices
    // count from the cursor, after any dropped repeat.
    if (!e->pChunk || i < 0 || i >= e->vertexCount) return;
    const int vs = VertexSize(e);
    const u8* v = e->pCursor + i * vs;
    // The stride follows the sub-object's type, and the position is the stored one: no bone or
    // world matrix is applied.
    const u8* p = e->pPositions + ReadBE16(v) * (e->bSkinned ? MDG_SKIN_POSITION : MDG_RIGID_POSITION);
    e->position = QVVector3(ReadBEF32(p), ReadBEF32(p + 4), ReadBEF32(p + 8));
    // A 6-byte vertex has no normal, so the zero set when the chunk was chosen remains. In a
    // 15-byte vertex only the first of the three vectors is read.
    if (vs != MDG_VERTEX6) e->normal = QVVector3((s8)v[2] / 64.0f, (s8)v[3] / 64.0f, (s8)v[4] / 64.0f);
    // The colour and texture indices are the last four bytes at any vertex size, hence counting
    // back from vs: offsets 5 and 7 in a 9-byte vertex.
    const u8* c = e->pColours + ReadBE16(v + vs - 4) * MDG_COLOUR_SIZE;
    e->colour = QVVector4(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
    const u8* tc = e->pTexCoords + ReadBE16(v + vs - 2) * MDG_TEXCOORD_SIZE;
    // Twelve fraction bits: a stored 2048 reads as 0.5.
    e->texCoord[0] = (s16)ReadBE16(tc) / 4096.0f;
    e->texCoord[1] = (s16)ReadBE16(tc + 2) / 4096.0f;
}

bool QVModel_ExploreNextStrip(MeshChunkExplorer* e) {
    if (!e->pChunk) return false;
    // With three strips the first two calls succeed and the third returns false. Clearing pChunk
    // then makes further calls return false as well.
    if (++e->stripIndex >= e->stripCount) {
        e->pChunk = nullptr;
        return false;
    }
    StartStrip(e, e->pCursor + e->vertexCount * VertexSize(e));
    return true;
}

// The explorer is static and owns no memory here, so there is nothing to release.
void QVModel_ExploreEnd(MeshChunkExplorer*) {}
