#pragma once
// Collision model fixtures: OBJ text built into ".cgr" images by the tool and
// loaded from memory as the loader takes a file read from the disc.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CgrTool.h"
#include "ToolUtil.h"
#include "qv/collision/QVCollisionModel.h"
#include "qv/file/QVArchive.h"
#include "support/MathTestUtil.h"

// A 20 by 20 floor at y = 0, centred on the origin, split along x = z; its
// first triangle covers the part where z < x. Counter-clockwise seen from above.
inline const char* kFloorObj =
    "g Floor\n"
    "v -10 0 -10\nv 10 0 -10\nv 10 0 10\nv -10 0 10\n"
    "f 1 3 2\nf 1 4 3\n";

inline std::vector<uint8_t> BuildCgr(const std::string& obj, CgrBuildOptions options = {},
                                     const std::string& mtl = "") {
    CgrMesh mesh;
    std::string err;
    std::vector<uint8_t> image;
    EXPECT_TRUE(Cgr_ReadObjText(obj, mtl, &mesh, &err)) << err;
    EXPECT_TRUE(Cgr_Build(mesh, options, &image, &err)) << err;
    return image;
}

struct ModelDeleter {
    void operator()(QVCollisionModel* m) const {
        m->Deinit();
        delete m;
    }
};
typedef std::unique_ptr<QVCollisionModel, ModelDeleter> ModelPtr;

inline ModelPtr LoadCgr(const std::vector<uint8_t>& image) {
    void* buffer = QVArchive_AllocBuffer((int)image.size(), false);
    memcpy(buffer, image.data(), image.size());
    return ModelPtr(QVCollisionModel::CreateFromImage("test.cgr", buffer, (int)image.size()));
}

// The image as a version 1 file whose first material carries these flags.
inline std::vector<uint8_t> WithMaterialFlags(std::vector<uint8_t> image, uint32_t flags) {
    Tool_PutBe32(image, CGR_OFS_VERSION, 1);
    Tool_PutBe32(image, CGR_OFS_MATERIAL_IDS, flags);
    return image;
}

inline QVCollisionRay Ray(const QVVector3& a, const QVVector3& b, float radius = 0.0f, unsigned mask = 0) {
    QVCollisionRay r;
    r.Init(a, b, radius, mask);
    return r;
}

inline QVCollisionResult FreshResult() {
    QVCollisionResult r;
    r.Init();
    return r;
}

// Model instances for collision items without the model module: each fake
// model is a matrix and a sub-object flag byte, reached through the pointer
// the items hold. Installed for the life of the object.
#include "qv/collision/QVCollisionItem.h"

struct FakeModel {
    Matrix matrix = Matrix::identity;
    unsigned char flag = 0;
    const char* name = "Crate";
    QVModel* Handle() { return (QVModel*)this; }
};

class FakeModels {
public:
    FakeModels() : saved(gQVCollisionModelAccess) {
        gQVCollisionModelAccess.subObjectMatrix = [](const QVModel* m, int, Matrix* out) {
            *out = ((const FakeModel*)m)->matrix;
        };
        gQVCollisionModelAccess.subObjectFlag = [](const QVModel* m, int) {
            return ((const FakeModel*)m)->flag;
        };
        gQVCollisionModelAccess.name = [](const QVModel* m) { return ((const FakeModel*)m)->name; };
    }
    ~FakeModels() { gQVCollisionModelAccess = saved; }

private:
    QVCollisionModelAccess saved;
};

inline Matrix ScaleTranslate(float s, const QVVector3& t) {
    Matrix m = Matrix::identity;
    m.row[0].x = m.row[1].y = m.row[2].z = s;
    m.SetTranslation(t);
    return m;
}
