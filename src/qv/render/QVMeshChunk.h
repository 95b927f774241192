#pragma once
// Drawing of mesh chunks (see MdlFormat.h) in the transform mode the model
// drawing chose (QVMaterial_TransformInfo): rigid chunks by their display
// list, skinned and blend-shape chunks transformed on the processor into the
// graphics FIFO, and rigid chunks lifted by the shock wave.
#include "platform/Types.h"

class Matrix;
struct GeometryTransformationInfo;

void QVMaterial_RenderMeshChunk(const u8* chunk);
// The first command of a chunk's display list, which tells its vertex layout;
// 0 for a chunk without strips, whose list is not read (it may end at its header).
u8 Mdg_FirstCommand(const u8* chunk);
// Skinned 9-byte chunks, with (1) or without (0) normals.
template <int WithNormals>
void Model_RenderChunk4Bone(const u8* chunk, const u8* positions, unsigned long stripCount, const Matrix* bones);
// Skinned 15-byte chunks (normal, binormal and tangent).
void Model_RenderChunk4BoneNBT(const u8* chunk, const u8* positions, unsigned long stripCount, const Matrix* bones);
void Model_DrawWeighted2BoneBlendShape(const u8* chunk, const u8* positions, unsigned long stripCount,
                                       const Matrix* bones, const u8* offsets);
void Model_DrawShockwave(const u8* chunk, int positionStride, const GeometryTransformationInfo& info);
