#pragma once
// Height-field terrains built as collision models in memory, for the
// collision benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CgrTool.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

// `quads` by `quads` squares of side `step` from (x0, z0), two triangles
// each, heights from `height(x, z)` of the vertex position; aborts when the
// tool refuses it.
template <class Height>
QVCollisionModel* Bench_BuildTerrain(int quads, float x0, float z0, float step, Height&& height) {
    CgrMesh mesh;
    mesh.materials = {"Ground"};
    for (int z = 0; z <= quads; z++)
        for (int x = 0; x <= quads; x++) {
            float px = x0 + x * step, pz = z0 + z * step;
            mesh.vertices.push_back({{px, height(px, pz), pz}, {255, 255, 255, 255}});
        }
    for (int z = 0; z < quads; z++)
        for (int x = 0; x < quads; x++) {
            uint32_t a = (uint32_t)(z * (quads + 1) + x), b = a + 1, c = a + quads + 1, d = c + 1;
            mesh.faces.push_back({{a, c, b}, 0});
            mesh.faces.push_back({{b, c, d}, 0});
        }
    std::vector<uint8_t> image;
    std::string err;
    if (!Cgr_Build(mesh, {}, &image, &err)) {
        fprintf(stderr, "bench: %s\n", err.c_str());
        abort();
    }
    void* buffer = QVArchive_AllocBuffer((int)image.size(), false);
    memcpy(buffer, image.data(), image.size());
    return QVCollisionModel::CreateFromImage("terrain.cgr", buffer, (int)image.size());
}
