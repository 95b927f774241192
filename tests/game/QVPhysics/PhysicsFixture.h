#pragma once
// A running physics module, a hand-made model with reference points, and a
// prop that records the messages it receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/QVPhysics/QVPhysicsInternal.h"
#include "gameplay/TZProp.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

class PhysicsTest : public ::testing::Test {
protected:
    QVPhysics_Internal_odeGlobal& g = QVPhysics_Internal::globalPhysics;
    float savedDelta = 0.0f;

    void SetUp() override {
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 1.0f / 60.0f;
        QVPhysics_InitModule();
    }
    void TearDown() override {
        QVPhysics_DeinitModule();
        gUpdateTimeDelta = savedDelta;
    }
    static Matrix At(float x, float y, float z) {
        Matrix m = Matrix::identity;
        m.SetTranslation(QVVector3(x, y, z));
        return m;
    }
    QVPhysicsActor* Sphere(const Matrix& at, float radius, QVPhys_MovementState state, unsigned long category,
                           unsigned long collide = 0x7, float density = 1e-3f) {
        Matrix m = at;
        QVVector3 dims(radius, 0, 0), offset;
        QVVector4 colour(1, 1, 1, 1);
        return QVPhysics_CreateShapeExplicit(QVPhys_Sphere, m, dims, state, "sphere", 0, offset, density, &colour,
                                             collide, category);
    }
};

// A type 2 model whose reference points are given by name, type and sizes.
struct PhysModel {
    struct Point {
        std::string name;
        int type = 0;
        float sizes[3] = {0, 0, 0};
        QVVector3 pos;
    };
    QVModelTemplate tmpl{};
    QVModelInstance inst{};
    std::vector<RefPoint> points;
    std::vector<std::string> names;

    explicit PhysModel(const std::vector<Point>& list, const QVVector3& at = QVVector3()) {
        strcpy(tmpl.name, "fake");
        names.reserve(list.size());
        for (const Point& p : list) {
            names.push_back(p.name);
            RefPoint r{};
            r.position = QVVector4(p.pos.x, p.pos.y, p.pos.z, 0);
            r.type = (u8)p.type;
            r.orientation = Matrix::identity;
            for (int k = 0; k < 3; k++) r.orientation.row[k].w = p.sizes[k];
            r.orientation.SetTranslation(p.pos);
            points.push_back(r);
        }
        for (size_t i = 0; i < points.size(); i++) points[i].pName = names[i].c_str();
        tmpl.nmbrOfRefPoints = (int)points.size();
        tmpl.pRefPoints = points.data();
        inst.pTemplate = &tmpl;
        inst.flags = (u16)(2 << QVMF_TypeShift);
        inst.world = Matrix::identity;
        inst.world.SetTranslation(at);
        inst.colour = QVVector4(1, 1, 1, 1);
    }
    QVModel* Model() { return &inst; }
};

class RecordingProp : public TZProp {
public:
    std::vector<int> types;
    std::vector<QVProp*> others;
    void Message(QVMessage* msg) override;
};
