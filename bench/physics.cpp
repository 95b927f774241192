// The physics world's frame against stock ODE's: 176 spheres dropped onto a
// floor and simulated for three seconds, once through the game's collision pass
// (its sweep-and-prune broad phase, near callback and pooled contacts) and
// world step, once through ODE's hash space, a contact joint group and
// dWorldQuickStep. Both keep at most 96 contact joints a step (the game's
// pool), use the same world settings and let idle bodies fall asleep.
#include <benchmark/benchmark.h>

#include "BenchGoal.h"
#include "game/QVPhysics/QVPhysicsInternal.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/physics/QVODE.h"
#include "qv/render/QVModel.h"

namespace {

// The game's pool holds 176 bodies: both worlds get that many.
constexpr int kBodies = 176;
constexpr int kFrames = 180;
constexpr float kRadius = 10.0f;
constexpr float kDensity = 1e-3f;
constexpr int kMaxContacts = 96;

// Twenty to a row; the rows drop from rising heights so that they land one
// after another and settle to sleep.
QVVector3 Place(int i) {
    return QVVector3((i % 20) * 25.0f - 250.0f, kRadius + 2.0f + (i / 20) * 100.0f, (i / 20) * 25.0f - 125.0f);
}

// The floor as a level's is: a compound of the chunk model's one box point.
struct FloorModel {
    QVModelTemplate tmpl{};
    QVModelInstance inst{};
    RefPoint point{};
    FloorModel() {
        point.pName = "PX_Floor";
        point.type = 2;
        point.orientation = Matrix::identity;
        point.orientation.row[0].w = 1000.0f;
        point.orientation.row[1].w = 100.0f;
        point.orientation.row[2].w = 1000.0f;
        point.position = QVVector4(0, -50, 0, 0);
        point.orientation.SetTranslation(QVVector3(0, -50, 0));
        tmpl.nmbrOfRefPoints = 1;
        tmpl.pRefPoints = &point;
        inst.pTemplate = &tmpl;
        inst.flags = (u16)(2 << QVMF_TypeShift);
        inst.world = Matrix::identity;
    }
};

void BM_GameWorld(benchmark::State& state) {
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        state.PauseTiming();
        QVPhysics_InitModule();
        FloorModel floor;
        QVPhysics_CreateCompoundFromModel(&floor.inst, true);
        QVVector3 offset;
        QVVector4 colour(1, 1, 1, 1);
        for (int i = 0; i < kBodies; i++) {
            Matrix at = Matrix::identity;
            at.SetTranslation(Place(i));
            QVVector3 r(kRadius, 0, 0);
            QVPhysics_CreateShapeExplicit(QVPhys_Sphere, at, r, QVPhys_MoveState_Dynamic, "ball", 0, offset, kDensity,
                                          &colour, 0x7, QV_DYNAMIC_SHAPES);
        }
        state.ResumeTiming();
        for (int f = 0; f < kFrames; f++) {
            QVPhysics_UpdateCollisions();
            QVPhysics_UpdatePositions();
        }
        state.PauseTiming();
        int resting = 0;
        for (QVPhysicsActor_Internal* a = QVPhysics_Internal::globalPhysics.usedActors; a; a = a->next) {
            QVVector3 p;
            a->GetPosition(&p, -1);
            if (a->ODEdata.body && p.y > 0) resting++;
        }
        state.counters["resting"] = resting;
        QVPhysics_DeinitModule();
        state.ResumeTiming();
    }
}

struct Stock {
    dWorldID world;
    dJointGroupID contacts;
    int made;
};

void StockNear(void* data, dGeomID g1, dGeomID g2) {
    Stock* s = (Stock*)data;
    dBodyID b1 = dGeomGetBody(g1), b2 = dGeomGetBody(g2);
    // As the game's broad phase: no contacts unless an awake body takes part.
    if (!(b1 && dBodyIsEnabled(b1)) && !(b2 && dBodyIsEnabled(b2))) return;
    dContact c[8];
    const int n = dCollide(g1, g2, 8, &c[0].geom, sizeof(dContact));
    for (int i = 0; i < n && s->made < kMaxContacts; i++, s->made++) {
        c[i].surface.mode = 0;
        c[i].surface.mu = 100;
        dJointAttach(dJointCreateContact(s->world, s->contacts, &c[i]), b1, b2);
    }
}

void BM_StockODEWorld(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        dInitODE2(0);
        Stock s;
        s.world = dWorldCreate();
        dSpaceID space = dHashSpaceCreate(nullptr);
        s.contacts = dJointGroupCreate(0);
        dWorldSetGravity(s.world, 0, -950, 0);
        dWorldSetERP(s.world, 0.2);
        dWorldSetAutoDisableFlag(s.world, 1);
        dWorldSetAutoDisableLinearThreshold(s.world, 20);
        dWorldSetAutoDisableAngularThreshold(s.world, 0.8);
        dGeomID floor = dCreateBox(space, 1000, 100, 1000);
        dGeomSetPosition(floor, 0, -50, 0);
        for (int i = 0; i < kBodies; i++) {
            dBodyID b = dBodyCreate(s.world);
            const QVVector3 p = Place(i);
            dBodySetPosition(b, p.x, p.y, p.z);
            dMass m;
            dMassSetSphere(&m, kDensity, kRadius);
            dBodySetMass(b, &m);
            dGeomSetBody(dCreateSphere(space, kRadius), b);
        }
        state.ResumeTiming();
        for (int f = 0; f < kFrames; f++) {
            s.made = 0;
            dSpaceCollide(space, &s, StockNear);
            dWorldSetQuickStepNumIterations(s.world, 20);
            dWorldQuickStep(s.world, 1.0 / 60.0);
            dJointGroupEmpty(s.contacts);
        }
        state.PauseTiming();
        int resting = 0;
        for (int i = 0; i < dSpaceGetNumGeoms(space); i++) {
            dBodyID b = dGeomGetBody(dSpaceGetGeom(space, i));
            if (b && dBodyGetPosition(b)[1] > 0) resting++;
        }
        state.counters["resting"] = resting;
        dJointGroupDestroy(s.contacts);
        dSpaceDestroy(space);
        dWorldDestroy(s.world);
        dCloseODE();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_GameWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockODEWorld)->Unit(benchmark::kMillisecond);
BENCH_GOAL("physics/stock ODE", "BM_GameWorld", "BM_StockODEWorld", 1.0);

}  // namespace
