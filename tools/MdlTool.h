#pragma once
// Building ".mdl"/".mdg" models (see qv/render/MdlFormat.h) from a Wavefront
// OBJ mesh and a small text side file, and describing them.
//
// OBJ (read through the shared mesh import, MeshImport.h): "v", "vt", "vn",
// "o"/"g" (a sub-object), "usemtl" (a material), "f" (polygons, split into
// triangles; each triangle becomes one strip); normals are computed where
// the file has none.
// Side file, one directive a line ("//" comments):
//   nodes N                         skeleton nodes the model is drawn with
//   subobject NAME [type T] [node N] [blendshapes] [nbt]
//                                   nbt: 15-byte vertices with a binormal and a tangent beside the
//                                   normal (from the texture coordinates), for bump materials
//   weights V B0 W0 [B1 W1 [B2 W2 [B3 W3]]]   OBJ vertex V (1-based) of a skinned sub-object
//   blendtarget V T DX DY DZ        OBJ vertex V's offset in blend target T (0..15) of its skinned
//                                   blend-shape sub-object (the targets' weights come from the animation)
//   refpoint NAME X Y Z [radius R] [node N] [node2 N] [type T] [material M] [size S]
//   shadow GROUP                    the closed mesh of OBJ group GROUP as a shadow sub-object
//   dynbone NODE FLAGS LENGTH STIFFNESS DAMPING [gravity X Y Z] [min X Y Z] [max X Y Z]
//   refpoint ... [shape A B]        types 1 (sphere radius), 3 (capsule length, radius), 4 (plane half-extents)
//   refpoint ... [extent X Y Z]     a box's sizes (type 2), kept in the w column of its orientation
//   cloth, clothnode, clothvertex, clothconstraint, clothtriangle, clothbatch, clothcollision, hull:
//                                   cloths and their collision data (see MdlCloth.h)
#include <cstdint>
#include <string>
#include <vector>

struct ImportMesh;

// From OBJ text (no material library) and side file text.
bool Mdl_Build(const std::string& obj, const std::string& side, std::vector<uint8_t>* mdl, std::vector<uint8_t>* mdg,
               std::string* error);
// From an imported mesh and side file text.
bool Mdl_BuildMesh(const ImportMesh& mesh, const std::string& side, std::vector<uint8_t>* mdl,
                   std::vector<uint8_t>* mdg, std::string* error);
// A readable description; false with a message for a damaged file.
bool Mdl_Dump(const std::vector<uint8_t>& mdl, const std::vector<uint8_t>& mdg, std::string* text, std::string* error);
