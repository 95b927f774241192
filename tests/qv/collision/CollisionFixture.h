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

// Model instances for collision items: FakeModels starts the model modules
// over served test models for its life (made before the models it serves and
// ended after them); a FakeModel is a type-2 instance of a model of five quad
// sub-objects, placed by its world matrix.
#include "support/TestModel.h"

class FakeModels {
public:
    FakeModels() { TestModel_Install(); }
    ~FakeModels() { TestModel_Uninstall(); }
};

class FakeModel {
public:
    explicit FakeModel(const char* name = "Crate") {
        // A disc fixture's set-up starts the archives afresh: serve again.
        QVArchive_SetLoadInterceptHandler(ModelFixture_Serve);
        model = TestModel_Add(name, {"a", "b", "c", "d", "e"}, {});
    }
    ~FakeModel() {
        if (model) QVModel_Destroy(model);
    }
    FakeModel(const FakeModel&) = delete;
    FakeModel& operator=(const FakeModel&) = delete;

    QVModel* Handle() { return model; }
    Matrix Placement() const { return *QVModel_GetWorldMatrix(model); }
    void Place(const Matrix& m) { QVModel_SetWorldMatrix(model, m); }
    void SetTranslation(const QVVector3& t) {
        Matrix m = Placement();
        m.SetTranslation(t);
        Place(m);
    }
    // The flag byte of one mesh sub-object.
    void SetFlag(int subObject, unsigned char flag) {
        QVModel_EnableSubObject(model, SOT_Mesh, subObject, true, 0xFF);
        QVModel_EnableSubObject(model, SOT_Mesh, subObject, false, flag);
    }

private:
    QVModel* model = nullptr;
};

inline Matrix ScaleTranslate(float s, const QVVector3& t) {
    Matrix m = Matrix::identity;
    m.row[0].x = m.row[1].y = m.row[2].z = s;
    m.SetTranslation(t);
    return m;
}
