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
#include "support/RefPointModel.h"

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

// A type 2 model whose reference points are given by name, type and sizes,
// placed at `at`.
struct PhysModel : public RefPointModel {
    explicit PhysModel(const std::vector<Point>& list, const QVVector3& at = QVVector3()) : RefPointModel(list, "fake") {
        MoveTo(at);
    }
};

class RecordingProp : public TZProp {
public:
    std::vector<int> types;
    std::vector<QVProp*> others;
    void Message(QVMessage* msg) override;
};
