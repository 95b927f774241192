#pragma once
// Building ".cgr" collision models (layout in qv/collision/CgrFormat.h) from
// Wavefront OBJ meshes, and dumping them.
#include <cstdint>
#include <string>
#include <vector>

// A triangle mesh as read from OBJ: faces wind counter-clockwise seen from
// their front (a floor's corners run counter-clockwise seen from above).
struct CgrMesh {
    struct Vertex {
        float pos[3];
        uint8_t colour[4];  // R, G, B, A
    };
    struct Face {
        uint32_t v[3];
        uint32_t material;  // index into materials
    };
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    std::vector<std::string> materials;  // collision material names
};

struct CgrBuildOptions {
    // Cells along x, y and z; all 0: chosen from the mesh.
    int cells[3] = {0, 0, 0};
};

// Reads an OBJ mesh through the shared mesh import (MeshImport.h): polygons
// split into triangles, each face's collision material named by its
// "usemtl" name, else by its group or object name, else "default". Vertex
// colours ("v x y z r g b") become the corner colours, opaque white without
// them. Notes on what the import changed go to *notes.
bool Cgr_ReadObjFile(const std::string& path, CgrMesh* mesh, std::string* error,
                     std::vector<std::string>* notes = nullptr);
// The same from text; `mtlText` is the material library the OBJ names.
bool Cgr_ReadObjText(const std::string& objText, const std::string& mtlText, CgrMesh* mesh, std::string* error,
                     std::vector<std::string>* notes = nullptr);

// Lays the mesh out as a version 2 ".cgr" image: a grid over the mesh's box
// (padded so that every surface lies strictly inside; unless given, the grid
// that fits the format with the fewest expected tests per query), each triangle stored
// in every cell its box touches with its byte box rounded outward, runs
// sorted by the top of their byte boxes, duplicate flags set, and the
// material names behind the vertices. False (with *error) for an empty or
// bad mesh, more than 32 materials, or a mesh beyond the format's 16-bit
// vertex indices and cell runs. A chosen grid whose cells stay crowded (the
// mesh is too large for one model) sets *warning, when given, to say so and
// how to split the mesh; the image is still whole.
bool Cgr_Build(const CgrMesh& mesh, const CgrBuildOptions& options, std::vector<uint8_t>* image,
               std::string* error, std::string* warning = nullptr);

// A readable listing of a ".cgr" image: header, grid, cells, triangles and
// vertices. False (with *error) for a damaged image.
bool Cgr_Dump(const std::vector<uint8_t>& image, std::string* text, std::string* error);
