#pragma once
// Wavefront OBJ meshes for the data tools (`cgr build`, `mdl build`): read
// with the packaged OBJ library, polygons split into triangles by ear
// clipping, repeated neighbour corners and zero-area triangles dropped, normals
// computed where the file has none. Both tools read through here, so they
// accept the same files, keep the same vertex data and report the same
// fault at the same line.
#include <cstdint>
#include <string>
#include <vector>

struct ImportMesh {
    struct Corner {
        uint32_t v;  // position (and vertex colour) index
        int32_t t;   // texture coordinate index, -1 none
        int32_t n;   // normal index (every corner has one after import)
    };
    struct Tri {
        Corner c[3];          // in the file's winding (counter-clockwise seen from the front)
        uint32_t material;    // index into materials
        uint32_t group;       // index into groups
        int line;             // line of the face in the OBJ
    };
    std::vector<float> positions;  // x y z per vertex
    std::vector<float> colours;    // r g b per vertex (1 1 1 where the file gives none)
    std::vector<float> texcoords;  // u v
    std::vector<float> normals;    // x y z, unit length
    // A face's material: its "usemtl" name; "" before any "usemtl".
    std::vector<std::string> materials;
    // A face's group: its "o"/"g" name; "" before any.
    std::vector<std::string> groups;
    std::vector<Tri> tris;
};

struct MeshImportOptions {
    // Faces meeting at a sharper angle than this (degrees) keep their own
    // normals where normals are computed; smoothing groups ("s") split too.
    float smoothAngle = 60.0f;
    // A polygon whose corners lie farther than this from its plane, relative
    // to its size, is warped: it is split all the same, and a note says so.
    float planarTolerance = 1.0e-3f;
    // Whether corners without normals get computed ones (a collision mesh needs none).
    bool normals = true;
};

// Reads an OBJ from text; `mtlText` stands for the material library it names
// (nullptr: the library is missing). `name` names the input in messages.
// False with *error ("NAME:LINE: why" where a line is at fault) for a file
// that is not text, has no faces, names missing vertices or has a polygon
// that cannot be split. Notes (dropped corners, warped polygons, computed
// normals, a missing material library) are added to *notes, one line each,
// naming the input.
bool MeshImport_ReadText(const std::string& name, const std::string& objText, const std::string* mtlText,
                         const MeshImportOptions& options, ImportMesh* mesh, std::vector<std::string>* notes,
                         std::string* error);
// Reads an OBJ file and the material library it names beside it.
bool MeshImport_ReadFile(const std::string& path, const MeshImportOptions& options, ImportMesh* mesh,
                         std::vector<std::string>* notes, std::string* error);

// What splitting polygons dropped or noticed, added up over a mesh.
struct MeshImportCounts {
    int repeated = 0;           // corners repeating the corner before them
    int degenerate = 0;         // zero-area triangles
    int warped = 0;             // polygons not flat within the tolerance
    double worstOffPlane = 0;   // the farthest a corner of those lies off its polygon's plane
};

// Splits a polygon (corner positions in order) into triangles of the same
// winding and area: out gets index triples into `pos`. The polygon may touch
// itself at corners, as one reaching round a hole by a bridge walked there
// and back does. A corner repeating the one before it is skipped; a warped
// polygon is split in the plane that fits it best and counted when a corner
// lies farther than `tolerance` times its size off that plane. False with
// *why for a polygon that crosses or overlaps itself or has more than 4096
// corners.
bool MeshImport_Triangulate(const std::vector<float>& pos, float tolerance, std::vector<uint32_t>* out,
                            MeshImportCounts* counts, std::string* why);
