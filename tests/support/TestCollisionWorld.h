#pragma once
// A small collision world for tests, benchmarks and fuzz targets: floors
// (one-sided planes facing up) and solid boxes, built as one collision model
// in memory and registered as the ground of a collision manager that the
// engine's global queries see. Each piece may carry collision material bits
// (the matID its hits report). Header-only; needs the tools library.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CgrTool.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"

class TestCollisionWorld {
public:
    // A floor at height y over the rectangle [x0, x1] x [z0, z1].
    void AddFloor(float y, float x0, float z0, float x1, float z1, uint32_t matBits = 0) {
        const float c[4][3] = {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}};
        Quad(c, 0.0f, 1.0f, 0.0f, matBits);
    }
    // Ground of n by n square floor pieces of side `step` from (x0, z0), each
    // corner at the height `height(x, z)` gives it (a bumpy floor).
    template <class Height>
    void AddGround(float x0, float z0, float step, int n, Height&& height, uint32_t matBits = 0) {
        for (int i = 0; i < n; i++)
            for (int k = 0; k < n; k++) {
                const float xa = x0 + i * step, xb = xa + step, za = z0 + k * step, zb = za + step;
                const float c[4][3] = {{xa, height(xa, za), za}, {xb, height(xb, za), za}, {xb, height(xb, zb), zb},
                                       {xa, height(xa, zb), zb}};
                Quad(c, 0.0f, 1.0f, 0.0f, matBits);
            }
    }
    // A solid box between two corners.
    void AddBox(const QVVector3& lo, const QVVector3& hi, uint32_t matBits = 0) {
        const float x[2] = {lo.x, hi.x}, y[2] = {lo.y, hi.y}, z[2] = {lo.z, hi.z};
        for (int axis = 0; axis < 3; axis++)
            for (int side = 0; side < 2; side++) {
                float c[4][3];
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                const int uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (int k = 0; k < 4; k++) {
                    float p[3];
                    p[axis] = side ? (axis == 0 ? x[1] : axis == 1 ? y[1] : z[1]) : (axis == 0 ? x[0] : axis == 1 ? y[0] : z[0]);
                    const float* lu = u == 0 ? x : u == 1 ? y : z;
                    const float* lv = v == 0 ? x : v == 1 ? y : z;
                    p[u] = lu[uv[k][0]];
                    p[v] = lv[uv[k][1]];
                    memcpy(c[k], p, sizeof p);
                }
                float n[3] = {0.0f, 0.0f, 0.0f};
                n[axis] = side ? 1.0f : -1.0f;
                Quad(c, n[0], n[1], n[2], matBits);
            }
    }

    // Builds the model and makes it the ground the global queries see.
    bool Start() {
        std::vector<uint8_t> image;
        std::string err;
        if (mesh.faces.empty() || !Cgr_Build(mesh, {}, &image, &err)) return false;
        void* buffer = QVArchive_AllocBuffer((int)image.size(), false);
        memcpy(buffer, image.data(), image.size());
        model = QVCollisionModel::CreateFromImage("world.cgr", buffer, (int)image.size());
        if (!model) return false;
        for (size_t i = 0; i < bits.size(); i++) model->pGridData->SetMaterialID((int)i, bits[i]);
        QVCollision_Init();
        manager.Init(nullptr, -1, nullptr, 0);
        model->pNextGround = nullptr;
        manager.pGroundModels = model;
        manager.aabb = model->aabb;
        QVCollision_AddManager(&manager);
        started = true;
        return true;
    }
    void Stop() {
        if (!started) return;
        QVCollision_RemoveManager(&manager);
        manager.pGroundModels = nullptr;
        manager.Deinit();
        QVCollision_Deinit();
        model->Deinit();
        delete model;
        model = nullptr;
        started = false;
    }
    ~TestCollisionWorld() { Stop(); }

private:
    // Two triangles over four corners, wound so that they face along n.
    void Quad(const float c[4][3], float nx, float ny, float nz, uint32_t matBits) {
        uint32_t material = 0;
        while (material < bits.size() && bits[material] != matBits) material++;
        if (material == bits.size()) {
            bits.push_back(matBits);
            mesh.materials.push_back(material ? "World" + std::to_string(material) : "World");
        }
        const uint32_t base = (uint32_t)mesh.vertices.size();
        for (int k = 0; k < 4; k++) mesh.vertices.push_back({{c[k][0], c[k][1], c[k][2]}, {255, 255, 255, 255}});
        const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& t : tris) {
            const float* a = c[t[0]];
            const float* b = c[t[1]];
            const float* d = c[t[2]];
            const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
            const float cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                        cz = e1[0] * e2[1] - e1[1] * e2[0];
            // Counter-clockwise seen from the front: (b - a) x (c - a) along the normal.
            const bool front = cx * nx + cy * ny + cz * nz > 0.0f;
            CgrMesh::Face f;
            f.v[0] = base + (uint32_t)t[0];
            f.v[1] = base + (uint32_t)(front ? t[1] : t[2]);
            f.v[2] = base + (uint32_t)(front ? t[2] : t[1]);
            f.material = material;
            mesh.faces.push_back(f);
        }
    }

    CgrMesh mesh;
    std::vector<uint32_t> bits;  // the material bits of each material, by index
    QVCollisionModel* model = nullptr;
    QVCollisionManager manager;
    bool started = false;
};
